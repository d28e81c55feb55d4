// The redraw of all objects leaves out the primitives whose bounds miss the
// viewport: the screen is the one the objects drawn one by one leave, and
// ZOOM ALL's extents still count every object.
#include "shell/object_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/layers.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "platform/graphics.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "viewport_screen.h"

namespace {

class ObjectRedrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewport_screen();
    clear_scene();
    ASSERT_EQ(append_layer(), 1);
    visit_mode = VISIT_DRAW;
    drag_redraw_active = 0;
  }
  void TearDown() override {
    clear_scene();
    current_view = Graph_Win();
    closegraph();
  }

  static std::vector<unsigned char> screen() {
    return std::vector<unsigned char>(graphics_pixels(), graphics_pixels() + graphics_width() * graphics_height());
  }
  static void clear_screen() {
    setfillstyle(1, 0);
    bar(0, 0, getmaxx(), getmaxy());
  }
  // The view of the given type on the rectangle (100, 80)-(420, 300), AREA
  // 10; the 3D camera stands at (1, 2, -17) looking at the origin (its edges
  // about as far from the centre at z = 0).
  static void set_up_view(int type, int world) {
    current_view = Graph_Win();
    current_view.UP = VEC3{0, 1, 0};
    set_camera(current_view, VEC3{1, 2, -17}, VEC3{0, 0, 0});
    set_fov(current_view, 60);
    set_view_type(current_view, type);
    set_pitch(current_view, 30);
    set_heading(current_view, 45);
    current_view.WORLD = world;
    set_screen_rect(current_view, 100, 80, 420, 300);
    set_area(current_view, 10);
  }
};

// Objects of every kind, turned and scaled, at places spread (by a fixed
// sequence) over a box about three times the views' size: inside, across
// and beyond each edge of every view at every distance, and behind the 3D
// camera. The objects reach up to 4.5 units from their places.
void make_objects_about_the_edges() {
  unsigned seed = 11;
  auto next = [&seed](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * static_cast<double>((seed >> 8) % 10001) / 10000.0;
  };
  for (int n = 0; n < 900; ++n) {
    PRIMITIVE_RECORD r{};
    r.kind = PRIM_SPHERE + n % 7;
    r.segments = 8;
    r.position = VEC3{next(-25, 25), next(-18, 18), next(-30, 20)};
    r.scale = VEC3{next(0.5, 1.5), next(0.5, 1.5), next(0.5, 1.5)};
    r.rotation = VEC3{next(0, 360), next(0, 360), next(0, 360)};
    r.radius1 = 1.5;
    r.radius2 = 0.75;
    r.length = 2.0;
    r.size = VEC3{1.5, 2.0, 1.0};
    if (r.kind == PRIM_HEIGHTFIELD) r.size = VEC3{1, 1, 1};
    if (n % 2 == 0) {
      // A sphere of many segments all but reaches its bounds: one whose
      // vertices lie just inside an edge must be drawn.
      r.kind = PRIM_SPHERE;
      r.scale = VEC3{1, 1, 1};
      r.radius1 = 4.0;
      r.segments = 24;
    }
    ASSERT_NE(create_primitive_node(r), nullptr);
  }
}

TEST_F(ObjectRedrawTest, PrimitivesBeyondTheViewportAreLeftOutWithoutChangingAPixel) {
  make_objects_about_the_edges();
  const struct {
    const char* name;
    int type, world;
  } views[] = {{"FRONT", VIEW_FRONT, 0}, {"WORLD TOP", VIEW_TOP, 1}, {"RIGHT", VIEW_RIGHT, 0}, {"3D", VIEW_3D, 0}};
  for (const auto& vw : views) {
    set_up_view(vw.type, vw.world);
    int left_out = 0, drawn = 0;
    clear_screen();
    setcolor(13);
    for (OBJ_NODE* node = layer_table[current_layer].head; node; node = node->next) {
      const PRIMITIVE_RECORD& r = *static_cast<PRIMITIVE_RECORD*>(node->record);
      if (!ball_misses_view(current_view, r.position, primitive_bound_radius(r))) {
        ++drawn;
        continue;
      }
      ++left_out;
      // Drawn on its own, a primitive left out sets no pixel.
      visit_object(node);
      const unsigned char* p = graphics_pixels();
      const bool blank = std::all_of(p, p + graphics_width() * graphics_height(), [](unsigned char c) { return c == 0; });
      EXPECT_TRUE(blank) << vw.name << ": kind " << r.kind << " at " << r.position.x << ", " << r.position.y << ", "
                         << r.position.z;
      if (!blank) clear_screen();
    }
    EXPECT_GT(left_out, 20) << vw.name;
    EXPECT_GT(drawn, 20) << vw.name;

    clear_screen();
    redraw_all_objects();
    const std::vector<unsigned char> redrawn = screen();
    clear_screen();
    setcolor(get_visible_color(layer_table[current_layer].color));
    for (OBJ_NODE* node = layer_table[current_layer].head; node; node = node->next) visit_object(node);
    EXPECT_TRUE(redrawn == screen()) << vw.name;
  }
}

// A sphere far to the right of the viewport still widens ZOOM ALL's extents,
// and a drag preview (the transform action) still draws it where the edit
// would take it.
TEST_F(ObjectRedrawTest, ExtentsAndPreviewsStillSeeAPrimitiveBeyondTheViewport) {
  PRIMITIVE_RECORD r{};
  r.kind = PRIM_SPHERE;
  r.segments = 8;
  r.position = VEC3{40, 0, 0};
  r.scale = VEC3{1, 1, 1};
  r.radius1 = 1.0;
  ASSERT_NE(create_primitive_node(r), nullptr);
  set_up_view(VIEW_FRONT, 0);
  ASSERT_TRUE(ball_misses_view(current_view, r.position, primitive_bound_radius(r)));

  reset_view_extents(current_view);
  current_view.extent_gathering = 1;
  redraw_all_objects();
  current_view.extent_gathering = 0;
  EXPECT_EQ(current_view.extents_valid, 1);
  EXPECT_GT(current_view.extent_min_x, current_view.screen_xmax);

  clear_screen();
  edit_op = EDIT_MOVE;
  displacement = VEC3{-40, 0, 0};
  current_view.visit_action = VISIT_ACTION_TRANSFORM;
  redraw_all_objects();
  current_view.visit_action = VISIT_ACTION_DRAW;
  edit_op = 0;
  displacement = VEC3{};
  int lit = 0;
  for (unsigned char c : screen()) lit += c != 0;
  EXPECT_GT(lit, 20) << "the moved sphere lies at the view's centre";
}

}  // namespace
