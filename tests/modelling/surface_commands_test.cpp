// The surface commands, COONS, THICKEN and the polyline and sweep edit loops
// called as the command switch and EDIT call them, each answered by a script
// on the headless screen (one child process per case); objects are picked by
// typed points on their outlines in the FRONT view (x right, y up).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "command_script.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "modelling/coons.h"
#include "modelling/poly_edit.h"
#include "modelling/selection_edits.h"
#include "modelling/surface_commands.h"
#include "modelling/thicken.h"
#include "shell/command_loop.h"
#include "shell/headless_screen.h"
#include "shell/startup.h"
#include "shell/viewport.h"

namespace {

using namespace headless_screen;

constexpr double PI = 3.141592653589793;

using command_script::answers;

// The FRONT view (x right, y up) as the current view.
void set_up(int code) { command_script::set_up(code, VIEW_FRONT); }

// A stored polyline-family object with these vertices.
POLY_RECORD* add_poly(const std::vector<VEC3>& v, unsigned char flags = 0, int subtype = POLY_POLYLINE) {
  POLY_RECORD r{};
  r.subtype = subtype;
  r.flags = flags;
  r.resolution = 8;
  r.n = 16;
  r.m = 16;
  r.vertices = const_cast<VEC3*>(v.data());
  r.count = static_cast<int>(v.size());
  OBJ_NODE* node = create_poly_node(r);
  EXPECT_NE(node, nullptr);
  return node ? static_cast<POLY_RECORD*>(node->record) : nullptr;
}

using command_script::made;
using command_script::polys;

int count_type(int type) {
  int k = 0;
  for (OBJ_NODE* n : made()) k += n->type == type;
  return k;
}

void expect_near(const VEC3& got, const VEC3& want, const std::string& what, double eps = 1e-9) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

void expect_vertices(const POLY_RECORD& r, const std::vector<VEC3>& want, const std::string& what) {
  ASSERT_EQ(r.count, static_cast<int>(want.size())) << what;
  for (size_t i = 0; i < want.size(); ++i) expect_near(r.vertices[i], want[i], what + " vertex " + std::to_string(i));
}

class SurfaceCommands : public ScreenTest {
 protected:
  // Runs `body` in a child set up inside command `code`, answered by `lines`.
  void run(int code, const std::vector<std::string>& lines, std::function<void()> body) {
    EXPECT_CHILD_PASSES(answers(lines), [&] {
      set_up(code);
      body();
    });
  }
};

// ---- shared operations

TEST(SurfaceShared, PointsCoincideHeadingAndTurn) {
  const struct {
    VEC3 a, b;
    int want;
  } coincide[] = {
      {{1, 2, 3}, {1, 2, 3}, 1},
      {{1 + 1e-6, 2 - 1e-6, 3}, {1, 2, 3}, 1},  // both ends included
      {{1 + 2e-6, 2, 3}, {1, 2, 3}, 0},
      {{1, 2, 3 - 2e-6}, {1, 2, 3}, 0},
  };
  for (const auto& c : coincide) EXPECT_EQ(points_coincide(c.a, c.b), c.want) << c.a.x << " " << c.a.z;

  const struct {
    VEC3 to;
    double radians;
  } headings[] = {{{1, 0, 0}, 0.0}, {{0, 1, 5}, PI / 2}, {{-1, 0, 0}, PI}, {{0, -2, 0}, -PI / 2}, {{1, 1, 0}, PI / 4}};
  for (const auto& h : headings) {
    const double got = segment_heading_degrees(VEC3{}, h.to);
    EXPECT_NEAR(got, h.radians, 2e-6) << h.to.x << "," << h.to.y;
    EXPECT_NEAR(std::cos(got), std::cos(h.radians), 2e-6);
  }

  EXPECT_EQ(turn_direction({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1);
  EXPECT_EQ(turn_direction({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), -1);
  EXPECT_EQ(turn_direction({0, 0, 0}, {1, 0, 0}, {2, 0, 9}), 0);
  EXPECT_EQ(turn_direction({0, 0, 0}, {1e-4, 0, 0}, {0, 1e-3, 0}), 0);  // within the dead band
}

TEST_F(SurfaceCommands, MeshCountsRefuseZeroAndTakeEmptyAsEight) {
  run(215, {"0", "-3", "", "3"}, [] {
    int n = 0, m = 0;
    EXPECT_EQ(ask_mesh_counts(n, m), 1);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(m, 3);
  });
  run(215, {"2", "^C"}, [] {
    int n = 0, m = 0;
    EXPECT_EQ(ask_mesh_counts(n, m), 0);
  });
}

// ---- RULSURF

TEST_F(SurfaceCommands, RulsurfRefusesAFaceAndTheSamePolyline) {
  run(215, {"7,1,0", "2,0,0", "2,0,0", "2,2,0", "2", "4"}, [] {
    FACE_RECORD f{{6, 0, 0}, {8, 0, 0}, {8, 2, 0}, {6, 2, 0}};
    ASSERT_NE(create_face_node(f), nullptr);
    add_poly({{0, 0, 0}, {4, 0, 0}});
    add_poly({{0, 2, 0}, {4, 2, 0}});
    EXPECT_EQ(cmd_rulsurf(), 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 3u);
    const POLY_RECORD& m = *p[2];
    EXPECT_EQ(m.subtype, POLY_MESH);
    EXPECT_EQ(m.flags, 0);
    EXPECT_EQ(m.n, 2);
    EXPECT_EQ(m.m, 4);
    ASSERT_EQ(m.count, 15);
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 4; ++j) expect_near(m.vertices[i * 5 + j], VEC3{double(j), double(i), 0}, "grid");
    EXPECT_EQ(p[0]->count, 2);  // the sources stay
  });
}

// Columns at equal fractions of each length; counts beyond the budget make
// nothing; a cancel at the counts makes nothing.
TEST_F(SurfaceCommands, RulsurfFractionsBudgetAndCancel) {
  run(215, {"3,0,0", "-1,2,0", "1", "2"}, [] {
    add_poly({{0, 0, 0}, {6, 0, 0}});
    add_poly({{-1, 1, 0}, {-1, 3, 0}});
    EXPECT_EQ(cmd_rulsurf(), 1);
    const POLY_RECORD& m = *polys()[2];
    expect_vertices(m, {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {-1, 1, 0}, {-1, 2, 0}, {-1, 3, 0}}, "fractions");
  });
  run(215, {"3,0,0", "-1,2,0", "100000", "100000"}, [] {
    add_poly({{0, 0, 0}, {6, 0, 0}});
    add_poly({{-1, 1, 0}, {-1, 3, 0}});
    EXPECT_EQ(cmd_rulsurf(), 0);
    EXPECT_EQ(polys().size(), 2u);
  });
  run(215, {"3,0,0", "-1,2,0", "^C"}, [] {
    add_poly({{0, 0, 0}, {6, 0, 0}});
    add_poly({{-1, 1, 0}, {-1, 3, 0}});
    EXPECT_EQ(cmd_rulsurf(), 0);
    EXPECT_EQ(polys().size(), 2u);
  });
}

// ---- JOIN

TEST_F(SurfaceCommands, JoinTakesTheSharedPointOnceInEveryOrder) {
  const struct {
    std::vector<VEC3> a, b, want;
    const char* pick_a;
    const char* pick_b;
  } cases[] = {
      // last of A with first of B
      {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "0.5,0,0", "1,0.5,0"},
      // first of A with last of B
      {{{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, {0, 0, 0}}, {{1, 0, 0}, {0, 0, 0}, {1, 1, 0}}, "0.5,0,0", "0.5,0.5,0"},
      // first of A with first of B
      {{{0, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {0, 2, 0}, {1, 3, 0}}, {{2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {1, 3, 0}},
       "1,0,0", "0,1,0"},
      // last of A with last of B
      {{{0, 0, 0}, {2, 0, 0}}, {{3, 3, 0}, {2, 2, 0}, {2, 0, 0}}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {3, 3, 0}},
       "1,0,0", "2,1,0"},
      // 2e-6 apart: no join
      {{{0, 0, 0}, {1, 0, 0}}, {{1.000002, 0, 0}, {1, 1, 0}}, {}, "0.5,0,0", "1,0.5,0"},
  };
  for (const auto& c : cases) {
    run(315, {c.pick_a, c.pick_a, c.pick_b}, [&] {
      add_poly(c.a, POLY_CLOSED);
      add_poly(c.b, POLY_SPLINE);
      EXPECT_EQ(cmd_join(), 1);
      const std::vector<POLY_RECORD*> p = polys();
      if (c.want.empty()) {
        EXPECT_EQ(p.size(), 2u);
        return;
      }
      ASSERT_EQ(p.size(), 3u);
      const POLY_RECORD& j = *p[2];
      EXPECT_EQ(j.subtype, POLY_POLYLINE);
      EXPECT_EQ(j.flags, 0);
      EXPECT_EQ(j.resolution, 8);
      EXPECT_EQ(j.n, 16);
      EXPECT_EQ(j.m, 16);
      expect_vertices(j, c.want, "joined");
    });
  }
}

// ---- EXTRUDE, REVOLUTION, CONE-SWEEP

TEST_F(SurfaceCommands, SweepsChangeOnlyTheirFields) {
  const std::vector<VEC3> v{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  run(217, {"1,0,0", "5,0,0", "5,4,0"}, [&] {
    POLY_RECORD* r = add_poly(v, POLY_CLOSED | POLY_SPLINE);
    r->resolution = 5;
    EXPECT_EQ(cmd_revolution(), 1);
    EXPECT_EQ(r->subtype, POLY_REVOLUTION);
    EXPECT_EQ(r->flags, POLY_CLOSED | POLY_SPLINE);
    EXPECT_EQ(r->resolution, 5);
    EXPECT_EQ(r->n, 16);
    EXPECT_EQ(r->m, 16);
    EXPECT_EQ(r->angle, 360.0);
    expect_near(r->point_a, {5, 0, 0}, "point #1");
    expect_near(r->point_b, {5, 4, 0}, "point #2");
    expect_vertices(*r, v, "kept");
  });
  run(216, {"1,0,0", "0,0,0", "0,0,3"}, [&] {
    POLY_RECORD* r = add_poly(v);
    r->n = 3;
    EXPECT_EQ(cmd_extrude(), 1);
    EXPECT_EQ(r->subtype, POLY_EXTRUDE);
    EXPECT_EQ(r->n, 16);
    EXPECT_EQ(r->angle, 0.0);
    expect_near(r->point_b, {0, 0, 3}, "point #2");
  });
  run(218, {"1,0,0", "1,1,5"}, [&] {
    POLY_RECORD* r = add_poly(v);
    EXPECT_EQ(cmd_cone_sweep(), 1);
    EXPECT_EQ(r->subtype, POLY_CONE_SWEEP);
    expect_near(r->point_a, {1, 1, 5}, "apex");
    expect_near(r->point_b, {0, 0, 0}, "untouched");
  });
  // A cancel at point #2 changes nothing.
  run(216, {"1,0,0", "3,3,3", "^C"}, [&] {
    POLY_RECORD* r = add_poly(v);
    EXPECT_EQ(cmd_extrude(), 0);
    EXPECT_EQ(r->subtype, POLY_POLYLINE);
    expect_near(r->point_a, {0, 0, 0}, "untouched");
  });
}

// ---- PARRAY

TEST_F(SurfaceCommands, ParrayCopiesAlongThePathWithinABound) {
  const FACE_RECORD f{{-4, -4, 0}, {-3, -4, 0}, {-3, -3, 0}, {-4, -3, 0}};
  run(312, {"2,0,0", "-3.5,-4,0", "", "4"}, [&] {
    ASSERT_NE(create_face_node(f), nullptr);
    add_poly({{0, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(cmd_parray(), 1);
    EXPECT_EQ(count_type(OBJ_FACE), 5);
    EXPECT_EQ(array_type, 3);
    EXPECT_EQ(array_count, 4);
    EXPECT_EQ(pending_command, 0);  // the empty answer that ended the selection runs nothing after
  });
  run(312, {"2,0,0", "-3.5,-4,0", "", "2000000000"}, [&] {
    ASSERT_NE(create_face_node(f), nullptr);
    add_poly({{0, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(cmd_parray(), 1);
    EXPECT_EQ(array_count, ARRAY_MAX_COPIES);
    EXPECT_EQ(count_type(OBJ_FACE), ARRAY_MAX_COPIES + 1);
  });
  run(312, {"2,0,0", "-3.5,-4,0", "", "^C"}, [&] {
    ASSERT_NE(create_face_node(f), nullptr);
    add_poly({{0, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(cmd_parray(), 0);
    EXPECT_EQ(count_type(OBJ_FACE), 1);
  });
}

// ---- COONS

// The unit square's four sides; `reverse_p2_p4` draws P2 and P4 against
// the walking direction.
void add_square(bool reverse_p2_p4) {
  add_poly({{0, 0, 0}, {1, 0, 0}});
  if (reverse_p2_p4)
    add_poly({{1, 1, 0}, {1, 0, 0}});
  else
    add_poly({{1, 0, 0}, {1, 1, 0}});
  add_poly({{1, 1, 0}, {0, 1, 0}});
  if (reverse_p2_p4)
    add_poly({{0, 0, 0}, {0, 1, 0}});
  else
    add_poly({{0, 1, 0}, {0, 0, 0}});
}

void expect_unit_grid(const POLY_RECORD& m) {
  EXPECT_EQ(m.subtype, POLY_MESH);
  EXPECT_EQ(m.n, 2);
  EXPECT_EQ(m.m, 2);
  ASSERT_EQ(m.count, 9);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j)
      expect_near(m.vertices[i * 3 + j], VEC3{j / 2.0, i / 2.0, 0}, "(" + std::to_string(i) + "," + std::to_string(j) + ")");
}

TEST_F(SurfaceCommands, CoonsSquareInEitherDirection) {
  const std::vector<std::string> picks{"0.5,0,0", "1,0.5,0", "0.5,1,0", "0,0.5,0", "2", "2"};
  for (bool reverse : {false, true}) {
    run(214, picks, [&] {
      add_square(reverse);
      EXPECT_EQ(cmd_coons(), 1);
      const std::vector<POLY_RECORD*> p = polys();
      ASSERT_EQ(p.size(), 5u);
      expect_unit_grid(*p[4]);
    });
  }
}

// Refusals ask the same question again: P1 twice, a closed polyline, one
// that does not meet the last, one whose far end misses P1.
TEST_F(SurfaceCommands, CoonsRefusalsAskAgain) {
  run(214,
      {"3,-3,0",            // closed: refused
       "0.5,0,0",           // P1
       "0.5,0,0",           // the same again
       "3,3,0",             // does not touch P1
       "1,0.5,0", "0.5,1,0",
       "-1,0.5,0",          // meets P3 but not P1
       "0,0.5,0", "2", "2"},
      [] {
        add_poly({{2, -3, 0}, {4, -3, 0}, {3, -1, 0}}, POLY_CLOSED);
        add_poly({{2, 3, 0}, {4, 3, 0}});
        add_poly({{0, 1, 0}, {-2, 0, 0}});
        add_square(false);
        EXPECT_EQ(cmd_coons(), 1);
        const std::vector<POLY_RECORD*> p = polys();
        ASSERT_EQ(p.size(), 8u);
        expect_unit_grid(*p[7]);
      });
  run(214, {"0.5,0,0", "1,0.5,0", "^C"}, [] {
    add_square(false);
    EXPECT_EQ(cmd_coons(), 0);
    EXPECT_EQ(polys().size(), 4u);
  });
}

// P1 twice as long as P3: the points of a column lie at the same fraction
// of each length, on row 0 along P1 and on row N along P3.
TEST_F(SurfaceCommands, CoonsColumnsAtEqualFractions) {
  run(214, {"1,0,0", "3,0.5,0", "1,1,0", "0,0.5,0", "2", "4"}, [] {
    add_poly({{0, 0, 0}, {4, 0, 0}});
    add_poly({{4, 0, 0}, {2, 1, 0}});
    add_poly({{2, 1, 0}, {0, 1, 0}});  // P3 runs backwards: rev3
    add_poly({{0, 1, 0}, {0, 0, 0}});
    EXPECT_EQ(cmd_coons(), 1);
    const POLY_RECORD& m = *polys()[4];
    ASSERT_EQ(m.count, 15);
    for (int j = 0; j <= 4; ++j) {
      expect_near(m.vertices[j], VEC3{j * 1.0, 0, 0}, "row 0");
      expect_near(m.vertices[2 * 5 + j], VEC3{j * 0.5, 1, 0}, "row N");
    }
  });
}

TEST(CoonsPatch, RefillsTheInsideFromTheBorder) {
  // A 4 x 3 grid (a = 4 columns, r = 3 rows) on the plane z = x + 2y.
  const int a = 4, r = 3;
  std::vector<VEC3> grid;
  for (int row = 0; row < r; ++row)
    for (int col = 0; col < a; ++col) grid.push_back(VEC3{double(col), double(row), col + 2.0 * row});
  const std::vector<VEC3> want = grid;
  grid[1 * a + 1].z += 5;
  grid[1 * a + 2] = VEC3{9, 9, 9};
  std::vector<VEC3> first_row(grid.begin(), grid.begin() + a), last_row(grid.end() - a, grid.end());
  std::vector<VEC3> first_col, last_col;
  for (int row = r - 1; row >= 0; --row) {
    first_col.push_back(grid[row * a]);
    last_col.push_back(grid[row * a + a - 1]);
  }
  coons_first_row = first_row.data();
  coons_last_row = last_row.data();
  coons_first_column = first_col.data();
  coons_last_column = last_col.data();
  evaluate_coons_patch(grid.data(), a, r);
  for (int k = 0; k < a * r; ++k) expect_near(grid[k], want[k], "point " + std::to_string(k), 1e-12);
  coons_first_row = coons_last_row = coons_first_column = coons_last_column = nullptr;
}

// ---- THICKEN

// Ring r's point i of a mesh with h segments.
const VEC3& ring_point(const POLY_RECORD& m, int r, int i) { return m.vertices[r * (m.m + 1) + i]; }

TEST_F(SurfaceCommands, ThickenStraightTube) {
  run(316, {"5,0,0", "1", "1", "4"}, [] {
    add_poly({{0, 0, 0}, {10, 0, 0}});
    EXPECT_EQ(cmd_thicken(), 1);
    const POLY_RECORD& m = *polys()[1];
    EXPECT_EQ(m.subtype, POLY_MESH);
    EXPECT_EQ(m.n, 1);
    EXPECT_EQ(m.m, 4);
    ASSERT_EQ(m.count, 10);
    const VEC3 ring[5] = {{0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0}};
    for (int i = 0; i < 5; ++i) {
      expect_near(ring_point(m, 0, i), ring[i], "ring 0");
      expect_near(ring_point(m, 1, i), VEC3{ring[i].x + 10, ring[i].y, ring[i].z}, "ring 1");
    }
  });
}

// The corner rings: mitred by sqrt 2 at right angles, first point to the
// left of the path at a left and a right turn, w = t on a straight middle.
TEST_F(SurfaceCommands, ThickenCornerRings) {
  const double s = 1.0;  // t * sqrt 2 along the diagonal: 1 on each axis
  const struct {
    std::vector<VEC3> path;
    const char* pick;
    VEC3 first_point;  // of the corner ring, relative to the corner
  } cases[] = {
      {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, "1,0,0", {-s, s, 0}},  // left turn: north-west
      {{{0, 0, 0}, {2, 0, 0}, {2, -2, 0}}, "1,0,0", {s, s, 0}},    // right turn: north-east
      {{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, "1,0,0", {0, 1, 0}},     // collinear: w = t
  };
  for (const auto& c : cases) {
    run(316, {c.pick, "1", "", "4"}, [&] {
      add_poly(c.path);
      EXPECT_EQ(cmd_thicken(), 1);
      const POLY_RECORD& m = *polys()[1];
      ASSERT_EQ(m.count, 15);
      const VEC3& p = ring_point(m, 1, 0);
      expect_near(VEC3{p.x - 2, p.y, p.z}, c.first_point, "corner ring", 1e-5);
      // Its top point stands at the thickness above the corner.
      expect_near(ring_point(m, 1, 1), VEC3{2, 0, 1}, "top", 1e-5);
    });
  }
}

// Seven segments; the thickness grows by one a ring and the next THICKEN
// offers one step past the end; refusals of zero and of a path off level.
TEST_F(SurfaceCommands, ThickenStepsDefaultsAndRefusals) {
  run(316, {"1,0,0", "1", "3", "0", "7"}, [] {
    add_poly({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
    thicken_start_thickness = 1.0;
    EXPECT_EQ(cmd_thicken(), 1);
    const POLY_RECORD& m = *polys()[1];
    EXPECT_EQ(m.m, 7);
    ASSERT_EQ(m.count, 24);
    for (int i = 0; i <= 7; ++i) {
      const double psi = i * (360.0 / 7) * PI / 180.0;
      expect_near(ring_point(m, 2, i), VEC3{4, 3 * std::cos(psi), 3 * std::sin(psi)}, "last ring", 1e-5);
    }
    expect_near(ring_point(m, 1, 2), VEC3{2, 2 * std::cos(2 * 2 * PI / 7), 2 * std::sin(2 * 2 * PI / 7)},
                "middle ring", 1e-5);
    EXPECT_DOUBLE_EQ(thicken_start_thickness, 4.0);
  });
  run(316, {"1,0,0"}, [] {
    add_poly({{0, 0, 0}, {2, 0, 0}, {4, 0, 1e-9}});
    EXPECT_EQ(cmd_thicken(), 1);
    EXPECT_EQ(polys().size(), 1u);
  });
  run(316, {"1,0,0", "", "^C"}, [] {
    add_poly({{0, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(cmd_thicken(), 0);
    EXPECT_EQ(polys().size(), 1u);
  });
  // Rings times points beyond the budget make nothing.
  run(316, {"1,0,0", "", "", "2000000000"}, [] {
    add_poly({{0, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(cmd_thicken(), 0);
    EXPECT_EQ(polys().size(), 1u);
  });
}

// A path that turns straight back has no mitre: the ring there keeps the
// thickness instead of growing without bound.
TEST_F(SurfaceCommands, ThickenHairpinKeepsTheThickness) {
  run(316, {"1,0,0", "", "", "4"}, [] {
    add_poly({{0, 0, 0}, {2, 0, 0}, {0, 0, 0}});
    thicken_start_thickness = 1.0;
    EXPECT_EQ(cmd_thicken(), 1);
    const POLY_RECORD& m = *polys()[1];
    ASSERT_EQ(m.count, 15);
    for (int i = 0; i <= 4; ++i) {
      const VEC3& p = ring_point(m, 1, i);
      EXPECT_LE(std::hypot(p.x - 2, p.y), 1.0 + 1e-9) << i;
    }
  });
}

// A B-spline is sampled at k + 1 equal fractions of its length.
TEST_F(SurfaceCommands, ThickenSplineSamples) {
  run(316, {"1,0,0", "", "", "", "4"}, [] {
    add_poly({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}}, POLY_SPLINE);
    EXPECT_EQ(cmd_thicken(), 1);
    const POLY_RECORD& path = *polys()[0];
    const POLY_RECORD& m = *polys()[1];
    EXPECT_EQ(m.n, 4);
    EXPECT_EQ(m.m, 8);
    ASSERT_EQ(m.count, 5 * 9);
    const double l = measure_poly_length(path);
    for (int q = 0; q <= 4; ++q) {
      VEC3 at{};
      get_point_at_distance(path, at, q / 4.0 * l);
      // The points at psi = 0 and 180 degrees lie either side of the centre;
      // the one at 90 degrees is at the thickness above it.
      const VEC3& a0 = ring_point(m, q, 0);
      const VEC3& a4 = ring_point(m, q, 4);
      expect_near(VEC3{(a0.x + a4.x) / 2, (a0.y + a4.y) / 2, 0}, at, "ring centre " + std::to_string(q), 1e-5);
      expect_near(ring_point(m, q, 2), VEC3{at.x, at.y, 1}, "ring top " + std::to_string(q), 1e-5);
    }
  });
}

// ---- POLYLINE Edit

// Edits a stored polyline with `lines`; `check` sees the record after.
class PolyEdit : public SurfaceCommands {
 protected:
  void edit(const std::vector<VEC3>& v, const std::vector<std::string>& lines, int want,
            std::function<void(POLY_RECORD&)> check, int subtype = POLY_POLYLINE) {
    run(302, lines, [&] {
      POLY_RECORD* r = add_poly(v, 0, subtype);
      r->point_a = VEC3{10, 10, 10};
      r->point_b = VEC3{20, 20, 20};
      r->angle = 360.0;
      selected_layer_color = 15;
      EXPECT_EQ(edit_polyline(*r), want);
      check(*r);
    });
  }
};

const std::vector<VEC3> kThree{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};

TEST_F(PolyEdit, NextPreviousWrapAndMoveTheCurrentVertex) {
  // N N N wraps to vertex 0; P from 0 goes to vertex 2.
  edit(kThree, {"N", "N", "N", "M", "5,5,0", "P", "M", "7,7,0", "E"}, 1, [](POLY_RECORD& r) {
    expect_vertices(r, {{5, 5, 0}, {1, 0, 0}, {7, 7, 0}}, "moved");
  });
  // An empty answer at M keeps the vertex.
  edit(kThree, {"M", "", "E"}, 1, [](POLY_RECORD& r) { expect_vertices(r, kThree, "kept"); });
}

TEST_F(PolyEdit, AddDeleteAndTheirRefusals) {
  // Add at vertex 0 puts the point first and makes it current.
  edit(kThree, {"A", "9,9,0", "M", "8,8,0", "E"}, 1, [](POLY_RECORD& r) {
    expect_vertices(r, {{8, 8, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "added");
  });
  // Del at the last vertex leaves vertex 1 current; then 2 are left.
  edit(kThree, {"P", "D", "M", "4,4,0", "D", "E"}, 1, [](POLY_RECORD& r) {
    expect_vertices(r, {{0, 0, 0}, {4, 4, 0}}, "deleted");
  });
}

TEST_F(PolyEdit, FlagsResolutionAndCancel) {
  edit(kThree, {"C", "S", "F", "F", "R", "0", "E"}, 1, [](POLY_RECORD& r) {
    EXPECT_EQ(r.flags, POLY_CLOSED | POLY_SPLINE);
    EXPECT_EQ(r.resolution, 1);
  });
  edit(kThree, {"C", "O", "R", "", "R", "12", "^C"}, 0, [](POLY_RECORD& r) {
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.resolution, 12);  // changes stay after the cancel
  });
  // A cancel at a sub-question ends the edit.
  edit(kThree, {"R", "^C"}, 0, [](POLY_RECORD& r) { EXPECT_EQ(r.resolution, 8); });
}

TEST_F(PolyEdit, BreakMakesTwoPolylines) {
  const std::vector<VEC3> five{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  edit(five, {"S", "N", "N", "B", ""}, 1, [&](POLY_RECORD& r) {
    expect_vertices(r, five, "unchanged");
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 3u);
    expect_vertices(*p[1], {five[0], five[1], five[2]}, "#1");
    expect_vertices(*p[2], {five[2], five[3], five[4]}, "#2");
    EXPECT_EQ(p[1]->flags, 0);  // not inherited
  });
  // At vertex 0 and at the last vertex refused; N at the question keeps it.
  edit(five, {"B", "P", "B", "P", "B", "N", "E"}, 1, [&](POLY_RECORD&) { EXPECT_EQ(polys().size(), 1u); });
}

// ---- SWEEP Edit

TEST_F(PolyEdit, SweepWalksThroughTheConstructionPoints) {
  // From the last vertex: point_b, point_a, then vertex 0.
  edit(kThree, {"N", "N", "N", "M", "1,2,3", "N", "M", "4,5,6", "N", "M", "7,8,9", "E"}, 1,
       [](POLY_RECORD& r) {
         expect_near(r.point_b, {1, 2, 3}, "point_b");
         expect_near(r.point_a, {4, 5, 6}, "point_a");
         expect_near(r.vertices[0], {7, 8, 9}, "vertex 0");
       },
       POLY_EXTRUDE);
  // A cone sweep has no point_b; P from vertex 0 is point_a.
  edit(kThree, {"P", "M", "1,1,1", "P", "M", "2,2,2", "E"}, 1,
       [](POLY_RECORD& r) {
         expect_near(r.point_a, {1, 1, 1}, "point_a");
         expect_near(r.vertices[2], {2, 2, 2}, "last vertex");
         expect_near(r.point_b, {20, 20, 20}, "point_b");
       },
       POLY_CONE_SWEEP);
  // Add and Del refused at a construction point.
  edit(kThree, {"P", "A", "D", "E"}, 1, [](POLY_RECORD& r) { EXPECT_EQ(r.count, 3); }, POLY_REVOLUTION);
}

TEST_F(PolyEdit, SweepCountsAngleAndBackToPolyline) {
  edit(kThree, {"NS", "0", "MS", "5", "ANG", "400", "E"}, 1,
       [](POLY_RECORD& r) {
         EXPECT_EQ(r.n, 1);
         EXPECT_EQ(r.m, 5);
         EXPECT_DOUBLE_EQ(r.angle, 40.0);
       },
       POLY_REVOLUTION);
  edit(kThree, {"ANG", "-90", "BP", ""}, 1,
       [](POLY_RECORD& r) {
         EXPECT_DOUBLE_EQ(r.angle, 270.0);
         EXPECT_EQ(r.subtype, POLY_POLYLINE);
         expect_near(r.point_a, {10, 10, 10}, "kept");
       },
       POLY_REVOLUTION);
  // After BP, EXTRUDE gives the polyline new construction points.
  edit(kThree, {"BP", "", "1,0,0", "3,3,3", "4,4,4"}, 1,
       [](POLY_RECORD& r) {
         EXPECT_EQ(r.subtype, POLY_POLYLINE);
         EXPECT_EQ(cmd_extrude(), 1);
         EXPECT_EQ(r.subtype, POLY_EXTRUDE);
         expect_near(r.point_a, {3, 3, 3}, "new point #1");
         expect_near(r.point_b, {4, 4, 4}, "new point #2");
       },
       POLY_REVOLUTION);
  // BP answered N keeps the sweep.
  edit(kThree, {"BP", "N", "E"}, 1,
       [](POLY_RECORD& r) {
         EXPECT_EQ(r.subtype, POLY_EXTRUDE);
         EXPECT_DOUBLE_EQ(r.angle, 360.0);
       },
       POLY_EXTRUDE);
}

}  // namespace
