#pragma once
// Vector arithmetic lives in core/vector.h.
#include "core/vector.h"
