#pragma once
// Lights: the LIGHT node record and its work-file image, its visitor and its
// edit handler. The commands and the dialog are in modelling/light_commands.h.
#include <cstdint>
#include "core/vector.h"

struct OBJ_NODE;

enum {
  LIGHT_AREA = 0x01,
  LIGHT_JITTER = 0x02,  // area light only
  LIGHT_SPOT = 0x04
};

// Geometry record of a LIGHT node (type 5). Stored in the work file as 128
// bytes, field by field (light_record_to_bytes / light_record_from_bytes).
struct LIGHT_RECORD {
  unsigned char flags;      // LIGHT_AREA, LIGHT_JITTER, LIGHT_SPOT; 0 point light
  VEC3 position;
  VEC3 color;
  int32_t symbol_segments;  // rim segments of the spotlight symbol
  int32_t area_n1;
  int32_t area_n2;
  int32_t adaptive;
  double area_height;
  double area_width;
  VEC3 point_at;
  double radius;            // hot-spot angle, degrees
  double falloff;           // degrees
  int32_t tightness;
};

enum { LIGHT_RECORD_BYTES = 128 };

// Encodes / decodes the 128-byte work-file image (little-endian, pads zero).
void light_record_to_bytes(const LIGHT_RECORD& r, unsigned char out[LIGHT_RECORD_BYTES]);
void light_record_from_bytes(const unsigned char in[LIGHT_RECORD_BYTES], LIGHT_RECORD& r);

// The record the commands start from (point light at position).
void init_light_record(LIGHT_RECORD& r);

// Stores a heap copy of r as a new LIGHT node at the head of the current
// layer; null when memory runs out.
OBJ_NODE* create_light_node(const LIGHT_RECORD& r);

// The visitor of lights: the symbol on the screen (mode 0), the record to
// the scene sink (mode 1).
int visit_light(LIGHT_RECORD& r);
// The symbols of the three parts, drawn through the screen sink.
int visit_point_light(LIGHT_RECORD& r);
int visit_area_light(LIGHT_RECORD& r);
int visit_spot_light(LIGHT_RECORD& r);

// An area light's position P and point_at T through the pending edit, and
// the corners of its area turned to look from P towards T (relative to P).
void light_area_frame(const LIGHT_RECORD& r, VEC3& P, VEC3& T, VEC3 R[4]);

int apply_edit_to_light(OBJ_NODE* node, int layer);
