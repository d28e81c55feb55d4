#pragma once
// Shared set-up of the DXF and RAW import tests: the render environment with
// a WORK directory for the exports, a model of one empty layer, and input
// files written from text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "model/layers.h"
#include "render_fixture.h"

namespace import_test {

// A directory per test: CTest runs the cases in parallel processes.
inline std::string root_dir(const char* prefix) {
  return std::string(KVX_SCRATCH_DIR "/test_tmp/") + prefix +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

inline void start(const std::string& root) {
  render_test::start_render_environment(root);
  render_test::ensure_dir(root + "/WORK");
  render_test::set_text(work_dir, sizeof work_dir, host_path_to_dos((root + "/WORK").c_str()));
  render_test::set_text(work_name, sizeof work_name, "MODEL");
  clear_scene();
  ASSERT_EQ(append_layer(), 1);
  current_layer = 0;
}

// `text` as the file root/name; its DOS path.
inline std::string written(const std::string& root, const std::string& name, const std::string& text) {
  const std::string host = root + "/" + name;
  std::ofstream(host, std::ios::binary) << text;
  return host_path_to_dos(host.c_str());
}

}  // namespace import_test
