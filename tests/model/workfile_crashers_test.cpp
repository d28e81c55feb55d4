// Every input the work-file fuzzer found troublesome, kept as a regression
// file: opened and merged, each must load or be refused quickly into a sound
// model; what loads is drawn, shaded, exported, saved and opened again as
// the fuzzer does it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "../fuzz/import_fuzz_common.h"

namespace {

TEST(WorkFileCrashers, EveryKeptInputLoadsOrIsRefused) {
  import_fuzz::start_screen();
  const std::filesystem::path dir = std::filesystem::path(KVX_SOURCE_DIR) / "tests/fuzz/crashers";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string name = entry.path().filename().string();
    const std::string dos = host_path_to_dos(entry.path().string().c_str());
    for (int merge = 0; merge < 2; ++merge) {
      const auto start = std::chrono::steady_clock::now();
      const char* fault = import_fuzz::work_file_fault(dos, merge != 0);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_EQ(fault, nullptr) << name << (merge ? " merged: " : " opened: ") << fault;
      EXPECT_LT(seconds, 5.0) << name;
    }
  }
  EXPECT_GT(files, 0);
  import_fuzz::fresh_model();
  closegraph();
}

}  // namespace
