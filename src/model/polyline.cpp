// Polylines: the straight path through the vertices or the uniform cubic
// B-spline they control, open or closed; how it is drawn, how long it is and
// where the point at a distance along it lies.
#include <cmath>

#include "model/geometry_sink.h"
#include "model/poly.h"
#include "model/poly_curve.h"
#include "model/visitors.h"
#include "core/vector.h"

int poly_steps(int32_t value) {
  if (value < 1) return 1;
  if (value > POLY_MAX_STEPS) return POLY_MAX_STEPS;
  return value;
}

bool poly_is_spline(const POLY_RECORD& r) { return (r.flags & POLY_SPLINE) && r.count > 3; }

int spline_span_count(const POLY_RECORD& r) { return (r.flags & POLY_CLOSED) ? r.count : r.count - 1; }

void spline_span_points(const POLY_RECORD& r, int span, VEC3 p[4]) {
  const VEC3* v = r.vertices;
  const int n = r.count;
  if (r.flags & POLY_CLOSED) {
    // Spans k = 1 ... N; span s here is k = s + 1.
    for (int j = 0; j < 4; ++j) p[j] = v[(span + j) % n];
    return;
  }
  const int k = span;
  if (k == 0) {
    // Mirrored start point: V[0] + (V[0] - V[1]).
    subtract_vec3(p[0], v[0], v[1]);
    add_to_vec3(p[0], v[0]);
  } else {
    p[0] = v[k - 1];
  }
  p[1] = v[k];
  p[2] = v[k + 1];
  if (k == n - 2) {
    subtract_vec3(p[3], v[n - 1], v[n - 2]);
    add_to_vec3(p[3], v[n - 1]);
  } else {
    p[3] = v[k + 2];
  }
}

void SPLINE_SPAN::set(const VEC3 p[4]) {
  const double* c[4] = {&p[0].x, &p[1].x, &p[2].x, &p[3].x};
  for (int axis = 0; axis < 3; ++axis) {
    const double p0 = c[0][axis], p1 = c[1][axis], p2 = c[2][axis], p3 = c[3][axis];
    a3[axis] = (-p0 + 3 * (p1 - p2) + p3) / 6;
    a2[axis] = (p0 - 2 * p1 + p2) / 2;
    a1[axis] = (p2 - p0) / 2;
    a0[axis] = (p0 + 4 * p1 + p2) / 6;
  }
}

VEC3 SPLINE_SPAN::at(double t) const {
  double out[3];
  for (int axis = 0; axis < 3; ++axis) out[axis] = ((a3[axis] * t + a2[axis]) * t + a1[axis]) * t + a0[axis];
  return VEC3{out[0], out[1], out[2]};
}

double point_distance(const VEC3& a, const VEC3& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int visit_polyline(const POLY_RECORD& record) {
  if (visit_mode != VISIT_DRAW) return 0;
  if (!record.vertices || record.count < 1) return 0;
  if (poly_is_spline(record)) {
    bool first = true;
    const bool stopped = !for_each_spline_sample(record, true, [&](const VEC3& s) {
      if (first) {
        sink_move_to(s);
        first = false;
        return true;
      }
      return sink_line_to(s) == 0;
    });
    if (stopped) return 1;
    if (!(record.flags & POLY_FRAME)) return 0;
  }
  VEC3 p = record.vertices[0];
  apply_edit_to_point(p);
  const VEC3 start = p;
  sink_move_to(p);
  for (int i = 1; i < record.count; ++i) {
    p = record.vertices[i];
    apply_edit_to_point(p);
    if (sink_line_to(p)) return 1;
  }
  if ((record.flags & POLY_CLOSED) && sink_line_to(start)) return 1;
  return 0;
}

double measure_poly_length(const POLY_RECORD& record) {
  if (!record.vertices || record.count < 2) return 0.0;
  long double sum = 0.0L;
  if (poly_is_spline(record)) {
    bool first = true;
    VEC3 prev{};
    for_each_spline_sample(record, false, [&](const VEC3& s) {
      if (!first) sum += point_distance(prev, s);
      first = false;
      prev = s;
      return true;
    });
    return static_cast<double>(sum);
  }
  const VEC3* v = record.vertices;
  for (int i = 1; i < record.count; ++i) sum += point_distance(v[i - 1], v[i]);
  if (record.flags & POLY_CLOSED) sum += point_distance(v[record.count - 1], v[0]);
  return static_cast<double>(sum);
}

// out = prev + (next - prev) * (d / L); a segment of length 0 is its point.
static void interpolate(VEC3& out, const VEC3& prev, const VEC3& next, double d, double length) {
  if (length == 0.0) {
    out = prev;
    return;
  }
  VEC3 diff = next;
  subtract_from_vec3(diff, prev);
  VEC3 scaled;
  scale_vec3(scaled, diff, d / length);
  add_vec3(out, scaled, prev);
}

void get_point_at_distance(const POLY_RECORD& record, VEC3& out, double d) {
  if (!record.vertices || record.count < 1) {
    out = VEC3{};
    return;
  }
  if (poly_is_spline(record)) {
    bool first = true, done = false;
    VEC3 prev{};
    for_each_spline_sample(record, false, [&](const VEC3& s) {
      if (first) {
        first = false;
        prev = s;
        return true;
      }
      const double length = point_distance(prev, s);
      if (d > length) {
        d -= length;
        prev = s;
        return true;
      }
      interpolate(out, prev, s, d, length);
      done = true;
      return false;
    });
    if (!done) out = prev;
    return;
  }
  const VEC3* v = record.vertices;
  VEC3 prev = v[0];
  for (int i = 1; i < record.count; ++i) {
    const double length = point_distance(prev, v[i]);
    if (d > length) {
      d -= length;
      prev = v[i];
      continue;
    }
    interpolate(out, prev, v[i], d, length);
    return;
  }
  if (record.flags & POLY_CLOSED) {
    const double length = point_distance(prev, v[0]);
    if (d > length)
      out = v[0];
    else
      interpolate(out, prev, v[0], d, length);
    return;
  }
  out = v[record.count - 1];
}

VEC3 path_array_step(const POLY_RECORD& path, double length, int k, int count) {
  VEC3 from, to, step;
  get_point_at_distance(path, from, (k - 1) * length / count);
  get_point_at_distance(path, to, k * length / count);
  subtract_vec3(step, to, from);
  return step;
}
