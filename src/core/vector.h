#pragma once
// Points and directions: three doubles. Stored angles are degrees; sine,
// cosine and arc tangent take radians. Results go through an out-reference
// that is also returned, so calls nest.

struct VEC3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

constexpr double KVX_PI = 3.141592653589793;
// Radians to degrees as the program has always done it (not 180 / pi).
constexpr double RAD_TO_DEG = 57.2958;

VEC3& add_vec3(VEC3& out, const VEC3& a, const VEC3& b);
VEC3& subtract_vec3(VEC3& out, const VEC3& a, const VEC3& b);
VEC3& multiply_vec3(VEC3& out, const VEC3& a, const VEC3& b);  // component product
VEC3& scale_vec3(VEC3& out, const VEC3& v, double s);
VEC3& vec3_mul_scalar(VEC3& out, double s, const VEC3& v);
// A divisor of 0.0 (either sign) is taken as 5e-10.
VEC3& divide_vec3(VEC3& out, const VEC3& v, double s);
VEC3& add_to_vec3(VEC3& a, const VEC3& b);
VEC3& subtract_from_vec3(VEC3& a, const VEC3& b);
VEC3& scale_vec3_in_place(VEC3& a, double s);
VEC3& cross_vec3(VEC3& out, const VEC3& a, const VEC3& b);
double get_vec3_length(const VEC3& v);
// x' = x c - y s, y' = x s + y c; z kept.
VEC3& rotate_xy_by_cos_sin(VEC3& p, double c, double s);

int get_min_int(int a, int b);
int get_max_int(int a, int b);
double convert_deg_to_rad(double degrees);
// Into 0..360 by steps of 360 (360 stays 360, -360 gives 0).
double normalize_degrees(double angle);
