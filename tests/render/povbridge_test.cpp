// The ray-tracer bridge's translation of the option file, seen in the
// arguments it hands to a stand-in `povray` found first on PATH, and what
// the real POV-Ray 3.7 renders of settings the dialogs allow.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/dos.h"
#include "render/pov_writer.h"
#include "render/render_launch.h"
#include "render_fixture.h"
#include "support/kvx_harness.h"

using namespace render_test;

namespace {

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_dir("bridge_");
    remove_tree(dir_);
    ensure_dir(dir_ + "/bin");
    ensure_dir(dir_ + "/out dir");
    write_text_file(dir_ + "/bin/povray",
                    "#!/bin/sh\npwd > \"$ARGS_FILE\"\nfor a in \"$@\"; do echo \"$a\" >> \"$ARGS_FILE\"; done\n"
                    "exit 7\n");
    std::filesystem::permissions(dir_ + "/bin/povray", std::filesystem::perms::owner_all);
    write_text_file(dir_ + "/out dir/K.POV", "// scene\n");
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The bridge runs in this process's environment: no display unless a
    // test gives one.
    for (int i = 0; i < 2; ++i) {
      const char* value = std::getenv(DISPLAYS[i]);
      displays_[i] = value ? value : "";
      unsetenv(DISPLAYS[i]);
    }
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    unsetenv("ARGS_FILE");
    for (int i = 0; i < 2; ++i)
      if (displays_[i].empty())
        unsetenv(DISPLAYS[i]);
      else
        setenv(DISPLAYS[i], displays_[i].c_str(), 1);
  }
  static constexpr const char* DISPLAYS[2] = {"DISPLAY", "WAYLAND_DISPLAY"};
  std::string displays_[2];
  // Runs the bridge on the option text; returns its exit code, the stand-in
  // writes its directory and its arguments, one a line, to args.
  int run(const std::string& options, std::string& args) {
    std::string cml = dir_ + "/K.CML";
    write_text_file(cml, options);
    std::string args_file = dir_ + "/args.txt";
    std::filesystem::remove(args_file);
    setenv("ARGS_FILE", args_file.c_str(), 1);
    setenv("PATH", (dir_ + "/bin:" + path_).c_str(), 1);
    int rc = dos_spawn(host_path_to_dos(KVX_BINARY_DIR "/povbridge"), {host_path_to_dos(cml.c_str())});
    setenv("PATH", path_.c_str(), 1);
    args = read_file(args_file);
    return rc;
  }
  std::string dos(const std::string& host) { return host_path_to_dos(host.c_str()); }
  std::string dir_, path_;
};

TEST_F(Bridge, TranslatesTheOptionFile) {
  std::string options = "+LC:\\usr\\share\\povray-3.7\\include\n+L" + dos(dir_ + "/out dir") + "\n+L" +
                        dos(dir_ + "/out dir") + "\n+IK.POV\n+O" + dos(dir_ + "/out dir") +
                        "\\K.RAW +FR\n-V +DGT\n+W320 +H200  -C\n+Q3\n-A\n+B20 +MB1 +MS1000 \n+X\n+P\n"
                        "+UA Antialias_Gamma=2.5 +B10\n";
  std::string args;
  EXPECT_EQ(run(options, args), 7) << "POV-Ray's exit code";
  const std::string out = dir_ + "/out dir";
  EXPECT_EQ(args, out + "\n"  // run where the image goes
                        "+L\"/usr/share/povray-3.7/include\"\n"
                        "+L\"" + out + "\"\n+L\"" + out + "\"\n"
                        "+I\"" + out + "/K.POV\"\n"
                        "+O\"" + out + "/K.RAW\"\n+FP\n"
                        "-D\n-V\n+W320\n+H200\n-C\n+Q3\n-A\n+MB1\n+X\n+UA\nAntialias_Gamma=2.5\n");

  // With a display: +D, and the pause is kept. No output: -F.
  setenv("DISPLAY", ":99", 1);
  EXPECT_EQ(run("+IC:" + dir_ + "/out dir/K.POV\n-V +D0T\n+P\n", args), 7);
  EXPECT_NE(args.find("\n-F\n+D\n-V\n+P\n"), std::string::npos) << args;
}

// The stand-in writes PICTURE under the name it is given (+O) with its
// format's extension added, as POV-Ray does, and says when a picture was
// there already (what +C continues from).
// Each render's picture replaces the one under the asked name, whatever the
// format; nothing stays under POV-Ray's name.
TEST_F(Bridge, EveryRenderLeavesItsPictureUnderTheAskedName) {
  write_text_file(dir_ + "/bin/povray", R"(#!/bin/sh
for a in "$@"; do
  case "$a" in
    +O*) out=${a#+O}; out=${out#\"}; out=${out%\"} ;;
    +FT) ext=.tga ;;
    +FP) ext=.ppm ;;
    +FN) ext=.png ;;
  esac
done
old=""
[ -e "$out$ext" ] && old="continued "
printf '%s%s' "$old" "$PICTURE" > "$out$ext"
)");
  const std::string out = dir_ + "/out dir";
  const struct {
    const char* name;
    const char* format;
    const char* written;  // what POV-Ray makes of the name
  } cases[] = {{"K.TGA", "+FT", "K.TGA.tga"}, {"K.RAW", "+FR", "K.RAW.ppm"}, {"K.DEF", "+F", "K.DEF.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string options = "+IK.POV\n+L" + dos(out) + "\n+O" + dos(out) + "\\" + c.name + " " + c.format +
                                "\n-V -D\n+W8 +H6  ";
    std::string args;
    for (const char* picture : {"first", "second"}) {
      setenv("PICTURE", picture, 1);
      ASSERT_EQ(run(options + "-C\n", args), 0);
      EXPECT_EQ(read_file(out + "/" + c.name), picture);
      EXPECT_FALSE(std::filesystem::exists(out + "/" + c.written));
    }
    // A stale picture under POV-Ray's name is not taken for this render's.
    write_text_file(out + "/" + c.written, "stale");
    setenv("PICTURE", "third", 1);
    ASSERT_EQ(run(options + "-C\n", args), 0);
    EXPECT_EQ(read_file(out + "/" + c.name), "third");
    // Continuing: POV-Ray finds the picture so far under its own name.
    setenv("PICTURE", "fourth", 1);
    ASSERT_EQ(run(options + "+C\n", args), 0);
    EXPECT_EQ(read_file(out + "/" + c.name), "continued fourth");
    EXPECT_FALSE(std::filesystem::exists(out + "/" + c.written));
  }
  unsetenv("PICTURE");
}

// The size and the partial window as POV-Ray 3.7 renders them: ordered,
// held to the picture, at least 1 x 1. 3.7 reads an end of 1 as the whole
// picture, so the first row or column alone is asked as a part of it. The
// antialias threshold goes as a setting, which takes any value.
TEST_F(Bridge, SizeWindowAndThresholdInThe37Form) {
  const struct {
    const char* lines;
    const char* args;
  } cases[] = {
      {"+W320 +H200  +SR60 +SC100 +ER10 +EC20 -C\n", "\n+W320\n+H200\n+SR10\n+SC20\n+ER60\n+EC100\n-C\n"},
      {"+W0 +H0  +SR0 +SC0 +ER0 +EC0 -C\n", "\n+W1\n+H1\n+SR1\n+SC1\n+ER1\n+EC1\n-C\n"},
      {"+W80 +H60  +SR0 +SC0 +ER32767 +EC500 -C\n", "\n+W80\n+H60\n+SR1\n+SC1\n+ER60\n+EC80\n-C\n"},
      {"+W80 +H60  +SR1 +SC1 +ER1 +EC1 -C\n", "\n+SR1\n+SC1\n+ER0.025000000000\n+EC0.018750000000\n-C\n"},
      {"+W80 +H60  +SR99 +SC2 -C\n", "\n+W80\n+H60\n+SR60\n+SC2\n-C\n"},
      // The last of each counts (as in POV-Ray), in the place of the first.
      {"+W80 +H60  +SR1 +SC1 +ER10 +EC10 -C\n+SR20 +H50\n", "\n+W80\n+H50\n+SR10\n+SC1\n+ER20\n+EC10\n-C\n"},
      // Parts of the picture, as POV-Ray reads values below 1.
      {"+W80 +H60  +SR0.5 +ER0.75 -C\n", "\n+SR31\n+ER45\n-C\n"},
      {"+W-5 +H40000  -C\n", "\n+W1\n+H40000\n-C\n"},
      {"-A\n+A0.3000 +R3 +J1.0000\n+A3.0000 +AM2 +Ax\n",
       "\n-A\n+A\nAntialias_Threshold=0.3000\n+R3\n+J1.0000\n+A\nAntialias_Threshold=3.0000\n+AM2\n+Ax\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    std::string args;
    EXPECT_EQ(run("+IK.POV\n+L" + dos(dir_ + "/out dir") + "\n-V -D\n" + c.lines, args), 7);
    EXPECT_NE(args.find(c.args), std::string::npos) << args;
  }
}

// Told to stop, the bridge passes the stop on; a POV-Ray that ignores it
// (as 3.7 does when it hangs) is killed 2 s later, and the bridge ends.
TEST_F(Bridge, AStopEndsPovRayEvenWhenItIgnoresIt) {
  write_text_file(dir_ + "/bin/povray", "#!/bin/sh\ntrap '' TERM INT HUP\necho $$ > \"$ARGS_FILE.pid\"\nexec sleep 120\n");
  write_text_file(dir_ + "/K.CML", "+IK.POV\n+L" + dos(dir_ + "/out dir") + "\n-V -D\n+W8 +H6  -C\n");
  const std::string pid_file = dir_ + "/args.txt.pid";
  setenv("ARGS_FILE", (dir_ + "/args.txt").c_str(), 1);
  setenv("PATH", (dir_ + "/bin:" + path_).c_str(), 1);
  std::string exe = KVX_BINARY_DIR "/povbridge", cml = dir_ + "/K.CML";
  char* argv[] = {exe.data(), cml.data(), nullptr};
  pid_t bridge = 0;
  ASSERT_EQ(posix_spawn(&bridge, exe.c_str(), nullptr, nullptr, argv, environ), 0);
  setenv("PATH", path_.c_str(), 1);
  const auto until = [](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  int status = 0;
  const bool started = until([&] { return std::atoi(read_file(pid_file).c_str()) > 0; });
  const int povray = std::atoi(read_file(pid_file).c_str());
  kill(bridge, SIGTERM);
  const auto stopped = std::chrono::steady_clock::now();
  bool ended = false;
  until([&] { return ended = ended || waitpid(bridge, &status, WNOHANG) == bridge; });
  const auto took = std::chrono::steady_clock::now() - stopped;
  if (!ended) {
    kill(bridge, SIGKILL);
    waitpid(bridge, &status, 0);
  }
  const bool left = povray > 0 && process_running(povray);
  if (left) kill(povray, SIGKILL);
  ASSERT_TRUE(started) << "the stand-in ran";
  ASSERT_TRUE(ended) << "the bridge ends after a stop";
  EXPECT_FALSE(left) << "POV-Ray was left running";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL) << status;
  EXPECT_GE(took, std::chrono::milliseconds(1500)) << "POV-Ray had its time to stop";
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(Bridge, MissingOptionFileOrScene) {
  std::string args;
  EXPECT_EQ(dos_spawn(host_path_to_dos(KVX_BINARY_DIR "/povbridge"), {dir_ + "/NONE.CML"}), 2);
  EXPECT_EQ(run("-V -D\n", args), 2) << "no +I";
  EXPECT_EQ(args, "") << "POV-Ray was not started";
}

// Settings OPTIONS.DLG allows, rendered by the real POV-Ray 3.7 from the
// option file the program writes: a window given end first (which 3.7 would
// hang on), starts of 0, ends beyond the picture, a size of 0 (which it
// would refuse), and antialias thresholds of 1 and more. Each render comes
// back with a picture of the asked size, drawn exactly in the window (the
// scene's background where rendered, black elsewhere).
TEST(BridgeWithPovRay, EveryWindowAndThresholdTheDialogAllowsRenders) {
  const std::string root = test_dir("bridge_");
  start_render_environment(root);
  render_options.background_on = 1;
  render_options.background_color[0] = 0.2;
  render_options.background_color[1] = 0.4;
  render_options.background_color[2] = 0.6;
  const struct {
    int width, height;
    int partial, start_row, start_column, end_row, end_column;  // as typed
    double threshold;                                             // 0: antialias off
    const char* option_line;                                      // the user's settings, kept
    int picture_width, picture_height, top, left, bottom, right;  // what comes back, from 1
  } cases[] = {
      {320, 200, 1, 60, 100, 10, 20, 0, "+W320 +H200  +SR60 +SC100 +ER10 +EC20 -C", 320, 200, 10, 20, 60, 100},
      {80, 60, 1, 0, 0, 30, 40, 0, "+SR0 +SC0 +ER30 +EC40 ", 80, 60, 1, 1, 30, 40},
      {80, 60, 1, 10, 10, 32767, 32767, 0, "+ER32767 +EC32767 ", 80, 60, 10, 10, 60, 80},
      {0, 0, 1, 1, 1, 1, 1, 0, "+W0 +H0  +SR1", 1, 1, 1, 1, 1, 1},
      {0, 0, 0, 1, 1, 1, 1, 0, "+W0 +H0  -C", 1, 1, 1, 1, 1, 1},
      {80, 60, 1, 1, 1, 1, 1, 0, "+SR1 +SC1 +ER1 +EC1 ", 80, 60, 1, 1, 1, 1},
      {80, 60, 1, 50, 70, 5, 10, 3.0, "+A3.0000 ", 80, 60, 5, 10, 50, 70},
      {80, 60, 0, 1, 1, 1, 1, 1.0, "+A1.0000 ", 80, 60, 1, 1, 60, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option_line);
    RENDER_OPTIONS& o = render_options;
    o.width = c.width;
    o.height = c.height;
    o.partial_on = c.partial;
    o.start_row = c.start_row;
    o.start_column = c.start_column;
    o.end_row = c.end_row;
    o.end_column = c.end_column;
    o.antialias_on = c.threshold > 0.0;
    o.antialias_threshold = c.threshold;
    ASSERT_EQ(cmd_exportpov(), 1);
    ASSERT_EQ(cmd_cml(), 1);
    std::string option_file;
    ASSERT_TRUE(dos_path_to_host(path_buffer, option_file));
    EXPECT_NE(read_file(option_file).find(c.option_line), std::string::npos) << read_file(option_file);
    const std::string picture = root + "/SCENE/KVX.RAW";
    std::filesystem::remove(picture);
    ASSERT_EQ(run_bridge(option_file, 30), 0) << read_file(option_file);
    IMAGE_INFO image = read_ppm(picture);
    ASSERT_TRUE(image.ok);
    ASSERT_EQ(image.width, c.picture_width);
    ASSERT_EQ(image.height, c.picture_height);
    int wrong = 0, first_x = -1, first_y = -1;
    for (int y = 1; y <= image.height; ++y)
      for (int x = 1; x <= image.width; ++x) {
        const bool inside = y >= c.top && y <= c.bottom && x >= c.left && x <= c.right;
        if (image.lit[static_cast<size_t>(y - 1) * image.width + (x - 1)] == inside) continue;
        if (wrong++ == 0) first_x = x, first_y = y;
      }
    EXPECT_EQ(wrong, 0) << "pixels rendered outside the window or not inside it, the first at column " << first_x
                        << ", row " << first_y;
  }
  stop_render_environment();
}

}  // namespace
