// EDIT, GENERAL and TRANS: each works on exactly one selected object.
#include "modelling/edit_commands.h"

#include "modelling/face_commands.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/primitive.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "modelling/poly_edit.h"
#include "modelling/primitive_parameter_edit.h"
#include "modelling/property_dialogs.h"
#include "platform/graphics.h"
#include "model/light.h"
#include "modelling/light_commands.h"
#include "shell/command_loop.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/select_objects.h"
#include "shell/object_drawing.h"

// The one object the command works on: asked for when the selection does
// not hold exactly one. Null when nothing was selected.
// A count of one whose object cannot be found (it lies on a layer that is
// off) is asked for like any other.
static OBJ_NODE* single_selected_object() {
  OBJ_NODE* node = selected_count == 1 ? find_first_selected_object() : nullptr;
  if (node) return node;
  show_side_menu_page(1010);
  single_select = 1;
  if (select_objects() == 0) return nullptr;
  return find_first_selected_object();
}

int cmd_edit() {
  OBJ_NODE* node = single_selected_object();
  if (!node || !node->record) return 0;
  pending_command = 0;
  if (deselect_after_edit) deselect_all();
  switch (node->type) {
    case OBJ_POLY:
      edited_object = node;
      edit_polyline(*static_cast<POLY_RECORD*>(node->record));
      break;
    case OBJ_TRIANGLE:
      edit_triangle(*static_cast<TRIANGLE_RECORD*>(node->record));
      break;
    case OBJ_FACE:
      edit_face(*static_cast<FACE_RECORD*>(node->record));
      break;
    case OBJ_PRIMITIVE:
      edited_object = node;
      edit_primitive(*static_cast<PRIMITIVE_RECORD*>(node->record));
      break;
    case OBJ_LIGHT:
      edit_light(*static_cast<LIGHT_RECORD*>(node->record));
      break;
    default:
      break;
  }
  if (cross_marker_shown) {
    toggle_cross_marker(cross_marker_point);
    cross_marker_shown = 0;
  }
  // The loop is over: the node may be erased later, so it is not kept.
  edited_object = nullptr;
  return 1;
}

int cmd_general() {
  OBJ_NODE* node = single_selected_object();
  if (!node || !node->record) return 0;
  switch (node->type) {
    case OBJ_PRIMITIVE: {
      PRIMITIVE_RECORD& record = *static_cast<PRIMITIVE_RECORD*>(node->record);
      setcolor(screen_settings.VIEWPORT_BKCOLOR);
      visit_object(node);
      PRIMITIVE_RECORD copy = record;
      int segments = copy.segments;
      if (edit_general_dialog(node, segments, selected_layer_index)) {
        copy.segments = segments;
        record = copy;
      }
      setcolor(selected_layer_color);
      if (!deselect_after_edit) set_selected_line_style();
      visit_object(node);
      set_normal_line_style();
      break;
    }
    case OBJ_LIGHT:
      show_message("\nNot available for Lights");
      break;
    default: {
      int unused_segments = 0;
      edit_general_dialog(node, unused_segments, selected_layer_index);
      break;
    }
  }
  if (deselect_after_edit) deselect_all();
  pending_command = 0;
  return 1;
}

int cmd_trans() {
  OBJ_NODE* node = nullptr;
  for (;;) {
    node = single_selected_object();
    if (!node || !node->record) return 0;
    if (node->type == OBJ_PRIMITIVE) break;
    deselect_all();
    show_message("Object NOT a primitive!");
  }
  PRIMITIVE_RECORD& record = *static_cast<PRIMITIVE_RECORD*>(node->record);
  setcolor(screen_settings.VIEWPORT_BKCOLOR);
  visit_primitive(record);
  edit_transform_dialog(record);
  setcolor(selected_layer_color);
  if (deselect_after_edit) {
    if (node->selected) {
      node->selected = 0;
      if (selected_count > 0) selected_count -= 1;
    }
  } else {
    set_selected_line_style();
  }
  visit_primitive(record);
  set_normal_line_style();
  pending_command = 0;
  return 1;
}
