// Dragging a view: the turn about an axis, the 3D drag actions for a mouse
// position, and whole drags in the real kvx read back from a saved work file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kvx_harness.h"
#include "model/layers.h"
#include "model/workfile.h"
#include "render/render_option_dialogs.h"
#include "shell/layouts.h"
#include "shell/startup.h"
#include "shell/view_settings.h"
#include "start_settings.h"
#include "shell/viewport.h"

namespace {

double dist(const VEC3& a, const VEC3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(OrbitPoint, TurnsAboutTheAxisKeepingDistanceAndHeight) {
  VEC3 p{1, 0, 0};
  orbit_point(VEC3{0, 0, 0}, p, KVX_PI / 2, VEC3{0, 1, 0});
  // The axis angles go through degrees by the rounded 57.2958: about 1e-6 off.
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_NEAR(std::fabs(p.z), 1, 1e-5);
  // A general axis through a centre: distance to the centre and the
  // component along the axis are kept; a full turn comes back.
  const VEC3 centre{1, -2, 3}, axis{1, 2, -0.5};
  const VEC3 start{4, 1, -1};
  VEC3 q = start;
  orbit_point(centre, q, 0.7, axis);
  const double len = std::sqrt(1 + 4 + 0.25);
  auto along = [&](const VEC3& v) {
    return ((v.x - centre.x) * axis.x + (v.y - centre.y) * axis.y + (v.z - centre.z) * axis.z) / len;
  };
  EXPECT_NEAR(dist(q, centre), dist(start, centre), 1e-9);  // turns keep lengths
  EXPECT_NEAR(along(q), along(start), 1e-5);
  EXPECT_GT(dist(q, start), 0.5);
  orbit_point(centre, q, 2 * KVX_PI - 0.7, axis);
  EXPECT_NEAR(dist(q, start), 0, 1e-5);
}

class DragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_settings.screen_maxx = 639;
    screen_settings.screen_maxy = 479;
    current_view = Graph_Win();
    current_view.UP = VEC3{0, 1, 0};
    set_camera(current_view, VEC3{0, 4, -10}, VEC3{0, 0, 0});
    set_fov(current_view, 45);
    set_view_type(current_view, VIEW_3D);
    drag_cam = current_view.CAM;
    drag_tar = current_view.TAR;
    subtract_vec3(drag_dir, drag_cam, drag_tar);
    drag_dist = get_vec3_length(drag_dir);
  }
};

TEST_F(DragTest, DollyFieldOfViewAndOrbit) {
  drag_mode = 1;
  apply_view_drag(639 / 4, 0);  // fx just under 0.25: nearly where it was
  EXPECT_NEAR(dist(current_view.CAM, current_view.TAR), drag_dist, 0.01 * drag_dist);
  apply_view_drag(639, 0);  // the right edge: four times as far
  EXPECT_NEAR(dist(current_view.CAM, current_view.TAR), 4 * drag_dist, 1e-9);
  apply_view_drag(0, 0);  // the left edge: at 4e-06 of the distance, not on the target
  EXPECT_GT(dist(current_view.CAM, current_view.TAR), 0);

  drag_mode = 2;
  apply_view_drag(0, 0);
  EXPECT_EQ(current_view.FOV, 1e-05);
  EXPECT_TRUE(std::isfinite(current_view.perspective_factor));
  apply_view_drag(639, 0);  // 180 degrees has no perspective: held just inside
  EXPECT_EQ(current_view.FOV, MAX_FOV);
  EXPECT_TRUE(std::isfinite(current_view.perspective_factor));
  EXPECT_GT(current_view.perspective_factor, 0);

  drag_mode = 3;
  set_camera(current_view, drag_cam, drag_tar);
  apply_view_drag(160, 300);
  EXPECT_NEAR(dist(current_view.CAM, drag_tar), drag_dist, 1e-9);  // on its sphere
  EXPECT_GT(dist(current_view.CAM, drag_cam), 1);
  EXPECT_EQ(current_view.TAR.x, 0);
}

TEST_F(DragTest, TruckMovesCameraAndTargetTogether) {
  drag_mode = 6;
  apply_view_drag(639, 479 / 2);
  VEC3 d1, d0;
  subtract_vec3(d1, current_view.CAM, current_view.TAR);
  subtract_vec3(d0, drag_cam, drag_tar);
  EXPECT_NEAR(dist(d1, d0), 0, 1e-9);  // the same direction and distance
  EXPECT_NEAR(dist(current_view.TAR, drag_tar), drag_dist, 0.01 * drag_dist);
  drag_mode = 5;
  apply_view_drag(639 / 2, 0);  // forward by about the distance
  EXPECT_NEAR(dist(current_view.CAM, drag_tar), 0, 0.01 * drag_dist);
  // A camera straight above its target with UP vertical: no sideways
  // direction, nothing changes.
  set_camera(current_view, VEC3{0, 10, 0}, VEC3{0, 0, 0});
  drag_cam = current_view.CAM;
  drag_tar = current_view.TAR;
  apply_view_drag(600, 20);
  EXPECT_EQ(current_view.CAM.y, 10);
  EXPECT_EQ(current_view.CAM.x, 0);
}

// A work file with one FRONT viewport (camera (6, 5, -9) at the origin),
// the start settings and SNAP on.
void write_start_file(const std::string& path) {
  reset_start_settings();
  Graph_Win v;
  v.UP = VEC3{0, 1, 0};
  set_camera(v, VEC3{6, 5, -9}, VEC3{0, 0, 0});
  set_fov(v, 45);
  set_view_type(v, VIEW_FRONT);
  v.SNAP = 1;
  for (Graph_Win& s : viewport_slots) s = v;
  current_view = v;
  viewport_layout = 1;
  active_viewport = 1;
  ASSERT_EQ(save_work_file(dos_form(path).c_str()), 1);
  clear_scene();
}

struct SavedView {
  VEC3 cam;
  double pitch, heading, area;
  int snap;
};

SavedView read_saved_view(const std::string& path) {
  SavedView s{};
  FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (!f) return s;
  unsigned char image[668];
  std::fseek(f, 43, SEEK_SET);
  EXPECT_EQ(std::fread(image, 1, sizeof image, f), sizeof image);
  std::fclose(f);
  std::memcpy(&s.cam, image + 0, 24);
  std::memcpy(&s.snap, image + 176, 4);
  std::memcpy(&s.pitch, image + 436, 8);
  std::memcpy(&s.heading, image + 444, 8);
  std::memcpy(&s.area, image + 484, 8);
  return s;
}

const std::string quit = "type EXIT\nkey Enter\ntype N\nkey Enter\n";

// Ctrl drag in the 3D view released at x = screen_maxx / 2: the camera at
// twice its distance from the target. SNAP is back on afterwards.
TEST(ViewDragRun, DollyInTheThreeDView) {
  const std::string dir = make_program_dir("view_drag_dolly");
  write_start_file(dir + "/WORK/DRAG.KVX");
  const std::string script =
      "type 3D\nkey Enter\nhold Ctrl\nmove 275 215\ndown left\nmove 319 0\nsleep 50\n"
      "up left\nrelease Ctrl\ntype SAVE\nkey Enter\n" + quit;
  const KvxRun run = run_kvx(dir, script, {"DRAG.KVX"});
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const SavedView s = read_saved_view(dir + "/WORK/DRAG.KVX");
  const double k = 4.0 * 319 / 639;
  EXPECT_NEAR(s.cam.x, 6 * k, 1e-9);
  EXPECT_NEAR(s.cam.y, 5 * k, 1e-9);
  EXPECT_NEAR(s.cam.z, -9 * k, 1e-9);
  EXPECT_EQ(s.snap, 1);
}

// In a 2D view: Ctrl zooms (0.75 cy below the centre: AREA x 1.5), Shift
// turns the WORLD angles, Ctrl with Alt is a point pick that changes nothing.
TEST(ViewDragRun, ZoomAndTurnInAPlainView) {
  const std::string dir = make_program_dir("view_drag_zoom");
  write_start_file(dir + "/WORK/DRAG.KVX");
  // cy = 239: 0.75 cy is 179.25 pixels; 179 gives AREA 10 x (1 + 179 / 358.5).
  const std::string script =
      "hold Ctrl\nmove 275 215\ndown left\nmove 319 418\nsleep 50\nup left\nrelease Ctrl\n"
      "hold Shift\nmove 275 215\ndown left\nmove 479 359\nsleep 50\nup left\nrelease Shift\n"
      "hold Ctrl\nhold Alt\nmove 275 215\ndown left\nmove 100 100\nup left\nrelease Alt\n"
      "release Ctrl\ntype SAVE\nkey Enter\n" + quit;
  const KvxRun run = run_kvx(dir, script, {"DRAG.KVX"});
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const SavedView s = read_saved_view(dir + "/WORK/DRAG.KVX");
  EXPECT_NEAR(s.area, 10.0 * (1 + 179.0 / 1.5 / 239.0), 1e-9);
  EXPECT_NEAR(s.pitch, 120.0 / 239 * 89.9999998, 1e-9);
  EXPECT_NEAR(s.heading, 160.0 / 319 * 180, 1e-9);
  EXPECT_EQ(s.snap, 1);
}

}  // namespace
