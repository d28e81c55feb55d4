#pragma once
// POLYLINE (code 201), ARC (212) and CIRCLE (213): plain polylines typed
// point by point or made along a circle in the plane of the current view.

// ARC takes segment counts of at least this many ("\nMust be greater than
// 3." below it); CIRCLE of at least 3.
constexpr int ARC_MIN_SEGMENTS = 4;
constexpr int CIRCLE_MIN_SEGMENTS = 3;

int cmd_polyline();  // always 0: ends by a cancel or another command
int cmd_circle();    // 1 made (also after "\nOut of Memory"); 0 cancelled or not grown
int cmd_arc();       // the same
