#pragma once
// MESH Edit and PRIMPOLY Edit: the point editors of meshes and polygon
// solids. Vertices are marked by window or pick and moved, scaled or rotated
// together; MESH Edit also opens and closes the grid, switches Bezier patch
// smoothing and rebuilds the grid as a Coons patch from its borders.
#include <cstdint>
#include "model/poly.h"

// Marked vertices (mesh_vertex_flags, one int32 per vertex, 1 = marked) and
// their count; whether W and P mark (1, "ADDING") or unmark (0, "REMOVING").
extern int32_t selected_point_count;
extern int32_t point_select_adding;

// Subtype 5: MESH Edit; 6 to 8: PRIMPOLY Edit. 1 after "E", 0 when cancelled
// or when a command code ends the edit.
int edit_mesh(POLY_RECORD& record);
int edit_primpoly(POLY_RECORD& record);
