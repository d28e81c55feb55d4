#pragma once
// PCUBE (202), PYRAMID (203), WEDGE (204), MESH (207), STAIRCASE (209) and
// SCREWTHREAD (210): polygon solids and meshes built from a few typed or
// picked values. Each returns 1 when done, 0 when cancelled or when its
// vertex array cannot grow.

int cmd_pcube();
int cmd_pyramid();
int cmd_wedge();
int cmd_mesh();
int cmd_staircase();
int cmd_screwthread();  // also 1 after "\nThreads Height value is to large!"
