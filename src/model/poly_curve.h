#pragma once
// Helpers shared by the polyline-family visitors: the B-spline spans of a
// polyline record and the step counts the drawing code uses.
#include "model/poly.h"
#include "model/visitors.h"

// A record's step count brought into 1 ... POLY_MAX_STEPS.
int poly_steps(int32_t value);

// The curve is the B-spline form: spline flag and more than 3 vertices.
bool poly_is_spline(const POLY_RECORD& r);
int spline_span_count(const POLY_RECORD& r);
// The four control points of span 0 ... spline_span_count - 1 (mirrored end
// points of an open curve included).
void spline_span_points(const POLY_RECORD& r, int span, VEC3 p[4]);

// Coefficients of one span, per axis: ((a3 t + a2) t + a1) t + a0.
struct SPLINE_SPAN {
  double a3[3], a2[3], a1[3], a0[3];
  void set(const VEC3 p[4]);
  VEC3 at(double t) const;
};

// Calls fn(sample) for the R + 1 samples of every span in order (the control
// points through the pending edit when `transformed`); stops when fn returns
// false. True when every sample was visited.
template <typename FN>
bool for_each_spline_sample(const POLY_RECORD& r, bool transformed, FN fn) {
  const int steps = poly_steps(r.resolution);
  const int spans = spline_span_count(r);
  for (int span = 0; span < spans; ++span) {
    VEC3 p[4];
    spline_span_points(r, span, p);
    if (transformed)
      for (VEC3& q : p) apply_edit_to_point(q);
    SPLINE_SPAN s;
    s.set(p);
    for (int i = 0; i <= steps; ++i)
      if (!fn(s.at(static_cast<double>(i) / steps))) return false;
  }
  return true;
}
