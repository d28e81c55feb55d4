// FACE and TRIANGLE as a user meets them: corners typed in the real kvx with
// Undo at each step, the objects read back from the work file it saves, and
// the outline on its screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "face_program.h"
#include "kvx_harness.h"
#include "script_steps.h"
#include "model/layers.h"

namespace {

using face_program::expect_corners;
using face_program::read_saved_objects;
using face_program::SavedObject;

using script_steps::answer;

TEST(FaceCommands, CornersWithUndoAndTheNextObject) {
  const std::string dir = make_program_dir("face_commands_undo");
  face_program::write_start_file(dir, "FACES", [] { layer_table[0].color = 10; }, VIEW_FRONT);
  std::string s = "wait Command: \ntype FACE\nkey Enter\n";
  s += answer("FACE> Corner #1: ", "0,0,0");
  s += answer("FACE> Corner #2 <Undo>: ", "1,0,0");
  s += answer("FACE> Corner #3 <Undo>: ", "U");  // corner #2 again
  s += answer("FACE> Corner #2 <Undo>: ", "5,0,0");
  s += answer("FACE> Corner #3 <Undo>: ", "5,5,0");
  s += answer("FACE> Corner #4 <Undo>: ", "U");  // corner #3 again
  s += answer("FACE> Corner #3 <Undo>: ", "4,4,0");
  s += answer("FACE> Corner #4 <Undo>: ", "0,5,0");
  // The next face starts at corner #1; U at corner #2 asks corner #1 again.
  s += answer("FACE> Corner #1: ", "9,9,9");
  s += answer("FACE> Corner #2 <Undo>: ", "U");
  s += answer("FACE> Corner #1: ", "-1,-1,0");
  s += answer("FACE> Corner #2 <Undo>: ", "-2,-1,0");
  s += answer("FACE> Corner #3 <Undo>: ", "-2,-2,0");
  s += answer("FACE> Corner #4 <Undo>: ", "-1,-2,0");
  s += "wait FACE> Corner #1: \nshot face.png\nkey Ctrl-C\nwait *cancel* \n";
  s += "wait Command: \ntype TRIANGLE\nkey Enter\n";
  s += answer("TRIANGLE> Corner #1: ", "0,0,1");
  s += answer("TRIANGLE> Corner #2 <Undo>: ", "U");
  s += answer("TRIANGLE> Corner #1: ", "1,1,1");
  s += answer("TRIANGLE> Corner #2 <Undo>: ", "2,1,1");
  s += answer("TRIANGLE> Corner #3 <Undo>: ", "U");
  s += answer("TRIANGLE> Corner #2 <Undo>: ", "3,1,1");
  s += answer("TRIANGLE> Corner #3 <Undo>: ", "3,3,1");
  s += "wait TRIANGLE> Corner #1: \nkey Ctrl-C\nwait *cancel* \n";
  s += "wait Command: \ntype EXIT\nkey Enter\nwait Save changes to <FACES>?\ntype Y\nkey Enter\n";

  KvxRun run = run_kvx(dir, s, {"FACES.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript.find("Out Of Memory!"), std::string::npos);

  const std::vector<SavedObject> got = read_saved_objects(dir + "/WORK/FACES.KVX");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].type, OBJ_FACE);
  expect_corners(got[0], {{0, 0, 0}, {5, 0, 0}, {4, 4, 0}, {0, 5, 0}}, "first face");
  EXPECT_EQ(got[1].type, OBJ_FACE);
  expect_corners(got[1], {{-1, -1, 0}, {-2, -1, 0}, {-2, -2, 0}, {-1, -2, 0}}, "second face");
  EXPECT_EQ(got[2].type, OBJ_TRIANGLE);
  expect_corners(got[2], {{1, 1, 1}, {3, 1, 1}, {3, 3, 1}}, "triangle");
  for (const SavedObject& o : got) {
    EXPECT_EQ(o.layer, 0);
    EXPECT_EQ(o.texture, "") << "new objects start without a texture";
  }

  // The screen at the last corner #1 in the FRONT view: both faces in the
  // layer colour (light green), and the construction lines in GENERAL_COLOR
  // (yellow), also those of the undone corners, which stay until a redraw.
  const std::string png = dir + "/face.png";
  std::string message;
  EXPECT_TRUE(compare_golden_png(png, KVX_SOURCE_DIR "/tests/modelling/golden/face_commands.png", &message))
      << message;
}

}  // namespace
