#pragma once
// The render command, the option file (.CML), RENDER.BAT and the DOS shell.
#include <cstddef>
#include <cstdio>
#include <string>

// 1 the ray tracer ran (batch mode: the files were written), 2 the work was
// not saved or the scene or option file was not written.
int cmd_render();   // 801
int cmd_cml();      // 820: 1 written, 2 a file could not be created
int write_render_batch();  // 0 written, 2 not created
int cmd_shell();    // 130

// The option file's path: SCENE_DIR (or POV_DIR) \ scene_name .CML
void build_option_file_path(char* out, size_t size);
// Writes the option-file lines of render_options to f.
void write_option_lines(FILE* f);
// The text of RENDER.BAT (a POSIX sh script; every path and name quoted).
std::string render_batch_text(const char* option_path);
// What the console says when the program ends after a batch render: how
// RENDER.BAT is run here, and in which directory it lies.
std::string render_batch_hint();
// One word quoted for sh: nothing in it is expanded or run.
std::string sh_quote(const std::string& text);
// Starts graphics again after a child program (ends the program when it
// cannot).
void restart_graphics();
