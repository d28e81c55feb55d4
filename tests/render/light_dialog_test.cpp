// EDITLGHT.DLG driven by a headless script. The dialog needs a script of its
// own from the start of the process, so the test runs itself again as a
// child with that script and the result of the child is the test's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "modelling/light_commands.h"
#include "render_fixture.h"
#include "support/kvx_harness.h"

using namespace render_test;

namespace {

const char kChildFlag[] = "KVX_RENDER_DIALOG_CHILD";

// Centre pixel of cell (x, y) of EDITLGHT.DLG (60 x 20 cells) on the
// 640 x 480 headless screen.
std::string cell(int x, int y) {
  int left = (79 + 1) / 2 - 60 / 2 - 1;
  int top = (29 + 1) / 2 - 20 / 2 - 1;
  return std::to_string((left + x) * 8 + 4) + " " + std::to_string((top + y) * 16 + 8);
}

std::string edit(int x, int y, const std::string& text) {
  return "click " + cell(x, y) + "\nsleep 30\ntype " + text + "\nkey Enter\nsleep 30\n";
}

const std::string kOk = "click " + cell(15, 18) + "\nsleep 30\n";

// One dialog run per line of the table below, in that order.
std::string dialog_script() {
  std::string s;
  s += edit(15, 15, "0") + kOk;                           // tightness 0 -> 1
  s += edit(15, 15, "250") + kOk;                         // 250 -> 100
  s += edit(15, 15, "-5") + kOk;                          // -5 -> 5
  s += edit(32, 15, "50") + kOk;                          // radius 50 lifts falloff 40
  s += edit(51, 15, "10") + kOk;                          // falloff below radius -> radius
  s += edit(32, 15, "380") + kOk;                         // radius 380 -> 20
  s += edit(15, 11, "-3") + edit(42, 13, "-7") + kOk;     // |height|, |n2|
  s += "click " + cell(2, 3) + "\nsleep 30\n" + kOk;      // area flag on
  s += edit(15, 15, "42") + "key Ctrl-C\nsleep 30\n";     // cancelled: unchanged
  return s;
}

void run_child_dialogs() {
  std::string root = test_dir("child_");
  start_render_environment(root);
  copy_file_to(KVX_SOURCE_DIR "/support/EDITLGHT.DLG", root + "/SUPPORT/EDITLGHT.DLG");
  LIGHT_RECORD r;
  init_light_record(r);
  r.flags = LIGHT_SPOT;
  struct STEP {
    int result;
    int tightness;
    double radius, falloff;
  };
  const STEP steps[] = {{1, 1, 35, 40},  {1, 100, 35, 40}, {1, 5, 35, 40},
                        {1, 5, 50, 50},  {1, 5, 50, 50},   {1, 5, 20, 50}};
  for (const STEP& s : steps) {
    EXPECT_EQ(run_light_dialog(r), s.result);
    EXPECT_EQ(r.tightness, s.tightness);
    EXPECT_EQ(r.radius, s.radius);
    EXPECT_EQ(r.falloff, s.falloff);
  }
  EXPECT_EQ(run_light_dialog(r), 1);
  EXPECT_EQ(r.area_height, 3.0);
  EXPECT_EQ(r.area_n2, 7);
  EXPECT_EQ(r.flags, LIGHT_SPOT);
  EXPECT_EQ(run_light_dialog(r), 1);
  EXPECT_EQ(r.flags, LIGHT_SPOT | LIGHT_AREA);
  EXPECT_EQ(run_light_dialog(r), 0);
  EXPECT_EQ(r.tightness, 5);
  stop_render_environment();
}

TEST(LightDialog, NumberRulesOkAndCancel) {
  if (std::getenv(kChildFlag)) {
    run_child_dialogs();
    return;
  }
  std::string dir = test_dir("parent_");
  ensure_dir(dir);
  std::string script = dir + "/dialog.script";
  write_text_file(script, dialog_script());
  setenv(kChildFlag, "1", 1);
  std::string saved_script = std::getenv("KVX_SCRIPT") ? std::getenv("KVX_SCRIPT") : "";
  setenv("KVX_SCRIPT", script.c_str(), 1);
  setenv("KVX_WATCHDOG", "60", 1);
  int rc = dos_spawn(host_path_to_dos("/proc/self/exe"), {"--gtest_filter=LightDialog.NumberRulesOkAndCancel"});
  unsetenv(kChildFlag);
  setenv("KVX_WATCHDOG", "0", 1);
  if (saved_script.empty())
    unsetenv("KVX_SCRIPT");
  else
    setenv("KVX_SCRIPT", saved_script.c_str(), 1);
  EXPECT_EQ(rc, 0) << "the child run of the dialogs failed (its output is above)";
}

}  // namespace
