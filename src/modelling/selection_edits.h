#pragma once
// The edit commands on the selection: EXPLODE, ARRAY, MOVE, MIRROR, COPY,
// SCALE, ROTATE, ASSIGN, the change of layer, ERASE and GRAVITY. Each makes
// sure something is selected, asks for its points and values and starts one
// pending edit operation on the selected objects.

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

// Most copies one ARRAY makes: a larger typed count is held to it, so an
// answer cannot make the walk allocate without bound.
constexpr int ARRAY_MAX_COPIES = 10000;
