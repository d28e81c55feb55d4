// The pending edit on primitives through the selection walk: what each
// operation does to the position, scale and rotation of the record and of
// the copies it makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "modelling/primitive_parameter_edit.h"
#include "render/texture_maker.h"
#include "shell/prompts.h"
#include "shell/viewport.h"

namespace {

class PrimitiveEditWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_scene();
    ASSERT_EQ(append_layer(), 1);
    current_layer = 0;
    deselect_after_edit = 0;
    regen_after_create = 0;
    mirror_erase_originals = 0;
    Graph_Win v;
    v.UP = VEC3{0, 1, 0};
    set_camera(v, VEC3{0, 10, 0.001}, VEC3{0, 0, 0});
    set_view_type(v, VIEW_TOP);
    set_area(v, 10.0);
    current_view = v;
  }
  void TearDown() override {
    clear_scene();
    append_layer();
    current_view.visit_action = 0;
    edit_op = 0;
    array_type = 0;
    array_count = 0;
    path_polyline = nullptr;
  }

  // A selected cube on layer 0 with a texture and both flags.
  static OBJ_NODE* add_cube(VEC3 position) {
    PRIMITIVE_RECORD r{};
    r.kind = PRIM_CUBE;
    r.position = position;
    r.size = VEC3{1, 2, 3};
    r.scale = VEC3{1, 1, 1};
    r.rotation = VEC3{10, 20, 30};
    r.segments = 8;
    OBJ_NODE* n = create_primitive_node(r);
    EXPECT_NE(n, nullptr);
    std::strcpy(n->texture, "Gold");
    n->flags = OBJ_NO_SHADOW | OBJ_SMOOTH_TRIANGLE;
    n->selected = 1;
    selected_count += 1;
    return n;
  }

  // The records of layer 0, oldest first.
  static std::vector<PRIMITIVE_RECORD> records() {
    std::vector<OBJ_NODE*> nodes;
    for (OBJ_NODE* n = layer_table[0].head; n; n = n->next) nodes.push_back(n);
    std::vector<PRIMITIVE_RECORD> out;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      EXPECT_STREQ((*it)->texture, "Gold");
      EXPECT_EQ((*it)->flags, OBJ_NO_SHADOW | OBJ_SMOOTH_TRIANGLE);
      out.push_back(*static_cast<PRIMITIVE_RECORD*>((*it)->record));
    }
    return out;
  }
};

void expect_near(const VEC3& got, const VEC3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

TEST_F(PrimitiveEditWalk, PolarArrayTurnsThePositionsButNotTheOrientation) {
  add_cube(VEC3{2, 0, 0});
  array_type = 1;
  array_count = 3;
  array_angle = 360.0;
  ASSERT_EQ(run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 0, 0}, EDIT_ARRAY), 0);
  const std::vector<PRIMITIVE_RECORD> r = records();
  ASSERT_EQ(r.size(), 4u);
  // 360 / (3 + 1): each copy 90 degrees on from the one before, in the x-z plane.
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(std::hypot(r[k].position.x, r[k].position.z), 2.0, 1e-9) << k;
    EXPECT_NEAR(r[k].position.y, 0.0, 1e-9) << k;
    expect_near(r[k].rotation, VEC3{10, 20, 30}, "rotation kept");
    expect_near(r[k].size, VEC3{1, 2, 3}, "size kept");
  }
  for (size_t k = 1; k < 4; ++k) {
    const double dot = r[k].position.x * r[k - 1].position.x + r[k].position.z * r[k - 1].position.z;
    EXPECT_NEAR(dot, 0.0, 1e-9) << "copy " << k << " is a quarter turn from the one before";
  }
  EXPECT_NEAR(r[2].position.x, -2.0, 1e-9);
  EXPECT_EQ(edit_op, EDIT_ARRAY);
}

TEST_F(PrimitiveEditWalk, RectangularAndScaleArraysStepFromCopyToCopy) {
  add_cube(VEC3{0, 0, 0});
  array_type = 0;
  array_count = 2;
  run_edit_operation(VEC3{0, 0, 0}, VEC3{1, 0, 2}, EDIT_ARRAY);
  std::vector<PRIMITIVE_RECORD> r = records();
  ASSERT_EQ(r.size(), 3u);
  expect_near(r[1].position, VEC3{1, 0, 2}, "first copy");
  expect_near(r[2].position, VEC3{2, 0, 4}, "second copy");
  expect_near(r[2].scale, VEC3{1, 1, 1}, "a move keeps the scale");

  clear_scene();
  append_layer();
  selected_count = 0;
  add_cube(VEC3{1, 0, 0});
  array_type = 2;
  array_count = 2;
  scale_axis_mask = 0;
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 0, 2}, EDIT_ARRAY);
  r = records();
  ASSERT_EQ(r.size(), 3u);
  expect_near(r[1].position, VEC3{2, 0, 0}, "scaled about the base point");
  expect_near(r[2].position, VEC3{4, 0, 0}, "from the previous copy");
  expect_near(r[2].scale, VEC3{4, 4, 4}, "scale multiplied twice");
}

TEST_F(PrimitiveEditWalk, APathArraySpreadsTheCopiesAlongThePath) {
  add_cube(VEC3{1, 0, 1});
  // An L-shaped polyline of length 6: 4 along x, then 2 along z.
  POLY_RECORD path{};
  path.subtype = 1;
  ASSERT_EQ(insert_vertex(path, VEC3{0, 0, 0}, 0), 1);
  ASSERT_EQ(insert_vertex(path, VEC3{4, 0, 0}, 1), 1);
  ASSERT_EQ(insert_vertex(path, VEC3{4, 0, 2}, 2), 1);
  path_polyline = &path;
  array_type = 3;
  array_count = 3;
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 0, 0}, EDIT_ARRAY);
  const std::vector<PRIMITIVE_RECORD> r = records();
  ASSERT_EQ(r.size(), 4u);
  // Copy k at the object's place plus P(2k) - P(0).
  expect_near(r[1].position, VEC3{3, 0, 1}, "at 2");
  expect_near(r[2].position, VEC3{5, 0, 1}, "at 4");
  expect_near(r[3].position, VEC3{5, 0, 3}, "at the end");
  expect_near(displacement, VEC3{0, 0, 0}, "displacement restored");
  std::free(path.vertices);
}

TEST_F(PrimitiveEditWalk, APathArrayWithoutAPathMakesNoCopies) {
  add_cube(VEC3{0, 0, 0});
  array_type = 3;
  array_count = 4;
  path_polyline = nullptr;
  EXPECT_EQ(run_edit_operation(VEC3{0, 0, 0}, VEC3{1, 0, 0}, EDIT_ARRAY), 0);
  EXPECT_EQ(records().size(), 1u);
}

TEST_F(PrimitiveEditWalk, CopyAndMirrorCopyMoveOnlyThePosition) {
  OBJ_NODE* n = add_cube(VEC3{1, 0, 1});
  run_edit_operation(VEC3{0, 0, 0}, VEC3{2, 0, 0}, EDIT_COPY);
  std::vector<PRIMITIVE_RECORD> r = records();
  ASSERT_EQ(r.size(), 2u);
  expect_near(r[0].position, VEC3{1, 0, 1}, "original stays");
  expect_near(r[1].position, VEC3{3, 0, 1}, "copy moved");
  EXPECT_EQ(layer_table[0].head->selected, 0) << "a copy is not selected";
  EXPECT_EQ(n->selected, 1);

  // Mirror across the z axis (through the origin along z): x changes sign.
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 0, 1}, EDIT_MIRROR);
  r = records();
  ASSERT_EQ(r.size(), 3u);
  expect_near(r[2].position, VEC3{-1, 0, 1}, "mirrored copy");
  expect_near(r[2].rotation, VEC3{10, 20, 30}, "a mirrored copy keeps its rotation");
  EXPECT_EQ(edit_op, EDIT_MIRROR);
}

TEST_F(PrimitiveEditWalk, MoveScaleAndMirrorChangeTheRecordInPlace) {
  OBJ_NODE* n = add_cube(VEC3{1, 0, 0});
  PRIMITIVE_RECORD& r = *static_cast<PRIMITIVE_RECORD*>(n->record);
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 0, 3}, EDIT_MOVE);
  expect_near(r.position, VEC3{1, 0, 3}, "moved");
  run_edit_operation(VEC3{0, 0, 0}, VEC3{2, 0, 0}, EDIT_SCALE);
  expect_near(r.position, VEC3{2, 0, 6}, "scaled about the base");
  expect_near(r.scale, VEC3{2, 2, 2}, "scale multiplied");
  mirror_erase_originals = 1;
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 0, 1}, EDIT_MIRROR);
  expect_near(r.position, VEC3{-2, 0, 6}, "mirrored in place");
  EXPECT_EQ(records().size(), 1u);
}

TEST_F(PrimitiveEditWalk, AssignmentsSetTheNodeTextureAndFlags) {
  OBJ_NODE* n = add_cube(VEC3{0, 0, 0});
  std::strcpy(current_texture_name, "Chrome_Metal");
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 0, 0}, EDIT_ASSIGN_TEXTURE);
  EXPECT_STREQ(n->texture, "Chrome_Metal");
  default_no_shadow = 0;
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 0, 0}, EDIT_ASSIGN_NO_SHADOW);
  EXPECT_EQ(n->flags, OBJ_SMOOTH_TRIANGLE);
  default_smooth_triangle = 0;
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 0, 0}, EDIT_ASSIGN_SMOOTH);
  EXPECT_EQ(n->flags, 0);
  default_smooth_triangle = 1;
  current_texture_name[0] = '\0';
}

}  // namespace
