// Typed coordinates, point picks with object snap, point filters and blips,
// and the activation of another viewport by a click.
#include "shell/coordinates.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/layers.h"
#include "model/visitors.h"
#include "platform/graphics.h"
#include "shell/command_loop.h"
#include "shell/cursor.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "core/tokenizer.h"
#include "shell/command_table.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "shell/object_drawing.h"

int osnap_mode = 0;
int point_filter_state = 0;
int have_x = 0, have_y = 0, have_z = 0;
VEC3 filter_point;

namespace {

bool is_finite_point(const VEC3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void show_prompt_again() { show_message("%s", prompt_text); }

bool is_coordinate_start(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ',' || c == '@' || c == '%';
}

struct FILTER_STEP {
  int state;
  int takes_x, takes_y, takes_z;
  int next;
  const char* need;
};

const FILTER_STEP filter_steps[] = {
    {CODE_FILTER_X, 1, 0, 0, CODE_FILTER_YZ, "(need Y,Z) "},
    {CODE_FILTER_Y, 0, 1, 0, CODE_FILTER_XZ, "(need X,Z) "},
    {CODE_FILTER_Z, 0, 0, 1, CODE_FILTER_XY, "(need X,Y) "},
    {CODE_FILTER_XY, 1, 1, 0, CODE_FILTER_Z, "(need Z) "},
    {CODE_FILTER_XZ, 1, 0, 1, CODE_FILTER_Y, "(need Y) "},
    {CODE_FILTER_YZ, 0, 1, 1, CODE_FILTER_X, "(need X) "},
};

// Slots the layout shows (1, 2, 3 or 4).
int layout_slot_count(int layout) {
  if (layout <= 1) return 1;
  if (layout <= 3) return 2;
  if (layout <= 5) return 3;
  return 4;
}

void frame_view(const Graph_Win& v, int colour) {
  setcolor(colour);
  rectangle(screen_coordinate(v.screen_xmin) - 1, screen_coordinate(v.screen_ymin) - 1,
            screen_coordinate(v.screen_xmax) + 1, screen_coordinate(v.screen_ymax) + 1);
}

// A lone entry that names a command (3D, the point filters .X to .YZ) is
// that command, not the number its first characters read as; a complete
// number stays a number whatever the command table holds.
bool names_a_command(const char* text) {
  char* end = nullptr;
  std::strtod(text, &end);
  if (end != text && *end == '\0') return false;
  return lookup_command_code(text) > 0;
}

}  // namespace

int parse_coordinates() {
  if (active_command == 0) return 0;
  if (!is_coordinate_start(input_text[0])) return 0;

  // Worked on a copy: a refused entry stays on the input line as typed.
  char text[INPUT_TEXT_MAX + 1];
  std::memcpy(text, input_text, sizeof text);
  char* sep = std::strpbrk(text, ",<");
  if (!sep) {
    if (accept_value && !names_a_command(input_text)) {
      input_result = INPUT_VALUE;
      return INPUT_VALUE;
    }
    return 0;
  }
  const bool polar_mark = *sep == '<';
  *sep = ',';

  // "(" + text + ")" at most.
  char line[INPUT_TEXT_MAX + 3];
  bool relative = false, polar = false;
  if (text[0] == '@' || text[0] == '%') {
    if (rubber_band_mode == BAND_NONE) return 1;
    relative = true;
    polar = polar_mark;
    text[0] = '(';
    std::snprintf(line, sizeof line, "%s)", text);
  } else {
    std::snprintf(line, sizeof line, "(%s)", text);
  }

  char token[INPUT_TEXT_MAX + 1];
  if (!get_token(token, line, 1)) return 0;
  const double a = std::atof(token);
  if (!get_token(token, line, 2)) return 0;
  const double b = std::atof(token);
  double c = current_view.ELEVATION.z;
  if (get_token(token, line, 3)) c = std::atof(token);
  // A value beyond the range of a double (1e999) is no coordinate.
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return 1;

  VEC3 p{a, b, c};
  if (polar) {
    const double d = std::fabs(a);
    const double degrees = normalize_degrees(b);
    const double t = degrees * KVX_PI / 180.0;
    p = view_plane_point(view_plane_axes(current_view), d * std::cos(t), d * std::sin(t), c, base_point);
    // A sum with the base point can leave the range as a typed number can.
    if (!is_finite_point(p)) return 1;
    cursor_readout.distance = d;
    cursor_readout.angle = degrees;
    cursor_readout.depth = c;
  } else if (relative) {
    add_vec3(p, base_point, VEC3{a, b, c});
    if (!is_finite_point(p)) return 1;
  }
  input_point = p;
  project_point(current_view, input_point);
  set_cursor_readout_screen(current_view.last_screen_x, current_view.last_screen_y);
  return INPUT_POINT;
}

int pick_point() {
  if (active_command == 0) return 0;
  if ((input_mode & INPUT_NO_POINT) || current_view.VIEW == VIEW_3D) {
    if (current_view.VIEW == VIEW_3D) show_message(" *Can't be in 3D View*");
    else show_message("Can't Accept a Point");
    show_prompt_again();
    cursor_shape = CURSOR_CROSSHAIR;
    return 0;
  }
  if (osnap_mode != 0 || point_filter_state != 0) {
    if (!resolve_snap_and_filters()) return 0;
  }
  if (blips_mode) {
    project_point(current_view, input_point);
    const int x = screen_coordinate(current_view.last_screen_x);
    const int y = screen_coordinate(current_view.last_screen_y);
    const int old_colour = getcolor();
    setcolor(get_visible_color(screen_settings.VIEWPORT_BLIPS));
    draw_screen_line(current_view, x - 3, y, x + 3, y);
    draw_screen_line(current_view, x, y - 3, x, y + 3);
    setcolor(old_colour);
  }
  return INPUT_POINT;
}

VEC3 snap_end_point(const VEC3& a, const VEC3& b, double sax, double say, double sbx, double sby, double cx,
                    double cy) {
  const double da = (sax - cx) * (sax - cx) + (say - cy) * (say - cy);
  const double db = (sbx - cx) * (sbx - cx) + (sby - cy) * (sby - cy);
  return db < da ? b : a;
}

VEC3 snap_mid_point(const VEC3& a, const VEC3& b) {
  VEC3 d, m;
  subtract_vec3(d, b, a);
  scale_vec3_in_place(d, 0.5);
  return add_vec3(m, a, d);
}

int resolve_snap_and_filters() {
  int complete = 1;
  if (osnap_mode == CODE_OSNAP_END || osnap_mode == CODE_OSNAP_MID) {
    const bool end = osnap_mode == CODE_OSNAP_END;
    if (pick_at_cursor()) {
      // The hit edge is the last segment the pick walk gave to line_to.
      const VEC3 a = previous_pen_point;
      const VEC3 b = pen_point;
      if (end)
        input_point = snap_end_point(a, b, last_segment_screen[0], last_segment_screen[1], last_segment_screen[2],
                                     last_segment_screen[3], cursor_readout.screen_x, cursor_readout.screen_y);
      else
        input_point = snap_mid_point(a, b);
    } else {
      show_message(end ? "ENDpoint Not Found" : "MIDpoint Not Found");
      show_prompt_again();
      complete = 0;
    }
    osnap_mode = 0;
    cursor_shape = CURSOR_CROSSHAIR;
  } else if (osnap_mode == CODE_OSNAP_BASE) {
    input_point = base_point;
    osnap_mode = 0;
  }
  if (!complete) return 0;

  for (const FILTER_STEP& f : filter_steps) {
    if (f.state != point_filter_state) continue;
    if (f.takes_x) {
      filter_point.x = input_point.x;
      have_x = 1;
    }
    if (f.takes_y) {
      filter_point.y = input_point.y;
      have_y = 1;
    }
    if (f.takes_z) {
      filter_point.z = input_point.z;
      have_z = 1;
    }
    if (have_x && have_y && have_z) {
      input_point = filter_point;
      have_x = have_y = have_z = 0;
      point_filter_state = 0;
      return 1;
    }
    point_filter_state = f.next;
    show_message("%s", f.need);
    return 0;
  }
  return complete;
}

void activate_viewport_at(int x, int y) {
  viewport_slot(active_viewport) = current_view;
  int found = 0;
  for (int n = layout_slot_count(viewport_layout); n >= 1 && !found; --n) {
    const Graph_Win& s = viewport_slot(n);
    if (x >= saturate_to_int(s.screen_xmin) && x <= saturate_to_int(s.screen_xmax) && y >= saturate_to_int(s.screen_ymin) &&
        y <= saturate_to_int(s.screen_ymax))
      found = n;
  }
  if (!found) return;
  const int old_colour = getcolor();
  frame_view(current_view, screen_settings.VIEWPORT_FGCOLOR);
  current_view = viewport_slot(found);
  active_viewport = found;
  frame_view(current_view, screen_settings.VIEWPORT_BOARDER);
  setcolor(old_colour);
  cursor_in_view = 1;
}
