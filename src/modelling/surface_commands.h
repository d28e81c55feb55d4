#pragma once
// Commands that make or change objects from existing polylines: PARRAY (312),
// CONE-SWEEP (218), REVOLUTION (217), EXTRUDE (216), RULSURF (215) and JOIN
// (315), with the picking and counting questions they share with COONS and
// THICKEN.
#include <cstdint>

#include "model/poly.h"
#include "core/vector.h"

// The record of the object last picked by select_one_polyline: the stored
// record itself.
extern POLY_RECORD* picked_polyline;

// 1 when an object of the polyline family was picked (picked_polyline set);
// 0 when the selection was cancelled or ended with nothing.
int select_one_polyline(const char* message);

// "\nSet N Number <8>: " then "\nSet M Number <8>: ": 1 with both counts
// (at least 1), 0 when cancelled.
int ask_mesh_counts(int& n, int& m);

// 1 when every coordinate of a lies within 1e-6 of b's (ends included).
int points_coincide(const VEC3& a, const VEC3& b);

// The direction of the segment from -> to in the x-y plane, in radians (by
// way of degrees, so within a factor of about 1.00000036 of atan2).
double segment_heading_degrees(const VEC3& from, const VEC3& to);

// One count question (no keywords, typed value, input mode 7): a typed
// value above 0, 8 for an empty answer, "\nMust be greater than ZERO." and
// the question again otherwise. 1 with the count, 0 when cancelled.
int ask_positive_count(const char* prompt, int& count);

// The out-of-memory message of the commands that make a mesh.
inline constexpr const char* MESH_MEMORY_MESSAGE = "\nCan't create Mesh...Out Of Memory";

// A new working MESH record of n x m (both at least 1). 0 after "\nCan't create Mesh...Out Of Memory" when its (n + 1) x
// (m + 1) vertices are beyond the vertex budget of one command.
int start_mesh_record(int n, int m, POLY_RECORD& mesh);

int cmd_parray();       // 1 done, 0 cancelled
int cmd_cone_sweep();   // 1 done, 0 cancelled
int cmd_revolution();   // 1 done, 0 cancelled
int cmd_extrude();      // 1 done, 0 cancelled
int cmd_rulsurf();      // 1 done (also after "\nOut of Memory"), 0 cancelled or not grown
int cmd_join();         // 1 done (also after a refusal or no memory), 0 cancelled
