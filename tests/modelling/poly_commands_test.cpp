// The polyline-family creation commands called as the command switch calls
// them, each answered by a script on the headless screen (one child process
// per case): the records they store on the current layer and their results.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "command_script.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/workfile.h"
#include "modelling/bezier_primitives.h"
#include "modelling/poly_prompts.h"
#include "modelling/polyline_commands.h"
#include "modelling/solid_commands.h"
#include "modelling/spring_command.h"
#include "shell/command_loop.h"
#include "shell/headless_screen.h"
#include "shell/startup.h"
#include "shell/viewport.h"

namespace {

using namespace headless_screen;

constexpr double PI = 3.141592653589793;

using command_script::answers;

// The RIGHT view (right = +z, up = +y, depth = +x) as the current view.
void set_up(int code) { command_script::set_up(code, VIEW_RIGHT); }

using command_script::made;
using command_script::polys;

int face_count() {
  int k = 0;
  for (OBJ_NODE* n : made()) k += n->type == OBJ_FACE;
  return k;
}

// The world point of local (u, v, w) about base in the RIGHT view.
VEC3 local(double u, double v, double w, VEC3 base = {}) { return VEC3{base.x + w, base.y + v, base.z + u}; }

void expect_near(const VEC3& got, const VEC3& want, const std::string& what, double eps = 1e-9) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

void expect_vertices(const POLY_RECORD& r, const std::vector<VEC3>& want, const std::string& what) {
  ASSERT_EQ(r.count, static_cast<int>(want.size())) << what;
  for (size_t i = 0; i < want.size(); ++i) expect_near(r.vertices[i], want[i], what + " vertex " + std::to_string(i));
}

// The fields every new polyline starts with.
void expect_polyline_fields(const POLY_RECORD& r, unsigned char flags) {
  EXPECT_EQ(r.subtype, POLY_POLYLINE);
  EXPECT_EQ(r.flags, flags);
  EXPECT_EQ(r.n, 16);
  EXPECT_EQ(r.m, 16);
  EXPECT_EQ(r.resolution, 8);
  EXPECT_EQ(r.angle, 0.0);
  expect_near(r.point_a, VEC3{}, "point_a", 0);
  expect_near(r.point_b, VEC3{}, "point_b", 0);
}

class PolyCommands : public ScreenTest {
 protected:
  // Runs `command` (code `code`) in a child with the script; `check` gets
  // its result.
  void run(int code, int (*command)(), const std::vector<std::string>& lines, std::function<void(int)> check) {
    EXPECT_CHILD_PASSES(answers(lines), [&] {
      set_up(code);
      const int result = command();
      check(result);
    });
  }
};

// ---- POLYLINE

TEST_F(PolyCommands, PolylineUndoCloseAndCancelStoreWhatWasTyped) {
  run(201, cmd_polyline,
      {"0,0,0", "1,0,0", "1,1,0", "2,1,0",
       "U",                   // the fourth point goes; the next segment starts at the third
       "3,3,0", "C",          // closed with four points
       "5,5,5", "U",          // Undo at the first "to:": From again, nothing kept
       "6,6,6", "7,7,7", "8,8,8", "^C"},  // the cancel stores the three points
      [](int result) {
        EXPECT_EQ(result, 0);
        const std::vector<POLY_RECORD*> p = polys();
        ASSERT_EQ(p.size(), 2u);
        expect_polyline_fields(*p[0], POLY_CLOSED);
        expect_vertices(*p[0], {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {3, 3, 0}}, "closed");
        expect_polyline_fields(*p[1], 0);
        expect_vertices(*p[1], {{6, 6, 6}, {7, 7, 7}, {8, 8, 8}}, "cancelled");
      });
}

TEST_F(PolyCommands, PolylineWithOnePointStoresNothing) {
  run(201, cmd_polyline, {"1,1,1", "^C"}, [](int result) {
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(made().empty());
    EXPECT_EQ(pending_command, CANCEL_CODE);
  });
}

// An empty "to:" answer ends it as at "Command: ": the polyline so far is
// stored and POLYLINE is the command to run next.
TEST_F(PolyCommands, PolylineEmptyAnswerStoresAndRepeats) {
  run(201, cmd_polyline, {"0,0,0", "0,2,0", ""}, [](int result) {
    EXPECT_EQ(result, 0);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    expect_vertices(*p[0], {{0, 0, 0}, {0, 2, 0}}, "stored");
    EXPECT_EQ(pending_command, 201);
  });
}

// ---- CIRCLE and ARC

// The point at `degrees` on the circle of radius r about o in the view plane.
VEC3 on_circle(VEC3 o, double r, double degrees) {
  const double a = degrees * PI / 180.0;
  return local(r * std::cos(a), r * std::sin(a), 0, o);
}

TEST_F(PolyCommands, CircleOfSixteenStartsOnTheRightAxis) {
  run(213, cmd_circle, {"1,2,3", "2", ""}, [](int result) {
    EXPECT_EQ(result, 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    expect_polyline_fields(*p[0], POLY_CLOSED);
    ASSERT_EQ(p[0]->count, 16);
    expect_near(p[0]->vertices[0], VEC3{1, 2, 5}, "first: O + 2 right");
    expect_near(p[0]->vertices[4], VEC3{1, 4, 3}, "fifth: O + 2 up");
    for (int i = 0; i < 16; ++i) expect_near(p[0]->vertices[i], on_circle({1, 2, 3}, 2, i * 22.5), "vertex");
  });
}

// A picked radius point gives its distance; a click and 2 segments are
// refused and the question asked again, 3 make a triangle.
TEST_F(PolyCommands, CircleRadiusFromAPointAndTheLeastSegmentCount) {
  run(213, cmd_circle, {"0,0,0", "0,0,3", "click 200 200", "2", "3"}, [](int result) {
    EXPECT_EQ(result, 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    expect_vertices(*p[0], {on_circle({}, 3, 0), on_circle({}, 3, 120), on_circle({}, 3, 240)}, "triangle");
  });
}

TEST_F(PolyCommands, CircleCancelledAtTheSegmentsMakesNothing) {
  run(213, cmd_circle, {"0,0,0", "1", "^C"}, [](int result) {
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(made().empty());
  });
}

struct ArcCase {
  std::vector<std::string> typed;  // start, end, segments (after centre 0,1,0 and radius 2)
  std::vector<double> degrees;     // the angles of the points
};

TEST_F(PolyCommands, ArcAngleAndSegmentAnswers) {
  const std::vector<ArcCase> cases = {
      // Defaults: 17 points, the first and the last both at 0.
      {{"", "", ""}, {0, 22.5, 45, 67.5, 90, 112.5, 135, 157.5, 180, 202.5, 225, 247.5, 270, 292.5, 315, 337.5, 360}},
      // 270 to 90 sweeps 180 through 0.
      {{"270", "90", "4"}, {270, 315, 360, 405, 450}},
      // 90 to 90: every point at 90.
      {{"90", "90", "4"}, {90, 90, 90, 90, 90}},
      // 400 becomes 0 and 720 becomes 360; a click, 2 and 3 segments
      // refused, 5 give 6 points.
      {{"400", "720", "click 200 200", "2", "3", "5"}, {0, 72, 144, 216, 288, 360}},
      // A picked point at an angle prompt takes its default; a negative start stays.
      {{"1,1,1", "-90", "4"}, {0, 67.5, 135, 202.5, 270}},
      {{"-90", "1,1,1", "4"}, {-90, 22.5, 135, 247.5, 360}},
  };
  for (const ArcCase& c : cases) {
    std::vector<std::string> lines = {"0,1,0", "2"};
    lines.insert(lines.end(), c.typed.begin(), c.typed.end());
    run(212, cmd_arc, lines, [&c](int result) {
      EXPECT_EQ(result, 1);
      const std::vector<POLY_RECORD*> p = polys();
      ASSERT_EQ(p.size(), 1u);
      expect_polyline_fields(*p[0], 0);
      std::vector<VEC3> want;
      for (double d : c.degrees) want.push_back(on_circle({0, 1, 0}, 2, d));
      expect_vertices(*p[0], want, "arc " + c.typed[0] + " " + c.typed[1]);
    });
  }
}

// ---- polygon solids

TEST_F(PolyCommands, PcubeLengthsAndDefaults) {
  // Y 2 and both defaults: a 2 x 2 x 2 cube from K.
  run(202, cmd_pcube, {"1,1,1", "2", "", ""}, [](int result) {
    EXPECT_EQ(result, 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]->subtype, POLY_PCUBE);
    EXPECT_EQ(p[0]->flags, 0);
    EXPECT_EQ(p[0]->n + p[0]->m + p[0]->resolution, 0);
    expect_vertices(*p[0], {{1, 1, 1}, {1, 3, 1}, {3, 3, 1}, {3, 1, 1}, {1, 1, 3}, {1, 3, 3}, {3, 3, 3}, {3, 1, 3}},
                    "cube");
  });
  // Y from a picked point (its distance from K), X and Z typed.
  run(202, cmd_pcube, {"0,0,0", "0,3,4", "1", "0.5"}, [](int) {
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    expect_vertices(*p[0],
                    {{0, 0, 0}, {0, 5, 0}, {1, 5, 0}, {1, 0, 0}, {0, 0, 0.5}, {0, 5, 0.5}, {1, 5, 0.5}, {1, 0, 0.5}},
                    "box");
  });
}

TEST_F(PolyCommands, PyramidStandsInTheViewPlane) {
  run(203, cmd_pyramid, {"1,0,0", "4", "2", "3"}, [](int result) {
    EXPECT_EQ(result, 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]->subtype, POLY_PYRAMID);
    const VEC3 b{1, 0, 0};
    expect_vertices(*p[0],
                    {local(-1, -2, 0, b), local(-1, 2, 0, b), local(1, 2, 0, b), local(1, -2, 0, b), local(0, 0, 3, b)},
                    "pyramid");
  });
}

// U at a wedge length measures the point last given at the command: B itself
// at first, later the picked height point.
TEST_F(PolyCommands, WedgeLengthsByPointAndByU) {
  run(204, cmd_wedge, {"1,0,0", "U", "1,3,4", "U"}, [](int result) {
    EXPECT_EQ(result, 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]->subtype, POLY_WEDGE);
    // H = 0 (U at the first), W = 5 (the point), E = 5 (U: the same point).
    const VEC3 b{1, 0, 0};
    expect_vertices(*p[0],
                    {local(-2.5, 0, 0, b), local(0, 0, 0, b), local(2.5, 0, 0, b), local(-2.5, 0, 5, b),
                     local(0, 0, 5, b), local(2.5, 0, 5, b)},
                    "wedge");
  });
  run(204, cmd_wedge, {"0,0,0", "2", "4", "1"}, [](int) {
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    expect_vertices(*p[0],
                    {local(-2, -1, 0), local(0, 1, 0), local(2, -1, 0), local(-2, -1, 1), local(0, 1, 1),
                     local(2, -1, 1)},
                    "typed wedge");
  });
}

TEST_F(PolyCommands, CancelAtALengthMakesNothing) {
  run(204, cmd_wedge, {"0,0,0", "2", "^C"}, [](int result) {
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(made().empty());
  });
}

// ---- MESH

TEST_F(PolyCommands, MeshCornersAndCounts) {
  // N = M = 1: the corners in the order #1, #4, #2, #3.
  run(207, cmd_mesh, {"0,0,0", "4,0,0", "4,2,0", "0,2,1", "1", "1"}, [](int result) {
    EXPECT_EQ(result, 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]->subtype, POLY_MESH);
    EXPECT_EQ(p[0]->n, 1);
    EXPECT_EQ(p[0]->m, 1);
    EXPECT_EQ(p[0]->flags, 0);
    expect_vertices(*p[0], {{0, 0, 0}, {0, 2, 1}, {4, 0, 0}, {4, 2, 0}}, "grid");
  });
  // N = 2 and, after 0 refused, M = 3; vertex (r, c) at r * 4 + c.
  run(207, cmd_mesh, {"0,0,0", "4,0,0", "4,3,0", "0,3,0", "2", "0", "3"}, [](int) {
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]->n, 2);
    EXPECT_EQ(p[0]->m, 3);
    ASSERT_EQ(p[0]->count, 12);
    expect_near(p[0]->vertices[2 * 4 + 0], VEC3{4, 0, 0}, "corner #2");
    expect_near(p[0]->vertices[2 * 4 + 3], VEC3{4, 3, 0}, "corner #3");
    expect_near(p[0]->vertices[3], VEC3{0, 3, 0}, "corner #4");
    expect_near(p[0]->vertices[1 * 4 + 2], VEC3{2, 2, 0}, "inside");
  });
  // Empty answers keep 8.
  run(207, cmd_mesh, {"0,0,0", "1,0,0", "1,1,0", "0,1,0", "", ""}, [](int) {
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]->count, 81);
  });
}

// ---- STAIRCASE and SCREWTHREAD

void expect_column_fields(const POLY_RECORD& r, int rows) {
  EXPECT_EQ(r.subtype, POLY_MESH);
  EXPECT_EQ(r.n, rows);
  EXPECT_EQ(r.m, 3);
  EXPECT_EQ(r.resolution, 6);
  EXPECT_EQ(r.angle, 6.0);
  EXPECT_EQ(r.point_a.x, 0.01);
  EXPECT_EQ(r.count, (rows + 1) * 4);
}

TEST_F(PolyCommands, StaircaseOfAtLeastThreeSteps) {
  run(209, cmd_staircase, {"0,0,0", "1", "1", "3", "2"}, [](int result) {
    EXPECT_EQ(result, 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    expect_column_fields(*p[0], 3);
    // Height 3 steps + 5: row 1 turned by 120 degrees.
    const double c = std::cos(120 * PI / 180), s = std::sin(120 * PI / 180);
    expect_near(p[0]->vertices[4 + 2], local(c, s, 8), "row 1 top");
    expect_near(p[0]->vertices[12 + 1], p[0]->vertices[1], "row 3 repeats row 0");
    EXPECT_EQ(face_count(), 18);
    // The newest face is the last side of step 2: corners 0, 3, 7, 4.
    const FACE_RECORD& f = *static_cast<FACE_RECORD*>(layer_table[current_layer].head->record);
    const double c2 = std::cos(240 * PI / 180), s2 = std::sin(240 * PI / 180);
    expect_near(f.corner1, local(3 * c2 + 0.75 * s2, 3 * s2 - 0.75 * c2, 2), "step 2 corner 0");
    expect_near(f.corner3, local(1 * c2 + 0.75 * s2, 1 * s2 - 0.75 * c2, 2.2), "step 2 corner 7");
    expect_near(f.corner4, local(3 * c2 + 0.75 * s2, 3 * s2 - 0.75 * c2, 2.2), "step 2 corner 4");
  });
}

TEST_F(PolyCommands, ScrewthreadCoreAndThread) {
  // H 10, r 2: th 5 is taken; 16 segments by default.
  run(210, cmd_screwthread, {"0,0,0", "10", "1", "0.5", "5", "2", ""}, [](int result) {
    EXPECT_EQ(result, 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 2u);
    expect_column_fields(*p[0], 16);
    expect_column_fields(*p[1], 32);
  });
  // th 5.5 is too large: nothing made, result 1.
  run(210, cmd_screwthread, {"0,0,0", "10", "1", "0.5", "5.5", "2", ""}, [](int result) {
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(made().empty());
  });
  // r 2.5 with 16 segments: 41 rows from height 0 to H; 0 revolutions are
  // refused (the rise divides by them).
  run(210, cmd_screwthread, {"0,0,0", "10", "1", "0.5", "1", "0", "2.5", "16"}, [](int) {
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 2u);
    const POLY_RECORD& t = *p[1];
    expect_column_fields(t, 40);
    double low = 1e9, high = -1e9;
    for (int i = 0; i < t.count; ++i) {
      low = std::min(low, t.vertices[i].x);  // depth axis of the RIGHT view
      high = std::max(high, t.vertices[i].x);
    }
    EXPECT_DOUBLE_EQ(low, 0.0);
    EXPECT_DOUBLE_EQ(high, 10.0);
    expect_near(t.vertices[0], local(1, 0, 0), "first profile point clipped to 0");
    expect_near(t.vertices[40 * 4 + 3], local(std::cos(900 * PI / 180), std::sin(900 * PI / 180), 10),
                "last row at H");
  });
}

// ---- SPRING

TEST_F(PolyCommands, SpringRowsAroundTheWire) {
  run(211, cmd_spring, {"1,2,3", "5", "1", "4", "2", "0", "1", "90"}, [](int result) {
    EXPECT_EQ(result, 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    const POLY_RECORD& r = *p[0];
    EXPECT_EQ(r.subtype, POLY_MESH);
    EXPECT_EQ(r.n, 4);
    EXPECT_EQ(r.m, 4);
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.resolution + r.angle + r.point_a.x, 0);
    ASSERT_EQ(r.count, 25);
    const VEC3 s{1, 2, 3};
    const VEC3 ring[5] = {{5, 0, -1}, {6, 0, 0}, {5, 0, 1}, {4, 0, 0}, {5, 0, -1}};
    for (int j = 0; j < 5; ++j) {
      expect_near(r.vertices[j], VEC3{ring[j].x + s.x, ring[j].y + s.y, ring[j].z + s.z}, "row 0");
      expect_near(r.vertices[20 + j], VEC3{ring[j].x + s.x, ring[j].y + s.y, ring[j].z + s.z + 2}, "row 4");
    }
    expect_near(r.vertices[5 + 1], VEC3{1, 8, 3.5}, "row 1 turned a quarter and raised");
  });
}

// hh 1 widens the coil to 6 at the end; U goes back one question, from the
// spring diameter to the start point; 0 segments of the wire and 0 degrees
// are refused.
TEST_F(PolyCommands, SpringWideningUndoAndRefusals) {
  run(211, cmd_spring,
      {"9,9,9", "U", "0,0,0", "5", "1", "0", "4", "2", "3", "U", "1", "1", "0", "90"}, [](int result) {
        EXPECT_EQ(result, 1);
        const std::vector<POLY_RECORD*> p = polys();
        ASSERT_EQ(p.size(), 1u);
        const POLY_RECORD& r = *p[0];
        EXPECT_EQ(r.n, 4);
        ASSERT_EQ(r.count, 25);
        expect_near(r.vertices[0], VEC3{5, 0, -1}, "start point taken again");
        expect_near(r.vertices[20], VEC3{6, 0, 1}, "coil distance 6 after a winding");
      });
  run(211, cmd_spring, {"0,0,0", "5", "1", "4", "2", "0", "2.5", "30"}, [](int) {
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]->n, 30);
    EXPECT_EQ(p[0]->count, 31 * 5);
  });
}

// ---- BEZIER

void expect_patch_fields(const POLY_RECORD& r, int n, int m, unsigned char flags) {
  EXPECT_EQ(r.subtype, POLY_MESH);
  EXPECT_EQ(r.n, n);
  EXPECT_EQ(r.m, m);
  EXPECT_EQ(r.flags, flags);
  EXPECT_EQ(r.resolution, 6);
  EXPECT_EQ(r.angle, 6.0);
  EXPECT_EQ(r.point_a.x, 0.01);
  EXPECT_EQ(r.count, (n + 1) * (m + 1));
}

TEST_F(PolyCommands, BezierSphereAndDish) {
  run(208, cmd_bezier, {"S", "0,1,0", "2"}, [](int result) {
    EXPECT_EQ(result, 1);
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    expect_patch_fields(*p[0], 7, 5, 0x42);
    for (int i = 0; i < 8; ++i) {
      expect_near(p[0]->vertices[i * 6], local(0, 0, 2, {0, 1, 0}), "upper pole", 1e-12);
      expect_near(p[0]->vertices[i * 6 + 5], local(0, 0, -2, {0, 1, 0}), "lower pole", 1e-12);
    }
    // Ring point 1 (-1, 0.55) at profile point 2 (1, 0.55).
    expect_near(p[0]->vertices[6 + 2], local(-2, 1.1, 1.1, {0, 1, 0}), "ring scaled by R", 1e-5);
  });
  run(208, cmd_bezier, {"D", "0,0,0", "1"}, [](int) {
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    expect_patch_fields(*p[0], 7, 3, 0x42);
    expect_near(p[0]->vertices[0], local(-1, -0.55, 0), "rim", 1e-5);
    expect_near(p[0]->vertices[3], local(0, 0, -1), "lowest point", 1e-12);
  });
}

TEST_F(PolyCommands, BezierTorus) {
  run(208, cmd_bezier, {"T", "0,0,0", "5", "1"}, [](int) {
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    expect_patch_fields(*p[0], 9, 7, 0x82);
    for (int j = 0; j < 8; ++j) expect_near(p[0]->vertices[j], p[0]->vertices[72 + j], "rings 0 and 9", 1e-12);
    expect_near(p[0]->vertices[0], local(-4, 0, -0.55), "tube point (-1, -0.55) of ring point 0", 1e-5);
    expect_near(p[0]->vertices[8 + 3], local(-5.55, 3.0525, 1), "ring point 1, tube point 3", 1e-5);
  });
}

TEST_F(PolyCommands, BezierCylindersAndPatchCounts) {
  struct Case {
    const char* patches;
    int m;
  };
  for (const Case c : {Case{"3", 7}, Case{"0", 3}, Case{"9", 9}}) {
    run(208, cmd_bezier, {"C2", "0,0,0", "7", "2", c.patches}, [c](int) {
      const std::vector<POLY_RECORD*> p = polys();
      ASSERT_EQ(p.size(), 1u);
      expect_patch_fields(*p[0], 7, c.m, 0x42);
      for (int j = 0; j <= c.m; ++j) expect_near(p[0]->vertices[j], local(-2, -1.1, 7.0 * j / c.m), "column");
    });
  }
  run(208, cmd_bezier, {"C", "0,0,0", "4", "2", "1"}, [](int) {
    const std::vector<POLY_RECORD*> p = polys();
    ASSERT_EQ(p.size(), 1u);
    expect_patch_fields(*p[0], 3, 3, 0x42);
    const double uv[4][2] = {{-3, -3}, {-3, 3}, {3, 3}, {3, -3}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        expect_near(p[0]->vertices[i * 4 + j], local(uv[i][0], uv[i][1], 4.0 * j / 3), "square ring");
  });
}

TEST_F(PolyCommands, BezierKeywordsWithoutAShape) {
  for (const char* k : {"F", "SC", "ST", "W", "P"}) {
    run(208, cmd_bezier, {k}, [](int result) {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(made().empty());
      EXPECT_EQ(pending_command, 0);
    });
  }
}

// ---- bounds on typed counts

// Counts no memory can hold fail like an array that cannot grow, at once and
// with nothing stored.
TEST_F(PolyCommands, CountsBeyondTheVertexBudgetMakeNothing) {
  const struct {
    int code;
    int (*command)();
    std::vector<std::string> lines;
  } cases[] = {
      {213, cmd_circle, {"0,0,0", "1", "2147483647"}},
      {212, cmd_arc, {"0,0,0", "1", "", "", "99999999999"}},
      {207, cmd_mesh, {"0,0,0", "1,0,0", "1,1,0", "0,1,0", "100000", "100000"}},
      {209, cmd_staircase, {"0,0,0", "1", "1", "2", "99999999999"}},
      {210, cmd_screwthread, {"0,0,0", "10", "1", "0.1", "0", "1e9", "16"}},
      {211, cmd_spring, {"0,0,0", "5", "1", "8", "1", "0", "100", "0.0001"}},
  };
  for (const auto& c : cases) {
    run(c.code, c.command, c.lines, [code = c.code](int result) {
      EXPECT_EQ(result, 0) << code;
      // The screw thread's core is made before the thread is counted.
      EXPECT_EQ(made().size(), code == 210 ? 1u : 0u) << code;
    });
  }
}

}  // namespace
