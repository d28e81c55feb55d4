// Every input the work-file fuzzer found troublesome, kept as a regression
// file: opened and merged, each must load or be refused, quickly and with
// well-linked lists.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "model/layers.h"
#include "model/workfile.h"
#include "platform/dos.h"

namespace {

void expect_sound_model(const std::string& name) {
  ASSERT_GE(layer_count, 1) << name;
  EXPECT_GE(current_layer, 0) << name;
  EXPECT_LT(current_layer, layer_count) << name;
  for (int i = 0; i < layer_count; ++i) {
    OBJ_NODE* prev = nullptr;
    for (OBJ_NODE* n = layer_table[i].head; n; n = n->next) {
      EXPECT_EQ(n->prev, prev) << name;
      EXPECT_NE(n->record, nullptr) << name;
      prev = n;
    }
  }
}

TEST(WorkFileCrashers, EveryKeptInputLoadsOrIsRefused) {
  const std::filesystem::path dir = std::filesystem::path(KVX_SOURCE_DIR) / "tests/fuzz/crashers";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string name = entry.path().filename().string();
    const std::string dos = host_path_to_dos(entry.path().string().c_str());
    for (int merge = 0; merge < 2; ++merge) {
      clear_scene();
      append_layer();
      append_layer();
      const auto start = std::chrono::steady_clock::now();
      const int result = merge ? merge_work_file(dos.c_str()) : open_work_file(dos.c_str());
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_TRUE(result == 0 || result == 1) << name;
      EXPECT_LT(seconds, 5.0) << name;
      expect_sound_model(name);
    }
  }
  EXPECT_GT(files, 0);
  clear_scene();
  append_layer();
}

}  // namespace
