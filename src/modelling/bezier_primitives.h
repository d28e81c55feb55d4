#pragma once
// BEZIER (code 208): sphere, torus, dish and the two cylinders as meshes of
// bicubic Bezier patch control points (subtype 5 with POLY_SPLINE).

// The chosen shape's result; 1 for a keyword without a shape; 0 cancelled.
int cmd_bezier();

// 1 done (also after "\nOut of Memory"); 0 cancelled or not grown.
int cmd_b_sphere();
int cmd_b_torus();
int cmd_b_dish();
int cmd_b_cylinder();
int cmd_b_cylinder2();
