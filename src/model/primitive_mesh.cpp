// The grid of quads of each primitive kind, in local coordinates, each
// corner passed through the model transform and each quad handed to
// emit_primitive_quad.
#include <cmath>
#include <utility>

#include "model/geometry_sink.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "model/view.h"  // PROJECTED_POINT

static constexpr double GRID_PI = 3.141592653589793;

// Numbers that are not finite cannot be drawn or exported (a projection of
// them never ends in a pixel); such a record is left out of every mode.
static bool record_is_finite(const PRIMITIVE_RECORD& r) {
  const double v[] = {r.position.x, r.position.y, r.position.z, r.size.x,     r.size.y,
                      r.size.z,     r.scale.x,    r.scale.y,    r.scale.z,    r.rotation.x,
                      r.rotation.y, r.rotation.z, r.radius1,    r.radius2,    r.length};
  for (double d : v)
    if (!std::isfinite(d)) return false;
  return true;
}

// Copies the record, runs the transform set-up and sets the grid size; for
// every kind but the box, starts the exploded mesh.
static bool begin_grid(const PRIMITIVE_RECORD& record, int rings, int segs, bool box) {
  if (!record_is_finite(record)) return false;
  primitive_scratch = record;
  prepare_primitive_transform();
  primitive_rings = rings;
  primitive_segs = segs;
  if (visit_mode == VISIT_EXPLODE && !box) begin_primitive_explode_mesh();
  return true;
}

static int end_grid(int result) {
  if (visit_mode == VISIT_EXPLODE) end_primitive_explode_mesh();
  return result;
}

// Cosines and sines of the two grid parameters of the visit in progress:
// around (index i) and along (index j), each table with the angles it holds
// (a redraw of many objects of one segment count computes them once).
struct ANGLE_TABLE {
  double cos[PRIMITIVE_MAX_SEGMENTS + 1], sin[PRIMITIVE_MAX_SEGMENTS + 1];
  bool filled = false, advanced = false;
  int count = 0;
  double start = 0.0, step = 0.0;
  bool holds(bool adv, int n, double a, double d) const {
    return filled && advanced == adv && count == n && start == a && step == d;
  }
  void hold(bool adv, int n, double a, double d) {
    filled = true;
    advanced = adv;
    count = n;
    start = a;
    step = d;
  }
};
static ANGLE_TABLE around, along;

// Angle i * step for i = 0 .. count.
static void fill_angle_table(ANGLE_TABLE& t, int count, double step) {
  if (t.holds(false, count, 0.0, step)) return;
  for (int i = 0; i <= count; ++i) {
    t.cos[i] = std::cos(i * step);
    t.sin[i] = std::sin(i * step);
  }
  t.hold(false, count, 0.0, step);
}

// Angle start + j * step for j = 0 .. count, advanced by adding step once per j.
static void fill_advanced_angle_table(ANGLE_TABLE& t, int count, double start, double step) {
  if (t.holds(true, count, start, step)) return;
  double b = start;
  for (int j = 0; j <= count; ++j) {
    t.cos[j] = std::cos(b);
    t.sin[j] = std::sin(b);
    b += step;
  }
  t.hold(true, count, start, step);
}

// Two rows of transformed grid corners: ring i and ring i + 1, and in the
// screen mode their projections on the current view.
static VEC3 grid_rows[2][PRIMITIVE_MAX_SEGMENTS + 1];
static PROJECTED_POINT grid_screen_rows[2][PRIMITIVE_MAX_SEGMENTS + 1];

// The common loop over a grid of corners Q(i, j) = corner(i, j), each
// computed, transformed and (in the screen mode) projected once: p0 = Q(i, j)
// at every (i, j) with 0 <= i <= rings and 0 <= j <= segs; p1 = Q(i + 1, j),
// p2 = Q(i + 1, j + 1) and p3 = Q(i, j + 1) for the quads proper (i < rings
// and j < segs), the only ones whose other corners a visit mode reads.
template <typename Corner>
static int walk_grid(Corner corner) {
  const int rings = primitive_rings, segs = primitive_segs;
  // The screen sink takes the grid by its projected vertices.
  const GEOMETRY_SINK* sink = visit_sink();
  const bool screen = sink && sink->project;
  auto fill_row = [&](int row, int i) {
    for (int j = 0; j <= segs; ++j) {
      VEC3& p = grid_rows[row][j];
      p = corner(i, j);
      transform_primitive_point(p);
      if (screen) sink->project(p, grid_screen_rows[row][j]);
    }
  };
  int here = 0, next = 1;
  fill_row(here, 0);
  // The grid's plain lines are drawn together (one colour and style).
  LINE_BATCH batch;
  for (int i = 0; i <= rings; ++i) {
    if (i < rings) fill_row(next, i + 1);
    if (screen) {
      // Only the quads proper draw in the screen mode.
      if (i < rings && sink->ring(grid_rows[here], grid_screen_rows[here], grid_rows[next], grid_screen_rows[next],
                                  segs, i == 0, batch)) {
        sink->flush(batch);
        return 1;
      }
    } else {
      for (int j = 0; j <= segs; ++j) {
        primitive_quad[0] = grid_rows[here][j];
        if (i < rings && j < segs) {
          primitive_quad[1] = grid_rows[next][j];
          primitive_quad[2] = grid_rows[next][j + 1];
          primitive_quad[3] = grid_rows[here][j + 1];
        }
        if (emit_primitive_quad(primitive_quad, i, j)) return 1;
      }
    }
    std::swap(here, next);
  }
  if (screen) sink->flush(batch);
  return 0;
}

int visit_sphere(const PRIMITIVE_RECORD& record) {
  const int n = primitive_grid_segments(record.segments);
  if (!begin_grid(record, n, n, false)) return 0;
  const double R = primitive_scratch.radius1;
  fill_angle_table(around, n, 2.0 * GRID_PI / n);
  fill_advanced_angle_table(along, n, -GRID_PI / 2.0, GRID_PI / n);
  auto corner = [R](int i, int j) {
    return VEC3{R * along.cos[j] * around.cos[i], R * along.sin[j], R * along.cos[j] * around.sin[i]};
  };
  return end_grid(walk_grid(corner));
}

int visit_torus(const PRIMITIVE_RECORD& record) {
  const int n = primitive_grid_segments(record.segments);
  if (!begin_grid(record, n, n, false)) return 0;
  const double R = primitive_scratch.radius1, r = primitive_scratch.radius2;
  fill_angle_table(around, n, 2.0 * GRID_PI / n);
  fill_advanced_angle_table(along, n, -GRID_PI / 2.0, 2.0 * GRID_PI / n);
  auto corner = [R, r](int i, int j) {
    const double ring = R + r * along.cos[j];
    return VEC3{ring * around.cos[i], r * along.sin[j], ring * around.sin[i]};
  };
  return end_grid(walk_grid(corner));
}

// Kinds made of rings about the local x axis (cone) or in the y = 0 plane
// (disc): ring i has an axial position and a radius; j counts the segments.
static int walk_rings(const double* ring_x, const double* ring_r, bool about_x) {
  fill_angle_table(along, primitive_segs, 2.0 * GRID_PI / primitive_segs);
  auto corner = [&](int i, int j) {
    if (about_x) return VEC3{ring_x[i], ring_r[i] * along.cos[j], ring_r[i] * along.sin[j]};
    return VEC3{ring_r[i] * along.cos[j], 0.0, ring_r[i] * along.sin[j]};
  };
  return walk_grid(corner);
}

int visit_cone(const PRIMITIVE_RECORD& record) {
  const int n = primitive_grid_segments(record.segments);
  const bool open = (record.flags & PRIM_FLAG_OPEN) != 0;
  if (!begin_grid(record, open ? 1 : 3, n, false)) return 0;
  const double L = primitive_scratch.length;
  const double r1 = primitive_scratch.radius1, r2 = primitive_scratch.radius2;
  if (open) {
    const double xs[] = {0.0, L}, rs[] = {r1, r2};
    return end_grid(walk_rings(xs, rs, true));
  }
  const double xs[] = {0.0, 0.0, L, L}, rs[] = {0.0, r1, r2, 0.0};
  return end_grid(walk_rings(xs, rs, true));
}

int visit_disc(const PRIMITIVE_RECORD& record) {
  const int n = primitive_grid_segments(record.segments);
  if (!begin_grid(record, 1, n, false)) return 0;
  const double xs[] = {0.0, 0.0};
  const double rs[] = {primitive_scratch.radius1, primitive_scratch.radius2};
  return end_grid(walk_rings(xs, rs, false));
}

static VEC3 transformed(VEC3 p) { return transform_primitive_point(p); }

int visit_plane(const PRIMITIVE_RECORD& record) {
  if (!begin_grid(record, 1, 1, false)) return 0;
  primitive_quad[0] = transformed(VEC3{-1.0, 0.0, -1.0});
  primitive_quad[1] = transformed(VEC3{-1.0, 0.0, 1.0});
  primitive_quad[2] = transformed(VEC3{1.0, 0.0, 1.0});
  primitive_quad[3] = transformed(VEC3{1.0, 0.0, -1.0});
  if (emit_primitive_quad(primitive_quad, 0, 0)) return end_grid(1);
  if (visit_mode == VISIT_EXPLODE) {
    // The remaining corners of the 2 x 2 mesh, in mesh order.
    primitive_quad[0] = transformed(VEC3{-1.0, 0.0, 1.0});
    emit_primitive_quad(primitive_quad, 0, 1);
    primitive_quad[0] = transformed(VEC3{1.0, 0.0, -1.0});
    emit_primitive_quad(primitive_quad, 1, 0);
    primitive_quad[0] = transformed(VEC3{1.0, 0.0, 1.0});
    emit_primitive_quad(primitive_quad, 1, 1);
  }
  return end_grid(0);
}

int visit_box_primitive(const PRIMITIVE_RECORD& record) {
  if (!begin_grid(record, 1, 2, true)) return 0;
  if (visit_mode == VISIT_EXPLODE) explode_faces = 1;
  const double X = primitive_scratch.size.x, Y = primitive_scratch.size.y, Z = primitive_scratch.size.z;
  struct Face {
    VEC3 p[4];
    int j;
  };
  const Face faces[6] = {
      {{{0, 0, 0}, {0, 0, Z}, {X, 0, Z}, {X, 0, 0}}, 1},  // y = 0
      {{{X, 0, 0}, {X, 0, Z}, {X, Y, Z}, {X, Y, 0}}, 1},  // x = X
      {{{X, Y, 0}, {X, Y, Z}, {0, Y, Z}, {0, Y, 0}}, 1},  // y = Y
      {{{0, Y, 0}, {0, Y, Z}, {0, 0, Z}, {0, 0, 0}}, 1},  // x = 0
      {{{0, 0, 0}, {X, 0, 0}, {X, Y, 0}, {0, Y, 0}}, 0},  // z = 0
      {{{0, 0, Z}, {X, 0, Z}, {X, Y, Z}, {0, Y, Z}}, 0},  // z = Z
  };
  for (int f = 0; f < 6; ++f) {
    // The four side quads draw all twelve edges; the two z faces are facets only.
    if (f >= 4 && visit_mode == VISIT_DRAW) break;
    for (int k = 0; k < 4; ++k) primitive_quad[k] = transformed(faces[f].p[k]);
    if (emit_primitive_quad(primitive_quad, 0, faces[f].j)) {
      explode_faces = 0;
      return 1;
    }
  }
  explode_faces = 0;
  if (visit_mode == VISIT_DRAW && record.kind == PRIM_HEIGHTFIELD) {
    const VEC3 top = transformed(VEC3{X / 2.0, Y, Z / 2.0});
    sink_move_to(transformed(VEC3{0, 0, 0}));
    if (sink_line_to(top)) return 1;
    if (sink_line_to(transformed(VEC3{X, 0, 0}))) return 1;
    sink_move_to(transformed(VEC3{0, 0, Z}));
    if (sink_line_to(top)) return 1;
    if (sink_line_to(transformed(VEC3{X, 0, Z}))) return 1;
  }
  return 0;
}
