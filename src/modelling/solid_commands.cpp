// PCUBE, PYRAMID, WEDGE, MESH, STAIRCASE and SCREWTHREAD.
#include "modelling/solid_commands.h"

#include <cmath>
#include <cstdio>

#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/workfile.h"
#include "modelling/poly_prompts.h"
#include "modelling/surface_commands.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"

namespace {

constexpr int SIDE_PAGE_POINT_ENTRY = 1027;
constexpr double PI = 3.141592653589793;

constexpr int MODE_TYPED_ONLY = 23;  // a number; points refused, empty acts as at "Command: "
constexpr int MODE_COUNT_OR_DEFAULT = 7;  // a number or empty; points refused

const char* const MESH_MEMORY = MESH_MEMORY_MESSAGE;

// Appends the vertices in order; 0 after the message when one cannot be.
int append_all(POLY_RECORD& r, const VEC3* points, int count, const char* message) {
  for (int i = 0; i < count; ++i)
    if (!append_poly_vertex(r, points[i], message)) return 0;
  return 1;
}

// A typed number at a question that takes nothing else.
int ask_typed(const char* prompt, double& value) {
  if (!ask_poly_number(prompt, MODE_TYPED_ONLY)) return 0;
  value = typed_poly_value();
  return 1;
}

// The column of a staircase and the core of a screw thread: rows 0 to
// `rows` turned about the view's depth axis through base, each the profile
// (0, 0), (radius, 0), (radius, height), (0, height).
int append_column(POLY_RECORD& r, const VEC3& base, int rows, double radius, double height) {
  const double rho[4] = {0.0, radius, radius, 0.0};
  const double w[4] = {0.0, 0.0, height, height};
  for (int k = 0; k <= rows; ++k) {
    const double theta = k * (360.0 / rows) * PI / 180.0;
    for (int p = 0; p < 4; ++p)
      if (!append_poly_vertex(r, view_point_to_world(rho[p] * std::cos(theta), rho[p] * std::sin(theta), w[p], base),
                              MESH_MEMORY))
        return 0;
  }
  return 1;
}

// The mesh fields of a staircase column and the screw-thread meshes.
POLY_RECORD new_column_mesh(int rows) {
  POLY_RECORD r = new_poly_record(POLY_MESH);
  r.n = rows;
  r.m = 3;
  r.resolution = 6;
  r.angle = 6.0;
  r.point_a.x = 0.01;
  return r;
}

}  // namespace

int cmd_pcube() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 k{};
  if (!ask_poly_point("\nPCUBE> Lower left corner: ", k)) return 0;
  VEC3 last = k;
  double y = 0.0;
  if (!ask_poly_length("\nPCUBE> Y Length: ", k, last, y)) return 0;
  char question[PROMPT_TEXT_MAX + 1];
  double x = y;
  std::snprintf(question, sizeof question, "\nPCUBE> X Length <%3.4f>: ", y);
  if (!ask_poly_length_or_default(question, k, x)) return 0;
  double z = x;
  std::snprintf(question, sizeof question, "\nPCUBE> Z Length <%3.4f>: ", x);
  if (!ask_poly_length_or_default(question, k, z)) return 0;
  const VEC3 offsets[8] = {{0, 0, 0}, {0, y, 0}, {x, y, 0}, {x, 0, 0}, {0, 0, z}, {0, y, z}, {x, y, z}, {x, 0, z}};
  VEC3 corners[8];
  for (int i = 0; i < 8; ++i) {
    corners[i] = offsets[i];
    add_to_vec3(corners[i], k);
  }
  POLY_RECORD r = new_poly_record(POLY_PCUBE);
  if (!append_all(r, corners, 8, "\nCan't create PCube...Out Of Memory")) return 0;
  store_poly_record(r);
  return 1;
}

int cmd_pyramid() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 b{};
  if (!ask_poly_point("\nPYRAMID> Center point: ", b)) return 0;
  VEC3 last = b;
  double l = 0.0, w = 0.0, h = 0.0;
  if (!ask_poly_length("\nPYRAMID> Base Length: ", b, last, l)) return 0;
  if (!ask_poly_length("\nPYRAMID> Base Width: ", b, last, w)) return 0;
  if (!ask_poly_length("\nPYRAMID> Height of tip point: ", b, last, h)) return 0;
  const VEC3 corners[5] = {view_point_to_world(-w / 2, -l / 2, 0, b), view_point_to_world(-w / 2, l / 2, 0, b),
                           view_point_to_world(w / 2, l / 2, 0, b), view_point_to_world(w / 2, -l / 2, 0, b),
                           view_point_to_world(0, 0, h, b)};
  POLY_RECORD r = new_poly_record(POLY_PYRAMID);
  if (!append_all(r, corners, 5, "\nCan't create Pyramid...Out Of Memory")) return 0;
  store_poly_record(r);
  return 1;
}

int cmd_wedge() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 b{};
  if (!ask_poly_point("\nWEDGE> Center point of trianlge edge #1: ", b)) return 0;
  // U at a length answers the distance from b to the point last given.
  VEC3 last = b;
  double h = 0.0, w = 0.0, e = 0.0;
  if (!ask_poly_length("\nWEDGE> Height of Wedge: ", b, last, h, "U")) return 0;
  if (!ask_poly_length("\nWEDGE> Width of Wedge: ", b, last, w, "U")) return 0;
  if (!ask_poly_length("\nWEDGE> Extrusion Length of Wedge: ", b, last, e, "U")) return 0;
  const VEC3 corners[6] = {view_point_to_world(-w / 2, -h / 2, 0, b), view_point_to_world(0, h / 2, 0, b),
                           view_point_to_world(w / 2, -h / 2, 0, b),  view_point_to_world(-w / 2, -h / 2, e, b),
                           view_point_to_world(0, h / 2, e, b),       view_point_to_world(w / 2, -h / 2, e, b)};
  POLY_RECORD r = new_poly_record(POLY_WEDGE);
  if (!append_all(r, corners, 6, "\nCan't create Wedge...Out Of Memory")) return 0;
  store_poly_record(r);
  return 1;
}

int cmd_mesh() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 p1{}, p2{}, p3{}, p4{};
  const int colour = screen_settings.GENERAL_COLOR;
  if (!ask_poly_point("\nMESH> Define corner #1: ", p1)) return 0;
  if (!ask_poly_point("\nMESH> Define corner #2: ", p1, p2)) return 0;
  draw_world_line(current_view, p1, p2, colour);
  if (!ask_poly_point("\nMESH> Define corner #3: ", p2, p3)) return 0;
  draw_world_line(current_view, p2, p3, colour);
  if (!ask_poly_point("\nMESH> Define corner #4: ", p3, p4)) return 0;
  draw_world_line(current_view, p3, p4, colour);
  draw_world_line(current_view, p4, p1, colour);
  int n = 8, m = 8;
  if (!ask_mesh_counts(n, m)) return 0;
  if (!poly_vertex_budget(n + 1.0, m + 1.0)) {
    show_message("%s", MESH_MEMORY);
    return 0;
  }
  POLY_RECORD r = new_poly_record(POLY_MESH);
  r.n = n;
  r.m = m;
  for (int row = 0; row <= n; ++row) {
    const double t = static_cast<double>(row) / n;
    VEC3 a, b, d;
    subtract_vec3(d, p2, p1);
    add_vec3(a, p1, scale_vec3(d, d, t));
    subtract_vec3(d, p3, p4);
    add_vec3(b, p4, scale_vec3(d, d, t));
    for (int c = 0; c <= m; ++c) {
      const double s = static_cast<double>(c) / m;
      VEC3 v;
      subtract_vec3(d, b, a);
      add_vec3(v, a, scale_vec3(d, d, s));
      if (!append_poly_vertex(r, v, MESH_MEMORY)) return 0;
    }
  }
  store_poly_record(r);
  return 1;
}

int cmd_staircase() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 b{};
  if (!ask_poly_point("\nSTAIRCASE> Center point: ", b)) return 0;
  VEC3 last = b;
  double h = 0.0, ri = 0.0, ro = 0.0;
  if (!ask_poly_length("\nSTAIRCASE> Height of a single stair step: ", b, last, h)) return 0;
  if (!ask_poly_length("\nSTAIRCASE> Inner Radius: ", b, last, ri)) return 0;
  if (!ask_poly_length("\nSTAIRCASE> Outter Radius: ", b, last, ro)) return 0;
  const int got = ask_poly_number("\nSTAIRCASE> Enter n (to draw n stairs): ", MODE_TYPED_ONLY);
  if (!got) return 0;
  int s = 16;
  if (got == POLY_ANSWER_NUMBER) {
    s = input_int_value();
    if (s < 3) s = 3;
  }
  // The column and the eight corners of every step within the budget.
  if (!poly_vertex_budget(s + 1.0, 12.0)) {
    show_message("%s", MESH_MEMORY);
    return 0;
  }

  POLY_RECORD column = new_column_mesh(s);
  if (!append_column(column, b, s, ri, s * h + h * 5.0)) return 0;
  if (!store_poly_record(column)) return 1;

  const double two_pi = std::atan(1.0) * 4.0 * 2.0;
  const double q = 0.75 * h;
  const double radius[8] = {ro, ro, ri, ri, ro, ro, ri, ri};
  const double across[8] = {-q, q, q, -q, -q, q, q, -q};
  const double lift[8] = {0, 0, 0, 0, h / 5.0, h / 5.0, h / 5.0, h / 5.0};
  static const int sides[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {1, 2, 6, 5}, {0, 3, 7, 4}};
  for (int i = 0; i < s; ++i) {
    const double phi = i * (two_pi / s);
    const double c = std::cos(phi), sn = std::sin(phi);
    VEC3 p[8];
    for (int k = 0; k < 8; ++k)
      p[k] = view_point_to_world(radius[k] * c - across[k] * sn, radius[k] * sn + across[k] * c, lift[k] + i * h, b);
    for (const auto& side : sides) {
      const FACE_RECORD f{p[side[0]], p[side[1]], p[side[2]], p[side[3]]};
      if (create_face_node(f)) visit_face(f);
    }
  }
  if (regen_after_create) redraw_all_viewports();
  return 1;
}

int cmd_screwthread() {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  VEC3 b{};
  if (!ask_poly_point("\nSCREWTHREAD> Center point: ", b)) return 0;
  VEC3 last = b;
  double height = 0.0, ri = 0.0, tw = 0.0, th = 0.0, revolutions = 0.0;
  if (!ask_poly_length("\nSCREWTHREAD> Height: ", b, last, height)) return 0;
  if (!ask_poly_length("\nSCREWTHREAD> Inner Radius of screw: ", b, last, ri)) return 0;
  if (!ask_typed("\nSCREWTHREAD> Threads width: ", tw)) return 0;
  if (!ask_typed("\nSCREWTHREAD> Threads height: ", th)) return 0;
  // The rise per row divides by the revolutions.
  for (;;) {
    if (!ask_typed("\nSCREWTHREAD> Number of Revolutions: ", revolutions)) return 0;
    if (revolutions > 0.0) break;
    show_message("\nMust be greater than ZERO.");
  }
  const int got = ask_poly_number("\nSCREWTHREAD> Finally, Number of Segments <16>: ", MODE_COUNT_OR_DEFAULT);
  if (!got) return 0;
  int g = 16;
  if (got == POLY_ANSWER_NUMBER) {
    g = input_int_value();
    if (g < 3) g = 3;
  }

  if (th > height / revolutions) {
    show_message("\nThreads Height value is to large!");
    return 1;
  }
  if (!poly_vertex_budget(g + 1.0, 4.0)) {
    show_message("%s", MESH_MEMORY);
    return 0;
  }
  POLY_RECORD core = new_column_mesh(g);
  if (!append_column(core, b, g, ri, height)) return 0;
  if (!store_poly_record(core)) return 1;

  const double rows = std::trunc(g * revolutions);
  if (!poly_vertex_budget(rows + 1.0, 4.0)) {
    show_message("%s", MESH_MEMORY);
    return 0;
  }
  const int t = static_cast<int>(rows);
  const double rise = ((height + th) / revolutions) / g;
  POLY_RECORD thread = new_column_mesh(t);
  double z0 = 0.0;
  for (int k = 0; k <= t; ++k) {
    const double theta = (k * (360.0 / g)) * PI / 180.0;
    const double rho[4] = {ri, ri + tw, ri + tw, ri};
    double w[4] = {z0 - th, z0 - th, z0, z0};
    for (int p = 0; p < 4; ++p) {
      if (w[p] < 0.0) w[p] = 0.0;
      if (w[p] > height) w[p] = height;
      if (!append_poly_vertex(thread, view_point_to_world(rho[p] * std::cos(theta), rho[p] * std::sin(theta), w[p], b),
                              MESH_MEMORY))
        return 0;
    }
    z0 += rise;
  }
  store_poly_record(thread);
  return 1;
}
