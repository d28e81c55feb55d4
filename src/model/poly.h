#pragma once
// The polyline-family record.
#include <cstdint>
#include "shell/vector.h"

enum {
  POLY_CLOSED = 0x01,
  POLY_SPLINE = 0x02,
  POLY_FRAME = 0x04,
  POLY_N_CLOSED = 0x40,
  POLY_M_CLOSED = 0x80
};

enum {
  POLY_POLYLINE = 1, POLY_EXTRUDE = 2, POLY_REVOLUTION = 3, POLY_CONE_SWEEP = 4,
  POLY_MESH = 5, POLY_PCUBE = 6, POLY_WEDGE = 7, POLY_PYRAMID = 8
};

struct POLY_RECORD {
  VEC3* vertices;      // count of them, heap; null when count is 0
  VEC3 point_a;
  VEC3 point_b;
  double angle;
  int32_t subtype;
  unsigned char flags;
  int32_t resolution;
  int32_t n;
  int32_t m;
  int32_t count;
};
