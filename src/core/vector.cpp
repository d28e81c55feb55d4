// Vector and angle arithmetic.
#include "core/vector.h"

#include <cmath>

VEC3& add_vec3(VEC3& out, const VEC3& a, const VEC3& b) {
  out = VEC3{a.x + b.x, a.y + b.y, a.z + b.z};
  return out;
}

VEC3& subtract_vec3(VEC3& out, const VEC3& a, const VEC3& b) {
  out = VEC3{a.x - b.x, a.y - b.y, a.z - b.z};
  return out;
}

VEC3& multiply_vec3(VEC3& out, const VEC3& a, const VEC3& b) {
  out = VEC3{a.x * b.x, a.y * b.y, a.z * b.z};
  return out;
}

VEC3& scale_vec3(VEC3& out, const VEC3& v, double s) {
  out = VEC3{v.x * s, v.y * s, v.z * s};
  return out;
}

VEC3& vec3_mul_scalar(VEC3& out, double s, const VEC3& v) { return scale_vec3(out, v, s); }

VEC3& divide_vec3(VEC3& out, const VEC3& v, double s) {
  if (s == 0.0) s = 5e-10;
  out = VEC3{v.x / s, v.y / s, v.z / s};
  return out;
}

VEC3& add_to_vec3(VEC3& a, const VEC3& b) { return add_vec3(a, a, b); }

VEC3& subtract_from_vec3(VEC3& a, const VEC3& b) { return subtract_vec3(a, a, b); }

VEC3& scale_vec3_in_place(VEC3& a, double s) { return scale_vec3(a, a, s); }

VEC3& cross_vec3(VEC3& out, const VEC3& a, const VEC3& b) {
  out = VEC3{a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
  return out;
}

double get_vec3_length(const VEC3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

VEC3& rotate_xy_by_cos_sin(VEC3& p, double c, double s) {
  const double x = p.x * c - p.y * s;
  const double y = p.x * s + p.y * c;
  p.x = x;
  p.y = y;
  return p;
}

int get_min_int(int a, int b) { return a < b ? a : b; }

int get_max_int(int a, int b) { return a > b ? a : b; }

double convert_deg_to_rad(double degrees) { return degrees * KVX_PI / 180.0; }

double normalize_degrees(double x) {
  if (std::isnan(x)) return 0.0;
  if (std::isinf(x)) return x > 0 ? 360.0 : 0.0;
  // Far outside the range, step by whole turns at once. fmod is exact, so the
  // result is what repeated steps would give wherever those steps are exact.
  if (x > 3600.0 || x < -3600.0) {
    const double r = std::fmod(x, 360.0);  // same sign as x, |r| < 360
    if (x > 0) return r == 0.0 ? 360.0 : r;
    return r == 0.0 ? 0.0 : r + 360.0;
  }
  while (x > 360.0) x -= 360.0;
  while (x < 0.0) x += 360.0;
  return x;
}
