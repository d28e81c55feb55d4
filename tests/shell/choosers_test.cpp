// The surface and layout choosers over the shipped COMPLEX.DLG and
// VIEWPORT.DLG, clicked through the headless host's input script.
#include "shell/choosers.h"

#include <gtest/gtest.h>

#include "headless_screen.h"
#include "shell/command_loop.h"

namespace {

using namespace headless_screen;

class Choosers : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    const std::string support = dos_path(std::string(KVX_SOURCE_DIR) + "/support");
    copy_text(support_dir, static_cast<int>(sizeof support_dir), support.c_str());
  }
};

// COMPLEX.DLG: frame at cells (21, 7); buttons 1 to 5 at cell 25 of rows
// 10, 12, ... 18; Cancel at cell 35 of row 20. VIEWPORT.DLG: frame at
// (3, 6); the boxes of layouts 1 to 4 at cells 4, 21, 38, 55 of row 11, of
// layouts 5 to 7 at the same cells of row 18; Cancel at cell 61 of row 18.
TEST_F(Choosers, ComplexQueuesTheChosenSurfaceCommand) {
  auto body = [&] {
    pending_command = 99;
    EXPECT_EQ(cmd_complex(), 1);
    EXPECT_EQ(pending_command, 216);  // the third button: EXTRUDE
    EXPECT_EQ(choose_complex_dialog(), 1);
    EXPECT_EQ(pending_command, 218);
    pending_command = 0;
    EXPECT_EQ(cmd_complex(), 0);  // Cancel
    EXPECT_EQ(pending_command, 0);
    EXPECT_EQ(cmd_complex(), 0);  // Ctrl-C
  };
  EXPECT_CHILD_PASSES("click 220 230\nclick 220 294\nclick 290 326\nkey Ctrl-C\n" +
                          std::string(kNoInput),
                      body);
}

TEST_F(Choosers, LayoutChooserGivesTheLayoutOrNothing) {
  auto body = [&] {
    EXPECT_EQ(choose_layout_dialog(), 6);
    EXPECT_EQ(choose_layout_dialog(), 1);
    EXPECT_EQ(choose_layout_dialog(), 0);  // Cancel
    EXPECT_EQ(cmd_viewport(), 0);          // Ctrl-C: counts as cancelled
  };
  EXPECT_CHILD_PASSES(
      // clicks on the frame, on a picture and on a label choose nothing
      "click 172 295\nclick 100 110\nclick 230 300\nclick 60 185\nclick 36 183\n"
      "click 500 295\nkey Ctrl-C\n" +
          std::string(kNoInput),
      body);
}

TEST_F(Choosers, MissingFileIsReportedAndCancels) {
  auto body = [&] {
    copy_text(support_dir, static_cast<int>(sizeof support_dir), dos_path(dir_.string()).c_str());
    pending_command = 7;
    EXPECT_EQ(cmd_complex(), 0);
    EXPECT_EQ(pending_command, 0);
    EXPECT_EQ(choose_layout_dialog(), 0);
    EXPECT_EQ(cmd_about(), 0);
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

}  // namespace
