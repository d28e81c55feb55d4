#pragma once
// The field codecs live in core/byte_codec.h.
#include "core/byte_codec.h"
