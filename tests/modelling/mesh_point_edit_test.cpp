// MESH Edit and PRIMPOLY Edit as a user meets them: EDIT of a mesh or a
// polygon solid in a TOP view, vertices marked by typed window corners and
// picks, and the record read back from the work file the run saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection_edits_program.h"

namespace {

using edit_program::Step;
using edit_program::steps;
using edit_program::write_start_file;
using namespace selection_program;

const char* const MESH_PROMPT = "MESH Edit <E,MC,NC,B,F,U,V,FL,M,S,R,W,P,D,SM,C>: ";

// EDIT of the object whose outline passes through `pick`, the answers, E.
std::string edit_steps(const char* pick, const char* prompt, const std::vector<Step>& answers) {
  std::vector<Step> list{{"Command: ", "EDIT"}, {"Select Objects> ", pick}};
  for (const Step& s : answers) list.push_back(s);
  list.push_back({prompt, "E"});
  return steps(list);
}

// A window from (x1, z1) to (x2, z2) in the TOP view's plane.
std::vector<Step> window(const char* c1, const char* c2) {
  return {{MESH_PROMPT, "W"}, {"Window> Upper/Left corner <Cancel>: ", c1},
          {"Window> Lower/Right corner <Cancle>: ", c2}};
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The one poly record of the saved model.
Obj saved_poly(const std::string& dir) {
  const std::vector<Obj> got = reopen(dir);
  EXPECT_EQ(got.size(), 1u);
  if (got.empty() || got[0].type != OBJ_POLY) {
    ADD_FAILURE() << "no poly record";
    return Obj{};
  }
  return got[0];
}

// The 2 x 2-cell mesh over [-4, 4] x [-4, 4]: vertex (row, col) at
// x = -4 + 4 col, z = -4 + 4 row.
VEC3 grid_vertex(int index) { return VEC3{-4.0 + 4.0 * (index % 3), 0.0, -4.0 + 4.0 * (index / 3)}; }

class MeshPointEdit : public SettingsResetTest {};

// Marks by window, pick and their removal, then Move, Scale or Rotate of the
// marked vertices: which vertices end where.
TEST_F(MeshPointEdit, MarkedVerticesMoveTogether) {
  struct Case {
    const char* name;
    std::vector<Step> answers;
    std::vector<int> moved;  // indexes of the vertices lifted by y + 2
    const char* shown;       // a text the run must show, or null
  };
  const std::vector<Case> cases = {
      {"window_then_move",
       window("-1,0,5", "5,0,-5") + std::vector<Step>{{"Number of Selected Points: 6 ", ""},
                                                      {MESH_PROMPT, "M"},
                                                      {"Set BASE Point: ", "0,0,0"},
                                                      {"Set offset Point: ", "0,2,0"}},
       {1, 2, 4, 5, 7, 8}, nullptr},
      {"point_at_main_prompt_is_the_base",
       window("-5,0,-1", "5,0,1") + std::vector<Step>{{MESH_PROMPT, "7,0,7"}, {"Set offset Point: ", "7,2,7"}},
       {3, 4, 5}, nullptr},
      {"removing_mode_unmarks",
       window("-5,0,5", "5,0,-5") + std::vector<Step>{{MESH_PROMPT, "SM"},
                                                      {"Selection Mode now equals: REMOVING Points", ""}} +
           window("-1,0,5", "5,0,-5") +
           std::vector<Step>{{"Number of Selected Points: 3 ", ""}, {MESH_PROMPT, "M"},
                             {"Set BASE Point: ", "0,0,0"}, {"Set offset Point: ", "0,2,0"}},
       {0, 3, 6}, nullptr},
      {"unmark_all_then_move_is_refused",
       window("-5,0,5", "5,0,-5") + std::vector<Step>{{MESH_PROMPT, "D"}, {MESH_PROMPT, "M"}},
       {}, "\nNo Points selected...use keyword \"W\""},
      {"pick_marks_one",
       std::vector<Step>{{MESH_PROMPT, "P"}, {"Select Point: ", "4,0,4"}, {MESH_PROMPT, "M"},
                         {"Set BASE Point: ", "0,0,0"}, {"Set offset Point: ", "0,2,0"}},
       {8}, nullptr},
      {"window_keyword_c_cancels",
       std::vector<Step>{{MESH_PROMPT, "W"}, {"Upper/Left corner <Cancel>: ", "C"}, {"*Cancle*", ""},
                         {MESH_PROMPT, "M"}},
       {}, "\nNo Points selected...use keyword \"W\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = make_program_dir(std::string("mesh_edit_") + c.name);
    write_start_file(dir, [] { add_mesh(2, 2, -4, 4, -4, 4); });
    const std::string t = run(dir, edit_steps("-4,0,-2", MESH_PROMPT, c.answers));
    if (c.shown) {
      EXPECT_NE(t.find(c.shown), std::string::npos) << t;
      EXPECT_EQ(t.find("Set BASE Point"), std::string::npos);
    }
    const Obj o = saved_poly(dir);
    ASSERT_EQ(o.vertices.size(), 9u);
    for (int i = 0; i < 9; ++i) {
      VEC3 want = grid_vertex(i);
      for (int k : c.moved)
        if (k == i) want.y += 2.0;
      expect_vec(o.vertices[i], want, "vertex " + std::to_string(i));
    }
  }
}

// P takes only the first vertex (lowest index) within 3 pixels, even when
// several are there.
TEST_F(MeshPointEdit, PickMarksTheLowestIndexOnly) {
  const std::string dir = make_program_dir("mesh_edit_pick_first");
  write_start_file(dir, [] { add_mesh(2, 2, -0.01, 0.01, -0.01, 0.01); });
  run(dir, edit_steps("0,0,0", MESH_PROMPT,
                      {{MESH_PROMPT, "P"}, {"Select Point: ", "0,0,0"}, {MESH_PROMPT, "M"},
                       {"Set BASE Point: ", "0,0,0"}, {"Set offset Point: ", "0,5,0"}}));
  const Obj o = saved_poly(dir);
  ASSERT_EQ(o.vertices.size(), 9u);
  EXPECT_NEAR(o.vertices[0].y, 5.0, 1e-9);
  for (int i = 1; i < 9; ++i) EXPECT_NEAR(o.vertices[i].y, 0.0, 1e-9) << i;
}

// S scales the marked vertices about the base by the base-offset distance;
// R turns them in the view plane by the base-offset angle.
TEST_F(MeshPointEdit, ScaleAndRotateMarkedVertices) {
  {
    const std::string dir = make_program_dir("mesh_edit_scale");
    write_start_file(dir, [] { add_mesh(2, 2, -4, 4, -4, 4); });
    run(dir, edit_steps("-4,0,-2", MESH_PROMPT,
                        window("-1,0,-5", "1,0,5") +
                            std::vector<Step>{{MESH_PROMPT, "S"}, {"Set BASE Point: ", "0,0,0"},
                                              {"Set offset Point: ", "0,0,0.5"}}));
    const Obj o = saved_poly(dir);
    ASSERT_EQ(o.vertices.size(), 9u);
    for (int i = 0; i < 9; ++i) {
      VEC3 want = grid_vertex(i);
      if (i % 3 == 1) want.z *= 0.5;  // the middle column
      expect_vec(o.vertices[i], want, "vertex " + std::to_string(i));
    }
  }
  {
    const std::string dir = make_program_dir("mesh_edit_rotate");
    write_start_file(dir, [] { add_mesh(2, 2, -4, 4, -4, 4); });
    // The offset straight along the screen's up: a turn of 90 degrees.
    Graph_Win v;
    v.UP = VEC3{0, 1, 0};
    set_view_type(v, VIEW_TOP);
    const std::string up = std::to_string(v.up_axis.x) + "," + std::to_string(v.up_axis.y) + "," +
                           std::to_string(v.up_axis.z);
    run(dir, edit_steps("-4,0,-2", MESH_PROMPT,
                        window("3,0,-1", "5,0,1") + std::vector<Step>{{MESH_PROMPT, "R"},
                                                                      {"Set BASE Point: ", "0,0,0"},
                                                                      {"Set offset Point: ", up.c_str()}}));
    const Obj o = saved_poly(dir);
    ASSERT_EQ(o.vertices.size(), 9u);
    // Vertex 5 at 4 x right turns to 4 x up.
    expect_vec(o.vertices[5], VEC3{4 * v.up_axis.x, 4 * v.up_axis.y, 4 * v.up_axis.z}, "turned", 1e-5);
    for (int i = 0; i < 9; ++i)
      if (i != 5) expect_vec(o.vertices[i], grid_vertex(i), "vertex " + std::to_string(i));
  }
}

// B, MC, NC, F, U, V and FL: what the record keeps and what is refused.
TEST_F(MeshPointEdit, BezierClosuresAndSizes) {
  struct Case {
    const char* name;
    int n, m;
    std::vector<Step> answers;
    int flags;
    int resolution;
    double angle, flatness;
  };
  const std::vector<Case> cases = {
      {"bezier_on", 3, 3, {{MESH_PROMPT, "B"}, {"Bezier_Patch = ON", ""}}, POLY_SPLINE, 8, 8.0, 0.02},
      {"bezier_twice_off_resets_sizes", 3, 3,
       {{MESH_PROMPT, "B"}, {MESH_PROMPT, "U"}, {"Set U SIZE <8>: ", "3"}, {MESH_PROMPT, "B"},
        {"Bezier_Patch = OFF", ""}},
       0, 8, 8.0, 0.02},
      {"even_size_refused", 4, 3,
       {{MESH_PROMPT, "B"}, {"Mesh size must be of ODD values...currently it's <4x3>", ""}}, 0, 4, 4.0, 0.0},
      {"small_size_refused", 2, 5,
       {{MESH_PROMPT, "B"}, {"Mesh size must be greater than 2x2 and of ODD values", ""}}, 0, 4, 4.0, 0.0},
      {"mc_refused_with_n_closed_and_smoothing", 3, 3,
       {{MESH_PROMPT, "NC"}, {"N Closed", ""}, {MESH_PROMPT, "B"}, {MESH_PROMPT, "MC"},
        {"Sorry, N and M can't both be closed while smoothing is ON", ""}},
       POLY_SPLINE | POLY_N_CLOSED, 8, 8.0, 0.02},
      {"both_closed_then_smoothing_opens_both", 3, 3,
       {{MESH_PROMPT, "MC"}, {"M Closed", ""}, {MESH_PROMPT, "NC"}, {"N Closed", ""}, {MESH_PROMPT, "B"}},
       POLY_SPLINE, 8, 8.0, 0.02},
      {"mc_twice_opens", 3, 3, {{MESH_PROMPT, "MC"}, {MESH_PROMPT, "MC"}, {"M Opened", ""}}, 0, 4, 4.0, 0.0},
      {"sizes_and_frame_need_smoothing", 3, 3,
       {{MESH_PROMPT, "U"}, {"Bezier smoothing is not selected", ""}, {MESH_PROMPT, "F"},
        {"Bezier smoothing is not selected", ""}, {MESH_PROMPT, "FL"}, {"Bezier smoothing is not selected", ""}},
       0, 4, 4.0, 0.0},
      {"sizes_typed", 3, 3,
       {{MESH_PROMPT, "B"}, {MESH_PROMPT, "U"}, {"Set U SIZE <8>: ", "5"}, {MESH_PROMPT, "V"},
        {"Set V SIZE <8>: ", "-3"}, {MESH_PROMPT, "FL"}, {"Set Flatness value <0.0200>: ", "1e999"},
        {"Set Flatness value <0.0200>: ", "0.5"}, {MESH_PROMPT, "F"}, {"Frame = ON", ""}},
       POLY_SPLINE | POLY_FRAME, 5, 1.0, 0.5},
      {"empty_size_keeps", 3, 3,
       {{MESH_PROMPT, "B"}, {MESH_PROMPT, "U"}, {"Set U SIZE <8>: ", nullptr}}, POLY_SPLINE, 8, 8.0, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = make_program_dir(std::string("mesh_edit_") + c.name);
    static int n, m;
    n = c.n;
    m = c.m;
    write_start_file(dir, [] { add_mesh(n, m, -4, 4, -4, 4); });
    run(dir, edit_steps("-4,0,-2", MESH_PROMPT, c.answers));
    const Obj o = saved_poly(dir);
    EXPECT_EQ(o.poly.flags, c.flags);
    EXPECT_EQ(o.poly.resolution, c.resolution);
    EXPECT_DOUBLE_EQ(o.poly.angle, c.angle);
    EXPECT_DOUBLE_EQ(o.poly.point_a.x, c.flatness);
    EXPECT_EQ(o.poly.n, c.n);
    EXPECT_EQ(o.poly.m, c.m);
  }
}

// C refills the inside of the grid from its four borders: a lifted inner
// vertex of a flat mesh comes back to the plane; the border stays.
TEST_F(MeshPointEdit, CoonsRebuildFromTheBorder) {
  const std::string dir = make_program_dir("mesh_edit_coons");
  write_start_file(dir, [] { add_mesh(2, 2, -4, 4, -4, 4); });
  const std::string t = run(
      dir, edit_steps("-4,0,-2", MESH_PROMPT,
                      window("-1,0,1", "1,0,-1") + std::vector<Step>{{"Number of Selected Points: 1 ", ""},
                                                                     {MESH_PROMPT, "M"},
                                                                     {"Set BASE Point: ", "0,0,0"},
                                                                     {"Set offset Point: ", "1,3,1"},
                                                                     {MESH_PROMPT, "C"}}));
  const Obj o = saved_poly(dir);
  ASSERT_EQ(o.vertices.size(), 9u);
  for (int i = 0; i < 9; ++i) expect_vec(o.vertices[i], grid_vertex(i), "vertex " + std::to_string(i), 1e-9);
}

// PRIMPOLY Edit of a polygon cube: all corners marked and scaled about the
// centre; the solid stays a cube record.
TEST_F(MeshPointEdit, PolygonCubeCornersScaled) {
  const std::string dir = make_program_dir("primpoly_edit_scale");
  write_start_file(dir, [] {
    VEC3 c[8];
    for (int i = 0; i < 8; ++i) c[i] = VEC3{(i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0};
    POLY_RECORD r{};
    r.vertices = c;
    r.subtype = POLY_PCUBE;
    r.resolution = 8;
    r.count = 8;
    ASSERT_NE(create_poly_node(r), nullptr);
  });
  const char* prompt = "PRIMPOLY Edit <E,M,S,R,W,P,D,SM>: ";
  const std::string t = run(dir, edit_steps("-1,0,0", prompt,
                                            {{prompt, "W"},
                                             {"Window> Upper/Left corner <Cancel>: ", "-3,0,3"},
                                             {"Window> Lower/Right corner <Cancle>: ", "3,0,-3"},
                                             {"Number of Selected Points: 8 ", ""},
                                             {prompt, "S"},
                                             {"Set BASE Point: ", "0,0,0"},
                                             {"Set offset Point: ", "3,0,0"}}));
  const Obj o = saved_poly(dir);
  EXPECT_EQ(o.poly.subtype, POLY_PCUBE);
  ASSERT_EQ(o.vertices.size(), 8u);
  for (int i = 0; i < 8; ++i)
    expect_vec(o.vertices[i], VEC3{(i & 1) ? 3.0 : -3.0, (i & 2) ? 3.0 : -3.0, (i & 4) ? 3.0 : -3.0},
               "corner " + std::to_string(i));
}

// A cancel at a sub-prompt ends the edit; EDIT chosen there goes back to the
// main prompt.
TEST_F(MeshPointEdit, CancelEndsTheEditButEditReturnsToIt) {
  const std::string dir = make_program_dir("mesh_edit_cancel");
  write_start_file(dir, [] { add_mesh(2, 2, -4, 4, -4, 4); });
  const std::string t = run(dir, steps({{"Command: ", "EDIT"},
                                        {"Select Objects> ", "-4,0,-2"},
                                        {MESH_PROMPT, "W"},
                                        {"Upper/Left corner <Cancel>: ", "EDIT"},
                                        {MESH_PROMPT, "W"},
                                        {"Upper/Left corner <Cancel>: ", "^C"}}));
  size_t prompts = 0;
  for (size_t at = t.find(MESH_PROMPT); at != std::string::npos; at = t.find(MESH_PROMPT, at + 1)) ++prompts;
  EXPECT_EQ(prompts, 2u) << t;
  const Obj o = saved_poly(dir);
  ASSERT_EQ(o.vertices.size(), 9u);
}

}  // namespace
