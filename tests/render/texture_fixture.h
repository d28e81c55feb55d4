#pragma once
// Texture records for the render tests: a default record of a given name, and
// a record's bytes as a library file holds them.
#include <cstdio>
#include <string>

#include "render/texture_library.h"
#include "render/texture_maker.h"

namespace render_test {

inline TEXTURE_RECORD named(const char* name) {
  TEXTURE_RECORD r;
  set_default_texture(r);
  std::snprintf(r.name, sizeof r.name, "%s", name);
  return r;
}

inline std::string image_of(const TEXTURE_RECORD& r) {
  unsigned char image[TEXTURE_RECORD_SIZE];
  encode_texture_record(r, image);
  return std::string(reinterpret_cast<char*>(image), sizeof image);
}

}  // namespace render_test
