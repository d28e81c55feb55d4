// libFuzzer target for the DXF import: any bytes must import into a sound
// model, or be passed over, without a crash, a hang or a bad read. The first
// byte answers the section questions (bit k the k-th question: 1 yes, 0 no;
// a question past the seventh cancels).
#include "import_fuzz_common.h"
#include "render/dxf_import.h"

namespace {

unsigned answers = 0;
int question = 0;

int ask(const char*) {
  const int k = question++;
  if (k >= 7) return -1;
  return (answers >> k) & 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  import_fuzz::start_screen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  answers = size ? data[0] : 0xff;
  question = 0;
  const std::string path = import_fuzz::write_input(data, size, ".DXF");
  if (path.empty()) return 0;
  import_fuzz::fresh_model();
  if (import_dxf_file(path.c_str(), ask) != 1) __builtin_trap();
  import_fuzz::check_model();
  if (import_fuzz::draw_and_export()) __builtin_trap();
  import_fuzz::fresh_model();
  return 0;
}
