// The pending edit arithmetic, the selection walk's own operations (erase,
// change of layer, explode) and the drag-preview interruption count.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/face.h"
#include "model/layers.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "model/light.h"
#include "shell/cursor.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/viewport.h"
#include "shell/object_drawing.h"
#include "drag_preview_count.h"

namespace {

// Drives the selected-object walk, the per-point edit arithmetic and the drag-preview poll through
// the globals they share. The walk tests fill two fresh layers through add, run one operation,
// then compare the layer lists with selected_count. The two plain tests at the end do without the
// fixture, so they set the globals they depend on themselves and put several back afterwards.
class Walk : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_scene();
    ASSERT_EQ(append_layer(), 1);
    ASSERT_EQ(append_layer(), 1);
    current_layer = 0;
    deselect_after_edit = 0;
    regen_after_create = 0;
    explode_erase_originals = 0;
  }
  void TearDown() override {
    clear_scene();
    append_layer();
    deselect_after_edit = 0;
    current_view.visit_action = 0;
    edit_op = 0;
  }
  // The new node lands on whichever layer is current, so current_layer is switched for the call
  // and then put back. The record is not freed here; from now on it is reached through the node.
  static OBJ_NODE* add(int layer, int type = OBJ_TRIANGLE, bool selected = true) {
    const int keep = current_layer;
    current_layer = layer;
    void* r = nullptr;
    if (type == OBJ_LIGHT) {
      r = std::malloc(sizeof(LIGHT_RECORD));
      init_light_record(*static_cast<LIGHT_RECORD*>(r));
    } else {
      r = std::malloc(sizeof(FACE_RECORD));
      *static_cast<FACE_RECORD*>(r) = FACE_RECORD{};
    }
    OBJ_NODE* n = add_object_node(r, type);
    current_layer = keep;
    EXPECT_NE(n, nullptr);
    // A selection is the node's flag and the global count together; setting one without the other
    // would falsify every later check of selected_count.
    if (selected) {
      n->selected = 1;
      selected_count += 1;
    }
    return n;
  }
  static int count(int layer) {
    int c = 0;
    for (OBJ_NODE* n = layer_table[layer].head; n; n = n->next) ++c;
    return c;
  }
};

TEST_F(Walk, NothingSelectedDoesNothing) {
  add(0, OBJ_TRIANGLE, false);
  for (int action = WALK_DESELECT; action <= WALK_EXPLODE; ++action)
    EXPECT_EQ(for_each_selected_object(action), 0);
  EXPECT_EQ(run_edit_operation(VEC3{}, VEC3{1, 0, 0}, EDIT_ERASE), 0);
  EXPECT_EQ(count(0), 1);
}

TEST_F(Walk, EraseLowersTheCountByTheObjectsErasedEitherWay) {
  for (int deselect = 0; deselect < 2; ++deselect) {
    // A second SetUp gives each round empty layers. It also zeroes deselect_after_edit, so the
    // assignment has to follow it.
    SetUp();
    deselect_after_edit = deselect;
    add(0);
    add(0);
    add(1);
    add(1, OBJ_TRIANGLE, false);
    ASSERT_EQ(selected_count, 3);
    run_edit_operation(VEC3{}, VEC3{}, EDIT_ERASE);
    // Three selected objects must take the count from 3 to 0. If erasing and deselecting each
    // lowered it, the round with deselect 1 would end at -3.
    EXPECT_EQ(selected_count, 0) << deselect;
    EXPECT_EQ(count(0), 0);
    EXPECT_EQ(count(1), 1);
  }
}

TEST_F(Walk, ObjectsOnALayerThatIsOffAreNeverEdited) {
  add(1);
  layer_table[1].flags &= static_cast<unsigned char>(~LAYER_ON);
  run_edit_operation(VEC3{}, VEC3{}, EDIT_ERASE);
  EXPECT_EQ(count(1), 1);
  explode_erase_originals = 1;
  explode_selection();
  EXPECT_EQ(count(1), 1);
}

TEST_F(Walk, ChangeLayerMovesTheRecordToTheHeadOfTheCurrentLayer) {
  OBJ_NODE* here = add(0);
  OBJ_NODE* there = add(1);
  there->flags = OBJ_NO_SHADOW;
  there->texture[0] = 'T';
  void* record = there->record;
  current_layer = 0;
  run_edit_operation(VEC3{}, VEC3{}, EDIT_CHANGE_LAYER);
  EXPECT_EQ(count(1), 0);
  ASSERT_EQ(count(0), 2);
  // The moved object is looked up from the layer's head, not through the old node pointer: only
  // the record's address is expected to survive the move.
  OBJ_NODE* moved = layer_table[0].head;
  EXPECT_EQ(moved->record, record);
  EXPECT_EQ(moved->flags, OBJ_NO_SHADOW);
  EXPECT_EQ(moved->texture[0], 'T');
  EXPECT_EQ(moved->selected, 1);
  EXPECT_EQ(moved->next, here);  // the one already there stays in place
  EXPECT_EQ(selected_count, 2);
  // With deselect_after_edit the moved object is no longer selected.
  deselect_after_edit = 1;
  // Both objects are still selected on layer 0, so this pass moves the two of them and takes the
  // count from 2 to 0.
  current_layer = 1;
  run_edit_operation(VEC3{}, VEC3{}, EDIT_CHANGE_LAYER);
  EXPECT_EQ(count(1), 2);
  EXPECT_EQ(selected_count, 0);
}

TEST_F(Walk, ExplodingNeverDeletesTrianglesOrLights) {
  add(0, OBJ_TRIANGLE);
  add(0, OBJ_LIGHT);
  explode_erase_originals = 1;
  explode_selection();
  EXPECT_EQ(count(0), 2);
  // The erase setting lasts for one explode: it went in as 1 and comes back 0, so it must be set
  // again before the next.
  EXPECT_EQ(explode_erase_originals, 0);
  EXPECT_EQ(selected_count, 2);
}

// The drag preview draws every selected object of the layers that are on,
// wherever it lies, and nothing else: a triangle is three lines.
TEST_F(Walk, DragPreviewDrawsEverySelectedObjectOnLayersThatAreOn) {
  ASSERT_EQ(append_layer(), 1);
  add(0);
  for (int i = 0; i < 5; ++i) add(0, OBJ_TRIANGLE, false);
  add(0);  // at the head of its layer, the other one at its tail
  add(1);
  add(2, OBJ_TRIANGLE, false);
  add(2);
  add(2, OBJ_TRIANGLE, false);
  EXPECT_EQ(count_drag_preview_lines(), 4 * 3);
  layer_table[1].flags &= static_cast<unsigned char>(~LAYER_ON);
  EXPECT_EQ(count_drag_preview_lines(), 3 * 3);
  layer_table[0].flags &= static_cast<unsigned char>(~LAYER_ON);
  layer_table[1].flags |= LAYER_ON;
  EXPECT_EQ(count_drag_preview_lines(), 2 * 3);
}

// A new selection is at the head of its layer (a group just read, pieces
// just made): the preview drawn at each cursor move ends with it, however
// many objects lie behind it. 100,000 objects behind cost about what 1,000 do.
TEST_F(Walk, DragPreviewEndsAtTheLastSelectedObject) {
  auto seconds_for = [this](int behind) {
    clear_scene();
    append_layer();
    for (int i = 0; i < behind; ++i) add(0, OBJ_TRIANGLE, false);
    add(0);
    current_view.visit_action = VISIT_ACTION_TRANSFORM;
    edit_op = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 2000; ++k) EXPECT_EQ(draw_drag_preview(), 1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    current_view.visit_action = VISIT_ACTION_DRAW;
    return s;
  };
  const double few = seconds_for(1000);
  const double many = seconds_for(100000);
  EXPECT_LT(many, 4 * few + 0.05) << few << " s with 1000 behind, " << many << " s with 100000";
}

TEST(EditArithmetic, ScaleGravityAndMoveOfOnePoint) {
  current_view.visit_action = VISIT_ACTION_TRANSFORM;
  // SCALE about the origin to (3, 4, 0): factor 5; mask 0x4 keeps z.
  edit_op = EDIT_SCALE;
  base_point = VEC3{0, 0, 0};
  input_point = VEC3{3, 4, 0};
  scale_axis_mask = 0x4;
  VEC3 p{1, 2, 3};
  apply_edit_to_point(p);
  EXPECT_DOUBLE_EQ(p.x, 5.0);
  EXPECT_DOUBLE_EQ(p.y, 10.0);
  EXPECT_DOUBLE_EQ(p.z, 3.0);
  scale_axis_mask = 0;
  // GRAVITY 1, power 2: distance 2 moves by 0.25 toward the point.
  edit_op = EDIT_GRAVITY;
  gravity_value = 1.0;
  gravity_power = 2.0;
  input_point = VEC3{0, 0, 0};
  VEC3 g{2, 0, 0};
  apply_edit_to_point(g);
  EXPECT_DOUBLE_EQ(g.x, 1.75);
  // A vertex on the point itself has distance 0, where both the pull and its direction would
  // divide by zero; it must stay put.
  VEC3 on{0, 0, 0};
  apply_edit_to_point(on);
  EXPECT_EQ(on.x, 0.0);
  EXPECT_FALSE(std::isnan(on.x));
  // A pull that overflows leaves the vertex where it is.
  gravity_power = 400.0;
  // 1e-3 to the power 400 is 1e-1200, which underflows to 0 in a double, so the pull would be
  // infinite.
  VEC3 near{1e-3, 0, 0};
  apply_edit_to_point(near);
  EXPECT_EQ(near.x, 1e-3);
  gravity_power = 2.0;
  // MOVE by the displacement; nothing at all outside the transform action.
  edit_op = EDIT_MOVE;
  displacement = VEC3{1, 1, 1};
  VEC3 m{0, 0, 0};
  apply_edit_to_point(m);
  EXPECT_DOUBLE_EQ(m.z, 1.0);
  current_view.visit_action = VISIT_ACTION_DRAW;
  // The point already stands at 1, so a second move would show as 2.
  apply_edit_to_point(m);
  EXPECT_DOUBLE_EQ(m.z, 1.0);
  edit_op = 0;
}

TEST(DragPreview, AnInterruptedDrawingPassIsErasedByAsManyLines) {
  int x = 0, y = 0, buttons = 0;
  read_mouse(&x, &y, &buttons);
  ASSERT_EQ(buttons, 0);
  rubber_band_mode = BAND_OBJECT;
  drag_count_reset = 0;
  drag_poll_count = 0;
  drag_drawn_count = 0;
  // Drawing pass: six lines with the mouse still, the seventh sees it moved.
  cursor_visible_pass = 1;
  mouse_x = x;
  mouse_y = y;
  int drawn = 0;
  for (;;) {
    // Counted before the poll, so the line on which the interruption is noticed is included.
    ++drawn;
    if (drawn == 7) mouse_x = x + 1;
    if (poll_drawing_interrupt()) break;
    // Turns a poll that never interrupts into a failure instead of an endless loop.
    ASSERT_LT(drawn, 100);
  }
  EXPECT_EQ(drawn, 7);
  // Erasing pass: stops after exactly as many lines.
  cursor_visible_pass = 0;
  int erased = 0;
  for (;;) {
    ++erased;
    if (poll_drawing_interrupt()) break;
    ASSERT_LT(erased, 100);
  }
  EXPECT_EQ(erased, drawn);
  // The count is used up, so nothing carries over into the next drawing pass.
  EXPECT_EQ(drag_drawn_count, 0);
  rubber_band_mode = BAND_NONE;
  mouse_x = x;
}

}  // namespace
