// Handing control to other programs: the render command with its option file
// and batch file, and the DOS shell.
#include "render/render_launch.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/layers.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/input.h"
#include "render/pov_writer.h"
#include "render/render_option_dialogs.h"
#include "shell/command_loop.h"
#include "shell/cursor.h"
#include "shell/file_commands.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"

void build_option_file_path(char* out, size_t size) {
  const char* dir = scene_dir[0] != '\0' ? scene_dir : pov_dir;
  std::snprintf(out, size, "%s\\%s.CML", dir, scene_name);
}

void write_option_lines(FILE* f) {
  const RENDER_OPTIONS& o = render_options;
  std::fprintf(f, "+L%s\n", lib_dir);
  std::fprintf(f, "+L%s\n", scene_dir);
  std::fprintf(f, "+L%s\n", out_dir);
  std::fprintf(f, "+I%s.POV\n", scene_name);
  if (o.output_type != 0) {
    static const char* const ext[5] = {"", ".DEF", ".RAW", ".DMP", ".TGA"};
    static const char* const sw[5] = {" +FT\n", " +F\n", " +FR\n", " +FD\n", " +FT\n"};
    int t = o.output_type >= 1 && o.output_type <= 4 ? o.output_type : 0;
    // An unknown type has no extension of its own and writes Targa.
    std::fprintf(f, "+O%s\\%s%s%s", out_dir, output_name, ext[t], sw[t]);
  }
  std::fputs(o.verbose ? "+V " : "-V ", f);
  if (o.display_on) {
    if (o.display_type <= 9)
      std::fprintf(f, "+D%d", static_cast<int>(o.display_type));
    else
      // Wide arithmetic: a foreign work file may hold any number here.
      std::fprintf(f, "+D%c", static_cast<char>(('A' + (static_cast<long long>(o.display_type) - 10)) & 0xFF));
    static const char* const pal[5] = {"3\n", "h\n", "0\n", "G\n", "T\n"};
    if (o.palette >= 0 && o.palette <= 4) std::fputs(pal[o.palette], f);
  } else {
    std::fputs("-D\n", f);
  }
  std::fprintf(f, "+W%d +H%d  ", static_cast<int>(o.width), static_cast<int>(o.height));
  if (o.partial_on)
    std::fprintf(f, "+SR%d +SC%d +ER%d +EC%d ", static_cast<int>(o.start_row), static_cast<int>(o.start_column),
                 static_cast<int>(o.end_row), static_cast<int>(o.end_column));
  std::fputs(o.c_switch ? "+C\n" : "-C\n", f);
  if (o.quality != 9) std::fprintf(f, "+Q%d\n", static_cast<int>(o.quality));
  if (o.antialias_on)
    std::fprintf(f, "+A%3.4f +R%d +J%3.4f\n", o.antialias_threshold, static_cast<int>(o.antialias_depth), o.jitter);
  else
    std::fputs("-A\n", f);
  std::fprintf(f, "+B%d ", static_cast<int>(o.buffer_size));
  if (o.bounding_on)
    std::fprintf(f, "+MB%d ", static_cast<int>(o.bounding_threshold));
  else
    std::fputs("-MB ", f);
  std::fprintf(f, "+MS%d \n", static_cast<int>(o.max_symbols));
  std::fputs(o.x_switch ? "+X\n" : "-X\n", f);
  std::fputs(o.p_switch ? "+P\n" : "-P\n", f);
  if (o.extra_options[0] != '\0') std::fprintf(f, "%.*s\n", static_cast<int>(sizeof o.extra_options - 1), o.extra_options);
}

int cmd_cml() {
  pending_command = 0;
  show_message("\nMaking <%s.CML>", scene_name);
  build_option_file_path(path_buffer, sizeof path_buffer);
  // Replaced in one step only when whole, as a SAVE is.
  DOS_REPLACEMENT r;
  FILE* f = dos_replace_begin(r, path_buffer, DOS_REPLACE_FOLLOW_LINK);
  if (f != nullptr) write_option_lines(f);
  if (f == nullptr || dos_replace_commit(r) != 0) {
    show_message("\nError: Unable to create <%s>!", path_buffer);
    return 2;
  }
  if (!batch_render) return 1;
  return write_render_batch() == 2 ? 2 : 1;
}

// ---- RENDER.BAT --------------------------------------------------------------

std::string sh_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

static std::string host_form(const char* dos_path) {
  std::string host;
  if (!dos_path_to_host(dos_path, host)) return dos_path;
  return host;
}

// The ray tracer's program in its directory, as the host names it.
static std::string ray_tracer_host_path() {
  std::string dos = std::string(pov_dir) + "\\" + pov_exe;
  if (!dos_file_exists(dos.c_str())) {
    size_t dot = dos.find_last_of('.');
    size_t sep = dos.find_last_of('\\');
    if (dot != std::string::npos && dot > sep) {
      std::string bare = dos.substr(0, dot);
      if (dos_file_exists(bare.c_str())) dos = bare;
    }
  }
  return host_form(dos.c_str());
}

std::string render_batch_text(const char* option_path) {
  std::string s = "#!/bin/sh\n";
  s += "cd " + sh_quote(host_form(pov_dir)) + " || exit 1\n";
  s += sh_quote(ray_tracer_host_path()) + " " + sh_quote(host_form(option_path)) + "\n";
  // The batch file ends with the ray tracer's exit code, so that a failed
  // render is not reported as a success.
  s += "status=$?\n";
  s += "cd " + sh_quote(host_form(program_dir)) + " || exit 1\n";
  if (restart_after_render) {
    // The program that is running now starts again, wherever it lives.
    std::string program = dos_own_program_path();
    if (program.empty()) program = "kvx";
    s += sh_quote(program) + " " + sh_quote(std::string(work_name) + ".KVX") + "\n";
  }
  s += "exit $status\n";
  return s;
}

std::string render_batch_hint() {
  return "To Ray-Trace type: ./RENDER.BAT (or sh RENDER.BAT) in " + sh_quote(host_form(program_dir));
}

int write_render_batch() {
  // Made whole under a private name, then put in place: a link planted at
  // RENDER.BAT is replaced, never written through.
  DOS_REPLACEMENT r;
  FILE* f = dos_replace_begin(r, "RENDER.BAT", DOS_REPLACE_EXECUTABLE);
  if (f != nullptr) {
    const std::string text = render_batch_text(path_buffer);
    std::fwrite(text.data(), 1, text.size(), f);
  }
  if (f == nullptr || dos_replace_commit(r) != 0) {
    show_message("\nError: Unable to create <RENDER.BAT>!");
    return 2;
  }
  return 0;
}

// ---- around child programs ---------------------------------------------------

void restart_graphics() {
  initgraph(&graph_driver, &graph_mode, program_dir);
  int err = graphresult();
  if (err != 0) {
    console_printf("\nGraphics Error: %s", grapherrormsg(err));
    leave_graphics_and_exit(0);
  }
  install_user_font();
  compute_screen_metrics();
}

static void empty_keyboard_buffer() {
  while (bios_key_waiting()) bios_read_key();
}

int cmd_render() {
  pending_command = 0;
  cmd_save();
  // The model is freed below and loaded again from disk: without a saved
  // work file that would lose it or bring back an older file.
  if (!work_file_saved) {
    show_message("\nWork not saved: render stopped.");
    return 2;
  }
  if (write_scene_before_render && cmd_exportpov() == 2) return 2;
  if (cmd_cml() == 2) return 2;
  if (batch_render) return 1;

  char option_path[PATH_LENGTH + 1];
  std::snprintf(option_path, sizeof option_path, "%s", path_buffer);
  closegraph();
  clear_scene();
  dos_chdir(pov_dir);
  std::string program = std::string(pov_dir) + "\\" + pov_exe;
  // The ray tracer runs in a process group of its own: a stop (Ctrl-C, the
  // watchdog) ends all of it, and nothing it starts is left behind.
  int rc = dos_spawn(program, {host_form(option_path)}, true);
  if (rc != 0) {
    console_printf("\nPress any key to return to KVX...");
    console_wait_key();
  }
  dos_chdir(program_dir);
  restart_graphics();
  empty_keyboard_buffer();
  return 1;
}

int cmd_shell() {
  pending_command = 0;
  closegraph();
  dos_run_shell();
  empty_keyboard_buffer();
  restart_graphics();
  rebuild_screen();
  draw_status_line();
  return 1;
}
