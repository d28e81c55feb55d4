// Drawing in a viewport: clipping, the camera plane, the pick test, extent
// gathering, the grid and its limits, the background figures and the label.
#include "shell/viewport_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/visitors.h"
#include "platform/graphics.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "viewport_screen.h"
#include "shell/object_drawing.h"

namespace {

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewport_screen();
    v = Graph_Win();
    set_view_type(v, VIEW_FRONT);
    set_screen_rect(v, 100, 100, 300, 200);
    set_area(v, 10);
    drag_redraw_active = 0;
  }
  void TearDown() override { closegraph(); }

  int pixel(int x, int y) const { return graphics_pixels()[y * graphics_width() + x]; }
  int count_colour(int colour) const {
    int n = 0;
    for (int i = 0; i < graphics_width() * graphics_height(); ++i)
      n += graphics_pixels()[i] == colour;
    return n;
  }
  // Pixels set outside the rectangle (x1..x2, y1..y2).
  int count_outside(int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = 0; y < graphics_height(); ++y)
      for (int x = 0; x < graphics_width(); ++x)
        if ((x < x1 || x > x2 || y < y1 || y > y2) && pixel(x, y) != 0) ++n;
    return n;
  }
  // A world point at screen pixel (x, y) of the FRONT view.
  VEC3 at(double x, double y) const {
    return VEC3{(x - v.centre_x) / v.scale, (v.centre_y - y) / v.scale, 0};
  }
  Graph_Win v;
};

TEST_F(DrawTest, SegmentInsideIsDrawn) {
  setcolor(9);
  move_to(v, at(150, 150));
  EXPECT_EQ(line_to(v, at(250, 150)), 0);
  EXPECT_EQ(pixel(150, 150), 9);
  EXPECT_EQ(pixel(250, 150), 9);
  EXPECT_EQ(count_colour(9), 101);
  EXPECT_NEAR(last_segment_screen[0], 150, 1e-9);
  EXPECT_NEAR(last_segment_screen[2], 250, 1e-9);
}

TEST_F(DrawTest, SegmentLeftOfTheViewportIsNeitherDrawnNorPicked) {
  v.visit_action = 2;
  v.pick_box[0] = 0;
  v.pick_box[1] = 0;
  v.pick_box[2] = 99;
  v.pick_box[3] = 479;  // the box covers the segment, which is outside the viewport
  setcolor(9);
  move_to(v, at(10, 150));
  EXPECT_EQ(line_to(v, at(90, 160)), 0);
  v.visit_action = 0;
  move_to(v, at(10, 150));
  line_to(v, at(90, 160));
  EXPECT_EQ(count_colour(9), 0);
}

TEST_F(DrawTest, SegmentToFarOutsideIsCutAtTheEdge) {
  setcolor(9);
  const VEC3 far = at(5000, 150);
  move_to(v, at(200, 150));
  line_to(v, far);
  EXPECT_EQ(pixel(300, 150), 9);
  EXPECT_EQ(count_outside(100, 100, 300, 200), 0);
  EXPECT_NEAR(v.pen_screen_x, 5000, 1e-6);  // the pen is at the unclipped point
  EXPECT_EQ(pen_point.x, far.x);
  // Diagonal through a corner region, and a segment that misses the corner.
  move_to(v, at(50, 50));
  line_to(v, at(350, 250));
  move_to(v, at(280, 50));
  line_to(v, at(350, 120));  // crosses x = 300 above the top edge
  EXPECT_EQ(count_outside(100, 100, 300, 200), 0);
  EXPECT_EQ(pixel(200, 150), 9);
}

TEST_F(DrawTest, FarAwayPointsDoNotOverflow) {
  setcolor(9);
  move_to(v, VEC3{0, 0, 0});
  line_to(v, VEC3{1e300, 1e300, 0});
  line_to(v, VEC3{-1e300, 1e250, 0});
  set_area(v, 1e-14);  // 2.5e15 pixels a unit
  move_to(v, VEC3{0, 0, 0});
  line_to(v, VEC3{1e200, -3, 0});
  EXPECT_EQ(count_outside(100, 100, 300, 200), 0);
}

TEST_F(DrawTest, CameraPlaneClipping) {
  set_view_type(v, VIEW_3D);
  v.UP = VEC3{0, 1, 0};
  set_camera(v, VEC3{0, 0, -10}, VEC3{0, 0, 0});
  set_fov(v, 45);
  setcolor(9);
  // Both ends behind the camera: nothing.
  move_to(v, VEC3{0, 0, -20});
  EXPECT_EQ(line_to(v, VEC3{1, 1, -30}), 0);
  EXPECT_EQ(count_colour(9), 0);
  // One end behind: drawn from the visible end toward the screen edge.
  move_to(v, VEC3{0, 0, 0});  // the target, the viewport centre
  line_to(v, VEC3{0, 5, -20});
  EXPECT_EQ(pixel(200, 150), 9);
  EXPECT_EQ(pixel(200, 100), 9);  // reaches the top edge
  EXPECT_EQ(count_outside(100, 100, 300, 200), 0);
  // The pen continues from the unclipped point: the next segment, both
  // behind the camera, draws nothing.
  const int before = count_colour(9);
  line_to(v, VEC3{3, 0, -25});
  EXPECT_EQ(count_colour(9), before);
}

TEST_F(DrawTest, PickBoxTest) {
  v.pick_box[0] = 10;
  v.pick_box[1] = 10;
  v.pick_box[2] = 20;
  v.pick_box[3] = 20;
  struct Case {
    int x1, y1, x2, y2, hit;
  };
  const Case cases[] = {
      {15, 15, 100, 100, 1},  // first end inside
      {0, 10, 10, 10, 0},     // only the second end is inside
      {0, 15, 40, 15, 1},     // passes through
      {0, 0, 30, 40, 1},      // steep, through
      {30, 0, 30, 40, 0},     // right of the box
      {0, 30, 30, 0, 1},      // diagonal through the middle
      {0, 15, 15, 0, 0},      // diagonal that passes the corner
      {12, 12, 12, 12, 1},    // one cell, inside
      {21, 21, 21, 21, 0},    // one cell, outside
      {-2000000000, 15, 2000000000, 15, 1},
      {2000000000, 2000000000, 2100000000, -2100000000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(segment_hits_pick_box(v, c.x1, c.y1, c.x2, c.y2), c.hit)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  // Through line_to: a pick hit returns 1 and draws nothing.
  v.visit_action = 2;
  v.pick_box[0] = 195;
  v.pick_box[1] = 145;
  v.pick_box[2] = 205;
  v.pick_box[3] = 155;
  setcolor(9);
  move_to(v, at(120, 150));
  EXPECT_EQ(line_to(v, at(280, 150)), 1);
  move_to(v, at(120, 120));
  EXPECT_EQ(line_to(v, at(280, 120)), 0);
  EXPECT_EQ(count_colour(9), 0);
}

// The cell walk as plainly written, cell by cell.
int reference_pick(const int box[4], int x1, int y1, int x2, int y2) {
  auto inside = [&](long long x, long long y) {
    return box[0] <= x && x <= box[2] && box[1] <= y && y <= box[3];
  };
  long long x = x1, y = y1;
  if (inside(x, y)) return 1;
  const long long dx = std::llabs(static_cast<long long>(x1) - x2);
  const long long dy = std::llabs(static_cast<long long>(y1) - y2);
  const int sx = x1 > x2 ? -1 : 1, sy = y1 > y2 ? -1 : 1;
  long long e = 0;
  if (dy < dx) {
    while (x != x2) {
      if (inside(x, y)) return 1;
      e += 2 * dy;
      x += sx;
      if (e > dx) {
        e -= 2 * dx;
        y += sy;
      }
    }
  } else {
    while (y != y2) {
      if (inside(x, y)) return 1;
      e += 2 * dx;
      y += sy;
      if (e > dy) {
        x += sx;
        e -= 2 * dy;
      }
    }
  }
  return 0;
}

// Segments far from the box are not walked cell by cell, but give the same
// answer as the plain walk.
TEST_F(DrawTest, PickTestMatchesThePlainCellWalk) {
  unsigned seed = 12345;
  auto next = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % (2 * range + 1)) - range;
  };
  int hits = 0;
  for (int i = 0; i < 20000; ++i) {
    const int bx = next(40), by = next(40);
    v.pick_box[0] = bx;
    v.pick_box[1] = by;
    v.pick_box[2] = bx + 1 + (next(6) + 6);
    v.pick_box[3] = by + 1 + (next(6) + 6);
    const int range = i % 2 ? 3000 : 80;
    const int x1 = next(range), y1 = next(range), x2 = next(range), y2 = next(range);
    const int want = reference_pick(v.pick_box, x1, y1, x2, y2);
    hits += want;
    ASSERT_EQ(segment_hits_pick_box(v, x1, y1, x2, y2), want)
        << "box " << v.pick_box[0] << "," << v.pick_box[1] << "," << v.pick_box[2] << ","
        << v.pick_box[3] << " segment " << x1 << "," << y1 << " " << x2 << "," << y2;
  }
  EXPECT_GT(hits, 500);  // both answers were exercised
}

TEST_F(DrawTest, ExtentGatheringCollectsAndDrawsNothing) {
  reset_view_extents(v);
  v.extent_gathering = 1;
  setcolor(9);
  move_to(v, at(150, 120));
  line_to(v, at(130, 180));
  line_to(v, at(500, 10));  // outside the viewport counts too
  EXPECT_EQ(count_colour(9), 0);
  EXPECT_EQ(v.extents_valid, 1);
  EXPECT_NEAR(v.extent_min_x, 130, 1e-9);
  EXPECT_NEAR(v.extent_max_x, 500, 1e-9);
  EXPECT_NEAR(v.extent_min_y, 10, 1e-9);
  EXPECT_NEAR(v.extent_max_y, 180, 1e-9);
  v.GRID = 1;
  draw_grid(v);
  EXPECT_EQ(count_colour(15), 0);
}

TEST_F(DrawTest, ScreenSpaceFigures) {
  setcolor(9);
  v.VIEW = VIEW_TOP;
  draw_screen_rect(v, 120, 110, 140, 130);
  EXPECT_EQ(v.VIEW, VIEW_TOP);
  EXPECT_EQ(pixel(120, 110), 9);
  EXPECT_EQ(pixel(140, 130), 9);
  EXPECT_EQ(pixel(130, 120), 0);
  EXPECT_EQ(count_colour(9), 80);
  draw_screen_line(v, 50, 150, 250, 150);  // clipped at x = 100
  EXPECT_EQ(pixel(99, 150), 0);
  EXPECT_EQ(pixel(100, 150), 9);
  EXPECT_EQ(pen_point.x, 250);
}

// Full screen, GRIDX = GRIDY = 1: drawn at AREA 10, not at AREA 14.
TEST_F(DrawTest, GridDrawnOnlyUpToEighteenSpacings) {
  set_screen_rect(v, 0, 0, 639, 479);
  v.GRID = 1;
  set_area(v, 10);
  draw_grid(v);
  const int dots = count_colour(15);
  EXPECT_GT(dots, 400);
  EXPECT_EQ(pixel(319, 239), 15);  // the origin
  EXPECT_EQ(pixel(342, 239), 15);  // x = 1: 342.9, truncated
  bar(0, 0, 639, 479);
  set_area(v, 14);
  draw_grid(v);
  EXPECT_EQ(count_colour(15), 0);
}

// Spacings that are not positive (only a stored record can hold them),
// and grids with more dots than the viewport has pixels, draw nothing and
// return at once.
TEST_F(DrawTest, DegenerateGridsNeverHang) {
  v.GRID = 1;
  const double spacings[] = {0.0, -1.0, -1e-300, NAN, INFINITY, -INFINITY};
  for (double s : spacings) {
    v.GRIDX = s;
    v.GRIDY = 1;
    draw_grid(v);
    v.GRIDX = 1;
    v.GRIDY = s;
    draw_grid(v);
  }
  EXPECT_EQ(count_colour(15), 0);
  // A viewport of 5 x 3 pixels with a grid of about 17 spacings each way.
  set_screen_rect(v, 10, 10, 14, 12);
  set_area(v, 10);
  v.GRIDX = v.GRIDY = 0.6;
  draw_grid(v);
  EXPECT_EQ(count_colour(15), 0);
  // The same grid in a large viewport is drawn.
  set_screen_rect(v, 0, 0, 639, 479);
  v.GRIDX = v.GRIDY = 0.8;
  draw_grid(v);
  EXPECT_GT(count_colour(15), 100);
}

TEST_F(DrawTest, GridDotsLieOnWorldMultiples) {
  set_screen_rect(v, 0, 0, 639, 479);
  set_area(v, 23.9);  // 10 pixels a unit
  v.GRID = 1;
  v.GRIDX = v.GRIDY = 2;
  v.ELEVATION = VEC3{0.5, 0.3, 7};
  draw_grid(v);
  // World (0, 0): pixel 319 - 5, 239 + 3; world (2, 2): +20, -20.
  EXPECT_EQ(pixel(314, 242), 15);
  EXPECT_EQ(pixel(334, 222), 15);
  EXPECT_EQ(pixel(319, 239), 0);
}

// The point markers of the editing loops at points that project far beyond
// any screen: nothing is drawn and no pixel arithmetic overflows; a near
// point still gets its marker, which the second toggle takes away.
TEST_F(DrawTest, MarkersAtFarPointsDrawNothing) {
  const Graph_Win kept = current_view;
  current_view = v;
  for (double far : {1e12, -1e12, 1e300}) {
    toggle_cross_marker(VEC3{far, 0, 0});
    draw_square_marker(VEC3{0, far, 0}, 15);
    EXPECT_EQ(count_outside(0, 0, -1, -1), 0) << far;
  }
  toggle_cross_marker(VEC3{0, 0, 0});
  EXPECT_GT(count_outside(0, 0, -1, -1), 0);
  toggle_cross_marker(VEC3{0, 0, 0});
  EXPECT_EQ(count_outside(0, 0, -1, -1), 0);
  cross_marker_shown = 0;
  current_view = kept;
}

TEST_F(DrawTest, LabelsAndBackground) {
  v.WORLD = 1;
  EXPECT_STREQ(view_label_text(v), "WORLD [FRONT]");
  v.VIEW = VIEW_3D;
  EXPECT_STREQ(view_label_text(v), "3D");
  v.VIEW = 7;
  EXPECT_STREQ(view_label_text(v), "");
  v.WORLD = 0;
  v.VIEW = VIEW_BOTTOM;
  EXPECT_STREQ(view_label_text(v), "BOTTOM");

  Graph_Win hidden;
  EXPECT_EQ(draw_view_background(hidden), 0);

  set_view_type(v, VIEW_FRONT);
  v.UP = VEC3{0, 1, 0};
  set_camera(v, VEC3{0, 4, -10}, VEC3{0, 0, 0});
  set_fov(v, 45);
  set_area(v, 20);
  v.CAMERA = 1;
  v.GRID = 1;
  setfillstyle(1, 2);
  bar(0, 0, 639, 479);
  EXPECT_EQ(draw_view_background(v), 1);
  EXPECT_EQ(pixel(100, 100) == 2, false);   // cleared, edges included
  EXPECT_EQ(pixel(99, 99), 2);               // outside untouched
  EXPECT_GT(count_colour(1), 0);             // x axis (z points at the viewer)
  EXPECT_GT(count_colour(14), 0);            // y axis
  EXPECT_GT(count_colour(4), 0);             // camera symbol
  // 3D: no camera symbol, no centre mark, no grid; axes still drawn.
  set_view_type(v, VIEW_3D);
  bar(0, 0, 639, 479);
  draw_view_background(v);
  EXPECT_EQ(count_colour(4), 0);
  EXPECT_GT(count_colour(14), 0);
}

}  // namespace
