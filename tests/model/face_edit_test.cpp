// FACE Edit and TRIANGLE Edit as a user meets them: EDIT in the real kvx on a
// picked face or triangle, positions stepped with Next and Prev, corners
// moved, the records read back from the saved work file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../modelling/face_program.h"
#include "kvx_harness.h"
#include "script_steps.h"
#include "model/face.h"
#include "model/layers.h"

namespace {

using face_program::expect_corners;
using face_program::read_saved_objects;
using face_program::SavedObject;

using script_steps::answer;

// In the FRONT view of the start file the world origin is at (275, 222) and
// a unit is about 20.6 pixels: the bottom edge of the object runs along row
// 222 to the right of x 275.
const char* const PICK_BOTTOM_EDGE = "click 300 222\n";

const char* const FACE_MENU = "FACE Edit <Move,Next,Prev,Exit>: ";
const char* const TRIANGLE_MENU = "TRIANGLE Edit <Move,Next,Prev,Exit>: ";

TEST(FaceEdit, PositionsWrapAndMovesChangeOnlyTheirCorner) {
  const std::string dir = make_program_dir("face_edit");
  face_program::write_start_file(
      dir, "EDITS", [] { create_face_node(FACE_RECORD{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}); }, VIEW_FRONT);
  std::string s = "wait Command: \ntype EDIT\nkey Enter\nwait Select Objects> \n";
  s += PICK_BOTTOM_EDGE;
  s += "wait Position: 1\n";
  s += answer(FACE_MENU, "N") + "wait Position: 2\n";
  s += answer(FACE_MENU, "N") + "wait Position: 3\n";
  s += answer(FACE_MENU, "N") + "wait Position: 4\n";
  s += answer(FACE_MENU, "N") + "wait Position: 1\n";  // after 4 comes 1
  s += answer(FACE_MENU, "P") + "wait Position: 4\n";  // before 1 comes 4
  // Move with an empty answer changes nothing.
  s += answer(FACE_MENU, "M") + "wait Point <0.0000,4.0000,0.0000>: \nkey Enter\n";
  // EDIT typed at the point question brings the menu back.
  s += answer(FACE_MENU, "M") + answer("Point <0.0000,4.0000,0.0000>: ", "EDIT");
  s += "wait Position: 4\n";
  s += answer(FACE_MENU, "M") + answer("Point <0.0000,4.0000,0.0000>: ", "-1,5,0");
  s += answer(FACE_MENU, "N") + "wait Position: 1\n";
  s += answer(FACE_MENU, "M") + answer("Point <0.0000,0.0000,0.0000>: ", "1,1,1");
  s += answer(FACE_MENU, "E");
  s += "wait Command: \ntype EXIT\nkey Enter\nwait Save changes to <EDITS>?\ntype Y\nkey Enter\n";

  KvxRun run = run_kvx(dir, s, {"EDITS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript.find("*cancel*"), std::string::npos) << run.transcript;
  const std::vector<SavedObject> got = read_saved_objects(dir + "/WORK/EDITS.KVX");
  ASSERT_EQ(got.size(), 1u);
  expect_corners(got[0], {{1, 1, 1}, {4, 0, 0}, {4, 4, 0}, {-1, 5, 0}}, "edited face");
}

TEST(TriangleEdit, WrapsAtThreeAndACancelEndsIt) {
  const std::string dir = make_program_dir("triangle_edit");
  face_program::write_start_file(
      dir, "EDITS", [] { create_triangle_node(TRIANGLE_RECORD{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}); }, VIEW_FRONT);
  std::string s = "wait Command: \ntype EDIT\nkey Enter\nwait Select Objects> \n";
  s += PICK_BOTTOM_EDGE;
  s += "wait Position: 1\n";
  s += answer(TRIANGLE_MENU, "P") + "wait Position: 3\n";  // before 1 comes 3
  s += answer(TRIANGLE_MENU, "M") + answer("Point <0.0000,4.0000,0.0000>: ", "0,6,0");
  s += answer(TRIANGLE_MENU, "N") + "wait Position: 1\n";  // after 3 comes 1
  s += answer(TRIANGLE_MENU, "N") + "wait Position: 2\n";
  s += answer(TRIANGLE_MENU, "M") + answer("Point <4.0000,0.0000,0.0000>: ", "7,0,0");
  // A cancel at the menu ends the loop; the moves stay.
  s += "wait " + std::string(TRIANGLE_MENU) + "\nkey Ctrl-C\n";
  s += "wait Command: \ntype EXIT\nkey Enter\nwait Save changes to <EDITS>?\ntype Y\nkey Enter\n";

  KvxRun run = run_kvx(dir, s, {"EDITS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  const std::vector<SavedObject> got = read_saved_objects(dir + "/WORK/EDITS.KVX");
  ASSERT_EQ(got.size(), 1u);
  expect_corners(got[0], {{0, 0, 0}, {7, 0, 0}, {0, 6, 0}}, "edited triangle");
}

}  // namespace
