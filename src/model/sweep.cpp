// Sweep surfaces of a polyline record: the extrusion along a vector, the cone
// sweep to an apex and the revolution about an axis. The surface is rebuilt
// from the record's curve on every visit.
#include <cmath>

#include "model/geometry_sink.h"
#include "model/poly.h"
#include "model/poly_curve.h"
#include "model/visitors.h"
#include "core/vector.h"

namespace {

// The pieces (P, Q) the curve is cut into, in order: its straight segments
// (and the closing one of a closed curve), or n equal lengths of its spline.
// The ends of the spline's pieces are found once per visit (each costs a walk
// over the sampled curve) and kept for every ring of a revolution.
struct PIECES {
  const POLY_RECORD& r;
  bool spline;
  int count;

  explicit PIECES(const POLY_RECORD& record) : r(record), spline(poly_is_spline(record)) {
    if (!spline) {
      count = r.count - 1 + ((r.flags & POLY_CLOSED) ? 1 : 0);
      return;
    }
    count = poly_steps(r.n);
    const double length = measure_poly_length(r);
    for (int j = 0; j <= count; ++j) {
      get_point_at_distance(r, spline_points[j], static_cast<double>(j) / count * length);
      apply_edit_to_point(spline_points[j]);
    }
  }

  // The closing piece of a closed straight curve.
  bool closing(int j) const { return !spline && j == r.count - 1; }

  // Piece j = 0 ... count - 1.
  void get(int j, VEC3& p, VEC3& q) const {
    if (spline) {
      p = spline_points[j];
      q = spline_points[j + 1];
      return;
    }
    p = r.vertices[j];
    q = r.vertices[closing(j) ? 0 : j + 1];
    apply_edit_to_point(p);
    apply_edit_to_point(q);
  }

  static VEC3 spline_points[POLY_MAX_STEPS + 1];
};

VEC3 PIECES::spline_points[POLY_MAX_STEPS + 1];

bool drawing() { return visit_mode == VISIT_DRAW; }

// Draws a - b; true when line_to reported a hit or a stop.
bool draw_segment(const VEC3& a, const VEC3& b) {
  sink_move_to(a);
  return sink_line_to(b) != 0;
}

// Each angle to degrees with the rounded factor, into 0 ... 360, and back.
double axis_angle(double radians) {
  double deg = radians * 57.2958;
  if (deg < 0.0) deg += 360.0;
  if (deg > 360.0) deg -= 360.0;
  return deg * KVX_PI / 180.0;
}

void turn(double& u, double& w, double c, double s) {
  const double nu = u * c - w * s;
  const double nw = u * s + w * c;
  u = nu;
  w = nw;
}

}  // namespace

int visit_extrude(const POLY_RECORD& record) {
  VEC3 a = record.point_a, b = record.point_b;
  apply_edit_to_point(a);
  apply_edit_to_point(b);
  VEC3 d;
  subtract_vec3(d, b, a);
  if (drawing()) {
    if (draw_segment(a, b)) return 1;
    if (visit_polyline(record)) return 1;
  }
  PIECES pieces(record);
  for (int j = 0; j < pieces.count; ++j) {
    VEC3 c[4];
    pieces.get(j, c[0], c[1]);
    add_vec3(c[2], c[1], d);
    add_vec3(c[3], c[0], d);
    if (!drawing()) {
      emit_facet_to_mode(c, 4);
      continue;
    }
    if (pieces.closing(j)) {
      // Its side edges are drawn already.
      if (draw_segment(c[0], c[1]) || draw_segment(c[3], c[2])) return 1;
      continue;
    }
    if (j == 0) {
      if (draw_segment(c[0], c[3])) return 1;
    } else {
      sink_move_to(c[3]);
    }
    if (sink_line_to(c[2]) || sink_line_to(c[1]) || sink_line_to(c[0])) return 1;
  }
  return 0;
}

int visit_cone_sweep(const POLY_RECORD& record) {
  if (drawing() && visit_polyline(record)) return 1;
  VEC3 apex = record.point_a;
  apply_edit_to_point(apex);
  PIECES pieces(record);
  for (int j = 0; j < pieces.count; ++j) {
    VEC3 p, q;
    pieces.get(j, p, q);
    if (!drawing()) {
      const VEC3 c[3] = {apex, q, p};
      emit_facet_to_mode(c, 3);
      continue;
    }
    if (pieces.closing(j)) continue;
    if (pieces.spline) {
      if (draw_segment(p, q) || sink_line_to(apex)) return 1;
    } else {
      if (draw_segment(q, apex)) return 1;
    }
    if (j == 0 && sink_line_to(p)) return 1;
  }
  return 0;
}

void rotate_about_axis(const AXIS_FRAME& f, VEC3& p, double theta) {
  subtract_from_vec3(p, f.origin);
  turn(p.x, p.y, f.c3, f.s3);
  turn(p.x, p.z, f.c2, f.s2);
  turn(p.y, p.z, std::cos(theta), std::sin(theta));
  turn(p.x, p.z, f.c0, f.s0);
  turn(p.x, p.y, f.c1, f.s1);
  add_to_vec3(p, f.origin);
}

int visit_revolution(const POLY_RECORD& record) {
  if (drawing() && visit_polyline(record)) return 1;
  VEC3 a = record.point_a, b = record.point_b;
  apply_edit_to_point(a);
  apply_edit_to_point(b);
  VEC3 d;
  subtract_vec3(d, b, a);
  if (drawing() && draw_segment(a, b)) return 1;

  const double heading = (d.x == 0.0 && d.y == 0.0) ? 0.0 : std::atan2(d.y, d.x);
  const double elevation = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
  const double a1 = axis_angle(heading), a2 = axis_angle(elevation);
  AXIS_FRAME frame{std::cos(a2),  std::sin(a2),  std::cos(a1), std::sin(a1), std::cos(-a2),
                   std::sin(-a2), std::cos(-a1), std::sin(-a1), a};

  const int steps = poly_steps(record.m);
  const double delta = record.angle * KVX_PI / 180.0 / steps;
  double theta = delta;
  PIECES pieces(record);
  for (int k = 1; k <= steps; ++k) {
    for (int j = 0; j < pieces.count; ++j) {
      VEC3 p, q;
      pieces.get(j, p, q);
      VEC3 c[4] = {p, q, q, p};
      rotate_about_axis(frame, c[0], theta);
      rotate_about_axis(frame, c[1], theta);
      rotate_about_axis(frame, c[2], theta - delta);
      rotate_about_axis(frame, c[3], theta - delta);
      if (!drawing()) {
        emit_facet_to_mode(c, 4);
        continue;
      }
      if (j == 0) {
        if (draw_segment(c[3], c[0])) return 1;
      } else {
        sink_move_to(c[0]);
      }
      if (sink_line_to(c[1]) || sink_line_to(c[2])) return 1;
      if (k == 1 && sink_line_to(c[3])) return 1;
    }
    theta += delta;
  }
  return 0;
}
