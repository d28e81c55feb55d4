// The harness's golden comparison: what a mismatch leaves behind, and the
// accept switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kvx_harness.h"
#include "platform/png_file.h"

namespace fs = std::filesystem;

namespace {

class GoldenCompare : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::absolute(fs::path(KVX_SCRATCH_DIR) / "testdirs" /
                       (std::string("golden_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir / "golden");
    unsetenv("KVX_ACCEPT_GOLDEN");
  }
  void TearDown() override { unsetenv("KVX_ACCEPT_GOLDEN"); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(GoldenCompare, PngMismatchWritesOutputAndDifferenceAndAcceptReplacesTheGolden) {
  std::vector<unsigned char> a(4 * 3 * 3, 10), b = a;
  b[(1 * 4 + 2) * 3] = 200;  // pixel (2, 1) differs
  ASSERT_TRUE(png_write_rgb(path("golden/screen.png"), 4, 3, a));
  ASSERT_TRUE(png_write_rgb(path("got.png"), 4, 3, a));
  std::string message;
  EXPECT_TRUE(compare_golden_png(path("got.png"), path("golden/screen.png"), &message)) << message;

  ASSERT_TRUE(png_write_rgb(path("got.png"), 4, 3, b));
  EXPECT_FALSE(compare_golden_png(path("got.png"), path("golden/screen.png"), &message));
  EXPECT_NE(message.find("1 pixels differ"), std::string::npos) << message;
  EXPECT_NE(message.find("first at 2,1"), std::string::npos) << message;
  EXPECT_NE(message.find(path("golden/screen.out.png")), std::string::npos) << message;
  EXPECT_NE(message.find(path("golden/screen.diff.png")), std::string::npos) << message;
  int w = 0, h = 0;
  std::vector<unsigned char> out, diff;
  ASSERT_TRUE(png_read_rgb(path("golden/screen.out.png"), w, h, out));
  EXPECT_EQ(out, b);
  ASSERT_TRUE(png_read_rgb(path("golden/screen.diff.png"), w, h, diff));
  const size_t changed = (1 * 4 + 2) * 3;
  EXPECT_EQ(diff[changed], 255);
  EXPECT_EQ(diff[changed + 1], 0);
  EXPECT_NE(diff[0], 255);

  // A different size is a mismatch, not a crash.
  ASSERT_TRUE(png_write_rgb(path("small.png"), 2, 2, std::vector<unsigned char>(12, 10)));
  EXPECT_FALSE(compare_golden_png(path("small.png"), path("golden/screen.png"), &message));
  EXPECT_NE(message.find("size 2x2"), std::string::npos) << message;

  setenv("KVX_ACCEPT_GOLDEN", "1", 1);
  EXPECT_TRUE(compare_golden_png(path("got.png"), path("golden/screen.png"), &message)) << message;
  unsetenv("KVX_ACCEPT_GOLDEN");
  EXPECT_TRUE(compare_golden_png(path("got.png"), path("golden/screen.png"), &message)) << message;
  EXPECT_FALSE(fs::exists(path("golden/screen.out.png")));
  EXPECT_FALSE(fs::exists(path("golden/screen.diff.png")));

  // No golden yet: the output is kept for a person to look at.
  EXPECT_FALSE(compare_golden_png(path("got.png"), path("golden/new.png"), &message));
  EXPECT_TRUE(fs::exists(path("golden/new.out.png")));
  EXPECT_FALSE(compare_golden_png(path("missing.png"), path("golden/screen.png"), &message));
}

TEST_F(GoldenCompare, FileMismatchNamesTheLineAndAcceptReplacesTheGolden) {
  write_text_file(path("golden/scene.pov"), "one\ntwo\nthree\n");
  write_text_file(path("scene.pov"), "one\ntwo\nthree\n");
  std::string message;
  EXPECT_TRUE(compare_golden_file(path("scene.pov"), path("golden/scene.pov"), &message)) << message;
  write_text_file(path("scene.pov"), "one\ntwo\nTHREE\n");
  EXPECT_FALSE(compare_golden_file(path("scene.pov"), path("golden/scene.pov"), &message));
  EXPECT_NE(message.find("line 3"), std::string::npos) << message;
  EXPECT_EQ(read_text_file(path("golden/scene.pov.out")), "one\ntwo\nTHREE\n");
  setenv("KVX_ACCEPT_GOLDEN", "1", 1);
  EXPECT_TRUE(compare_golden_file(path("scene.pov"), path("golden/scene.pov"), &message));
  unsetenv("KVX_ACCEPT_GOLDEN");
  EXPECT_EQ(read_text_file(path("golden/scene.pov")), "one\ntwo\nTHREE\n");
  EXPECT_TRUE(compare_golden_file(path("scene.pov"), path("golden/scene.pov"), &message));
  EXPECT_FALSE(fs::exists(path("golden/scene.pov.out")));
  EXPECT_FALSE(compare_golden_file(path("none.pov"), path("golden/scene.pov"), &message));
}

}  // namespace
