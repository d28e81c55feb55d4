// The viewport record: setters and their limits, the view types, the camera
// and the mappings world -> screen -> world for every view type.
#include "shell/viewport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/graphics.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "viewport_screen.h"

namespace {

// A 640x480 screen; a full-screen FRONT view of AREA 10 like the first view.
class ViewportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewport_screen();
    v = Graph_Win();
    set_screen_rect(v, 0, 0, 639, 479);
    set_view_type(v, VIEW_FRONT);
    v.UP = VEC3{0, 1, 0};
    set_camera(v, VEC3{0, 4, -10}, VEC3{0, 0, 0});
    set_fov(v, 45);
  }
  void TearDown() override { closegraph(); }
  Graph_Win v;
};

void expect_vec(const VEC3& got, const VEC3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.z, want.z, 1e-9);
}

// The plane edits turn in: a flat view's own axes; in the 3D view the world
// axis nearest the direction toward the camera as W, whatever flat view the
// viewport showed before, U the screen's right laid into that plane (so a
// camera upside down has U along -x) and V = U x W; with no camera direction
// the stored axes.
TEST_F(ViewportTest, PlaneOfTheThreeDViewFacesTheCamera) {
  const struct {
    VEC3 cam, up, w, u;
  } cases[] = {
      {{0, 4, -10}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
      {{0, 4, -10}, {0, -1, 0}, {0, 0, -1}, {-1, 0, 0}},
      {{3, 25, -4}, {0, 1, 0}, {0, 1, 0}, {0.8, 0, 0.6}},
      {{-20, 5, 6}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},
      {{1, 2, 30}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
  };
  for (const auto& c : cases) {
    set_view_type(v, VIEW_RIGHT);
    v.UP = c.up;
    set_camera(v, c.cam, VEC3{0, 0, 0});
    set_view_type(v, VIEW_3D);
    const VIEW_PLANE p = view_plane_axes(v);
    expect_vec(p.W, c.w);
    expect_vec(p.U, c.u);
    VEC3 uxw;
    cross_vec3(uxw, p.U, p.W);
    expect_vec(p.V, uxw);
    // U points right on the screen: a point along U lies right of the origin.
    PROJECTED_POINT o{}, a{};
    project_point_to(v, VEC3{0, 0, 0}, o);
    project_point_to(v, p.U, a);
    EXPECT_GT(-a.cam.x / a.cam.z, -o.cam.x / o.cam.z);
  }
  set_view_type(v, VIEW_FRONT);
  const VIEW_PLANE flat = view_plane_axes(v);
  expect_vec(flat.U, v.right_axis);
  expect_vec(flat.W, v.depth_axis);
  set_camera(v, VEC3{1, 1, 1}, VEC3{1, 1, 1});
  set_view_type(v, VIEW_3D);
  const VIEW_PLANE kept = view_plane_axes(v);
  expect_vec(kept.U, v.right_axis);
  expect_vec(kept.V, v.up_axis);
}

// In a WORLD view the plane's U is the screen's right and V its up, also
// pitched past 90 degrees, so a turn of 90 takes a point from the right of
// the centre to above it.
TEST_F(ViewportTest, PlaneOfAWorldViewIsTurnedByItsHeading) {
  const struct {
    int type;
    double heading, pitch;
  } cases[] = {{VIEW_TOP, 30, 0}, {VIEW_FRONT, 135, 20}, {VIEW_RIGHT, 300, 120}, {VIEW_BACK, 0, 250}};
  const Graph_Win saved = current_view;
  for (const auto& c : cases) {
    set_view_type(v, c.type);
    v.WORLD = 1;
    set_heading(v, c.heading);
    set_pitch(v, c.pitch);
    const VIEW_PLANE p = view_plane_axes(v);
    VEC3 uxw;
    cross_vec3(uxw, p.U, p.W);
    expect_vec(p.V, uxw);
    project_point(v, p.U);
    EXPECT_GT(v.last_screen_x, v.centre_x);
    EXPECT_NEAR(v.last_screen_y, v.centre_y, 1e-9);
    current_view = v;
    VEC3 q = p.U;
    rotate_in_view_plane(VEC3{0, 0, 0}, q, KVX_PI / 2);
    project_point(v, q);
    EXPECT_NEAR(v.last_screen_x, v.centre_x, 1e-9);
    EXPECT_LT(v.last_screen_y, v.centre_y);
  }
  current_view = saved;
}

TEST_F(ViewportTest, ConstructionDefaults) {
  Graph_Win w;
  EXPECT_EQ(w.VIEW, VIEW_TOP);
  EXPECT_EQ(w.CENTER + w.GRID + w.AXIS + w.TEXT, 4);
  EXPECT_EQ(w.SNAP + w.CAMERA + w.COORDINATES + w.WORLD + w.visible + w.camera_defined, 0);
  EXPECT_EQ(w.axis_numbers[0] * 100 + w.axis_numbers[1] * 10 + w.axis_numbers[2], 123);
  EXPECT_DOUBLE_EQ(w.AREA, 10.0);
  EXPECT_DOUBLE_EQ(w.scale, 23.9);
  EXPECT_DOUBLE_EQ(w.half_width, 638.0 / 478.0 * 10.0);
  EXPECT_EQ(w.extents_valid, 0);
  EXPECT_GT(w.extent_min_x, 1e308);
  EXPECT_LT(w.extent_max_y, -1e308);
  EXPECT_DOUBLE_EQ(w.cos_pitch, 1.0);
  EXPECT_DOUBLE_EQ(w.camera_angle_terms[0], -1.0);
  EXPECT_DOUBLE_EQ(w.camera_angle_terms[2], 1.0);
}

TEST_F(ViewportTest, ScreenRectClampsAndDerives) {
  set_screen_rect(v, 700, 500, -5, -3);
  EXPECT_EQ(v.screen_xmin, 0);
  EXPECT_EQ(v.screen_ymin, 0);
  EXPECT_EQ(v.screen_xmax, 639);
  EXPECT_EQ(v.screen_ymax, 479);
  set_screen_rect(v, 300, 200, 100, 101);
  EXPECT_EQ(v.half_width_px, 100);
  EXPECT_EQ(v.half_height_px, 49);
  EXPECT_EQ(v.centre_x, 200);
  EXPECT_EQ(v.centre_y, 150);
  EXPECT_DOUBLE_EQ(v.AREA, 10.0);  // the world size stays
  EXPECT_DOUBLE_EQ(v.scale, 4.9);
  EXPECT_EQ(v.visible, 1);
}

TEST_F(ViewportTest, SetterLimits) {
  set_grid_x(v, 0);
  set_snap_y(v, -3);
  set_area(v, 0);
  EXPECT_EQ(v.GRIDX, 1e-06);
  EXPECT_EQ(v.SNAPY, 1e-06);
  EXPECT_EQ(v.AREA, 1e-14);
  set_pitch(v, -30);
  set_heading(v, 720);
  EXPECT_DOUBLE_EQ(v.PITCH, 330);
  EXPECT_DOUBLE_EQ(v.HEADING, 360);
  EXPECT_NEAR(v.sin_pitch, -0.5, 1e-12);
  set_fov(v, 405);
  EXPECT_DOUBLE_EQ(v.FOV, 45);
  EXPECT_NEAR(v.perspective_factor, 1 / std::tan(22.5 * KVX_PI / 180), 1e-12);
}

// An area beyond any number (1e400 typed reads as infinity) or too large for
// the derived half width is held at the largest area: the scale never
// becomes 0, so a pick still unprojects to a finite point.
TEST_F(ViewportTest, AreaStaysFiniteSoTheScaleNeverVanishes) {
  const double cases[] = {INFINITY, std::strtod("1e400", nullptr), DBL_MAX, 1e301};
  for (double area : cases) {
    set_area(v, area);
    EXPECT_EQ(v.AREA, MAX_AREA) << area;
    EXPECT_GT(v.scale, 0.0) << area;
    EXPECT_TRUE(std::isfinite(v.half_width)) << area;
    unproject_screen_point(v, 100, 100);
    EXPECT_TRUE(std::isfinite(v.last_unprojected_point.x)) << area;
    EXPECT_TRUE(std::isfinite(v.last_unprojected_point.y)) << area;
  }
  set_area(v, 1e299);  // large but inside: kept
  EXPECT_EQ(v.AREA, 1e299);
}

// A field of view at or beyond 0 or 180 degrees has no perspective; it is
// held inside the range where 1 / tan(FOV / 2) is finite and positive.
TEST_F(ViewportTest, FieldOfViewHeldInsideTheProjectableRange) {
  const double cases[] = {0.0, -0.0, 180.0, 200.0, 360.0, 1e-300, 179.9999999, NAN};
  for (double fov : cases) {
    set_fov(v, fov);
    EXPECT_GT(v.FOV, 0.0) << fov;
    EXPECT_LT(v.FOV, 180.0) << fov;
    EXPECT_TRUE(std::isfinite(v.perspective_factor)) << fov;
    EXPECT_GT(v.perspective_factor, 0.0) << fov;
  }
  set_fov(v, 0);
  EXPECT_EQ(v.FOV, MIN_FOV);
  set_fov(v, 180);
  EXPECT_EQ(v.FOV, MAX_FOV);
  // A stored record may hold FOV 180 and an infinite factor: still finite.
  set_view_type(v, VIEW_3D);
  v.FOV = 180;
  v.perspective_factor = INFINITY;
  project_point(v, VEC3{1, 1, 1});
  EXPECT_TRUE(std::isfinite(v.camera_space_point.x));
  EXPECT_TRUE(std::isfinite(v.camera_space_point.y));
}

TEST_F(ViewportTest, FrontViewProjectsTheDocumentedPoint) {
  project_point(v, VEC3{1, 2, 5});
  EXPECT_NEAR(v.last_screen_x, 342.9, 1e-9);
  EXPECT_NEAR(v.last_screen_y, 191.2, 1e-9);
}

TEST_F(ViewportTest, WorldPitch90) {
  v.WORLD = 1;
  set_pitch(v, 90);
  set_heading(v, 0);
  project_point(v, VEC3{0, 0, 1});
  EXPECT_NEAR(v.last_screen_x, v.centre_x, 1e-9);
  EXPECT_NEAR(v.last_screen_y, v.centre_y + v.scale, 1e-9);
  project_point(v, VEC3{1, 0, 0});
  EXPECT_NEAR(v.last_screen_x, v.centre_x + v.scale, 1e-9);
  EXPECT_NEAR(v.last_screen_y, v.centre_y, 1e-9);
}

TEST_F(ViewportTest, SnapCutsTowardZeroFromTheOrigin) {
  set_view_type(v, VIEW_TOP);
  set_area(v, 23.9);  // 10 pixels a unit
  v.SNAP = 1;
  v.ELEVATION = VEC3{0.3, 2, 0};
  // x = 0.3 + (px - 319) / 10
  unproject_screen_point(v, 319 - 20, 239);  // world x -1.7
  EXPECT_DOUBLE_EQ(v.last_unprojected_point.x, -1.0);
  unproject_screen_point(v, 319 + 1, 239);  // world x 0.4
  EXPECT_DOUBLE_EQ(v.last_unprojected_point.x, 0.0);
  EXPECT_DOUBLE_EQ(v.last_unprojected_point.y, 2.0);  // depth of the plane kept
  // A spacing of zero from a stored record does not make NaN.
  v.SNAPX = 0;
  unproject_screen_point(v, 319 - 20, 239);
  EXPECT_NEAR(v.last_unprojected_point.x, -1.7, 1e-12);
}

TEST_F(ViewportTest, DegenerateRectangleAndCameraDoNotDivideByZero) {
  set_screen_rect(v, 10, 10, 10, 10);  // one pixel: no half height
  EXPECT_TRUE(std::isfinite(v.half_width));
  unproject_screen_point(v, 10, 10);
  EXPECT_DOUBLE_EQ(v.last_unprojected_point.x, v.ELEVATION.x);
  // CAM = TAR: zero rows, every point at camera coordinates (0, 0, 0).
  Graph_Win w = v;
  set_camera(w, VEC3{1, 1, 1}, VEC3{1, 1, 1});
  set_view_type(w, VIEW_3D);
  project_point(w, VEC3{5, -3, 2});
  EXPECT_EQ(w.camera_space_point.x, 0.0);
  EXPECT_EQ(w.camera_space_point.y, 0.0);
  EXPECT_EQ(w.camera_space_point.z, 0.0);
  // UP along the viewing direction: R and S zero, the point on the axis.
  w.UP = VEC3{0, 0, 1};
  set_camera(w, VEC3{0, 0, -10}, VEC3{0, 0, 0});
  project_point(w, VEC3{3, 4, 0});
  EXPECT_EQ(w.camera_space_point.x, 0.0);
  EXPECT_EQ(w.camera_space_point.y, 0.0);
  EXPECT_DOUBLE_EQ(w.camera_space_point.z, 10.0);
}

// Each 3D viewport is projected through its own camera, whichever camera
// was set up last (the shared matrix holds that one).
TEST_F(ViewportTest, EachViewProjectsThroughItsOwnCamera) {
  Graph_Win a = v, b = v;
  set_view_type(a, VIEW_3D);
  set_view_type(b, VIEW_3D);
  set_camera(a, VEC3{0, 0, -10}, VEC3{0, 0, 0});
  set_camera(b, VEC3{10, 0, 0}, VEC3{0, 0, 0});  // the shared matrix is b's now
  project_point(a, VEC3{0, 0, 5});
  EXPECT_NEAR(a.camera_space_point.x, 0.0, 1e-12);
  EXPECT_NEAR(a.camera_space_point.z, 15.0, 1e-12);
  project_point(b, VEC3{0, 0, 5});
  EXPECT_NEAR(b.camera_space_point.z, 10.0, 1e-12);
  // A record whose camera was changed without set_camera (a file load).
  a.CAM = VEC3{0, 0, -20};
  project_point(a, VEC3{0, 0, 5});
  EXPECT_NEAR(a.camera_space_point.z, 25.0, 1e-12);
}

TEST_F(ViewportTest, CameraAnglesFollowTheViewingDirection) {
  set_camera(v, VEC3{0, 0, 0}, VEC3{1, 0, 0});
  EXPECT_NEAR(v.CAM_HEADING, 90.0, 1e-3);
  EXPECT_NEAR(v.CAM_PITCH, 0.0, 1e-9);
  set_camera(v, VEC3{0, 0, 0}, VEC3{0, 1, 1});
  EXPECT_NEAR(v.CAM_PITCH, 45.0, 1e-3);
  EXPECT_EQ(v.CAM_TWIST, 0.0);
  EXPECT_EQ(v.camera_defined, 1);
}

// World -> screen -> world for every view type and a turned WORLD view of
// each. The world points lie in the construction plane; the screen points
// are whole pixels, so screen -> world -> screen is exact.
TEST_F(ViewportTest, RoundTripsForEveryViewType) {
  struct Case {
    int view, world;
    double pitch, heading;
  };
  const Case cases[] = {
      {1, 0, 0, 0},   {2, 0, 0, 0},   {3, 0, 0, 0},   {4, 0, 0, 0},   {5, 0, 0, 0},
      {6, 0, 0, 0},   {1, 1, 30, 45}, {2, 1, 20, 300}, {3, 1, 60, 10}, {4, 1, 300, 200},
      {5, 1, 30, 45}, {6, 1, 45, 90},
  };
  const VEC3 elevation{1.5, -2.0, 3.0};
  const int pixels[][2] = {{100, 50}, {319, 239}, {600, 470}, {0, 479}};
  std::printf("%-14s %-22s %-18s %-22s %s\n", "view", "world point", "screen",
              "back to world", "pixel error");
  for (const Case& c : cases) {
    Graph_Win w = v;
    set_view_type(w, c.view);
    w.WORLD = c.world;
    set_pitch(w, c.pitch);
    set_heading(w, c.heading);
    w.ELEVATION = elevation;
    for (const auto& px : pixels) {
      unproject_screen_point(w, px[0], px[1]);
      const VEC3 p = w.last_unprojected_point;
      // On the construction plane.
      EXPECT_NEAR(view_dot(p, w.depth_axis), view_dot(elevation, w.depth_axis), 1e-9);
      project_point(w, p);
      EXPECT_NEAR(w.last_screen_x, px[0], 1e-9) << c.view << " " << c.world;
      EXPECT_NEAR(w.last_screen_y, px[1], 1e-9) << c.view << " " << c.world;
      // And the world point comes back to within a pixel from its truncation.
      unproject_screen_point(w, saturate_to_int(w.last_screen_x + 0.5),
                             saturate_to_int(w.last_screen_y + 0.5));
      const VEC3 q = w.last_unprojected_point;
      const double err = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                                   (q.z - p.z) * (q.z - p.z)) *
                         w.scale;
      EXPECT_LT(err, 1e-6);
      char label[32];
      std::snprintf(label, sizeof label, "%s%s", c.world ? "WORLD " : "",
                    c.view == 1 ? "TOP" : c.view == 2 ? "BOTTOM" : c.view == 3 ? "RIGHT"
                    : c.view == 4 ? "LEFT" : c.view == 5 ? "FRONT" : "BACK");
      std::printf("%-14s (%6.3f,%6.3f,%6.3f) (%7.2f,%7.2f) (%6.3f,%6.3f,%6.3f) %.1e\n", label,
                  p.x, p.y, p.z, w.last_screen_x, w.last_screen_y, q.x, q.y, q.z, err);
    }
  }
}

// The 3D view takes no points from the screen; its round trip goes through
// the camera: world -> camera space -> screen, and back with the depth.
TEST_F(ViewportTest, RoundTripThroughTheCamera) {
  Graph_Win w = v;
  set_view_type(w, VIEW_3D);
  unproject_screen_point(w, 100, 100);
  EXPECT_EQ(w.last_unprojected_point.x, 0.0);
  EXPECT_EQ(w.last_unprojected_point.z, 0.0);
  const VEC3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5, 8}, {2, -1, -5}};
  const double k = w.half_height_px * (640.0 / 480.0) / 1.3333333;
  for (const VEC3& p : points) {
    project_point(w, p);
    const VEC3 q = w.camera_space_point;
    ASSERT_GT(q.z, 0);
    const double sx = w.centre_x - k * q.x / q.z;
    const double sy = w.centre_y + w.half_height_px * q.y / q.z;
    // Back: screen and depth -> camera space -> world through the rows.
    const double cx = (w.centre_x - sx) / k * q.z / w.perspective_factor;
    const double cy = (sy - w.centre_y) / w.half_height_px * q.z / w.perspective_factor;
    const CAMERA_MATRIX& m = view_camera(w);
    const double a = cx - m.t[0], b = cy - m.t[1], c = q.z - m.t[2];
    const VEC3 back{m.R.x * a + m.S.x * b + m.F.x * c, m.R.y * a + m.S.y * b + m.F.y * c,
                    m.R.z * a + m.S.z * b + m.F.z * c};
    std::printf("3D  (%5.2f,%5.2f,%5.2f) -> (%7.2f,%7.2f) depth %6.3f -> (%5.2f,%5.2f,%5.2f)\n",
                p.x, p.y, p.z, sx, sy, q.z, back.x, back.y, back.z);
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
    EXPECT_NEAR(back.z, p.z, 1e-9);
  }
  // The target lands on the centre; a point at half the field of view above
  // the axis lands on the top edge.
  w.UP = VEC3{0, 1, 0};
  set_camera(w, VEC3{0, 0, -10}, VEC3{0, 0, 0});
  project_point(w, VEC3{0, 10 * std::tan(22.5 * KVX_PI / 180), 0});
  EXPECT_NEAR(w.centre_y + w.half_height_px * w.camera_space_point.y / w.camera_space_point.z,
              w.centre_y - w.half_height_px, 1e-9);
  project_point(w, VEC3{1, 0, 0});  // +x is to the right
  EXPECT_GT(w.centre_x - k * w.camera_space_point.x / w.camera_space_point.z, w.centre_x);
}

TEST_F(ViewportTest, ViewTypesGiveTheirAxesAndOthersKeepThem) {
  set_view_type(v, VIEW_RIGHT);
  EXPECT_EQ(v.right_axis.z, 1);
  EXPECT_EQ(v.depth_axis.x, 1);
  set_view_type(v, 8);
  EXPECT_EQ(v.VIEW, 8);
  EXPECT_EQ(v.right_axis.z, 1);
  set_view_type(v, 42);
  EXPECT_EQ(v.VIEW, 42);
  EXPECT_EQ(v.depth_axis.x, 1);
  VEC3 p{1, 2, 3};
  convert_view_to_world(v, p);  // U (0,0,1), V (0,1,0), W (1,0,0)
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 2);
  EXPECT_EQ(p.z, 1);
}

}  // namespace
