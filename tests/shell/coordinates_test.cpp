// Typed coordinates, picked points with snap and ortho, object snaps and
// point filters, on the working view.
#include "shell/coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "model/layers.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "shell/command_loop.h"
#include "shell/cursor.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/prompts.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"

namespace {

// A 401 x 401 pixel view centred at (200, 200), 20 pixels a unit.
void set_up_view(int type, const VEC3& elevation) {
  current_view = Graph_Win();
  set_view_type(current_view, type);
  current_view.screen_xmin = 0;
  current_view.screen_xmax = 400;
  current_view.screen_ymin = 0;
  current_view.screen_ymax = 400;
  current_view.half_width_px = 200;
  current_view.half_height_px = 200;
  current_view.centre_x = 200;
  current_view.centre_y = 200;
  current_view.visible = 1;
  set_area(current_view, 10.0);
  current_view.ELEVATION = elevation;
}

class Coordinates : public ::testing::Test {
 protected:
  void SetUp() override {
    active_command = 999;  // inside a command
    reset_input_options();
    blips_mode = 0;
    ortho_mode = 0;
    osnap_mode = 0;
    point_filter_state = 0;
    have_x = have_y = have_z = 0;
    cursor_shape = CURSOR_CROSSHAIR;
  }
  void TearDown() override {
    active_command = 0;
    reset_input_options();
    ortho_mode = 0;
    blips_mode = 1;
  }
};

::testing::AssertionResult near_point(const VEC3& got, const VEC3& want) {
  const double e = 1e-9;
  if (std::fabs(got.x - want.x) <= e && std::fabs(got.y - want.y) <= e && std::fabs(got.z - want.z) <= e)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                       << want.x << ", " << want.y << ", " << want.z << ")";
}

TEST_F(Coordinates, TypedEntriesGiveTheirPointsInEachView) {
  struct Case {
    int view;
    const char* text;
    int band;  // rubber band mode
    VEC3 base;
    int snap, ortho;
    int result;
    VEC3 point;
  };
  const VEC3 o{0, 0, 0};
  const VEC3 b1{1, 1, 1};
  const VEC3 b2{1, 1, 0};
  const VEC3 far{1e308, 1e308, 1e308};
  const Case cases[] = {
      // Absolute: a missing z is the z of ELEVATION (7 here), an empty token 0.
      {VIEW_FRONT, "3,4", 0, o, 0, 0, -5, {3, 4, 7}},
      {VIEW_FRONT, "3,4,5", 0, o, 0, 0, -5, {3, 4, 5}},
      {VIEW_FRONT, "-1,,2", 0, o, 0, 0, -5, {-1, 0, 2}},
      {VIEW_FRONT, ".5,-.25", 0, o, 0, 0, -5, {0.5, -0.25, 7}},
      {VIEW_FRONT, "1,2,3,4", 0, o, 0, 0, -5, {1, 2, 3}},
      {VIEW_TOP, "3,4", 0, o, 0, 0, -5, {3, 4, 7}},
      // "<" without the relative mark only separates.
      {VIEW_FRONT, "5<30", 0, o, 0, 0, -5, {5, 30, 7}},
      // Snap and ortho act on picks, never on typed points.
      {VIEW_FRONT, "1.7,2.3,0.4", 1, o, 1, 1, -5, {1.7, 2.3, 0.4}},
      // Relative: the missing third value (ELEVATION z) is added too.
      {VIEW_FRONT, "@1,2", 1, b1, 0, 0, -5, {2, 3, 8}},
      {VIEW_FRONT, "%1,2,3", 1, b1, 0, 0, -5, {2, 3, 4}},
      {VIEW_TOP, "@1,2,3", 2, b1, 1, 1, -5, {2, 3, 4}},
      // Polar in the view plane: angle from the right axis toward the up axis,
      // depth along the view's depth axis.
      {VIEW_FRONT, "@2<90,0", 1, b1, 0, 0, -5, {1, 3, 1}},
      {VIEW_FRONT, "@2<90", 1, b1, 0, 0, -5, {1, 3, -6}},  // depth 7 along W = -z
      {VIEW_TOP, "@2<90,0", 1, b2, 0, 0, -5, {1, 1, 2}},
      {VIEW_TOP, "@2<-90,0", 1, b2, 0, 0, -5, {1, 1, -2}},
      {VIEW_TOP, "@2<270,0", 1, b2, 0, 0, -5, {1, 1, -2}},
      {VIEW_TOP, "@-2<0,0", 1, b2, 0, 0, -5, {3, 1, 0}},  // the distance's sign is dropped
      {VIEW_TOP, "@2<0,1", 1, b2, 1, 1, -5, {3, 2, 0}},   // depth along W = +y
      {VIEW_RIGHT, "@2<0,0", 1, o, 0, 0, -5, {0, 0, 2}},
      {VIEW_RIGHT, "@2<90,0", 1, o, 0, 0, -5, {0, 2, 0}},
      // Relative or polar without a rubber band is malformed.
      {VIEW_FRONT, "@1,2", 0, o, 0, 0, 1, {0, 0, 0}},
      {VIEW_FRONT, "%2<45", 0, o, 0, 0, 1, {0, 0, 0}},
      // Huge values are numbers like any other; beyond a double they are not.
      {VIEW_FRONT, "1e300,2", 0, o, 0, 0, -5, {1e300, 2, 7}},
      {VIEW_FRONT, "1e999,2", 0, o, 0, 0, 1, {0, 0, 0}},
      // A sum with the base point beyond a double is no coordinate either,
      // in every form that adds to the base point and in each component.
      {VIEW_FRONT, "@1e308,0", 1, far, 0, 0, 1, {0, 0, 0}},
      {VIEW_FRONT, "%1e308,0,0", 1, far, 0, 0, 1, {0, 0, 0}},
      {VIEW_FRONT, "@0,1e308,0", 1, far, 0, 0, 1, {0, 0, 0}},
      {VIEW_FRONT, "@0,0,1e308", 1, far, 0, 0, 1, {0, 0, 0}},
      {VIEW_FRONT, "@1e308<0,0", 1, far, 0, 0, 1, {0, 0, 0}},
      {VIEW_FRONT, "%1e308<90", 1, far, 0, 0, 1, {0, 0, 0}},
      {VIEW_TOP, "@0<0,1e308", 1, far, 0, 0, 1, {0, 0, 0}},  // depth along W = +y
      {VIEW_FRONT, "@-1e308,0", 1, far, 0, 0, -5, {0, 1e308, 1e308}},  // back within range
      // Words.
      {VIEW_FRONT, "SPHERE", 0, o, 0, 0, 0, {0, 0, 0}},
      {VIEW_FRONT, "3", 0, o, 0, 0, 0, {0, 0, 0}},  // a lone number without values
      {VIEW_FRONT, "1,\"2", 0, o, 0, 0, 0, {0, 0, 0}},  // an open quote has no tokens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in view " + std::to_string(c.view));
    set_up_view(c.view, VEC3{0, 0, 7});
    current_view.SNAP = c.snap;
    ortho_mode = c.ortho;
    reset_input_options();
    if (c.band) set_rubber_band(c.base, c.band == 2 ? "RECT" : "LINE", nullptr);
    input_point = VEC3{-99, -99, -99};
    set_input_text(c.text);
    EXPECT_EQ(parse_coordinates(), c.result);
    EXPECT_STREQ(input_text, c.text);  // the typed text is left as it was
    if (c.result == -5) {
      EXPECT_TRUE(near_point(input_point, c.point));
    }
  }
}

TEST_F(Coordinates, LoneNumberIsAValueOnlyWhereValuesAreAccepted) {
  set_up_view(VIEW_FRONT, VEC3{});
  set_input_text("12");
  EXPECT_EQ(parse_coordinates(), 0);
  set_input_choices(nullptr, 1, 0);
  EXPECT_EQ(parse_coordinates(), -3);
  EXPECT_EQ(input_result, -3);
  EXPECT_STREQ(input_text, "12");
}

TEST_F(Coordinates, NothingIsACoordinateAtTheCommandPrompt) {
  set_up_view(VIEW_FRONT, VEC3{});
  active_command = 0;
  set_input_text("3,4");
  EXPECT_EQ(parse_coordinates(), 0);
  input_point = VEC3{3, 4, 0};
  EXPECT_EQ(pick_point(), 0);
}

TEST_F(Coordinates, PicksFollowSnapAndOrthoInEachView) {
  struct Case {
    int view;
    int x, y;   // screen pixel (centre 200, 200; 20 pixels a unit)
    int snap;
    int band;   // 0 none, 1 LINE, 2 RECT from the origin
    int ortho;
    VEC3 elevation;
    VEC3 point;
  };
  const Case cases[] = {
      {VIEW_FRONT, 234, 154, 0, 0, 0, {0, 0, 0}, {1.7, 2.3, 0}},
      {VIEW_FRONT, 234, 154, 1, 0, 0, {0, 0, 0}, {1, 2, 0}},
      {VIEW_FRONT, 166, 246, 1, 0, 0, {0, 0, 0}, {-1, -2, 0}},  // cut toward zero
      {VIEW_TOP, 234, 154, 0, 0, 0, {0, 0, 0}, {1.7, 0, 2.3}},
      {VIEW_TOP, 234, 154, 1, 0, 0, {0, 0, 0}, {1, 0, 2}},
      {VIEW_RIGHT, 234, 154, 1, 0, 0, {0, 0, 0}, {0, 2, 1}},
      // Ortho keeps the largest component of the offset from the base point.
      {VIEW_FRONT, 260, 140, 0, 1, 1, {0, 0, 0}, {3, 0, 0}},   // tie of x and y: x
      {VIEW_FRONT, 220, 160, 0, 1, 1, {0, 0, 2}, {0, 0, 2}},   // (1, 2, 2): tie of y and z: z
      {VIEW_FRONT, 214, 140, 0, 1, 1, {0, 0, 0}, {0, 3, 0}},
      {VIEW_FRONT, 214, 140, 0, 1, 0, {0, 0, 0}, {0.7, 3, 0}},
      {VIEW_FRONT, 234, 154, 1, 1, 1, {0, 0, 0}, {0, 2, 0}},   // snap, then ortho
      {VIEW_FRONT, 260, 140, 0, 2, 1, {0, 0, 0}, {3, 3, 0}},   // no ortho for a RECT band
      {VIEW_FRONT, 260, 140, 0, 0, 1, {0, 0, 0}, {3, 3, 0}},   // nor without a band
      {VIEW_TOP, 214, 140, 0, 1, 1, {0, 0, 0}, {0, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("view " + std::to_string(c.view) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    set_up_view(c.view, c.elevation);
    current_view.SNAP = c.snap;
    ortho_mode = c.ortho;
    reset_input_options();
    if (c.band) set_rubber_band(VEC3{}, c.band == 2 ? "RECT" : "LINE", nullptr);
    update_cursor_point(c.x, c.y);
    EXPECT_TRUE(near_point(input_point, c.point));
    EXPECT_EQ(pick_point(), -5);
    EXPECT_TRUE(near_point(input_point, c.point));
  }
}

TEST_F(Coordinates, FarPointsAreAcceptedWithTheirBlips) {
  // A blip is drawn around the projected point: a point projected far off
  // the screen must not overflow the blip's pixel offsets.
  set_up_view(VIEW_FRONT, VEC3{});
  blips_mode = 1;
  for (const char* text : {"1e300,1e300", "-1e300,1e300,1e300", "3,4"}) {
    SCOPED_TRACE(text);
    set_input_text(text);
    ASSERT_EQ(parse_coordinates(), -5);
    EXPECT_EQ(pick_point(), -5);
  }
  EXPECT_EQ(screen_coordinate(1e300), SCREEN_COORD_LIMIT);
  EXPECT_EQ(screen_coordinate(-1e300), -SCREEN_COORD_LIMIT);
  EXPECT_EQ(screen_coordinate(-12.9), -12);
  EXPECT_EQ(screen_coordinate(std::nan("")), 0);
}

TEST_F(Coordinates, PointsAreRefusedWhereThePromptTakesNone) {
  set_up_view(VIEW_FRONT, VEC3{});
  set_input_mode(INPUT_NO_POINT);
  input_point = VEC3{1, 2, 3};
  cursor_shape = CURSOR_PICKBOX;
  EXPECT_EQ(pick_point(), 0);
  EXPECT_EQ(cursor_shape, CURSOR_CROSSHAIR);
  set_input_mode(0);
  set_view_type(current_view, VIEW_3D);
  EXPECT_EQ(pick_point(), 0);
}

TEST_F(Coordinates, EndSnapTakesTheNearerEndAndMidTheMiddle) {
  const VEC3 a{1, 2, 3}, b{5, 6, 7};
  // Edge from screen (10, 10) to (30, 10).
  EXPECT_TRUE(near_point(snap_end_point(a, b, 10, 10, 30, 10, 22, 10), b));
  EXPECT_TRUE(near_point(snap_end_point(a, b, 10, 10, 30, 10, 18, 10), a));
  EXPECT_TRUE(near_point(snap_end_point(a, b, 10, 10, 30, 10, 20, 13), a));  // a tie: the first end
  EXPECT_TRUE(near_point(snap_mid_point(a, b), VEC3{3, 4, 5}));
}

class ObjectSnap : public Coordinates {
 protected:
  void SetUp() override {
    Coordinates::SetUp();
    clear_scene();
    append_layer();
    // A flat box in the z = 0 plane: its bottom edge runs from (0, 0, 0) to
    // (4, 0, 0), on the screen from (200, 200) to (280, 200).
    PRIMITIVE_RECORD r{};
    r.kind = PRIM_CUBE;
    r.size = VEC3{4, 2, 0};
    r.scale = VEC3{1, 1, 1};
    r.segments = 8;
    ASSERT_NE(create_primitive_node(r), nullptr);
    set_up_view(VIEW_FRONT, VEC3{});
  }
  void TearDown() override {
    clear_scene();
    Coordinates::TearDown();
  }
  // The cursor at a screen point, as the crosshair leaves it.
  void cursor_at(int x, int y) {
    update_cursor_point(x, y);
    cursor_readout.screen_x = x;
    cursor_readout.screen_y = y;
  }
};

TEST_F(ObjectSnap, EndAndMidOnADrawnEdge) {
  cursor_at(261, 201);  // world (3.05, -0.05): nearer the right end
  osnap_mode = CODE_OSNAP_END;
  cursor_shape = CURSOR_PICKBOX;
  EXPECT_EQ(pick_point(), -5);
  EXPECT_TRUE(near_point(input_point, VEC3{4, 0, 0}));
  EXPECT_EQ(osnap_mode, 0);
  EXPECT_EQ(cursor_shape, CURSOR_CROSSHAIR);

  cursor_at(219, 199);  // nearer the left end
  osnap_mode = CODE_OSNAP_END;
  EXPECT_EQ(pick_point(), -5);
  EXPECT_TRUE(near_point(input_point, VEC3{0, 0, 0}));

  cursor_at(261, 201);
  osnap_mode = CODE_OSNAP_MID;
  EXPECT_EQ(pick_point(), -5);
  EXPECT_TRUE(near_point(input_point, VEC3{2, 0, 0}));
}

TEST_F(ObjectSnap, NoEdgeUnderTheCursorLeavesThePointOpen) {
  cursor_at(240, 300);  // far from every edge
  for (int mode : {CODE_OSNAP_END, CODE_OSNAP_MID}) {
    osnap_mode = mode;
    cursor_shape = CURSOR_PICKBOX;
    EXPECT_EQ(pick_point(), 0);
    EXPECT_EQ(osnap_mode, 0);  // used up all the same
    EXPECT_EQ(cursor_shape, CURSOR_CROSSHAIR);
  }
}

TEST_F(ObjectSnap, FarTypedPointsFindNothing) {
  // The search box is built around the typed point's screen position.
  for (const char* text : {"1e300,0", "-1e300,1e300,0", "1e15,0"}) {
    SCOPED_TRACE(text);
    osnap_mode = CODE_OSNAP_END;
    set_input_text(text);
    ASSERT_EQ(parse_coordinates(), -5);
    EXPECT_LE(std::fabs(cursor_readout.screen_x), SCREEN_COORD_LIMIT);
    EXPECT_EQ(pick_point(), 0);
  }
}

TEST_F(Coordinates, BasePointSnapIgnoresTheClick) {
  set_up_view(VIEW_FRONT, VEC3{});
  set_rubber_band(VEC3{4, 5, 6}, "LINE", nullptr);
  update_cursor_point(300, 300);
  osnap_mode = CODE_OSNAP_BASE;
  EXPECT_EQ(pick_point(), -5);
  EXPECT_TRUE(near_point(input_point, VEC3{4, 5, 6}));
}

TEST_F(Coordinates, PointFiltersCollectTheMissingCoordinates) {
  set_up_view(VIEW_FRONT, VEC3{});
  struct Case {
    int code;
    VEC3 first, second, want;
    int next;  // the state fed by the second pick
  };
  const Case cases[] = {
      {CODE_FILTER_X, {1, 2, 3}, {7, 8, 9}, {1, 8, 9}, CODE_FILTER_YZ},
      {CODE_FILTER_Y, {1, 2, 3}, {7, 8, 9}, {7, 2, 9}, CODE_FILTER_XZ},
      {CODE_FILTER_Z, {1, 2, 3}, {7, 8, 9}, {7, 8, 3}, CODE_FILTER_XY},
      {CODE_FILTER_XY, {1, 2, 3}, {7, 8, 9}, {1, 2, 9}, CODE_FILTER_Z},
      {CODE_FILTER_XZ, {1, 2, 3}, {7, 8, 9}, {1, 8, 3}, CODE_FILTER_Y},
      {CODE_FILTER_YZ, {1, 2, 3}, {7, 8, 9}, {7, 2, 3}, CODE_FILTER_X},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    reset_point_filter(c.code);
    input_point = c.first;
    EXPECT_EQ(pick_point(), 0);
    EXPECT_EQ(point_filter_state, c.next);
    input_point = c.second;
    EXPECT_EQ(pick_point(), -5);
    EXPECT_TRUE(near_point(input_point, c.want));
    EXPECT_EQ(point_filter_state, 0);
    EXPECT_EQ(have_x + have_y + have_z, 0);
  }
}

void set_slot(int n, int x1, int y1, int x2, int y2) {
  Graph_Win& s = viewport_slot(n);
  s = Graph_Win();
  s.screen_xmin = x1;
  s.screen_ymin = y1;
  s.screen_xmax = x2;
  s.screen_ymax = y2;
  s.GRID = 0;
}

TEST(ViewportActivation, AClickMakesTheViewportUnderItCurrent) {
  const int saved_layout = viewport_layout;
  const int saved_active = active_viewport;
  const Graph_Win saved_view = current_view;
  // Four viewports with a three-pixel frame between them; slot 2 also
  // overlaps slot 1 by ten pixels, where the higher number wins.
  set_slot(1, 0, 20, 309, 219);
  set_slot(2, 300, 20, 600, 219);
  set_slot(3, 0, 222, 299, 420);
  set_slot(4, 302, 222, 600, 420);
  struct Case {
    int layout;
    int x, y;
    int active;  // afterwards
  };
  const Case cases[] = {
      {6, 100, 300, 3}, {6, 599, 420, 4}, {6, 0, 222, 3},
      {6, 300, 221, 1},  // the frame: nothing changes
      {6, 305, 100, 2},  // inside 1 and 2
      {1, 100, 300, 1},  // layout 1 shows slot 1 only
      {2, 500, 100, 2},  {3, 100, 300, 1}, {4, 100, 300, 3}, {5, 500, 300, 1}, {7, 500, 300, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.layout) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    viewport_layout = c.layout;
    active_viewport = 1;
    current_view = viewport_slot(1);
    current_view.GRID = 1;  // a change the slot does not have yet
    cursor_in_view = 0;
    activate_viewport_at(c.x, c.y);
    EXPECT_EQ(active_viewport, c.active);
    EXPECT_EQ(viewport_slot(1).GRID, 1);  // the old view was stored back
    if (c.active != 1) {
      EXPECT_EQ(current_view.screen_xmin, viewport_slot(c.active).screen_xmin);
      EXPECT_EQ(current_view.screen_ymin, viewport_slot(c.active).screen_ymin);
      EXPECT_EQ(current_view.GRID, 0);
      EXPECT_EQ(cursor_in_view, 1);
    } else {
      EXPECT_EQ(current_view.GRID, 1);
    }
    viewport_slot(1).GRID = 0;
  }
  viewport_layout = saved_layout;
  active_viewport = saved_active;
  current_view = saved_view;
}

TEST(Ortho, DominantComponentWithItsTies) {
  const VEC3 base{1, 1, 1};
  struct Case {
    VEC3 p, want;
  };
  const Case cases[] = {
      {{4, 4, 1}, {4, 1, 1}},    // x and y tie: x
      {{4, 1, 4}, {4, 1, 1}},    // x and z tie: x
      {{2, 3, 3}, {1, 1, 3}},    // y and z tie: z
      {{1, -5, 2}, {1, -5, 1}},
      {{1, 1, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_TRUE(near_point(apply_ortho(base, c.p), c.want));
}

}  // namespace
