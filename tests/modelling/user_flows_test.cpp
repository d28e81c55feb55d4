// Modelling flows as a user meets them in the real kvx: what stays on the
// screen after an edit of the selection.
#include <gtest/gtest.h>

#include <string>

#include "face_program.h"
#include "kvx_harness.h"
#include "script_steps.h"
#include "shell/coordinates.h"
#include "shell/layouts.h"

namespace {

using script_steps::answer;

std::string command(const std::string& name) { return "wait Command: \ntype " + name + "\nkey Enter\n"; }

// No blips: the screen then holds only the objects.
void no_blips() { blips_mode = 0; }

// A face drawn, selected by window and moved away: the face selected in a
// solid-drawn viewport must show as selected (dotted) and leave nothing at
// its old place once moved. The golden is the moved face alone.
TEST(UserFlows, MovedSelectionLeavesNothingBehind) {
  const std::string dir = make_program_dir("user_flows_move");
  face_program::write_start_file(dir, "FLOWS", no_blips, VIEW_FRONT);
  std::string s = command("FACE");
  s += answer("FACE> Corner #1: ", "-6,-4,0");
  s += answer("FACE> Corner #2 <Undo>: ", "-2,-4,0");
  s += answer("FACE> Corner #3 <Undo>: ", "-2,0,0");
  s += answer("FACE> Corner #4 <Undo>: ", "-6,0,0");
  s += "wait FACE> Corner #1: \nkey Ctrl-C\n";
  s += command("SELWINDOW");
  s += answer("SELECT> Upper/Left corner of Window <Cancel>: ", "-7,1,0");
  s += answer("Window> Lower/Right corner <Cancle>: ", "-1,-5,0");
  s += "wait Status <Found: 1, Total: 1> \n";
  s += command("MOVE");
  s += answer("MOVE> Set Base point: ", "0,0,0");
  s += answer("MOVE> Set Offset point: ", "7,5,0");
  s += "wait Command: \nmove 600 420\nsleep 50\nshot moved.png\n";
  s += "type EXIT\nkey Enter\nwait Save changes to <FLOWS>?\ntype N\nkey Enter\n";

  KvxRun run = run_kvx(dir, s, {"FLOWS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_TRUE(script_steps::in_order(run.transcript, {"MOVE> Set Offset point: ", "Please wait...", "Command: "}));
  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/moved.png",
                                 std::string(KVX_SOURCE_DIR) + "/tests/modelling/golden/user_flows_moved.png",
                                 &message))
      << message;
}

}  // namespace
