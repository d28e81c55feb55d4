#pragma once
// The FACE and TRIANGLE objects: records, creators, visitors and edit
// handlers.
#include "core/vector.h"

struct OBJ_NODE;

struct TRIANGLE_RECORD {
  VEC3 corner1, corner2, corner3;
};

struct FACE_RECORD {
  VEC3 corner1, corner2, corner3, corner4;
};

// Copy the record to the heap and link it at the head of the current layer;
// null when out of memory.
OBJ_NODE* create_face_node(const FACE_RECORD& record);
OBJ_NODE* create_triangle_node(const TRIANGLE_RECORD& record);

// Visitors in every visit mode; 1 on a pick hit or a drawing stop, else 0.
int visit_face(const FACE_RECORD& record);
int visit_triangle(const TRIANGLE_RECORD& record);

// Edit handlers of the selection walk; 1, or 0 after "\nOut of Memory".
int apply_edit_to_face(OBJ_NODE* node, int layer);
int apply_edit_to_triangle(OBJ_NODE* node, int layer);

// The corners of either record, in order, as pointers (the fourth null for a
// triangle); the count.
int corners_of(FACE_RECORD& r, VEC3* c[4]);
int corners_of(TRIANGLE_RECORD& r, VEC3* c[4]);
// visit_face or visit_triangle, for code written once for both records.
int visit_record(const FACE_RECORD& r);
int visit_record(const TRIANGLE_RECORD& r);
