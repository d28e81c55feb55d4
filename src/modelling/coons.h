#pragma once
// COONS (214): a mesh filling four polylines joined end to end, and the
// blending that MESH Edit uses to refill a mesh from its border.
#include "core/vector.h"

// Border arrays of evaluate_coons_patch, set by its caller: the first and
// last rows (one point per column) and the first and last columns (one point
// per row, from the last row up to the first).
extern VEC3* coons_first_row;
extern VEC3* coons_last_row;
extern VEC3* coons_first_column;
extern VEC3* coons_last_column;

// 1 done (also after "\nOut of Memory"); 0 cancelled or the array cannot grow.
int cmd_coons();

// Overwrites every point of the columns x rows grid from the four border
// arrays (columns and rows at least 2; smaller grids are left unchanged).
void evaluate_coons_patch(VEC3* points, int columns, int rows);
