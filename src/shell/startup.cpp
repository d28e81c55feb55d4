// Start-up, configuration, the screen frame and metrics, and the program's
// ends with their exit codes.
#include "shell/startup.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/layers.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/input.h"
#include "model/render_options_record.h"
#include "shell/cursor.h"
#include "shell/layouts.h"
#include "shell/main_menu.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/side_menu.h"
#include "core/tokenizer.h"
#include "shell/viewport.h"

char program_dir[DIR_LENGTH + 1];
char work_dir[DIR_LENGTH + 1];
char support_dir[DIR_LENGTH + 1];
char pov_dir[DIR_LENGTH + 1];
char scene_dir[DIR_LENGTH + 1];
char out_dir[DIR_LENGTH + 1];
char lib_dir[DIR_LENGTH + 1];
char pov_exe[FILE_NAME_LENGTH + 1];
char sidemenu_file[FILE_NAME_LENGTH + 1];
char mainmenu_file[FILE_NAME_LENGTH + 1];
char font_file[FILE_NAME_LENGTH + 1];
int font_size = 1;
int mouse_speed_x = 8, mouse_speed_y = 8;
int decimals = 6;
int graph_driver = 9, graph_mode = 2;
char path_buffer[PATH_LENGTH + 1];
char fatal_message[FATAL_MESSAGE_LENGTH + 1];
int normal_end = 0;
int reload_after_loop = 0;
int render_restart = 0;
std::string batch_render_note;
volatile int break_requested = 0;
FILE* zoom_files[4];
char start_dir[PATH_LENGTH + 1];
char zoom_dir[PATH_LENGTH + 1];

const char* const colour_key_names[COLOUR_KEY_COUNT] = {
    "BACKGROUND",        "FOREGROUND",        "GENERAL_COLOR",     "VIEWPORT_BLIPS",
    "VIEWPORT_BKCOLOR",  "VIEWPORT_FGCOLOR",  "VIEWPORT_BOARDER",  "VIEWPORT_TEXT",
    "VIEWPORT_CENTER",   "VIEWPORT_X-AXIS",   "VIEWPORT_Y-AXIS",   "VIEWPORT_Z-AXIS",
    "VIEWPORT_CAMERA",   "VIEWPORT_GRID",     "DIALOG_BACKGROUND", "DIALOG_FOREGROUND",
    "DIALOG_TRIM",       "DIALOG_SHADOW",     "MENU_BKCOLOR",      "MENU_FGCOLOR",
    "MENU_SELECTBK",     "MENU_SELECTFG",     "MENU_SHADOW",       "MENUSUB_BKCOLOR",
    "MENUSUB_FGCOLOR",   "MENUSUB_SELECTBK",  "MENUSUB_SELECTFG",  "SIDEMENU_SELECTBK",
    "SIDEMENU_SELECTFG"};

int* colour_field(SCREEN_SETTINGS& s, int i) {
  int* const fields[COLOUR_KEY_COUNT] = {
      &s.BACKGROUND,        &s.FOREGROUND,        &s.GENERAL_COLOR,    &s.VIEWPORT_BLIPS,
      &s.VIEWPORT_BKCOLOR,  &s.VIEWPORT_FGCOLOR,  &s.VIEWPORT_BOARDER, &s.VIEWPORT_TEXT,
      &s.VIEWPORT_CENTER,   &s.VIEWPORT_X_AXIS,   &s.VIEWPORT_Y_AXIS,  &s.VIEWPORT_Z_AXIS,
      &s.VIEWPORT_CAMERA,   &s.VIEWPORT_GRID,     &s.DIALOG_BACKGROUND, &s.DIALOG_FOREGROUND,
      &s.DIALOG_TRIM,       &s.DIALOG_SHADOW,     &s.MENU_BKCOLOR,     &s.MENU_FGCOLOR,
      &s.MENU_SELECTBK,     &s.MENU_SELECTFG,     &s.MENU_SHADOW,      &s.MENUSUB_BKCOLOR,
      &s.MENUSUB_FGCOLOR,   &s.MENUSUB_SELECTBK,  &s.MENUSUB_SELECTFG, &s.SIDEMENU_SELECTBK,
      &s.SIDEMENU_SELECTFG};
  return i >= 0 && i < COLOUR_KEY_COUNT ? fields[i] : nullptr;
}

const char* const color_names[16] = {"BLACK", "BLUE",  "GREEN",  "CYAN",   "RED",   "MAGENTA",
                                     "BROWN", "GRAY",  "DGRAY",  "LBLUE",  "LGREEN", "LCYAN",
                                     "LRED",  "LMAGENTA", "YELLOW", "WHITE"};

const PALETTE_ENTRY palette_table[16] = {
    {0, 0, 0},   {0, 0, 37},  {0, 32, 0},  {0, 32, 32},  {37, 0, 0},  {32, 0, 32},
    {32, 32, 0}, {40, 40, 40}, {25, 25, 25}, {0, 0, 63},  {0, 63, 0},  {0, 63, 63},
    {63, 0, 0},  {63, 0, 63}, {63, 63, 0}, {56, 56, 63}};

const char* const video_driver_names[VIDEO_DRIVER_COUNT] = {
    "VGA",      "IBM8514",   "DETECTX",  "VGA256",    "ATTDEB",    "TOSHIBA",   "SVGA16",
    "SVGA256",  "SVGA32K",   "SVGA64K",  "VESA16",    "VESA256",   "VESA32K",   "VESA64K",
    "ATI16",    "ATI256",    "ATI32K",   "COMPAQ",    "TSENG316",  "TSENG3256", "TSENG416",
    "TSENG4256", "TSENG432K", "GENOA5",  "GENOA6",    "OAK",       "PARADIS16", "PARADIS256",
    "TECMAR",   "TRIDENT16", "TRIDENT256", "VIDEO7",  "VIDEO7II",  "S3",        "ATIGUP"};
const int video_driver_numbers[VIDEO_DRIVER_COUNT] = {
    9,  6,  256, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26,
    27, 28, 29,  30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
const char* const video_mode_names[VIDEO_MODE_COUNT] = {"640x350", "640x480", "800x600",
                                                        "1024x768", "1280x1024"};

template <std::size_t N>
static void set_text(char (&dest)[N], const char* src) {
  copy_text(dest, static_cast<int>(N), src);
}

int on_ctrl_break() {
  break_requested = 1;
  return 1;
}

void set_default_settings() {
  set_text(program_dir, "C:\\KVX");
  set_text(work_dir, "C:\\KVX\\WORK");
  set_text(support_dir, "C:\\KVX\\SUPPORT");
  set_text(pov_dir, "C:\\POVRAY");
  set_text(scene_dir, "C:\\POVRAY\\SCENE");
  set_text(out_dir, "C:\\POVRAY\\SCENE");
  set_text(lib_dir, "C:\\POVRAY\\INCLUDE");
  set_text(pov_exe, "POVRAY.EXE");
  set_text(sidemenu_file, "SIDE.MNU");
  set_text(mainmenu_file, "MAIN.MNU");
  set_text(font_file, "BGIN__01.FNT");
  font_size = 1;
  crosshair_color = 7;
  crosshair_type = 0;
  crosshair_size = 10;
  mouse_speed_x = 8;
  mouse_speed_y = 8;
  decimals = 6;
  graph_driver = 9;
  graph_mode = 2;
  set_text(work_name, "KVX");
  set_text(scene_name, "KVX");
  set_text(output_name, "KVX");
  current_view.GRID = 0;
  current_view.AXIS = 0;
  for (Graph_Win& slot : viewport_slots) slot = current_view;
  set_default_render_options(render_options);
}

int parse_colour_name(const char* line) {
  char name[64];
  if (!get_token(name, line, 1)) return 0;
  for (int i = 0; i < 16; ++i)
    if (is_same_name(name, color_names[i])) return i;
  return 16;
}

int parse_video_driver(const char* name) {
  for (int i = 0; i < VIDEO_DRIVER_COUNT; ++i)
    if (is_same_name(name, video_driver_names[i])) return video_driver_numbers[i];
  console_printf("\nWarning: Couldn't find match <%s>, using default VGA driver!\n", name);
  return 9;
}

int parse_video_mode(const char* name) {
  for (int i = 0; i < VIDEO_MODE_COUNT; ++i) {
    if (!is_same_name(name, video_mode_names[i])) continue;
    if (graph_driver == 6) return i <= 2 ? 0 : 1;
    if (graph_driver == 9) return i + 1 < 2 ? i + 1 : 2;
    return i;
  }
  if (graph_driver == 9) return 2;
  if (graph_driver == 6) return 0;
  return 1;
}

// A configured directory in DOS form; a relative one is taken from the
// directory the program started in.
static void set_directory(char (&dest)[DIR_LENGTH + 1], const char* value) {
  std::string dir = host_path_to_dos(value);
  const bool has_drive = dir.size() >= 2 && dir[1] == ':';
  if (!has_drive && !dir.empty()) {
    if (dir[0] == '\\') {
      dir = std::string(start_dir, 2) + dir;  // root of the current drive
    } else {
      std::string base = start_dir;
      if (base.empty() || base.back() != '\\') base += '\\';
      dir = base + dir;
    }
  }
  set_text(dest, dir.c_str());
}

void apply_config_line(const char* line) {
  char key[64], a1[256], a2[256];
  if (!get_token(key, line, 0)) return;
  const bool has1 = get_token(a1, line, 1) != 0;
  const bool has2 = get_token(a2, line, 2) != 0;

  struct DirectoryKey {
    const char* key;
    char (*dir)[DIR_LENGTH + 1];
  };
  static const DirectoryKey directory_keys[] = {
      {"SUPPORT_DIR", &support_dir}, {"SCENE_DIR", &scene_dir}, {"OUT_DIR", &out_dir},
      {"WORK_DIR", &work_dir},       {"POV_DIR", &pov_dir},     {"KVX_DIR", &program_dir},
      {"LIB_DIR", &lib_dir}};
  for (const DirectoryKey& d : directory_keys) {
    if (!is_same_name(key, d.key)) continue;
    if (has1) set_directory(*d.dir, a1);
    return;
  }
  struct NameKey {
    const char* key;
    char (*name)[FILE_NAME_LENGTH + 1];
  };
  static const NameKey name_keys[] = {
      {"POV_EXE", &pov_exe}, {"SIDEMENU", &sidemenu_file}, {"MAINMENU", &mainmenu_file}};
  for (const NameKey& k : name_keys) {
    if (!is_same_name(key, k.key)) continue;
    if (has1) set_text(*k.name, a1);
    return;
  }
  if (is_same_name(key, "FONT")) {
    if (has1) set_text(font_file, a1);
    if (has2) font_size = atol_int(a2) < 1 ? 1 : atol_int(a2);
    return;
  }
  if (is_same_name(key, "CROSSHAIR_COLOR")) {
    if (has1) crosshair_color = std::abs(atol_int(a1)) == 1 ? 15 : 7;
    return;
  }
  if (is_same_name(key, "CROSSHAIR_TYPE")) {
    if (!has1) return;
    if (atol_int(a1) != 0) {
      crosshair_type = 1;
      if (has2) crosshair_size = std::abs(atol_int(a2));
    } else {
      crosshair_type = 0;
    }
    return;
  }
  if (is_same_name(key, "MOUSESPEED")) {
    if (has1) mouse_speed_x = atol_int(a1);
    if (has2) mouse_speed_y = atol_int(a2);
    return;
  }
  if (is_same_name(key, "DECIMALS")) {
    if (has1) decimals = atol_int(a1);
    return;
  }
  if (is_same_name(key, "VIDEO_MODE")) {
    if (!has1) return;
    graph_driver = parse_video_driver(a1);
    if (has2) graph_mode = parse_video_mode(a2);
    return;
  }
  for (int i = 0; i < COLOUR_KEY_COUNT; ++i) {
    if (is_same_name(key, colour_key_names[i])) {
      *colour_field(screen_settings, i) = parse_colour_name(line);
      return;
    }
  }
}

int read_config_from(const char* path) {
  FILE* f = dos_fopen(path, "r");
  if (f == nullptr) return 0;
  char line[256];
  while (read_data_line(line, 254, f)) apply_config_line(line);
  std::fclose(f);
  return 1;
}

void read_config_file() {
  if (!read_config_from("KVX.INI")) {
    console_printf("\nWARNING: Can't open KVX.INI");
    console_printf("\nPlease read KVX.DOC for help on installing KVX\n");
  }
}

PALETTE_ENTRY shading_ramp_entry(int index) {
  if (index < 16) return palette_table[index < 0 ? 0 : index];
  const int i = index / 16, n = index % 16;
  double r = palette_table[i].red, g = palette_table[i].green, b = palette_table[i].blue;
  if (i == 15) r = g = b = 63.0;
  double top = r > g ? r : g;
  if (b > top) top = b;
  const double step = top / 18.0;
  for (int k = 15; k > n; --k) {
    r = r - step < 0 ? 0 : r - step;
    g = g - step < 0 ? 0 : g - step;
    b = b - step < 0 ? 0 : b - step;
  }
  return PALETTE_ENTRY{static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)};
}

void load_palette() {
  for (int i = 0; i < 16; ++i)
    setrgbpalette(i, palette_table[i].red, palette_table[i].green, palette_table[i].blue);
  if (screen_settings.max_colour <= 16) return;
  for (int index = 16; index < 256; ++index) {
    const PALETTE_ENTRY e = shading_ramp_entry(index);
    setrgbpalette(index, e.red, e.green, e.blue);
  }
}

void set_mouse_range() {
  mouse_set_range(0, screen_settings.screen_maxx, 0, command_area_top - 1);
}

void init_mouse(int with_settings) {
  if (mouse_reset() == 0) {
    console_printf("\nError: Mouse not found!");
    clean_up_and_exit();
  }
  if (with_settings) {
    mouse_set_speed(mouse_speed_x, mouse_speed_y);
    set_mouse_range();
  }
}

static char zoom_buffers[4][4090];

static void zoom_file_path(char* dest, std::size_t size, int n) {
  const char* sep = zoom_dir[0] != '\0' && zoom_dir[std::strlen(zoom_dir) - 1] != '\\' ? "\\" : "";
  std::snprintf(dest, size, "%s%sZOOM%d.TMP", zoom_dir, sep, n);
}

void open_zoom_files() {
  set_text(zoom_dir, dos_getcwd().c_str());
  for (int n = 1; n <= 4; ++n) {
    char name[PATH_LENGTH + 16];
    zoom_file_path(name, sizeof name, n);
    // A fresh file of our own: a link planted under the name is not followed.
    zoom_files[n - 1] = dos_create_fresh(name);
    if (zoom_files[n - 1] == nullptr) {
      console_printf("\nERROR: Can't open ZOOM%d.TMP file", n);
      console_printf("\nMake sure you have enough free disk space, and");
      console_printf("\nalso make sure your FILES= statement in your");
      console_printf("\nCONFIG.SYS is greater than 30. Example: FILES=30");
      clean_up_and_exit();
    }
    std::setvbuf(zoom_files[n - 1], zoom_buffers[n - 1], _IOFBF, sizeof zoom_buffers[n - 1]);
    std::rewind(zoom_files[n - 1]);
  }
}

static void directory_warning(const char* dir, const char* key) {
  console_printf("\nWarning: KVX.INI contains an invalid directory!");
  console_printf("\nDirectory in question: %s", dir);
  if (key != nullptr) console_printf("\nPlease modify the \"%s\" statment in KVX.INI!", key);
  console_printf("\nand read KVX.DOC for more information on");
  console_printf("\nInstalling KVX before proceeding!");
  console_printf("\n\nPress any key to continue!\n");
  console_wait_key();
}

static void directory_fatal(const char* dir, const char* key) {
  console_printf("\nFAITAL ERROR: KVX.INI contains an invalid directory!");
  console_printf("\nDirectory in question: %s", dir);
  console_printf("\nPlease modify the \"%s\" statment in KVX.INI!", key);
  console_printf("\nand read KVX.DOC for more information on");
  console_printf("\nInstalling KVX!\n");
  dos_chdir(program_dir);
  clean_up_and_exit();
}

void check_directories() {
  if (dos_chdir(program_dir) != 0) {
    directory_warning(program_dir, "KVX_DIR");
    set_text(program_dir, dos_getcwd().c_str());
  }
  if (dos_chdir(work_dir) != 0) directory_fatal(work_dir, "WORK_DIR");
  if (dos_chdir(support_dir) != 0) directory_fatal(support_dir, "SUPPORT_DIR");
  if (dos_chdir(pov_dir) != 0) directory_warning(pov_dir, "POV_DIR");
  if (dos_chdir(scene_dir) != 0) directory_warning(scene_dir, nullptr);
  if (dos_chdir(out_dir) != 0) directory_warning(out_dir, nullptr);
  dos_chdir(program_dir);
}

static void graphics_error_exit() {
  console_printf("\nGraphics Error: %s", grapherrormsg(graphresult()));
  clean_up_and_exit();
}

// The clean-up of every end, with the given exit code.
[[noreturn]] static void clean_up_with_code(int code);

void init_graphics() {
  detectgraph(&graph_driver, &graph_mode);
  if (graphresult() != grOk) graphics_error_exit();
  console_printf("Loading...\n");
  initgraph(&graph_driver, &graph_mode, program_dir);
  if (graphresult() != grOk) graphics_error_exit();
  install_user_font();
  compute_screen_metrics();
  load_palette();
}

void install_user_font() {
  const int font = installuserfont(font_file);
  if (font < 0) {
    outtextxy(10, 16, "can't install font!");
    closegraph();
    // Also on the console: the screen is gone at once.
    console_printf("can't install font!\n");
    clean_up_with_code(2);
  }
  settextstyle(font, 0, font_size < 1 ? 1 : font_size);
  if (graphresult() == grFontNotFound) outtextxy(10, 150, "could not find font file!");
}

void compute_screen_metrics() {
  SCREEN_SETTINGS& s = screen_settings;
  const int th = textheight("H");
  text_offset = th / 5;
  line_height = th + 2 * text_offset;
  s.screen_maxx = getmaxx();
  s.screen_maxy = getmaxy();
  s.screen_centre_x = s.screen_maxx / 2;
  s.screen_centre_y = s.screen_maxy / 2;
  s.max_colour = getmaxcolor();
  s.cell_height = line_height > 0 ? line_height : 1;
  s.cell_width = textwidth("h") > 0 ? textwidth("h") : 1;
  s.text_rows = s.screen_maxy / s.cell_height;
  s.text_cols = s.screen_maxx / s.cell_width;
  s.side_menu_x = s.screen_maxx - textwidth("aaaaaaaaaaa");
  command_area_top = s.screen_maxy - 3 * line_height;
}

void draw_screen_frame() {
  const SCREEN_SETTINGS& s = screen_settings;
  setbkcolor(s.VIEWPORT_BKCOLOR);
  setfillstyle(1, s.BACKGROUND);
  bar(0, 0, s.screen_maxx, line_height);
  bar(s.side_menu_x, s.cell_height, s.screen_maxx, s.screen_maxy);
  bar(0, command_area_top, s.screen_maxx, s.screen_maxy);
  init_message_area();
  setcolor(s.FOREGROUND);
  outtextxy(0, command_area_top + text_offset, "INPUT:");
}

void build_screen_and_load_menus() {
  draw_screen_frame();
  current_view.UP = VEC3{0.0, 1.0, 0.0};
  set_camera(current_view, VEC3{0.0, 4.0, -10.0}, VEC3{0.0, 0.0, 0.0});
  set_fov(current_view, 45.0);
  set_view_type(current_view, VIEW_FRONT);
  current_view.WORLD = 0;
  set_viewport_layout(1);

  char path[PATH_LENGTH + 1];
  show_message("\nLoading-> %s", mainmenu_file);
  std::snprintf(path, sizeof path, "%s\\%s", support_dir, mainmenu_file);
  if (!load_main_menu(main_menu, path)) {
    set_fatal_message("Error: Unable to load Menu File");
    leave_graphics_and_fail();
  }
  show_message("\nLoading-> %s", sidemenu_file);
  std::snprintf(path, sizeof path, "%s\\%s", support_dir, sidemenu_file);
  load_side_menu(path);
  if (side_menu_error()) {
    char text[FATAL_MESSAGE_LENGTH + 1];
    copy_side_menu_error(text, sizeof text);
    set_fatal_message(text);
    leave_graphics_and_fail();
  }
  set_mouse_range();
}

void rebuild_screen() {
  dos_chdir(program_dir);
  // Starting graphics again brings back the library's palette: ours, and
  // the shading ramps, are loaded again.
  compute_screen_metrics();
  load_palette();
  draw_screen_frame();
  side_menu_page = 0;
  show_side_menu_page(1000);
  init_mouse(1);
  set_mouse_range();
  if (layer_table != nullptr) redraw_all_viewports();
  status_coords_shown = -1;
}

void set_fatal_message(const char* text) {
  // A text too long keeps its head and the line's end.
  const int room = static_cast<int>(sizeof fatal_message) - 2;
  std::snprintf(fatal_message, sizeof fatal_message, "%.*s\n", room, text != nullptr ? text : "");
}

void leave_graphics_and_exit(int print) {
  closegraph();
  normal_end = 1;
  if (print) console_printf("%s", fatal_message);
  clean_up_and_exit();
}

void leave_graphics_and_fail() {
  closegraph();
  console_printf("%s", fatal_message);
  clean_up_with_code(1);
}

static void clean_up_with_code(int code) {
  free_main_menu(main_menu);
  clear_scene();
  close_side_menu();
  for (FILE*& f : zoom_files) {
    if (f != nullptr) std::fclose(f);
    f = nullptr;
  }
  if (zoom_dir[0] != '\0') {
    for (int n = 1; n <= 4; ++n) {
      char name[PATH_LENGTH + 16];
      zoom_file_path(name, sizeof name, n);
      dos_remove(name);
    }
  }
  dos_remove("TEXTURE.TMP");
  if (code == 0 && render_restart) console_printf("%s", batch_render_note.c_str());
  std::fflush(stdout);
  std::exit(code);
}

void clean_up_and_exit() { clean_up_with_code(normal_end ? 0 : 1); }
