// libFuzzer target for the texture library: any bytes as TEXTURES.WRK must
// list, load, save into and declare their textures (following the names
// of tiles and layers) without a crash, a hang or a bad read, and give
// declarations the ray tracer can read. With KVX_TEXTURE_SEEDS set to a
// directory, the program writes its seed libraries there and ends.
#include <unistd.h>

#include "import_fuzz_common.h"
#include "platform/host_internal.h"
#include "texture_fuzz_common.h"

#ifndef TEXTURE_FUZZ_SUPPORT
#error TEXTURE_FUZZ_SUPPORT: the source tree's support directory
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("KVX_TEXTURE_SEEDS")) {
    int k = 0;
    for (const std::string& bytes : texture_fuzz::seed_libraries()) {
      const std::string path = std::string(seeds) + "/seed" + std::to_string(k++) + ".WRK";
      if (!texture_fuzz::write_bytes(path, bytes.data(), bytes.size())) std::exit(1);
    }
    std::exit(0);
  }
  // The dialogs wait for the mouse's release when they close: with no
  // script left the headless host answers instead of ending the program.
  host_start_headless("");
  import_fuzz::start_screen();
  const std::string root = "/tmp/kvx_texture_fuzz_" + std::to_string(getpid());
  if (!texture_fuzz::prepare_directory(root, TEXTURE_FUZZ_SUPPORT)) {
    std::fprintf(stderr, "texture_fuzz: cannot prepare %s\n", root.c_str());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const char* fault = texture_fuzz::run_library(data, size)) {
    std::fprintf(stderr, "texture_fuzz: %s\n", fault);
    __builtin_trap();
  }
  return 0;
}
