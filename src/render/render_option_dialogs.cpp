// Render options: the names of the indices and the option dialogs
// OPTIONS.DLG, FOG.DLG, DIRS.DLG, DISPLAY.DLG and PALETTE.DLG.
#include "render/render_option_dialogs.h"

#include <cmath>
#include <cstring>

#include "platform/dos.h"
#include "render/colour_chooser.h"
#include "model/workfile.h"
#include "shell/command_loop.h"
#include "shell/dialog.h"
#include "shell/startup.h"

// Runs the render option dialogs on top of the shared render_options record and a few global
// settings. Each editor loads its dialog, fills the controls from the stored values, then loops on
// run_dialog: the value returned is the number of the control chosen, and the switch maps it to a
// field. Changes go straight into the stored values, so there is no separate commit step, and the
// return value only tells how the dialog was left. The options dialog opens the fog and directory
// dialogs and the two pickers from inside its own loop, while the cmd_ functions clear
// pending_command and enter an editor directly.
const char* const PALETTE_NAMES[5] = {"Defualt", "HiColor", "HSV palette", "Grayscale", "Truecolor 24"};
// The order is tied to DISPLAY.DLG: the picker turns control n into index n - 1, so control 17
// gives index 16, "VESA". Moving an entry changes what a stored display_type means.
const char* const DISPLAY_NAMES[19] = {
    "Autodetect",   "VGA 320x200",  "VGA 360x480",  "Tseng 3000",   "Tseng 4000",
    "AT&T VDC600",  "OakTech SVGA", "Video 7 SVGA", "Video 7 Vega", "Paradise",
    "Ahead Sys vA", "Ahead Sys vB", "Chips & Tech", "ATI SGVA",     "Everex SVGA",
    "Trident SVGA", "VESA",         "ATI XL",       "SpeedSTAR"};
const char* const OUTPUT_TYPE_NAMES[5] = {"NONE", "DEFAULT", "RAW", "DUMP", "TARGE24"};

const char* palette_name(int index) { return index >= 0 && index < 5 ? PALETTE_NAMES[index] : ""; }
const char* display_name(int index) { return index >= 0 && index < 19 ? DISPLAY_NAMES[index] : ""; }
const char* output_type_name(int index) {
  return index >= 0 && index < 5 ? OUTPUT_TYPE_NAMES[index] : "";
}

// Any non-zero value counts as on and becomes 0, so a field holds exactly 0 or 1 after the first
// toggle. The reference binds only to an int32_t, which the globals passed from the directory
// dialog must therefore be.
static void toggle(DIALOG& d, int value, int32_t& field) {
  field = field ? 0 : 1;
  set_dialog_check(d, value, field);
}

// Copies at most max_chars characters and ends the text within size bytes, whichever limit is
// smaller: with max_chars 8, "LONGSCENE" is stored as "LONGSCEN". The size must be at least 1,
// since size - 1 would otherwise wrap, and src must not overlap dest because of memcpy.
static void copy_cut(char* dest, size_t size, const char* src, size_t max_chars) {
  size_t n = std::strlen(src);
  if (n > max_chars) n = max_chars;
  if (n > size - 1) n = size - 1;
  std::memcpy(dest, src, n);
  dest[n] = '\0';
}

// ---- OPTIONS.DLG -------------------------------------------------------------

static void show_render_options(DIALOG& d) {
  RENDER_OPTIONS& o = render_options;
  set_dialog_check(d, 4, o.display_on);
  set_dialog_check(d, 5, o.partial_on);
  set_dialog_check(d, 6, o.antialias_on);
  set_dialog_check(d, 7, o.x_switch);
  set_dialog_check(d, 8, o.p_switch);
  set_dialog_check(d, 9, o.c_switch);
  set_dialog_check(d, 10, o.verbose);
  set_dialog_input(d, 11, palette_name(o.palette));
  set_dialog_input(d, 12, display_name(o.display_type));
  show_dialog_int(d, 13, o.width);
  show_dialog_int(d, 14, o.height);
  show_dialog_int(d, 15, o.end_column);
  show_dialog_int(d, 16, o.end_row);
  show_dialog_int(d, 17, o.start_column);
  show_dialog_int(d, 18, o.start_row);
  show_dialog_int(d, 19, o.antialias_depth);
  show_dialog_real(d, 20, o.jitter);
  show_dialog_real(d, 21, o.antialias_threshold);
}

// Bounds from above only; a negative v passes through unchanged.
static int clamp_max(int v, int max) { return v > max ? max : v; }

// Returns 1 when left through control 1, and 0 when left with -1 or when the dialog could not be
// loaded. Leaving with -1 does not restore the earlier values.
int edit_render_options() {
  DIALOG d;
  if (load_support_dialog(d, "OPTIONS.DLG") != 0) return 0;
  RENDER_OPTIONS& o = render_options;
  show_render_options(d);
  DIALOG_RESULT r;
  for (;;) {
    run_dialog(d, r);
    int v = r.value;
    if (v == 1) return 1;
    if (v == -1) return 0;
    switch (v) {
      // The nested dialogs edit fields that this one does not show, so nothing has to be redrawn
      // when they return, and their results are not needed.
      case 2: edit_fog_options(); break;
      case 3: edit_directories(); break;
      case 4: toggle(d, v, o.display_on); break;
      case 5: toggle(d, v, o.partial_on); break;
      case 6: toggle(d, v, o.antialias_on); break;
      case 7: toggle(d, v, o.x_switch); break;
      case 8: toggle(d, v, o.p_switch); break;
      case 9: toggle(d, v, o.c_switch); break;
      case 10: toggle(d, v, o.verbose); break;
      case 11:
        o.palette = choose_palette();
        set_dialog_input(d, 11, palette_name(o.palette));
        break;
      case 12:
        o.display_type = choose_display_type();
        set_dialog_input(d, 12, display_name(o.display_type));
        break;
      case 13: case 14: case 15: case 16: case 17: case 18: {
        // The order must follow control numbers 13 to 18, as in show_render_options: v = 16 picks
        // fields[3], end_row.
        int32_t* fields[6] = {&o.width, &o.height, &o.end_column, &o.end_row, &o.start_column, &o.start_row};
        int32_t& f = *fields[v - 13];
        if (edit_dialog_input(d, v) == 1) f = clamp_max(dialog_abs_whole(d.edit_buffer), v <= 14 ? 32768 : 32767);
        // Shown from the record whether or not the edit was accepted, so the control displays the
        // value really stored, after the limit was applied.
        show_dialog_int(d, v, f);
        break;
      }
      case 19:
        // Stored as dialog_whole returns it; no limit is applied here, unlike the sizes above.
        if (edit_dialog_input(d, v) == 1) o.antialias_depth = dialog_whole(d.edit_buffer);
        show_dialog_int(d, v, o.antialias_depth);
        break;
      case 20:
        // The upper limit is 1.0, so 2.5 is stored as 1.0. Since fmin prefers a number to a NaN, a
        // NaN would also end up as 1.0.
        if (edit_dialog_input(d, v) == 1) o.jitter = std::fmin(dialog_abs_real(d.edit_buffer), 1.0);
        show_dialog_real(d, v, o.jitter);
        break;
      case 21:
        if (edit_dialog_input(d, v) == 1)
          o.antialias_threshold = std::fmin(dialog_abs_real(d.edit_buffer), 3.0);
        show_dialog_real(d, v, o.antialias_threshold);
        break;
      default:
        break;
    }
  }
}

// ---- FOG.DLG -----------------------------------------------------------------

int edit_fog_options() {
  DIALOG d;
  if (load_support_dialog(d, "FOG.DLG") != 0) return 0;
  RENDER_OPTIONS& o = render_options;
  set_dialog_check(d, 3, o.fog_on);
  show_dialog_real(d, 4, o.fog_distance);
  for (int i = 0; i < 3; ++i) show_dialog_real(d, 5 + i, o.fog_color[i]);
  set_dialog_check(d, 9, o.background_on);
  for (int i = 0; i < 3; ++i) show_dialog_real(d, 10 + i, o.background_color[i]);
  set_dialog_check(d, 13, o.bounding_on);
  show_dialog_int(d, 14, o.bounding_threshold);
  show_dialog_int(d, 15, o.quality);
  show_dialog_int(d, 16, o.max_trace_level);
  show_dialog_int(d, 17, o.max_intersections);
  show_dialog_int(d, 18, o.max_symbols);
  show_dialog_int(d, 19, o.buffer_size);
  DIALOG_RESULT r;
  for (;;) {
    run_dialog(d, r);
    int v = r.value;
    if (v == 1) return 1;
    if (v == -1) return 0;
    switch (v) {
      case 2:
      case 8: {
        // The chooser works on a colour with a filter: it starts at 0 and is
        // dropped afterwards.
        double* target = v == 2 ? o.fog_color : o.background_color;
        RGBF_COLOR start{static_cast<float>(target[0]), static_cast<float>(target[1]),
                         static_cast<float>(target[2]), 0.0f};
        RGBF_COLOR chosen = start;
        choose_color(chosen);
        // Compared as floats, so an untouched colour keeps its full double value: 0.1 would
        // otherwise come back from float as about 0.1000000015. A change to the filter alone
        // writes nothing.
        if (chosen.red != start.red || chosen.green != start.green || chosen.blue != start.blue) {
          target[0] = chosen.red;
          target[1] = chosen.green;
          target[2] = chosen.blue;
        }
        for (int i = 0; i < 3; ++i) show_dialog_real(d, (v == 2 ? 5 : 10) + i, target[i]);
        break;
      }
      case 3: toggle(d, v, o.fog_on); break;
      case 9: toggle(d, v, o.background_on); break;
      case 13: toggle(d, v, o.bounding_on); break;
      case 4:
        if (edit_dialog_input(d, v) == 1) o.fog_distance = dialog_abs_real(d.edit_buffer);
        show_dialog_real(d, v, o.fog_distance);
        break;
      case 5: case 6: case 7: case 10: case 11: case 12: {
        // Controls 5 to 7 are the fog components and 10 to 12 the background ones, so v = 11 edits
        // background_color[1].
        double& c = v <= 7 ? o.fog_color[v - 5] : o.background_color[v - 10];
        if (edit_dialog_input(d, v) == 1) c = std::fmin(dialog_abs_real(d.edit_buffer), 1.0);
        show_dialog_real(d, v, c);
        break;
      }
      case 14: case 15: case 16: case 17: case 18: case 19: {
        int32_t* fields[6] = {&o.bounding_threshold, &o.quality,     &o.max_trace_level,
                              &o.max_intersections,  &o.max_symbols, &o.buffer_size};
        int32_t& f = *fields[v - 14];
        if (edit_dialog_input(d, v) == 1) {
          if (v == 15) {
            f = dialog_whole(d.edit_buffer);
          } else {
            f = dialog_abs_whole(d.edit_buffer);
            if (v == 14) f = clamp_max(f, 32767);
            // max_symbols has a floor instead of a ceiling: 120 is stored as 300.
            if (v == 18 && f < 300) f = 300;
          }
        }
        show_dialog_int(d, v, f);
        break;
      }
      default:
        break;
    }
  }
}

// ---- DIRS.DLG ----------------------------------------------------------------

// A typed directory: host form is accepted and turned into the DOS form.
static void take_typed_directory(char* dest, size_t size, const char* typed) {
  // Only text starting with '/' is converted; everything else, empty text included, is kept as
  // typed. The cut to 97 characters comes after the conversion, so it applies to the DOS form.
  std::string dos = typed[0] == '/' ? host_path_to_dos(typed) : std::string(typed);
  copy_cut(dest, size, dos.c_str(), 97);
}

int edit_directories() {
  DIALOG d;
  if (load_support_dialog(d, "DIRS.DLG") != 0) return 0;
  RENDER_OPTIONS& o = render_options;
  set_dialog_check(d, 2, overwrite_without_asking);
  set_dialog_check(d, 3, write_scene_before_render);
  set_dialog_input(d, 4, output_type_name(o.output_type));
  set_dialog_input(d, 5, output_name);
  set_dialog_input(d, 6, scene_name);
  set_dialog_input(d, 7, work_name);
  set_dialog_input(d, 8, o.extra_options);
  set_dialog_input(d, 9, out_dir);
  set_dialog_input(d, 10, scene_dir);
  set_dialog_input(d, 11, lib_dir);
  set_dialog_input(d, 12, pov_dir);
  set_dialog_check(d, 13, batch_render);
  set_dialog_input(d, 14, pov_exe);
  set_dialog_check(d, 15, restart_after_render);
  DIALOG_RESULT r;
  for (;;) {
    run_dialog(d, r);
    int v = r.value;
    if (v == 1) return 1;
    if (v == -1) return 0;
    switch (v) {
      case 2: toggle(d, v, overwrite_without_asking); break;
      case 3: toggle(d, v, write_scene_before_render); break;
      case 13: toggle(d, v, batch_render); break;
      case 15: toggle(d, v, restart_after_render); break;
      case 4:
        // Steps through the five output types and wraps: 3 becomes 4, 4 becomes 0, and an index
        // out of range also restarts at 0.
        o.output_type = o.output_type >= 0 && o.output_type < 4 ? o.output_type + 1 : 0;
        set_dialog_input(d, 4, output_type_name(o.output_type));
        break;
      case 5:
        if (edit_dialog_input(d, v) == 1) copy_cut(output_name, sizeof output_name, d.edit_buffer, 8);
        set_dialog_input(d, v, output_name);
        break;
      case 6:
        if (edit_dialog_input(d, v) == 1) copy_cut(scene_name, sizeof scene_name, d.edit_buffer, 8);
        set_dialog_input(d, v, scene_name);
        break;
      // Display only: choosing this control shows the name again without opening an edit, as
      // control 12 does for pov_dir.
      case 7: set_dialog_input(d, v, work_name); break;
      case 8:
        if (edit_dialog_input(d, v) == 1)
          copy_cut(o.extra_options, sizeof o.extra_options, d.edit_buffer, 53);
        set_dialog_input(d, v, o.extra_options);
        break;
      case 9: case 10: case 11: {
        char* dirs[3] = {out_dir, scene_dir, lib_dir};
        char* dir = dirs[v - 9];
        // The size is passed explicitly because dir is a pointer, whose sizeof would not be the
        // length of the array.
        if (edit_dialog_input(d, v) == 1) take_typed_directory(dir, DIR_LENGTH + 1, d.edit_buffer);
        set_dialog_input(d, v, dir);
        break;
      }
      case 12: set_dialog_input(d, v, pov_dir); break;
      case 14:
        if (edit_dialog_input(d, v) == 1) copy_cut(pov_exe, sizeof pov_exe, d.edit_buffer, 12);
        set_dialog_input(d, v, pov_exe);
        break;
      default:
        break;
    }
  }
}

// ---- the pickers -------------------------------------------------------------

static int run_picker(const char* file, int count) {
  DIALOG d;
  if (load_support_dialog(d, file) != 0) return 0;
  DIALOG_RESULT r;
  run_dialog(d, r);
  // Leaving with -1 counts as the first entry, so a picker cannot report a cancel: the caller
  // stores index 0 and the earlier choice is replaced. A failed load and a value above count give
  // 0 too.
  int v = r.value == -1 ? 1 : r.value;
  return v >= 1 && v <= count ? v - 1 : 0;
}

int choose_display_type() { return run_picker("DISPLAY.DLG", 19); }
int choose_palette() { return run_picker("PALETTE.DLG", 5); }

// ---- commands ----------------------------------------------------------------

int cmd_options() {
  // Cleared before the dialog opens, so a command set while it runs is not wiped here on return.
  pending_command = 0;
  return edit_render_options();
}

int cmd_fog() {
  pending_command = 0;
  return edit_fog_options();
}

int cmd_dirs() {
  pending_command = 0;
  return edit_directories();
}
