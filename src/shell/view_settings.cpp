// AREA, ELEVATION and VPOINT: one view value of the working view set by a
// typed number, run inside any prompt.
#include "shell/view_settings.h"

#include <cmath>

#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/input.h"
#include "shell/coordinates.h"
#include "shell/cursor.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"
#include "shell/viewport_draw.h"
#include "shell/layouts.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/sysvars.h"
#include "shell/viewport.h"
#include "shell/object_drawing.h"

// One question that takes a typed number. 0 when a command code arrived;
// else 1, with have_number telling whether a number was typed.
static int ask_number(const char* question, double& number, int& have_number) {
  set_input_choices(nullptr, 1, 0);
  set_input_mode(INPUT_NO_POINT);
  have_number = 0;
  if (!prompt_input(question)) return 0;
  if (input_result == INPUT_VALUE) {
    // A number beyond the range of a double (1e400) is no value, as it is
    // no coordinate: the setting keeps what it had.
    const double typed = input_double_value();
    if (std::isfinite(typed)) {
      number = typed;
      have_number = 1;
    }
  }
  return 1;
}

int cmd_area() {
  double area = current_view.AREA;
  int typed = 0;
  if (!ask_number(format_prompt("\nSet drawing Area <%3.4f>: ", area), area, typed)) return 0;
  if (typed) {
    set_var_double("AREA", area);
    push_zoom_history();
  }
  if (auto_redraw) redraw_viewport();
  return 1;
}

int cmd_elevation() {
  const Graph_Win& v = current_view;
  const VEC3 e = v.ELEVATION;
  double depth = view_dot(e, v.depth_axis);
  int typed = 0;
  if (!ask_number(format_prompt("\nSet Elevation value <%3.4f>: ", depth), depth, typed))
    return 0;
  if (!typed) return 1;
  // The same point in the view plane, moved along W to the new depth.
  VEC3 u, w, p;
  scale_vec3(u, v.right_axis, view_dot(e, v.right_axis));
  scale_vec3(w, v.up_axis, view_dot(e, v.up_axis));
  add_vec3(p, u, w);
  scale_vec3(u, v.depth_axis, depth);
  add_to_vec3(p, u);
  set_var_vector("ELEVATION", p);
  push_zoom_history();
  if (current_view.WORLD && auto_redraw) redraw_viewport();
  return 1;
}

int cmd_vpoint() {
  double value = current_view.PITCH;
  int typed = 0;
  show_side_menu_page(1081);
  if (!ask_number(format_prompt("\nVPOINT>> Set Pitch rotation value <%3.4f>: ", value), value,
                  typed))
    return 0;
  if (typed) set_var_double("PITCH", value);
  value = current_view.HEADING;
  show_side_menu_page(1082);
  if (!ask_number(format_prompt("\nVPOINT>> Set Heading rotation value <%3.4f>: ", value),
                  value, typed))
    return 0;
  if (typed) set_var_double("HEADING", value);
  int world = 1;
  set_var_int("WORLD", world);
  push_zoom_history();
  if (auto_redraw) redraw_viewport();
  return 1;
}

// ---- Dragging a view with the mouse ----

int drag_mode = 0;
VEC3 drag_cam, drag_tar, drag_dir;
double drag_dist = 0.0;

// An angle in radians brought into 0 to 2 pi the way stored angles are.
static double full_turn(double radians) {
  return normalize_degrees(radians * RAD_TO_DEG) * KVX_PI / 180.0;
}

// (a, b) turned by the angle: a' = a cos - b sin, b' = a sin + b cos.
static void turn_pair(double& a, double& b, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double a2 = a * c - b * s;
  b = a * s + b * c;
  a = a2;
}

void orbit_point(const VEC3& centre, VEC3& p, double angle, const VEC3& axis) {
  const double t1 = full_turn(std::atan2(axis.z, axis.x));
  const double h = std::sqrt(axis.x * axis.x + axis.z * axis.z);
  const double t2 = full_turn(std::atan2(axis.y, h));
  VEC3 q;
  subtract_vec3(q, p, centre);
  turn_pair(q.x, q.z, -t1);
  turn_pair(q.x, q.y, -t2);  // the axis now lies along +x
  turn_pair(q.z, q.y, angle);
  turn_pair(q.x, q.y, t2);
  turn_pair(q.x, q.z, t1);
  add_vec3(p, q, centre);
}

// s := UP x (drag_cam - drag_tar) as a unit vector; false when it is zero.
static bool sideways(const Graph_Win& v, VEC3& s) {
  VEC3 d;
  subtract_vec3(d, drag_cam, drag_tar);
  cross_vec3(s, v.UP, d);
  const double len = get_vec3_length(s);
  if (len == 0.0) return false;
  divide_vec3(s, s, len);
  return true;
}

void apply_view_drag(int x, int y) {
  Graph_Win& v = current_view;
  const double fx = static_cast<double>(x) / screen_settings.screen_maxx;
  const double fy = static_cast<double>(y) / screen_settings.screen_maxy;
  switch (drag_mode) {
    case 1: {
      VEC3 cam;
      scale_vec3(cam, drag_dir, 4.0 * (fx == 0.0 ? 1e-06 : fx));
      add_to_vec3(cam, v.TAR);
      const VEC3 tar = v.TAR;
      set_camera(v, cam, tar);
      break;
    }
    case 2: {
      const double f = 180.0 * fx;
      set_fov(v, f == 0.0 ? 1e-05 : f);
      break;
    }
    case 3: {
      VEC3 p = drag_cam, r, axis;
      const VEC3 tar = v.TAR;
      orbit_point(tar, p, (180.0 - 360.0 * fx) * KVX_PI / 180.0, v.UP);
      cross_vec3(axis, v.UP, subtract_vec3(r, p, tar));
      orbit_point(tar, p, (360.0 * fy - 180.0) * KVX_PI / 180.0, axis);
      set_camera(v, p, tar);
      break;
    }
    case 4: {
      VEC3 p = drag_tar, r, axis;
      const VEC3 cam = v.CAM;
      orbit_point(cam, p, (360.0 * fx - 180.0) * KVX_PI / 180.0, v.UP);
      cross_vec3(axis, v.UP, subtract_vec3(r, p, cam));
      orbit_point(cam, p, (360.0 * fy - 180.0) * KVX_PI / 180.0, axis);
      set_camera(v, cam, p);
      break;
    }
    case 5:
    case 6: {
      VEC3 s;
      if (!sideways(v, s)) break;
      const double k = drag_dist * 2.0 * (fx - 0.5);
      VEC3 c = drag_cam, t = drag_tar, step;
      scale_vec3(step, s, k);
      add_to_vec3(c, step);
      add_to_vec3(t, step);
      VEC3 d;
      if (drag_mode == 5) {
        if (drag_dist == 0.0) break;
        subtract_vec3(d, drag_tar, drag_cam);
        divide_vec3(d, d, drag_dist);
      } else {
        VEC3 back;
        cross_vec3(d, s, subtract_vec3(back, drag_cam, drag_tar));
        const double len = get_vec3_length(d);
        if (len == 0.0) break;
        divide_vec3(d, d, len);
      }
      scale_vec3(step, d, drag_dist * 2.0 * (0.5 - fy));
      add_to_vec3(c, step);
      add_to_vec3(t, step);
      set_camera(v, c, t);
      break;
    }
    default:
      break;
  }
}

namespace {

enum { DRAG_PICK = 0, DRAG_PAN = 10, DRAG_ZOOM = 11, DRAG_TURN = 12 };

int choose_drag(const Graph_Win& v, int keys) {
  const bool right = keys & SHIFT_RIGHT, left = keys & SHIFT_LEFT;
  const bool ctrl = keys & SHIFT_CTRL, alt = keys & SHIFT_ALT, shift = right || left;
  if (v.VIEW == VIEW_3D) {
    if (ctrl && alt) return DRAG_PICK;
    if (alt) return shift ? 5 : 6;
    if (ctrl) return shift ? 2 : 1;
    if (right && !left) return 3;
    if (left && !right) return 4;
    return DRAG_PICK;
  }
  if (alt && !ctrl) return DRAG_PAN;
  if (ctrl && !alt) return DRAG_ZOOM;
  if (shift) return DRAG_TURN;
  return DRAG_PICK;
}

// Shows the view during the drag: background, then the objects until the
// mouse moves on or the button is let go.
void redraw_during_drag(int x, int y) {
  mouse_x = x;
  mouse_y = y;
  draw_view_background(current_view);
  redraw_objects_interruptible();
}

}  // namespace

int drag_view_with_modifiers() {
  Graph_Win& v = current_view;
  const int action = choose_drag(v, bios_shift_flags());
  if (action == DRAG_PICK) {
    update_cursor_point(mouse_x, mouse_y);
    return pick_point();
  }
  const int press_x = mouse_x, press_y = mouse_y;
  const int32_t snap = v.SNAP;
  v.SNAP = 0;
  const int maxx = screen_settings.screen_maxx, maxy = screen_settings.screen_maxy;
  const int cx = screen_settings.screen_centre_x, cy = screen_settings.screen_centre_y;
  mouse_set_range(0, maxx, 0, maxy);
  int sx = cx, sy = cy;
  if (action <= 6) {
    drag_mode = action;
    drag_cam = v.CAM;
    drag_tar = v.TAR;
    VEC3 d;
    drag_dist = get_vec3_length(subtract_vec3(d, drag_cam, drag_tar));
    subtract_vec3(drag_dir, v.CAM, v.TAR);
    if (action == 1) {
      sx = static_cast<int>(maxx * 0.25);
      sy = 0;
    } else if (action == 2) {
      sx = saturate_to_int(maxx * v.FOV / 180.0);
      sy = 0;
    }
  }
  mouse_set_position(sx, sy);
  int last_x = sx, last_y = sy;
  VEC3 p0;
  if (action == DRAG_PAN) {
    unproject_screen_point(v, cx, cy);
    p0 = v.last_unprojected_point;
  }
  for (;;) {
    int x = 0, y = 0, buttons = 0;
    read_mouse(&x, &y, &buttons);
    if (!(buttons & 1)) break;
    if (x == last_x && y == last_y) continue;
    last_x = x;
    last_y = y;
    if (action <= 6) {
      apply_view_drag(x, y);
    } else if (action == DRAG_PAN) {
      unproject_screen_point(v, x, y);
      VEC3 d;
      subtract_vec3(d, v.last_unprojected_point, p0);
      subtract_from_vec3(v.ELEVATION, d);
      mouse_set_position(cx, cy);
      last_x = cx;
      last_y = cy;
      unproject_screen_point(v, cx, cy);
      p0 = v.last_unprojected_point;
    } else if (action == DRAG_ZOOM) {
      if (y == cy) continue;
      set_area(v, v.AREA + (v.AREA / 1.5) * (y - cy) / (cy != 0 ? cy : 1));
      mouse_set_position(cx, cy);
      last_x = cx;
      last_y = cy;
    } else {
      set_pitch(v, static_cast<double>(y - cy) / (cy != 0 ? cy : 1) * 89.9999998);
      set_heading(v, static_cast<double>(x - cx) / (cx != 0 ? cx : 1) * 180.0);
    }
    redraw_during_drag(last_x, last_y);
  }
  redraw_viewport();
  mouse_x = press_x;
  mouse_y = press_y;
  mouse_set_range(0, maxx, 0, command_area_top - 1);
  v.SNAP = snap;
  return 0;
}
