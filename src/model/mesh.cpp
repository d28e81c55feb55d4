// Meshes: the plain grid of quads with its wrap-around quads (and the corner
// quad of a mesh closed both ways), and the smoothed mesh as bicubic Bezier
// patches over overlapping 4 x 4 windows of its vertices, blended at their
// borders, with seam patches across a closed direction.
#include <cmath>
#include <cstdint>

#include "model/geometry_sink.h"
#include "model/poly.h"
#include "model/visitors.h"
#include "core/vector.h"

VEC3 patch_control_points[16];

namespace {

VEC3& P(int k, int l) { return patch_control_points[k * 4 + l]; }

const VEC3& vertex(const POLY_RECORD& r, int row, int col) { return r.vertices[row * (r.m + 1) + col]; }

// A copy of a vertex through the pending edit.
VEC3 moved_vertex(const POLY_RECORD& r, int row, int col) {
  VEC3 p = vertex(r, row, col);
  apply_edit_to_point(p);
  return p;
}

// mid(A, B) = B + (A - B) * 0.5
VEC3 mid(const VEC3& a, const VEC3& b) {
  VEC3 d, h, out;
  subtract_vec3(d, a, b);
  scale_vec3(h, d, 0.5);
  add_vec3(out, b, h);
  return out;
}

// The grid matches the vertices: (n + 1) x (m + 1) of them.
bool grid_is_sound(const POLY_RECORD& r) {
  if (!r.vertices || r.n < 0 || r.m < 0) return false;
  return (static_cast<int64_t>(r.n) + 1) * (static_cast<int64_t>(r.m) + 1) == r.count;
}

// A step count of a patch: below 1 (or not a number) none, above the limit
// the limit.
float patch_steps(double v) {
  if (!(v >= 1.0)) return 0.0f;
  if (v > POLY_MAX_STEPS) return static_cast<float>(POLY_MAX_STEPS);
  return static_cast<float>(v);
}

}  // namespace

int tessellate_record_patch(const POLY_RECORD& r, int seam_n) {
  const float u = patch_steps(r.resolution), v = patch_steps(r.angle);
  return seam_n ? tessellate_bezier_patch(v, u) : tessellate_bezier_patch(u, v);
}

int emit_mesh_quad(VEC3 q[4], int a, int b, int transformed) {
  if (visit_mode != VISIT_DRAW) return emit_facet_to_mode(q, 4);
  if (!transformed)
    for (int i = 0; i < 4; ++i) apply_edit_to_point(q[i]);
  if (b == 0) {
    sink_move_to(q[3]);
    if (sink_line_to(q[0])) return 1;
  } else {
    sink_move_to(q[0]);
  }
  if (sink_line_to(q[1]) || sink_line_to(q[2])) return 1;
  if (a == 1 && sink_line_to(q[3])) return 1;
  return 0;
}

int visit_mesh(const POLY_RECORD& r) {
  if (!grid_is_sound(r)) return 0;
  if (r.flags & POLY_SPLINE) {
    if (visit_bezier_mesh(r)) return 1;
    if (!(r.flags & POLY_FRAME)) return 0;
  }
  for (int row = 1; row <= r.n; ++row)
    for (int c = 0; c < r.m; ++c) {
      VEC3 q[4] = {vertex(r, row, c), vertex(r, row, c + 1), vertex(r, row - 1, c + 1), vertex(r, row - 1, c)};
      if (emit_mesh_quad(q, row, c, 0)) return 1;
    }
  if (r.flags & POLY_M_CLOSED)
    for (int row = 0; row < r.n; ++row) {
      VEC3 q[4] = {vertex(r, row, 0), vertex(r, row + 1, 0), vertex(r, row + 1, r.m), vertex(r, row, r.m)};
      if (emit_mesh_quad(q, 1, row, 0)) return 1;
    }
  if (r.flags & POLY_N_CLOSED)
    for (int c = 0; c < r.m; ++c) {
      VEC3 q[4] = {vertex(r, 0, c), vertex(r, 0, c + 1), vertex(r, r.n, c + 1), vertex(r, r.n, c)};
      if (emit_mesh_quad(q, 1, c, 0)) return 1;
    }
  // Closed both ways, the cell between the last row and column and the first
  // ones belongs to neither wrap. Its four edges are drawn by the wrap quads
  // already, so only the facet modes take it.
  if ((r.flags & POLY_M_CLOSED) && (r.flags & POLY_N_CLOSED) && r.n > 0 && r.m > 0 && visit_mode != VISIT_DRAW) {
    VEC3 q[4] = {vertex(r, r.n, r.m), vertex(r, r.n, 0), vertex(r, 0, 0), vertex(r, 0, r.m)};
    if (emit_mesh_quad(q, 1, r.n, 0)) return 1;
  }
  return 0;
}

int visit_bezier_mesh(const POLY_RECORD& r) { return for_each_bezier_patch(r, tessellate_record_patch); }

int visit_bezier_seam_m(const POLY_RECORD& r) { return for_each_seam_m_patch(r, tessellate_record_patch); }

int visit_bezier_seam_n(const POLY_RECORD& r) { return for_each_seam_n_patch(r, tessellate_record_patch); }

int for_each_bezier_patch(const POLY_RECORD& r, BEZIER_PATCH_SINK sink) {
  if (!grid_is_sound(r)) return 0;
  const int wn = r.n / 2, wm = r.m / 2;
  const bool n_closed = r.flags & POLY_N_CLOSED, m_closed = r.flags & POLY_M_CLOSED;
  for (int wi = 0; wi < wn; ++wi)
    for (int wj = 0; wj < wm; ++wj) {
      // A window is taken only where all its rows and columns exist.
      if (2 * wi + 3 > r.n || 2 * wj + 3 > r.m) continue;
      for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) P(k, l) = moved_vertex(r, 2 * wi + k, 2 * wj + l);
      blend_patch_borders(wi > 0 || n_closed, wj > 0 || m_closed, wj < wm - 1 || m_closed, wi < wn - 1 || n_closed);
      if (sink(r, 0)) return 1;
    }
  if (m_closed && for_each_seam_m_patch(r, sink)) return 1;
  if (n_closed && for_each_seam_n_patch(r, sink)) return 1;
  return 0;
}

// Blends the first and last patch rows of a seam window with their inner
// neighbours where the window has a neighbour before or after it.
static void blend_seam_ends(bool before, bool after) {
  for (int l = 0; l < 4; ++l) {
    if (before) P(0, l) = mid(P(0, l), P(1, l));
    if (after) P(3, l) = mid(P(3, l), P(2, l));
  }
}

int for_each_seam_m_patch(const POLY_RECORD& r, BEZIER_PATCH_SINK sink) {
  if (!grid_is_sound(r) || r.m < 1) return 0;
  for (int r0 = 0; r0 + 3 <= r.n; r0 += 2) {
    for (int k = 0; k < 4; ++k) {
      const VEC3 e0 = moved_vertex(r, r0 + k, 0), e1 = moved_vertex(r, r0 + k, 1);
      const VEC3 f0 = moved_vertex(r, r0 + k, r.m), f1 = moved_vertex(r, r0 + k, r.m - 1);
      P(k, 0) = mid(e0, e1);
      P(k, 1) = e0;
      P(k, 2) = f0;
      P(k, 3) = mid(f0, f1);
    }
    blend_seam_ends(r0 > 0, r0 + 3 < r.n);
    if (sink(r, 0)) return 1;
  }
  return 0;
}

int for_each_seam_n_patch(const POLY_RECORD& r, BEZIER_PATCH_SINK sink) {
  if (!grid_is_sound(r) || r.n < 1) return 0;
  for (int c0 = 0; c0 + 3 <= r.m; c0 += 2) {
    for (int k = 0; k < 4; ++k) {
      const VEC3 e1 = moved_vertex(r, 1, c0 + k), e0 = moved_vertex(r, 0, c0 + k);
      const VEC3 f0 = moved_vertex(r, r.n, c0 + k), f1 = moved_vertex(r, r.n - 1, c0 + k);
      P(k, 0) = mid(e1, e0);
      P(k, 1) = e0;
      P(k, 2) = f0;
      P(k, 3) = mid(f0, f1);
    }
    blend_seam_ends(c0 > 0, c0 + 3 < r.m);
    if (sink(r, 1)) return 1;
  }
  return 0;
}

void blend_patch_borders(int before_rows, int before_cols, int after_cols, int after_rows) {
  VEC3 q[4][4];  // the window before any blend
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l) q[k][l] = P(k, l);
  for (int l = 1; l <= 2; ++l) {
    if (before_rows) P(0, l) = mid(q[0][l], q[1][l]);
    if (after_rows) P(3, l) = mid(q[3][l], q[2][l]);
  }
  for (int k = 1; k <= 2; ++k) {
    if (before_cols) P(k, 0) = mid(q[k][0], q[k][1]);
    if (after_cols) P(k, 3) = mid(q[k][3], q[k][2]);
  }
  if (before_rows && before_cols)
    P(0, 0) = mid(mid(q[0][0], q[0][1]), mid(q[1][0], q[1][1]));
  else if (before_rows)
    P(0, 0) = mid(q[0][0], q[1][0]);
  else if (before_cols)
    P(0, 0) = mid(q[0][0], q[0][1]);
  if (before_rows && after_cols)
    P(0, 3) = mid(mid(q[0][3], q[0][2]), mid(q[1][3], q[1][2]));
  else if (before_rows)
    P(0, 3) = mid(q[0][3], q[1][3]);
  else if (after_cols)
    P(0, 3) = mid(q[0][3], q[0][2]);
  if (before_cols && after_rows)
    P(3, 0) = mid(mid(q[2][0], q[2][1]), mid(q[3][0], q[3][1]));
  else if (before_cols)
    P(3, 0) = mid(q[3][0], q[3][1]);
  else if (after_rows)
    P(3, 0) = mid(q[3][0], q[2][0]);
  if (after_cols && after_rows)
    P(3, 3) = mid(mid(q[2][3], q[2][2]), mid(q[3][3], q[3][2]));
  else if (after_cols)
    P(3, 3) = mid(q[3][3], q[3][2]);
  else if (after_rows)
    P(3, 3) = mid(q[3][3], q[2][3]);
}

float bernstein_weight(int i, float t) {
  const double s = 1.0 - t;
  switch (i) {
    case 0: return static_cast<float>(std::pow(s, 3.0));
    case 1: return static_cast<float>(std::pow(s, 2.0) * (t * 3.0));
    case 2: return static_cast<float>(std::pow(static_cast<double>(t), 2.0) * 3.0 * s);
    default: return static_cast<float>(std::pow(static_cast<double>(t), 3.0));
  }
}

// The weights of the four control rows (or columns) at a parameter value.
static void patch_weights(float t, float w[4]) {
  for (int k = 0; k < 4; ++k) w[k] = bernstein_weight(k, t);
}

// The patch point S(s, t) from the 16 control points and the weights of s
// and of t.
static VEC3 patch_point(const float ws[4], const float wt[4]) {
  VEC3 out{};
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l) {
      const double w = static_cast<double>(ws[k]) * static_cast<double>(wt[l]);
      VEC3 term;
      scale_vec3(term, P(k, l), w);
      add_to_vec3(out, term);
    }
  return out;
}

// Each grid corner is evaluated once: the row at s0 is the previous row at
// s1, and the weights of every t are computed once per patch.
int tessellate_bezier_patch(float a, float b) {
  // Step counts are whole numbers; a value out of range is not converted.
  const float sa = patch_steps(a), sb = patch_steps(b);
  const int steps_a = static_cast<int>(sa), steps_b = static_cast<int>(sb);
  if (steps_a < 1 || steps_b < 1) return 0;
  static float wt[POLY_MAX_STEPS + 1][4];
  static VEC3 rows[2][POLY_MAX_STEPS + 1];
  for (int j = 0; j <= steps_b; ++j) patch_weights(static_cast<float>(j) / sb, wt[j]);
  float ws[4];
  patch_weights(0.0f / sa, ws);
  for (int j = 0; j <= steps_b; ++j) rows[0][j] = patch_point(ws, wt[j]);
  for (int i = 1; i <= steps_a; ++i) {
    const VEC3* row0 = rows[(i - 1) & 1];  // at s0 = (i - 1) / A
    VEC3* row1 = rows[i & 1];              // at s1 = i / A
    patch_weights(static_cast<float>(i) / sa, ws);
    for (int j = 0; j <= steps_b; ++j) row1[j] = patch_point(ws, wt[j]);
    for (int j = 1; j <= steps_b; ++j) {
      VEC3 q[4] = {row1[j - 1], row1[j], row0[j], row0[j - 1]};
      if (emit_mesh_quad(q, i, j - 1, 1)) return 1;
    }
  }
  return 0;
}
