#pragma once
// The commands that change the working viewport's view type; the viewport
// record and its projection are model/view.h.
#include "model/view.h"

// The view-type commands: 421 the 3D view, 422 toggles WORLD, 423 to 428 the
// types 1 to 6. Each pushes the zoom history and redraws the viewport.
int cmd_view_3d();
int cmd_toggle_world();
int cmd_view_type(int type);
