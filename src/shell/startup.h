#pragma once
// Start-up, configuration (KVX.INI), the screen metrics and colours, and every
// way the program ends.
#include <cstdio>
#include <string>

#include "core/screen_settings.h"
#include "core/text.h"
#include "model/work_names.h"

extern char program_dir[DIR_LENGTH + 1];   // KVX_DIR
extern char work_dir[DIR_LENGTH + 1];      // WORK_DIR
extern char support_dir[DIR_LENGTH + 1];   // SUPPORT_DIR
extern char pov_dir[DIR_LENGTH + 1];       // POV_DIR
extern char scene_dir[DIR_LENGTH + 1];     // SCENE_DIR
extern char out_dir[DIR_LENGTH + 1];       // OUT_DIR
extern char lib_dir[DIR_LENGTH + 1];       // LIB_DIR
extern char pov_exe[FILE_NAME_LENGTH + 1];        // POV_EXE
extern char sidemenu_file[FILE_NAME_LENGTH + 1];  // SIDEMENU
extern char mainmenu_file[FILE_NAME_LENGTH + 1];  // MAINMENU
extern char font_file[FILE_NAME_LENGTH + 1];      // FONT
extern int font_size;
extern int mouse_speed_x, mouse_speed_y;
extern int decimals;
extern int graph_driver, graph_mode;
extern char path_buffer[PATH_LENGTH + 1];
extern char fatal_message[FATAL_MESSAGE_LENGTH + 1];
extern int normal_end;
extern int reload_after_loop;
extern int render_restart;
// Shown on the console when the program ends after a batch render (how to
// run the batch file); set by whoever wrote it.
extern std::string batch_render_note;
extern volatile int break_requested;
extern FILE* zoom_files[4];
// The directory the program started in (relative KVX.INI directories are
// taken from it) and the one in which the zoom files were created.
extern char start_dir[PATH_LENGTH + 1];
extern char zoom_dir[PATH_LENGTH + 1];

enum { COLOUR_KEY_COUNT = 29 };
// KVX.INI keys of the colour fields, in field order.
extern const char* const colour_key_names[COLOUR_KEY_COUNT];
int* colour_field(SCREEN_SETTINGS& s, int i);

struct PALETTE_ENTRY {
  int red, green, blue;
};
extern const char* const color_names[16];
extern const PALETTE_ENTRY palette_table[16];

enum { VIDEO_DRIVER_COUNT = 35, VIDEO_MODE_COUNT = 5 };
extern const char* const video_driver_names[VIDEO_DRIVER_COUNT];
extern const int video_driver_numbers[VIDEO_DRIVER_COUNT];
extern const char* const video_mode_names[VIDEO_MODE_COUNT];

int on_ctrl_break();
void set_default_settings();
// KVX.INI in the current directory; read_config_from(path) for a given file.
void read_config_file();
int read_config_from(const char* path);  // 0 when it cannot be opened
void apply_config_line(const char* line);
int parse_colour_name(const char* line);
int parse_video_driver(const char* name);
int parse_video_mode(const char* name);
// The palette entry that a 256-colour mode gives index (0..255): the base
// colours, then 15 ramps of 16 shades.
PALETTE_ENTRY shading_ramp_entry(int index);
void load_palette();
void init_mouse(int with_settings);
void set_mouse_range();
void open_zoom_files();
void check_directories();
void init_graphics();
// Installs font_file and sets the text style (at start and after a child
// program); a font that cannot be installed ends the program with code 2.
void install_user_font();
// text_offset, line_height, command_area_top and the metrics of
// screen_settings from the open screen and the current font.
void compute_screen_metrics();
void build_screen_and_load_menus();
void draw_screen_frame();
void rebuild_screen();

void set_fatal_message(const char* text);
[[noreturn]] void leave_graphics_and_exit(int print);
// A fatal error once graphics run (a menu file that does not load at start):
// closes graphics, prints fatal_message and ends with exit code 1.
[[noreturn]] void leave_graphics_and_fail();
[[noreturn]] void clean_up_and_exit();
