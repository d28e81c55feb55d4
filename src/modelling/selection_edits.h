#pragma once
// The edit commands on the selection: EXPLODE, ARRAY, MOVE, MIRROR, COPY,
// SCALE, ROTATE, ASSIGN, the change of layer, ERASE and GRAVITY. Each makes
// sure something is selected, asks for its points and values and starts one
// pending edit operation on the selected objects.
#include <cstdint>

// Each returns 1 when done and 0 when cancelled (a command code arrived at a
// prompt, or nothing was selected).
int cmd_explode();       // 311
int cmd_array();         // 310
int cmd_move();          // 303
int cmd_mirror();        // 317
int cmd_copy();          // 304
int cmd_scale();         // 306
int cmd_rotate();        // 305
int cmd_assign();        // 308
int cmd_change_layer();  // 307
int cmd_erase();         // 301
int cmd_gravity();       // 309

// Most copies one ARRAY or PARRAY makes: a larger typed count is held to it,
// so an answer cannot make the walk allocate without bound.
constexpr int ARRAY_MAX_COPIES = 10000;
// Vertices all the copies of one ARRAY or PARRAY may hold together (a
// primitive or a light counts as one): the copy count is held so that the
// selection's vertices times the count stay within it.
constexpr int64_t ARRAY_VERTEX_BUDGET = 4000000;

// The typed copy count of ARRAY and PARRAY for the current selection: a
// negative count makes no copies; one beyond the limits above is held to
// them with "\nNumber of Copies held to %d".
int32_t bounded_array_count(int typed);
