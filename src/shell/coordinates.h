#pragma once
// Typed coordinates, point picks, object snaps, point filters and the
// activation of another viewport by a click.
#include "core/vector.h"
#include "model/workfile.h"  // blips_mode

extern int osnap_mode;           // 0, 701 END, 702 MID, 705 base point
extern int point_filter_state;   // 0 or 710 .. 715
extern int have_x, have_y, have_z;
extern VEC3 filter_point;

// 0 not coordinates, 1 malformed relative/polar, -3 a number, -5 a point.
int parse_coordinates();
// -5 accepted, 0 refused or not complete.
int pick_point();
int resolve_snap_and_filters();
void activate_viewport_at(int x, int y);
// Object snap on an edge from a to b (screen points sa, sb) with the cursor
// at (cx, cy): END gives the nearer end (a on a tie), MID the midpoint.
VEC3 snap_end_point(const VEC3& a, const VEC3& b, double sax, double say,
                    double sbx, double sby, double cx, double cy);
VEC3 snap_mid_point(const VEC3& a, const VEC3& b);
