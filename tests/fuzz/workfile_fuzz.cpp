// libFuzzer target for the work-file reader: any bytes, opened and merged,
// must load or be refused without a crash, a hang or a bad read. What loads
// is drawn, exported and saved, and the saved file must open whole into the
// same model.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "import_fuzz_common.h"

namespace {

void fresh_model(int layers) {
  clear_scene();
  for (int i = 0; i < layers; ++i) append_layer();
  current_layer = 0;
}

// The objects of each layer.
std::vector<int> object_counts() {
  std::vector<int> counts;
  for (int i = 0; i < layer_count; ++i) {
    int n = 0;
    for (OBJ_NODE* o = layer_table[i].head; o; o = o->next) ++n;
    counts.push_back(n);
  }
  return counts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  import_fuzz::start_screen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dos = import_fuzz::write_input(data, size, ".KVX");
  if (dos.empty()) return 0;
  // Odd sizes merge into a small model, even sizes open.
  fresh_model(2);
  const int loaded = size % 2 ? merge_work_file(dos.c_str()) : open_work_file(dos.c_str());
  import_fuzz::check_model(0);
  if (loaded) {
    import_fuzz::draw_and_export();
    const std::vector<int> counts = object_counts();
    const std::string saved = import_fuzz::scratch_dir() + "\\FUZZ.KVX";
    if (!save_work_file(saved.c_str())) __builtin_trap();
    fresh_model(1);
    if (!open_work_file(saved.c_str()) || work_file_damaged) __builtin_trap();
    if (object_counts() != counts) __builtin_trap();
    import_fuzz::check_model(0);
  }
  fresh_model(1);
  return 0;
}
