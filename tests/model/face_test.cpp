// FACE and TRIANGLE objects: what their visitors give in each visit mode,
// explode, the edit operations of the selection walk, and picking.
#include "model/face.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "render/exchange_export.h"
#include "render/pov_writer.h"
#include "render/texture_maker.h"
#include "shell/shade.h"
#include "shell/startup.h"
#include "shell/viewport.h"

namespace {

const FACE_RECORD FACE{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
const TRIANGLE_RECORD TRIANGLE{{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5}};

class FaceObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_scene();
    ASSERT_EQ(append_layer(), 1);
    ASSERT_EQ(append_layer(), 1);
    std::snprintf(layer_table[1].name, sizeof layer_table[1].name, "BACK");
    current_layer = 0;
    deselect_after_edit = 0;
    regen_after_create = 0;
    explode_erase_originals = 0;
    mirror_erase_originals = 0;
    default_no_shadow = 0;
    default_smooth_triangle = 1;
    current_view = Graph_Win();
    set_screen_rect(current_view, 0, 0, 399, 299);
    set_view_type(current_view, VIEW_FRONT);
    set_area(current_view, 10.0);
  }
  void TearDown() override {
    clear_scene();
    append_layer();
    current_view.visit_action = 0;
    visit_mode = 0;
    edit_op = 0;
    default_smooth_triangle = 1;
  }
  // A face or triangle on `layer`, selected.
  static OBJ_NODE* add_selected(int layer, const FACE_RECORD* face, const TRIANGLE_RECORD* triangle) {
    const int keep = current_layer;
    current_layer = layer;
    OBJ_NODE* n = face ? create_face_node(*face) : create_triangle_node(*triangle);
    current_layer = keep;
    EXPECT_NE(n, nullptr);
    n->selected = 1;
    selected_count += 1;
    return n;
  }
  static std::vector<OBJ_NODE*> nodes(int layer) {
    std::vector<OBJ_NODE*> out;
    for (OBJ_NODE* n = layer_table[layer].head; n; n = n->next) out.push_back(n);
    return out;
  }
  // What one visit in `mode` writes to the export stream.
  static std::string export_text(int mode, OBJ_NODE* node) {
    export_file = std::tmpfile();
    EXPECT_NE(export_file, nullptr);
    visit_mode = mode;
    EXPECT_EQ(visit_object(node), 0);
    visit_mode = VISIT_DRAW;
    std::string text;
    std::rewind(export_file);
    int c;
    while ((c = std::fgetc(export_file)) != EOF) text += static_cast<char>(c);
    std::fclose(export_file);
    export_file = nullptr;
    return text;
  }
};

void expect_vec(const VEC3& got, const VEC3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-12) << what;
  EXPECT_NEAR(got.y, want.y, 1e-12) << what;
  EXPECT_NEAR(got.z, want.z, 1e-12) << what;
}

const FACE_RECORD& face_of(const OBJ_NODE* n) { return *static_cast<const FACE_RECORD*>(n->record); }
const TRIANGLE_RECORD& triangle_of(const OBJ_NODE* n) { return *static_cast<const TRIANGLE_RECORD*>(n->record); }

TEST_F(FaceObjects, CreatorsLinkAtTheHeadOfTheCurrentLayer) {
  current_layer = 1;
  OBJ_NODE* t = create_triangle_node(TRIANGLE);
  OBJ_NODE* f = create_face_node(FACE);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(layer_table[1].head, f);
  EXPECT_EQ(f->next, t);
  EXPECT_EQ(f->type, OBJ_FACE);
  EXPECT_EQ(t->type, OBJ_TRIANGLE);
  EXPECT_EQ(f->selected, 0);
  EXPECT_EQ(f->flags, OBJ_SMOOTH_TRIANGLE);  // the defaults of new objects
  expect_vec(face_of(f).corner4, FACE.corner4, "copied record");
  EXPECT_NE(f->record, static_cast<const void*>(&FACE));
  // A layer index the table does not hold stores nothing.
  current_layer = 7;
  EXPECT_EQ(create_face_node(FACE), nullptr);
  EXPECT_EQ(create_triangle_node(TRIANGLE), nullptr);
}

// The visit-mode table: what each mode writes for a face and a triangle.
TEST_F(FaceObjects, ExportModesWriteTheFacets) {
  current_layer = 1;
  OBJ_NODE* f = create_face_node(FACE);
  OBJ_NODE* t = create_triangle_node(TRIANGLE);
  decimals = 6;
  compute_output_round_step();
  export_layer = 1;
  struct Case {
    int mode;
    OBJ_NODE* node;
    std::string want;
  } cases[] = {
      {VISIT_TRIANGLE_FILE, f, ""},
      {VISIT_TRIANGLE_FILE, t, ""},
      {VISIT_RAW, f,
       "0.0000 0.0000 0.0000 2.0000 0.0000 0.0000 2.0000 1.0000 0.0000\n"
       "2.0000 1.0000 0.0000 0.0000 1.0000 0.0000 0.0000 0.0000 0.0000\n"},
      {VISIT_RAW, t, "0.0000 0.0000 0.0000 1.0000 0.0000 0.0000 0.0000 1.0000 0.5000\n"},
      {VISIT_DXF, f,
       "  0\n3DFACE\n  8\nBACK\n"
       "  10\n0\n  20\n0\n  30\n0\n  11\n2\n  21\n0\n  31\n0\n"
       "  12\n2\n  22\n1\n  32\n0\n  13\n0\n  23\n1\n  33\n0\n"},
      {VISIT_DXF, t,
       "  0\n3DFACE\n  8\nBACK\n"
       "  10\n0\n  20\n0\n  30\n0\n  11\n1\n  21\n0\n  31\n0\n"
       "  12\n0\n  22\n1\n  32\n0.5\n  13\n0\n  23\n1\n  33\n0.5\n"},
      // Shading without the shade buffers draws nothing.
      {VISIT_SHADE, f, ""},
      {VISIT_SHADE, t, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(export_text(c.mode, c.node), c.want) << "mode " << c.mode << " type " << int(c.node->type);
  EXPECT_EQ(shading_active, 0);
}

TEST_F(FaceObjects, ExplodedFaceBecomesTwoTrianglesOnTheCurrentLayer) {
  add_selected(1, &FACE, nullptr);
  add_selected(1, nullptr, &TRIANGLE);
  current_layer = 0;
  explode_selection();
  const std::vector<OBJ_NODE*> made = nodes(0);
  ASSERT_EQ(made.size(), 2u) << "the triangle makes nothing";
  // Newest first: (c3, c4, c1), then (c1, c2, c3).
  const TRIANGLE_RECORD& second = triangle_of(made[0]);
  const TRIANGLE_RECORD& first = triangle_of(made[1]);
  EXPECT_EQ(made[0]->type, OBJ_TRIANGLE);
  EXPECT_EQ(made[0]->selected, 0);
  expect_vec(first.corner1, FACE.corner1, "first c1");
  expect_vec(first.corner2, FACE.corner2, "first c2");
  expect_vec(first.corner3, FACE.corner3, "first c3");
  expect_vec(second.corner1, FACE.corner3, "second c1");
  expect_vec(second.corner2, FACE.corner4, "second c2");
  expect_vec(second.corner3, FACE.corner1, "second c3");
  EXPECT_EQ(nodes(1).size(), 2u);
  EXPECT_EQ(visit_mode, VISIT_DRAW);

  // Exploded with deletion the face goes, the triangle stays.
  explode_erase_originals = 1;
  explode_selection();
  const std::vector<OBJ_NODE*> left = nodes(1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->type, OBJ_TRIANGLE);
  EXPECT_EQ(nodes(0).size(), 4u);
}

TEST_F(FaceObjects, ExplodedCubeBecomesSixFaces) {
  PRIMITIVE_RECORD cube{};
  cube.kind = PRIM_CUBE;
  cube.size = VEC3{1, 2, 3};
  cube.scale = VEC3{1, 1, 1};
  cube.segments = 8;
  current_layer = 1;
  OBJ_NODE* n = create_primitive_node(cube);
  ASSERT_NE(n, nullptr);
  n->selected = 1;
  selected_count = 1;
  current_layer = 0;
  explode_selection();
  const std::vector<OBJ_NODE*> made = nodes(0);
  ASSERT_EQ(made.size(), 6u);
  for (const OBJ_NODE* m : made) {
    ASSERT_EQ(m->type, OBJ_FACE);
    const FACE_RECORD& r = face_of(m);
    for (const VEC3* c : {&r.corner1, &r.corner2, &r.corner3, &r.corner4}) {
      EXPECT_TRUE(c->x == 0 || c->x == 1);
      EXPECT_TRUE(c->y == 0 || c->y == 2);
      EXPECT_TRUE(c->z == 0 || c->z == 3);
    }
  }
}

TEST_F(FaceObjects, MoveAndCopy) {
  OBJ_NODE* f = add_selected(1, &FACE, nullptr);
  OBJ_NODE* t = add_selected(1, nullptr, &TRIANGLE);
  f->flags = OBJ_NO_SHADOW;
  std::snprintf(f->texture, sizeof f->texture, "Gold");
  run_edit_operation(VEC3{1, 1, 1}, VEC3{2, 3, 4}, EDIT_MOVE);
  expect_vec(face_of(f).corner3, VEC3{3, 3, 3}, "moved face");
  expect_vec(triangle_of(t).corner3, VEC3{1, 3, 3.5}, "moved triangle");
  EXPECT_TRUE(nodes(0).empty());

  run_edit_operation(VEC3{}, VEC3{0, 0, 10}, EDIT_COPY);
  expect_vec(face_of(f).corner3, VEC3{3, 3, 3}, "original stays");
  const std::vector<OBJ_NODE*> copies = nodes(0);
  ASSERT_EQ(copies.size(), 2u);
  // The walk meets the triangle (newest) first, so the face's copy is newest.
  EXPECT_EQ(copies[0]->type, OBJ_FACE);
  expect_vec(face_of(copies[0]).corner3, VEC3{3, 3, 13}, "copy of the face");
  EXPECT_STREQ(copies[0]->texture, "Gold");
  EXPECT_EQ(copies[0]->flags, OBJ_NO_SHADOW);
  EXPECT_EQ(copies[0]->selected, 0);
  expect_vec(triangle_of(copies[1]).corner2, VEC3{2, 2, 13}, "copy of the triangle");
  EXPECT_EQ(selected_count, 2);
}

TEST_F(FaceObjects, MirrorAsCopyOrInPlace) {
  // In the FRONT view, across the vertical line x = 5.
  for (int in_place = 0; in_place < 2; ++in_place) {
    SetUp();
    mirror_erase_originals = in_place;
    OBJ_NODE* f = add_selected(1, &FACE, nullptr);
    run_edit_operation(VEC3{5, 0, 0}, VEC3{5, 1, 0}, EDIT_MIRROR);
    EXPECT_EQ(edit_op, EDIT_MIRROR);
    const OBJ_NODE* mirrored = in_place ? f : layer_table[0].head;
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(nodes(0).size(), in_place ? 0u : 1u);
    expect_vec(face_of(mirrored).corner2, VEC3{8, 0, 0}, in_place ? "in place" : "copy");
    expect_vec(face_of(f).corner2, in_place ? VEC3{8, 0, 0} : FACE.corner2, "the original");
  }
}

TEST_F(FaceObjects, RectangularArrayCopiesOnTheCurrentLayer) {
  OBJ_NODE* f = add_selected(1, &FACE, nullptr);
  f->flags = OBJ_NO_SHADOW;
  std::snprintf(f->texture, sizeof f->texture, "Stone");
  array_type = 0;
  array_count = 3;
  run_edit_operation(VEC3{}, VEC3{1, 0, 0}, EDIT_ARRAY);
  EXPECT_EQ(edit_op, EDIT_ARRAY);
  const std::vector<OBJ_NODE*> copies = nodes(0);
  ASSERT_EQ(copies.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    const OBJ_NODE* c = copies[3 - k];  // newest first
    expect_vec(face_of(c).corner1, VEC3{double(k), 0, 0}, "copy " + std::to_string(k));
    expect_vec(face_of(c).corner3, VEC3{2.0 + k, 1, 0}, "copy " + std::to_string(k));
    EXPECT_STREQ(c->texture, "Stone");
    EXPECT_EQ(c->flags, OBJ_NO_SHADOW);
    EXPECT_EQ(c->selected, 0);
  }
  expect_vec(face_of(f).corner1, FACE.corner1, "the arrayed face stays");
}

TEST_F(FaceObjects, ArrayAlongAPathEndsAtThePathsEnd) {
  VEC3 corners[3] = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};  // length 7
  POLY_RECORD path{};
  path.subtype = POLY_POLYLINE;
  path.vertices = corners;
  path.count = 3;
  add_selected(1, nullptr, &TRIANGLE);
  array_type = 3;
  array_count = 2;
  path_polyline = &path;
  run_edit_operation(VEC3{}, VEC3{9, 9, 9}, EDIT_ARRAY);
  path_polyline = nullptr;
  const std::vector<OBJ_NODE*> copies = nodes(0);
  ASSERT_EQ(copies.size(), 2u);
  // Copy k lies at the triangle's place plus P(k * 7 / 2) - P(0).
  expect_vec(triangle_of(copies[1]).corner1, VEC3{3, 0.5, 0}, "half way");
  expect_vec(triangle_of(copies[0]).corner1, VEC3{3, 4, 0}, "the end");
  expect_vec(triangle_of(copies[0]).corner3, VEC3{3, 5, 0.5}, "the end");
  expect_vec(displacement, VEC3{9, 9, 9}, "the pending displacement is kept");
}

TEST_F(FaceObjects, AssignTextureNamesEverySelectedObject) {
  OBJ_NODE* f = add_selected(1, &FACE, nullptr);
  OBJ_NODE* t = add_selected(1, nullptr, &TRIANGLE);
  std::snprintf(current_texture_name, sizeof current_texture_name, "Polished_Chrome");
  run_edit_operation(VEC3{}, VEC3{}, EDIT_ASSIGN_TEXTURE);
  EXPECT_STREQ(f->texture, "Polished_Chrome");
  EXPECT_STREQ(t->texture, "Polished_Chrome");
  current_texture_name[0] = '\0';
}

TEST_F(FaceObjects, PolarArrayTurnsEachCopyFurther) {
  add_selected(1, nullptr, &TRIANGLE);
  array_type = 1;
  array_count = 3;
  array_angle = 360;
  run_edit_operation(VEC3{}, VEC3{}, EDIT_ARRAY);
  const std::vector<OBJ_NODE*> copies = nodes(0);
  ASSERT_EQ(copies.size(), 3u);
  // Corner 2 at (1, 0, 0) turns a further 90 degrees in the view plane with
  // each copy, all the same way round.
  for (int k = 1; k <= 3; ++k) {
    const VEC3& p = triangle_of(copies[3 - k]).corner2;
    EXPECT_NEAR(p.x, std::cos(k * KVX_PI / 2), 1e-9) << k;
    EXPECT_NEAR(std::fabs(p.y), std::fabs(std::sin(k * KVX_PI / 2)), 1e-9) << k;
    EXPECT_NEAR(p.z, 0, 1e-9) << k;
  }
  const double y1 = triangle_of(copies[2]).corner2.y, y3 = triangle_of(copies[0]).corner2.y;
  EXPECT_NEAR(y1, -y3, 1e-9);
  EXPECT_NEAR(std::fabs(y1), 1, 1e-9);
}

TEST_F(FaceObjects, FlagAssignments) {
  OBJ_NODE* f = add_selected(1, &FACE, nullptr);
  OBJ_NODE* t = add_selected(1, nullptr, &TRIANGLE);
  f->flags = 0;
  t->flags = OBJ_NO_SHADOW | OBJ_SMOOTH_TRIANGLE;
  struct Case {
    int op, no_shadow, smooth, want_face, want_triangle;
  } cases[] = {
      {EDIT_ASSIGN_NO_SHADOW, 1, 0, OBJ_NO_SHADOW, OBJ_NO_SHADOW | OBJ_SMOOTH_TRIANGLE},
      {EDIT_ASSIGN_SMOOTH, 1, 0, OBJ_NO_SHADOW, OBJ_NO_SHADOW},
      {EDIT_ASSIGN_SMOOTH, 0, 1, OBJ_NO_SHADOW | OBJ_SMOOTH_TRIANGLE, OBJ_NO_SHADOW | OBJ_SMOOTH_TRIANGLE},
      {EDIT_ASSIGN_NO_SHADOW, 0, 1, OBJ_SMOOTH_TRIANGLE, OBJ_SMOOTH_TRIANGLE},
  };
  for (const Case& c : cases) {
    default_no_shadow = c.no_shadow;
    default_smooth_triangle = c.smooth;
    run_edit_operation(VEC3{}, VEC3{}, c.op);
    EXPECT_EQ(f->flags, c.want_face) << c.op;
    EXPECT_EQ(t->flags, c.want_triangle) << c.op;
  }
  EXPECT_TRUE(nodes(0).empty());
}

TEST_F(FaceObjects, PickHitsAnEdgeOnly) {
  OBJ_NODE* f = create_face_node(FACE);
  // The FRONT view's origin is the viewport's centre; the face's bottom
  // edge runs along that row to the right.
  project_point(current_view, VEC3{1, 0, 0});
  const int x = static_cast<int>(current_view.last_screen_x);
  const int y = static_cast<int>(current_view.last_screen_y);
  current_view.visit_action = VISIT_ACTION_PICK;
  current_view.pick_box[0] = x - 3;
  current_view.pick_box[1] = y - 3;
  current_view.pick_box[2] = x + 3;
  current_view.pick_box[3] = y + 3;
  EXPECT_EQ(visit_object(f), 1);
  // The middle of the face is no hit.
  project_point(current_view, VEC3{1, 0.5, 0});
  const int my = static_cast<int>(current_view.last_screen_y);
  current_view.pick_box[1] = my - 3;
  current_view.pick_box[3] = my + 3;
  EXPECT_EQ(visit_object(f), 0);
  current_view.visit_action = VISIT_ACTION_DRAW;
}

}  // namespace
