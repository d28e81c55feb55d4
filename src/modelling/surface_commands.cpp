// Surface commands on existing polylines: PARRAY, CONE-SWEEP, REVOLUTION,
// EXTRUDE, RULSURF and JOIN, and the questions they share.
#include "modelling/surface_commands.h"

#include <cmath>
#include <complex>

#include "model/layers.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "modelling/poly_prompts.h"
#include "modelling/selection_edits.h"
#include "platform/graphics.h"
#include "shell/command_loop.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/select_objects.h"

POLY_RECORD* picked_polyline = nullptr;

namespace {

constexpr int SIDE_PAGE_SELECT = 1010;
constexpr int MODE_COUNT = 7;     // a number or empty; points refused
constexpr int MODE_COPIES = 23;   // a number; points refused, no empty answer
constexpr int DEFAULT_MESH_COUNT = 8;
constexpr double PI = 3.141592653589793;

// Draws a record in a colour (the marks of picked polylines).
void draw_poly_in(const POLY_RECORD& r, int colour) {
  setcolor(colour);
  visit_poly(r);
}

// The end of a command that changed a record in place.
void show_changed(const POLY_RECORD& r) {
  setcolor(selected_layer_color);
  if (regen_after_create)
    redraw_all_viewports();
  else
    visit_poly(r);
}

// The pick and the points of one sweep command; `change` fills the record
// from the two points (the second equals the first when only one is asked).
int convert_to_sweep(const char* pick, const char* first, const char* second,
                     void (*change)(POLY_RECORD&, const VEC3&, const VEC3&)) {
  show_side_menu_page(SIDE_PAGE_SELECT);
  if (!select_one_polyline(pick)) return 0;
  POLY_RECORD& r = *picked_polyline;
  VEC3 a{}, b{};
  if (!ask_poly_point(first, a)) return 0;
  b = a;
  if (second && !ask_poly_point(second, a, b)) return 0;
  change(r, a, b);
  show_changed(r);
  return 1;
}

void make_cone_sweep(POLY_RECORD& r, const VEC3& apex, const VEC3&) {
  r.point_a = apex;
  r.subtype = POLY_CONE_SWEEP;
  r.n = 16;
  r.m = 16;
}

void make_revolution(POLY_RECORD& r, const VEC3& a, const VEC3& b) {
  r.point_a = a;
  r.point_b = b;
  r.subtype = POLY_REVOLUTION;
  r.n = 16;
  r.m = 16;
  r.angle = 360.0;
}

void make_extrusion(POLY_RECORD& r, const VEC3& a, const VEC3& b) {
  r.point_a = a;
  r.point_b = b;
  r.subtype = POLY_EXTRUDE;
  r.n = 16;
  r.m = 16;
}

// Appends vertices from..to of src (either direction, both ends included)
// to j; 0 when one cannot be appended.
int append_run(POLY_RECORD& j, const POLY_RECORD& src, int from, int to) {
  const int step = from <= to ? 1 : -1;
  for (int k = from;; k += step) {
    if (k < 0 || k >= src.count) break;
    if (j.count >= POLY_COMMAND_MAX_VERTICES || !insert_vertex(j, src.vertices[k], j.count)) return 0;
    if (k == to) break;
  }
  return 1;
}

}  // namespace

int select_one_polyline(const char* message) {
  pending_command = 0;
  for (;;) {
    show_message("%s", message);
    single_select = 1;
    if (select_objects() == 0) {
      single_select = 0;
      return 0;
    }
    OBJ_NODE* node = find_first_selected_object();
    if (!node) {
      single_select = 0;
      return 0;
    }
    deselect_all();
    if (node->type == OBJ_POLY && node->record) {
      picked_polyline = static_cast<POLY_RECORD*>(node->record);
      single_select = 0;
      return 1;
    }
    show_message("Object NOT a polyline ");
  }
}

int ask_positive_count(const char* prompt, int& count) {
  for (;;) {
    set_input_choices(nullptr, 1, 0);
    set_input_mode(MODE_COUNT);
    if (!prompt_input(prompt)) return 0;
    if (input_result == -1) {
      count = DEFAULT_MESH_COUNT;
      return 1;
    }
    if (input_result != -3) continue;
    const int v = input_int_value();
    if (v > 0) {
      count = v;
      return 1;
    }
    show_message("\nMust be greater than ZERO.");
  }
}

int ask_mesh_counts(int& n, int& m) {
  return ask_positive_count("\nSet N Number <8>: ", n) && ask_positive_count("\nSet M Number <8>: ", m);
}

int start_mesh_record(int n, int m, POLY_RECORD& mesh) {
  mesh = new_poly_record(POLY_MESH);
  mesh.n = n;
  mesh.m = m;
  if (poly_vertex_budget(static_cast<double>(n) + 1.0, static_cast<double>(m) + 1.0)) return 1;
  show_message("%s", MESH_MEMORY_MESSAGE);
  return 0;
}

int points_coincide(const VEC3& a, const VEC3& b) {
  constexpr double E = 1e-6;
  return a.x >= b.x - E && a.x <= b.x + E && a.y >= b.y - E && a.y <= b.y + E && a.z >= b.z - E &&
         a.z <= b.z + E;
}

double segment_heading_degrees(const VEC3& from, const VEC3& to) {
  const std::complex<double> d(to.x - from.x, to.y - from.y);
  return std::arg(d) * 57.2958 * (PI / 180.0);
}

int cmd_parray() {
  show_side_menu_page(SIDE_PAGE_SELECT);
  if (!select_one_polyline("PARRAY> Select polyline: ")) return 0;
  path_polyline = picked_polyline;
  pending_command = CODE_PARRAY;
  last_command = CODE_PARRAY;
  show_message("\nPARRAY> Select Objects");
  if (select_objects() == 0) return 0;
  array_type = 3;
  for (;;) {
    set_input_choices(nullptr, 1, 0);
    set_input_mode(MODE_COPIES);
    if (!prompt_input("\nPARRAY> Set Number of Copies: ")) return 0;
    if (input_result == -3) break;
  }
  array_count = bounded_array_count(input_int_value());
  const VEC3 origin{};
  run_edit_operation(origin, origin, EDIT_ARRAY);
  return 1;
}

int cmd_cone_sweep() {
  return convert_to_sweep("CONE-SWEEP> Select polyline to convert: ", "\nCONE-SWEEP> Set CONE point: ", nullptr,
                          make_cone_sweep);
}

int cmd_revolution() {
  return convert_to_sweep("REVOLUTION> Select polyline to convert: ", "\nREVOLUTION> Set point #1: ",
                          "\nREVOLUTION> Set point #2: ", make_revolution);
}

int cmd_extrude() {
  return convert_to_sweep("EXTRUDE> Select polyline to convert: ", "\nEXTRUDE> Set point #1: ",
                          "\nEXTRUDE> Set point #2: ", make_extrusion);
}

int cmd_rulsurf() {
  if (!select_one_polyline("RULSURF> Select polyline #1: ")) return 0;
  POLY_RECORD* a = picked_polyline;
  draw_poly_in(*a, screen_settings.GENERAL_COLOR);
  POLY_RECORD* b = nullptr;
  for (;;) {
    if (!select_one_polyline("RULSURF> Select polyline #2: ")) return 0;
    b = picked_polyline;
    if (b != a) break;
    show_message("\nPolylines can't be the same ");
  }
  draw_poly_in(*b, screen_settings.GENERAL_COLOR);
  int n = 0, m = 0;
  if (!ask_mesh_counts(n, m)) return 0;
  show_message("\n*Please Wait*");
  POLY_RECORD mesh{};
  if (!start_mesh_record(n, m, mesh)) return 0;
  const double la = measure_poly_length(*a);
  const double lb = measure_poly_length(*b);
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    for (int j = 0; j <= m; ++j) {
      const double s = static_cast<double>(j) / m;
      VEC3 pa{}, pb{}, d{}, v{};
      get_point_at_distance(*a, pa, s * la);
      get_point_at_distance(*b, pb, s * lb);
      subtract_vec3(d, pb, pa);
      scale_vec3(d, d, t);
      add_vec3(v, d, pa);
      if (!append_poly_vertex(mesh, v, MESH_MEMORY_MESSAGE)) return 0;
    }
  }
  store_poly_record(mesh);
  return 1;
}

int cmd_join() {
  show_side_menu_page(SIDE_PAGE_SELECT);
  if (!select_one_polyline("JOIN> Select polyline #1: ")) return 0;
  POLY_RECORD* a = picked_polyline;
  const int colour_a = selected_layer_color;
  draw_poly_in(*a, screen_settings.GENERAL_COLOR);
  POLY_RECORD* b = nullptr;
  int colour_b = 0;
  for (;;) {
    show_side_menu_page(SIDE_PAGE_SELECT);
    if (!select_one_polyline("JOIN> Select polyline #2: ")) return 0;
    b = picked_polyline;
    colour_b = selected_layer_color;
    if (b != a) break;
    show_message("\nMust select a different polyline ");
  }
  POLY_RECORD j = new_poly_record(POLY_POLYLINE);
  j.resolution = 8;
  j.n = 16;
  j.m = 16;
  // A polyline without vertices has no ends to meet.
  if (a->count < 1 || b->count < 1 || !a->vertices || !b->vertices) {
    show_message("\nPolylines must connect with each other");
    return 1;
  }
  const VEC3& a0 = a->vertices[0];
  const VEC3& a1 = a->vertices[a->count - 1];
  const VEC3& b0 = b->vertices[0];
  const VEC3& b1 = b->vertices[b->count - 1];
  const int alast = a->count - 1, blast = b->count - 1;
  int ok = 1;
  if (points_coincide(a0, b0)) {
    ok = append_run(j, *a, alast, 0) && (blast < 1 || append_run(j, *b, 1, blast));
  } else if (points_coincide(a1, b0)) {
    ok = append_run(j, *a, 0, alast) && (blast < 1 || append_run(j, *b, 1, blast));
  } else if (points_coincide(a1, b1)) {
    ok = append_run(j, *a, 0, alast) && (blast < 1 || append_run(j, *b, blast - 1, 0));
  } else if (points_coincide(a0, b1)) {
    ok = append_run(j, *a, alast, 0) && (blast < 1 || append_run(j, *b, blast - 1, 0));
  } else {
    show_message("\nPolylines must connect with each other");
    return 1;
  }
  if (ok) {
    setcolor(get_visible_color(layer_table[current_layer].color));
    if (create_poly_node(j)) {
      visit_poly(j);
      free_poly_vertices(j);
      return 1;
    }
  }
  show_message("\nUnable to join...Out Of Memory");
  draw_poly_in(*a, colour_a);
  draw_poly_in(*b, colour_b);
  free_poly_vertices(j);
  return 1;
}
