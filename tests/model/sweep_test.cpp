// Sweep surfaces: pieces and facets per form, facet corner order, the lines
// drawn, the revolution's axis frame and the counts a record may hold.
#include "model/face.h"
#include "poly_fixture.h"

namespace {

using namespace poly_test;

const VEC3 V0{0, 0, 0}, V1{1, 0, 0}, V2{1, 1, 0}, V3{0, 1, 0};

struct OwnedSweep : OwnedRecord {
  OwnedSweep(int subtype, std::initializer_list<VEC3> v, unsigned char flags, VEC3 a, VEC3 b)
      : OwnedRecord(subtype, v, flags) {
    r.point_a = a;
    r.point_b = b;
    if (subtype == POLY_REVOLUTION) r.angle = 360.0;
  }
};

struct FacetCase {
  const char* name;
  int subtype;
  unsigned char flags;
  int vertices;
  int n, m;
  size_t triangles;  // for the POV-Ray writer
  int faces;         // DXF 3DFACEs
};

TEST_F(PolyTest, SweepFacetsPerForm) {
  const FacetCase cases[] = {
      {"extrude open", POLY_EXTRUDE, 0, 3, 16, 16, 4, 2},
      {"extrude closed", POLY_EXTRUDE, POLY_CLOSED, 3, 16, 16, 6, 3},
      {"extrude spline", POLY_EXTRUDE, POLY_SPLINE, 4, 16, 16, 32, 16},
      {"extrude spline closed", POLY_EXTRUDE, POLY_SPLINE | POLY_CLOSED, 4, 5, 16, 10, 5},
      {"cone closed square", POLY_CONE_SWEEP, POLY_CLOSED, 4, 16, 16, 4, 4},
      {"cone spline", POLY_CONE_SWEEP, POLY_SPLINE, 4, 7, 16, 7, 7},
      {"revolution open 3", POLY_REVOLUTION, 0, 3, 16, 16, 64, 32},
      {"revolution closed 4, m 3", POLY_REVOLUTION, POLY_CLOSED, 4, 16, 3, 24, 12},
      {"n 0 cuts one piece", POLY_EXTRUDE, POLY_SPLINE, 4, 0, 16, 2, 1},
      {"m 0 makes one ring", POLY_REVOLUTION, 0, 3, 16, 0, 4, 2},
      {"huge n is limited", POLY_CONE_SWEEP, POLY_SPLINE, 4, 2000000000, 16, POLY_MAX_STEPS, POLY_MAX_STEPS},
  };
  const VEC3 all[4] = {V0, V1, V2, V3};
  for (const FacetCase& c : cases) {
    OwnedSweep s(c.subtype, {}, c.flags, VEC3{0, 0, 0}, VEC3{0, 0, 1});
    s.r.point_a = c.subtype == POLY_REVOLUTION ? VEC3{5, 0, 0} : VEC3{0, 0, 0};
    s.r.point_b = c.subtype == POLY_REVOLUTION ? VEC3{5, 1, 0} : VEC3{0, 0, 1};
    s.r.n = c.n;
    s.r.m = c.m;
    for (int i = 0; i < c.vertices; ++i) insert_vertex(s.r, all[i], i);
    EXPECT_EQ(triangle_file(s.r).size(), c.triangles) << c.name;
    EXPECT_EQ(count_of(export_text(s.r, VISIT_DXF), "3DFACE\n"), c.faces) << c.name;
    EXPECT_EQ(raw_triangles(s.r).size(), c.triangles) << c.name;
  }
}

TEST_F(PolyTest, ExtrusionQuadCornerOrder) {
  OwnedSweep s(POLY_EXTRUDE, {V0, V1}, 0, VEC3{1, 1, 1}, VEC3{1, 1, 3});
  const std::vector<TRI> t = triangle_file(s.r);
  ASSERT_EQ(t.size(), 2u);
  const VEC3 d{0, 0, 2};
  const VEC3 qd{V1.x + d.x, V1.y + d.y, V1.z + d.z}, pd{V0.x + d.x, V0.y + d.y, V0.z + d.z};
  EXPECT_NEAR_VEC(t[0].p[0], V0, 0);
  EXPECT_NEAR_VEC(t[0].p[1], V1, 0);
  EXPECT_NEAR_VEC(t[0].p[2], qd, 0);
  EXPECT_NEAR_VEC(t[1].p[0], qd, 0);
  EXPECT_NEAR_VEC(t[1].p[1], pd, 0);
  EXPECT_NEAR_VEC(t[1].p[2], V0, 0);
}

TEST_F(PolyTest, ConeSweepTrianglesRunBackToTheApex) {
  const VEC3 apex{0.5, 0.5, 3};
  OwnedSweep s(POLY_CONE_SWEEP, {V0, V1, V2, V3}, POLY_CLOSED, apex, VEC3{});
  const std::vector<TRI> t = triangle_file(s.r);
  ASSERT_EQ(t.size(), 4u);
  const VEC3 v[4] = {V0, V1, V2, V3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR_VEC(t[i].p[0], apex, 0);
    EXPECT_NEAR_VEC(t[i].p[1], v[(i + 1) % 4], 0);
    EXPECT_NEAR_VEC(t[i].p[2], v[i], 0);
  }
  // In DXF the fourth corner repeats the third.
  const std::string dxf = export_text(s.r, VISIT_DXF);
  EXPECT_NE(dxf.find("  12\n0\n  22\n0\n  32\n0\n  13\n0\n  23\n0\n  33\n0\n"), std::string::npos) << dxf;
}

// The extrusion draws its vector, its curve, then per piece its side edges
// once each, its moved segment and its own segment again.
TEST_F(PolyTest, ExtrusionDrawsEachEdgeOnce) {
  OwnedSweep s(POLY_EXTRUDE, {V0, V1, V2}, 0, VEC3{5, 5, 5}, VEC3{5, 5, 6});
  const std::vector<SEG> lines = trace_lines(s.r);
  ASSERT_EQ(lines.size(), 1u + 2u + 4u + 3u);
  EXPECT_EQ(distinct_edges(lines), lines.size() - 2);  // the two own segments
  EXPECT_NEAR_VEC(lines[0].a, (VEC3{5, 5, 5}), 0);
  EXPECT_NEAR_VEC(lines[0].b, (VEC3{5, 5, 6}), 0);
  EXPECT_NEAR_VEC(lines[3].a, V0, 0);  // first piece: its side edge P -> P + D first
  EXPECT_NEAR_VEC(lines[3].b, (VEC3{0, 0, 1}), 0);
  // Closed: the closing piece draws only its segment and its moved segment.
  OwnedSweep c(POLY_EXTRUDE, {V0, V1, V2}, POLY_CLOSED, VEC3{5, 5, 5}, VEC3{5, 5, 6});
  EXPECT_EQ(count_lines(c.r), 1 + 3 + 4 + 3 + 2);
}

TEST_F(PolyTest, ConeSweepAndRevolutionLines) {
  OwnedSweep cone(POLY_CONE_SWEEP, {V0, V1, V2, V3}, POLY_CLOSED, VEC3{0, 0, 3}, VEC3{});
  // The curve (4), then each open piece Q -> apex, the first also apex -> P.
  const std::vector<SEG> c = trace_lines(cone.r);
  EXPECT_EQ(c.size(), 4u + 3u + 1u);
  EXPECT_EQ(distinct_edges(c), c.size());
  OwnedSweep rev(POLY_REVOLUTION, {V0, V1, V2}, 0, VEC3{5, 0, 0}, VEC3{5, 1, 0});
  rev.r.m = 4;
  // Curve 2, axis 1; rings: the first 4 + 3 lines, later rings 3 + 2.
  const std::vector<SEG> r = trace_lines(rev.r);
  EXPECT_EQ(r.size(), 2u + 1u + 7u + 3u * 5u);
  // A full turn ends on the profile: the last ring's far edge starts at the
  // curve's end again.
  EXPECT_NEAR_VEC(r.back().a, V2, 1e-9);
}

struct AxisCase {
  const char* name;
  VEC3 a, b;
  VEC3 point;
  VEC3 turned;
};

// A quarter turn by the right-hand rule about B - A.
TEST_F(PolyTest, RevolutionTurnsAboutItsAxis) {
  const AxisCase cases[] = {
      {"+z", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"-z", {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
      {"+x through (0, 1, 0)", {0, 1, 0}, {2, 1, 0}, {0, 2, 0}, {0, 1, 1}},
      {"+y", {0, 0, 0}, {0, 3, 0}, {0, 0, 1}, {1, 0, 0}},
      {"zero length: x through A", {0, 1, 0}, {0, 1, 0}, {0, 2, 0}, {0, 1, 1}},
  };
  for (const AxisCase& c : cases) {
    OwnedSweep s(POLY_REVOLUTION, {c.point, c.point}, 0, c.a, c.b);
    s.r.angle = 90.0;
    s.r.m = 1;
    const std::vector<TRI> t = triangle_file(s.r);
    ASSERT_EQ(t.size(), 2u) << c.name;
    EXPECT_NEAR_VEC(t[0].p[0], c.turned, 1e-6) << c.name;  // c0: P turned by the step
    EXPECT_NEAR_VEC(t[0].p[2], c.point, 1e-9) << c.name;   // c2: Q turned by 0
  }
}

TEST_F(PolyTest, RevolutionRingsEndAtTheSweepAngle) {
  OwnedSweep s(POLY_REVOLUTION, {VEC3{1, 0, 0}, VEC3{2, 0, 0}, VEC3{2, 0, 1}}, 0, VEC3{0, 0, 0}, VEC3{0, 0, 1});
  s.r.m = 16;
  s.r.angle = 90.0;
  const std::vector<TRI> t = triangle_file(s.r);
  ASSERT_EQ(t.size(), 64u);
  // Ring by ring: the last ring's quad starts at the profile a quarter turn on.
  EXPECT_NEAR_VEC(t[60].p[0], (VEC3{0, 1, 0}), 1e-6);
  EXPECT_NEAR_VEC(t[62].p[0], (VEC3{0, 2, 0}), 2e-6);  // the rounded degree factor, twice the radius
  EXPECT_NEAR_VEC(t[0].p[2], (VEC3{2, 0, 0}), 1e-9);
}

// Exploding: one FACE per extrusion piece, one TRIANGLE per cone piece,
// m x pieces FACEs for a revolution; the sweep's record stays.
TEST_F(PolyTest, ExplodedSweepsBecomeFacesAndTriangles) {
  OwnedSweep ex(POLY_EXTRUDE, {V0, V1, V2}, 0, VEC3{}, VEC3{0, 0, 1});
  OwnedSweep cone(POLY_CONE_SWEEP, {V0, V1, V2, V3}, POLY_CLOSED, VEC3{0, 0, 1}, VEC3{});
  OwnedSweep rev(POLY_REVOLUTION, {V0, V1, V2}, 0, VEC3{5, 0, 0}, VEC3{5, 1, 0});
  rev.r.m = 3;
  explode(ex.r);
  for (OBJ_NODE* n : nodes(0)) EXPECT_EQ(n->type, OBJ_FACE);
  EXPECT_EQ(nodes(0).size(), 2u);
  current_layer = 1;
  explode(cone.r);
  for (OBJ_NODE* n : nodes(1)) EXPECT_EQ(n->type, OBJ_TRIANGLE);
  EXPECT_EQ(nodes(1).size(), 4u);
  clear_scene();
  append_layer();
  explode(rev.r);
  EXPECT_EQ(nodes(0).size(), 6u);
  // The newest face is the last ring's last piece: (V1, V2) turned 360 degrees.
  const auto* last = static_cast<FACE_RECORD*>(nodes(0)[0]->record);
  EXPECT_NEAR_VEC(last->corner1, V1, 1e-9);
  EXPECT_NEAR_VEC(ex.r.vertices[0], V0, 0);
  EXPECT_EQ(ex.r.count, 3);
  EXPECT_EQ(rev.r.subtype, POLY_REVOLUTION);
}

}  // namespace
