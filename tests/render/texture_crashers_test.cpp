// Every input the texture-library fuzzer found troublesome, kept as a
// regression file, and the fuzzer's seed libraries: each must pass every
// use of the library with the fuzzer's checks, quickly.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "../fuzz/texture_fuzz_common.h"
#include "platform/host_internal.h"
#include "render_fixture.h"

namespace {

using namespace render_test;

class TextureCrashers : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory a test: ctest runs them side by side.
    const std::string root = KVX_SCRATCH_DIR "/test_tmp/texture_crashers/" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).substr(0, 12);
    // The chooser's and editors' dialogs wait for the mouse when they close.
    ASSERT_TRUE(host_start_headless(""));
    start_render_environment(root);
    ASSERT_TRUE(texture_fuzz::prepare_directory(root, KVX_SOURCE_DIR "/support"));
  }
  void TearDown() override {
    texture_fuzz::close_texture_list();
    stop_render_environment();
  }
  void expect_passes(const std::string& what, const std::string& bytes) {
    const auto start = std::chrono::steady_clock::now();
    const char* fault = texture_fuzz::run_library(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(fault, nullptr) << what << ": " << fault;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0) << what;
  }
};

TEST_F(TextureCrashers, EveryKeptLibraryPasses) {
  int files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(KVX_SOURCE_DIR) / "tests/fuzz/texture_crashers")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    expect_passes(entry.path().filename().string(), read_file(entry.path().string()));
  }
  EXPECT_GT(files, 0);
}

// The checks pass on the libraries the program writes itself, and find the
// faults they are there for.
TEST_F(TextureCrashers, SeedsPassAndTheChecksFindFaults) {
  for (const std::string& seed : texture_fuzz::seed_libraries()) expect_passes("a seed library", seed);
  TEXTURE_RECORD leaf = texture_fuzz::seed_record("Leaf");
  const std::vector<TEXTURE_RECORD> library = {texture_fuzz::seed_record("Top", 1, "Leaf"), leaf};
  const std::string good = "\n\n#declare Leaf = texture {\n}\n#declare Top = texture {\n    tiles { texture {\n    }"
                           "\n    tile2 texture { Leaf } }\n}\n// \"{\n";
  EXPECT_EQ(texture_fuzz::check_declarations(good, library), nullptr);
  const struct {
    const char* text;
    const char* fault;
  } bad[] = {
      {"\n#declare Top = texture {\n    tile2 texture { Leaf } }\n}", "a library texture named before it is declared"},
      {"\n#declare Leaf = texture {\n}\n#declare leaf = texture {\n}", "a texture declared twice"},
      {"\n#declare Other = texture {\n}", "a declaration of a texture the library does not hold"},
      {"\n#declare Leaf = texture {\n    pigment { color rgbf<nan, 1, 1, 0>\n    }\n}", "a number that is not one"},
      {"\n#declare Leaf = texture {\n    bump_map { gif \"a\n\" }\n}", "a string does not end on its line"},
      {"\n#declare Leaf = texture {\n}\n}", "a brace closes nothing"},
      {"\n#declare Leaf = texture {\n", "a brace left open"},
  };
  for (const auto& b : bad) EXPECT_STREQ(texture_fuzz::check_declarations(b.text, library), b.fault) << b.text;
}

}  // namespace
