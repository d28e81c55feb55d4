// The menus, the choosers and the about box as a user meets them: the real
// kvx, headless, driven by mouse clicks; checked on its transcript and its
// screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kvx_harness.h"
#include "script_steps.h"

namespace {

const std::string kGolden = std::string(KVX_SOURCE_DIR) + "/tests/shell/golden";

// F2 twice scrolls the start messages (which name the directory) away.
const char* kStart =
    "wait \\nCommand: \nkey F2\nwait coordinates\\nCommand: \nkey F2\nwait coordinates\\nCommand: \n";
const char* kExit = "type EXIT\nkey Enter\nwait Save changes\nkey Enter\n";

using script_steps::in_order;

void expect_golden(const KvxRun& r, const std::string& shot, const std::string& golden) {
  std::string message;
  EXPECT_TRUE(compare_golden_png(r.program_dir + "/" + shot, kGolden + "/" + golden, &message)) << message;
}

// Bar titles: " File " x 0..47, " Surfaces " 96..175, " Help " 408..455; pull-down
// items from y 16, one a 16-pixel line.
TEST(MenusProgram, PullDownRunsTheChosenCommand) {
  const std::string dir = make_program_dir("menus_pulldown");
  const KvxRun r = run_kvx(dir, std::string(kStart) +
                                    "click 20 8\nmove 40 104\nshot pulldown.png\n"  // File, over Clear
                                    "click 40 104\nwait CLEAR> Are you Sure\nkey Enter\nwait \\nCommand: \n"
                                    // a click on the open title closes it; nothing runs
                                    "click 20 8\nclick 20 8\nmove 40 104\nclick 40 104\n"
                                    "sleep 100\n" +
                                    kExit);
  EXPECT_EQ(r.exit_code, 0) << r.errors;
  EXPECT_TRUE(in_order(r.transcript, {"coordinates\nCommand: \nCLEAR> Are you Sure you want to start from "
                                      "scratch? <Y/N> <N>: \nCommand: \nEXIT> Save changes"}));
  EXPECT_EQ(r.transcript.find("CLEAR>", r.transcript.find("CLEAR>") + 1), std::string::npos);
  expect_golden(r, "pulldown.png", "pulldown_file.png");
}

// The about box from the Help menu; Ctrl-C leaves it open (the screen does
// not change), only its OK button closes it.
TEST(MenusProgram, AboutBoxClosesOnlyOnItsButton) {
  const std::string dir = make_program_dir("menus_about");
  const KvxRun r = run_kvx(dir, std::string(kStart) +
                                    "click 430 8\nclick 440 24\nshot about.png\n"
                                    "key Ctrl-C\nclick 200 200\nshot about_still.png\n"
                                    "move 440 24\nshot about_again.png\n"
                                    "click 310 295\nwait \\nCommand: \n" +
                                    kExit);
  EXPECT_EQ(r.exit_code, 0) << r.errors;
  EXPECT_EQ(r.transcript.find("*cancel*"), std::string::npos) << r.transcript;
  expect_golden(r, "about.png", "about_box.png");
  expect_golden(r, "about_again.png", "about_box.png");
}

// Side menu: a MENU row shows its page, a COMMAND row runs its command, the
// title row cancels it and brings page 1000 back, a KEYWORD row answers.
// Rows are 16 pixels high from the top; the column starts at x 553.
TEST(MenusProgram, SideMenuRowsRunCommandsAndAnswer) {
  const std::string dir = make_program_dir("menus_side");
  const KvxRun r = run_kvx(dir, std::string(kStart) +
                                    "click 580 56\nshot side.png\n"            // FILE -> page 1100
                                    "click 580 136\nwait CLEAR> Are you Sure\n"  // CLEAR
                                    "click 580 8\nwait *cancel* \n"              // title row
                                    "shot side_main.png\n"
                                    // EXIT shows page 1512; its NO row answers the question
                                    "type EXIT\nkey Enter\nwait Save changes\nclick 580 88\n");
  EXPECT_EQ(r.exit_code, 0) << r.errors;
  EXPECT_TRUE(in_order(r.transcript, {"coordinates\nCommand: \nCLEAR> Are you Sure", "*cancel* \nCommand: ",
                                      "EXIT> Save changes to <UNTITLED>? <Yes,No> <N>: "}));
  EXPECT_EQ(r.transcript.find("Saving"), std::string::npos);
  expect_golden(r, "side.png", "side_menu_file.png");
}

// Chooser dialogs from the menus: cancelling the layout chooser counts as a
// cancelled command; a dialog file that cannot be read is reported. Layout
// boxes: row 11 (y 176..191) and row 18 (y 288..303), cells 4, 21, 38, 55;
// Cancel at cells 61..68 of row 18.
TEST(MenusProgram, ChoosersCancelAndReportAMissingFile) {
  const std::string dir = make_program_dir("menus_choosers");
  // ABOUT.DLG with an item before its CAPTION: load_dialog gives 2.
  write_text_file(dir + "/SUPPORT/ABOUT.DLG", "BUTTON(OK, 1, 1, 1)\nCAPTION(40, 10)\n");
  const KvxRun r = run_kvx(dir, std::string(kStart) +
                                    "type VIEWPORT\nkey Enter\nsleep 200\nmove 172 295\nsleep 100\nshot viewport.png\nclick 500 295\n"
                                    "wait *cancel* \n"
                                    "click 120 8\nclick 130 24\nkey Ctrl-C\nwait *cancel* \n"
                                    "type ABOUT\nkey Enter\nwait Out of Memory!\n" +
                                    kExit);
  EXPECT_EQ(r.exit_code, 0) << r.errors;
  EXPECT_TRUE(in_order(r.transcript, {"*cancel* \nCommand: ", "*cancel* \nCommand: ",
                                      "Can't find ABOUT.DLG, or Out of Memory!*cancel* "}));
  // The layout chooser with its pictures, the mouse over the quadrants' box.
  expect_golden(r, "viewport.png", "viewport_chooser.png");
}

// A damaged ABOUT.DLG whose button of value 1 cannot be clicked (none: an
// empty file, one cut short, the button with another value; an empty button;
// one off the screen; one under a button listed before it) would hold every
// key and click: Ctrl-C then closes the box, and the program goes on to EXIT.
TEST(MenusProgram, DamagedAboutBoxClosesOnCtrlC) {
  const char* const damaged[] = {"", "CAPTION(46, 11)\nTEXT(\"KVX  version 2.0A\", 14, 1)\nBUTT",
                                 "CAPTION(46, 11)\nBUTTON(\" OK \", 21, 9, 2)\n",
                                 "CAPTION(46, 11)\nBUTTON(\"\", 21, 9, 1)\n",
                                 "CAPTION(46, 11)\nBUTTON(\" OK \", 200, 200, 1)\n",
                                 "CAPTION(46, 11)\nBUTTON(\" OK \", -60, 9, 1)\n",
                                 "CAPTION(46, 11)\nBUTTON(\"XXXXXX\", 20, 9, 2)\nBUTTON(\" OK \", 21, 9, 1)\n"};
  int n = 0;
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    const std::string dir = make_program_dir("menus_about_damaged" + std::to_string(++n));
    write_text_file(dir + "/SUPPORT/ABOUT.DLG", text);
    const KvxRun r = run_kvx(dir, std::string(kStart) + "type ABOUT\nkey Enter\nsleep 100\nclick 310 295\n"
                                                        "type x\nkey Ctrl-C\nwait \\nCommand: \n" + kExit,
                             {}, 20);
    EXPECT_EQ(r.exit_code, 0) << r.transcript << r.errors;
    EXPECT_TRUE(in_order(r.transcript, {"coordinates\nCommand: ", "\nCommand: ", "EXIT> Save changes"}));
    EXPECT_EQ(r.transcript.find("*cancel*"), std::string::npos) << r.transcript;
  }
}

// Closing the window while a dialog is open ends the dialog as its cancel
// would, then EXIT asks its question: the about box (whatever its OK), the
// browser, and the browser with its mask being edited. A model read from
// A.KVX, changed in LAYERS.DLG, is saved by the answer Y.
TEST(MenusProgram, ClosingTheWindowEndsAnyDialogAndRunsExit) {
  const struct {
    const char* name;
    const char* about;   // ABOUT.DLG, or null for the one installed
    const char* dialog;  // opens the dialog
  } cases[] = {
      {"about", nullptr, "type ABOUT\nkey Enter\nsleep 100\n"},
      {"about_off_screen", "CAPTION(46, 11)\nBUTTON(\" OK \", 200, 200, 1)\n", "type ABOUT\nkey Enter\nsleep 100\n"},
      {"about_in_a_prompt", nullptr, "type SPHERE\nkey Enter\nwait Center point\ntype ABOUT\nkey Enter\nsleep 100\n"},
      {"browser", nullptr, "type OPEN\nkey Enter\nsleep 200\n"},
      {"browser_mask", nullptr, "type OPEN\nkey Enter\nsleep 200\nclick 270 120\ntype AB\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = make_program_dir(std::string("menus_close_") + c.name);
    if (c.about) write_text_file(dir + "/SUPPORT/ABOUT.DLG", c.about);
    ASSERT_EQ(std::system(("python3 '" + std::string(KVX_SOURCE_DIR) + "/tests/model/workfile_writer.py' cubes '" +
                           dir + "/WORK/A.KVX' > /dev/null").c_str()),
              0);
    // A fourth layer: the model differs from A.KVX.
    const std::string add_layer = "type LAYERS\nkey Enter\nsleep 200\nclick 200 312\ntype EXTRA\nkey Enter\nclick 24 360\n";
    const KvxRun r = run_kvx(dir, std::string(kStart) + add_layer + "wait \\nCommand: \n" + c.dialog + "close\n" +
                                      "wait EXIT> Save changes to <A>? <Yes,No> <N>: \ntype Y\nkey Enter\n",
                             {"A.KVX"}, 30);
    EXPECT_EQ(r.exit_code, 0) << r.transcript << r.errors;
    EXPECT_TRUE(in_order(r.transcript, {"EXIT> Save changes to <A>?", "Saving <A>..."})) << r.transcript;
    const std::string a = read_text_file(dir + "/WORK/A.KVX");
    ASSERT_GE(a.size(), 3067u);
    EXPECT_EQ(static_cast<unsigned char>(a[3063]), 4u) << "the model with its fourth layer was saved";
  }
}

}  // namespace
