#pragma once
// THICKEN (316): a tube mesh around a flat polyline.
#include "core/vector.h"

// The default starting thickness, and the running thickness while rings are
// made (so it ends one step past the ending thickness).
extern double thicken_start_thickness;

// 1 done (also after a refusal or "\nOut of Memory"); 0 cancelled or not grown.
int cmd_thicken();

// The sign of the z component of (b - a) x (c - a): -1, 0 or 1 (1e-6 dead band).
int turn_direction(const VEC3& a, const VEC3& b, const VEC3& c);
