// FACE (type 3) and TRIANGLE (type 2) objects: creators, visitors in every
// visit mode and edit handlers of the selection walk.
#include "model/face.h"
#include "model/geometry_sink.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/layers.h"
#include "model/poly.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/graphics.h"
#include "core/message.h"
#include "core/screen_settings.h"
#include "core/vector.h"
#include "model/view.h"

namespace {

template <typename R>
OBJ_NODE* store_record(const R& record, int type) {
  R* copy = static_cast<R*>(std::malloc(sizeof(R)));
  if (!copy) return nullptr;
  std::memcpy(copy, &record, sizeof(R));
  OBJ_NODE* node = add_object_node(copy, type);
  if (!node) std::free(copy);
  return node;
}

}  // namespace

// The corners of either record, in order, as an array of pointers.
int corners_of(FACE_RECORD& r, VEC3* c[4]) {
  c[0] = &r.corner1;
  c[1] = &r.corner2;
  c[2] = &r.corner3;
  c[3] = &r.corner4;
  return 4;
}

int corners_of(TRIANGLE_RECORD& r, VEC3* c[4]) {
  c[0] = &r.corner1;
  c[1] = &r.corner2;
  c[2] = &r.corner3;
  c[3] = nullptr;
  return 3;
}

static OBJ_NODE* create_node(const FACE_RECORD& r) { return create_face_node(r); }
static OBJ_NODE* create_node(const TRIANGLE_RECORD& r) { return create_triangle_node(r); }
int visit_record(const FACE_RECORD& r) { return visit_face(r); }
int visit_record(const TRIANGLE_RECORD& r) { return visit_triangle(r); }

namespace {

// Screen mode: the outline closed back to the first corner, each corner copy
// through the pending edit first.
int draw_outline(const VEC3* corners, int n) {
  VEC3 p[4];
  for (int i = 0; i < n; ++i) {
    p[i] = corners[i];
    apply_edit_to_point(p[i]);
  }
  sink_move_to(p[0]);
  for (int i = 1; i < n; ++i)
    if (sink_line_to(p[i])) return 1;
  return sink_line_to(p[0]);
}

// Every corner of the record through the pending edit, in place.
template <typename R>
void transform_corners(R& r) {
  VEC3* c[4];
  const int n = corners_of(r, c);
  const int saved = current_view.visit_action;
  current_view.visit_action = VISIT_ACTION_TRANSFORM;
  for (int i = 0; i < n; ++i) apply_edit_to_point(*c[i]);
  current_view.visit_action = saved;
}

// Stores a copy on the current layer with the edited node's texture name and
// flags and draws it; the stored node, null when out of memory.
template <typename R>
OBJ_NODE* store_copy(const R& copy, const OBJ_NODE* original) {
  OBJ_NODE* node = create_node(copy);
  if (!node) return nullptr;
  std::memcpy(node->texture, original->texture, sizeof node->texture);
  node->flags = original->flags;
  set_normal_line_style();  // a copy is not selected
  visit_record(*static_cast<R*>(node->record));
  return node;
}

template <typename R>
int array_corners(OBJ_NODE* node) {
  visit_record(*static_cast<R*>(node->record));
  const OBJ_NODE* prev = node;
  return run_array_copies([&](int polar, double angle) {
    R copy = *static_cast<const R*>(prev->record);
    if (polar) {
      VEC3* c[4];
      const int n = corners_of(copy, c);
      for (int i = 0; i < n; ++i) rotate_in_view_plane(base_point, *c[i], angle);
    } else {
      transform_corners(copy);
    }
    const OBJ_NODE* stored = store_copy(copy, node);
    if (!stored) return 0;
    prev = stored;
    return 1;
  });
}

template <typename R>
int apply_edit_to_corners(OBJ_NODE* node, int layer) {
  R& r = *static_cast<R*>(node->record);
  const int saved_op = edit_op;
  if (edit_op == EDIT_MIRROR) edit_op = mirror_erase_originals ? EDIT_MIRROR_MOVE : EDIT_MIRROR_COPY;
  int result = 1;
  switch (edit_op) {
    case EDIT_ASSIGN_TEXTURE:
    case EDIT_ASSIGN_NO_SHADOW:
    case EDIT_ASSIGN_SMOOTH:
      apply_assignment_edit(node);
      visit_record(r);
      break;
    case EDIT_COPY:
    case EDIT_MIRROR_COPY: {
      visit_record(r);
      R copy = r;
      if (edit_op == EDIT_MIRROR_COPY) edit_op = EDIT_MIRROR;
      transform_corners(copy);
      if (!store_copy(copy, node)) result = 0;
      break;
    }
    case EDIT_MOVE:
    case EDIT_SCALE:
    case EDIT_GRAVITY:
    case EDIT_XROT:
    case EDIT_YROT:
    case EDIT_ZROT:
    case EDIT_MIRROR_MOVE:
      setcolor(screen_settings.VIEWPORT_BKCOLOR);
      visit_record(r);
      setcolor(get_visible_color(layer_table[layer].color));
      if (edit_op == EDIT_MIRROR_MOVE) edit_op = EDIT_MIRROR;
      transform_corners(r);
      visit_record(r);
      break;
    case EDIT_ARRAY:
      result = array_corners<R>(node);
      break;
    default:
      break;
  }
  edit_op = saved_op;
  if (!result) show_message("\nOut of Memory");
  return result;
}

}  // namespace

OBJ_NODE* create_face_node(const FACE_RECORD& record) { return store_record(record, OBJ_FACE); }

OBJ_NODE* create_triangle_node(const TRIANGLE_RECORD& record) { return store_record(record, OBJ_TRIANGLE); }

int visit_face(const FACE_RECORD& r) {
  switch (visit_mode) {
    case VISIT_DRAW: {
      const VEC3 c[4] = {r.corner1, r.corner2, r.corner3, r.corner4};
      return draw_outline(c, 4);
    }
    case VISIT_TRIANGLE_FILE:
      return 0;  // the scene writer writes faces itself
    case VISIT_EXPLODE:
      // A face explodes into two triangles.
      sink_triangle(r.corner1, r.corner2, r.corner3);
      return sink_triangle(r.corner3, r.corner4, r.corner1);
    default:
      return sink_quad(r.corner1, r.corner2, r.corner3, r.corner4);
  }
}

int visit_triangle(const TRIANGLE_RECORD& r) {
  switch (visit_mode) {
    case VISIT_DRAW: {
      const VEC3 c[3] = {r.corner1, r.corner2, r.corner3};
      return draw_outline(c, 3);
    }
    case VISIT_TRIANGLE_FILE:
    case VISIT_EXPLODE:
      return 0;  // a triangle does not explode; the scene writer writes it itself
    default:
      return sink_triangle(r.corner1, r.corner2, r.corner3);
  }
}

int apply_edit_to_face(OBJ_NODE* node, int layer) { return apply_edit_to_corners<FACE_RECORD>(node, layer); }

int apply_edit_to_triangle(OBJ_NODE* node, int layer) {
  return apply_edit_to_corners<TRIANGLE_RECORD>(node, layer);
}
