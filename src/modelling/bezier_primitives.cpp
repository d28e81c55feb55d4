// BEZIER: sphere, torus, dish and two cylinders as meshes of bicubic Bezier
// patch control points, built from unit profile tables whose quarter circles
// use the handle length 0.55.
#include "modelling/bezier_primitives.h"

#include <cmath>
#include <cstdio>

#include "model/poly.h"
#include "modelling/poly_prompts.h"
#include "modelling/surface_commands.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"

namespace {

constexpr int SIDE_PAGE_BEZIER = 1022;
constexpr int SIDE_PAGE_POINT_ENTRY = 1027;
constexpr int MODE_CHOICE = 17;       // keywords only; points refused, empty acts as at "Command: "
constexpr int MODE_PATCH_COUNT = 23;  // a number; points refused, empty acts as at "Command: "

const char* const MESH_MEMORY = MESH_MEMORY_MESSAGE;

struct XY {
  double x, y;
};

// The eight-point ring (also the torus tube as (x, z)).
const XY RING_E[8] = {{-1, -0.55}, {-1, 0.55}, {-0.55, 1}, {0.55, 1}, {1, 0.55}, {1, -0.55}, {0.55, -1}, {-0.55, -1}};
// The torus ring: first and last points equal, so it closes by itself.
const XY RING_T[10] = {{-1, 0},    {-1, 0.55}, {-0.55, 1}, {0.55, 1},     {1, 0.55},
                       {1, -0.55}, {0.55, -1}, {-0.55, -1}, {-1, -0.55}, {-1, 0}};
// (radius, height) profiles.
const XY SPHERE_PROFILE[6] = {{0, 1}, {0.55, 1}, {1, 0.55}, {1, -0.55}, {0.55, -1}, {0, -1}};
const XY DISH_PROFILE[4] = {{1, 0}, {1, -0.55}, {0.55, -1}, {0, -1}};

// The direction of a ring point from the origin.
double ring_heading(const XY& p) { return segment_heading_degrees(VEC3{}, VEC3{p.x, p.y, 0.0}); }

// "\n<word>> <rest>" in a buffer of the question's size.
struct Question {
  char text[PROMPT_TEXT_MAX + 1];
  Question(const char* word, const char* rest) { std::snprintf(text, sizeof text, "\n%s> %s", word, rest); }
};

// A Bezier patch mesh of (n + 1) x (m + 1) control points.
POLY_RECORD new_patch_mesh(int n, int m, unsigned char flags) {
  POLY_RECORD r = new_poly_record(POLY_MESH);
  r.n = n;
  r.m = m;
  r.flags = flags;
  r.resolution = 6;
  r.angle = 6.0;
  r.point_a.x = 0.01;
  return r;
}

int add_control_point(POLY_RECORD& r, double u, double v, double w, const VEC3& centre) {
  return append_poly_vertex(r, view_point_to_world(u, v, w, centre), MESH_MEMORY);
}

// The end of every shape: stored and drawn; 1.
int finish_shape(POLY_RECORD& r) {
  store_poly_record(r);
  return 1;
}

// Rings of a surface of revolution: ring point i scaled by radius_of(j) at
// height height_of(j) for every profile point j.
template <typename Radius, typename Height>
int append_revolved(POLY_RECORD& r, const XY* ring, int ring_points, int profile_points, const VEC3& centre,
                    Radius radius_of, Height height_of) {
  for (int i = 0; i < ring_points; ++i) {
    const double l = std::sqrt(ring[i].x * ring[i].x + ring[i].y * ring[i].y);
    const double a = ring_heading(ring[i]);
    for (int j = 0; j < profile_points; ++j) {
      const double rho = radius_of(j) * l;
      if (!add_control_point(r, rho * std::cos(a), rho * std::sin(a), height_of(j), centre)) return 0;
    }
  }
  return 1;
}

// Sphere and dish: ring E swept along the shape's profile.
int revolved_profile(const char* word, const XY* profile, int profile_points) {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 centre{};
  if (!ask_poly_point(Question(word, "Center point: ").text, centre)) return 0;
  VEC3 last = centre;
  double radius = 0.0;
  if (!ask_poly_length(Question(word, "Set Radius: ").text, centre, last, radius)) return 0;
  POLY_RECORD r = new_patch_mesh(7, profile_points - 1, POLY_SPLINE | POLY_N_CLOSED);
  if (!append_revolved(
          r, RING_E, 8, profile_points, centre, [&](int j) { return profile[j].x * radius; },
          [&](int j) { return profile[j].y * radius; }))
    return 0;
  return finish_shape(r);
}

// The cylinders: the centre, height, radius and the patch count along the
// height (1 to 4).
int ask_cylinder(const char* word, VEC3& centre, double& height, double& radius, int& patches) {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  if (!ask_poly_point(Question(word, "Center point: ").text, centre)) return 0;
  VEC3 last = centre;
  if (!ask_poly_length(Question(word, "Height of Cylinder: ").text, centre, last, height)) return 0;
  if (!ask_poly_length(Question(word, "Set Radius: ").text, centre, last, radius)) return 0;
  if (!ask_poly_number(Question(word, "Number of Patchs for M direction <1, 2, 3 or 4>?: ").text,
                       MODE_PATCH_COUNT))
    return 0;
  patches = input_int_value();
  if (patches > 4) patches = 4;
  if (patches < 1) patches = 1;
  return 1;
}

// Columns 0 to m of every ring point at the heights j * height / m.
int append_columns(POLY_RECORD& r, const XY* ring, int ring_points, double scale, double height,
                   const VEC3& centre) {
  for (int i = 0; i < ring_points; ++i)
    for (int j = 0; j <= r.m; ++j)
      if (!add_control_point(r, ring[i].x * scale, ring[i].y * scale, j * height / r.m, centre)) return 0;
  return 1;
}

}  // namespace

int cmd_b_sphere() { return revolved_profile("B_SPHERE", SPHERE_PROFILE, 6); }

int cmd_b_dish() { return revolved_profile("B_DISH", DISH_PROFILE, 4); }

int cmd_b_torus() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 centre{};
  if (!ask_poly_point("\nB_TORUS> Center point: ", centre)) return 0;
  VEC3 last = centre;
  double inner = 0.0, tube = 0.0;
  if (!ask_poly_length("\nB_TORUS> Set Inner Radius: ", centre, last, inner)) return 0;
  if (!ask_poly_length("\nB_TORUS> Set Radius of donut: ", centre, last, tube)) return 0;
  POLY_RECORD r = new_patch_mesh(9, 7, POLY_SPLINE | POLY_M_CLOSED);
  if (!append_revolved(
          r, RING_T, 10, 8, centre, [&](int j) { return RING_E[j].x * tube + inner; },
          [&](int j) { return RING_E[j].y * tube; }))
    return 0;
  return finish_shape(r);
}

int cmd_b_cylinder() {
  VEC3 centre{};
  double height = 0.0, radius = 0.0;
  int k = 1;
  if (!ask_cylinder("B_CYLINDER", centre, height, radius, k)) return 0;
  const double s = 1.5 * radius;
  const XY square[4] = {{-s, -s}, {-s, s}, {s, s}, {s, -s}};
  POLY_RECORD r = new_patch_mesh(3, 2 * k + 1, POLY_SPLINE | POLY_N_CLOSED);
  if (!append_columns(r, square, 4, 1.0, height, centre)) return 0;
  return finish_shape(r);
}

int cmd_b_cylinder2() {
  VEC3 centre{};
  double height = 0.0, radius = 0.0;
  int k = 1;
  if (!ask_cylinder("B_CYLINDER2", centre, height, radius, k)) return 0;
  POLY_RECORD r = new_patch_mesh(7, 2 * k + 1, POLY_SPLINE | POLY_N_CLOSED);
  if (!append_columns(r, RING_E, 8, radius, height, centre)) return 0;
  return finish_shape(r);
}

int cmd_bezier() {
  show_side_menu_page(SIDE_PAGE_BEZIER);
  for (;;) {
    set_input_choices("S,T,D,C,C2,F,SC,ST,W,P", 0, 0);
    set_input_mode(MODE_CHOICE);
    if (!prompt_input("\nBEZIER <Sphere,Torus,Dish,Cylinder,Cylinder2>: ")) return 0;
    switch (input_result) {
      case 1: return cmd_b_sphere();
      case 2: return cmd_b_torus();
      case 3: return cmd_b_dish();
      case 4: return cmd_b_cylinder();
      case 5: return cmd_b_cylinder2();
      default:
        if (input_result >= 6) return 1;  // F, SC, ST, W and P make nothing
    }
  }
}
