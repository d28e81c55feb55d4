#pragma once
// Selection state: by rectangle and by layer, the first selected object, snap
// held off while picking.
#include <cstdint>
#include "model/layers.h"

struct SELECT_QUERY {
  int32_t x1, y1, x2, y2;  // screen corners, any order
  int32_t remove;          // 1 deselect what is hit
  int32_t first_only;      // 1 stop at the first hit
  int32_t by_layer;        // 1 a hit takes the whole layer
  int32_t total;           // out: selected_count after the request
  int32_t hits;            // out: objects (or layers) hit
  int32_t spare;
};

extern int32_t single_select;
extern int32_t snap_suspended;
extern int32_t saved_snap_flags[5];  // four slots, then the current view
extern int32_t selected_layer_index;
extern int32_t selected_layer_color;

int select_in_rectangle(SELECT_QUERY& q);
int set_object_selected(OBJ_NODE* node, int select, int layer);
OBJ_NODE* find_first_selected_object();
void suspend_snap(int on);
