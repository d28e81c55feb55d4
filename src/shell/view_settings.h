#pragma once
// The transparent view-setting commands AREA, ELEVATION and VPOINT, and the
// view drag with the mouse.
#include "core/vector.h"

int cmd_area();       // 602
int cmd_elevation();  // 603
int cmd_vpoint();     // 604

// Dragging a view with Shift, Ctrl or Alt held at a left press inside the
// current viewport (called by the input reader). Returns the point pick's
// result when the keys held start no drag, else 0 after the release.
int drag_view_with_modifiers();
// The 3D view for the mouse at (x, y) during a drag of drag_mode 1 to 6.
void apply_view_drag(int x, int y);
// Turns p in place about the line through centre along axis by angle radians.
void orbit_point(const VEC3& centre, VEC3& p, double angle, const VEC3& axis);

extern int drag_mode;  // 3D drags: 1 dolly, 2 FOV, 3 orbit, 4 turn target, 5 truck/dolly, 6 truck/rise
extern VEC3 drag_cam, drag_tar, drag_dir;
extern double drag_dist;
