// Counts beyond what memory or the drawing allows, as a user meets them in
// the real kvx: a typed count is held to the limit and the transcript says
// so ("... held to N", the form of ARRAY's "Number of Copies held to"), and
// the saved record holds what is drawn and exported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection_edits_program.h"

namespace {

using edit_program::steps;
using edit_program::write_start_file;
using namespace selection_program;

class HeldCounts : public SettingsResetTest {};

// SPHERE's segments: typed, or SEG_VALUE taken without a question (AUTO-SEG).
TEST_F(HeldCounts, SphereSegmentsBeyondTheTessellationAreHeldWithAWord) {
  struct Case {
    const char* name;
    int auto_seg_value;  // 0: the question is asked
    const char* typed;
    int stored;
    bool held;
  };
  for (const Case& c : {Case{"typed_600", 0, "600", 512, true}, Case{"typed_512", 0, "512", 512, false},
                        Case{"auto_seg_600", 600, nullptr, 512, true}}) {
    SCOPED_TRACE(c.name);
    const std::string dir = make_program_dir(std::string("held_segments_") + c.name);
    static int seg;
    seg = c.auto_seg_value;
    write_start_file(dir, [] {
      auto_seg = seg ? 1 : 0;
      if (seg) seg_value = seg;
    });
    std::vector<edit_program::Step> list = {
        {"Command: ", "SPHERE"}, {"SPHERE> Center point: ", "0,0,0"}, {"SPHERE> Radius: ", "1"}};
    if (c.typed) list.push_back({"Set Segments <8>: ", c.typed});
    const std::string t = run(dir, steps(list));
    EXPECT_EQ(t.find("\nSegments held to 512") != std::string::npos, c.held) << t;
    const std::vector<Obj> got = reopen(dir);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].prim.segments, c.stored);
  }
}

// A sphere of 600 segments read from a work file explodes into the grid the
// tessellation builds, 512 x 512 cells, and says so.
TEST_F(HeldCounts, ExplodeOfARecordBeyondTheGridSaysSo) {
  const std::string dir = make_program_dir("held_explode");
  write_start_file(dir, [] {
    PRIMITIVE_RECORD r = sphere(VEC3{0, 0, 0}, 2.0);
    r.segments = 600;
    edit_program::add(r);
  });
  const std::string t = run(dir, on_all("EXPLODE", {{"Erase orignal Objects <Yes,No>? (Y): ", nullptr}}));
  EXPECT_NE(t.find("\nSegments held to 512"), std::string::npos) << t;
  const std::vector<Obj> got = reopen(dir);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].type, OBJ_POLY);
  EXPECT_EQ(got[0].poly.n, 512);
  EXPECT_EQ(got[0].poly.m, 512);
}

// SWEEP Edit's N segments and resolution, MESH Edit's U and V SIZE: the
// drawing builds at most 1024 steps.
TEST_F(HeldCounts, SweepAndPatchStepsBeyondTheDrawingAreHeldWithAWord) {
  const std::string dir = make_program_dir("held_steps");
  write_start_file(dir, [] {
    std::vector<VEC3> v = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    POLY_RECORD sweep{};
    sweep.vertices = v.data();
    sweep.count = 4;
    sweep.subtype = POLY_CONE_SWEEP;
    sweep.resolution = 8;
    sweep.n = 16;
    sweep.m = 16;
    sweep.point_a = VEC3{2, 3, 2};
    ASSERT_NE(create_poly_node(sweep), nullptr);
    OBJ_NODE* mesh = add_mesh(3, 3, -8, -2, -8, -2);
    ASSERT_NE(mesh, nullptr);
    auto* r = static_cast<POLY_RECORD*>(mesh->record);
    r->flags |= POLY_SPLINE;
    r->resolution = 8;
    r->angle = 8.0;
  });
  const std::string t = run(dir, steps({{"Command: ", "EDIT"},
                                        {"Select Objects> ", "2,0,0"},
                                        {"SWEEP Edit <", "NS"},
                                        {"Set N segments <16>: ", "2000"},
                                        {"SWEEP Edit <", "R"},
                                        {"Set New Resolution/Segments <8>: ", "1024"},
                                        {"SWEEP Edit <", "E"},
                                        {"Command: ", "DESELECT"},
                                        {"Command: ", "EDIT"},
                                        {"Select Objects> ", "-8,0,-8"},
                                        {"MESH Edit <", "U"},
                                        {"Set U SIZE <8>: ", "5000"},
                                        {"MESH Edit <", "V"},
                                        {"Set V SIZE <8>: ", "1025"},
                                        {"MESH Edit <", "E"}}));
  EXPECT_NE(t.find("\nN segments held to 1024"), std::string::npos) << t;
  EXPECT_EQ(t.find("Resolution/Segments held to"), std::string::npos) << "1024 itself is taken";
  EXPECT_NE(t.find("\nU SIZE held to 1024"), std::string::npos) << t;
  EXPECT_NE(t.find("\nV SIZE held to 1024"), std::string::npos) << t;
  const std::vector<Obj> got = reopen(dir);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].poly.n, 1024);
  EXPECT_EQ(got[0].poly.resolution, 1024);
  EXPECT_EQ(got[1].poly.resolution, 1024);
  EXPECT_DOUBLE_EQ(got[1].poly.angle, 1024.0);
}

// PARRAY has ARRAY's budget: the copies of a 60 x 60-vertex mesh (3600
// vertices) stop at 4,000,000 / 3600 = 1111, with ARRAY's message.
TEST_F(HeldCounts, ParrayOfALargeMeshIsHeldToTheArrayBudget) {
  const std::string dir = make_program_dir("held_parray");
  write_start_file(dir, [] {
    ASSERT_NE(add_mesh(59, 59, -3, 3, -3, 3), nullptr);
    std::vector<VEC3> v = {{5, 0, 5}, {8, 0, 5}};
    POLY_RECORD path{};
    path.vertices = v.data();
    path.count = 2;
    path.subtype = POLY_POLYLINE;
    path.resolution = 8;
    ASSERT_NE(create_poly_node(path), nullptr);
  });
  const std::string t = run(dir, steps({{"Command: ", "PARRAY"},
                                        {"PARRAY> Select polyline: \\nSelect Objects> ", "6,0,5"},
                                        {"Select Objects> ", "W"},
                                        {"Upper/Left corner", "-4,0,4"},
                                        {"Lower/Right corner", "4,0,-4"},
                                        {"Select Objects> ", nullptr},
                                        {"PARRAY> Set Number of Copies: ", "4096"}}));
  EXPECT_NE(t.find("\nNumber of Copies held to 1111"), std::string::npos) << t.substr(0, 2000);
  const std::vector<Obj> got = reopen(dir);
  ASSERT_EQ(count_type(got, OBJ_POLY), 2 + 1111);
  // The last copy lies at the path's end.
  const Obj& last = got.back();
  ASSERT_EQ(last.vertices.size(), 3600u);
  expect_vec(last.vertices[0], VEC3{0, 0, -3}, "the last copy's first vertex", 1e-6);
}

}  // namespace
