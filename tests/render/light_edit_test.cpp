// The light's edit handler: move, copy, mirror and arrays, with both of its
// points, on the working view of a headless screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/poly.h"
#include "model/visitors.h"
#include "render/pov_writer.h"
#include "render_fixture.h"
#include "shell/layouts.h"

using namespace render_test;

namespace {

class LightEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    start_render_environment(test_dir("light_edit_"));
    current_view.UP = VEC3{0.0, 1.0, 0.0};
    set_camera(current_view, VEC3{0.0, 4.0, -10.0}, VEC3{0.0, 0.0, 0.0});
    set_fov(current_view, 45.0);
    set_view_type(current_view, VIEW_FRONT);
    set_viewport_layout(1);
    add_layer("0", LAYER_ON);
    light_ = static_cast<LIGHT_RECORD*>(add_light(LIGHT_SPOT, VEC3{1, 2, 3}, VEC3{4, 5, 6})->record);
  }
  void TearDown() override {
    edit_op = 0;
    array_type = 0;
    path_polyline = nullptr;
    stop_render_environment();
  }
  int count_lights() {
    int n = 0;
    for (OBJ_NODE* node = layer_table[0].head; node; node = node->next) n += node->type == OBJ_LIGHT;
    return n;
  }
  OBJ_NODE* light_node() {
    OBJ_NODE* last = layer_table[0].head;
    while (last->next) last = last->next;
    return last;  // the first light made is the tail
  }
  LIGHT_RECORD* light_ = nullptr;
};

void expect_vec(const VEC3& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, 1e-9);
  EXPECT_NEAR(v.y, y, 1e-9);
  EXPECT_NEAR(v.z, z, 1e-9);
}

TEST_F(LightEdit, MoveTakesBothPointsAndKeepsTheOp) {
  edit_op = EDIT_MOVE;
  displacement = VEC3{10, 0, -1};
  EXPECT_EQ(apply_edit_to_light(light_node(), 0), 1);
  expect_vec(light_->position, 11, 2, 2);
  expect_vec(light_->point_at, 14, 5, 5);
  EXPECT_EQ(edit_op, EDIT_MOVE);
  EXPECT_EQ(count_lights(), 1);
  EXPECT_EQ(current_view.visit_action, VISIT_ACTION_DRAW);
}

TEST_F(LightEdit, CopyAndMirrorCopyMakeNewLights) {
  edit_op = EDIT_COPY;
  displacement = VEC3{0, 1, 0};
  EXPECT_EQ(apply_edit_to_light(light_node(), 0), 1);
  ASSERT_EQ(count_lights(), 2);
  const LIGHT_RECORD* copy = static_cast<LIGHT_RECORD*>(layer_table[0].head->record);
  expect_vec(copy->position, 1, 3, 3);
  expect_vec(copy->point_at, 4, 6, 6);
  expect_vec(light_->position, 1, 2, 3);
  EXPECT_EQ(copy->flags, LIGHT_SPOT);

  // MIRROR without erasing: a copy; the op is MIRROR again afterwards.
  edit_op = EDIT_MIRROR;
  mirror_erase_originals = 0;
  base_point = VEC3{0, 0, 0};
  displacement = VEC3{0, 1, 0};  // mirror across the vertical line x = 0
  EXPECT_EQ(apply_edit_to_light(light_node(), 0), 1);
  EXPECT_EQ(count_lights(), 3);
  EXPECT_EQ(edit_op, EDIT_MIRROR);
  const LIGHT_RECORD* mirrored = static_cast<LIGHT_RECORD*>(layer_table[0].head->record);
  EXPECT_NEAR(mirrored->position.x, -1.0, 1e-9);
  EXPECT_NEAR(mirrored->point_at.x, -4.0, 1e-9);
  expect_vec(light_->position, 1, 2, 3);
}

TEST_F(LightEdit, RectangularAndPolarArrays) {
  edit_op = EDIT_ARRAY;
  array_type = 0;
  array_count = 3;
  displacement = VEC3{2, 0, 0};
  EXPECT_EQ(apply_edit_to_light(light_node(), 0), 1);
  ASSERT_EQ(count_lights(), 4);
  EXPECT_EQ(edit_op, EDIT_ARRAY);
  // Newest first: copies at k x displacement.
  const LIGHT_RECORD* last = static_cast<LIGHT_RECORD*>(layer_table[0].head->record);
  expect_vec(last->position, 7, 2, 3);
  expect_vec(last->point_at, 10, 5, 6);

  clear_scene();
  add_layer("0", LAYER_ON);
  light_ = static_cast<LIGHT_RECORD*>(add_light(0, VEC3{1, 0, 0}, VEC3{2, 0, 0})->record);
  edit_op = EDIT_ARRAY;
  array_type = 1;
  array_count = 3;
  array_angle = 360.0;
  base_point = VEC3{0, 0, 0};
  EXPECT_EQ(apply_edit_to_light(light_node(), 0), 1);
  ASSERT_EQ(count_lights(), 4);
  // Each copy a further 90 degrees: the last at 270 degrees.
  last = static_cast<LIGHT_RECORD*>(layer_table[0].head->record);
  EXPECT_NEAR(std::hypot(last->position.x, last->position.y), 1.0, 1e-9);
  EXPECT_NEAR(std::fabs(last->position.x), 0.0, 1e-9);
  EXPECT_NEAR(std::hypot(last->point_at.x, last->point_at.y), 2.0, 1e-9);
}

// Along a path of length 4 (an L of two segments): each copy moves by the
// step between the path's points at (k - 1) L / 3 and k L / 3, the first from
// the path's start, so the copies keep the light's offset from the path.
TEST_F(LightEdit, ArrayAlongAPath) {
  VEC3 corners[3] = {VEC3{0, 0, 0}, VEC3{2, 0, 0}, VEC3{2, 2, 0}};
  POLY_RECORD path{};
  path.subtype = POLY_POLYLINE;
  path.vertices = corners;
  path.count = 3;
  path_polyline = &path;
  edit_op = EDIT_ARRAY;
  array_type = 3;
  array_count = 3;
  displacement = VEC3{9, 9, 9};
  EXPECT_EQ(apply_edit_to_light(light_node(), 0), 1);
  EXPECT_EQ(edit_op, EDIT_ARRAY);
  expect_vec(displacement, 9, 9, 9);
  ASSERT_EQ(count_lights(), 4);
  // Newest first: the path points at 4, 8/3 and 4/3 from the start.
  const double at[3][3] = {{2, 2, 0}, {2, 2.0 / 3.0, 0}, {4.0 / 3.0, 0, 0}};
  OBJ_NODE* node = layer_table[0].head;
  for (int i = 0; i < 3; ++i, node = node->next) {
    const LIGHT_RECORD* copy = static_cast<LIGHT_RECORD*>(node->record);
    expect_vec(copy->position, 1 + at[i][0], 2 + at[i][1], 3 + at[i][2]);
    expect_vec(copy->point_at, 4 + at[i][0], 5 + at[i][1], 6 + at[i][2]);
    EXPECT_EQ(copy->flags, LIGHT_SPOT);
  }
  expect_vec(light_->position, 1, 2, 3);

  // A path without vertices makes no copies.
  path.vertices = nullptr;
  path.count = 0;
  EXPECT_EQ(apply_edit_to_light(light_node(), 0), 1);
  EXPECT_EQ(count_lights(), 4);
  path_polyline = nullptr;
  EXPECT_EQ(apply_edit_to_light(light_node(), 0), 1);
  EXPECT_EQ(count_lights(), 4);
}

// The area light's axes for the light at the origin looking along x.
TEST_F(LightEdit, AreaLightAxes) {
  LIGHT_RECORD r;
  init_light_record(r);
  r.flags = LIGHT_AREA | LIGHT_JITTER;
  r.point_at = VEC3{10, 0, 0};
  r.area_width = 2;
  r.area_height = 1;
  auto scene_text = [&r]() {
    export_file = std::tmpfile();
    visit_mode = VISIT_TRIANGLE_FILE;
    visit_light(r);
    visit_mode = VISIT_DRAW;
    std::rewind(export_file);
    char buf[512] = {};
    size_t got = std::fread(buf, 1, sizeof buf - 1, export_file);
    std::fclose(export_file);
    export_file = nullptr;
    return std::string(buf, got);
  };
  EXPECT_EQ(scene_text(),
            "\n    <0.0000, 0.0000, 0.0000>\n    color rgb<1.0000, 1.0000, 1.0000>"
            "\n\n    area_light <0.0000, -1.0000, 1.0000>, <0.0000, 2.0000, 0.5000>, 4, 4"
            "\n    adaptive 1\n    jitter");
  // Counts kept as a file stored them reach the scene within the bounds
  // the ray tracer takes (1 at least).
  r.area_n1 = 2000;
  r.area_n2 = -5;
  EXPECT_NE(scene_text().find("<0.0000, 2.0000, 0.5000>, 1024, 1\n"), std::string::npos) << scene_text();
  r.area_n1 = 0;
  r.area_n2 = 0;
  EXPECT_NE(scene_text().find("<0.0000, 2.0000, 0.5000>, 1, 1\n"), std::string::npos) << scene_text();
  // Drawing with huge counts from a foreign file ends (the dots are bounded).
  r.area_n1 = 2000000000;
  r.area_n2 = 2000000000;
  r.flags |= LIGHT_SPOT;
  r.symbol_segments = 2000000000;
  EXPECT_EQ(visit_light(r), 0);
}

}  // namespace
