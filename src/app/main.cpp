// The entry point: start-up sequence and the main loop.
#include <cstdio>

#include "app/command_switch.h"
#include "model/layers.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/input.h"
#include "shell/cursor.h"
#include "shell/file_commands.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"
#include "core/tokenizer.h"

static void name_untitled() {
  std::snprintf(path_buffer, sizeof path_buffer, "%s\\UNTITLED", work_dir);
  copy_text(work_file_path, sizeof work_file_path, path_buffer);
  copy_text(work_name, sizeof work_name, "UNTITLED");
  copy_text(scene_name, sizeof scene_name, "UNTITLED");
  copy_text(output_name, sizeof output_name, "UNTITLED");
}

int main(int argc, char** argv) {
  console_printf("\"Quorvantessilarium\" version 2.0A");
  setcbrk(1);
  ctrlbrk(on_ctrl_break);
  dos_ignore_file_size_signal();
  copy_text(start_dir, sizeof start_dir, dos_getcwd().c_str());
  set_default_settings();
  read_config_file();
  open_zoom_files();
  init_mouse(0);
  check_directories();
  init_graphics();
  build_screen_and_load_menus();
  mouse_set_speed(mouse_speed_x, mouse_speed_y);
  append_layer();
  if (argc > 1) {
    // The name without control characters: it becomes the work name.
    char name[13];
    int n = 0;
    for (const char* c = argv[1]; *c && n < 12; ++c)
      if (!is_control_character(static_cast<unsigned char>(*c))) name[n++] = *c;
    name[n] = '\0';
    std::snprintf(path_buffer, sizeof path_buffer, "%s\\%s", work_dir, name);
  } else
    std::snprintf(path_buffer, sizeof path_buffer, "%s\\KVX.KVX", work_dir);

  for (;;) {
    const int loaded = open_work_file(path_buffer);
    if (loaded) {
      show_message("\n<%s> File Loaded!", work_name);
    } else {
      // A file that opens but does not load has had its own message.
      if (!can_open_for_reading(path_buffer)) show_message("\nCan't Find File <%s>.", path_buffer);
      if (layer_count == 0) append_layer();  // the model NEW emptied
    }
    if (is_same_name(work_name, "KVX") || (!loaded && reload_after_loop)) name_untitled();
    reload_after_loop = 0;
    render_restart = 0;
    draw_status_line();
    while (bios_key_waiting()) bios_read_key();
    run_command_loop();
    if (!reload_after_loop) leave_graphics_and_exit(0);
    if (render_restart) {
      rebuild_screen();
      copy_text(path_buffer, sizeof path_buffer, work_file_path);
    } else {
      std::snprintf(path_buffer, sizeof path_buffer, "%s\\KVX.KVX", work_dir);
      clear_scene();
    }
  }
}
