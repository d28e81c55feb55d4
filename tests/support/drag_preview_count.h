#pragma once
// The lines one pass of the drag preview draws (the cursor's pass at a
// prompt with an OBJECT rubber band), counted by the drawing poll; the edit
// is none, so the objects are drawn where they are.
#include <climits>

#include "model/visitors.h"
#include "shell/object_drawing.h"
#include "shell/cursor.h"
#include "shell/prompts.h"
#include "shell/viewport.h"

inline int count_drag_preview_lines() {
  current_view.visit_action = VISIT_ACTION_TRANSFORM;
  rubber_band_mode = BAND_OBJECT;
  cursor_visible_pass = 0;
  drag_count_reset = 0;
  drag_poll_count = 0;
  drag_drawn_count = INT_MAX;
  edit_op = 0;
  draw_drag_preview();
  const int n = drag_poll_count;
  current_view.visit_action = VISIT_ACTION_DRAW;
  rubber_band_mode = BAND_NONE;
  drag_poll_count = 0;
  drag_drawn_count = 0;
  return n;
}
