// Every input the DXF and RAW import fuzzers found troublesome, kept as a
// regression file: each must import quickly into a sound model, which is
// then drawn, shaded and exported as the fuzzers do it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "../fuzz/import_fuzz_common.h"
#include "model/layers.h"
#include "render/dxf_import.h"
#include "render/raw_import.h"
#include "render_fixture.h"

namespace {

using namespace render_test;

int yes(const char*) { return 1; }
int placed = 0;
int move_keep_or_erase(VEC3& insertion) { return import_fuzz::place_move_keep_or_erase(insertion, placed++); }

void expect_sound_model(const std::string& name) {
  ASSERT_GE(layer_count, 1) << name;
  EXPECT_GE(current_layer, 0) << name;
  EXPECT_LT(current_layer, layer_count) << name;
  int selected = 0;
  for (int i = 0; i < layer_count; ++i) {
    OBJ_NODE* prev = nullptr;
    for (OBJ_NODE* n = layer_table[i].head; n; n = n->next) {
      EXPECT_EQ(n->prev, prev) << name;
      EXPECT_NE(n->record, nullptr) << name;
      selected += n->selected != 0;
      prev = n;
    }
  }
  EXPECT_EQ(selected, selected_count) << name;
}

class ImportCrashers : public ::testing::Test {
 protected:
  // A directory per test: CTest runs the cases in parallel processes.
  void SetUp() override {
    start_render_environment(std::string(KVX_SCRATCH_DIR "/test_tmp/import_crashers_") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { stop_render_environment(); }

  int run_all(const char* dir, bool dxf) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KVX_SOURCE_DIR) / dir)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      const std::string name = entry.path().filename().string();
      const std::string dos = host_path_to_dos(entry.path().string().c_str());
      clear_scene();
      append_layer();
      current_layer = 0;
      placed = 0;
      const auto start = std::chrono::steady_clock::now();
      const int result = dxf ? import_dxf_file(dos.c_str(), yes) : import_raw_file(dos.c_str(), move_keep_or_erase);
      EXPECT_EQ(result, 1) << name;
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0) << name;
      expect_sound_model(name);
      const char* fault = import_fuzz::draw_and_export();
      EXPECT_EQ(fault, nullptr) << name << ": " << fault;
    }
    return files;
  }
};

TEST_F(ImportCrashers, EveryKeptDxfInputImports) { EXPECT_GT(run_all("tests/fuzz/dxf_crashers", true), 0); }

TEST_F(ImportCrashers, EveryKeptRawInputImports) { EXPECT_GT(run_all("tests/fuzz/raw_crashers", false), 0); }

}  // namespace
