// The light and render commands in the real program, run headless: what the
// user types, what the program writes and shows, and that it comes back
// after the ray tracer with the work file loaded again.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "render/pov_writer.h"
#include "render_fixture.h"
#include "shell/layouts.h"
#include "support/kvx_harness.h"
#include "support/script_steps.h"

using namespace render_test;

namespace {

// A work file SCENE1.KVX with one sphere, written by the program's own saver
// with the views set up as at start; `adjust` changes the render options.
void write_sphere_work_file(const std::string& program, void (*adjust)(RENDER_OPTIONS&) = nullptr) {
  start_render_environment(test_dir("work_writer_"));
  current_view.UP = VEC3{0.0, 1.0, 0.0};
  set_camera(current_view, VEC3{0.0, 4.0, -10.0}, VEC3{0.0, 0.0, 0.0});
  set_fov(current_view, 45.0);
  set_view_type(current_view, VIEW_FRONT);
  set_viewport_layout(1);
  add_layer("0", LAYER_ON | LAYER_CSG_UNION);
  std::snprintf(layer_table[0].texture, sizeof layer_table[0].texture, "Jade");
  PRIMITIVE_RECORD s = primitive(PRIM_SPHERE, VEC3{});
  s.radius1 = 2.0;
  add_primitive(s);
  set_default_render_options(render_options);
  render_options.width = 80;
  render_options.height = 60;
  if (adjust) adjust(render_options);
  std::string path = host_path_to_dos((program + "/WORK/SCENE1.KVX").c_str());
  ASSERT_EQ(save_work_file(path.c_str()), 1);
  stop_render_environment();
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(RenderProgram, PointLightRenderAndBack) {
  std::string dir = make_program_dir("render_round_trip");
  write_sphere_work_file(dir);
  KvxRun run = run_kvx_rendering(dir,
                       "wait File Loaded!\nwait Command: \n"
                       "type POINTLIGHT\nkey Enter\n"
                       "type 5,10,-10\nkey Enter\n"
                       "type RENDER\nkey Enter\n"
                       "wait File Loaded!\nwait Command: \n"
                       "type EXIT\nkey Enter\n"
                       "key Enter\n",
                       {"SCENE1.KVX"}, 120);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(count(run.transcript, "<SCENE1> File Loaded!"), 2u) << run.transcript;
  EXPECT_NE(run.transcript.find("Making <SCENE1.POV>"), std::string::npos) << run.transcript;
  std::string scene = read_file(dir + "/SCENE/SCENE1.POV");
  EXPECT_NE(scene.find("light_source { // LAYER: 0\n    <5.0000, 10.0000, -10.0000>"), std::string::npos)
      << scene;
  IMAGE_INFO image = read_ppm(dir + "/SCENE/SCENE1.RAW");
  ASSERT_TRUE(image.ok) << run.console << run.errors;
  EXPECT_EQ(image.width, 80);
  EXPECT_EQ(image.height, 60);
  EXPECT_GT(image.distinct, 10);
}

// A program directory prepared where the path holds a blank and a ")": the
// program starts there and renders; RENDER again after the model changed
// leaves the new picture under the option file's name.
TEST(RenderProgram, RenderAgainFromADirectoryWithABlankAndAParenthesis) {
  const std::string dir = make_program_dir_at(KVX_SCRATCH_DIR "/testdirs/My Models (x)/render_again");
  write_sphere_work_file(dir);
  auto light_and_render = [&](const std::string& light) {
    return run_kvx_rendering(dir,
                             "wait File Loaded!\nwait Command: \n"
                             "type POINTLIGHT\nkey Enter\ntype " + light + "\nkey Enter\n"
                             "type RENDER\nkey Enter\n"
                             "wait File Loaded!\nwait Command: \n"
                             "type EXIT\nkey Enter\nkey Enter\n",
                             {"SCENE1.KVX"}, 120);
  };
  const std::string image = dir + "/SCENE/SCENE1.RAW";
  KvxRun first = light_and_render("5,10,-10");
  ASSERT_EQ(first.exit_code, 0) << first.transcript << first.errors;
  EXPECT_EQ(count(first.transcript, "<SCENE1> File Loaded!"), 2u) << first.transcript;
  ASSERT_TRUE(read_ppm(image).ok) << first.errors;
  const std::string first_picture = read_file(image);

  KvxRun second = light_and_render("-5,10,-10");
  ASSERT_EQ(second.exit_code, 0) << second.transcript << second.errors;
  EXPECT_NE(read_file(dir + "/SCENE/SCENE1.POV").find("<-5.0000, 10.0000, -10.0000>"), std::string::npos);
  IMAGE_INFO again = read_ppm(image);
  ASSERT_TRUE(again.ok) << second.errors;
  EXPECT_EQ(again.width, 80);
  EXPECT_GT(again.distinct, 10);
  EXPECT_NE(read_file(image), first_picture) << "the second light is in the picture";
  EXPECT_FALSE(std::filesystem::exists(image + ".ppm")) << "nothing is left under POV-Ray's own name";
}

// Without POV-Ray's include files the render fails; the run is ended at
// once (not by the watchdog) and the failure names POV-Ray's first error.
// The include files are made unreachable for this run only: KVX.INI names a
// missing include directory and POV-Ray reads an empty povray.ini.
TEST(RenderProgram, AFailedRenderIsReportedAtOnceWithPovRaysFirstError) {
  const std::string dir = make_program_dir("render_failure_named_at_once_from_a_long_directory_name");
  write_sphere_work_file(dir);
  std::string ini = read_file(dir + "/KVX.INI");
  const std::string lib = "LIB_DIR(\"/usr/share/povray-3.7/include\")";
  const size_t at = ini.find(lib);
  ASSERT_NE(at, std::string::npos) << ini;
  ini.replace(at, lib.size(), ini_directory_line("LIB_DIR", dir + "/NO_INCLUDE"));
  write_text_file(dir + "/KVX.INI", ini);
  write_text_file(dir + "/empty.ini", "");
  setenv("POVINI", (dir + "/empty.ini").c_str(), 1);
  KvxRun run;
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    run = run_kvx_rendering(dir, "wait File Loaded!\nwait Command: \ntype RENDER\nkey Enter\nwait File Loaded!\n",
                            {"SCENE1.KVX"}, 120);
  }
  unsetenv("POVINI");
  EXPECT_TRUE(run.ray_tracer_failed) << run.transcript;
  EXPECT_NE(run.exit_code, KVX_EXIT_WATCHDOG);
  ASSERT_EQ(failures.size(), 1);
  const std::string message = failures.GetTestPartResult(0).message();
  // POV-Ray wraps the line inside the long path; the message has it whole.
  EXPECT_TRUE(script_steps::in_order(
      message, {"File '" + dir + "/SCENE/SCENE1.POV' line ", ": Parse Error: Cannot open include file "}));
}

// An unnamed model: RENDER goes through SAVE AS; cancelled, nothing is
// freed, no ray tracer runs and the model is still there.
TEST(RenderProgram, CancelledSaveAsStopsTheRender) {
  std::string dir = make_program_dir("render_unsaved");
  KvxRun run = run_kvx(dir,
                       "type POINTLIGHT\nkey Enter\n"
                       "type 1,2,3\nkey Enter\n"
                       "type RENDER\nkey Enter\n"
                       "sleep 200\n"
                       "key Ctrl-C\n"
                       "wait render stopped\n"
                       "type EXPORTPOV\nkey Enter\n"
                       "wait Making\n"
                       "type EXIT\nkey Enter\n"
                       "key Enter\n");
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(count(run.transcript, "File Loaded!"), 0u) << run.transcript;
  EXPECT_FALSE(std::filesystem::exists(dir + "/SCENE/UNTITLED.CML")) << "no option file, no render";
  std::string scene = read_file(dir + "/SCENE/UNTITLED.POV");
  EXPECT_NE(scene.find("<1.0000, 2.0000, 3.0000>"), std::string::npos) << "the light is still there\n" << scene;
}

// The light commands' prompts and answers, checked in the scene they write.
TEST(RenderProgram, LightCommandsAnswers) {
  std::string dir = make_program_dir("light_commands");
  KvxRun run = run_kvx(dir,
                       "type SPOTLIGHT\nkey Enter\n"
                       "type 0,5,0\nkey Enter\n"
                       "type 0,0,0\nkey Enter\n"
                       "type 380\nkey Enter\n"
                       "key Enter\n"
                       "type SPOTLIGHT\nkey Enter\n"
                       "type 1,5,0\nkey Enter\n"
                       "type 1,0,0\nkey Enter\n"
                       "key Enter\n"
                       "wait <40.0000>\n"
                       "type 10\nkey Enter\n"
                       "type AREALIGHT\nkey Enter\n"
                       "type 0,0,0\nkey Enter\n"
                       "type 10,0,0\nkey Enter\n"
                       "type 1\nkey Enter\n"
                       "type 2\nkey Enter\n"
                       "type EXPORTPOV\nkey Enter\n"
                       "wait Making\n"
                       "shot lights.png\n"
                       "type EXIT\nkey Enter\n"
                       "key Enter\n");
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_NE(run.transcript.find("\nSPOTLIGHT> Set Falloff <40.0000>: "), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("\nSPOTLIGHT> Set Falloff <25.0000>: "), std::string::npos) << run.transcript;
  std::string scene = read_file(dir + "/SCENE/UNTITLED.POV");
  // Radius 380 becomes 20, the empty falloff 25.
  EXPECT_NE(scene.find("point_at <0.0000, 0.0000, 0.0000>\n    radius 20.0000\n    falloff 25.0000"),
            std::string::npos)
      << scene;
  // Falloff 10 below the radius 35 becomes 35.
  EXPECT_NE(scene.find("radius 35.0000\n    falloff 35.0000\n    tightness 10"), std::string::npos) << scene;
  EXPECT_NE(scene.find("\n    <0.0000, 0.0000, 0.0000>\n    color rgb<1.0000, 1.0000, 1.0000>\n\n"
                       "    area_light <0.0000, -1.0000, 1.0000>, <0.0000, 2.0000, 0.5000>, 4, 4\n"
                       "    adaptive 1\n}"),
            std::string::npos)
      << scene;
  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/lights.png", KVX_SOURCE_DIR "/tests/render/golden/lights.png", &message))
      << message;
}

}  // namespace

namespace {

// Centre pixel of dialog cell (x, y) of a dialog of the given size, on the
// 640 x 480 headless screen (cells 8 x 16, 79 columns, 29 rows).
std::string cell(int width, int height, int x, int y) {
  int left = (79 + 1) / 2 - width / 2 - 1;
  int top = (29 + 1) / 2 - height / 2 - 1;
  return std::to_string((left + x) * 8 + 4) + " " + std::to_string((top + y) * 16 + 8);
}

std::string typed_into(int width, int height, int x, int y, const std::string& text) {
  return "click " + cell(width, height, x, y) + "\nsleep 50\ntype " + text + "\nkey Enter\nsleep 50\n";
}

// OPTIONS.DLG: the clamping rules, the pickers, and Ctrl-C keeping what was
// changed (the command then prints the cancel mark).
TEST(RenderProgram, OptionsDialogRulesAndCancel) {
  std::string dir = make_program_dir("options_dialog");
  const int W = 62, H = 20;
  std::string script = "type OPTIONS\nkey Enter\nsleep 100\n";
  script += "click " + cell(W, H, 2, 5) + "\nsleep 50\n";  // partial render on
  script += "click " + cell(W, H, 2, 7) + "\nsleep 50\n";  // antialias on
  script += typed_into(W, H, 41, 6, "-800");                // width
  script += typed_into(W, H, 41, 7, "40000");               // height
  script += typed_into(W, H, 41, 9, "99999");               // end row
  script += typed_into(W, H, 41, 13, "-2");                 // antialias depth
  script += typed_into(W, H, 41, 14, "2");                  // jitter
  script += typed_into(W, H, 41, 15, "-5");                 // threshold
  script += "click " + cell(W, H, 41, 4) + "\nsleep 100\nkey Ctrl-C\nsleep 100\n";  // display: cancelled
  script += "click " + cell(W, H, 41, 3) + "\nsleep 100\n";                         // palette picker
  script += "click " + cell(24, 10, 5, 4) + "\nsleep 100\n";                        // "HiColor"
  script += "key Ctrl-C\nwait *cancel*\n";
  script += "type CML\nkey Enter\nwait Making\ntype EXIT\nkey Enter\nkey Enter\n";
  KvxRun run = run_kvx(dir, script);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  std::string cml = read_file(dir + "/SCENE/UNTITLED.CML");
  EXPECT_NE(cml.find("-V +D0h\n+W800 +H32768  +SR1 +SC1 +ER32767 +EC1 -C\n"), std::string::npos) << cml;
  EXPECT_NE(cml.find("+A3.0000 +R-2 +J1.0000\n"), std::string::npos) << cml;
}

}  // namespace

namespace {

// SHELL runs the user's command interpreter and comes back with the model.
TEST(RenderProgram, ShellRunsTheInterpreterAndComesBack) {
  std::string dir = make_program_dir("dos_shell");
  std::string shell = dir + "/fake-shell";
  write_text_file(shell, "#!/bin/sh\necho ran > \"$(dirname \"$0\")/shell-ran\"\n");
  std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
  std::string saved = std::getenv("SHELL") ? std::getenv("SHELL") : "";
  setenv("SHELL", shell.c_str(), 1);
  KvxRun run = run_kvx(dir,
                       "type POINTLIGHT\nkey Enter\ntype 1,2,3\nkey Enter\n"
                       "type SHELL\nkey Enter\nwait Command: \n"
                       "type EXPORTPOV\nkey Enter\nwait Making\n"
                       "type EXIT\nkey Enter\nkey Enter\n");
  if (saved.empty())
    unsetenv("SHELL");
  else
    setenv("SHELL", saved.c_str(), 1);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(read_file(dir + "/shell-ran"), "ran\n");
  EXPECT_NE(read_file(dir + "/SCENE/UNTITLED.POV").find("<1.0000, 2.0000, 3.0000>"), std::string::npos);
}

}  // namespace

namespace {

// An existing scene file: N aborts (nothing written), Enter overwrites.
TEST(RenderProgram, OverwriteQuestion) {
  std::string dir = make_program_dir("overwrite_question");
  KvxRun run = run_kvx(dir,
                       "type EXPORTPOV\nkey Enter\nwait Making\n"
                       "type POINTLIGHT\nkey Enter\ntype 7,8,9\nkey Enter\n"
                       "type EXPORTPOV\nkey Enter\nwait Overwrite\ntype N\nkey Enter\nwait Export aborted!\n"
                       "sleep 50\n"
                       "type EXPORTPOV\nkey Enter\nwait Overwrite\nkey Enter\nwait Making\n"
                       "type EXIT\nkey Enter\nkey Enter\n");
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(count(run.transcript, "\nEXPORTPOV> File already Exists! Overwrite <Yes,No>? (Y):"), 2u)
      << run.transcript;
  EXPECT_NE(read_file(dir + "/SCENE/UNTITLED.POV").find("<7.0000, 8.0000, 9.0000>"), std::string::npos);
}

// The program directory's ray tracer named NAME in KVX.INI instead of the
// bridge.
void name_ray_tracer(const std::string& dir, const std::string& name) {
  std::string ini = read_file(dir + "/KVX.INI");
  const size_t at = ini.find("POV_EXE(POVBRIDGE)");
  ASSERT_NE(at, std::string::npos) << ini;
  ini.replace(at, 18, "POV_EXE(" + name + ")");
  write_text_file(dir + "/KVX.INI", ini);
}

// The program directory's ray tracer replaced by a stand-in script NAME.
void use_ray_tracer(const std::string& dir, const std::string& name, const std::string& script) {
  write_text_file(dir + "/" + name, script);
  std::filesystem::permissions(dir + "/" + name, std::filesystem::perms::owner_all);
  name_ray_tracer(dir, name);
}

// A ray tracer that cannot be started: the key wait, then back to the
// program with the work file loaded again.
// The font is gone when the ray tracer returns (here the stand-in removes
// it): graphics cannot start again, and the program ends with code 2 as at
// start.
TEST(RenderProgram, FontLostDuringTheRenderEndsWithCode2) {
  std::string dir = make_program_dir("render_font_lost");
  write_sphere_work_file(dir);
  ASSERT_NO_FATAL_FAILURE(
      use_ray_tracer(dir, "GONE.SH", "#!/bin/sh\nrm -f \"$(dirname \"$0\")/TERMINUS.OTB\"\n"));
  KvxRun run = run_kvx(dir, "wait File Loaded!\nwait Command: \ntype RENDER\nkey Enter\n", {"SCENE1.KVX"});
  EXPECT_EQ(run.exit_code, 2) << run.transcript << run.errors;
  EXPECT_FALSE(std::filesystem::exists(dir + "/TERMINUS.OTB")) << "the stand-in ran";
  EXPECT_NE(run.console.find("can't install font!"), std::string::npos) << run.console;
}

TEST(RenderProgram, RayTracerThatCannotStart) {
  std::string dir = make_program_dir("render_no_tracer");
  write_sphere_work_file(dir);
  ASSERT_NO_FATAL_FAILURE(name_ray_tracer(dir, "NOSUCH.EXE"));
  KvxRun run = run_kvx(dir,
                       "wait File Loaded!\nwait Command: \n"
                       "type RENDER\nkey Enter\n"
                       "wait Press any key to return to KVX...\n"
                       "key Space\n"
                       "wait File Loaded!\nwait Command: \n"
                       "type EXIT\nkey Enter\nkey Enter\n",
                       {"SCENE1.KVX"});
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(count(run.transcript, "<SCENE1> File Loaded!"), 2u) << run.transcript;
}

// RENDER with settings OPTIONS.DLG allows and POV-Ray 3.7 hangs on or
// refuses (a window given end first, an antialias threshold of 3): the
// picture is made, in the window, and the program comes back.
TEST(RenderProgram, AReversedWindowAndThreshold3RenderAndComeBack) {
  const std::string dir = make_program_dir("render_reversed_window");
  write_sphere_work_file(dir, [](RENDER_OPTIONS& o) {
    o.partial_on = 1;
    o.start_row = 50;
    o.start_column = 70;
    o.end_row = 5;
    o.end_column = 10;
    o.antialias_on = 1;
    o.antialias_threshold = 3.0;
  });
  KvxRun run = run_kvx_rendering(dir,
                                 "wait File Loaded!\nwait Command: \ntype RENDER\nkey Enter\n"
                                 "wait File Loaded!\nwait Command: \ntype EXIT\nkey Enter\nkey Enter\n",
                                 {"SCENE1.KVX"}, 60);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(count(run.transcript, "<SCENE1> File Loaded!"), 2u) << run.transcript;
  const std::string cml = read_file(dir + "/SCENE/SCENE1.CML");
  EXPECT_NE(cml.find("+SR50 +SC70 +ER5 +EC10 "), std::string::npos) << cml;
  EXPECT_NE(cml.find("+A3.0000 "), std::string::npos) << cml;
  IMAGE_INFO image = read_ppm(dir + "/SCENE/SCENE1.RAW");
  ASSERT_TRUE(image.ok) << run.console << run.errors;
  ASSERT_EQ(image.width, 80);
  ASSERT_EQ(image.height, 60);
  int inside = 0, outside = 0;
  for (int y = 1; y <= 60; ++y)
    for (int x = 1; x <= 80; ++x)
      if (image.lit[static_cast<size_t>(y - 1) * 80 + (x - 1)]) ++(y >= 5 && y <= 50 && x >= 10 && x <= 70 ? inside : outside);
  EXPECT_GT(inside, 200) << "the sphere is in the window";
  EXPECT_EQ(outside, 0);
}

// With a display in the developer's environment, a test run still gets
// none, nor does the ray tracer it starts (the bridge would show the image
// there and wait for a key).
TEST(RenderProgram, TestRunsGetNoDisplay) {
  const std::string dir = make_program_dir("render_no_display");
  write_sphere_work_file(dir);
  use_ray_tracer(dir, "ENV.SH", "#!/bin/sh\nenv > \"$(dirname \"$0\")/child.env\"\n");
  const char* const names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
  std::string saved[2];
  for (int i = 0; i < 2; ++i) saved[i] = std::getenv(names[i]) ? std::getenv(names[i]) : "";
  setenv("DISPLAY", ":97", 1);
  setenv("WAYLAND_DISPLAY", "wayland-97", 1);
  KvxRun run = run_kvx(dir,
                       "wait File Loaded!\nwait Command: \ntype RENDER\nkey Enter\n"
                       "wait File Loaded!\nwait Command: \ntype EXIT\nkey Enter\nkey Enter\n",
                       {"SCENE1.KVX"}, 30);
  for (int i = 0; i < 2; ++i)
    if (saved[i].empty())
      unsetenv(names[i]);
    else
      setenv(names[i], saved[i].c_str(), 1);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  const std::string env = "\n" + read_file(dir + "/child.env");
  ASSERT_NE(env.find("\nKVX_SCRIPT="), std::string::npos) << "the stand-in ran in the run's environment: " << env;
  EXPECT_EQ(env.find("\nDISPLAY="), std::string::npos) << env;
  EXPECT_EQ(env.find("\nWAYLAND_DISPLAY="), std::string::npos) << env;
}

// A ray tracer that ignores SIGTERM (as a hung POV-Ray 3.7 does) and starts
// a child of its own that does too; both write their process ids.
const char* const STUBBORN_RAY_TRACER =
    "#!/bin/sh\ntrap '' TERM INT HUP\nd=$(dirname \"$0\")\nsleep 300 &\necho $! > \"$d/child.pid\"\n"
    "echo $$ > \"$d/tracer.pid\"\nwait\n";

// The ray tracer's processes that are still running.
int running_ray_tracer_processes(const std::string& dir) {
  int running = 0;
  for (const char* file : {"/tracer.pid", "/child.pid"}) {
    const int pid = std::atoi(read_file(dir + file).c_str());
    if (pid > 0 && process_running(pid)) {
      ++running;
      kill(pid, SIGKILL);
    }
  }
  return running;
}

// A render that the watchdog ends leaves nothing behind: the program ends
// the ray tracer's process group itself (seen with start_kvx, which ends
// nothing), and a test run ends all that it started.
TEST(RenderProgram, AWatchdogEndedRenderLeavesNoProcess) {
  const std::string dir = make_program_dir("render_watchdog_ended");
  write_sphere_work_file(dir);
  use_ray_tracer(dir, "HANG.SH", STUBBORN_RAY_TRACER);
  const std::string script = "wait File Loaded!\nwait Command: \ntype RENDER\nkey Enter\nwait never\n";
  KvxRun run = run_kvx(dir, script, {"SCENE1.KVX"}, 5);
  EXPECT_EQ(run.exit_code, KVX_EXIT_WATCHDOG) << run.transcript << run.errors;
  EXPECT_GT(std::atoi(read_file(dir + "/tracer.pid").c_str()), 0) << "the stand-in ran";
  EXPECT_EQ(running_ray_tracer_processes(dir), 0);

  std::filesystem::remove(dir + "/tracer.pid");
  const int pid = start_kvx(dir, script, {"SCENE1.KVX"}, {}, 5);
  ASSERT_GT(pid, 0);
  int status = 0;
  if (!wait_until_ended(pid, 30, &status)) ADD_FAILURE() << "kvx did not end after its watchdog";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == KVX_EXIT_WATCHDOG) << status;
  EXPECT_GT(std::atoi(read_file(dir + "/tracer.pid").c_str()), 0) << "the stand-in ran";
  EXPECT_EQ(running_ray_tracer_processes(dir), 0) << "the program left its ray tracer running";
}

// Ctrl-C while the ray tracer runs stops it (all of it, though it ignores
// the signals): the program says so, waits for a key, and comes back with
// the work loaded again.
TEST(RenderProgram, CtrlCDuringTheRenderEndsTheRayTracerAndComesBack) {
  const std::string dir = make_program_dir("render_ctrl_c");
  write_sphere_work_file(dir);
  use_ray_tracer(dir, "HANG.SH", STUBBORN_RAY_TRACER);
  const int pid = start_kvx(dir,
                            "wait File Loaded!\nwait Command: \ntype RENDER\nkey Enter\n"
                            "wait Press any key to return to KVX...\nkey Space\n"
                            "wait File Loaded!\nwait Command: \ntype EXIT\nkey Enter\nkey Enter\n",
                            {"SCENE1.KVX"}, {}, 30);
  ASSERT_GT(pid, 0);
  bool stopped = false;
  int status = 0;
  const bool ended = wait_until_ended(pid, 40, &status, [&] {
    if (!stopped && std::atoi(read_file(dir + "/tracer.pid").c_str()) > 0) {
      kill(pid, SIGINT);
      stopped = true;
    }
  });
  if (!ended) ADD_FAILURE() << "kvx did not come back";
  const std::string transcript = read_file(dir + "/transcript.txt");
  EXPECT_TRUE(stopped) << "the stand-in ran: " << transcript;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << transcript;
  EXPECT_EQ(count(transcript, "<SCENE1> File Loaded!"), 2u) << transcript;
  EXPECT_EQ(running_ray_tracer_processes(dir), 0);
}

// DIRS.DLG: the output type cycles through its five names; names and the
// extra options are cut to their lengths.
TEST(RenderProgram, DirectoriesDialog) {
  std::string dir = make_program_dir("dirs_dialog");
  const int W = 72, H = 22;
  std::string script = "type DIRS\nkey Enter\nsleep 100\n";
  for (int i = 0; i < 4; ++i) script += "click " + cell(W, H, 16, 5) + "\nsleep 30\n";  // RAW -> DEFAULT
  script += typed_into(W, H, 36, 5, "ABCDEFGHIJKL");                                  // image name
  script += typed_into(W, H, 57, 5, "scene2");                                        // scene name
  script += typed_into(W, H, 16, 9, std::string(60, 'x'));                            // extra options
  script += "click " + cell(W, H, 2, 3) + "\nsleep 30\n";                             // overwrite: on
  script += "click " + cell(W, H, 53, 19) + "\nsleep 50\n";                           // OK
  script += "type CML\nkey Enter\nwait Making\n";
  script += "type EXPORTPOV\nkey Enter\nwait Making\n";
  script += "type EXPORTPOV\nkey Enter\nwait Making\n";  // no question: overwrite is on
  script += "type EXIT\nkey Enter\nkey Enter\n";
  KvxRun run = run_kvx(dir, script);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(count(run.transcript, "Overwrite"), 0u) << run.transcript;
  std::string cml = read_file(dir + "/SCENE/scene2.CML");
  EXPECT_NE(cml.find("+Iscene2.POV\n"), std::string::npos) << cml;
  EXPECT_NE(cml.find("\\ABCDEFGH.DEF +F\n"), std::string::npos) << cml;
  EXPECT_NE(cml.find("\n" + std::string(53, 'x') + "\n"), std::string::npos) << cml;
  EXPECT_EQ(cml.find(std::string(54, 'x')), std::string::npos) << cml;
}

}  // namespace

namespace {

// FOG.DLG: clamps and toggles, seen in the scene and option files.
TEST(RenderProgram, FogDialog) {
  std::string dir = make_program_dir("fog_dialog");
  const int W = 58, H = 20;
  std::string script = "type FOG\nkey Enter\nsleep 100\n";
  script += "click " + cell(W, H, 2, 3) + "\nsleep 30\n";   // fog on
  script += typed_into(W, H, 41, 3, "-25");                 // distance: |real|
  script += typed_into(W, H, 5, 5, "1.7");                  // fog red: <= 1
  script += "click " + cell(W, H, 2, 11) + "\nsleep 30\n";  // bounding off
  script += typed_into(W, H, 12, 13, "-3");                 // quality: as typed
  script += typed_into(W, H, 42, 15, "50");                 // max symbols: >= 300
  script += "click " + cell(W, H, 27, 17) + "\nsleep 50\n"; // OK
  script += "type EXPORTPOV\nkey Enter\nwait Making\n";
  script += "type CML\nkey Enter\nwait Making\n";
  script += "type EXIT\nkey Enter\nkey Enter\n";
  KvxRun run = run_kvx(dir, script);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  std::string scene = read_file(dir + "/SCENE/UNTITLED.POV");
  EXPECT_NE(scene.find("\nfog {\n    color rgb<1, 0.5, 0.5>\n    distance 25\n}"), std::string::npos) << scene;
  std::string cml = read_file(dir + "/SCENE/UNTITLED.CML");
  EXPECT_NE(cml.find("-C\n+Q-3\n-A\n+B20 -MB +MS300 \n"), std::string::npos) << cml;
}

}  // namespace

namespace {

// Batch mode set in DIRS.DLG: RENDER writes the files and ends the program,
// saying how to run the RENDER.BAT it leaves; run so, it renders the scene.
TEST(RenderProgram, BatchRenderThenShRunsRenderBat) {
  std::string dir = make_program_dir("batch_program");
  write_sphere_work_file(dir);
  std::string script = "wait File Loaded!\nwait Command: \n";
  script += "type DIRS\nkey Enter\nsleep 100\n";
  script += "click " + cell(72, 22, 3, 19) + "\nsleep 30\n";   // batch render on
  script += "click " + cell(72, 22, 53, 19) + "\nsleep 50\n";  // OK
  script += "type RENDER\nkey Enter\n";
  KvxRun run = run_kvx(dir, script, {"SCENE1.KVX"});
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  const std::string hint = "To Ray-Trace type: ./RENDER.BAT (or sh RENDER.BAT) in '" + dir + "'";
  EXPECT_NE(run.transcript.find(hint), std::string::npos) << run.transcript;
  EXPECT_FALSE(std::filesystem::exists(dir + "/SCENE/SCENE1.RAW")) << "nothing rendered yet";
  ASSERT_EQ(run_render_batch(dir + "/RENDER.BAT", true), 0) << read_file(dir + "/RENDER.BAT");
  IMAGE_INFO image = read_ppm(dir + "/SCENE/SCENE1.RAW");
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 80);
  EXPECT_EQ(image.height, 60);
  EXPECT_GT(image.distinct, 10);
}

}  // namespace
