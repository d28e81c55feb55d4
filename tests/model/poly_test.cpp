// The polyline-family record: vertex array operations, the creator, the
// dispatch by subtype, the polygon solids with their facet emitters, the edit
// handler and the mesh an exploded primitive becomes.
#include "model/face.h"
#include "model/primitive.h"
#include "model/selection.h"
#include "model/workfile.h"
#include "poly_fixture.h"
#include "render/texture_maker.h"
#include "shell/object_drawing.h"

namespace {

using namespace poly_test;

const VEC3 A{1, 0, 0}, B{2, 0, 0}, C{3, 0, 0}, X{9, 9, 9};


struct InsertCase {
  int index;
  int result;
  std::vector<VEC3> after;
};

TEST_F(PolyTest, InsertVertexPlacesThePointOrRefusesABadIndex) {
  const InsertCase cases[] = {
      {0, 1, {X, A, B, C}}, {1, 1, {A, X, B, C}}, {3, 1, {A, B, C, X}},
      {4, 0, {A, B, C}},    {-1, 0, {A, B, C}},
  };
  for (const InsertCase& c : cases) {
    OwnedRecord o(POLY_POLYLINE, {A, B, C});
    EXPECT_EQ(insert_vertex(o.r, X, c.index), c.result) << c.index;
    ASSERT_EQ(o.r.count, static_cast<int>(c.after.size())) << c.index;
    for (size_t i = 0; i < c.after.size(); ++i) EXPECT_NEAR_VEC(o.r.vertices[i], c.after[i], 0);
  }
}

// A record with count 0 starts a new array whatever pointer it still holds.
TEST_F(PolyTest, InsertIntoAnEmptyRecordIgnoresAStalePointer) {
  POLY_RECORD r{};
  r.vertices = reinterpret_cast<VEC3*>(0x10);
  ASSERT_EQ(insert_vertex(r, A, 0), 1);
  EXPECT_EQ(r.count, 1);
  EXPECT_NEAR_VEC(r.vertices[0], A, 0);
  std::free(r.vertices);
}

TEST_F(PolyTest, RemoveVertexDownToNoArray) {
  OwnedRecord o(POLY_POLYLINE, {A, B});
  EXPECT_EQ(remove_vertex(o.r, 2), 0);
  EXPECT_EQ(remove_vertex(o.r, -1), 0);
  EXPECT_EQ(o.r.count, 2);
  ASSERT_EQ(remove_vertex(o.r, 1), 1);
  ASSERT_EQ(o.r.count, 1);
  EXPECT_NEAR_VEC(o.r.vertices[0], A, 0);
  ASSERT_EQ(remove_vertex(o.r, 0), 1);
  EXPECT_EQ(o.r.count, 0);
  EXPECT_EQ(o.r.vertices, nullptr);
  EXPECT_EQ(remove_vertex(o.r, 0), 0);
}

TEST_F(PolyTest, CreatePolyNodeStoresADuplicateOnTheCurrentLayer) {
  OwnedRecord o(POLY_POLYLINE, {A, B, C}, POLY_CLOSED);
  o.r.angle = 45.0;
  current_layer = 1;
  OBJ_NODE* node = create_poly_node(o.r);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(layer_table[1].head, node);
  EXPECT_EQ(node->type, OBJ_POLY);
  EXPECT_EQ(node->selected, 0);
  auto* stored = static_cast<POLY_RECORD*>(node->record);
  EXPECT_NE(stored, &o.r);
  EXPECT_NE(stored->vertices, o.r.vertices);
  EXPECT_EQ(stored->count, 3);
  EXPECT_EQ(stored->flags, POLY_CLOSED);
  EXPECT_EQ(stored->angle, 45.0);
  stored->vertices[0] = X;
  EXPECT_NEAR_VEC(o.r.vertices[0], A, 0);  // the caller's array is untouched
}

// Too few vertices or an unknown subtype: nothing drawn, written or made.
TEST_F(PolyTest, NothingToVisitGivesNothingInEveryMode) {
  OwnedRecord one(POLY_EXTRUDE, {A});
  one.r.point_b = VEC3{0, 0, 1};
  OwnedRecord none(POLY_MESH, {});
  OwnedRecord unknown0(0, {A, B, C, X, A, B, C, X});
  OwnedRecord unknown9(9, {A, B, C, X, A, B, C, X});
  for (const POLY_RECORD* r : {&one.r, &none.r, &unknown0.r, &unknown9.r}) {
    EXPECT_EQ(count_lines(*r), 0);
    EXPECT_TRUE(triangle_file(*r).empty());
    EXPECT_EQ(export_text(*r, VISIT_DXF), "");
    EXPECT_EQ(export_text(*r, VISIT_RAW), "");
    EXPECT_EQ(explode(*r), 0);
    current_view.visit_action = VISIT_ACTION_PICK;
    current_view.pick_box[0] = -100000;
    current_view.pick_box[1] = -100000;
    current_view.pick_box[2] = 100000;
    current_view.pick_box[3] = 100000;
    EXPECT_EQ(visit_poly(*r), 0);
    current_view.visit_action = VISIT_ACTION_DRAW;
  }
  EXPECT_TRUE(nodes(0).empty());
}

// Corners: a unit cube (PCUBE), a wedge over the unit triangle and a pyramid
// over the unit square.
const VEC3 CUBE[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const VEC3 WEDGE[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
const VEC3 PYRAMID[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};

struct SolidCase {
  const char* name;
  int subtype;
  const VEC3* corners;
  int count;
  int triangles;  // for the POV-Ray writer
  int faces;      // DXF 3DFACEs
  int edges;      // lines drawn, each a different edge
};

const SolidCase SOLIDS[] = {
    {"pcube", POLY_PCUBE, CUBE, 8, 12, 6, 12},
    {"wedge", POLY_WEDGE, WEDGE, 6, 8, 5, 9},
    {"pyramid", POLY_PYRAMID, PYRAMID, 5, 6, 5, 8},
};

struct SolidRecord : OwnedRecord {
  explicit SolidRecord(const SolidCase& c) : OwnedRecord(c.subtype, {}) {
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(insert_vertex(r, c.corners[i], i), 1);
  }
};

TEST_F(PolyTest, SolidsGiveTheirFacetsAndDrawEachEdgeOnce) {
  for (const SolidCase& c : SOLIDS) {
    SolidRecord s(c);
    EXPECT_EQ(triangle_file(s.r).size(), static_cast<size_t>(c.triangles)) << c.name;
    const std::string dxf = export_text(s.r, VISIT_DXF);
    EXPECT_EQ(count_of(dxf, "3DFACE\n"), c.faces) << c.name;
    const std::vector<SEG> lines = trace_lines(s.r);
    EXPECT_EQ(lines.size(), static_cast<size_t>(c.edges)) << c.name;
    EXPECT_EQ(distinct_edges(lines), static_cast<size_t>(c.edges)) << c.name;
  }
}

TEST_F(PolyTest, SolidFacetOrderAndSplit) {
  SolidRecord cube(SOLIDS[0]);
  const std::vector<TRI> t = triangle_file(cube.r);
  ASSERT_EQ(t.size(), 12u);
  EXPECT_NEAR_VEC(t[0].p[0], CUBE[0], 0);
  EXPECT_NEAR_VEC(t[0].p[1], CUBE[1], 0);
  EXPECT_NEAR_VEC(t[0].p[2], CUBE[2], 0);
  EXPECT_NEAR_VEC(t[1].p[0], CUBE[2], 0);
  EXPECT_NEAR_VEC(t[1].p[1], CUBE[3], 0);
  EXPECT_NEAR_VEC(t[1].p[2], CUBE[0], 0);

  // RAW of a pyramid: the base quad's two triangles first, then the sides.
  SolidRecord pyramid(SOLIDS[2]);
  const std::vector<TRI> raw = raw_triangles(pyramid.r);
  ASSERT_EQ(raw.size(), 6u);
  EXPECT_NEAR_VEC(raw[0].p[0], PYRAMID[0], 1e-4);
  EXPECT_NEAR_VEC(raw[1].p[0], PYRAMID[2], 1e-4);
  EXPECT_NEAR_VEC(raw[1].p[2], PYRAMID[0], 1e-4);
  EXPECT_NEAR_VEC(raw[2].p[0], PYRAMID[4], 1e-4);

  // In DXF a triangle repeats its third corner as the fourth.
  SolidRecord wedge(SOLIDS[1]);
  const std::string dxf = export_text(wedge.r, VISIT_DXF);
  const size_t first = dxf.find("3DFACE");
  const size_t second = dxf.find("3DFACE", first + 1);
  const std::string face = dxf.substr(first, second - first);
  EXPECT_NE(face.find("  12\n0\n  22\n1\n  32\n0\n  13\n0\n  23\n1\n  33\n0\n"), std::string::npos) << face;
}

// The pick and stop order is the faces' order: the cube's edge 0 -> 4 is the
// last line drawn, on its last face.
TEST_F(PolyTest, SolidEdgesInTheTablesOrder) {
  SolidRecord cube(SOLIDS[0]);
  const std::vector<SEG> lines = trace_lines(cube.r);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_NEAR_VEC(lines[0].a, CUBE[0], 0);
  EXPECT_NEAR_VEC(lines[0].b, CUBE[1], 0);
  EXPECT_NEAR_VEC(lines[8].a, CUBE[1], 0);
  EXPECT_NEAR_VEC(lines[8].b, CUBE[5], 0);
  EXPECT_NEAR_VEC(lines[11].a, CUBE[0], 0);
  EXPECT_NEAR_VEC(lines[11].b, CUBE[4], 0);
  SolidRecord wedge(SOLIDS[1]);
  const std::vector<SEG> w = trace_lines(wedge.r);
  ASSERT_EQ(w.size(), 9u);
  EXPECT_NEAR_VEC(w[6].a, WEDGE[3], 0);  // the quad (0, 1, 4, 3) draws 3 -> 0
  EXPECT_NEAR_VEC(w[6].b, WEDGE[0], 0);
}

// A damaged file's solid with too few corners draws nothing rather than
// reading past its vertices.
TEST_F(PolyTest, SolidWithTooFewCornersDrawsNothing) {
  for (const SolidCase& c : SOLIDS) {
    SolidCase shortened = c;
    shortened.count = c.count - 1;
    SolidRecord s(shortened);
    EXPECT_EQ(count_lines(s.r), 0) << c.name;
    EXPECT_TRUE(triangle_file(s.r).empty()) << c.name;
  }
}

TEST_F(PolyTest, ExplodedPyramidIsAFaceThenFourTriangles) {
  SolidRecord pyramid(SOLIDS[2]);
  current_layer = 1;
  EXPECT_EQ(explode(pyramid.r), 0);
  EXPECT_EQ(visit_mode, VISIT_DRAW);
  EXPECT_TRUE(nodes(0).empty());
  const std::vector<OBJ_NODE*> made = nodes(1);
  ASSERT_EQ(made.size(), 5u);
  EXPECT_EQ(made[4]->type, OBJ_FACE);  // the oldest: the base
  for (int i = 0; i < 4; ++i) EXPECT_EQ(made[i]->type, OBJ_TRIANGLE);
  const auto* head = static_cast<TRIANGLE_RECORD*>(made[0]->record);
  EXPECT_NEAR_VEC(head->corner1, PYRAMID[4], 0);
  EXPECT_NEAR_VEC(head->corner2, PYRAMID[3], 0);
  EXPECT_NEAR_VEC(head->corner3, PYRAMID[0], 0);
  EXPECT_EQ(pyramid.r.count, 5);  // the record is unchanged

  clear_scene();
  append_layer();
  SolidRecord wedge(SOLIDS[1]);
  explode(wedge.r);
  const std::vector<OBJ_NODE*> w = nodes(0);
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[4]->type, OBJ_TRIANGLE);
  EXPECT_EQ(w[3]->type, OBJ_TRIANGLE);
  EXPECT_EQ(w[0]->type, OBJ_FACE);
}

// The drag preview shows the solid moved; the record's corners stay.
TEST_F(PolyTest, DragPreviewMovesTheDrawnSolidOnly) {
  SolidRecord wedge(SOLIDS[1]);
  const std::vector<SEG> before = trace_lines(wedge.r);
  displacement = VEC3{5, 0, 0};
  current_view.visit_action = VISIT_ACTION_TRANSFORM;
  rubber_band_mode = 5;
  cursor_visible_pass = 0;
  drag_count_reset = 0;
  drag_poll_count = 0;
  drag_drawn_count = 1;
  edit_op = EDIT_MOVE;
  EXPECT_EQ(visit_poly(wedge.r), 1);
  EXPECT_NEAR_VEC(previous_pen_point, (VEC3{before[0].a.x + 5, before[0].a.y, before[0].a.z}), 1e-12);
  EXPECT_NEAR_VEC(wedge.r.vertices[0], WEDGE[0], 0);
}

// ---- the edit handler ----

class PolyEdit : public PolyTest {
 protected:
  void SetUp() override {
    PolyTest::SetUp();
    deselect_after_edit = 0;
    regen_after_create = 0;
    mirror_erase_originals = 0;
  }
  void TearDown() override {
    path_polyline = nullptr;
    array_type = 0;
    array_count = 0;
    PolyTest::TearDown();
  }
  static POLY_RECORD& rec(OBJ_NODE* n) { return *static_cast<POLY_RECORD*>(n->record); }
  // Stores the record on a layer, selected.
  static OBJ_NODE* store(const POLY_RECORD& r, int layer) {
    const int keep = current_layer;
    current_layer = layer;
    OBJ_NODE* n = create_poly_node(r);
    current_layer = keep;
    EXPECT_NE(n, nullptr);
    set_object_selected(n, 1, layer);
    return n;
  }
};

TEST_F(PolyEdit, MoveTakesTheConstructionPointsAlongButNotAFlatness) {
  OwnedRecord ex(POLY_EXTRUDE, {A, B, C});
  ex.r.point_a = VEC3{0, 0, 0};
  ex.r.point_b = VEC3{0, 0, 2};
  OBJ_NODE* extrude = store(ex.r, 0);
  OwnedRecord bz(3, 3, [](int row, int col) { return VEC3{double(col), 0, double(row)}; }, POLY_SPLINE);
  bz.r.point_a = VEC3{0.02, 0, 0};
  OBJ_NODE* bezier = store(bz.r, 0);
  run_edit_operation(VEC3{0, 0, 0}, VEC3{10, 1, 0}, EDIT_MOVE);
  EXPECT_EQ(edit_op, EDIT_MOVE);
  EXPECT_NEAR_VEC(rec(extrude).vertices[0], (VEC3{11, 1, 0}), 0);
  EXPECT_NEAR_VEC(rec(extrude).point_a, (VEC3{10, 1, 0}), 0);
  EXPECT_NEAR_VEC(rec(extrude).point_b, (VEC3{10, 1, 2}), 0);
  EXPECT_NEAR_VEC(rec(bezier).vertices[0], (VEC3{10, 1, 0}), 0);
  EXPECT_NEAR_VEC(rec(bezier).point_a, (VEC3{0.02, 0, 0}), 0);
  EXPECT_EQ(current_view.visit_action, VISIT_ACTION_DRAW);
}

TEST_F(PolyEdit, CopyLandsOnTheCurrentLayerWithTextureAndFlags) {
  OwnedRecord o(POLY_PCUBE, {});
  for (int i = 0; i < 8; ++i) insert_vertex(o.r, CUBE[i], i);
  OBJ_NODE* original = store(o.r, 1);
  std::strcpy(original->texture, "Gold");
  original->flags = OBJ_NO_SHADOW;
  current_layer = 0;
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 3, 0}, EDIT_COPY);
  ASSERT_EQ(nodes(0).size(), 1u);
  OBJ_NODE* copy = nodes(0)[0];
  EXPECT_STREQ(copy->texture, "Gold");
  EXPECT_EQ(copy->flags, OBJ_NO_SHADOW);
  EXPECT_EQ(copy->selected, 0);
  EXPECT_NEAR_VEC(rec(copy).vertices[6], (VEC3{1, 4, 1}), 0);
  EXPECT_NEAR_VEC(rec(original).vertices[6], CUBE[6], 0);
  EXPECT_EQ(edit_op, EDIT_COPY);
}

TEST_F(PolyEdit, AssignTextureCopiesTheCurrentName) {
  OwnedRecord o(POLY_POLYLINE, {A, B});
  OBJ_NODE* n = store(o.r, 0);
  std::strcpy(current_texture_name, "Chrome");
  run_edit_operation(VEC3{}, VEC3{}, EDIT_ASSIGN_TEXTURE);
  EXPECT_STREQ(n->texture, "Chrome");
  current_texture_name[0] = '\0';
}

// MIRROR as a copy (the original stays) or in place; the pending op is 16
// again afterwards, and the mirrored points are those of the mirror itself.
TEST_F(PolyEdit, MirrorAsACopyOrInPlace) {
  const VEC3 p0{2, 0, 3}, p1{5, 1, 4};
  VEC3 m0 = p0;
  mirror_in_view_plane(VEC3{0, 0, 0}, m0, VEC3{1, 0, 0});
  ASSERT_FALSE(near(m0, p0));
  for (int in_place = 0; in_place < 2; ++in_place) {
    clear_scene();
    append_layer();
    OwnedRecord o(POLY_POLYLINE, {p0, p1});
    OBJ_NODE* original = store(o.r, 0);
    mirror_erase_originals = in_place;
    run_edit_operation(VEC3{0, 0, 0}, VEC3{1, 0, 0}, EDIT_MIRROR);
    EXPECT_EQ(edit_op, EDIT_MIRROR);
    const std::vector<OBJ_NODE*> all = nodes(0);
    ASSERT_EQ(all.size(), in_place ? 1u : 2u);
    EXPECT_NEAR_VEC(rec(all[0]).vertices[0], m0, 1e-12) << in_place;
    if (!in_place) {
      EXPECT_NEAR_VEC(rec(original).vertices[0], p0, 0);
    }
  }
}

// A polar array of 3 copies over 360 degrees turns each copy a further 90.
TEST_F(PolyEdit, PolarArrayTurnsEachCopyAQuarterFurther) {
  OwnedRecord o(POLY_POLYLINE, {VEC3{1, 0, 0}, VEC3{2, 0, 0}});
  store(o.r, 0);
  array_type = 1;
  array_count = 3;
  array_angle = 360.0;
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 0, 0}, EDIT_ARRAY);
  EXPECT_EQ(edit_op, EDIT_ARRAY);
  const std::vector<OBJ_NODE*> all = nodes(0);
  ASSERT_EQ(all.size(), 4u);
  // Newest first: copies 3, 2, 1, then the original. Each copy's first
  // vertex lies a quarter turn from the one before it, at distance 1.
  for (int k = 0; k < 3; ++k) {
    const VEC3 a = rec(all[3 - k]).vertices[0], b = rec(all[2 - k]).vertices[0];
    EXPECT_NEAR(a.x * b.x + a.y * b.y + a.z * b.z, 0.0, 1e-9) << k;
    EXPECT_NEAR(std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z), 1.0, 1e-9) << k;
  }
  const VEC3 first = rec(all[3]).vertices[0], last = rec(all[0]).vertices[0];
  EXPECT_NEAR(first.x * last.x + first.y * last.y + first.z * last.z, 0.0, 1e-9);  // 270 degrees
}

// A path array of 4 copies along a path of length 10 moves copy k by
// P(2.5 k) - P(0); the last copy by the path's end minus its start.
TEST_F(PolyEdit, PathArrayFollowsThePath) {
  OwnedRecord path(POLY_POLYLINE, {VEC3{0, 0, 0}, VEC3{6, 0, 0}, VEC3{6, 4, 0}});
  OwnedRecord o(POLY_POLYLINE, {VEC3{0, 0, 5}, VEC3{1, 0, 5}});
  store(o.r, 0);
  path_polyline = &path.r;
  array_type = 3;
  array_count = 4;
  run_edit_operation(VEC3{0, 0, 0}, VEC3{7, 7, 7}, EDIT_ARRAY);
  const std::vector<OBJ_NODE*> all = nodes(0);
  ASSERT_EQ(all.size(), 5u);
  const VEC3 expected[4] = {{2.5, 0, 5}, {5, 0, 5}, {6, 1.5, 5}, {6, 4, 5}};
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR_VEC(rec(all[4 - k]).vertices[0], expected[k - 1], 1e-9) << k;
  EXPECT_NEAR_VEC(displacement, (VEC3{7, 7, 7}), 0);  // the edit's own displacement is kept
}

// ---- the mesh an exploded primitive becomes ----

TEST_F(PolyTest, ExplodedSphereBecomesAMeshThatDraws) {
  init_primitive_scratch();
  PRIMITIVE_RECORD s{};
  s.kind = PRIM_SPHERE;
  s.segments = 8;
  s.scale = VEC3{1, 1, 1};
  s.radius1 = 2.0;
  s.position = VEC3{1, 2, 3};
  OBJ_NODE* sphere = create_primitive_node(s);
  ASSERT_NE(sphere, nullptr);
  set_object_selected(sphere, 1, 0);
  current_layer = 1;
  explode_selection();
  EXPECT_EQ(visit_mode, VISIT_DRAW);
  const std::vector<OBJ_NODE*> made = nodes(1);
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(made[0]->type, OBJ_POLY);
  const POLY_RECORD& mesh = *static_cast<POLY_RECORD*>(made[0]->record);
  EXPECT_EQ(mesh.subtype, POLY_MESH);
  EXPECT_EQ(mesh.n, 8);
  EXPECT_EQ(mesh.m, 8);
  ASSERT_EQ(mesh.count, 81);
  EXPECT_NEAR_VEC(mesh.vertices[0], (VEC3{1, 0, 3}), 1e-12);  // the south pole
  EXPECT_NEAR_VEC(mesh.vertices[8], (VEC3{1, 4, 3}), 1e-12);  // (0, 8): the north pole
  // 8 x 8 cells: two lines each, the first column's and the first row's.
  EXPECT_EQ(count_lines(mesh), 8 * 8 * 2 + 8 + 8);
  EXPECT_EQ(triangle_file(mesh).size(), 128u);
  EXPECT_EQ(explode_mesh.vertices, nullptr);  // the collected grid is freed
  EXPECT_EQ(nodes(0).size(), 1u);             // the sphere stays
}

}  // namespace
