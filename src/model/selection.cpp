// Selection state: objects selected by a rectangle or by layer, the first
// selected object, and snap held off while objects are picked.
#include "model/selection.h"

#include "model/visitors.h"
#include "platform/graphics.h"
#include "core/screen_settings.h"
#include "model/view.h"

int32_t single_select = 0;
int32_t snap_suspended = 0;
int32_t saved_snap_flags[5] = {0, 0, 0, 0, 0};
int32_t selected_layer_index = 0;
int32_t selected_layer_color = 0;

int set_object_selected(OBJ_NODE* node, int select, int layer) {
  if (!node || layer < 0 || layer >= layer_count) return 0;
  const int32_t action = current_view.visit_action;
  current_view.visit_action = VISIT_ACTION_DRAW;
  setcolor(get_visible_color(layer_table[layer].color));
  int result = 0;
  if (select && !node->selected) {
    node->selected = 1;
    selected_count += 1;
    // Dotted over its solid picture the object would look the same (and an
    // edit that erases it dotted would leave half of it): it is drawn over
    // in the background colour first.
    setcolor(screen_settings.VIEWPORT_BKCOLOR);
    visit_object(node);
    setcolor(get_visible_color(layer_table[layer].color));
    set_selected_line_style();
    visit_object(node);
    set_normal_line_style();
    result = 1;
  } else if (!select && node->selected) {
    node->selected = 0;
    selected_count -= 1;
    set_normal_line_style();
    visit_object(node);
    result = 1;
  }
  current_view.visit_action = action;
  return result;
}

int select_in_rectangle(SELECT_QUERY& q) {
  current_view.visit_action = VISIT_ACTION_PICK;
  q.hits = 0;
  current_view.pick_box[0] = q.x1 < q.x2 ? q.x1 : q.x2;
  current_view.pick_box[1] = q.y1 < q.y2 ? q.y1 : q.y2;
  current_view.pick_box[2] = q.x1 < q.x2 ? q.x2 : q.x1;
  current_view.pick_box[3] = q.y1 < q.y2 ? q.y2 : q.y1;
  const int select = q.remove ? 0 : 1;
  for (int layer = 0; layer < layer_count; ++layer) {
    LAYER_RECORD& lr = layer_table[layer];
    if (!(lr.flags & LAYER_ON)) continue;
    if (q.by_layer && !single_select) {
      OBJ_NODE* node = lr.head;
      while (node && visit_object(node) != 1) node = node->next;
      if (node) {
        q.hits += 1;
        for (OBJ_NODE* n = lr.head; n; n = n->next) set_object_selected(n, select, layer);
      }
    } else {
      for (OBJ_NODE* node = lr.head; node; node = node->next) {
        const bool can_change = q.remove ? node->selected != 0 : node->selected == 0;
        if (!can_change) continue;
        if (visit_object(node) == 1) {
          q.hits += 1;
          set_object_selected(node, select, layer);
          if (q.first_only) break;
        }
      }
    }
    if (q.hits > 0 && q.first_only) break;
  }
  current_view.visit_action = VISIT_ACTION_DRAW;
  q.total = selected_count;
  return q.hits;
}

OBJ_NODE* find_first_selected_object() {
  for (int layer = 0; layer < layer_count; ++layer) {
    const LAYER_RECORD& lr = layer_table[layer];
    if (!(lr.flags & LAYER_ON)) continue;
    for (OBJ_NODE* node = lr.head; node; node = node->next) {
      if (node->selected) {
        selected_layer_index = layer;
        selected_layer_color = get_visible_color(lr.color);
        return node;
      }
    }
  }
  return nullptr;
}

void suspend_snap(int on) {
  if (on) {
    if (snap_suspended) return;
    for (int i = 0; i < 4; ++i) {
      saved_snap_flags[i] = viewport_slots[i].SNAP;
      viewport_slots[i].SNAP = 0;
    }
    saved_snap_flags[4] = current_view.SNAP;
    current_view.SNAP = 0;
    snap_suspended = 1;
  } else {
    if (!snap_suspended) return;
    for (int i = 0; i < 4; ++i) viewport_slots[i].SNAP = saved_snap_flags[i];
    current_view.SNAP = saved_snap_flags[4];
    snap_suspended = 0;
  }
}
