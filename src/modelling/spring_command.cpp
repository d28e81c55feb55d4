// SPRING: a circle of wire swept along a helix about the world z axis.
#include "modelling/spring_command.h"

#include <cmath>

#include "model/poly.h"
#include "modelling/poly_prompts.h"
#include "modelling/surface_commands.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"

namespace {

constexpr int SIDE_PAGE_POINT_ENTRY = 1027;
constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;

// The questions after the start point, in order; U goes back one.
enum { SPRING_DIAMETER, WIRE_DIAMETER, WIRE_RESOLUTION, VERTICAL, HORIZONTAL, REVOLUTIONS, DEGREES, QUESTIONS };

struct Question {
  const char* prompt;
  int mode;
  bool positive;  // a value of 0 or less is refused (it would divide by zero or run backwards)
};

const Question QUESTION[QUESTIONS] = {
    {"\nSPRING> Spring Diameter: ", 21, false},
    {"\nSPRING> Wire Diameter: ", 21, false},
    {"\nSPRING> Wire Resolution: ", 23, true},
    {"\nSPRING> Vertical Dist between windings: ", 17, false},
    {"\nSPRING> Horizontal Dist between windings: ", 17, false},
    {"\nSPRING> Revolutions: ", 21, true},
    {"\nSPRING> Degree resolution: ", 17, true},
};

}  // namespace

int cmd_spring() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 start{};
  double value[QUESTIONS] = {};
  int q = -1;  // -1: the start point
  while (q < QUESTIONS) {
    if (q < 0) {
      if (!ask_poly_point("\nStart point for spring: ", start)) return 0;
      q = 0;
      continue;
    }
    const int got = ask_poly_number(QUESTION[q].prompt, QUESTION[q].mode, "U");
    if (got == POLY_ANSWER_CANCEL) return 0;
    if (got == POLY_ANSWER_KEYWORD) {
      q -= 1;
      continue;
    }
    double v = typed_poly_value();
    if (q == WIRE_RESOLUTION) v = std::trunc(v);
    if (QUESTION[q].positive && !(v > 0.0)) {
      show_message("\nMust be greater than ZERO.");
      continue;
    }
    value[q] = v;
    q += 1;
  }

  const double d_coil = value[SPRING_DIAMETER], d_wire = value[WIRE_DIAMETER];
  const double hv = value[VERTICAL], hh = value[HORIZONTAL], g = value[DEGREES];
  const double sigma = g * PI / 180.0;
  const double steps = std::trunc((TWO_PI * value[REVOLUTIONS]) / sigma);
  if (!poly_vertex_budget(steps + 1.0, value[WIRE_RESOLUTION] + 1.0)) {
    show_message("%s", MESH_MEMORY_MESSAGE);
    return 0;
  }
  const int n = static_cast<int>(steps), w = static_cast<int>(value[WIRE_RESOLUTION]);
  const double omega = TWO_PI / w;

  POLY_RECORD r = new_poly_record(POLY_MESH);
  r.n = n;
  r.m = w;
  for (int i = 0; i <= n; ++i) {
    const double theta = i * sigma;
    const double turns = i * g / 360.0;
    const double z_i = hv * turns, r_i = hh * turns + d_coil;
    const double c = std::cos(theta), s = std::sin(theta);
    double alpha = -1.5707963267948966;
    for (int j = 0; j <= w; ++j) {
      const double x = r_i + std::cos(alpha) * d_wire, y = 0.0, z = std::sin(alpha) * d_wire + z_i;
      VEC3 p{x * c - y * s, x * s + y * c, z};
      add_to_vec3(p, start);
      if (!append_poly_vertex(r, p, MESH_MEMORY_MESSAGE)) return 0;
      alpha += omega;
    }
  }
  store_poly_record(r, "Out of Memory!");
  return 1;
}
