// The command loop and the input reader as a user meets them: kvx run
// headless with a script, checked on its transcript and the files it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kvx_harness.h"
#include "script_steps.h"

namespace {

// Inside the single default viewport.
const char* const kInView = "250 200";

// Starts at "Command: " and ends the program with EXIT and no to saving.
std::string script(const std::string& body) {
  return "wait \\nCommand: \nmove " + std::string(kInView) + "\n" + body +
         "type EXIT\nkey Enter\nwait Save changes\nkey Enter\n";
}

int count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

using script_steps::in_order;

KvxRun run(const std::string& name, const std::string& body) {
  const std::string dir = make_program_dir(name);
  KvxRun r = run_kvx(dir, script(body), {}, 60);
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  return r;
}

TEST(CommandLoop, TransparentZoomInsideAPromptLetsTheCommandGoOn) {
  const KvxRun r = run("transparent_zoom",
                       "type SPHERE\nkey Enter\nwait \\nSPHERE> Center point: \n"
                       "type ZOOM\nkey Enter\nwait Upper/Left Corner: \nclick 100 100\n"
                       "wait Lower/Right Corner: \nclick 300 300\n"
                       "wait \\nSPHERE> Center point: \nclick 250 200\n"
                       "wait \\nSPHERE> Radius: \ntype 2\nkey Enter\nwait \\nCommand: \n");
  // The zoom ends, the same question is asked again and answered.
  EXPECT_TRUE(in_order(r.transcript, {"\nCommand: \nSPHERE> Center point: \nZOOMIN>> Upper/Left Corner: "
                                      "\nZOOMIN>> Lower/Right Corner: \nSPHERE> Center point: \nSPHERE> Radius: "
                                      "\nCommand: "}));
  EXPECT_EQ(count(r.transcript, "*cancel* "), 0);
}

TEST(CommandLoop, TransparentCommandsChainAndCancel) {
  const KvxRun r = run("transparent_chain",
                       // PAN chosen at the zoom's first corner: the zoom is
                       // cancelled, PAN runs, then the sphere's question again.
                       "type SPHERE\nkey Enter\nwait \\nSPHERE> Center point: \n"
                       "type ZOOM\nkey Enter\nwait Upper/Left Corner: \n"
                       "type PAN\nkey Enter\nwait Set Base Point: \nclick 200 200\n"
                       "wait Set offset Point: \nclick 210 200\nwait \\nSPHERE> Center point: \n"
                       // Ctrl-C at the zoom's corner cancels the zoom only.
                       "type ZOOM\nkey Enter\nwait Upper/Left Corner: \nkey Ctrl-C\n"
                       "wait \\nSPHERE> Center point: \n"
                       // SELECT at the zoom's corner cancels both and runs.
                       "type ZOOM\nkey Enter\nwait Upper/Left Corner: \ntype SELECT\nkey Enter\n"
                       "wait \\nSelect an Object> \nkey Ctrl-C\nwait \\nCommand: \n");
  EXPECT_TRUE(in_order(r.transcript,
                       {"\nSPHERE> Center point: \nZOOMIN>> Upper/Left Corner: *cancel* \nPAN>> Set Base Point: "
                        "\nPAN>> Set offset Point: \nSPHERE> Center point: ",
                        "\nZOOMIN>> Upper/Left Corner: *cancel* \nSPHERE> Center point: ",
                        "\nZOOMIN>> Upper/Left Corner: *cancel* *cancel* \nSelect an Object> "}));
}

TEST(CommandLoop, ANewCommandAtAPromptCancelsTheRunningOne) {
  const KvxRun r = run("new_command_cancels",
                       "type SPHERE\nkey Enter\nwait \\nSPHERE> Center point: \n"
                       "type SELECT\nkey Enter\nwait \\nSelect an Object> \nkey Ctrl-C\nwait \\nCommand: \n");
  // The new command starts at once, without another "Command: ".
  EXPECT_TRUE(in_order(r.transcript, {"\nSPHERE> Center point: *cancel* \nSelect an Object> "}));
}

TEST(CommandLoop, EmptyAnswersRepeatTheLastCommand) {
  const KvxRun r = run("repeat_last",
                       "type SPHERE\nkey Enter\nwait \\nSPHERE> Center point: \nkey Ctrl-C\nwait \\nCommand: \n"
                       "key Space\nwait \\nSPHERE> Center point: \nkey Ctrl-C\nwait \\nCommand: \n"
                       "key Enter\nwait \\nSPHERE> Center point: \nkey Ctrl-C\nwait \\nCommand: \n"
                       "click 250 200 right\nwait \\nSPHERE> Center point: \nkey Ctrl-C\nwait \\nCommand: \n"
                       // A transparent command started at "Command: " is repeated too.
                       "type ZOOM\nkey Enter\nwait Upper/Left Corner: \nkey Ctrl-C\nwait \\nCommand: \n"
                       "key Space\nwait Upper/Left Corner: \nkey Ctrl-C\nwait \\nCommand: \n");
  EXPECT_EQ(count(r.transcript, "\nCommand: \nSPHERE> Center point: *cancel* "), 4);
  EXPECT_EQ(count(r.transcript, "\nCommand: \nZOOMIN>> Upper/Left Corner: *cancel* "), 2);
}

TEST(CommandLoop, EmptyAnswerIsTheDefaultOrRestartsTheCommand) {
  const KvxRun r = run("empty_answers",
                       // "X Length" and "Z Length" take an empty answer as their default.
                       "type CUBE\nkey Enter\nwait Lower left corner: \ntype 0,0,0\nkey Enter\n"
                       "wait Y Length: \ntype 2\nkey Enter\nwait X Length\nkey Enter\n"
                       "wait Z Length\nclick 250 200 right\nwait \\nCommand: \n"
                       // "Radius" treats it as at "Command: ": SPHERE starts again.
                       "type SPHERE\nkey Enter\nwait Center point: \nclick 250 200\nwait Radius: \n"
                       "key Enter\nwait Center point: \nkey Ctrl-C\nwait \\nCommand: \n");
  EXPECT_TRUE(in_order(r.transcript, {"\nCUBE> X Length <2.0000>: \nCUBE> Z Length <2.0000>: \nCommand: ",
                                      "\nSPHERE> Radius: *cancel* \nSPHERE> Center point: *cancel* \nCommand: "}));
}

TEST(CommandLoop, CtrlCCancelsACommandButNotTheCommandPrompt) {
  const KvxRun r = run("ctrl_c",
                       "key Ctrl-C\nkey Ctrl-C\n"
                       "type SPHERE\nkey Enter\nwait \\nSPHERE> Center point: \nkey Ctrl-C\nwait \\nCommand: \n"
                       "key Ctrl-C\nsleep 50\n");
  EXPECT_TRUE(in_order(r.transcript, {"\nCommand: \nSPHERE> Center point: *cancel* \nCommand: \nEXIT> "}));
  EXPECT_EQ(count(r.transcript, "*cancel* "), 1);
  EXPECT_EQ(count(r.transcript, "\nCommand: "), 2);
}

TEST(CommandLoop, TypedWordsAreKeywordsTextsOrCommandNames) {
  const std::string dir = make_program_dir("keywords");
  write_text_file(dir + "/SCENE/UNTITLED.POV", "old scene\n");
  const KvxRun r = run_kvx(dir, script("type EXPORTPOV\nkey Enter\nwait Overwrite <Yes,No>? (Y):\n"
                                       "type YE\nkey Enter\nwait \\nUnknown Command\n"
                                       "wait Overwrite <Yes,No>? (Y):\ntype y\nkey Enter\nwait \\nCommand: \n"
                                       "type exportpov\nkey Enter\nwait Overwrite <Yes,No>? (Y):\n"
                                       "type N\nkey Enter\nwait \\nCommand: \n"
                                       "type NOSUCH\nkey Enter\nwait \\nUnknown Command\n"));
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  const std::string ask = "\nEXPORTPOV> File already Exists! Overwrite <Yes,No>? (Y):";
  // "YE" is no keyword of "Y,N"; "y" is the first ("Yes"), "N" the second.
  EXPECT_TRUE(in_order(r.transcript,
                       {ask + "\nUnknown Command" + ask + "\nMaking <UNTITLED.POV>\nCommand: ",
                        ask + "\nExport aborted!\nCommand: ", "\nUnknown Command\nCommand: \nEXIT> "}));
  EXPECT_EQ(read_text_file(dir + "/SCENE/UNTITLED.POV").rfind("// This is a Persistence", 0), 0u);
}

TEST(CommandLoop, NumbersAreValuesOnlyWherePromptsTakeThem) {
  const KvxRun r = run("numbers",
                       // The centre takes points only: 12 is looked up as a command.
                       "type SPHERE\nkey Enter\nwait \\nSPHERE> Center point: \n"
                       "type 12\nkey Enter\nwait \\nUnknown Command\n"
                       // A relative point without a base point is malformed.
                       "type @1,1\nkey Enter\nwait \\nInvalid coordinates\n"
                       "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
                       "type 3,4\nkey Enter\nwait \\nSPHERE> Radius: \n"
                       // The radius takes values: 1e300 like any other.
                       "type 1e300\nkey Enter\nwait \\nCommand: \n");
  EXPECT_TRUE(in_order(r.transcript, {"\nSPHERE> Center point: \nUnknown Command\nSPHERE> Center point: "
                                      "\nInvalid coordinates\nSPHERE> Center point: \nSPHERE> Radius: "
                                      "\nCommand: "}));
  EXPECT_EQ(count(r.transcript, "*cancel* "), 0);
}

TEST(CommandLoop, InCommandCodesOnlyInsideACommand) {
  const KvxRun r = run("in_command_codes",
                       "type END\nkey Enter\nwait \\nCommand: \n"
                       "type .X\nkey Enter\nwait \\nCommand: \n"
                       "type SPHERE\nkey Enter\nwait \\nSPHERE> Center point: \n"
                       "type MID\nkey Enter\nwait (Mid point of) \n"
                       "type .XY\nkey Enter\nwait (X,Y point of) \nkey Ctrl-C\nwait \\nCommand: \n");
  EXPECT_TRUE(in_order(r.transcript, {"\nCommand: \nCommand: \nCommand: \nSPHERE> Center point: (Mid point of) "
                                      "\nSPHERE> Center point: (X,Y point of) \nSPHERE> Center point: *cancel* "}));
  EXPECT_EQ(count(r.transcript, "(End point of) "), 0);
  EXPECT_EQ(count(r.transcript, "(X point of) "), 0);
}

TEST(CommandLoop, FunctionKeysAndHotKeys) {
  // The start-up view has GRID and AXIS off, CENTER and TEXT on.
  const KvxRun r = run("function_keys",
                       "key F2\nwait ACTUAL\nkey F3\nwait POLAR\nkey F4\nwait RELATIVE\n"
                       "key F5\nwait GRID = \nkey F5\nwait GRID = \nkey F6\nwait CENTER = \n"
                       "key F7\nwait AXIS = \nkey F10\nwait TEXT = \nkey F1\nwait Free RAM\n"
                       // Ctrl-W is the hot key of ZOOM, here inside SELECT,
                       // where F9 may not switch SNAP.
                       "type SELECT\nkey Enter\nwait \\nSelect an Object> \nkey F9\nwait Select Mode\n"
                       "key Ctrl-W\nwait Upper/Left Corner: \nkey Ctrl-C\nwait \\nSelect an Object> \n"
                       "key Ctrl-C\nwait \\nCommand: \n");
  EXPECT_TRUE(in_order(r.transcript, {"\nCommand: \nSwitching to ACTUAL coordinates\nCommand: "
                                      "\nSwitching to POLAR coordinates\nCommand: "
                                      "\nSwitching to RELATIVE coordinates\nCommand: "
                                      "\nGRID = ON\nCommand: \nGRID = OFF\nCommand: \nCENTER = OFF\nCommand: "
                                      "\nAXIS = ON\nCommand: \nTEXT = OFF\nCommand: \nFree RAM: ",
                                      " bytes\nSelect an Object> Unable to set SNAP in Select Mode"
                                      "\nZOOMIN>> Upper/Left Corner: *cancel* \nSelect an Object> "}));
}

TEST(CommandLoop, AHotKeyLetterCannotBeTyped) {
  const std::string dir = make_program_dir("letter_hot_key");
  // "q" runs ZOOM wherever it is pressed, also inside a word.
  const std::string table = read_text_file(dir + "/SUPPORT/COMMAND.DAT");
  write_text_file(dir + "/SUPPORT/COMMAND.DAT", "COMMAND(ZOOM, 402, 113)\n" + table);
  const KvxRun r = run_kvx(dir, script("type SPHERE\nkey Enter\nwait Center point: \n"
                                       "type 1q\nwait Upper/Left Corner: \nkey Ctrl-C\nwait Center point: \n"
                                       "key Ctrl-C\nwait \\nCommand: \n"));
  EXPECT_EQ(r.exit_code, 0) << r.transcript;
  // The "1" typed before the hot key is gone with the redisplay of the prompt.
  EXPECT_TRUE(in_order(r.transcript, {"\nSPHERE> Center point: \nZOOMIN>> Upper/Left Corner: *cancel* "
                                      "\nSPHERE> Center point: *cancel* \nCommand: "}));
}

TEST(CommandLoop, AMainMenuItemReplacesTheRunningCommand) {
  // The bar shows while the mouse is on the top line; "File" opens at its
  // title and "Export POV" is its ninth item (16 pixels a row).
  const KvxRun r = run("main_menu",
                       "type SPHERE\nkey Enter\nwait Center point: \nmove 10 5\nclick 10 5\n"
                       "move 40 146\nclick 40 146\nwait Making\nwait \\nCommand: \n");
  EXPECT_TRUE(in_order(r.transcript, {"\nSPHERE> Center point: *cancel* \nMaking <UNTITLED.POV>\nCommand: "}));
}

TEST(CommandLoop, SideMenuRowsAnswerOrGiveCommands) {
  // SPHERE shows the point-entry page: END POINT is row 4, the NUMBER row
  // "0,0,0" row 16 and ZOOM WIN row 18 (16 pixels a row).
  const KvxRun r = run("side_menu",
                       "type SPHERE\nkey Enter\nwait Center point: \n"
                       "click 580 72\nwait (End point of) \nclick 580 264\nwait ENDpoint Not Found\n"
                       "click 580 264\nwait Radius: \nclick 580 296\nwait Upper/Left Corner: \n"
                       "key Ctrl-C\nwait Radius: \ntype 1\nkey Enter\nwait \\nCommand: \n");
  EXPECT_TRUE(in_order(r.transcript, {"\nSPHERE> Center point: (End point of) \nSPHERE> Center point: "
                                      "ENDpoint Not Found\nSPHERE> Center point: \nSPHERE> Radius: "
                                      "\nZOOMIN>> Upper/Left Corner: *cancel* \nSPHERE> Radius: \nCommand: "}));
}

TEST(CommandLoop, ACancelledCommandDeselectsWhenTheSettingSaysSo) {
  // The work file of the cubes scenario: four visible cubes; its stored
  // setting deselect_after_edit (the 21st, at byte 3043) is patched.
  for (int setting : {1, 0}) {
    SCOPED_TRACE(setting);
    const std::string dir = make_program_dir("deselect_after_cancel_" + std::to_string(setting));
    const std::string path = dir + "/WORK/CUBES.KVX";
    const std::string writer = "python3 '" + std::string(KVX_SOURCE_DIR) + "/tests/model/workfile_writer.py' cubes '" +
                               path + "' > /dev/null";
    ASSERT_EQ(std::system(writer.c_str()), 0);
    std::string file = read_text_file(path);
    ASSERT_GT(file.size(), 3047u);
    file.replace(3043, 4, std::string{static_cast<char>(setting), 0, 0, 0});
    write_text_file(path, file);
    const KvxRun r = run_kvx(dir, script("type SELWINDOW\nkey Enter\nwait <Cancel>: \ntype -1,-1,0\nkey Enter\n"
                                         "wait <Cancle>: \ntype 7,5,0\nkey Enter\nwait Total: 4> \n"
                                         "type SPHERE\nkey Enter\nwait Center point: \nkey Ctrl-C\n"
                                         "wait \\nCommand: \ntype SELECT\nkey Enter\nwait Select an Object> \n"
                                         "key Ctrl-C\nwait \\nCommand: \n"),
                             {"CUBES.KVX"});
    EXPECT_EQ(r.exit_code, 0) << r.transcript;
    EXPECT_TRUE(in_order(r.transcript, {"\nSPHERE> Center point: *cancel* \nCommand: \nSelect an Object> ",
                                        setting ? "Status <Found: 0, Total: 0> " : "Status <Found: 0, Total: 4> "}));
  }
}

TEST(CommandLoop, EndAndMidSnapsOnADrawnEdge) {
  const std::string dir = make_program_dir("object_snaps");
  // A flat box whose front edge runs from (0, 0, 0) to (4, 0, 0); the snaps
  // are given a typed point on that edge, nearer its right end (the small
  // first sphere stays clear of it).
  const KvxRun r = run_kvx(dir, script("type CUBE\nkey Enter\nwait Lower left corner: \ntype 0,0,0\nkey Enter\n"
                                       "wait Y Length: \ntype 2\nkey Enter\nwait X Length\ntype 4\nkey Enter\n"
                                       "wait Z Length\ntype 0\nkey Enter\nwait \\nCommand: \n"
                                       "type SPHERE\nkey Enter\nwait Center point: \ntype END\nkey Enter\n"
                                       "wait (End point of) \ntype 3,0,0\nkey Enter\nwait Radius: \n"
                                       "type 0.25\nkey Enter\nwait \\nCommand: \n"
                                       "type SPHERE\nkey Enter\nwait Center point: \ntype MID\nkey Enter\n"
                                       "wait (Mid point of) \ntype 3,0,0\nkey Enter\nwait Radius: \n"
                                       "type 0.5\nkey Enter\nwait \\nCommand: \n"
                                       // Nothing under the point: the question stays open.
                                       "type SPHERE\nkey Enter\nwait Center point: \ntype END\nkey Enter\n"
                                       "wait (End point of) \ntype 2,5,0\nkey Enter\nwait ENDpoint Not Found\n"
                                       "key Ctrl-C\nwait \\nCommand: \n"
                                       "type EXPORTPOV\nkey Enter\nwait Making\nwait \\nCommand: \n"));
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  const std::string pov = read_text_file(dir + "/SCENE/UNTITLED.POV");
  EXPECT_TRUE(in_order(pov, {"Sphere = sphere", ">, 0.5", "translate <2, 0, 0>"})) << pov;
  EXPECT_TRUE(in_order(pov, {"Sphere = sphere", ">, 0.25 ", "translate <4, 0, 0>"})) << pov;
}

// A typed answer that is used up without answering the question (a refused
// point, one step of a point filter, a side-menu row that is refused) leaves
// an empty input line: the next answer is read on its own, not appended.
TEST(CommandLoop, AnAnswerThatIsNotTakenLeavesAnEmptyInputLine) {
  const std::string dir = make_program_dir("refused_point");
  const KvxRun r = run_kvx(
      dir, script("type SPOTLIGHT\nkey Enter\nwait SPOTLIGHT> Center point: \n"
                  "type .X\nkey Enter\nwait (X point of) \ntype 1,2,3\nkey Enter\nwait (need Y,Z) \n"
                  "type 7,8,9\nkey Enter\nwait Look at point: \ntype 0,0,0\nkey Enter\n"
                  "wait Set Radius <35>: \ntype 1,1,1\nkey Enter\nwait Can't Accept a Point\n"
                  "type 2\nkey Enter\nwait Set Falloff <7.0000>: \nkey Enter\nwait \\nCommand: \n"
                  // The point-entry page's NUMBER row "0,0,0" (row 16) at the radius.
                  "type SPOTLIGHT\nkey Enter\nwait SPOTLIGHT> Center point: \ntype 3,3,3\nkey Enter\n"
                  "wait Look at point: \ntype 0,0,0\nkey Enter\nwait Set Radius <35>: \n"
                  "click 580 264\nwait Can't Accept a Point\n"
                  "type 4\nkey Enter\nwait Set Falloff <9.0000>: \nkey Enter\nwait \\nCommand: \n"
                  "type EXPORTPOV\nkey Enter\nwait Making <UNTITLED.POV>\n"));
  ASSERT_EQ(r.exit_code, 0) << r.transcript;
  const std::string radius = "\nSPOTLIGHT> Set Radius <35>: ";
  EXPECT_TRUE(in_order(r.transcript, {"\nSPOTLIGHT> Center point: (X point of) \nSPOTLIGHT> Center point: "
                                      "(need Y,Z) \nSPOTLIGHT> Look at point: " + radius +
                                          "Can't Accept a Point" + radius + "\nSPOTLIGHT> Set Falloff <7.0000>: ",
                                      radius + "Can't Accept a Point" + radius +
                                          "\nSPOTLIGHT> Set Falloff <9.0000>: "}));
  EXPECT_EQ(count(r.transcript, "Can't Accept a Point"), 2);
  const std::string pov = read_text_file(dir + "/SCENE/UNTITLED.POV");
  // Newest first: the second light, then the filtered centre (1, 8, 9).
  EXPECT_TRUE(in_order(pov, {"<3.0000, 3.0000, 3.0000>", "radius 4.0000", "falloff 9.0000",
                             "<1.0000, 8.0000, 9.0000>", "radius 2.0000", "falloff 7.0000"}))
      << pov;
}

}  // namespace
