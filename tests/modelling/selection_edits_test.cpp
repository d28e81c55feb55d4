// The edit commands on the selection as a user meets them: the real kvx run
// headless in a TOP view, the objects selected by window, the answers typed,
// and the model read back from the work file it saved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "selection_edits_program.h"
#include "shell/viewport.h"

namespace {

using edit_program::Step;
using edit_program::steps;
using edit_program::write_start_file;
using namespace selection_program;

// The TOP view's screen axes in the world, from the viewport code.
VEC3 top_axis(bool up) {
  Graph_Win v;
  v.UP = VEC3{0, 1, 0};
  set_view_type(v, VIEW_TOP);
  return up ? v.up_axis : v.right_axis;
}

VEC3 along(const VEC3& base, const VEC3& axis, double k) {
  return VEC3{base.x + axis.x * k, base.y + axis.y * k, base.z + axis.z * k};
}

class SelectionEdits : public SettingsResetTest {};

// Two spheres made by typed SPHERE commands, both selected by window and
// moved by typed points, then copied: the moved spheres stay selected, so
// COPY asks for no selection.
TEST_F(SelectionEdits, SpheresMadeThenMovedAndCopied) {
  const std::string dir = make_program_dir("selection_journey");
  write_start_file(dir, [] {});
  std::string s = steps({{"Command: ", "SPHERE"}, {"Center point: ", "0,0,0"}, {"Radius: ", "1"},
                         {"Command: ", "SPHERE"}, {"Center point: ", "3,0,0"}, {"Radius: ", "1"}});
  s += on_all("MOVE", {{"MOVE> Set Base point: ", "0,0,0"}, {"MOVE> Set Offset point: ", "1,0,2"}});
  s += steps({{"Command: ", "COPY"}, {"COPY> Set Base point: ", "0,0,0"}, {"COPY> Set Copy point: ", "0,0,-4"}});
  const std::string transcript = run(dir, s);
  EXPECT_NE(transcript.find("\nPlease wait..."), std::string::npos);
  EXPECT_EQ(transcript.find("Select Objects> ", transcript.find("COPY>")), std::string::npos);
  const std::vector<Obj> got = reopen(dir);
  ASSERT_EQ(got.size(), 4u);
  // The copies are the newest objects, the newest sphere copied first.
  expect_vec(got[0].prim.position, VEC3{1, 0, 2}, "first sphere moved");
  expect_vec(got[1].prim.position, VEC3{4, 0, 2}, "second sphere moved");
  expect_vec(got[2].prim.position, VEC3{4, 0, -2}, "copy of the second");
  expect_vec(got[3].prim.position, VEC3{1, 0, -2}, "copy of the first");
  for (const Obj& o : got) EXPECT_DOUBLE_EQ(o.prim.radius1, 1.0);
}

// Each command on two selected spheres: the typed answers and what the
// saved spheres become.
struct Case {
  const char* name;
  const char* command;
  std::vector<Step> answers;
  std::vector<VEC3> positions;  // of the saved primitives, oldest first
  std::vector<VEC3> scales;     // empty: all (1, 1, 1)
};

TEST_F(SelectionEdits, TypedAnswersAndWhatTheSelectionBecomes) {
  const std::vector<Case> cases = {
      {"move", "MOVE", {{"Base point: ", "1,0,1"}, {"Offset point: ", "2,0,-1"}},
       {{1, 0, -2}, {3, 0, -2}}, {}},
      {"copy", "COPY", {{"Base point: ", "0,0,0"}, {"Copy point: ", "0,0,3"}},
       {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}}, {}},
      {"rect_array", "ARRAY",
       {{"Array type", "R"}, {"Number of Copies: ", "2"}, {"Base point: ", "0,0,0"}, {"Offset point: ", "0,0,2"}},
       {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {2, 0, 4}, {0, 0, 2}, {0, 0, 4}}, {}},
      {"scale_all_axes", "SCALE", {{"Base point: ", "0,0,0"}, {"Set Scale", "3"}},
       {{0, 0, 0}, {6, 0, 0}}, {{3, 3, 3}, {3, 3, 3}}},
      {"scale_negative_is_distance", "SCALE", {{"Base point: ", "0,0,0"}, {"Set Scale", "-2"}},
       {{0, 0, 0}, {4, 0, 0}}, {{2, 2, 2}, {2, 2, 2}}},
      {"scale_x_off", "SCALE", {{"Base point: ", "1,1,1"}, {"Set Scale", "X"}, {"X scaling = OFF", ""},
                                {"Set Scale", "2"}},
       {{0, -1, -1}, {2, -1, -1}}, {{1, 2, 2}, {1, 2, 2}}},
      {"scale_x_twice_reset_z", "SCALE",
       {{"Base point: ", "0,0,0"}, {"Set Scale", "X"}, {"X scaling = OFF", ""}, {"Set Scale", "X"},
        {"X scaling = ON", ""}, {"Set Scale", "Z"}, {"Z scaling = OFF", ""}, {"Set Scale", "R"},
        {"X, Y and Z scaling = ON", ""}, {"Set Scale", "2"}},
       {{0, 0, 0}, {4, 0, 0}}, {{2, 2, 2}, {2, 2, 2}}},
      {"scale_by_point", "SCALE", {{"Base point: ", "0,0,0"}, {"Set Scale", "0,3,4"}},
       {{0, 0, 0}, {10, 0, 0}}, {{5, 5, 5}, {5, 5, 5}}},
      {"scale_infinite_refused", "SCALE", {{"Base point: ", "0,0,0"}, {"Set Scale", "1e999"},
                                           {"Set Scale", "2"}},
       {{0, 0, 0}, {4, 0, 0}}, {{2, 2, 2}, {2, 2, 2}}},
      {"array_negative_count", "ARRAY",
       {{"Array type", "R"}, {"Number of Copies: ", "-3"}, {"Base point: ", "0,0,0"}, {"Offset point: ", "0,0,2"}},
       {{0, 0, 0}, {2, 0, 0}}, {}},
      {"scale_array", "ARRAY",
       {{"Array type", "S"}, {"Number of Copies: ", "2"}, {"Base point: ", "0,0,0"}, {"Set Scale", "2"}},
       {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {8, 0, 0}, {0, 0, 0}, {0, 0, 0}},
       {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {4, 4, 4}, {2, 2, 2}, {4, 4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = make_program_dir(std::string("selection_") + c.name);
    write_start_file(dir, [] {
      edit_program::add(sphere(VEC3{0, 0, 0}));
      edit_program::add(sphere(VEC3{2, 0, 0}));
    });
    run(dir, on_all(c.command, c.answers));
    const std::vector<Obj> got = reopen(dir);
    ASSERT_EQ(got.size(), c.positions.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].type, OBJ_PRIMITIVE);
      expect_vec(got[i].prim.position, c.positions[i], "position " + std::to_string(i));
      expect_vec(got[i].prim.scale, c.scales.empty() ? VEC3{1, 1, 1} : c.scales[i], "scale " + std::to_string(i));
    }
  }
}

// ROTATE by a typed 90 turns counter-clockwise on the screen: the screen's
// right becomes its up. Polar arrays step by angle / (copies + 1).
TEST_F(SelectionEdits, RotationsAndPolarArraysInTheViewPlane) {
  const VEC3 right = top_axis(false), up = top_axis(true);
  struct Turn {
    const char* name;
    std::string command;
    std::vector<Step> answers;
    std::vector<double> degrees;  // of the saved spheres about the origin, radius 2, oldest first
  };
  const std::vector<Turn> turns = {
      {"rotate_typed", "ROTATE", {{"Base point: ", "0,0,0"}, {"Set Angle: ", "90"}}, {90}},
      {"rotate_typed_negative", "ROTATE", {{"Base point: ", "0,0,0"}, {"Set Angle: ", "-90"}}, {270}},
      {"polar_full", "ARRAY",
       {{"Array type", "P"}, {"Number of Copies: ", "3"}, {"Base point: ", "0,0,0"}, {"circle angle", "F"}},
       {0, 90, 180, 270}},
      {"polar_half", "ARRAY",
       {{"Array type", "P"}, {"Number of Copies: ", "3"}, {"Base point: ", "0,0,0"}, {"circle angle", "H"}},
       {0, 45, 90, 135}},
      {"polar_typed", "ARRAY",
       {{"Array type", "P"}, {"Number of Copies: ", "1"}, {"Base point: ", "0,0,0"}, {"circle angle", "60"}},
       {0, 30}},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.name);
    const std::string dir = make_program_dir(std::string("selection_") + t.name);
    static VEC3 start;
    start = along(VEC3{0, 0, 0}, right, 2.0);
    write_start_file(dir, [] { edit_program::add(sphere(start)); });
    run(dir, on_all(t.command.c_str(), t.answers));
    const std::vector<Obj> got = reopen(dir);
    ASSERT_EQ(got.size(), t.degrees.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const double a = t.degrees[i] * M_PI / 180.0;
      const VEC3 want = along(along(VEC3{0, 0, 0}, right, 2 * std::cos(a)), up, 2 * std::sin(a));
      // Angles go through degrees with the factor 57.2958.
      expect_vec(got[i].prim.position, want, "sphere " + std::to_string(i), 1e-5);
    }
  }
}

// MIRROR across the line through the base along the mirror point: an empty
// answer keeps the originals (copies), Y mirrors in place.
TEST_F(SelectionEdits, MirrorAsCopiesOrInPlace) {
  const VEC3 right = top_axis(false), up = top_axis(true);
  for (const char* answer : {static_cast<const char*>(nullptr), "Y", "N"}) {
    SCOPED_TRACE(answer ? answer : "empty");
    const std::string dir = make_program_dir(std::string("selection_mirror_") + (answer ? answer : "empty"));
    static VEC3 start;
    start = along(along(VEC3{0, 0, 0}, right, 2), up, 1);
    write_start_file(dir, [] { edit_program::add(sphere(start)); });
    // The mirror line is the screen's horizontal through the origin.
    const VEC3 far = along(VEC3{0, 0, 0}, right, 5);
    const std::string far_text = std::to_string(far.x) + "," + std::to_string(far.y) + "," + std::to_string(far.z);
    run(dir, on_all("MIRROR", {{"MIRROR> Set Base point: ", "0,0,0"},
                               {"MIRROR> Set Mirror point: ", far_text.c_str()},
                               {"Erase Original objects <Yes,No>? <N>:", answer}}));
    const std::vector<Obj> got = reopen(dir);
    const VEC3 mirrored = along(along(VEC3{0, 0, 0}, right, 2), up, -1);
    if (answer && std::string(answer) == "Y") {
      ASSERT_EQ(got.size(), 1u);
      expect_vec(got[0].prim.position, mirrored, "mirrored in place");
    } else {
      ASSERT_EQ(got.size(), 2u);
      expect_vec(got[0].prim.position, start, "original kept");
      expect_vec(got[1].prim.position, mirrored, "mirrored copy");
    }
  }
}

// ERASE asks unless no_erase_confirm is set; No keeps the objects.
TEST_F(SelectionEdits, EraseWithAndWithoutTheQuestion) {
  struct EraseCase {
    const char* name;
    int no_confirm;
    const char* answer;  // nullptr: Enter; "": no question
    size_t left;
  };
  for (const EraseCase& c : {EraseCase{"enter", 0, nullptr, 1u}, EraseCase{"yes", 0, "Y", 1u},
                             EraseCase{"no", 0, "N", 3u}, EraseCase{"no_question", 1, "", 1u}}) {
    SCOPED_TRACE(c.name);
    const std::string dir = make_program_dir(std::string("selection_erase_") + c.name);
    static int no_confirm;
    no_confirm = c.no_confirm;
    write_start_file(dir, [] {
      edit_program::add(sphere(VEC3{0, 0, 0}));
      edit_program::add(sphere(VEC3{2, 0, 0}));
      edit_program::add(sphere(VEC3{30, 0, 0}));  // outside the window
      no_erase_confirm = no_confirm;
    });
    no_erase_confirm = 0;
    std::vector<Step> answers;
    if (!c.answer || *c.answer) answers.push_back({"ERASE> Erase Objects <Yes,No>? <Y>:", c.answer});
    const std::string t = run(dir, on_all("ERASE", answers));
    const std::vector<Obj> got = reopen(dir);
    ASSERT_EQ(got.size(), c.left);
    if (c.left == 1) expect_vec(got[0].prim.position, VEC3{30, 0, 0}, "the unselected sphere");
    EXPECT_EQ(t.find("Erase Objects <Yes,No>?") != std::string::npos, c.no_confirm == 0);
    EXPECT_EQ(t.find("\nErasing...") != std::string::npos, c.left == 1);
  }
}

// With deselect_after_edit set: No at ERASE deselects, so EXPLODE asks for
// the selection again (the script waits for it), and so does the last
// ERASE after the explode; the exploded pieces are all erased.
TEST_F(SelectionEdits, DeselectAfterEditWithEraseAndExplode) {
  const std::string dir = make_program_dir("selection_deselect_after_edit");
  write_start_file(
      dir,
      [] {
        edit_program::add(sphere(VEC3{0, 0, 0}));
        edit_program::add(sphere(VEC3{2, 0, 0}));
        edit_program::add(sphere(VEC3{-2, 0, 0}));
      },
      1);
  std::string s = on_all("ERASE", {{"Erase Objects <Yes,No>? <Y>:", "N"}});
  s += on_all("EXPLODE", {{"Erase orignal Objects <Yes,No>? (Y): ", nullptr}});
  s += on_all("ERASE", {{"Erase Objects <Yes,No>? <Y>:", "Y"}});
  const std::string t = run(dir, s);
  EXPECT_EQ(reopen(dir).size(), 0u);
  EXPECT_NE(t.find("\nErasing..."), std::string::npos);
}

// EXPLODE: a sphere becomes one mesh, a box-shaped cube faces; the default
// answer deletes the originals, N keeps them. A plain polyline makes no
// pieces and is kept either way.
TEST_F(SelectionEdits, ExplodeIntoMeshAndFaces) {
  for (const char* answer : {static_cast<const char*>(nullptr), "N"}) {
    SCOPED_TRACE(answer ? answer : "empty");
    const std::string dir = make_program_dir(std::string("selection_explode_") + (answer ? answer : "empty"));
    write_start_file(dir, [] {
      edit_program::add(sphere(VEC3{0, 0, 0}, 1.0));
      PRIMITIVE_RECORD cube = edit_program::prim(PRIM_CUBE, VEC3{3, 0, 0});
      cube.size = VEC3{1, 1, 1};
      edit_program::add(cube);
      VEC3 line[3] = {{-5, 0, -5}, {-3, 0, -5}, {-3, 0, -3}};
      POLY_RECORD plain{};
      plain.vertices = line;
      plain.subtype = POLY_POLYLINE;
      plain.count = 3;
      ASSERT_NE(create_poly_node(plain), nullptr);
    });
    run(dir, on_all("EXPLODE", {{"EXPLODE> Erase orignal Objects <Yes,No>? (Y): ", answer}}));
    const std::vector<Obj> got = reopen(dir);
    EXPECT_EQ(count_type(got, OBJ_PRIMITIVE), answer ? 2 : 0);
    int meshes = 0, polylines = 0;
    for (const Obj& o : got) {
      if (o.type != OBJ_POLY) continue;
      if (o.poly.subtype == POLY_POLYLINE) {
        ASSERT_EQ(o.vertices.size(), 3u);
        expect_vec(o.vertices[2], VEC3{-3, 0, -3}, "the kept polyline");
        ++polylines;
        continue;
      }
      EXPECT_EQ(o.poly.subtype, POLY_MESH);
      ASSERT_FALSE(o.vertices.empty());
      // The mesh lies on the unit sphere about the origin.
      for (const VEC3& v : o.vertices) EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0, 1e-6);
      ++meshes;
    }
    EXPECT_EQ(meshes, 1);
    EXPECT_EQ(polylines, 1);
    const int faces = count_type(got, OBJ_FACE) + count_type(got, OBJ_TRIANGLE);
    EXPECT_GE(faces, 6);
    for (const Obj& o : got) {
      if (o.type != OBJ_FACE) continue;
      for (const VEC3& c : {o.face.corner1, o.face.corner2, o.face.corner3, o.face.corner4}) {
        EXPECT_TRUE(c.x >= 2 - 1e-9 && c.x <= 4.5 + 1e-9) << c.x;
      }
    }
  }
}

// ASSIGN N and S set the node flags of the selection and become the
// defaults for new objects; CHANGE moves the selection to the current layer.
TEST_F(SelectionEdits, AssignFlagsAndChangeLayer) {
  const std::string dir = make_program_dir("selection_assign");
  write_start_file(dir, [] {
    edit_program::add(sphere(VEC3{0, 0, 0}));
    ASSERT_EQ(append_layer(), 1);
    current_layer = 1;
    edit_program::add(sphere(VEC3{2, 0, 0}));
    current_layer = 0;
    default_no_shadow = 0;
    default_smooth_triangle = 1;
  });
  std::string s = on_all("ASSIGN", {{"Change what properties", "N"},
                                    {"Set No_Shadow value for the selected objects (1=ON;0=OFF) <0>: ", "1"}});
  s += steps({{"Command: ", "ASSIGN"}, {"Change what properties", "S"},
              {"Set Smooth_Triangle value for the selected objects (1=ON;0=OFF) <1>: ", "0"},
              {"Command: ", "CHANGE"}, {"Please wait...", ""}});
  // A new sphere takes the new defaults.
  s += steps({{"Command: ", "SPHERE"}, {"Center point: ", "5,0,0"}, {"Radius: ", "1"}});
  run(dir, s);
  const std::vector<Obj> got = reopen(dir);
  ASSERT_EQ(got.size(), 3u);
  for (const Obj& o : got) {
    EXPECT_EQ(o.layer, 0) << "every object on the current layer";
    EXPECT_EQ(o.flags, OBJ_NO_SHADOW) << o.prim.position.x;
  }
  EXPECT_EQ(default_no_shadow, 1);
  EXPECT_EQ(default_smooth_triangle, 0);
}

// ASSIGN T: the chooser's choice becomes the texture of every selected
// object; the chooser left without a choice changes nothing and is no cancel.
TEST_F(SelectionEdits, AssignTextureFromTheChooser) {
  // The texture chooser (44 x 21 cells): its first list row and OK.
  const std::string row0 = "click " + edit_program::dialog_cell(44, 21, 3, 3) + "\nsleep 40\n";
  const std::string ok = "click " + edit_program::dialog_cell(44, 21, 5, 18) + "\nsleep 40\n";
  for (const bool choose : {true, false}) {
    SCOPED_TRACE(choose ? "chosen" : "left");
    const std::string dir = make_program_dir(choose ? "selection_assign_texture" : "selection_assign_none");
    write_start_file(dir, [] {
      edit_program::add(sphere(VEC3{0, 0, 0}));
      edit_program::add(sphere(VEC3{2, 0, 0}));
      edit_program::add(sphere(VEC3{30, 0, 0}));  // not selected
    });
    std::string s = on_all("ASSIGN", {{"Change what properties", "T"}}) + "sleep 100\n" + row0;
    s += choose ? ok : "key Ctrl-C\nsleep 40\n";
    const std::string t = run(dir, s);
    EXPECT_EQ(t.find("*cancel* "), std::string::npos);
    const std::vector<Obj> got = reopen(dir);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].texture, choose ? "Aluminum" : "");
    EXPECT_EQ(got[1].texture, choose ? "Aluminum" : "");
    EXPECT_EQ(got[2].texture, "") << "the sphere outside the window";
  }
}

// GRAVITY with value 1 and power 2 pulls a corner at distance 2 from the
// gravity point by 0.25; a corner on the point stays. G changes the value
// inside the loop.
TEST_F(SelectionEdits, GravityPullsEveryCorner) {
  for (const bool via_keyword : {false, true}) {
    SCOPED_TRACE(via_keyword ? "G at the point prompt" : "value prompts");
    const std::string dir = make_program_dir(via_keyword ? "selection_gravity_g" : "selection_gravity");
    write_start_file(dir, [] {
      FACE_RECORD f{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
      ASSERT_NE(create_face_node(f), nullptr);
    });
    std::vector<Step> answers;
    if (via_keyword) {
      answers = {{"Set Gravity value <1.0000>", "5"}, {"Set Power value <2.0000>: ", nullptr},
                 {"Set point <Gravity/Scale>: ", "G"}, {"GRAVITY> Set Gravity value <5.0000>", "1"},
                 {"Set point <Gravity/Scale>: ", "S"}, {"GRAVITY> Set Power value <2.0000>: ", "2"},
                 {"Set point <Gravity/Scale>: ", "0,0,0"}};
    } else {
      answers = {{"Set Gravity value <1.0000>", nullptr}, {"Set Power value <2.0000>: ", "1e999"},
                 {"Set Power value <2.0000>: ", nullptr}, {"Set point <Gravity/Scale>: ", "0,0,0"}};
    }
    run(dir, on_all("GRAVITY", answers));
    const std::vector<Obj> got = reopen(dir);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].type, OBJ_FACE);
    expect_vec(got[0].face.corner1, VEC3{0, 0, 0}, "on the gravity point");
    expect_vec(got[0].face.corner2, VEC3{1.75, 0, 0}, "at distance 2");
    expect_vec(got[0].face.corner4, VEC3{0, 0, 1.75}, "at distance 2");
    const double d = std::sqrt(8.0), k = (d - 1.0 / 8.0) / d;
    expect_vec(got[0].face.corner3, VEC3{2 * k, 0, 2 * k}, "at distance sqrt 8");
  }
}

// Nothing selected: the command asks for the selection first; a new command
// there cancels it and runs.
TEST_F(SelectionEdits, ANewCommandAtTheSelectionCancels) {
  const std::string dir = make_program_dir("selection_cancel");
  write_start_file(dir, [] { edit_program::add(sphere(VEC3{0, 0, 0})); });
  const std::string s = steps({{"Command: ", "MOVE"}, {"Select Objects> ", "SPHERE"}, {"*cancel* ", ""},
                               {"SPHERE> Center point: ", "4,0,0"}, {"Radius: ", "1"}});
  const std::string t = run(dir, s);
  EXPECT_EQ(t.find("MOVE> Set Base point"), std::string::npos);
  const std::vector<Obj> got = reopen(dir);
  ASSERT_EQ(got.size(), 2u);
  expect_vec(got[0].prim.position, VEC3{0, 0, 0}, "not moved");
}

// A copy count far beyond reason is held to the most copies one ARRAY makes.
TEST_F(SelectionEdits, ArrayCountIsHeld) {
  const std::string dir = make_program_dir("selection_array_held");
  write_start_file(dir, [] { edit_program::add(sphere(VEC3{0, 0, 0}, 0.01)); });
  const std::string t = run(dir, on_all("ARRAY", {{"Array type", "R"}, {"Number of Copies: ", "2000000000"},
                                                  {"Base point: ", "0,0,0"}, {"Offset point: ", "0,0,0.0001"}}));
  EXPECT_NE(t.find("\nNumber of Copies held to 10000"), std::string::npos);
  const std::vector<Obj> got = reopen(dir);
  ASSERT_EQ(got.size(), 10001u);
  expect_vec(got.back().prim.position, VEC3{0, 0, 1.0}, "the last copy", 1e-9);
}

}  // namespace
