#pragma once
// Test helpers for code that draws and reads input: a 640x480 16-colour
// screen under the headless host, each case in a child process of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "shell/startup.h"

namespace headless_screen {

namespace fs = std::filesystem;

inline std::string dos_path(const std::string& host) {
  std::string p = "C:" + host;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// A 640x480 16-colour screen with the start metrics and colours.
inline void open_screen() {
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  screen_settings.screen_maxx = getmaxx();
  screen_settings.screen_maxy = getmaxy();
  screen_settings.cell_width = 8;
  screen_settings.cell_height = 16;
  screen_settings.text_rows = screen_settings.screen_maxy / 16;
  screen_settings.text_cols = screen_settings.screen_maxx / 8;
  screen_settings.side_menu_x = screen_settings.screen_maxx - 88;
  screen_settings.BACKGROUND = 1;
  screen_settings.FOREGROUND = 15;
  screen_settings.DIALOG_BACKGROUND = 14;
  screen_settings.DIALOG_FOREGROUND = 0;
  screen_settings.DIALOG_TRIM = 7;
  screen_settings.DIALOG_SHADOW = 8;
  text_offset = 2;
  line_height = 16;
  command_area_top = screen_settings.screen_maxy - 3 * 16;
  setfillstyle(1, 3);
  bar(0, 0, getmaxx(), getmaxy());
}

inline std::vector<unsigned char> screen_copy() {
  const unsigned char* p = graphics_pixels();
  return std::vector<unsigned char>(p, p + graphics_width() * graphics_height());
}

// Every case runs in a child process of its own with the headless host and
// its input script (read once per process; a script used up ends the
// process). The child reports its checks as usual and exits with 1 when one
// failed. A script that only waits keeps the screen without input.
inline constexpr const char* kNoInput = "wait (no input in this test)\n";

inline void start_headless(const std::string& dir, const std::string& script) {
  const std::string file = dir + "/input.script";
  std::ofstream(file) << script;
  setenv("KVX_SCRIPT", file.c_str(), 1);
  setenv("KVX_WATCHDOG", "30", 1);
  unsetenv("KVX_TRANSCRIPT");
  open_screen();
}

template <typename Body>
[[noreturn]] void run_child(const std::string& dir, const std::string& script, Body body) {
  start_headless(dir, script);
  body();
  // The parent shows only what the child wrote to stderr.
  const ::testing::TestResult* result =
      ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result->GetTestPartResult(i);
    if (part.failed())
      std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?",
                   part.line_number(), part.message());
  }
  std::fflush(stdout);
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

#define EXPECT_CHILD_PASSES(script, body) \
  EXPECT_EXIT(run_child(dir_.string(), script, body), ::testing::ExitedWithCode(0), "")

// A test whose cases run as children; dir_ is a fresh directory that is also
// support_dir.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dir_ = fs::temp_directory_path() /
           ("kvx_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    copy_text(support_dir, static_cast<int>(sizeof support_dir), dos_path(dir_.string()).c_str());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Writes NAME into dir_; returns its DOS path.
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dos_path((dir_ / name).string());
  }
  fs::path dir_;
};

}  // namespace headless_screen
