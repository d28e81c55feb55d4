// Meshes: the plain grid and its wrap quads, the Bezier patch windows with
// their blending and seams, the patch evaluation, and grids or step counts
// that cannot be drawn as they stand.
#include "model/face.h"
#include "poly_fixture.h"

namespace {

using namespace poly_test;

// Vertex (row, col) at (col, row^2 / 4, row): rows are not all in one plane,
// so a wrong row shows.
VEC3 grid_point(int row, int col) { return VEC3{double(col), row * row / 4.0, double(row)}; }

struct GridCase {
  const char* name;
  int n, m;
  unsigned char flags;
  int quads;  // handed to the file modes
  int lines;  // drawn
};

TEST_F(PolyTest, PlainMeshQuadsAndLines) {
  const GridCase cases[] = {
      {"2 x 2", 2, 2, 0, 4, 12},
      {"2 x 2 closed in M", 2, 2, POLY_M_CLOSED, 6, 12 + 4 + 3},
      {"2 x 2 closed in N", 2, 2, POLY_N_CLOSED, 6, 12 + 4 + 3},
      {"3 x 1 closed both", 3, 1, POLY_M_CLOSED | POLY_N_CLOSED, 3 + 3 + 1 + 1, 10 + (4 + 3 + 3) + 4},
      {"2 x 3 closed both", 2, 3, POLY_M_CLOSED | POLY_N_CLOSED, 6 + 2 + 3 + 1, 17 + (4 + 3) + (4 + 3 + 3)},
      {"one row of vertices", 0, 3, 0, 0, 0},
  };
  for (const GridCase& c : cases) {
    OwnedRecord o(c.n, c.m, grid_point, c.flags);
    EXPECT_EQ(triangle_file(o.r).size(), static_cast<size_t>(2 * c.quads)) << c.name;
    EXPECT_EQ(count_of(export_text(o.r, VISIT_DXF), "3DFACE\n"), c.quads) << c.name;
    EXPECT_EQ(count_lines(o.r), c.lines) << c.name;
  }
}

// Each of the 12 grid lines of a 2 x 2 mesh once; the M wrap quads join
// column 2 to column 0.
TEST_F(PolyTest, PlainMeshDrawsEachGridLineOnceAndWrapsInM) {
  OwnedRecord o(2, 2, grid_point);
  const std::vector<SEG> lines = trace_lines(o.r);
  EXPECT_EQ(distinct_edges(lines), 12u);
  OwnedRecord closed(2, 2, grid_point, POLY_M_CLOSED);
  const std::vector<TRI> t = triangle_file(closed.r);
  ASSERT_EQ(t.size(), 12u);
  // The first wrap quad: (0, 0), (1, 0), (1, 2), (0, 2).
  EXPECT_NEAR_VEC(t[8].p[0], grid_point(0, 0), 0);
  EXPECT_NEAR_VEC(t[8].p[1], grid_point(1, 0), 0);
  EXPECT_NEAR_VEC(t[8].p[2], grid_point(1, 2), 0);
  EXPECT_NEAR_VEC(t[9].p[1], grid_point(0, 2), 0);
  // The first cell quad: (1, 0), (1, 1), (0, 1), (0, 0).
  EXPECT_NEAR_VEC(t[0].p[0], grid_point(1, 0), 0);
  EXPECT_NEAR_VEC(t[0].p[1], grid_point(1, 1), 0);
  EXPECT_NEAR_VEC(t[0].p[2], grid_point(0, 1), 0);
  EXPECT_NEAR_VEC(t[1].p[1], grid_point(0, 0), 0);
}

// A mesh closed both ways is a torus of (n + 1) x (m + 1) cells: every facet
// mode gets each cell once, the corner cell (n, m)-(n, 0)-(0, 0)-(0, m)
// included, and the drawing shows that cell's four edges.
TEST_F(PolyTest, MeshClosedBothWaysHasEveryCellInEveryFacetMode) {
  const int n = 2, m = 3;
  OwnedRecord o(n, m, grid_point, POLY_M_CLOSED | POLY_N_CLOSED);
  using Cell = std::set<std::pair<int, int>>;
  std::multiset<Cell> want;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= m; ++j)
      want.insert(Cell{{i, j}, {(i + 1) % (n + 1), j}, {(i + 1) % (n + 1), (j + 1) % (m + 1)}, {i, (j + 1) % (m + 1)}});
  // grid_point(row, col) has x = col and z = row.
  auto index = [](const VEC3& p) { return std::make_pair(int(std::lround(p.z)), int(std::lround(p.x))); };
  auto cells_of_pairs = [&](const std::vector<TRI>& t) {
    // A quad is written as (p0, p1, p2) and (p2, p3, p0).
    std::multiset<Cell> out;
    for (size_t k = 0; k + 1 < t.size(); k += 2)
      out.insert(Cell{index(t[k].p[0]), index(t[k].p[1]), index(t[k].p[2]), index(t[k + 1].p[1])});
    return out;
  };
  EXPECT_EQ(cells_of_pairs(triangle_file(o.r)), want) << "scene triangles";
  EXPECT_EQ(cells_of_pairs(raw_triangles(o.r)), want) << "RAW";
  EXPECT_EQ(count_of(export_text(o.r, VISIT_DXF), "3DFACE\n"), 12) << "DXF";

  explode(o.r);
  std::multiset<Cell> exploded;
  for (OBJ_NODE* node : nodes(0)) {
    ASSERT_EQ(node->type, OBJ_FACE);
    const auto& f = *static_cast<const FACE_RECORD*>(node->record);
    exploded.insert(Cell{index(f.corner1), index(f.corner2), index(f.corner3), index(f.corner4)});
  }
  EXPECT_EQ(exploded, want) << "exploded faces";

  const std::vector<SEG> lines = trace_lines(o.r);
  auto drawn = [&](const VEC3& a, const VEC3& b) {
    for (const SEG& s : lines)
      if ((near(s.a, a) && near(s.b, b)) || (near(s.a, b) && near(s.b, a))) return true;
    return false;
  };
  const VEC3 corner[4] = {grid_point(n, m), grid_point(n, 0), grid_point(0, 0), grid_point(0, m)};
  for (int e = 0; e < 4; ++e) EXPECT_TRUE(drawn(corner[e], corner[(e + 1) % 4])) << "corner cell edge " << e;
}

// A grid whose counts do not match its vertices (only a damaged file or a
// faulty editor makes one) draws nothing rather than reading past them.
TEST_F(PolyTest, MismatchedGridDrawsNothing) {
  struct Bad {
    int n, m;
  };
  for (const Bad b : {Bad{3, 3}, Bad{-1, 8}, Bad{8, -1}, Bad{1, 1}, Bad{INT_MAX, INT_MAX}}) {
    OwnedRecord o(2, 2, grid_point, POLY_SPLINE | POLY_FRAME | POLY_M_CLOSED);
    o.r.n = b.n;
    o.r.m = b.m;
    EXPECT_EQ(count_lines(o.r), 0) << b.n << " x " << b.m;
    EXPECT_TRUE(triangle_file(o.r).empty()) << b.n << " x " << b.m;
  }
}

TEST_F(PolyTest, SinglePatchWithOneStepIsItsCornerQuad) {
  OwnedRecord o(3, 3, grid_point, POLY_SPLINE);
  o.r.resolution = 1;
  o.r.angle = 1.0;
  const std::vector<TRI> t = triangle_file(o.r);
  ASSERT_EQ(t.size(), 2u);
  // (S(1, 0), S(1, 1), S(0, 1), S(0, 0)): rows 3 and 0, columns 0 and 3.
  EXPECT_NEAR_VEC(t[0].p[0], grid_point(3, 0), 1e-6);
  EXPECT_NEAR_VEC(t[0].p[1], grid_point(3, 3), 1e-6);
  EXPECT_NEAR_VEC(t[0].p[2], grid_point(0, 3), 1e-6);
  EXPECT_NEAR_VEC(t[1].p[1], grid_point(0, 0), 1e-6);
}

struct PatchCase {
  const char* name;
  int n, m;
  unsigned char flags;
  int u;
  double v;
  int quads;
};

TEST_F(PolyTest, BezierPatchQuadCounts) {
  const PatchCase cases[] = {
      {"one patch 8 x 6", 3, 3, POLY_SPLINE, 8, 6.0, 48},
      {"n 5: two row windows", 5, 3, POLY_SPLINE, 2, 2.0, 8},
      {"5 x 5: four windows", 5, 5, POLY_SPLINE, 1, 1.0, 4},
      {"V SIZE 0: nothing", 3, 3, POLY_SPLINE, 8, 0.0, 0},
      {"V SIZE 0.5: nothing", 3, 3, POLY_SPLINE, 8, 0.5, 0},
      {"U SIZE -3: nothing", 3, 3, POLY_SPLINE, -3, 4.0, 0},
      {"V SIZE not a number: nothing", 3, 3, POLY_SPLINE, 8, std::nan(""), 0},
      {"V SIZE 2.5: two steps", 3, 3, POLY_SPLINE, 1, 2.5, 2},
      {"huge V SIZE is limited", 3, 3, POLY_SPLINE, 1, 1e300, POLY_MAX_STEPS},
      {"frame adds the grid", 3, 3, POLY_SPLINE | POLY_FRAME, 2, 2.0, 4 + 9},
      {"closed in N, m 3: one seam patch", 3, 3, POLY_SPLINE | POLY_N_CLOSED, 2, 3.0, 6 + 6},
      {"closed in M, n 5: two seam patches", 5, 3, POLY_SPLINE | POLY_M_CLOSED, 1, 1.0, 2 + 2},
      // Even counts (refused by the editor): only whole windows are taken.
      {"n 4: one whole window", 4, 3, POLY_SPLINE, 1, 1.0, 1},
      {"n 2: no window", 2, 3, POLY_SPLINE, 1, 1.0, 0},
      {"m 0 closed in M: no seam", 3, 0, POLY_SPLINE | POLY_M_CLOSED, 1, 1.0, 0},
  };
  for (const PatchCase& c : cases) {
    OwnedRecord o(c.n, c.m, grid_point, c.flags);
    o.r.resolution = c.u;
    o.r.angle = c.v;
    EXPECT_EQ(triangle_file(o.r).size(), static_cast<size_t>(2 * c.quads)) << c.name;
  }
}

// Rows 0-3 and 2-5 share their boundary: the midpoint of rows 2 and 3.
TEST_F(PolyTest, NeighbouringPatchesMeetOnTheMidpointOfTheSharedRows) {
  OwnedRecord o(5, 3, grid_point, POLY_SPLINE);
  o.r.resolution = 1;
  o.r.angle = 1.0;
  const std::vector<TRI> t = triangle_file(o.r);
  ASSERT_EQ(t.size(), 4u);
  auto midpoint = [](const VEC3& a, const VEC3& b) { return VEC3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; };
  const VEC3 join0 = midpoint(grid_point(2, 0), grid_point(3, 0));
  EXPECT_NEAR_VEC(t[0].p[0], join0, 1e-6);  // first patch: S(1, 0)
  EXPECT_NEAR_VEC(t[3].p[1], join0, 1e-6);  // second patch: S(0, 0)
  EXPECT_NEAR_VEC(t[1].p[0], grid_point(0, 3), 1e-6);  // the free corners stay
  EXPECT_NEAR_VEC(t[2].p[0], grid_point(5, 0), 1e-6);
}

TEST_F(PolyTest, BlendRulesOfTheBorderPoints) {
  for (int i = 0; i < 16; ++i) patch_control_points[i] = VEC3{double(i / 4), double(i % 4), 0};
  blend_patch_borders(1, 0, 1, 0);  // before in rows, after in columns
  auto p = [](int k, int l) { return patch_control_points[k * 4 + l]; };
  EXPECT_NEAR_VEC(p(0, 1), (VEC3{0.5, 1, 0}), 0);
  EXPECT_NEAR_VEC(p(0, 0), (VEC3{0.5, 0, 0}), 0);     // before in rows only
  EXPECT_NEAR_VEC(p(0, 3), (VEC3{0.5, 2.5, 0}), 0);   // both: the 2 x 2 mean
  EXPECT_NEAR_VEC(p(1, 3), (VEC3{1, 2.5, 0}), 0);
  EXPECT_NEAR_VEC(p(3, 3), (VEC3{3, 2.5, 0}), 0);     // after in columns only
  EXPECT_NEAR_VEC(p(3, 0), (VEC3{3, 0, 0}), 0);       // no neighbour there
  EXPECT_NEAR_VEC(p(1, 0), (VEC3{1, 0, 0}), 0);
  EXPECT_NEAR_VEC(p(2, 2), (VEC3{2, 2, 0}), 0);       // inner points stay
}

TEST_F(PolyTest, BernsteinWeights) {
  const float t = 0.25f;
  EXPECT_FLOAT_EQ(bernstein_weight(0, t), 0.421875f);
  EXPECT_FLOAT_EQ(bernstein_weight(1, t), 0.421875f);
  EXPECT_FLOAT_EQ(bernstein_weight(2, t), 0.140625f);
  EXPECT_FLOAT_EQ(bernstein_weight(3, t), 0.015625f);
  EXPECT_FLOAT_EQ(bernstein_weight(7, t), 0.015625f);
  float sum = 0;
  for (int i = 0; i < 4; ++i) sum += bernstein_weight(i, 0.6f);
  EXPECT_FLOAT_EQ(sum, 1.0f);
}

// The patch quad's grid: its edge rule draws the full U x V grid of lines.
TEST_F(PolyTest, PatchLinesAndExplodedFaces) {
  OwnedRecord o(3, 3, grid_point, POLY_SPLINE);
  o.r.resolution = 3;
  o.r.angle = 2.0;
  EXPECT_EQ(count_lines(o.r), 3 * 2 * 2 + 3 + 2);
  const std::vector<SEG> lines = trace_lines(o.r);
  EXPECT_EQ(distinct_edges(lines), lines.size());
  explode(o.r);
  const std::vector<OBJ_NODE*> faces = nodes(0);
  ASSERT_EQ(faces.size(), 6u);
  for (OBJ_NODE* n : faces) EXPECT_EQ(n->type, OBJ_FACE);
  EXPECT_EQ(o.r.count, 16);
}

// In the pick action the first quad edge in the pick box ends the visit,
// a wrap quad's edge included: the chord that joins column 2 back to
// column 0 of a V-shaped 1 x 2 grid is hit only when M is closed.
TEST_F(PolyTest, PickFindsAWrapQuadEdge) {
  auto v_shape = [](int row, int col) { return VEC3{(col - 1) * 500.0, double(row), col == 1 ? 500.0 : 0.0}; };
  OwnedRecord open(1, 2, v_shape);
  OwnedRecord closed(1, 2, v_shape, POLY_M_CLOSED);
  project_point(current_view, VEC3{0, 1, 0});  // the middle of the chord of row 1
  const int x = static_cast<int>(current_view.last_screen_x), y = static_cast<int>(current_view.last_screen_y);
  current_view.visit_action = VISIT_ACTION_PICK;
  current_view.pick_box[0] = x - 2;
  current_view.pick_box[1] = y - 2;
  current_view.pick_box[2] = x + 2;
  current_view.pick_box[3] = y + 2;
  EXPECT_EQ(visit_poly(open.r), 0);
  EXPECT_EQ(visit_poly(closed.r), 1);
  EXPECT_NEAR(std::fabs(pen_point.x - previous_pen_point.x), 1000.0, 1e-9);
  EXPECT_EQ(pen_point.z, 0.0);
  EXPECT_EQ(previous_pen_point.z, 0.0);
}

}  // namespace
