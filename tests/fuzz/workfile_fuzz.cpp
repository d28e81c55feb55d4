// libFuzzer target for the work-file reader: any bytes, opened and merged,
// must load or be refused without a crash, a hang or a bad read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "model/layers.h"
#include "model/workfile.h"
#include "platform/dos.h"

namespace {

std::string fuzz_file() {
  static std::string path = "/tmp/kvx_workfile_fuzz_" + std::to_string(getpid()) + ".KVX";
  return path;
}

void fresh_model(int layers) {
  clear_scene();
  for (int i = 0; i < layers; ++i) append_layer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string host = fuzz_file();
  FILE* f = std::fopen(host.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const std::string dos = host_path_to_dos(host.c_str());
  // Odd sizes merge into a small model, even sizes open.
  fresh_model(2);
  if (size % 2)
    merge_work_file(dos.c_str());
  else
    open_work_file(dos.c_str());
  // Walk what was loaded: every list must be well linked.
  for (int i = 0; i < layer_count; ++i) {
    OBJ_NODE* prev = nullptr;
    for (OBJ_NODE* n = layer_table[i].head; n; n = n->next) {
      if (n->prev != prev || !n->record) __builtin_trap();
      prev = n;
    }
  }
  if (layer_count < 1 || current_layer < 0 || current_layer >= layer_count) __builtin_trap();
  fresh_model(1);
  return 0;
}
