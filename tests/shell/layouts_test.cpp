// Layouts, redraw of all viewports, zoom window, zoom all and the zoom
// history files.
#include "shell/layouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/layers.h"
#include "platform/graphics.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "viewport_screen.h"

namespace {

// 640x480 with the menu bar 20 high, the side menu from x 551 and the
// command area from y 411: the drawing area is (0, 20) to (550, 410).
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewport_screen();
    screen_settings.side_menu_x = 551;
    line_height = 20;
    command_area_top = 411;
    clear_scene();
    append_layer();  // an empty model: redraws walk one empty layer
    for (FILE*& f : zoom_files) f = std::tmpfile();
    current_view = Graph_Win();
    current_view.UP = VEC3{0, 1, 0};
    set_camera(current_view, VEC3{0, 4, -10}, VEC3{0, 0, 0});
    set_fov(current_view, 45);
    set_view_type(current_view, VIEW_FRONT);
    active_viewport = 1;
    set_viewport_layout(1);
  }
  void TearDown() override {
    for (FILE*& f : zoom_files) {
      std::fclose(f);
      f = nullptr;
    }
    clear_scene();
    closegraph();
  }

  static long file_size(int n) {
    FILE* f = zoom_files[n - 1];
    const long at = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, at, SEEK_SET);
    return size;
  }
  static ZOOM_RECORD record(int n, int i) {
    FILE* f = zoom_files[n - 1];
    const long at = std::ftell(f);
    unsigned char b[ZOOM_RECORD_SIZE] = {};
    std::fseek(f, static_cast<long>(i) * ZOOM_RECORD_SIZE, SEEK_SET);
    EXPECT_EQ(std::fread(b, 1, sizeof b, f), sizeof b);
    std::fseek(f, at, SEEK_SET);
    ZOOM_RECORD r;
    decode_zoom_record(b, r);
    return r;
  }
  static std::vector<unsigned char> screen() {
    return std::vector<unsigned char>(graphics_pixels(), graphics_pixels() + 640 * 480);
  }
};

TEST_F(LayoutTest, ZoomRecordIsSixtyEightLittleEndianBytes) {
  ZOOM_RECORD r{};
  r.VIEW = 5;
  r.axis_numbers[0] = 1;
  r.axis_numbers[1] = -2;
  r.axis_numbers[2] = 0x01020304;
  r.WORLD = 1;
  r.AREA = 10.0;  // 0x4024000000000000
  r.ELEVATION = VEC3{1.0, -2.0, 0.5};
  r.PITCH = 30.0;
  r.HEADING = 360.0;
  unsigned char b[ZOOM_RECORD_SIZE];
  encode_zoom_record(r, b);
  const unsigned char head[20] = {5, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,
                                  4, 3, 2, 1, 1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(b, head, sizeof head), 0);
  const unsigned char area[8] = {0, 0, 0, 0, 0, 0, 0x24, 0x40};
  EXPECT_EQ(std::memcmp(b + 20, area, 8), 0);
  const unsigned char minus_two[8] = {0, 0, 0, 0, 0, 0, 0, 0xC0};
  EXPECT_EQ(std::memcmp(b + 36, minus_two, 8), 0);  // ELEVATION.y
  const unsigned char heading[8] = {0, 0, 0, 0, 0, 0x80, 0x76, 0x40};
  EXPECT_EQ(std::memcmp(b + 60, heading, 8), 0);
  ZOOM_RECORD back;
  decode_zoom_record(b, back);
  EXPECT_EQ(back.axis_numbers[1], -2);
  EXPECT_EQ(back.ELEVATION.z, 0.5);
  EXPECT_EQ(back.PITCH, 30.0);
}

TEST_F(LayoutTest, LayoutSixOnTheDocumentedScreen) {
  set_viewport_layout(6);
  const Graph_Win& v2 = viewport_slots[1];
  EXPECT_EQ(v2.screen_xmin, 1);
  EXPECT_EQ(v2.screen_ymin, 21);
  EXPECT_EQ(v2.screen_xmax, 273);
  EXPECT_EQ(v2.screen_ymax, 213);
  const Graph_Win& v1 = viewport_slots[0];
  EXPECT_EQ(v1.screen_xmin, 277);
  EXPECT_EQ(v1.screen_ymin, 217);
  EXPECT_EQ(v1.screen_xmax, 549);
  EXPECT_EQ(v1.screen_ymax, 409);
  EXPECT_EQ(active_viewport, 1);
  EXPECT_EQ(viewport_layout, 6);
  EXPECT_EQ(current_view.screen_xmin, 277);
}

// Every layout: its viewports lie in the drawing area, their borders do
// not cut into one another, and each gets a fresh history of one record.
TEST_F(LayoutTest, EveryLayoutPlacesItsViewports) {
  const int counts[8] = {0, 1, 2, 2, 3, 3, 4, 4};
  EXPECT_EQ(set_viewport_layout(0), 1);
  EXPECT_EQ(viewport_layout, 1);
  set_viewport_layout(99);
  EXPECT_EQ(viewport_layout, 7);
  for (int layout = 1; layout <= 7; ++layout) {
    current_view.AREA = 3.5;
    set_viewport_layout(layout);
    const int n = counts[layout];
    for (int i = 0; i < n; ++i) {
      const Graph_Win& a = viewport_slots[i];
      EXPECT_GE(a.screen_xmin, 0) << layout;
      EXPECT_GE(a.screen_ymin, 20) << layout;
      EXPECT_LE(a.screen_xmax, 550) << layout;
      EXPECT_LE(a.screen_ymax, 410) << layout;
      EXPECT_GT(a.half_width_px, 50) << layout;
      EXPECT_GT(a.half_height_px, 30) << layout;
      EXPECT_DOUBLE_EQ(a.AREA, 3.5);
      for (int j = 0; j < n; ++j) {
        if (i == j) continue;
        const Graph_Win& b = viewport_slots[j];
        const bool apart = a.screen_xmax + 1 < b.screen_xmin - 1 ||
                           b.screen_xmax + 1 < a.screen_xmin - 1 ||
                           a.screen_ymax + 1 < b.screen_ymin - 1 ||
                           b.screen_ymax + 1 < a.screen_ymin - 1;
        EXPECT_TRUE(apart) << "layout " << layout << " viewports " << i + 1 << ", " << j + 1;
      }
    }
    for (int v = 1; v <= 4; ++v) {
      EXPECT_EQ(zoom_depth[v - 1], 1);
      EXPECT_EQ(file_size(v), ZOOM_RECORD_SIZE);
    }
  }
  // Layout 7: a left column of the width / 3.5.
  EXPECT_EQ(viewport_slots[0].screen_xmax, static_cast<int>(550 / 3.5) - 2);
  EXPECT_EQ(viewport_slots[3].screen_xmin, static_cast<int>(550 / 3.5) + 2);
}

TEST_F(LayoutTest, RedrawAllDrawsBordersAndEndsInTheActiveViewport) {
  set_viewport_layout(4);
  // Make viewport 2 active as a click would.
  viewport_slots[0] = current_view;
  current_view = viewport_slots[1];
  active_viewport = 2;
  current_view.AREA = 7;
  redraw_all_viewports();
  EXPECT_EQ(current_view.screen_xmin, viewport_slots[1].screen_xmin);
  EXPECT_EQ(viewport_slots[1].AREA, 7);  // the working view went into its slot first
  const unsigned char* p = graphics_pixels();
  auto at = [&](double x, double y) { return p[static_cast<int>(y) * 640 + static_cast<int>(x)]; };
  const Graph_Win& v2 = viewport_slots[1];
  const Graph_Win& v1 = viewport_slots[0];
  EXPECT_EQ(at(v2.screen_xmin + 10, v2.screen_ymin - 1), 12);  // active border
  EXPECT_EQ(at(v1.screen_xmin + 10, v1.screen_ymin - 1), 7);   // inactive
  EXPECT_EQ(at(v1.screen_xmin + 10, v1.screen_ymax + 1), 7);
}

// Each 3D viewport is drawn through its own camera, not through the camera
// set up last.
TEST_F(LayoutTest, EachThreeDViewportDrawnThroughItsOwnCamera) {
  current_view.AXIS = 1;
  set_view_type(current_view, VIEW_3D);
  set_viewport_layout(2);
  Graph_Win& s1 = viewport_slots[0];
  Graph_Win& s2 = viewport_slots[1];
  set_camera(s1, VEC3{3, 4, -10}, VEC3{0, 0, 0});
  // Viewport 1 alone, while its camera is the one set up last.
  setfillstyle(1, 0);
  bar(0, 0, 639, 479);
  current_view = s1;
  redraw_viewport();
  const std::vector<unsigned char> alone = screen();
  set_camera(s2, VEC3{-10, 2, 3}, VEC3{1, 0, 0});
  current_view = s1;
  active_viewport = 1;
  redraw_all_viewports();
  const std::vector<unsigned char> all = screen();
  int differ = 0, drawn = 0;
  for (int y = static_cast<int>(s1.screen_ymin); y <= s1.screen_ymax; ++y)
    for (int x = static_cast<int>(s1.screen_xmin); x <= s1.screen_xmax; ++x) {
      differ += alone[y * 640 + x] != all[y * 640 + x];
      drawn += all[y * 640 + x] != 0;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(drawn, 20);
}

TEST_F(LayoutTest, ZoomWindowKeepsTheViewportProportions) {
  Graph_Win& v = current_view;
  v.half_width_px = 320;
  v.half_height_px = 240;
  zoom_to_window(VEC3{-8, -2, 0}, VEC3{8, 2, 0});  // wider than 4:3
  EXPECT_DOUBLE_EQ(v.AREA, 6.0);
  zoom_to_window(VEC3{-1, -3, 0}, VEC3{1, 3, 0});  // taller
  EXPECT_DOUBLE_EQ(v.AREA, 3.0);
  zoom_to_window(VEC3{2, 5, 1}, VEC3{6, 5, 9});  // no height
  EXPECT_DOUBLE_EQ(v.AREA, 1.5);
  EXPECT_DOUBLE_EQ(v.ELEVATION.x, 4);
  EXPECT_DOUBLE_EQ(v.ELEVATION.z, 5);
  zoom_to_window(VEC3{1, 1, 1}, VEC3{1, 1, 1});  // a point
  EXPECT_EQ(v.AREA, 1e-14);
  EXPECT_EQ(zoom_depth[0], 5);
  // In the 3D view nothing happens.
  set_view_type(v, VIEW_3D);
  zoom_to_window(VEC3{-8, -2, 0}, VEC3{8, 2, 0});
  EXPECT_EQ(v.AREA, 1e-14);
  EXPECT_EQ(zoom_depth[0], 5);
}

TEST_F(LayoutTest, ZoomWindowInATurnedView) {
  Graph_Win& v = current_view;
  v.WORLD = 1;
  set_heading(v, 90);  // the plane turned a quarter: screen x is world -y
  set_pitch(v, 0);
  zoom_to_window(VEC3{-1, -4, 0}, VEC3{1, 4, 0});
  // On the screen the window is 8 wide and 2 high.
  EXPECT_NEAR(v.AREA, 4.0 / (static_cast<double>(v.half_width_px) / v.half_height_px), 0.05);
  EXPECT_EQ(v.WORLD, 1);
}

TEST_F(LayoutTest, HistoryPushAndPopAcrossTheFourFiles) {
  set_viewport_layout(6);
  Graph_Win& v = current_view;
  set_area(v, 4);
  push_zoom_history();  // viewport 1: 2 records
  // Viewport 3 becomes active and zooms twice.
  viewport_slots[0] = current_view;
  current_view = viewport_slots[2];
  active_viewport = 3;
  set_area(current_view, 2);
  current_view.ELEVATION = VEC3{1, 2, 3};
  push_zoom_history();
  set_area(current_view, 1);
  push_zoom_history();
  EXPECT_EQ(zoom_depth[0], 2);
  EXPECT_EQ(zoom_depth[1], 1);
  EXPECT_EQ(zoom_depth[2], 3);
  EXPECT_EQ(zoom_depth[3], 1);
  EXPECT_EQ(file_size(3), 3 * ZOOM_RECORD_SIZE);
  EXPECT_EQ(record(3, 1).ELEVATION.y, 2);

  pop_zoom_history();
  EXPECT_DOUBLE_EQ(current_view.AREA, 2);
  EXPECT_EQ(current_view.ELEVATION.z, 3);
  pop_zoom_history();
  EXPECT_DOUBLE_EQ(current_view.AREA, 10);
  EXPECT_EQ(current_view.ELEVATION.z, 0);
  pop_zoom_history();  // no previous settings: nothing changes
  EXPECT_DOUBLE_EQ(current_view.AREA, 10);
  EXPECT_EQ(zoom_depth[2], 1);

  // Viewport 1's history is its own.
  viewport_slots[2] = current_view;
  current_view = viewport_slots[0];
  active_viewport = 1;
  EXPECT_DOUBLE_EQ(current_view.AREA, 4);
  pop_zoom_history();
  EXPECT_DOUBLE_EQ(current_view.AREA, 10);
  EXPECT_EQ(zoom_depth[0], 1);
}

// Zoom, unzoom, pan: the pan overwrites the stale record of the zoom.
TEST_F(LayoutTest, PushAfterUnzoomOverwritesTheStaleRecord) {
  Graph_Win& v = current_view;
  v.half_width_px = 320;
  v.half_height_px = 240;
  zoom_to_window(VEC3{-8, -2, 0}, VEC3{8, 2, 0});
  EXPECT_EQ(zoom_depth[0], 2);
  pop_zoom_history();
  EXPECT_DOUBLE_EQ(v.AREA, 10);
  pop_zoom_history();
  EXPECT_EQ(zoom_depth[0], 1);
  EXPECT_DOUBLE_EQ(v.AREA, 10);
  // PAN from (0, 0, 0) to (1, 0, 0) moves ELEVATION by (-1, 0, 0) and pushes.
  v.ELEVATION.x -= 1;
  push_zoom_history();
  EXPECT_EQ(zoom_depth[0], 2);
  EXPECT_EQ(file_size(1), 2 * ZOOM_RECORD_SIZE);
  const ZOOM_RECORD r = record(1, 1);
  EXPECT_EQ(r.ELEVATION.x, -1);
  EXPECT_DOUBLE_EQ(r.AREA, 10);
  EXPECT_EQ(r.VIEW, VIEW_FRONT);
}

TEST_F(LayoutTest, PopRestoresEveryRecordedField) {
  Graph_Win& v = current_view;
  v.WORLD = 1;
  set_pitch(v, 30);
  set_heading(v, 45);
  set_view_axes(v, 3, 1, 2);
  set_view_type(v, VIEW_RIGHT);
  set_area(v, 2.5);
  v.ELEVATION = VEC3{4, 5, 6};
  push_zoom_history();
  v.WORLD = 0;
  set_pitch(v, 0);
  set_heading(v, 0);
  set_view_axes(v, 1, 2, 3);
  set_view_type(v, VIEW_TOP);
  set_area(v, 9);
  v.ELEVATION = VEC3{};
  push_zoom_history();
  pop_zoom_history();
  EXPECT_EQ(v.WORLD, 1);
  EXPECT_DOUBLE_EQ(v.PITCH, 30);
  EXPECT_NEAR(v.sin_heading, std::sqrt(0.5), 1e-12);
  EXPECT_EQ(v.axis_numbers[0], 3);
  EXPECT_EQ(v.VIEW, VIEW_RIGHT);
  EXPECT_EQ(v.depth_axis.x, 1);  // the axes of the type
  EXPECT_DOUBLE_EQ(v.AREA, 2.5);
  EXPECT_DOUBLE_EQ(v.scale, v.half_height_px / 2.5);
  EXPECT_EQ(v.ELEVATION.y, 5);
}

TEST_F(LayoutTest, ZoomFileThatCannotBeWrittenIsNotCounted) {
  std::fclose(zoom_files[0]);
  zoom_files[0] = nullptr;
  zoom_depth[0] = 1;
  push_zoom_history();
  EXPECT_EQ(zoom_depth[0], 1);
  pop_zoom_history();  // and no pop reads from it
  EXPECT_EQ(zoom_depth[0], 1);
  zoom_files[0] = std::tmpfile();
}

// ZOOM ALL fits what would be drawn into the viewport with a margin of
// about 5 %. What is drawn here is the camera symbol: with a narrow field of
// view and a target farther than its length (AREA / 4) it lies along the
// line from the camera to the target, whatever the AREA.
TEST_F(LayoutTest, ZoomAllFitsTheExtents) {
  Graph_Win& v = current_view;
  v.CAMERA = 1;
  set_camera(v, VEC3{-6, -3, 2}, VEC3{6, 3, 5});
  set_fov(v, 1);
  set_area(v, 40);
  EXPECT_EQ(cmd_zoomall(), 1);
  EXPECT_EQ(zoom_depth[0], 2);
  EXPECT_DOUBLE_EQ(v.AREA, record(1, 1).AREA / 0.95);  // the margin is not in the history
  // Gather again: the symbol now spans about 95 % of one dimension.
  reset_view_extents(v);
  v.extent_gathering = 1;
  redraw_viewport();
  v.extent_gathering = 0;
  EXPECT_GE(v.extent_min_x, v.screen_xmin);
  EXPECT_LE(v.extent_max_x, v.screen_xmax);
  EXPECT_GE(v.extent_min_y, v.screen_ymin);
  EXPECT_LE(v.extent_max_y, v.screen_ymax);
  const double fx = (v.extent_max_x - v.extent_min_x) / (v.screen_xmax - v.screen_xmin);
  const double fy = (v.extent_max_y - v.extent_min_y) / (v.screen_ymax - v.screen_ymin);
  EXPECT_NEAR(std::max(fx, fy), 0.95, 0.02);
  // The centre of the extents is the viewport centre, to within the old
  // extents' truncation to whole pixels (one old pixel is 40 / AREA new ones).
  const double old_pixel = 40.0 / v.AREA;
  EXPECT_NEAR((v.extent_max_x + v.extent_min_x) / 2, v.centre_x, old_pixel + 1);
  EXPECT_NEAR((v.extent_max_y + v.extent_min_y) / 2, v.centre_y, old_pixel + 1);
}

TEST_F(LayoutTest, ZoomAllOfASinglePixel) {
  Graph_Win& v = current_view;
  v.CAMERA = 1;
  v.UP = VEC3{0, 1, 0};
  set_camera(v, VEC3{0.02, 0.02, -10}, VEC3{0.02, 0.02, 0});  // straight into the screen
  set_fov(v, 0.01);
  EXPECT_EQ(cmd_zoomall(), 1);
  EXPECT_DOUBLE_EQ(v.AREA, 1e-14 / 0.95);
}

TEST_F(LayoutTest, ZoomAllRefusals) {
  Graph_Win& v = current_view;
  set_area(v, 3);
  EXPECT_EQ(cmd_zoomall(), 0);  // nothing that widens the extents
  EXPECT_DOUBLE_EQ(v.AREA, 3);
  EXPECT_EQ(zoom_depth[0], 1);
  v.CAMERA = 1;
  set_view_type(v, VIEW_3D);
  EXPECT_EQ(cmd_zoomall(), 0);
  EXPECT_DOUBLE_EQ(v.AREA, 3);
}

TEST_F(LayoutTest, ViewTypeCommandsPushAndRedraw) {
  EXPECT_EQ(cmd_view_type(VIEW_TOP), 1);
  EXPECT_EQ(current_view.VIEW, VIEW_TOP);
  EXPECT_EQ(cmd_toggle_world(), 1);
  EXPECT_EQ(current_view.WORLD, 1);
  EXPECT_EQ(cmd_view_3d(), 1);
  EXPECT_EQ(current_view.VIEW, VIEW_3D);
  EXPECT_EQ(zoom_depth[0], 4);
  EXPECT_EQ(record(1, 1).VIEW, VIEW_TOP);
  EXPECT_EQ(record(1, 2).WORLD, 1);
  EXPECT_EQ(record(1, 3).VIEW, VIEW_3D);
  current_view.camera_defined = 0;
  set_view_type(current_view, VIEW_FRONT);
  cmd_view_3d();  // refused without a camera
  EXPECT_EQ(current_view.VIEW, VIEW_FRONT);
  EXPECT_EQ(zoom_depth[0], 4);
}

TEST_F(LayoutTest, ResetAfterAFileLoadPushesEachSlot) {
  set_viewport_layout(6);
  set_area(viewport_slots[2], 0.5);
  active_viewport = 2;
  reset_all_zoom_histories();
  for (int v = 1; v <= 4; ++v) EXPECT_EQ(zoom_depth[v - 1], 1);
  EXPECT_DOUBLE_EQ(record(3, 0).AREA, 0.5);
  EXPECT_EQ(current_view.screen_xmin, viewport_slots[1].screen_xmin);
}

}  // namespace
