// POLYLINE, CIRCLE and ARC: plain polylines (subtype 1) on the current layer.
#include "modelling/polyline_commands.h"

#include <cmath>

#include "model/layers.h"
#include "model/poly.h"
#include "modelling/poly_prompts.h"
#include "platform/graphics.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"

namespace {

constexpr int SIDE_PAGE_POINT_ENTRY = 1027;
constexpr double PI = 3.141592653589793;
constexpr int DEFAULT_SEGMENTS = 16;

// Input modes.
constexpr int MODE_POINT = 0x10;         // a point; empty acts as at "Command: "
constexpr int MODE_RADIUS = 0x16;        // point or number; empty acts as at "Command: "
constexpr int MODE_START_ANGLE = 4;      // number, point or empty (the default)
constexpr int MODE_END_ANGLE = 6;        // the same
constexpr int MODE_SEGMENTS = 7;         // number or empty; points refused

const char* const VERTEX_MEMORY = "\nOut Of Memory";

// The working record of every command here.
POLY_RECORD new_polyline(unsigned char flags) {
  POLY_RECORD r = new_poly_record(POLY_POLYLINE);
  r.n = 16;
  r.m = 16;
  r.resolution = 8;
  r.flags = flags;
  return r;
}

// The drawing during POLYLINE uses the layer's colour as it is.
void draw_in_progress(const POLY_RECORD& r, int colour) {
  setcolor(colour);
  visit_poly(r);
}

// A typed radius, or the distance of a point from the centre.
int ask_radius(const char* prompt, const VEC3& centre, double& radius) {
  VEC3 last = centre;
  return ask_poly_length(prompt, centre, last, radius, nullptr, MODE_RADIUS);
}

// A typed angle in degrees; any other answer gives the default.
int ask_angle(const char* prompt, int mode, double fallback, double& angle) {
  set_input_mode(mode);
  set_input_choices(nullptr, 1, 0);
  if (!prompt_input(prompt)) return 0;
  angle = input_result == -3 ? typed_poly_value() : fallback;
  return 1;
}

// A segment count of at least `least` ("refusal" below it, and the question
// again); any answer but a number gives 16.
int ask_segment_count(const char* prompt, int least, const char* refusal, int& count) {
  for (;;) {
    set_input_mode(MODE_SEGMENTS);
    set_input_choices(nullptr, 1, 0);
    if (!prompt_input(prompt)) return 0;
    if (input_result != -3) {
      count = DEFAULT_SEGMENTS;
      return 1;
    }
    const int s = input_int_value();
    if (s >= least) {
      // Beyond the vertex budget every count fails alike (and s + 1 cannot
      // overflow).
      count = s > POLY_COMMAND_MAX_VERTICES ? POLY_COMMAND_MAX_VERTICES + 1 : s;
      return 1;
    }
    show_message("%s", refusal);
  }
}

// Appends `points` points of the circle of radius r about centre, the i-th
// at the angle angle_of(i) (radians, in the plane of the current view).
template <typename AngleOf>
int append_circle_points(POLY_RECORD& r, const VEC3& centre, double radius, int points, AngleOf angle_of) {
  if (!poly_vertex_budget(points, 1)) {
    show_message("%s", VERTEX_MEMORY);
    return 0;
  }
  for (int i = 0; i < points; ++i) {
    const double a = angle_of(i);
    if (!append_poly_vertex(r, view_point_to_world(radius * std::cos(a), radius * std::sin(a), 0.0, centre),
                            VERTEX_MEMORY))
      return 0;
  }
  return 1;
}

}  // namespace

int cmd_polyline() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  POLY_RECORD r = new_polyline(0);
  for (;;) {
    // A new polyline.
    free_poly_vertices(r);
    r = new_polyline(0);
    VEC3 end{};
    if (!ask_poly_point("\nPOLYLINE> From: ", end)) return 0;
    if (!append_poly_vertex(r, end, VERTEX_MEMORY)) return 0;
    int k = 1;
    const int colour = get_screen_color(layer_table[current_layer].color);
    while (k > 0) {
      set_input_mode(MODE_POINT);
      set_rubber_band(end, "LINE", nullptr);
      const bool can_close = k >= 3;
      set_input_choices(can_close ? "U,C" : "U", 0, 0);
      VEC3 p{};
      if (!prompt_input(can_close ? "\nPOLYLINE> <Undo,Close> to: " : "\nPOLYLINE> <Undo> to: ", p)) {
        if (k == 1)
          free_poly_vertices(r);
        else
          store_poly_record(r);
        return 0;
      }
      if (input_result == 1) {  // Undo
        if (k == 1) break;      // the first point dropped: From again
        draw_in_progress(r, screen_settings.VIEWPORT_BKCOLOR);
        remove_vertex(r, r.count - 1);
        k = r.count;
        draw_in_progress(r, colour);
        end = r.vertices[k - 1];
      } else if (input_result == 2) {  // Close
        r.flags |= POLY_CLOSED;
        setcolor(colour);
        if (create_poly_node(r))
          visit_poly(r);
        else
          show_message("\nOut of Memory");
        free_poly_vertices(r);
        show_message("\nPolyline Closed ");
        break;
      } else if (input_result == 0) {
        if (!append_poly_vertex(r, p, VERTEX_MEMORY)) return 0;
        k += 1;
        end = p;
        draw_in_progress(r, colour);
      }
    }
  }
}

int cmd_circle() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 centre{};
  if (!ask_poly_point("\nCIRCLE> Set center point: ", centre)) return 0;
  double radius = 0.0;
  if (!ask_radius("\nCIRCLE> Set Radius: ", centre, radius)) return 0;
  int s = 0;
  if (!ask_segment_count("\nCENTER> Set Segment value <16>: ", CIRCLE_MIN_SEGMENTS, "\nMust be greater than 2.", s))
    return 0;
  POLY_RECORD r = new_polyline(POLY_CLOSED);
  const double step = 360.0 / s * PI / 180.0;
  if (!append_circle_points(r, centre, radius, s, [step](int i) { return i * step; })) return 0;
  store_poly_record(r);
  return 1;
}

int cmd_arc() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 centre{};
  if (!ask_poly_point("\nARC> Set center point: ", centre)) return 0;
  double radius = 0.0;
  if (!ask_radius("\nARC> Set Radius: ", centre, radius)) return 0;
  double start = 0.0, end = 360.0;
  if (!ask_angle("\nARC> Set Start Angle <0>: ", MODE_START_ANGLE, 0.0, start)) return 0;
  if (start >= 360.0) start = 0.0;
  if (!ask_angle("\nARC> Set End Angle <360>: ", MODE_END_ANGLE, 360.0, end)) return 0;
  if (end > 360.0) end = 360.0;
  int s = 0;
  if (!ask_segment_count("\nARC> Set Segment value <16>: ", ARC_MIN_SEGMENTS, "\nMust be greater than 3.", s))
    return 0;
  // The arc runs counter-clockwise from the start angle to the end angle.
  const double sweep = (end >= start ? end - start : 360.0 - (start - end)) * PI / 180.0;
  POLY_RECORD r = new_polyline(0);
  const double first = start * PI / 180.0;
  if (!append_circle_points(r, centre, radius, s + 1,
                            [=](int i) { return (static_cast<double>(i) / s) * sweep + first; }))
    return 0;
  store_poly_record(r);
  return 1;
}
