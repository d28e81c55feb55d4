// Vector and angle arithmetic.
#include "core/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/view.h"

namespace {

// Checks one component at a time with non-fatal expectations, so a wrong vector reports each bad
// component. The tolerance is absolute: the 1e-9 default suits values of a few units, and tests
// with huge results pass their own.
void expect_vec(const VEC3& v, double x, double y, double z, double tolerance = 1e-9) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// Positive multiples of 360 end at 360 but negative ones at 0, as if whole turns were taken off
// only while above 360 and added only while below 0: 3601 gives 1, -725 gives 355. Infinities end
// at the matching limit and NaN at 0.
TEST(NormalizeDegrees, StepwiseRuleAndEveryInputEnds) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in, out;
  } cases[] = {
      {360, 360},        {720, 360},   {360.5, 0.5},  {-360, 0},    {-0.5, 359.5},
      {0, 0},            {725, 5},     {-725, 355},   {3600, 360},  {3601, 1},
      {36000, 360},      {-36000, 0},  {36001.5, 1.5}, {-36000.5, 359.5},
      {inf, 360},        {-inf, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(normalize_degrees(c.in), c.out) << c.in;
  EXPECT_EQ(normalize_degrees(std::nan("")), 0.0);
  for (double big : {1e300, -1e300, std::numeric_limits<double>::max(), 1e17 + 0.5}) {
    const double r = normalize_degrees(big);
    EXPECT_TRUE(r >= 0.0 && r <= 360.0) << big;
  }
  for (double x = -1e6; x < 1e6; x += 977.25) {
    const double r = normalize_degrees(x);
    EXPECT_TRUE(r >= 0.0 && r <= 360.0) << x;
    // The remainder is near 0 when r and x differ by whole turns, so either 0 or 360 passes for a
    // full circle.
    EXPECT_NEAR(std::remainder(r - x, 360.0), 0.0, 1e-6) << x;
  }
}

TEST(VectorOps, ArithmeticAndNesting) {
  VEC3 out, a{1, 2, 3}, b{4, -5, 6};
  expect_vec(add_vec3(out, a, b), 5, -3, 9);
  expect_vec(subtract_vec3(out, a, b), -3, 7, -3);
  expect_vec(multiply_vec3(out, a, b), 4, -10, 18);
  expect_vec(scale_vec3(out, a, 2), 2, 4, 6);
  expect_vec(vec3_mul_scalar(out, -1, a), -1, -2, -3);
  expect_vec(cross_vec3(out, VEC3{1, 0, 0}, VEC3{0, 1, 0}), 0, 0, 1);
  expect_vec(cross_vec3(out, a, b), 2 * 6 - (-5) * 3, 3 * 4 - 6 * 1, 1 * (-5) - 4 * 2);
  EXPECT_DOUBLE_EQ(get_vec3_length(VEC3{3, 4, 12}), 13);
  VEC3 c = a;
  // Each call's result feeds the next: c becomes (5, -3, 9), then (4, -5, 6), then half of that.
  expect_vec(scale_vec3_in_place(subtract_from_vec3(add_to_vec3(c, b), a), 0.5), 2, -2.5, 3);
  VEC3 m;
  expect_vec(divide_vec3(m, add_vec3(out, a, b), 2), 2.5, -1.5, 4.5);
  VEC3 zero[3];
  expect_vec(zero[2], 0, 0, 0);
  EXPECT_EQ(get_min_int(3, 3), 3);
  EXPECT_EQ(get_max_int(3, 3), 3);
  EXPECT_EQ(get_min_int(-2, 5), -2);
  EXPECT_EQ(get_max_int(-2, 5), 5);
  EXPECT_DOUBLE_EQ(convert_deg_to_rad(180), 3.141592653589793);
  VEC3 p{2, 1, 7};
  expect_vec(rotate_xy_by_cos_sin(p, 0, 1), -1, 2, 7);
}

// A zero divisor of either sign acts like +5e-10, so 1 gives 2e9 and the sign of zero is ignored.
// A tiny nonzero divisor is used as it is.
TEST(VectorOps, DivideByZeroEitherSign) {
  VEC3 out;
  expect_vec(divide_vec3(out, VEC3{1, 0, -1}, 0.0), 2e9, 0, -2e9, 1e-3);
  expect_vec(divide_vec3(out, VEC3{1, 0, -1}, -0.0), 2e9, 0, -2e9, 1e-3);
  expect_vec(divide_vec3(out, VEC3{1, 0, -1}, 1e-300), 1e300, 0, -1e300, 1e288);
}

// The view-plane functions take no view argument and depend on the global current_view, so it is
// set for each test and put back afterwards.
class ViewPlane : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = current_view;
    set_view_type(current_view, VIEW_TOP);
  }
  void TearDown() override { current_view = saved_; }
  Graph_Win saved_;
};

TEST_F(ViewPlane, TopViewAxes) {
  expect_vec(current_view.right_axis, 1, 0, 0);
  expect_vec(current_view.up_axis, 0, 0, 1);
}

// Angles run from right towards up within one turn, so straight down is 3/2 pi, not a negative
// angle. Depth (y) is ignored, and coincident points give 0.
TEST_F(ViewPlane, AnglesFromTheRightAxis) {
  const VEC3 a{1, 5, 1};
  const struct {
    VEC3 b;
    double angle;
  } cases[] = {
      {{1, 5, 1}, 0},                     {{3, 0, 1}, 0},
      {{1, 9, 3}, KVX_PI / 2},            {{-1, 5, 1}, KVX_PI},
      {{1, 5, -4}, 3 * KVX_PI / 2},       {{2, 5, 2}, KVX_PI / 4},
      {{2, 5, 0}, 7 * KVX_PI / 4},
  };
  for (const auto& c : cases) EXPECT_NEAR(get_view_plane_angle(a, c.b), c.angle, 1e-5);
}

TEST_F(ViewPlane, RotateAboutTheCentre) {
  VEC3 p{3, 7, 1};
  rotate_in_view_plane(VEC3{1, 2, 1}, p, 0.0);
  expect_vec(p, 3, 7, 1);
  rotate_in_view_plane(VEC3{1, 2, 1}, p, KVX_PI / 2);
  expect_vec(p, 1, 7, 3);  // +x turned to +z, y kept
  rotate_in_view_plane(VEC3{1, 2, 1}, p, KVX_PI / 2);
  expect_vec(p, -1, 7, 1);
}

// The third argument is a direction, not a second point, and need not have unit length.
TEST_F(ViewPlane, MirrorAcrossALine) {
  const VEC3 base{1, 0, 1}, diagonal{1, 0, 1};
  VEC3 on_line{4, 2, 4};
  mirror_in_view_plane(base, on_line, diagonal);
  expect_vec(on_line, 4, 2, 4);
  VEC3 p{3, -2, 1};
  mirror_in_view_plane(base, p, diagonal);
  expect_vec(p, 1, -2, 3);  // across x = z, depth kept
  mirror_in_view_plane(base, p, diagonal);
  expect_vec(p, 3, -2, 1);
  VEC3 q{5, 1, 2};
  mirror_in_view_plane(base, q, VEC3{-1, 0, 0});  // the line z = 1
  expect_vec(q, 5, 1, 0);
}

}  // namespace
