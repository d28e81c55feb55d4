#pragma once
// The pending edit on one node of the selection walk, one walk for every
// object kind: the assignments, a transformed copy (COPY, MIRROR as a copy),
// the change in place (MOVE, SCALE, GRAVITY, the turns, MIRROR in place) and
// the array. A kind describes itself with a traits struct, most of it from
// EDIT_KIND (below):
//
//   using Record = ...;                     the node's record
//   static constexpr int type;              its object type
//   static int draw(Record&);               its visitor
//   static OBJ_NODE* store(const Record&);  its creator (current layer, not selected)
//   template <typename F>
//   static void each_point(Record&, F f);   f(VEC3&) on every point an edit moves
//   static void edit_record(Record&);       what the edit changes beside the
//                                           points (a primitive's size and turn)
//   static constexpr bool node_edits;       the assignments change the node, and
//                                           copies take its texture name and flags
//   static constexpr bool marks_selection;  the change in place draws the object
//                                           dotted itself while it stays selected
#include <cstring>

#include "core/message.h"
#include "core/screen_settings.h"
#include "core/vector.h"
#include "model/layers.h"
#include "model/view.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/graphics.h"

// The traits but each_point, from the kind's visitor and creator; a kind
// with more to edit than its points hides edit_record.
enum { EDIT_NODE = 1, EDIT_MARKS_SELECTION = 2 };
template <typename R, int TYPE, auto DRAW, auto STORE, int OPTIONS>
struct EDIT_KIND {
  using Record = R;
  static constexpr int type = TYPE;
  static constexpr bool node_edits = (OPTIONS & EDIT_NODE) != 0;
  static constexpr bool marks_selection = (OPTIONS & EDIT_MARKS_SELECTION) != 0;
  static int draw(R& r) { return DRAW(r); }
  static OBJ_NODE* store(const R& r) { return STORE(r); }
  static void edit_record(R&) {}
};

namespace edit_walk {

template <typename Kind>
typename Kind::Record& record_of(OBJ_NODE* node) {
  return *static_cast<typename Kind::Record*>(node->record);
}

// Every point of the record, and the rest of it, through the pending edit,
// with the view's action set to transform for the while.
template <typename Kind>
void transform(typename Kind::Record& r) {
  const int saved = current_view.visit_action;
  current_view.visit_action = VISIT_ACTION_TRANSFORM;
  Kind::each_point(r, [](VEC3& p) { apply_edit_to_point(p); });
  Kind::edit_record(r);
  current_view.visit_action = saved;
}

// Stores a copy of the record on the current layer, not yet transformed or
// drawn; null when out of memory.
template <typename Kind>
OBJ_NODE* store_copy(const typename Kind::Record& from, const OBJ_NODE* original) {
  OBJ_NODE* node = Kind::store(from);
  if (!node) return nullptr;
  if (Kind::node_edits) {
    std::memcpy(node->texture, original->texture, sizeof node->texture);
    node->flags = original->flags;
  }
  set_normal_line_style();  // a copy is not selected
  return node;
}

// 0 when a copy could not be stored.
template <typename Kind>
int array(OBJ_NODE* node) {
  Kind::draw(record_of<Kind>(node));
  OBJ_NODE* prev = node;
  return run_array_copies([&](int polar, double angle) {
    OBJ_NODE* copy = store_copy<Kind>(record_of<Kind>(prev), node);
    if (!copy) return 0;
    typename Kind::Record& r = record_of<Kind>(copy);
    if (polar)
      Kind::each_point(r, [angle](VEC3& p) { rotate_in_view_plane(base_point, p, angle); });
    else
      transform<Kind>(r);
    Kind::draw(r);
    prev = copy;
    return 1;
  });
}

}  // namespace edit_walk

// The edit handler of one kind: 1, or 0 after "\nOut of Memory" when a copy
// could not be stored. edit_op is the same on return.
template <typename Kind>
int apply_edit_walk(OBJ_NODE* node, int layer) {
  using namespace edit_walk;
  if (!node || !node->record || node->type != Kind::type) return 1;
  typename Kind::Record& r = record_of<Kind>(node);
  const int saved_op = edit_op;
  if (edit_op == EDIT_MIRROR) edit_op = mirror_erase_originals ? EDIT_MIRROR_MOVE : EDIT_MIRROR_COPY;
  int result = 1;
  switch (edit_op) {
    case EDIT_ASSIGN_TEXTURE:
    case EDIT_ASSIGN_NO_SHADOW:
    case EDIT_ASSIGN_SMOOTH:
      if (Kind::node_edits) {
        apply_assignment_edit(node);
        Kind::draw(r);
      } else if (edit_op == EDIT_ASSIGN_TEXTURE) {
        Kind::draw(r);
      }
      break;
    case EDIT_COPY:
    case EDIT_MIRROR_COPY: {
      Kind::draw(r);
      OBJ_NODE* copy = store_copy<Kind>(r, node);
      if (!copy) {
        result = 0;
        break;
      }
      if (edit_op == EDIT_MIRROR_COPY) edit_op = EDIT_MIRROR;
      transform<Kind>(record_of<Kind>(copy));
      Kind::draw(record_of<Kind>(copy));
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
      Kind::draw(r);
      if (edit_op == EDIT_MIRROR_MOVE) edit_op = EDIT_MIRROR;
      transform<Kind>(r);
      const int color = layer >= 0 && layer < layer_count ? layer_table[layer].color : 0;
      setcolor(get_visible_color(color));
      if (Kind::marks_selection && !deselect_after_edit) set_selected_line_style();
      Kind::draw(r);
      if (Kind::marks_selection) set_normal_line_style();
      break;
    }
    case EDIT_ARRAY:
      result = array<Kind>(node);
      break;
    default:
      break;
  }
  edit_op = saved_op;
  if (!result) show_message("\nOut of Memory");
  return result;
}
