#pragma once
// The FACE and TRIANGLE records.
#include "shell/vector.h"

struct TRIANGLE_RECORD {
  VEC3 corner1, corner2, corner3;
};

struct FACE_RECORD {
  VEC3 corner1, corner2, corner3, corner4;
};
