// libFuzzer target for the RAW import: any bytes must import into a sound
// model without a crash, a hang or a bad read. The groups are placed in turn
// by a point, by an empty answer and by a cancel, so that moves and erases
// both run; an object selected before the import must stay as it was.
#include "import_fuzz_common.h"
#include "render/raw_import.h"

namespace {

int question = 0;

int ask(VEC3& insertion) { return import_fuzz::place_move_keep_or_erase(insertion, question++); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  import_fuzz::start_screen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  question = 0;
  const std::string path = import_fuzz::write_input(data, size, ".RAW");
  if (path.empty()) return 0;
  import_fuzz::fresh_model();
  const TRIANGLE_RECORD kept{{7, 7, 7}, {8, 7, 7}, {7, 8, 7}};
  OBJ_NODE* before = create_triangle_node(kept);
  if (!before) return 0;
  before->selected = 1;
  selected_count = 1;
  if (import_raw_file(path.c_str(), ask) != 1) __builtin_trap();
  import_fuzz::check_model();
  if (import_fuzz::draw_and_export()) __builtin_trap();
  // The oldest object of layer 0 is the one made before the import.
  OBJ_NODE* last = layer_table[0].head;
  while (last && last->next) last = last->next;
  if (last != before || !before->selected) __builtin_trap();
  const auto& r = *static_cast<const TRIANGLE_RECORD*>(before->record);
  if (r.corner1.x != 7 || r.corner3.y != 8) __builtin_trap();
  import_fuzz::fresh_model();
  return 0;
}
