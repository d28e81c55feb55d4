// The option file, RENDER.BAT run by sh (also from a directory whose name
// holds a blank, a quote and a command substitution) and the bridge's
// translation of the option file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "render/pov_writer.h"
#include "render/render_launch.h"
#include "render_fixture.h"
#include "support/kvx_harness.h"

using namespace render_test;

namespace {

std::string option_text() {
  FILE* f = std::tmpfile();
  write_option_lines(f);
  return read_and_close(f);
}

class OptionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_dir("");
    start_render_environment(root_);
    set_text(lib_dir, sizeof lib_dir, "C:\\POVRAY\\INCLUDE");
    set_text(scene_dir, sizeof scene_dir, "C:\\POVRAY\\SCENE");
    set_text(out_dir, sizeof out_dir, "C:\\POVRAY\\OUT");
  }
  void TearDown() override { stop_render_environment(); }
  std::string root_;
};

TEST_F(OptionFile, DefaultsLineByLine) {
  EXPECT_EQ(option_text(),
            "+LC:\\POVRAY\\INCLUDE\n+LC:\\POVRAY\\SCENE\n+LC:\\POVRAY\\OUT\n+IKVX.POV\n"
            "+OC:\\POVRAY\\OUT\\KVX.RAW +FR\n"
            "-V +DGT\n"
            "+W320 +H200  -C\n"
            "-A\n"
            "+B20 +MB1 +MS1000 \n"
            "+X\n+P\n");
}

// One change from the defaults each, and the lines it must (not) give.
TEST_F(OptionFile, SwitchesByOption) {
  struct CASE {
    void (*change)(RENDER_OPTIONS&);
    const char* present;
    const char* absent;
  };
  const CASE cases[] = {
      {[](RENDER_OPTIONS& o) { o.display_type = 12; o.palette = 1; }, "-V +DCh\n+W320", nullptr},
      {[](RENDER_OPTIONS& o) { o.display_type = 9; o.palette = 0; }, "+D93\n", nullptr},
      {[](RENDER_OPTIONS& o) { o.display_type = 18; o.palette = 7; }, "+DI+W320", nullptr},
      {[](RENDER_OPTIONS& o) { o.display_on = 0; }, "-V -D\n+W320", "+D"},
      // From a foreign work file: no overflow, no palette letter.
      {[](RENDER_OPTIONS& o) { o.display_type = 2147483647; o.palette = -1; }, "-V +D", nullptr},
      {[](RENDER_OPTIONS& o) { o.output_type = 0; }, "+IKVX.POV\n-V ", "+O"},
      {[](RENDER_OPTIONS& o) { o.output_type = 1; }, "\\KVX.DEF +F\n", nullptr},
      {[](RENDER_OPTIONS& o) { o.output_type = 3; }, "\\KVX.DMP +FD\n", nullptr},
      {[](RENDER_OPTIONS& o) { o.output_type = 4; }, "\\KVX.TGA +FT\n", nullptr},
      {[](RENDER_OPTIONS& o) { o.quality = 9; }, "-C\n-A\n", "+Q"},
      {[](RENDER_OPTIONS& o) { o.quality = 3; }, "-C\n+Q3\n-A\n", nullptr},
      {[](RENDER_OPTIONS& o) { o.quality = -1; }, "+Q-1\n", nullptr},
      {[](RENDER_OPTIONS& o) { o.partial_on = 1; o.start_row = 2; o.start_column = 3; o.end_row = 40; o.end_column = 50; },
       "+W320 +H200  +SR2 +SC3 +ER40 +EC50 -C\n", nullptr},
      {[](RENDER_OPTIONS& o) { o.c_switch = 1; o.verbose = 1; }, "+V +DGT\n+W320 +H200  +C\n", nullptr},
      {[](RENDER_OPTIONS& o) { o.antialias_on = 1; o.antialias_depth = 3; }, "+A0.3000 +R3 +J1.0000\n", "-A"},
      {[](RENDER_OPTIONS& o) { o.bounding_on = 0; }, "+B20 -MB +MS1000 \n", "+MB"},
      {[](RENDER_OPTIONS& o) { o.x_switch = 0; o.p_switch = 0; }, "-X\n-P\n", "+X"},
      {[](RENDER_OPTIONS& o) { std::snprintf(o.extra_options, sizeof o.extra_options, "+UA Display_Gamma=2.2"); },
       "+P\n+UA Display_Gamma=2.2\n", nullptr},
  };
  for (const CASE& c : cases) {
    set_default_render_options(render_options);
    c.change(render_options);
    std::string text = option_text();
    EXPECT_NE(text.find(c.present), std::string::npos) << "want " << c.present << " in\n" << text;
    if (c.absent) {
      EXPECT_EQ(text.find(c.absent), std::string::npos) << "no " << c.absent << " in\n" << text;
    }
  }
}

TEST_F(OptionFile, CommandWritesItBesideTheSceneOrInPovDir) {
  set_text(scene_dir, sizeof scene_dir, host_path_to_dos((root_ + "/SCENE").c_str()));
  ASSERT_EQ(cmd_cml(), 1);
  EXPECT_EQ(std::string(path_buffer), std::string(scene_dir) + "\\KVX.CML");
  EXPECT_EQ(read_file(root_ + "/SCENE/KVX.CML"), option_text());
  scene_dir[0] = '\0';
  ASSERT_EQ(cmd_cml(), 1);
  EXPECT_EQ(std::string(path_buffer), std::string(pov_dir) + "\\KVX.CML");
  set_text(pov_dir, sizeof pov_dir, host_path_to_dos((root_ + "/MISSING").c_str()));
  EXPECT_EQ(cmd_cml(), 2);
}

TEST(ShellQuote, NothingIsLeftForTheShell) {
  EXPECT_EQ(sh_quote("plain"), "'plain'");
  EXPECT_EQ(sh_quote("a b'c$(x)`y`%z"), "'a b'\\''c$(x)`y`%z'");
}

class BatchRender : public ::testing::Test {
 protected:
  void TearDown() override { stop_render_environment(); }

  // A program directory `root` with the bridge in it, a scene in SCENE and
  // the option and batch files written by the option-file command.
  void prepare(const std::string& root) {
    root_ = root;
    start_render_environment(root);
    copy_file_to(KVX_BINARY_DIR "/povbridge", root + "/povbridge");
    std::filesystem::permissions(root + "/povbridge", std::filesystem::perms::owner_all);
    add_layer("0", LAYER_ON | LAYER_CSG_UNION);
    std::snprintf(layer_table[0].texture, sizeof layer_table[0].texture, "Jade");
    PRIMITIVE_RECORD s = primitive(PRIM_SPHERE, VEC3{});
    s.radius1 = 2.0;
    add_primitive(s);
    add_light(0, VEC3{5, 10, -10}, VEC3{});
    render_options.width = 64;
    render_options.height = 48;
    batch_render = 1;
    ASSERT_EQ(cmd_exportpov(), 1);
    ASSERT_EQ(cmd_cml(), 1);
  }

  std::string root_;
};

TEST_F(BatchRender, ShRunsTheBatchFileAndRenders) {
  prepare(KVX_SCRATCH_DIR "/test_tmp/render/batch");
  std::string bat = root_ + "/RENDER.BAT";
  std::string text = read_file(bat);
  EXPECT_EQ(text,
            "#!/bin/sh\ncd '" + root_ + "' || exit 1\n'" + root_ + "/povbridge' '" + root_ +
                "/SCENE/KVX.CML'\nstatus=$?\ncd '" + root_ + "' || exit 1\nexit $status\n");
  struct stat st;
  ASSERT_EQ(stat(bat.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << "RENDER.BAT is executable";
  ASSERT_EQ(run_render_batch(bat), 0);
  IMAGE_INFO image = read_ppm(root_ + "/SCENE/KVX.RAW");
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 48);
  EXPECT_GT(image.distinct, 10);

  restart_after_render = 1;
  set_text(work_name, sizeof work_name, "MY WORK");
  std::string restart = render_batch_text(path_buffer);
  // The restart line starts the program that wrote the file (here the test).
  std::string self = dos_own_program_path();
  ASSERT_FALSE(self.empty());
  EXPECT_NE(self.find("test_render"), std::string::npos) << self;
  EXPECT_NE(restart.find("\n" + sh_quote(self) + " 'MY WORK.KVX'\n"), std::string::npos) << restart;

  // A ray tracer that fails makes the batch file fail with its code.
  restart_after_render = 0;
  write_text_file(root_ + "/FAILS.SH", "#!/bin/sh\nexit 7\n");
  std::filesystem::permissions(root_ + "/FAILS.SH", std::filesystem::perms::owner_all);
  set_text(pov_exe, sizeof pov_exe, "FAILS.SH");
  ASSERT_EQ(write_render_batch(), 0);
  EXPECT_EQ(dos_spawn("sh", {bat}), 7) << read_file(bat);
}

// A link planted at RENDER.BAT is replaced by the program's own batch file:
// the link's target keeps what it holds, and the batch file is an
// executable script that renders.
TEST_F(BatchRender, PlantedLinkAtRenderBatIsReplacedNotFollowed) {
  prepare(KVX_SCRATCH_DIR "/test_tmp/render/batch_link");
  const std::string bat = root_ + "/RENDER.BAT";
  const std::string expected = read_file(bat);
  write_text_file(root_ + "/victim.txt", "precious");
  std::filesystem::remove(bat);
  std::filesystem::create_symlink(root_ + "/victim.txt", bat);
  ASSERT_EQ(write_render_batch(), 0);
  EXPECT_EQ(read_file(root_ + "/victim.txt"), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(bat));
  EXPECT_EQ(read_file(bat), expected);
  struct stat st;
  ASSERT_EQ(stat(bat.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(run_render_batch(bat, true), 0);
}

// Every name the batch file holds comes from the user; none may run a
// command. The directory below holds a blank, a quote, a command
// substitution, back quotes, a semicolon and percent signs (kept as they are).
TEST_F(BatchRender, HostileDirectoryNameRendersAndRunsNothing) {
  const std::string base = KVX_SCRATCH_DIR "/test_tmp/h";
  remove_tree(base);
  const std::string root = base + "/a b'$(touch P1)`touch P2`;touch P3%P%";
  ASSERT_LT(root.size() + 6, sizeof scene_dir) << "the scene directory must fit";
  prepare(root);
  restart_after_render = 1;
  set_text(work_name, sizeof work_name, "$(touch P4)");
  ASSERT_EQ(write_render_batch(), 0);
  std::string bat = root + "/RENDER.BAT";
  std::string cwd = host_path_to_dos(base.c_str());
  ASSERT_EQ(dos_chdir(cwd.c_str()), 0);
  // The restart line would start this test program again: it is pointed at
  // echo, which shows what the work-file name expands to.
  std::string text = read_file(bat);
  const std::string self = sh_quote(dos_own_program_path()) + " ";
  size_t at = text.find(self);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, self.size(), "echo ");
  write_text_file(bat, text);
  run_render_batch(bat);
  IMAGE_INFO image = read_ppm(root + "/SCENE/KVX.RAW");
  ASSERT_TRUE(image.ok) << read_file(bat);
  EXPECT_EQ(image.width, 64);
  for (const char* name : {"P1", "P2", "P3", "P4"}) {
    for (const std::string& dir : {base, root, root + "/SCENE"}) {
      struct stat st;
      EXPECT_NE(stat((dir + "/" + name).c_str(), &st), 0) << name << " was created in " << dir;
    }
  }
}

}  // namespace
