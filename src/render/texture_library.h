#pragma once
// The texture library TEXTURES.WRK (960-byte records), the predefined names
// of TEXTURES.DAT, the chooser's name list TEXTURE.TMP, deletion through
// WORK.TMP, and the declarations of the textures a scene uses.
#include <atomic>

#include "render/texture_maker.h"

enum { TEXTURE_LIST_RECORD_SIZE = 21 };

int load_texture_record(TEXTURE_RECORD& buffer, const char* name);
void save_texture_record(const TEXTURE_RECORD& record);
void delete_texture_record(const char* name);
int build_texture_list();
void write_used_textures();
// 1 when the last write_used_textures refused the library texture of this
// name (the scene can't take it): the scene's objects and layers then name
// no texture rather than an unknown one.
int is_refused_library_texture(const char* name);
// The library's spelling of the texture of this name (found with case
// ignored) that the last write_used_textures declared, else null: the
// ray tracer's names keep their case.
const char* declared_texture_spelling(const char* name);
// A texture name outside the library as the scene writes it: as TEXTURES.DAT
// spells it (found with case ignored) or as INCLUDE.DAT and the files it
// includes declare it; null when nothing defines it (the last
// write_used_textures read the names). Every name stands when there is no
// TEXTURES.DAT.
const char* predefined_texture_spelling(const char* name);
// One more each time write_used_textures begins.
extern std::atomic<unsigned> texture_declarations_written;
void write_texture_declare(const TEXTURE_RECORD& record);

// One record from the stream's position: 1 when a whole record was read.
int read_texture_record(FILE* f, TEXTURE_RECORD& record);
int write_texture_record(FILE* f, const TEXTURE_RECORD& record);
// One 21-byte name of TEXTURE.TMP: 1 when read (NUL-terminated in name).
int read_texture_list_name(FILE* f, char name[TEXTURE_LIST_RECORD_SIZE]);
