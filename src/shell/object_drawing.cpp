// The screen walks over the objects: the redraw of every object, the redraw
// a moving mouse may stop, picking at the cursor, and the markers drawn over
// the objects (the cross at an edited point, the squares of selected
// vertices).
#include "shell/object_drawing.h"

#include <cmath>

#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "platform/graphics.h"
#include "shell/cursor.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/shade.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"

int32_t drag_count_reset = 0;
int32_t drag_poll_count = 0;
int32_t drag_drawn_count = 0;
int32_t layer_draw_color = 0;
VEC3 cross_marker_point;
int32_t cross_marker_shown = 0;
int32_t* mesh_vertex_flags = nullptr;
OBJ_NODE* edited_object = nullptr;

static void draw_markers() {
  if (cross_marker_shown) toggle_cross_marker(cross_marker_point);
  if (mesh_vertex_flags && edited_object && edited_object->type == OBJ_POLY)
    draw_selected_vertex_markers(static_cast<POLY_RECORD*>(edited_object->record),
                                 screen_settings.GENERAL_COLOR);
}

// A primitive whose bounds miss the working viewport whole, which plain
// drawing would leave out line by line.
static bool misses_current_view(const OBJ_NODE* node) {
  if (node->type != OBJ_PRIMITIVE || !node->record || visit_mode != VISIT_DRAW ||
      current_view.visit_action != VISIT_ACTION_DRAW || current_view.extent_gathering || drag_redraw_active)
    return false;
  const PRIMITIVE_RECORD& r = *static_cast<const PRIMITIVE_RECORD*>(node->record);
  return ball_misses_view(current_view, r.position, primitive_bound_radius(r));
}

void redraw_all_objects() {
  for (int layer = 0; layer < layer_count; ++layer) {
    const LAYER_RECORD& lr = layer_table[layer];
    if (!(lr.flags & LAYER_ON)) continue;
    layer_draw_color = get_visible_color(lr.color);
    setcolor(layer_draw_color);
    for (OBJ_NODE* node = lr.head; node; node = node->next) {
      if (misses_current_view(node)) continue;
      if (node->selected) set_selected_line_style();
      visit_object(node);
      if (node->selected) set_normal_line_style();
    }
  }
  if (visit_mode == VISIT_SHADE) finish_shade_batch();
  draw_markers();
}

void redraw_objects_interruptible() {
  drag_redraw_active = 1;
  bool stopped = false;
  for (int layer = 0; layer < layer_count && !stopped; ++layer) {
    const LAYER_RECORD& lr = layer_table[layer];
    if (!(lr.flags & LAYER_ON)) continue;
    layer_draw_color = get_visible_color(lr.color);
    setcolor(layer_draw_color);
    for (OBJ_NODE* node = lr.head; node; node = node->next) {
      if (visit_object(node) == 1) {
        stopped = true;
        break;
      }
    }
  }
  drag_redraw_active = 0;
  draw_markers();
}

int poll_drawing_interrupt() {
  int x = 0, y = 0, buttons = 0;
  if (drag_redraw_active) {
    read_mouse(&x, &y, &buttons);
    return (x != mouse_x || y != mouse_y || buttons == 0) ? 1 : 0;
  }
  if (rubber_band_mode != 5) return 0;
  if (drag_count_reset) {
    drag_poll_count = 0;
    drag_count_reset = 0;
    return 0;
  }
  drag_poll_count += 1;
  if (cursor_visible_pass) {
    read_mouse(&x, &y, &buttons);
    drag_drawn_count += 1;
    if (x != mouse_x || y != mouse_y || buttons != 0) {
      drag_poll_count = 0;
      return 1;
    }
    return 0;
  }
  if (drag_poll_count == drag_drawn_count) {
    drag_poll_count = 0;
    drag_drawn_count = 0;
    return 1;
  }
  return 0;
}

int pick_at_cursor() {
  current_view.visit_action = VISIT_ACTION_PICK;
  const int x = static_cast<int>(std::lround(cursor_readout.screen_x));
  const int y = static_cast<int>(std::lround(cursor_readout.screen_y));
  current_view.pick_box[0] = x - 3;
  current_view.pick_box[1] = y - 3;
  current_view.pick_box[2] = x + 3;
  current_view.pick_box[3] = y + 3;
  for (int layer = 0; layer < layer_count; ++layer) {
    const LAYER_RECORD& lr = layer_table[layer];
    if (!(lr.flags & LAYER_ON)) continue;
    for (OBJ_NODE* node = lr.head; node; node = node->next) {
      if (visit_object(node) == 1) {
        current_view.visit_action = VISIT_ACTION_DRAW;
        return 1;
      }
    }
  }
  current_view.visit_action = VISIT_ACTION_DRAW;
  return 0;
}

void toggle_cross_marker(const VEC3& point) {
  cross_marker_point = point;
  project_point(current_view, point);
  // In doubles, saturated last: a point far off the screen overflows no int.
  const double x = current_view.last_screen_x, y = current_view.last_screen_y;
  setwritemode(1);
  setcolor(crosshair_color);
  draw_screen_line(current_view, saturate_to_int(x - 14), saturate_to_int(y), saturate_to_int(x + 14),
                   saturate_to_int(y));
  draw_screen_line(current_view, saturate_to_int(x), saturate_to_int(y - 14), saturate_to_int(x),
                   saturate_to_int(y + 14));
  setwritemode(0);
  cross_marker_shown = 1;
}

void draw_square_marker(const VEC3& point, int color) {
  project_point(current_view, point);
  const double x = current_view.last_screen_x, y = current_view.last_screen_y;
  setcolor(color);
  draw_screen_rect(current_view, saturate_to_int(x - 3), saturate_to_int(y - 3), saturate_to_int(x + 3),
                   saturate_to_int(y + 3));
}

void draw_selected_vertex_markers(const POLY_RECORD* record, int color) {
  if (!mesh_vertex_flags || !record || !record->vertices) return;
  for (int32_t i = 0; i < record->count; ++i)
    if (mesh_vertex_flags[i] == 1) draw_square_marker(record->vertices[i], color);
}
