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

// The screen axes of a flat view in the world, from the viewport code (only
// to type window corners that hold the objects, not for the answers).
VEC3 view_axis(int type, bool up) {
  Graph_Win v;
  set_view_type(v, type);
  return up ? v.up_axis : v.right_axis;
}

// SELWINDOW over the middle of a flat view of type `type`.
std::string select_window_in(int type) {
  const VEC3 u = view_axis(type, false), v = view_axis(type, true);
  auto text = [](const VEC3& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
  };
  const std::string upper_left = text(along(along(VEC3{}, u, -9), v, 9));
  const std::string lower_right = text(along(along(VEC3{}, u, 9), v, -9));
  return steps({{"Command: ", "SELWINDOW"},
                {"Upper/Left corner", upper_left.c_str()},
                {"Lower/Right corner", lower_right.c_str()},
                {"Status <Found: ", ""}});
}

// A typed angle of 40 turns the triangle (2,0,0) (0,2,0) (0,0,3) about the
// origin 40 degrees counter-clockwise on the screen in every view. By hand,
// with c = cos 40 = 0.7660444431 and s = sin 40 = 0.6427876097, from the world
// axes each view shows to the right and up: TOP (x, z), BOTTOM (-x, z), RIGHT
// (z, y), LEFT (-z, y), FRONT (x, y), BACK (-x, y); a screen point (a, b)
// turns to (a c - b s, a s + b c). The 3D view turns in the plane of the world
// axes that faces its camera (whatever flat view it was switched from): a
// camera in front of the scene turns as FRONT, one above it as TOP, one on
// the -x side as LEFT (the view is switched at the angle's prompt). ARRAY Polar of 80 degrees with one copy places the
// copy at 80 / 2 = 40. A sphere at the origin keeps its place, and ROTATE
// adds the turn to its rotation about the axis toward the viewer W (the
// screen's turn of 40 taken from 360: W . rotation = 320).
TEST_F(SelectionEdits, TypedAngleTurnsCounterClockwiseOnTheScreenInEveryView) {
  const double c2 = 1.5320888862, s2 = 1.2855752194, c3 = 2.2981333293, s3 = 1.9283628291;
  const VEC3 top[3] = {{c2, 0, s2}, {0, 2, 0}, {-s3, 0, c3}};
  const VEC3 bottom[3] = {{c2, 0, -s2}, {0, 2, 0}, {s3, 0, c3}};
  const VEC3 right[3] = {{2, 0, 0}, {0, c2, -s2}, {0, s3, c3}};
  const VEC3 left[3] = {{2, 0, 0}, {0, c2, s2}, {0, -s3, c3}};
  const VEC3 front[3] = {{c2, s2, 0}, {-s2, c2, 0}, {0, 0, 3}};
  const VEC3 back[3] = {{c2, -s2, 0}, {s2, c2, 0}, {0, 0, 3}};
  struct Case {
    const char* name;
    int view;          // the flat view the objects are selected in
    VEC3 camera;       // looking at the origin
    bool in_3d;        // switched to the 3D view before the command
    bool polar_array;  // ARRAY Polar 80, one copy, in place of ROTATE 40
    const VEC3* want;
    VEC3 toward;  // W: (0, 1, 0) TOP, (0, -1, 0) BOTTOM, (1, 0, 0) RIGHT, ...
  };
  const VEC3 usual{14, 10, -18};
  const std::vector<Case> cases = {
      {"top", VIEW_TOP, usual, false, false, top, {0, 1, 0}},
      {"bottom", VIEW_BOTTOM, usual, false, false, bottom, {0, -1, 0}},
      {"right", VIEW_RIGHT, usual, false, false, right, {1, 0, 0}},
      {"left", VIEW_LEFT, usual, false, false, left, {-1, 0, 0}},
      {"front", VIEW_FRONT, usual, false, false, front, {0, 0, -1}},
      {"back", VIEW_BACK, usual, false, false, back, {0, 0, 1}},
      {"3d_camera_in_front", VIEW_RIGHT, usual, true, false, front, {0, 0, -1}},
      {"3d_camera_above", VIEW_RIGHT, VEC3{3, 25, -4}, true, false, top, {0, 1, 0}},
      {"3d_camera_at_minus_x", VIEW_TOP, VEC3{-20, 5, 6}, true, false, left, {-1, 0, 0}},
      {"polar_array_bottom", VIEW_BOTTOM, usual, false, true, bottom, {0, -1, 0}},
      {"polar_array_left", VIEW_LEFT, usual, false, true, left, {-1, 0, 0}},
      {"polar_array_3d_above", VIEW_FRONT, VEC3{3, 25, -4}, true, true, top, {0, 1, 0}},
  };
  const VEC3 start[3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 3}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const std::string dir = make_program_dir(std::string("rotate_typed_") + t.name);
    write_start_file(
        dir,
        [] {
          ASSERT_NE(create_triangle_node(TRIANGLE_RECORD{{2, 0, 0}, {0, 2, 0}, {0, 0, 3}}), nullptr);
          edit_program::add(sphere(VEC3{0, 0, 0}));
        },
        0, t.view, 0, t.camera);
    // No point can be entered in the 3D view: the base point is given in
    // the flat view, which the angle's prompt then switches to the 3D view.
    std::string script = select_window_in(t.view);
    const char* angle_prompt = t.polar_array ? "ARRAY> Set circle angle" : "ROTATE> Set Angle: ";
    if (t.polar_array)
      script += steps({{"Command: ", "ARRAY"}, {"Array type", "P"}, {"Number of Copies: ", "1"},
                       {"Base point: ", "0,0,0"}});
    else
      script += steps({{"Command: ", "ROTATE"}, {"ROTATE> Set Base point: ", "0,0,0"}});
    if (t.in_3d) script += steps({{angle_prompt, "3D"}, {"Switching to 3D perspective view", ""}});
    script += steps({{angle_prompt, t.polar_array ? "80" : "40"}});
    run(dir, script);
    const std::vector<Obj> all = reopen(dir);
    std::vector<Obj> got;
    for (const Obj& o : all) {
      if (o.type == OBJ_TRIANGLE) got.push_back(o);
      if (o.type != OBJ_PRIMITIVE) continue;
      expect_vec(o.prim.position, VEC3{0, 0, 0}, "sphere position");
      if (!t.polar_array)
        expect_vec(o.prim.rotation, along(VEC3{}, t.toward, 320), "sphere rotation", 1e-4);
    }
    ASSERT_EQ(all.size(), t.polar_array ? 4u : 2u);
    ASSERT_EQ(got.size(), t.polar_array ? 2u : 1u);
    const Obj& turned = got.back();
    // Angles go through degrees with the factor 57.2958.
    expect_vec(turned.tri.corner1, t.want[0], "corner 1", 1e-5);
    expect_vec(turned.tri.corner2, t.want[1], "corner 2", 1e-5);
    expect_vec(turned.tri.corner3, t.want[2], "corner 3", 1e-5);
    if (t.polar_array) {
      expect_vec(got[0].tri.corner1, start[0], "original corner 1");
      expect_vec(got[0].tri.corner3, start[2], "original corner 3");
    }
    if (!t.in_3d) continue;
    // Seen through the camera, each corner that moved turned counter-
    // clockwise by about 40 degrees (perspective bends it a little).
    Graph_Win v;
    v.UP = VEC3{0, 1, 0};
    set_camera(v, t.camera, VEC3{0, 0, 0});
    set_fov(v, 45.0);
    set_view_type(v, VIEW_3D);
    auto screen_angle = [&v](const VEC3& p) {
      PROJECTED_POINT o{}, b{};
      project_point_to(v, p, o);
      project_point_to(v, VEC3{0, 0, 0}, b);
      // x = centre - k X / Z, y = centre + k Y / Z: up on the screen is -Y / Z.
      return std::atan2(-o.cam.y / o.cam.z + b.cam.y / b.cam.z, -o.cam.x / o.cam.z + b.cam.x / b.cam.z);
    };
    const VEC3 after[3] = {turned.tri.corner1, turned.tri.corner2, turned.tri.corner3};
    for (int k = 0; k < 3; ++k) {
      if (std::fabs(after[k].x - start[k].x) + std::fabs(after[k].y - start[k].y) +
              std::fabs(after[k].z - start[k].z) < 1e-6)
        continue;
      double turn = (screen_angle(after[k]) - screen_angle(start[k])) * 180.0 / M_PI;
      if (turn < -180) turn += 360;
      if (turn > 180) turn -= 360;
      EXPECT_GT(turn, 25.0) << "corner " << k + 1;
      EXPECT_LT(turn, 55.0) << "corner " << k + 1;
    }
  }
}

// A picked angle: the selection turns onto the rubber line. A sphere two
// units along the screen's right of the base is turned by a click; in the
// saved view, its centre lies on the line from the base's pixel through the
// clicked pixel, in every flat view.
TEST_F(SelectionEdits, PickedAngleFollowsTheRubberLineInEveryView) {
  struct Click {
    int x, y;
  };
  for (int type : {VIEW_TOP, VIEW_BOTTOM, VIEW_RIGHT, VIEW_LEFT, VIEW_FRONT, VIEW_BACK}) {
    for (const Click& click : {Click{180, 120}, Click{470, 390}}) {
      SCOPED_TRACE("view " + std::to_string(type) + " click " + std::to_string(click.x));
      const std::string dir =
          make_program_dir("rotate_picked_" + std::to_string(type) + "_" + std::to_string(click.x));
      static VEC3 start;
      start = along(VEC3{}, view_axis(type, false), 2.0);
      write_start_file(dir, [] { edit_program::add(sphere(start)); }, 0, type);
      std::string script = select_window_in(type);
      script += steps({{"Command: ", "ROTATE"}, {"ROTATE> Set Base point: ", "0,0,0"}, {"ROTATE> Set Angle: ", ""}});
      script += "click " + std::to_string(click.x) + " " + std::to_string(click.y) + "\n";
      run(dir, script);
      const std::vector<Obj> got = reopen(dir);
      ASSERT_EQ(got.size(), 1u);
      const saved_objects::SavedView v = saved_objects::read_saved_view(dir + "/WORK/EDIT.KVX", 1);
      auto pixel = [&v](const VEC3& p, double& x, double& y) {
        const VEC3 d{p.x - v.elevation.x, p.y - v.elevation.y, p.z - v.elevation.z};
        x = v.centre_x + (d.x * v.right.x + d.y * v.right.y + d.z * v.right.z) * v.scale;
        y = v.centre_y - (d.x * v.up.x + d.y * v.up.y + d.z * v.up.z) * v.scale;
      };
      double bx, by, sx, sy;
      pixel(VEC3{}, bx, by);
      pixel(got[0].prim.position, sx, sy);
      const double rubber = std::atan2(by - click.y, click.x - bx);
      const double sphere_angle = std::atan2(by - sy, sx - bx);
      double diff = std::fabs(rubber - sphere_angle);
      if (diff > M_PI) diff = 2 * M_PI - diff;
      EXPECT_LT(diff, 1e-3) << "rubber line " << rubber << ", sphere " << sphere_angle;
      EXPECT_NEAR(std::hypot(sx - bx, sy - by), 2.0 * v.scale, 1e-6) << "the radius stays";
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
