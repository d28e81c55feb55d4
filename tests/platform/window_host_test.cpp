// The window host in a real X server (Xvfb): keys typed into the window by
// xdotool reach the program and its transcript.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kvx_harness.h"
#include "platform/host.h"
#include "platform/host_internal.h"

extern char** environ;

namespace {

#ifndef PLATFORM_DEMO_EXE
#define PLATFORM_DEMO_EXE KVX_BINARY_DIR "/platform_demo"
#endif

struct Child {
  pid_t pid = -1;
};

Child start(const std::vector<std::string>& args, const std::vector<std::string>& extra_env, const std::string& dir,
            int stdout_fd = -1, const std::string& log = "/dev/null") {
  // The inherited environment without KVX_ variables and without the ones
  // that extra_env sets.
  std::vector<std::string> env;
  for (char** p = environ; *p; ++p) {
    std::string var(*p);
    bool replaced = var.compare(0, 4, "KVX_") == 0 || var.compare(0, 8, "DISPLAY=") == 0;
    for (const std::string& e : extra_env) replaced |= var.compare(0, e.find('=') + 1, e, 0, e.find('=') + 1) == 0;
    if (!replaced) env.push_back(var);
  }
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<std::string> a = args;
  std::vector<char*> argv, envp;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdout_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (log + (log == "/dev/null" ? "" : ".err")).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  Child c;
  if (posix_spawnp(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return c;
}

// The exit code, or -1 when it did not end in time (it is then killed).
int finish(Child& c, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(c.pid, SIGKILL);
  waitpid(c.pid, &status, 0);
  return -1;
}

int run(const std::vector<std::string>& args, const std::string& display, const std::string& log = "/dev/null") {
  Child c = start(args, {"DISPLAY=" + display}, "", -1, log);
  return c.pid < 0 ? -1 : finish(c, 20);
}

class WindowHost : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Xvfb picks a free display and writes its number.
    xvfb = start({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, "", fds[1]);
    close(fds[1]);
    ASSERT_GT(xvfb.pid, 0) << "Xvfb is needed (tools/setup-deps.sh installs it)";
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display = ":" + number;
  }
  void TearDown() override {
    if (xvfb.pid > 0) {
      kill(xvfb.pid, SIGTERM);
      finish(xvfb, 10);
    }
  }
  Child xvfb;
  std::string display;
};

// The first line an X tool prints ("" when it fails or prints nothing).
std::string first_line_of(const std::vector<std::string>& args, const std::string& display, const std::string& file) {
  if (run(args, display, file) != 0) return std::string();
  std::string text = read_text_file(file);
  return text.substr(0, text.find('\n'));
}

// Waits for the program's window; returns its id ("" when none came).
std::string find_window(const std::string& display, const std::string& dir) {
  for (int i = 0; i < 300; ++i) {
    std::string window =
        first_line_of({"xdotool", "search", "--onlyvisible", "--name", "^KVX$"}, display, dir + "/window.txt");
    if (!window.empty()) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::string();
}

// Gives the window the input focus and checks that it has it. A busy server
// can fail a first try, so it is tried a few times.
bool focus_window(const std::string& display, const std::string& window, const std::string& dir) {
  for (int i = 0; i < 10; ++i) {
    if (run({"xdotool", "windowfocus", "--sync", window}, display, dir + "/focus.txt") == 0 &&
        first_line_of({"xdotool", "getwindowfocus"}, display, dir + "/focused.txt") == window)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// The names of the process's threads.
std::vector<std::string> thread_names(pid_t pid) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string name = read_text_file((task.path() / "comm").string());
    names.push_back(name.substr(0, name.find('\n')));
  }
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
  return all;
}

// Waits until the transcript holds `text`.
bool transcript_shows(const std::string& transcript, const std::string& text) {
  for (int i = 0; i < 400; ++i) {
    if (read_text_file(transcript).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A program started in the X server with its window found and focused.
struct Windowed {
  Child child;
  std::string dir, transcript, window;
};

void start_windowed(const std::string& exe, const std::string& name, const std::string& display, Windowed& w) {
  w.dir = make_program_dir(name);
  w.transcript = w.dir + "/transcript.txt";
  // D-Bus under SDL keeps a buffer to the end; nothing else may leak. The
  // sanitizer splits its options at blanks: the path is quoted.
  w.child = start({exe}, {"DISPLAY=" + display, "KVX_TRANSCRIPT=" + w.transcript, "KVX_WATCHDOG=40",
                          "LSAN_OPTIONS=suppressions='" KVX_SOURCE_DIR "/tests/platform/window_lsan.supp'"},
                  w.dir, -1, w.dir + "/stdout.txt");
  ASSERT_GT(w.child.pid, 0);
  w.window = find_window(display, w.dir);
  ASSERT_FALSE(w.window.empty()) << "no window named KVX appeared";
  ASSERT_TRUE(focus_window(display, w.window, w.dir)) << read_text_file(w.dir + "/focus.txt.err");
}

TEST_F(WindowHost, KeysAndMouseInTheWindowReachThePlatformDemo) {
  Windowed demo;
  ASSERT_NO_FATAL_FAILURE(start_windowed(PLATFORM_DEMO_EXE, "window_host_demo", display, demo));
  EXPECT_EQ(run({"xdotool", "type", "--delay", "30", "hello"}, display), 0);
  EXPECT_EQ(run({"xdotool", "key", "Return", "F1", "ctrl+c", "alt+x"}, display), 0);
  // Graphics closed around a child program: a new window comes.
  EXPECT_EQ(run({"xdotool", "type", "--delay", "30", "CHILD"}, display), 0);
  EXPECT_EQ(run({"xdotool", "key", "Return"}, display), 0);
  ASSERT_TRUE(transcript_shows(demo.transcript, "child 3\n")) << read_text_file(demo.transcript);
  demo.window = find_window(display, demo.dir);
  ASSERT_FALSE(demo.window.empty()) << "no window after the child program";
  ASSERT_TRUE(focus_window(display, demo.window, demo.dir)) << read_text_file(demo.dir + "/focus.txt.err");
  // The window draws from the program's own thread: no GL threads behind it
  // that LeakSanitizer's check at exit could trip over.
  EXPECT_EQ(thread_names(demo.child.pid).size(), 1u) << joined(thread_names(demo.child.pid));
  EXPECT_EQ(run({"xdotool", "mousemove", "--window", demo.window, "100", "120", "click", "3"}, display), 0);
  EXPECT_EQ(run({"xdotool", "type", "--delay", "30", "EXIT"}, display), 0);
  EXPECT_EQ(run({"xdotool", "key", "Return"}, display), 0);
  EXPECT_EQ(finish(demo.child, 20), 0) << read_text_file(demo.dir + "/stdout.txt.err");
  EXPECT_EQ(read_text_file(demo.transcript),
            "platform demo\ntyped <hello>\nkey 3B00\nkey 2E03\nkey 2D00\ntyped <CHILD>\nchild 3\npress 100 120 buttons 2 shift 0\ntyped <EXIT>\n");
}

TEST_F(WindowHost, KvxTakesTypedCommandsInItsWindow) {
  Windowed kvx;
  ASSERT_NO_FATAL_FAILURE(start_windowed(KVX_EXE, "window_host_kvx", display, kvx));
  ASSERT_TRUE(transcript_shows(kvx.transcript, "Command: ")) << read_text_file(kvx.transcript);
  EXPECT_EQ(thread_names(kvx.child.pid).size(), 1u) << joined(thread_names(kvx.child.pid));
  EXPECT_EQ(run({"xdotool", "type", "--delay", "30", "HELLO"}, display), 0);
  EXPECT_EQ(run({"xdotool", "key", "Return"}, display), 0);
  EXPECT_TRUE(transcript_shows(kvx.transcript, "\nUnknown Command\nCommand: ")) << read_text_file(kvx.transcript);
  EXPECT_EQ(run({"xdotool", "type", "--delay", "30", "EXIT"}, display), 0);
  EXPECT_EQ(run({"xdotool", "key", "Return"}, display), 0);
  EXPECT_TRUE(transcript_shows(kvx.transcript, "EXIT> ")) << read_text_file(kvx.transcript);
  EXPECT_EQ(run({"xdotool", "key", "n", "Return"}, display), 0);
  EXPECT_EQ(finish(kvx.child, 20), 0) << read_text_file(kvx.dir + "/stdout.txt.err");
}

TEST_F(WindowHost, ClosingTheWindowReachesTheProgram) {
  Windowed demo;
  ASSERT_NO_FATAL_FAILURE(start_windowed(PLATFORM_DEMO_EXE, "window_host_close", display, demo));
  // What a window manager's close button sends.
  EXPECT_EQ(run({"python3", KVX_SOURCE_DIR "/tests/platform/close_window.py", demo.window}, display), 0);
  EXPECT_EQ(finish(demo.child, 20), 0) << read_text_file(demo.dir + "/stdout.txt.err");
  EXPECT_EQ(read_text_file(demo.transcript), "platform demo\nwindow closed\n");
}

size_t count_of(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// Each close is one EXIT: its question comes once, and Ctrl-C cancels it
// back to "Command: " with no second EXIT behind it. Several closes, since
// a doubled request showed in about half of them.
TEST_F(WindowHost, ClosingTheKvxWindowRunsExitOnce) {
  Windowed kvx;
  ASSERT_NO_FATAL_FAILURE(start_windowed(KVX_EXE, "window_host_kvx_close", display, kvx));
  ASSERT_TRUE(transcript_shows(kvx.transcript, "Command: ")) << read_text_file(kvx.transcript);
  const std::string exit_prompt = "EXIT> Save changes to <UNTITLED>?";
  for (size_t round = 1; round <= 4; ++round) {
    EXPECT_EQ(run({"python3", KVX_SOURCE_DIR "/tests/platform/close_window.py", kvx.window}, display), 0);
    ASSERT_TRUE(transcript_shows(kvx.transcript, "\n" + exit_prompt)) << read_text_file(kvx.transcript);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(count_of(read_text_file(kvx.transcript), exit_prompt), round) << read_text_file(kvx.transcript);
    EXPECT_EQ(run({"xdotool", "key", "ctrl+c"}, display), 0);
    for (int i = 0; i < 100 && count_of(read_text_file(kvx.transcript), "*cancel* \nCommand: ") < round; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string t = read_text_file(kvx.transcript);
    ASSERT_EQ(count_of(t, "*cancel* "), round) << t;
    ASSERT_EQ(count_of(t, exit_prompt), round) << t;
  }
  EXPECT_EQ(run({"python3", KVX_SOURCE_DIR "/tests/platform/close_window.py", kvx.window}, display), 0);
  EXPECT_TRUE(transcript_shows(kvx.transcript, "EXIT> ")) << read_text_file(kvx.transcript);
  EXPECT_EQ(run({"xdotool", "key", "n", "Return"}, display), 0);
  EXPECT_EQ(finish(kvx.child, 20), 0) << read_text_file(kvx.dir + "/stdout.txt.err");
}

// An about box whose OK lies off the screen: Ctrl-C in the window closes it,
// and the window's close button closes it too and runs EXIT.
TEST_F(WindowHost, AboutBoxWithoutAClickableOkLetsTheUserOut) {
  Windowed kvx;
  ASSERT_NO_FATAL_FAILURE(start_windowed(KVX_EXE, "window_host_kvx_about", display, kvx));
  write_text_file(kvx.dir + "/SUPPORT/ABOUT.DLG", "CAPTION(46, 11)\nBUTTON(\" OK \", 200, 200, 1)\n");
  ASSERT_TRUE(transcript_shows(kvx.transcript, "Command: ")) << read_text_file(kvx.transcript);
  EXPECT_EQ(run({"xdotool", "type", "--delay", "30", "ABOUT"}, display), 0);
  EXPECT_EQ(run({"xdotool", "key", "Return"}, display), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(run({"xdotool", "key", "ctrl+c"}, display), 0);
  // The box closed: the command line asks again.
  for (int i = 0; i < 200 && count_of(read_text_file(kvx.transcript), "\nCommand: ") < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(count_of(read_text_file(kvx.transcript), "\nCommand: "), 2u) << read_text_file(kvx.transcript);
  EXPECT_EQ(run({"xdotool", "type", "--delay", "30", "ABOUT"}, display), 0);
  EXPECT_EQ(run({"xdotool", "key", "Return"}, display), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(run({"python3", KVX_SOURCE_DIR "/tests/platform/close_window.py", kvx.window}, display), 0);
  EXPECT_TRUE(transcript_shows(kvx.transcript, "EXIT> Save changes to <UNTITLED>?")) << read_text_file(kvx.transcript);
  EXPECT_EQ(run({"xdotool", "key", "n", "Return"}, display), 0);
  EXPECT_EQ(finish(kvx.child, 20), 0) << read_text_file(kvx.dir + "/stdout.txt.err");
}

TEST(WindowClose, CloseRequestsReachTheHandlerAndThePoll) {
  static int calls;
  calls = 0;
  host_set_close_handler([]() { ++calls; });
  EXPECT_EQ(host_take_close_request(), 0);
  host_window_closed();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(host_take_close_request(), 1);
  EXPECT_EQ(host_take_close_request(), 0);
  host_set_close_handler(nullptr);
}

}  // namespace
