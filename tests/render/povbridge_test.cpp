// The ray-tracer bridge's translation of the option file, seen in the
// arguments it hands to a stand-in `povray` found first on PATH.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos.h"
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
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    unsetenv("ARGS_FILE");
    unsetenv("DISPLAY");
  }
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
  unsetenv("DISPLAY");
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

TEST_F(Bridge, MissingOptionFileOrScene) {
  std::string args;
  EXPECT_EQ(dos_spawn(host_path_to_dos(KVX_BINARY_DIR "/povbridge"), {dir_ + "/NONE.CML"}), 2);
  EXPECT_EQ(run("-V -D\n", args), 2) << "no +I";
  EXPECT_EQ(args, "") << "POV-Ray was not started";
}

}  // namespace
