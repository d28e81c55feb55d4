// The texture library TEXTURES.WRK, the name list TEXTURE.TMP built from it
// and TEXTURES.DAT, deletion through WORK.TMP, and the declarations of the
// library textures that a scene uses.
#include "render/texture_library.h"

#include <atomic>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/layers.h"
#include "model/visitors.h"
#include "platform/dos.h"
#include "render/pov_writer.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"
#include "core/tokenizer.h"

namespace {

void support_path(char* out, size_t size, const char* name) {
  std::snprintf(out, size, "%s\\%s", support_dir, name);
}

void library_path(char* out, size_t size) { support_path(out, size, "TEXTURES.WRK"); }

// The library for reading; a missing one is first created empty (through
// the same one-step replace as every other write of it) when `create`.
FILE* open_library(int create) {
  char path[DIR_LENGTH + 20];
  library_path(path, sizeof path);
  FILE* f = dos_fopen(path, "rb");
  if (f == nullptr && create && !dos_file_exists(path) && dos_replace_file(path, nullptr, 0) == 0)
    f = dos_fopen(path, "rb");
  return f;
}

// Every change of the library writes the whole new library to WORK.TMP
// beside it, which then replaces TEXTURES.WRK in one step: at any moment the
// library is the whole old or the whole new one. Null (after the message)
// when WORK.TMP cannot be made.
FILE* begin_library_rewrite(DOS_REPLACEMENT& r) {
  char path[DIR_LENGTH + 20];
  library_path(path, sizeof path);
  FILE* f = dos_replace_begin(r, path, DOS_REPLACE_FOLLOW_LINK, "WORK.TMP");
  if (f == nullptr) show_message("Can't open/create WORK.TMP");
  return f;
}

// Puts the new library in place when every record reached the disk; else the
// old library stays and the user is told. 1 when replaced.
int finish_library_rewrite(DOS_REPLACEMENT& r, bool written) {
  if (written && dos_replace_commit(r) == 0) return 1;
  if (r.fp) dos_replace_abandon(r);
  show_message("\nCan't write TEXTURES.WRK");
  return 0;
}

// The library is a file of whole records: a cut-off record at its end (from
// a broken copy or another tool) is reported and never read or kept behind.
long whole_records_end(FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return 0;
  long size = std::ftell(f);
  std::rewind(f);
  if (size < 0) return 0;
  long tail = size % TEXTURE_RECORD_SIZE;
  if (tail != 0) show_message("\nTEXTURES.WRK is damaged: %ld bytes of a cut-off record ignored", tail);
  return size - tail;
}

}  // namespace

int read_texture_record(FILE* f, TEXTURE_RECORD& record) {
  unsigned char image[TEXTURE_RECORD_SIZE];
  if (std::fread(image, 1, sizeof image, f) != sizeof image) return 0;
  decode_texture_record(record, image);
  return 1;
}

int write_texture_record(FILE* f, const TEXTURE_RECORD& record) {
  unsigned char image[TEXTURE_RECORD_SIZE];
  encode_texture_record(record, image);
  return std::fwrite(image, 1, sizeof image, f) == sizeof image ? 1 : 0;
}

int read_texture_list_name(FILE* f, char name[TEXTURE_LIST_RECORD_SIZE]) {
  if (std::fread(name, 1, TEXTURE_LIST_RECORD_SIZE, f) != TEXTURE_LIST_RECORD_SIZE) return 0;
  name[TEXTURE_LIST_RECORD_SIZE - 1] = '\0';
  return 1;
}

static void write_texture_list_name(FILE* f, const char* text, size_t limit) {
  char name[TEXTURE_LIST_RECORD_SIZE] = {};
  size_t n = strnlen(text, limit);
  if (n > TEXTURE_LIST_RECORD_SIZE - 1) n = TEXTURE_LIST_RECORD_SIZE - 1;
  std::memcpy(name, text, n);
  std::fwrite(name, 1, sizeof name, f);
}

// The next name of TEXTURES.DAT: its line without the line end, cut to 20
// characters (an empty line gives an empty name); false at the end.
static bool read_predefined_name(FILE* names, char name[TEXTURE_LIST_RECORD_SIZE]) {
  char line[256];
  if (!read_data_line(line, 255, names)) return false;
  // Only the line end goes: a last line without one keeps its last
  // character, and a DOS line end loses its CR too.
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
  if (n > TEXTURE_LIST_RECORD_SIZE - 1) n = TEXTURE_LIST_RECORD_SIZE - 1;
  std::memcpy(name, line, n);
  name[n] = '\0';
  return true;
}

int load_texture_record(TEXTURE_RECORD& buffer, const char* name) {
  FILE* f = open_library(1);
  if (f == nullptr) {
    show_message("Can't open/create TEXTURES.WRK");
    return 0;
  }
  while (read_texture_record(f, buffer)) {
    if (is_same_name(buffer.name, name)) {
      std::fclose(f);
      return 1;
    }
  }
  std::fclose(f);
  return 0;
}

namespace {

// The library's whole records to `work`, each as stored (decoded apart only
// to see its name), for a save or a delete of the name `key`:
// with a replacement the first record of the name is replaced by it, or it
// goes behind the last record; without one every record of the name is left
// out. True when everything was read and written.
bool copy_library(FILE* library, FILE* work, const char* key, const TEXTURE_RECORD* replacement) {
  const long end = whole_records_end(library);
  bool found = false, written = true;
  unsigned char image[TEXTURE_RECORD_SIZE];
  TEXTURE_RECORD stored;
  for (long position = 0; position < end && std::fread(image, 1, sizeof image, library) == sizeof image;
       position += TEXTURE_RECORD_SIZE) {
    decode_texture_record(stored, image);
    if (!is_same_name(stored.name, key) || (replacement && found)) {
      written = written && std::fwrite(image, 1, sizeof image, work) == sizeof image;
    } else if (replacement) {
      found = true;
      written = written && write_texture_record(work, *replacement);
    }
  }
  if (replacement && !found) written = written && write_texture_record(work, *replacement);
  return written && std::ferror(library) == 0;
}

// The library rewritten by copy_library through WORK.TMP; 1 when the new
// library is in place, 0 after the message.
int rewrite_library(const char* key, const TEXTURE_RECORD* replacement, int create) {
  FILE* library = open_library(create);
  if (library == nullptr) {
    if (create) show_message("Can't open/create TEXTURES.WRK");
    return 0;
  }
  DOS_REPLACEMENT r;
  FILE* work = begin_library_rewrite(r);
  if (work == nullptr) {
    std::fclose(library);
    return 0;
  }
  const bool written = copy_library(library, work, key, replacement);
  std::fclose(library);
  return finish_library_rewrite(r, written);
}

}  // namespace

void save_texture_record(const TEXTURE_RECORD& record) {
  if (!rewrite_library(record.name, &record, 1)) return;
  std::snprintf(current_texture_name, sizeof current_texture_name, "%.*s", TEX_NAME - 1, record.name);
}

// A missing library is left missing, without a message.
void delete_texture_record(const char* name) {
  if (rewrite_library(name, nullptr, 0)) current_texture_name[0] = '\0';
}

int build_texture_list() {
  char path[DIR_LENGTH + 20];
  support_path(path, sizeof path, "TEXTURES.DAT");
  FILE* names = dos_fopen(path, "r");
  if (names == nullptr) {
    show_message("Can't open TEXTURES.DAT");
    return 0;
  }
  FILE* library = open_library(1);
  if (library == nullptr) {
    show_message("Can't open/create TEXTURES.WRK");
    std::fclose(names);
    return 0;
  }
  if (texture_list_open && texture_list_file != nullptr) std::fclose(texture_list_file);
  // A fresh file of our own: a link planted under the name is not followed.
  texture_list_file = dos_create_fresh("TEXTURE.TMP");
  if (texture_list_file == nullptr) {
    show_message("Can't open/create TEXTURE.TMP");
    std::fclose(library);
    std::fclose(names);
    texture_list_open = 0;
    return 0;
  }
  texture_list_open = 1;
  const long end = whole_records_end(library);
  TEXTURE_RECORD record;
  for (long position = 0; position < end && read_texture_record(library, record); position += TEXTURE_RECORD_SIZE)
    write_texture_list_name(texture_list_file, record.name, sizeof record.name);
  char name[TEXTURE_LIST_RECORD_SIZE];
  while (read_predefined_name(names, name)) write_texture_list_name(texture_list_file, name, sizeof name);
  std::fclose(library);
  std::fclose(names);
  // A list cut short by a full disk would hide names: none rather than that.
  if (std::fflush(texture_list_file) != 0 || std::ferror(texture_list_file)) {
    show_message("Can't open/create TEXTURE.TMP");
    std::fclose(texture_list_file);
    texture_list_file = nullptr;
    texture_list_open = 0;
    return 0;
  }
  return 1;
}

// ---- declarations --------------------------------------------------------------

namespace {

// A file name written between double quotes.
bool is_quoted_file_name(const char* name) {
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == '"' || c == '\\' || c == 0x7F) return false;
  }
  return true;
}

bool is_declarable(const TEXTURE_RECORD& r) {
  if (!is_scene_word(r.name)) return false;
  if (r.kind == 1 && !is_scene_word(r.texture_name_1)) return false;
  if (r.kind == 2 && r.texture_name_2[0] != '\0') {
    if (!is_scene_word(r.texture_name_2)) return false;
    if (r.texture_name_3[0] != '\0' && !is_scene_word(r.texture_name_3)) return false;
  }
  if (r.pigment.kind < 0 || r.pigment.kind > 3)
    if (!is_quoted_file_name(r.pigment.image_file)) return false;
  if (r.normal.kind == 6 && !is_quoted_file_name(r.normal.bump_file)) return false;
  return true;
}

double g(double v) { return round_for_output(v); }

void write_rgbf(FILE* f, const RGBF_COLOR& c) {
  std::fprintf(f, " color rgbf<%g, %g, %g, %g>", g(c.red), g(c.green), g(c.blue), g(c.filter));
}

void write_vector_line(FILE* f, const char* format, const VEC3& v) {
  VEC3 r;
  round_point_for_output(r, v);
  std::fprintf(f, format, r.x, r.y, r.z);
}

void write_transform(FILE* f, const TEX_TRANSFORM& t, const char* indent) {
  char format[64];
  if (t.scale.x != 1.0 || t.scale.y != 1.0 || t.scale.z != 1.0) {
    std::snprintf(format, sizeof format, "\n%sscale <%%g, %%g, %%g>", indent);
    write_vector_line(f, format, t.scale);
  }
  if (t.rotate.x != 0.0 || t.rotate.y != 0.0 || t.rotate.z != 0.0) {
    std::snprintf(format, sizeof format, "\n%srotate <%%g, %%g, %%g>", indent);
    write_vector_line(f, format, t.rotate);
  }
  if (t.translate.x != 0.0 || t.translate.y != 0.0 || t.translate.z != 0.0) {
    std::snprintf(format, sizeof format, "\n%stranslate <%%g, %%g, %%g>", indent);
    write_vector_line(f, format, t.translate);
  }
}

void write_turbulence(FILE* f, float turbulence, int octaves, float omega, float lambda) {
  std::fprintf(f, "\n        turbulence %g", g(turbulence));
  std::fprintf(f, "\n        octaves %d", octaves);
  std::fprintf(f, "\n        omega %g", g(omega));
  std::fprintf(f, "\n        lambda %g", g(lambda));
}

void write_image_type(FILE* f, int type) {
  static const char* const words[3] = {"\n            gif", "\n            tga", "\n            iff"};
  std::fputs(type >= 0 && type <= 2 ? words[type] : "\n            dump", f);
}

// POV-Ray 3.7 has no reader for dump files, and its iff reader fails on
// every file (it reads on past the last chunk): such a map is left out, with
// a comment, so the rest of the scene still renders.
bool is_readable_image_type(int type) { return type == 0 || type == 1; }

void write_left_out_map(FILE* f, const char* comment, int type, const char* file) {
  if (file[0] == '\0')
    std::fprintf(f, "\n%s without a file name left out", comment);
  else
    std::fprintf(f, "\n%s of %s file \"%s\" left out: POV-Ray 3.7 cannot read it", comment,
                 type == 2 ? "iff" : "dump", file);
}

// A map the ray tracer can read: of a type it reads, and naming a file (the
// editors tick a map before a name is typed; an empty one refuses the scene).
bool is_writable_map(int type, const char* file) { return is_readable_image_type(type) && file[0] != '\0'; }

// An image map refuses mapping types 3, 4 and 6 up; they are written as the
// planar mapping, which the ray tracer falls back to elsewhere.
int image_map_type(int type) { return type == 0 || type == 1 || type == 2 || type == 5 ? type : 0; }

void write_pigment(FILE* f, const TEX_PIGMENT& p) {
  std::fputs("\n    pigment {", f);
  switch (p.kind) {
    case 0:
      write_rgbf(f, p.colors[0]);
      break;
    case 1:
      std::fputs(" checker", f);
      write_rgbf(f, p.colors[0]);
      write_rgbf(f, p.colors[1]);
      break;
    case 2:
      // The checker takes two colours; the hexagon tiling is the one that
      // shows three.
      std::fputs(" hexagon", f);
      write_rgbf(f, p.colors[0]);
      write_rgbf(f, p.colors[1]);
      write_rgbf(f, p.colors[2]);
      break;
    case 3: {
      static const char* const words[12] = {"",        "",         "",        " agate   agate_turb %g",
                                            " granite", " leopard", " marble", " spotted",
                                            " radial", " bozo",    " wood",   " onion"};
      if (p.pattern == 1)
        std::fprintf(f, " mandel %d", static_cast<int>(p.mandel_iterations));
      else if (p.pattern == 2)
        std::fputs(p.gradient_axis == 0 ? " gradient x" : p.gradient_axis == 1 ? " gradient y" : " gradient z", f);
      else if (p.pattern == 3)
        std::fprintf(f, words[3], g(p.agate_turbulence));
      else if (p.pattern >= 4 && p.pattern <= 11)
        std::fputs(words[p.pattern], f);
      // A map without entries is refused: the pattern then keeps the
      // ray tracer's own colour map.
      bool any_used = false;
      for (int i = 0; i < TEX_MAP_ENTRIES; ++i) any_used = any_used || p.map_used[i];
      if (!any_used) break;
      std::fputs("\n        color_map {", f);
      for (int i = 0; i < TEX_MAP_ENTRIES; ++i) {
        if (!p.map_used[i]) continue;
        const RGBF_COLOR& c = p.map_colors[i];
        std::fprintf(f, "\n            [%g  color rgbf<%g, %g, %g, %g>]", g(p.map_positions[i]), g(c.red), g(c.green),
                     g(c.blue), g(c.filter));
      }
      std::fputs("\n        }", f);
      break;
    }
    default:
      if (!is_writable_map(p.image_type, p.image_file)) {
        write_left_out_map(f, "        // image_map", p.image_type, p.image_file);
        break;
      }
      std::fputs("\n        image_map {", f);
      write_image_type(f, p.image_type);
      std::fprintf(f, " \"%s\"", p.image_file);
      if (p.once) std::fputs(" once", f);
      std::fprintf(f, "\n            map_type %d", image_map_type(p.map_type));
      // An image map refuses interpolation methods other than 2 to 4 (the
      // editor makes 2 and 4): a damaged one is not written.
      if (p.interpolate_on && p.interpolate >= 2 && p.interpolate <= 4)
        std::fprintf(f, "\n            interpolate %d", static_cast<int>(p.interpolate));
      std::fputs("\n        }", f);
      break;
  }
  if (p.flags & TEX_FLAG_TURBULENCE) write_turbulence(f, p.turbulence, p.octaves, p.omega, p.lambda);
  if ((p.flags & TEX_FLAG_FREQUENCY) && p.kind == 3)
    std::fprintf(f, "\n        frequency %d", static_cast<int>(p.frequency));
  if ((p.flags & TEX_FLAG_PHASE) && p.kind == 3) std::fprintf(f, "\n        phase %g", g(p.phase));
  write_transform(f, p.transform, "        ");
  std::fputs("\n    }", f);
}

void write_normal(FILE* f, const TEX_NORMAL& n) {
  // A normal block needs its kind: one without (a kind the editors do not
  // make, or a map left out) is not written at all.
  if (n.kind < 1 || n.kind > 6) return;
  if (n.kind == 6 && !is_writable_map(n.image_type, n.bump_file)) {
    write_left_out_map(f, "    // bump_map", n.image_type, n.bump_file);
    return;
  }
  std::fputs("\n    normal {", f);
  switch (n.kind) {
    case 1: std::fprintf(f, "\n        ripples %g", g(n.ripples)); break;
    case 2: std::fprintf(f, "\n        waves %g", g(n.waves)); break;
    case 3: std::fprintf(f, "\n        bumps %g", g(n.bumps)); break;
    case 4: std::fprintf(f, "\n        dents %g", g(n.dents)); break;
    case 5: std::fprintf(f, "\n        wrinkles %g", g(n.wrinkles)); break;
    case 6:
      std::fputs("\n        bump_map {", f);
      write_image_type(f, n.image_type);
      std::fprintf(f, " \"%s\"", n.bump_file);
      if (n.once) std::fputs(" once", f);
      std::fputs(n.use_index ? "\n            use_index" : "\n            use_color", f);
      std::fprintf(f, "\n            bump_size %g", g(n.bump_size));
      std::fprintf(f, "\n            map_type %d", static_cast<int>(n.map_type));
      if (n.interpolate_on) std::fprintf(f, "\n            interpolate %d", static_cast<int>(n.interpolate));
      std::fputs("\n        }", f);
      break;
    default:
      break;
  }
  if (n.flags & TEX_FLAG_TURBULENCE) write_turbulence(f, n.turbulence, n.octaves, n.omega, n.lambda);
  const bool wave_kind = n.kind == 1 || n.kind == 2;
  if ((n.flags & TEX_FLAG_FREQUENCY) && wave_kind)
    std::fprintf(f, "\n        frequency %d", static_cast<int>(n.frequency));
  if ((n.flags & TEX_FLAG_PHASE) && wave_kind) std::fprintf(f, "\n        phase %g", g(n.phase));
  write_transform(f, n.transform, "        ");
  std::fputs("\n    }", f);
}

void write_finish(FILE* f, const TEX_FINISH& x) {
  if (x.switches == 0) return;
  std::fputs("\n    finish {", f);
  if (x.switches & FINISH_DIFFUSE) std::fprintf(f, "\n        diffuse %g", g(x.diffuse));
  if (x.switches & FINISH_BRILLIANCE) std::fprintf(f, "\n        brilliance %g", g(x.brilliance));
  if (x.switches & FINISH_CRAND) std::fprintf(f, "\n        crand %g", g(x.crand));
  if (x.switches & FINISH_AMBIENT) std::fprintf(f, "\n        ambient %g", g(x.ambient));
  if (x.switches & FINISH_REFLECTION) std::fprintf(f, "\n        reflection %g", g(x.reflection));
  if (x.switches & FINISH_PHONG) std::fprintf(f, "\n        phong %g  phong_size %g", g(x.phong), g(x.phong_size));
  if (x.switches & FINISH_SPECULAR)
    std::fprintf(f, "\n        specular %g  roughness %g", g(x.specular), g(x.roughness));
  if (x.switches & FINISH_REFRACTION) std::fprintf(f, "\n        refraction %g", g(x.refraction));
  if (x.switches & FINISH_METALLIC) std::fputs("\n        metallic", f);
  std::fputs("\n    }", f);
}

}  // namespace

void write_texture_declare(const TEXTURE_RECORD& r) {
  FILE* f = export_file;
  if (f == nullptr) return;
  const bool layered = r.kind == 2 && r.texture_name_2[0] != '\0';
  std::fprintf(f, "\n\n#declare %s = texture {", r.name);
  if (r.kind == 1) std::fputs("\n    tiles { texture {", f);
  write_pigment(f, r.pigment);
  write_normal(f, r.normal);
  write_finish(f, r.finish);
  write_transform(f, r.transform, "    ");
  if (r.kind == 1) {
    std::fputs("\n    }", f);
    std::fprintf(f, "\n    tile2 texture { %s } }", r.texture_name_1);
  }
  std::fputs("\n}", f);
  // A declared layered texture is the list of its layers, not a texture
  // block around them.
  if (layered) {
    std::fprintf(f, "\n    texture { %s }", r.texture_name_2);
    if (r.texture_name_3[0] != '\0') std::fprintf(f, "\n    texture { %s }", r.texture_name_3);
  }
}

namespace {

bool visible_model_uses(const char* name) {
  for (int l = 0; l < layer_count; ++l) {
    const LAYER_RECORD& layer = layer_table[l];
    if (!(layer.flags & LAYER_ON)) continue;
    if (layer.texture[0] != '\0' && is_same_name(layer.texture, name)) return true;
    for (const OBJ_NODE* node = layer.head; node; node = node->next)
      if (is_same_name(node->texture, name)) return true;
  }
  return false;
}

// The textures a texture names: its tile, or the two layered over it.
int named_textures(const TEXTURE_RECORD& r, const char* names[2]) {
  if (r.kind == 1) {
    names[0] = r.texture_name_1;
    return r.texture_name_1[0] != '\0' ? 1 : 0;
  }
  if (r.kind != 2 || r.texture_name_2[0] == '\0') return 0;
  names[0] = r.texture_name_2;
  names[1] = r.texture_name_3;
  return r.texture_name_3[0] != '\0' ? 2 : 1;
}

// One library texture as the declaration writer sees it: the first record
// of its name (the one load_texture_record finds).
struct LIBRARY_TEXTURE {
  long index;  // record number in the library
  int kind;
  std::string name;
  std::string named[2];
  int named_count;
  int state;      // 0 not reached, 1 its names being declared, 2 declared, 3 refused
  int left_out;   // bit k: named[k] is left out (it names this texture again, or is tiles to lay over it)
  const LIBRARY_TEXTURE* found[2];  // the library texture named[k] stands for
};

std::string name_key(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// The record without the textures that would name it again: tiles without
// their tile become plain, a layer list closes up.
void leave_out_names(TEXTURE_RECORD& r, int left_out) {
  if (left_out == 0) return;
  if (r.kind == 1) {
    r.kind = 0;
    return;
  }
  if (left_out & 2) r.texture_name_3[0] = '\0';
  if (left_out & 1) {
    std::memcpy(r.texture_name_2, r.texture_name_3, sizeof r.texture_name_2);
    r.texture_name_3[0] = '\0';
  }
}

// The file name of a map as scene_file_name finds it (never longer than
// the name typed).
void take_found_file_name(char (&field)[TEX_FILE_NAME]) {
  const std::string found = scene_file_name(field);
  if (found.size() < sizeof field) std::memcpy(field, found.c_str(), found.size() + 1);
}

// 1 when the texture was declared.
int declare_library_texture(FILE* library, const LIBRARY_TEXTURE& t) {
  if (std::fseek(library, t.index * TEXTURE_RECORD_SIZE, SEEK_SET) != 0 ||
      !read_texture_record(library, texture_buffer))
    return 0;
  // The scene's names are case-sensitive: a named library texture is called
  // as it is declared.
  char* fields[2] = {texture_buffer.kind == 1 ? texture_buffer.texture_name_1 : texture_buffer.texture_name_2,
                     texture_buffer.texture_name_3};
  for (int k = 0; k < t.named_count; ++k)
    std::snprintf(fields[k], TEX_NAME, "%s", t.found[k] != nullptr ? t.found[k]->name.c_str() : t.named[k].c_str());
  // The files as the ray tracer will find them.
  if (texture_buffer.pigment.kind < 0 || texture_buffer.pigment.kind > 3)
    take_found_file_name(texture_buffer.pigment.image_file);
  if (texture_buffer.normal.kind == 6) take_found_file_name(texture_buffer.normal.bump_file);
  leave_out_names(texture_buffer, t.left_out);
  if (!is_declarable(texture_buffer)) {
    show_message("\nTexture <%s> of TEXTURES.WRK not declared: a name the scene can't take", texture_buffer.name);
    return 0;
  }
  write_texture_declare(texture_buffer);
  return 1;
}

// The named textures the ray tracer cannot take here are left out: one that
// was not declared (the scene would name an unknown texture), and tiles as a
// layer (a patterned texture lies only at the bottom of a layered one).
void leave_out_unusable_names(LIBRARY_TEXTURE& t) {
  for (int k = 0; k < t.named_count; ++k) {
    const LIBRARY_TEXTURE* named = t.found[k];
    if (named == nullptr || (t.left_out & (1 << k))) continue;
    if (named->state == 3) {
      t.left_out |= 1 << k;
      show_message("\nTexture <%s> of TEXTURES.WRK declared without <%s>, which is not declared", t.name.c_str(),
                   named->name.c_str());
    } else if (t.kind == 2 && named->kind == 1 && named->left_out == 0) {
      t.left_out |= 1 << k;
      show_message("\nTexture <%s> of TEXTURES.WRK declared without <%s>: tiles can't lie over a texture",
                   t.name.c_str(), named->name.c_str());
    }
  }
}

}  // namespace

namespace {

// The library textures the last declaration writing reached, by key: the
// library's spelling of a declared one's name, empty for a refused one.
std::unordered_map<std::string, std::string> reached_textures;

const std::string* reached_texture(const char* name) {
  if (reached_textures.empty()) return nullptr;
  auto found = reached_textures.find(name_key(name));
  return found == reached_textures.end() ? nullptr : &found->second;
}

// The names a scene may give textures outside the library: those
// TEXTURES.DAT lists (by key, as it spells them: the ray tracer's names keep
// their case) and those the header text declares (INCLUDE.DAT and the files
// it includes). Without TEXTURES.DAT nothing tells a predefined name from
// one nothing defines: every name is taken then.
std::unordered_map<std::string, std::string> predefined_textures;
std::unordered_set<std::string> header_names;
bool predefined_known = false;

// Bounds of the header search: include files nested this deep, this many
// files, this many bytes of each.
constexpr int HEADER_INCLUDE_DEPTH = 8;
constexpr size_t HEADER_FILES_MAX = 64;
constexpr size_t HEADER_FILE_BYTES_MAX = size_t{8} << 20;

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Adds the names the text declares (#declare, #local) to header_names and
// searches the files it includes the same way.
void take_header_names(const std::string& path, int depth, std::unordered_set<std::string>& files) {
  if (depth > HEADER_INCLUDE_DEPTH || files.size() >= HEADER_FILES_MAX || !files.insert(path).second) return;
  std::vector<unsigned char> bytes;
  if (dos_read_file(path.c_str(), bytes, HEADER_FILE_BYTES_MAX) == DOS_READ_NOT_OPENED) return;
  const std::string text(bytes.begin(), bytes.end());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 1;
      continue;
    }
    if (text[i] != '#') continue;
    size_t j = i + 1;
    while (j < n && (text[j] == ' ' || text[j] == '\t')) ++j;
    size_t k = j;
    while (k < n && is_name_char(text[k])) ++k;
    const std::string directive = text.substr(j, k - j);
    while (k < n && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
    if (directive == "declare" || directive == "local") {
      size_t e = k;
      while (e < n && is_name_char(text[e])) ++e;
      if (e > k) header_names.insert(text.substr(k, e - k));
      i = e - 1;
    } else if (directive == "include" && k < n && text[k] == '"') {
      const size_t close = text.find('"', k + 1);
      if (close == std::string::npos) break;
      std::string found;
      scene_file_name(text.substr(k + 1, close - k - 1).c_str(), &found);
      if (!found.empty()) take_header_names(found, depth + 1, files);
      i = close;
    }
  }
}

void read_predefined_names() {
  predefined_textures.clear();
  header_names.clear();
  predefined_known = false;
  char path[DIR_LENGTH + 20];
  support_path(path, sizeof path, "TEXTURES.DAT");
  FILE* names = dos_fopen(path, "r");
  if (names == nullptr) return;
  predefined_known = true;
  char name[TEXTURE_LIST_RECORD_SIZE];
  while (read_predefined_name(names, name))
    if (name[0] != '\0') predefined_textures.emplace(name_key(name), name);
  std::fclose(names);
  std::unordered_set<std::string> files;
  support_path(path, sizeof path, "INCLUDE.DAT");
  take_header_names(path, 0, files);
}

}  // namespace

const char* predefined_texture_spelling(const char* name) {
  if (!predefined_known) return name;
  if (header_names.count(name) != 0) return name;
  auto found = predefined_textures.find(name_key(name));
  return found == predefined_textures.end() ? nullptr : found->second.c_str();
}

std::atomic<unsigned> texture_declarations_written{0};

int is_refused_library_texture(const char* name) {
  const std::string* spelling = reached_texture(name);
  return spelling != nullptr && spelling->empty();
}

const char* declared_texture_spelling(const char* name) {
  const std::string* spelling = reached_texture(name);
  return spelling != nullptr && !spelling->empty() ? spelling->c_str() : nullptr;
}

void write_used_textures() {
  reached_textures.clear();
  read_predefined_names();
  texture_declarations_written.fetch_add(1, std::memory_order_relaxed);
  FILE* library = open_library(0);
  if (library == nullptr) return;
  std::vector<LIBRARY_TEXTURE> textures;
  std::unordered_map<std::string, size_t> by_name;
  for (long index = 0; read_texture_record(library, texture_buffer); ++index) {
    if (texture_buffer.name[0] == '\0') continue;
    if (!by_name.emplace(name_key(texture_buffer.name), textures.size()).second) continue;
    LIBRARY_TEXTURE t{index, texture_buffer.kind, texture_buffer.name, {}, 0, 0, 0, {nullptr, nullptr}};
    const char* named[2];
    t.named_count = named_textures(texture_buffer, named);
    for (int k = 0; k < t.named_count; ++k) t.named[k] = named[k];
    textures.push_back(t);
  }
  // Every texture the model uses, in library order, each after the textures
  // it names (depth first, without recursion: a library may chain any
  // number of them).
  struct STEP {
    size_t texture;
    int next;
  };
  std::vector<STEP> path;
  for (size_t root = 0; root < textures.size(); ++root) {
    if (textures[root].state != 0 || !visible_model_uses(textures[root].name.c_str())) continue;
    textures[root].state = 1;
    path.push_back({root, 0});
    while (!path.empty()) {
      STEP& step = path.back();
      LIBRARY_TEXTURE& t = textures[step.texture];
      if (step.next == t.named_count) {
        leave_out_unusable_names(t);
        t.state = declare_library_texture(library, t) ? 2 : 3;
        reached_textures.emplace(name_key(t.name), t.state == 2 ? t.name : std::string());
        path.pop_back();
        continue;
      }
      const int k = step.next++;
      auto found = by_name.find(name_key(t.named[k]));
      if (found == by_name.end()) {
        // A predefined texture, called as it is defined; a name nothing
        // defines is left out.
        const char* spelled = predefined_texture_spelling(t.named[k].c_str());
        if (spelled == nullptr) {
          t.left_out |= 1 << k;
          ++rejected_texture_names;
        } else {
          t.named[k] = std::string(spelled);  // spelled may be the name itself
        }
        continue;
      }
      LIBRARY_TEXTURE& named = textures[found->second];
      t.found[k] = &named;
      if (named.state == 1) {
        t.left_out |= 1 << k;
        show_message("\nTextures of TEXTURES.WRK name each other: <%s> declared without <%s>", t.name.c_str(),
                     t.named[k].c_str());
      } else if (named.state == 0) {
        named.state = 1;
        path.push_back({found->second, 0});  // step is not used after this
      }
    }
  }
  std::fclose(library);
}
