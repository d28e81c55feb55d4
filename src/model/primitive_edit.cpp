// The pending edit of the selection walk on one primitive node.
#include "model/primitive.h"

#include <cstring>

#include "model/layers.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/graphics.h"
#include "core/message.h"
#include "core/screen_settings.h"
#include "core/vector.h"
#include "model/view.h"

namespace {

// The record's one vertex and its scale and rotation through the pending
// edit, with the view's action set to transform for the while.
void transform_record(PRIMITIVE_RECORD& r) {
  const int saved = current_view.visit_action;
  current_view.visit_action = VISIT_ACTION_TRANSFORM;
  apply_edit_to_point(r.position);
  apply_edit_to_primitive_record(r);
  current_view.visit_action = saved;
}

// Stores a copy on the current layer with the edited node's texture and
// flags and draws it; null when out of memory.
OBJ_NODE* store_copy(const PRIMITIVE_RECORD& copy, const OBJ_NODE* original) {
  OBJ_NODE* node = create_primitive_node(copy);
  if (!node) return nullptr;
  std::memcpy(node->texture, original->texture, sizeof node->texture);
  node->flags = original->flags;
  set_normal_line_style();  // a copy is not selected
  visit_primitive(*static_cast<PRIMITIVE_RECORD*>(node->record));
  return node;
}

// 0 when a copy could not be stored.
int array_primitive(OBJ_NODE* node) {
  visit_primitive(*static_cast<PRIMITIVE_RECORD*>(node->record));
  const OBJ_NODE* prev = node;
  return run_array_copies([&](int polar, double angle) {
    PRIMITIVE_RECORD copy = *static_cast<const PRIMITIVE_RECORD*>(prev->record);
    if (polar)
      rotate_in_view_plane(base_point, copy.position, angle);
    else
      transform_record(copy);
    const OBJ_NODE* stored = store_copy(copy, node);
    if (!stored) return 0;
    prev = stored;
    return 1;
  });
}

}  // namespace

int apply_edit_to_primitive_object(OBJ_NODE* node, int layer) {
  if (!node || !node->record || node->type != OBJ_PRIMITIVE) return 1;
  PRIMITIVE_RECORD& r = *static_cast<PRIMITIVE_RECORD*>(node->record);
  const int saved_op = edit_op;
  if (edit_op == EDIT_MIRROR) edit_op = mirror_erase_originals ? EDIT_MIRROR_MOVE : EDIT_MIRROR_COPY;
  int result = 1;
  switch (edit_op) {
    case EDIT_ASSIGN_TEXTURE:
    case EDIT_ASSIGN_NO_SHADOW:
    case EDIT_ASSIGN_SMOOTH:
      apply_assignment_edit(node);
      visit_primitive(r);
      break;
    case EDIT_COPY:
    case EDIT_MIRROR_COPY: {
      visit_primitive(r);
      PRIMITIVE_RECORD copy = r;
      if (edit_op == EDIT_MIRROR_COPY) edit_op = EDIT_MIRROR;
      // Only the position moves: a copy keeps its size and rotation.
      const int saved = current_view.visit_action;
      current_view.visit_action = VISIT_ACTION_TRANSFORM;
      apply_edit_to_point(copy.position);
      current_view.visit_action = saved;
      if (!store_copy(copy, node)) result = 0;
      break;
    }
    case EDIT_MOVE:
    case EDIT_SCALE:
    case EDIT_GRAVITY:
    case EDIT_XROT:
    case EDIT_YROT:
    case EDIT_ZROT:
    case EDIT_MIRROR_MOVE: {
      setcolor(screen_settings.VIEWPORT_BKCOLOR);
      visit_primitive(r);
      if (edit_op == EDIT_MIRROR_MOVE) edit_op = EDIT_MIRROR;
      transform_record(r);
      const int color = layer >= 0 && layer < layer_count ? layer_table[layer].color : 0;
      setcolor(get_visible_color(color));
      if (!deselect_after_edit) set_selected_line_style();
      visit_primitive(r);
      set_normal_line_style();
      break;
    }
    case EDIT_ARRAY:
      result = array_primitive(node);
      break;
    default:
      break;
  }
  edit_op = saved_op;
  if (!result) show_message("\nOut of Memory");
  return result;
}
