#pragma once
// SPRING (code 211): a coil spring as one mesh, a circle of wire swept along
// a widening helix about the world z axis through the start point.

// 1 when the spring was made (also after "Out of Memory!"); 0 when cancelled
// or when its vertex array cannot grow.
int cmd_spring();
