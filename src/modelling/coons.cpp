// COONS: a bilinearly blended Coons patch over four boundary polylines,
// parameterised by arc length; and the same blending over grid indexes.
#include "modelling/coons.h"

#include "model/poly.h"
#include "modelling/poly_prompts.h"
#include "modelling/surface_commands.h"
#include "platform/graphics.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"

VEC3* coons_first_row = nullptr;
VEC3* coons_last_row = nullptr;
VEC3* coons_first_column = nullptr;
VEC3* coons_last_column = nullptr;

namespace {

const VEC3& first_of(const POLY_RECORD& r) { return r.vertices[0]; }
const VEC3& last_of(const POLY_RECORD& r) { return r.vertices[r.count - 1]; }

// Picks boundary `number` (1 to 4): refuses a closed polyline, one without
// vertices and one picked before; `fits` then decides whether its ends meet
// the others (it shows its own message when not). 0 when cancelled.
int pick_boundary(const char* prompt, POLY_RECORD* const* earlier, int earlier_count,
                  int (*fits)(const POLY_RECORD&, POLY_RECORD* const*), POLY_RECORD*& out) {
  for (;;) {
    if (!select_one_polyline(prompt)) return 0;
    POLY_RECORD* p = picked_polyline;
    bool same = false;
    for (int k = 0; k < earlier_count; ++k) same = same || earlier[k] == p;
    if (same) {
      show_message("\nPolylines can't be the same ");
      continue;
    }
    if (p->flags & POLY_CLOSED) {
      show_message("\nPolyline can't be closed ");
      continue;
    }
    // A record without vertices has no ends to join.
    if (p->count < 1 || !p->vertices) {
      show_message("Object NOT a polyline ");
      continue;
    }
    if (fits && !fits(*p, earlier)) continue;
    out = p;
    setcolor(screen_settings.GENERAL_COLOR);
    visit_poly(*p);
    return 1;
  }
}

int rev1 = 0, rev2 = 0, rev3 = 0, rev4 = 0;

int fits_second(const POLY_RECORD& p2, POLY_RECORD* const* e) {
  const POLY_RECORD& p1 = *e[0];
  if (points_coincide(last_of(p1), first_of(p2))) {
    rev1 = 0, rev2 = 0;
  } else if (points_coincide(last_of(p1), last_of(p2))) {
    rev1 = 0, rev2 = 1;
  } else if (points_coincide(first_of(p1), first_of(p2))) {
    rev1 = 1, rev2 = 0;
  } else if (points_coincide(first_of(p1), last_of(p2))) {
    rev1 = 1, rev2 = 1;
  } else {
    show_message("\nPLine #1 doesn't connect with PLine #2 ");
    return 0;
  }
  return 1;
}

int fits_third(const POLY_RECORD& p3, POLY_RECORD* const* e) {
  const POLY_RECORD& p2 = *e[1];
  const VEC3& far = rev2 ? first_of(p2) : last_of(p2);
  if (points_coincide(far, first_of(p3))) {
    rev3 = 1;
  } else if (points_coincide(far, last_of(p3))) {
    rev3 = 0;
  } else {
    show_message("\nPLine #2 doesn't connect with PLine #3 ");
    return 0;
  }
  return 1;
}

int fits_fourth(const POLY_RECORD& p4, POLY_RECORD* const* e) {
  const POLY_RECORD& p1 = *e[0];
  const POLY_RECORD& p3 = *e[2];
  const VEC3& far = rev3 ? last_of(p3) : first_of(p3);
  int r4 = 0;
  if (points_coincide(far, last_of(p4))) {
    r4 = 0;
  } else if (points_coincide(far, first_of(p4))) {
    r4 = 1;
  } else {
    show_message("\nPLine #3 doesn't connect with PLine #4 ");
    return 0;
  }
  const VEC3& other = r4 ? last_of(p4) : first_of(p4);
  const VEC3& start = rev1 ? last_of(p1) : first_of(p1);
  if (!points_coincide(other, start)) {
    show_message("\nPLine #4 doesn't connect with PLine #1 ");
    return 0;
  }
  rev4 = r4;
  return 1;
}

// The point at fraction f of a curve's length (from its far end when rev).
VEC3 curve_point(const POLY_RECORD& p, double length, double f, int rev) {
  VEC3 out{};
  get_point_at_distance(p, out, rev ? length - f * length : f * length);
  return out;
}

// a + (b - a) * s, in that order of operations.
VEC3 blend(const VEC3& a, const VEC3& b, double s) {
  VEC3 d{}, out{};
  subtract_vec3(d, b, a);
  scale_vec3(d, d, s);
  add_vec3(out, d, a);
  return out;
}

}  // namespace

int cmd_coons() {
  POLY_RECORD* p[4] = {nullptr, nullptr, nullptr, nullptr};
  if (!pick_boundary("COONS> Select polyline #1: ", p, 0, nullptr, p[0])) return 0;
  if (!pick_boundary("COONS> Select polyline #2: ", p, 1, fits_second, p[1])) return 0;
  if (!pick_boundary("COONS> Select polyline #3: ", p, 2, fits_third, p[2])) return 0;
  if (!pick_boundary("COONS> Select polyline #4: ", p, 3, fits_fourth, p[3])) return 0;
  int n = 0, m = 0;
  if (!ask_mesh_counts(n, m)) return 0;
  show_message("\n*Please Wait*");
  POLY_RECORD mesh{};
  if (!start_mesh_record(n, m, mesh)) return 0;
  const POLY_RECORD &p1 = *p[0], &p2 = *p[1], &p3 = *p[2], &p4 = *p[3];
  const double l1 = measure_poly_length(p1), l2 = measure_poly_length(p2);
  const double l3 = measure_poly_length(p3), l4 = measure_poly_length(p4);
  // Corners from the side curves: the ends of P4 and P2 that meet P1 first.
  const VEC3 k00 = rev4 ? last_of(p4) : first_of(p4);
  const VEC3 k01 = rev4 ? first_of(p4) : last_of(p4);
  const VEC3 k10 = rev2 ? last_of(p2) : first_of(p2);
  const VEC3 k11 = rev2 ? first_of(p2) : last_of(p2);
  for (int i = 0; i <= n; ++i) {
    const double v = static_cast<double>(i) / n;
    const VEC3 d0 = curve_point(p4, l4, v, rev4);
    const VEC3 d1 = curve_point(p2, l2, v, rev2);
    const VEC3 left = blend(k00, k01, v);
    const VEC3 right = blend(k10, k11, v);
    for (int j = 0; j <= m; ++j) {
      const double u = static_cast<double>(j) / m;
      const VEC3 c0 = curve_point(p1, l1, u, rev1);
      const VEC3 c1 = curve_point(p3, l3, u, rev3);
      const VEC3 bilinear = blend(left, right, u);
      const VEC3 ruled_v = blend(c0, c1, v);
      VEC3 diff{}, vertex{};
      subtract_vec3(diff, ruled_v, bilinear);
      add_vec3(vertex, blend(d0, d1, u), diff);
      if (!append_poly_vertex(mesh, vertex, MESH_MEMORY_MESSAGE)) return 0;
    }
  }
  store_poly_record(mesh);
  return 1;
}

void evaluate_coons_patch(VEC3* points, int a, int r) {
  if (!points || a < 2 || r < 2) return;
  const VEC3* F = coons_first_row;
  const VEC3* G = coons_last_row;
  const VEC3* H = coons_first_column;
  const VEC3* W = coons_last_column;
  if (!F || !G || !H || !W) return;
  auto term = [&](double VEC3::*c, int i, int j, double u, double v) {
    return (1 - v) * (G[j].*c) + v * (F[j].*c) + (1 - u) * (H[i].*c) + u * (W[i].*c) -
           (1 - v) * (1 - u) * (H[0].*c) - v * (1 - u) * (F[0].*c) - (1 - v) * u * (W[0].*c) -
           v * u * (F[a - 1].*c);
  };
  for (int i = 0; i < r; ++i) {
    const double v = static_cast<double>(i) / (r - 1);
    for (int j = 0; j < a; ++j) {
      const double u = static_cast<double>(j) / (a - 1);
      VEC3& out = points[j + a * (r - 1 - i)];
      out.x = term(&VEC3::x, i, j, u, v);
      out.y = term(&VEC3::y, i, j, u, v);
      out.z = term(&VEC3::z, i, j, u, v);
    }
  }
}
