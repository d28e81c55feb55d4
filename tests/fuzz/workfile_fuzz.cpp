// libFuzzer target for the work-file reader: any bytes, opened and merged,
// must load or be refused without a crash, a hang or a bad read. What loads
// is drawn, shaded, exported and saved, and the saved file must open whole
// into the same model.
#include <cstddef>
#include <cstdint>
#include <string>

#include "import_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  import_fuzz::start_screen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dos = import_fuzz::write_input(data, size, ".KVX");
  if (dos.empty()) return 0;
  // Odd sizes merge into a small model, even sizes open.
  if (import_fuzz::work_file_fault(dos, size % 2 != 0)) __builtin_trap();
  import_fuzz::fresh_model();
  return 0;
}
