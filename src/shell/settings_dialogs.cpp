// The settings dialog, the camera dialog and CAMERA. The dialogs work on
// copies read at opening and write them back only on OK, mostly through the
// system variables, whose setters keep the values in range.
#include "shell/settings_dialogs.h"

#include <climits>
#include <cstdio>

#include "model/workfile.h"
#include "shell/command_loop.h"
#include "shell/cursor.h"
#include "shell/dialog.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/sysvars.h"
#include "core/vector.h"
#include "shell/viewport.h"

double camera_aspect = 1.3333333;

double dialog_angle(double degrees) { return normalize_degrees(degrees); }

double dialog_pitch(double degrees) {
  const double a = normalize_degrees(degrees);
  if (a == 90.0) return 89.9;
  if (a == 270.0) return 269.9;
  return a;
}

int dialog_segments(double typed) {
  int n = saturate_to_int(typed);
  n = n == INT_MIN ? INT_MAX : (n < 0 ? -n : n);
  return n < 2 ? 2 : n;
}

double dialog_aspect(double typed) { return typed == 0.0 ? 1.333333 : typed; }

namespace {

void show_value(DIALOG& d, int value, const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  set_dialog_input(d, value, text);
}

void show_vector(DIALOG& d, int first, const VEC3& v) {
  show_value(d, first, "%3.4f", v.x);
  show_value(d, first + 1, "%3.4f", v.y);
  show_value(d, first + 2, "%3.4f", v.z);
}

double& component(VEC3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

int read_int(const char* name) {
  int v = 0;
  get_var_int(name, v);
  return v;
}

double read_double(const char* name) {
  double v = 0.0;
  get_var_double(name, v);
  return v;
}

// Flips a switch of the dialog's copy and shows it.
void flip(DIALOG& d, int value, int& state) {
  state = state ? 0 : 1;
  set_dialog_check(d, value, state);
}

// ---- VARIABLE.DLG

// The dialog's copies, in item order.
struct SETTINGS_COPY {
  double spacing[6];  // GRIDX, GRIDY, GRIDZ, SNAPX, SNAPY, SNAPZ (items 2-7)
  VEC3 elevation;     // 8-10
  double pitch;       // 11
  double heading;     // 12
  int seg_value;      // 13
  int checks[15];     // 14-28
};

const char* const spacing_names[6] = {"GRIDX", "GRIDY", "GRIDZ", "SNAPX", "SNAPY", "SNAPZ"};

// Items 14 to 28 in order; the names of the system variables, or null for
// the globals below.
enum {
  CHK_AUTO_SEG, CHK_BLIPS, CHK_AXIS, CHK_CENTER, CHK_NO_ERASE_CONFIRM, CHK_ORTHO, CHK_SNAP,
  CHK_GRID, CHK_WORLD, CHK_NO_SHADOW, CHK_SMOOTH, CHK_AUTO_REDRAW, CHK_DRAG_PREVIEW,
  CHK_DESELECT, CHK_REGEN
};

const char* const check_vars[15] = {"AUTO-SEG", "BLIPS", "AXIS", "CENTER", nullptr, "ORTHO", "SNAP",
                                    "GRID",     "WORLD", nullptr, nullptr,  nullptr, nullptr, nullptr,
                                    nullptr};

int* check_global(int i) {
  switch (i) {
    case CHK_NO_ERASE_CONFIRM: return &no_erase_confirm;
    case CHK_NO_SHADOW: return &default_no_shadow;
    case CHK_SMOOTH: return &default_smooth_triangle;
    case CHK_AUTO_REDRAW: return &auto_redraw;
    case CHK_DRAG_PREVIEW: return &drag_preview;
    case CHK_DESELECT: return &deselect_after_edit;
    case CHK_REGEN: return &regen_after_create;
    default: return nullptr;
  }
}

void read_settings(SETTINGS_COPY& s) {
  for (int i = 0; i < 6; ++i) s.spacing[i] = read_double(spacing_names[i]);
  s.elevation = current_view.ELEVATION;
  s.pitch = read_double("PITCH");
  s.heading = read_double("HEADING");
  s.seg_value = read_int("SEG_VALUE");
  for (int i = 0; i < 15; ++i) {
    const int* g = check_global(i);
    s.checks[i] = check_vars[i] ? read_int(check_vars[i]) : (g ? *g : 0);
  }
}

void show_settings(DIALOG& d, const SETTINGS_COPY& s) {
  for (int i = 0; i < 6; ++i) show_value(d, 2 + i, "%3.4f", s.spacing[i]);
  show_vector(d, 8, s.elevation);
  show_value(d, 11, "%3.2f", s.pitch);
  show_value(d, 12, "%3.2f", s.heading);
  show_dialog_int(d, 13, s.seg_value);
  for (int i = 0; i < 15; ++i) set_dialog_check(d, 14 + i, s.checks[i]);
}

void set_int_var(const char* name, int value) { set_var_int(name, value); }
void set_double_var(const char* name, double value) { set_var_double(name, value); }

void write_settings(SETTINGS_COPY& s) {
  if (ortho_mode != s.checks[CHK_ORTHO] || current_view.SNAP != s.checks[CHK_SNAP])
    status_coords_shown = -1;
  current_view.ELEVATION = s.elevation;
  no_erase_confirm = s.checks[CHK_NO_ERASE_CONFIRM];
  set_int_var("GRID", s.checks[CHK_GRID]);
  set_int_var("SNAP", s.checks[CHK_SNAP]);
  set_int_var("ORTHO", s.checks[CHK_ORTHO]);
  set_int_var("CENTER", s.checks[CHK_CENTER]);
  set_int_var("AUTO-SEG", s.checks[CHK_AUTO_SEG]);
  set_int_var("AXIS", s.checks[CHK_AXIS]);
  set_int_var("BLIPS", s.checks[CHK_BLIPS]);
  set_int_var("WORLD", s.checks[CHK_WORLD]);
  for (int i = 0; i < 6; ++i) set_double_var(spacing_names[i], s.spacing[i]);
  set_double_var("HEADING", s.heading);
  set_double_var("PITCH", s.pitch);
  set_int_var("SEG_VALUE", s.seg_value);
  default_smooth_triangle = s.checks[CHK_SMOOTH];
  default_no_shadow = s.checks[CHK_NO_SHADOW];
  auto_redraw = s.checks[CHK_AUTO_REDRAW];
  regen_after_create = s.checks[CHK_REGEN];
  drag_preview = s.checks[CHK_DRAG_PREVIEW];
  deselect_after_edit = s.checks[CHK_DESELECT];
}

// ---- CAMERA.DLG

struct CAMERA_COPY {
  VEC3 v[3];  // CAM, TAR, UP (items 2-10)
  int shown;  // 11
  double fov;     // 12
  double aspect;  // 13
};

const char* const camera_vectors[3] = {"CAM", "TAR", "UP"};

}  // namespace

int edit_variables_dialog() {
  SETTINGS_COPY s{};
  read_settings(s);
  DIALOG d;
  if (load_support_dialog(d, "VARIABLE.DLG") != 0) return 0;
  show_settings(d, s);
  DIALOG_RESULT res;
  for (;;) {
    run_dialog(d, res);
    const int v = res.value;
    if (v == 1) {
      write_settings(s);
      return 1;
    }
    if (v == -1) return 0;
    if (v >= 14 && v <= 28) {
      flip(d, v, s.checks[v - 14]);
    } else if (v >= 2 && v <= 7) {
      if (edit_dialog_input(d, v) == 1) s.spacing[v - 2] = dialog_real(d.edit_buffer);
      show_value(d, v, "%3.4f", s.spacing[v - 2]);
    } else if (v >= 8 && v <= 10) {
      double& c = component(s.elevation, v - 8);
      if (edit_dialog_input(d, v) == 1) c = dialog_real(d.edit_buffer);
      show_value(d, v, "%3.4f", c);
    } else if (v == 11) {
      if (edit_dialog_input(d, v) == 1) s.pitch = dialog_pitch(dialog_real(d.edit_buffer));
      show_value(d, v, "%3.2f", s.pitch);
    } else if (v == 12) {
      if (edit_dialog_input(d, v) == 1) s.heading = dialog_angle(dialog_real(d.edit_buffer));
      show_value(d, v, "%3.2f", s.heading);
    } else if (v == 13) {
      if (edit_dialog_input(d, v) == 1) s.seg_value = dialog_segments(dialog_real(d.edit_buffer));
      show_dialog_int(d, v, s.seg_value);
    }
  }
}

int edit_camera_dialog() {
  CAMERA_COPY c{};
  for (int i = 0; i < 3; ++i) get_var_vector(camera_vectors[i], c.v[i]);
  c.shown = read_int("CAMERA");
  c.fov = read_double("FOV");
  c.aspect = camera_aspect;
  DIALOG d;
  if (load_support_dialog(d, "CAMERA.DLG") != 0) return 0;
  for (int i = 0; i < 3; ++i) show_vector(d, 2 + 3 * i, c.v[i]);
  set_dialog_check(d, 11, c.shown);
  show_value(d, 12, "%3.2f", c.fov);
  show_value(d, 13, "%3.2f", c.aspect);
  DIALOG_RESULT res;
  for (;;) {
    run_dialog(d, res);
    const int v = res.value;
    if (v == 1) {
      for (int i = 0; i < 3; ++i) set_var_vector(camera_vectors[i], c.v[i]);
      set_double_var("FOV", c.fov);
      set_int_var("CAMERA", c.shown);
      camera_aspect = c.aspect;
      return 1;
    }
    if (v == -1) return 0;
    if (v >= 2 && v <= 10) {
      double& f = component(c.v[(v - 2) / 3], (v - 2) % 3);
      if (edit_dialog_input(d, v) == 1) f = dialog_real(d.edit_buffer);
      show_value(d, v, "%3.4f", f);
    } else if (v == 11) {
      flip(d, v, c.shown);
    } else if (v == 12) {
      if (edit_dialog_input(d, v) == 1) c.fov = dialog_angle(dialog_real(d.edit_buffer));
      show_value(d, v, "%3.2f", c.fov);
    } else if (v == 13) {
      if (edit_dialog_input(d, v) == 1) c.aspect = dialog_aspect(dialog_real(d.edit_buffer));
      show_value(d, v, "%3.2f", c.aspect);
    }
  }
}

int cmd_variable() {
  pending_command = 0;
  if (edit_variables_dialog() == 1 && auto_redraw) redraw_viewport();
  return 1;
}

int cmd_camera_dialog() {
  pending_command = 0;
  if (edit_camera_dialog() == 1 && auto_redraw) redraw_all_viewports();
  return 1;
}

int cmd_camera() {
  show_side_menu_page(1027);
  VEC3 cam{}, tar{};
  if (!ask_for_point("\nCAMERA> Camera point: ", cam)) return 0;
  if (!ask_for_point("\nCAMERA> Look_At point: ", tar, &cam)) return 0;
  set_var_vector("CAM", cam);
  set_var_vector("TAR", tar);
  if (auto_redraw) redraw_all_viewports();
  return 1;
}
