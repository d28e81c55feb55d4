// The headless host as a program meets it: the platform demo run with input
// scripts, checked on its exit code, transcript and screenshot.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "kvx_harness.h"

namespace {

#ifndef PLATFORM_DEMO_EXE
#define PLATFORM_DEMO_EXE KVX_BINARY_DIR "/platform_demo"
#endif

const std::string golden_dir = std::string(KVX_SOURCE_DIR) + "/tests/platform/golden";

TEST(HeadlessHost, ScriptedRunMatchesGoldenScreenAndTranscript) {
  std::string dir = make_program_dir("headless_golden");
  KvxRun run = run_headless(PLATFORM_DEMO_EXE, dir,
                            "# typing, mouse and a screenshot\n"
                            "type hello\n"
                            "key Enter\n"
                            "\n"
                            "# graphics closed around a child program and opened again\n"
                            "type CHILD\n"
                            "key Enter\n"
                            "type half\n"
                            "move 100 120\n"
                            "hold Shift\n"
                            "click 200 150\n"
                            "release Shift\n"
                            "click 210 160 right\n"
                            "key F1\n"
                            "key Ctrl-C\n"
                            "key Alt-X\n"
                            "wait typed <hello>\\n\n"
                            "shot screen.png\n"
                            "key Backspace\n"
                            "key Backspace\n"
                            "key Backspace\n"
                            "key Backspace\n"
                            "type EXIT\n"
                            "key Enter\n");
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.transcript,
            "platform demo\n"
            "typed <hello>\n"
            "typed <CHILD>\n"
            "child 3\n"
            "press 200 150 buttons 1 shift 2\n"
            "press 210 160 buttons 2 shift 0\n"
            "key 3B00\n"
            "key 2E03\n"
            "key 2D00\n"
            "typed <EXIT>\n");
  EXPECT_EQ(run.console, run.transcript);
  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/screen.png", golden_dir + "/demo_screen.png", &message)) << message;
}

TEST(HeadlessHost, KvxStartScreenMatchesGolden) {
  std::string dir = make_program_dir("headless_kvx_start");
  // F2 twice scrolls the start messages (which name the directory) away.
  KvxRun run = run_kvx(dir,
                       "wait Command: \nkey F2\nwait coordinates\\nCommand: \nkey F2\n"
                       "wait coordinates\\nCommand: \nshot start.png\n");
  EXPECT_EQ(run.exit_code, KVX_EXIT_SCRIPT_EXHAUSTED) << run.errors;
  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/start.png", golden_dir + "/kvx_start.png", &message)) << message;
}

TEST(HeadlessHost, ExhaustedScriptEndsAtOnceWithItsOwnCode) {
  std::string dir = make_program_dir("headless_exhausted");
  auto start = std::chrono::steady_clock::now();
  KvxRun run = run_headless(PLATFORM_DEMO_EXE, dir, "type abc\nkey Enter\n", {}, 30);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exit_code, KVX_EXIT_SCRIPT_EXHAUSTED) << run.errors;
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(run.transcript, "platform demo\ntyped <abc>\n");
  EXPECT_NE(run.errors.find("exhausted"), std::string::npos) << run.errors;
}

TEST(HeadlessHost, BadScriptLinesAreNamed) {
  struct Case {
    const char* script;
    const char* named;
  };
  const Case cases[] = {
      {"type ok\nfrobnicate 3\n", "line 2: unknown command"},
      {"key Enter\nkey F11\n", "line 2: unknown key name"},
      {"# comment\n\nmove 10\n", "line 3: move needs X and Y"},
      {"click 1 2 sideways\n", "line 1: expected left, right or middle"},
      {"hold Meta\n", "line 1: expected Shift, Ctrl or Alt"},
      {"sleep -5\n", "line 1: sleep needs MS"},
      {"type\n", "line 1: nothing to type"},
      {"wait\n", "line 1: wait needs a text"},
      {"close now\n", "line 1: close takes nothing"},
  };
  std::string dir = make_program_dir("headless_bad_lines");
  for (const Case& c : cases) {
    KvxRun run = run_headless(PLATFORM_DEMO_EXE, dir, c.script, {}, 30);
    EXPECT_EQ(run.exit_code, KVX_EXIT_SCRIPT_ERROR) << c.script;
    EXPECT_NE(run.errors.find(c.named), std::string::npos) << c.script << " gave: " << run.errors;
  }
}

// The script's close is the window's close button: the demo's handler sees it.
TEST(HeadlessHost, CloseReachesTheProgramAsTheWindowsCloseButton) {
  std::string dir = make_program_dir("headless_close");
  KvxRun run = run_headless(PLATFORM_DEMO_EXE, dir, "close\n", {}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.transcript, "platform demo\nwindow closed\n");
}

TEST(HeadlessHost, WaitThatNeverMatchesEndsByTheWatchdogNamingTheLine) {
  std::string dir = make_program_dir("headless_watchdog");
  auto start = std::chrono::steady_clock::now();
  KvxRun run = run_headless(PLATFORM_DEMO_EXE, dir, "type abc\nkey Enter\nwait typed <xyz>\ntype EXIT\nkey Enter\n", {}, 2);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exit_code, KVX_EXIT_WATCHDOG);
  EXPECT_GE(seconds, 1.5);
  EXPECT_NE(run.errors.find("line 3"), std::string::npos) << run.errors;
}

TEST(HeadlessHost, WaitMatchesOnlyAfterThePreviousMatchAndSleepLetsTimePass) {
  std::string dir = make_program_dir("headless_wait_sleep");
  auto start = std::chrono::steady_clock::now();
  // The second wait for the same text needs a second occurrence.
  KvxRun run = run_headless(PLATFORM_DEMO_EXE, dir,
                            "type a\nkey Enter\nwait typed <a>\nsleep 400\nwait typed <a>\ntype EXIT\nkey Enter\n",
                            {}, 3);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exit_code, KVX_EXIT_WATCHDOG);
  EXPECT_GE(seconds, 2.0);

  start = std::chrono::steady_clock::now();
  run = run_headless(PLATFORM_DEMO_EXE, dir, "type a\nkey Enter\nwait typed <a>\nsleep 400\ntype EXIT\nkey Enter\n");
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_GE(seconds, 0.4);
}

TEST(HeadlessHost, ConsoleWaitTakesItsKeyFromTheScript) {
  std::string dir = make_program_dir("headless_console_wait");
  KvxRun run = run_headless(PLATFORM_DEMO_EXE, dir, "type WAIT\nkey Enter\nkey Esc\ntype EXIT\nkey Enter\n");
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.transcript, "platform demo\ntyped <WAIT>\nPress any key...\nkey 011B\ntyped <EXIT>\n");
}

TEST(HeadlessHost, MissingScriptOrBadWatchdogIsAnError) {
  std::string dir = make_program_dir("headless_missing_script");
  // The shell replaces the script that the harness names.
  KvxRun run = run_headless("/bin/sh", dir, "", {"-c", "KVX_SCRIPT=missing.script exec \"$0\"", PLATFORM_DEMO_EXE});
  EXPECT_EQ(run.exit_code, KVX_EXIT_SCRIPT_ERROR);
  EXPECT_NE(run.errors.find("cannot read the script missing.script"), std::string::npos) << run.errors;
  run = run_headless("/bin/sh", dir, "type EXIT\nkey Enter\n", {"-c", "KVX_WATCHDOG=soon exec \"$0\"", PLATFORM_DEMO_EXE});
  EXPECT_EQ(run.exit_code, KVX_EXIT_SCRIPT_ERROR);
  EXPECT_NE(run.errors.find("bad KVX_WATCHDOG: soon"), std::string::npos) << run.errors;
}

TEST(HeadlessHost, KeyWaitsWithoutScriptOrTerminalGoOnAtOnce) {
  std::string dir = make_program_dir("text_mode_waits");
  auto start = std::chrono::steady_clock::now();
  // No script (the window host) and stdin is not a terminal.
  KvxRun run = run_headless("/bin/sh", dir, "", {"-c", "unset KVX_SCRIPT; exec \"$0\" --wait", PLATFORM_DEMO_EXE}, 20);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(run.transcript, "platform demo\nPress any key...\nkey 0000\nwaiting 1\nbios key 1C0D\n");
}

TEST(HeadlessHost, GraphicsErrorsAndAMissingFontEndTheProgram) {
  std::string dir = make_program_dir("headless_errors");
  KvxRun run = run_headless(PLATFORM_DEMO_EXE, dir, "type EXIT\nkey Enter\n", {"5", "0"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.transcript, "platform demo\nGraphics Error: Invalid device driver\n");
  run = run_headless(PLATFORM_DEMO_EXE, dir, "type EXIT\nkey Enter\n", {"9", "4"});
  EXPECT_EQ(run.transcript, "platform demo\nGraphics Error: Invalid graphics mode for selected driver\n");

  std::filesystem::remove(dir + "/TERMINUS.OTB");
  run = run_headless(PLATFORM_DEMO_EXE, dir, "type EXIT\nkey Enter\n");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.transcript, "platform demo\ncan't install font!\n");
}

}  // namespace
