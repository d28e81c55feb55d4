#pragma once
// The primitive creation commands (codes 220 to 227) and the shared segment
// count question.

// AUTO-SEG and SEG_VALUE are the work-file settings auto_seg and seg_value:
// when auto_seg is set the segment question is not asked and seg_value is
// taken.
#include "model/workfile.h"

// A typed or picked distance is taken with its sign and at most this large;
// a larger one (or one too large to be a number) is taken as this bound.
constexpr double PRIMITIVE_MAX_DISTANCE = 1.0e9;

int cmd_sphere();       // 220
int cmd_torus();        // 221
int cmd_disc();         // 222
int cmd_cube();         // 223
int cmd_cone();         // 224
int cmd_cylinder();     // 225
int cmd_heightfield();  // 226
int cmd_plane();        // 227

// The segment count for a command whose prompt word is `word` (e.g.
// "\nSPHERE> "): seg_value without a question when AUTO-SEG is on, else asked
// ("Must be greater that 1." below 2). At most PRIMITIVE_MAX_SEGMENTS: a
// larger count is held to it with "\nSegments held to 512".
// 0 when cancelled.
int ask_segments(const char* word);
