// Copies into the fixed-size text globals.
#include "core/text.h"

#include <cstddef>
#include <cstdio>

void copy_text(char* dest, int size, const char* src) {
  if (dest == nullptr || size <= 0) return;
  if (src == nullptr) src = "";
  std::snprintf(dest, static_cast<std::size_t>(size), "%s", src);
}
