// The "Select Objects" loop that the editing commands run, driven by typed
// answers on the headless screen: four cubes in one FRONT viewport, A (size
// 2, newest) and B (size 4) at the origin, C at (5, 0, 0) and D at (5, 3, 0)
// on a second layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "model/layers.h"
#include "model/primitive.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "shell/command_loop.h"
#include "shell/input_reader.h"
#include "shell/prompts.h"
#include "shell/headless_screen.h"
#include "shell/viewport.h"
#include "shell/select_objects.h"

namespace {

using namespace headless_screen;

struct Cubes {
  OBJ_NODE* a;
  OBJ_NODE* b;
  OBJ_NODE* c;
  OBJ_NODE* d;
};

OBJ_NODE* cube(double x, double y, double size) {
  PRIMITIVE_RECORD r{};
  r.kind = PRIM_CUBE;
  r.position = VEC3{x, y, 0};
  r.size = VEC3{size, size, size};
  r.scale = VEC3{1, 1, 1};
  r.segments = 8;
  return create_primitive_node(r);
}

Cubes make_scene() {
  clear_scene();
  append_layer();
  append_layer();
  current_view = Graph_Win();
  set_view_type(current_view, VIEW_FRONT);
  set_screen_rect(current_view, 0, 17, 550, 430);
  set_area(current_view, 10.0);
  active_viewport = 1;
  for (Graph_Win& slot : viewport_slots) slot = current_view;
  Cubes s{};
  current_layer = 0;
  s.b = cube(0, 0, 4);
  s.a = cube(0, 0, 2);
  current_layer = 1;
  s.c = cube(5, 0, 1);
  s.d = cube(5, 3, 1);
  current_layer = 0;
  active_command = 302;  // as inside an editing command: points are answers
  return s;
}

std::string typed(const std::string& text) { return "type " + text + "\nkey Enter\n"; }

class SelectObjects : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The command table, for the answer that starts another command.
    std::ifstream in(std::string(KVX_SOURCE_DIR) + "/support/COMMAND.DAT", std::ios::binary);
    std::ofstream(dir_ / "COMMAND.DAT", std::ios::binary) << in.rdbuf();
  }
};

TEST_F(SelectObjects, StartsFromNothingAndEndsWithE) {
  // An older selection is dropped; E with nothing selected is refused and
  // the loop goes on; then a pick and E end it with the total.
  EXPECT_CHILD_PASSES(typed("E") + typed("0,0,0") + typed("E"), [] {
    Cubes s = make_scene();
    set_object_selected(s.c, 1, 1);
    ASSERT_EQ(selected_count, 1);
    EXPECT_EQ(select_objects(), 1);
    EXPECT_EQ(s.c->selected, 0);
    EXPECT_EQ(s.a->selected, 1);  // the first found where A and B overlap
    EXPECT_EQ(s.b->selected, 0);
    EXPECT_EQ(selected_count, 1);
    EXPECT_EQ(single_select, 0);
  });
}

TEST_F(SelectObjects, RemoveModeAndWindows) {
  // A window takes all four; R, then a pick removes A (only selected objects
  // are tested); E returns 3.
  const std::string script = typed("W") + typed("-1,-1,0") + typed("7,5,0") + typed("R") + typed("0,0,0") +
                             typed("E");
  EXPECT_CHILD_PASSES(script, [] {
    Cubes s = make_scene();
    EXPECT_EQ(select_objects(), 3);
    EXPECT_EQ(s.a->selected, 0);
    EXPECT_EQ(s.b->selected, 1);
    EXPECT_EQ(s.c->selected, 1);
    EXPECT_EQ(selected_count, 3);
  });
}

TEST_F(SelectObjects, ByLayerTakesTheWholeLayer) {
  EXPECT_CHILD_PASSES(typed("B") + typed("5,3,0") + typed("E"), [] {
    Cubes s = make_scene();
    EXPECT_EQ(select_objects(), 2);
    EXPECT_EQ(s.c->selected, 1);
    EXPECT_EQ(s.d->selected, 1);
  });
}

TEST_F(SelectObjects, SingleSelectTakesTheFirstOfAWindowAndRefusesB) {
  // B is refused; the window hits four objects but selects one and ends the
  // loop at once (no E needed).
  EXPECT_CHILD_PASSES(typed("B") + typed("W") + typed("-1,-1,0") + typed("7,5,0"), [] {
    Cubes s = make_scene();
    single_select = 1;
    EXPECT_EQ(select_objects(), 1);
    EXPECT_EQ(selected_count, 1);
    EXPECT_EQ(s.a->selected, 1);
    EXPECT_EQ(single_select, 0);
  });
}

TEST_F(SelectObjects, AnotherCommandDeselectsAndGivesZero) {
  EXPECT_CHILD_PASSES(typed("0,0,0") + typed("SPHERE"), [] {
    Cubes s = make_scene();
    pending_command = 0;
    EXPECT_EQ(select_objects(), 0);
    EXPECT_EQ(selected_count, 0);
    EXPECT_EQ(s.a->selected, 0);
    EXPECT_NE(pending_command, 0);
  });
}

// A typed point whose screen position lies 2^32 pixels right of the origin
// is far off the screen: it must not wrap round onto the cubes there.
TEST_F(SelectObjects, AFarTypedPointPicksNothing) {
  Graph_Win g;
  set_view_type(g, VIEW_FRONT);
  set_screen_rect(g, 0, 17, 550, 430);
  set_area(g, 10.0);
  char far[64];
  std::snprintf(far, sizeof far, "%.17g,0,0", 4294967296.0 / g.scale);
  EXPECT_CHILD_PASSES(typed(far) + typed("5,3,0") + typed("E"), [] {
    Cubes s = make_scene();
    EXPECT_EQ(select_objects(), 1);
    EXPECT_EQ(s.a->selected, 0);
    EXPECT_EQ(s.b->selected, 0);
    EXPECT_EQ(s.d->selected, 1);
  });
}

TEST_F(SelectObjects, SnapIsOffWhileSelectingAndComesBack) {
  EXPECT_CHILD_PASSES(typed("0,0,0") + typed("E"), [] {
    make_scene();
    current_view.SNAP = 1;
    viewport_slots[2].SNAP = 1;
    EXPECT_EQ(select_objects(), 1);
    EXPECT_EQ(current_view.SNAP, 1);
    EXPECT_EQ(viewport_slots[2].SNAP, 1);
    EXPECT_EQ(viewport_slots[1].SNAP, 0);
    EXPECT_EQ(snap_suspended, 0);
  });
}

}  // namespace
