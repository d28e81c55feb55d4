// The polyline family (object type 1): the vertex array operations, the
// creator, the edit handler of the selection walk and the dispatch of a record
// to the visitor of its subtype.
#include "model/poly.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "model/layers.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/graphics.h"
#include "core/message.h"
#include "core/screen_settings.h"
#include "core/vector.h"
#include "model/view.h"

int insert_vertex(POLY_RECORD& record, const VEC3& point, int index) {
  if (index < 0 || index > record.count || record.count < 0 || record.count == INT32_MAX) return 0;
  VEC3* old = record.count == 0 ? nullptr : record.vertices;
  const size_t grown = static_cast<size_t>(record.count) + 1;
  auto* v = static_cast<VEC3*>(std::realloc(old, grown * sizeof(VEC3)));
  if (!v) return 0;
  for (int i = record.count - 1; i >= index; --i) v[i + 1] = v[i];
  v[index] = point;
  record.vertices = v;
  record.count += 1;
  return 1;
}

int remove_vertex(POLY_RECORD& record, int index) {
  if (index < 0 || index >= record.count || !record.vertices) return 0;
  if (record.count == 1) {
    std::free(record.vertices);
    record.vertices = nullptr;
    record.count = 0;
    return 1;
  }
  auto* v = static_cast<VEC3*>(std::malloc(static_cast<size_t>(record.count - 1) * sizeof(VEC3)));
  if (!v) return 0;
  int k = 0;
  for (int i = 0; i < record.count; ++i)
    if (i != index) v[k++] = record.vertices[i];
  std::free(record.vertices);
  record.vertices = v;
  record.count -= 1;
  return 1;
}

OBJ_NODE* create_poly_node(const POLY_RECORD& record) {
  auto* copy = static_cast<POLY_RECORD*>(std::malloc(sizeof(POLY_RECORD)));
  if (!copy) return nullptr;
  *copy = record;
  copy->vertices = nullptr;
  copy->count = 0;
  if (record.vertices && record.count > 0) {
    const size_t bytes = static_cast<size_t>(record.count) * sizeof(VEC3);
    copy->vertices = static_cast<VEC3*>(std::malloc(bytes));
    if (!copy->vertices) {
      std::free(copy);
      return nullptr;
    }
    std::memcpy(copy->vertices, record.vertices, bytes);
    copy->count = record.count;
  }
  OBJ_NODE* node = add_object_node(copy, OBJ_POLY);
  if (!node) {
    std::free(copy->vertices);
    std::free(copy);
  }
  return node;
}

int visit_poly(const POLY_RECORD& record) {
  if (!record.vertices || record.count < 2) return 0;
  switch (record.subtype) {
    case POLY_POLYLINE: return visit_polyline(record);
    case POLY_EXTRUDE: return visit_extrude(record);
    case POLY_REVOLUTION: return visit_revolution(record);
    case POLY_CONE_SWEEP: return visit_cone_sweep(record);
    case POLY_MESH: return visit_mesh(record);
    case POLY_PCUBE: return visit_pcube(record);
    case POLY_WEDGE: return visit_wedge(record);
    case POLY_PYRAMID: return visit_pyramid(record);
    default: return 0;
  }
}

namespace {

// A Bezier patch mesh keeps its flatness in point_a: not a point.
bool construction_points_move(const POLY_RECORD& r) {
  return !(r.subtype == POLY_MESH && (r.flags & POLY_SPLINE));
}

// Every vertex, then the construction points, through the pending edit.
void transform_poly(POLY_RECORD& r) {
  const int saved = current_view.visit_action;
  current_view.visit_action = VISIT_ACTION_TRANSFORM;
  for (int i = 0; i < r.count; ++i) apply_edit_to_point(r.vertices[i]);
  if (construction_points_move(r)) {
    apply_edit_to_point(r.point_a);
    apply_edit_to_point(r.point_b);
  }
  current_view.visit_action = saved;
}

void turn_poly(POLY_RECORD& r, double angle) {
  for (int i = 0; i < r.count; ++i) rotate_in_view_plane(base_point, r.vertices[i], angle);
  if (construction_points_move(r)) {
    rotate_in_view_plane(base_point, r.point_a, angle);
    rotate_in_view_plane(base_point, r.point_b, angle);
  }
}

// Stores a copy of the record on the current layer with the edited node's
// texture name and flags; the new node (its record still to be transformed
// and drawn), null when out of memory.
OBJ_NODE* store_poly_copy(const POLY_RECORD& from, const OBJ_NODE* original) {
  OBJ_NODE* node = create_poly_node(from);
  if (!node) return nullptr;
  std::memcpy(node->texture, original->texture, sizeof node->texture);
  node->flags = original->flags;
  set_normal_line_style();  // the copy, drawn once moved, is not selected
  return node;
}

POLY_RECORD& record_of(OBJ_NODE* node) { return *static_cast<POLY_RECORD*>(node->record); }

int array_poly(OBJ_NODE* node) {
  visit_poly(record_of(node));
  OBJ_NODE* prev = node;
  return run_array_copies([&](int polar, double angle) {
    OBJ_NODE* copy = store_poly_copy(record_of(prev), node);
    if (!copy) return 0;
    POLY_RECORD& r = record_of(copy);
    if (polar)
      turn_poly(r, angle);
    else
      transform_poly(r);
    visit_poly(r);
    prev = copy;
    return 1;
  });
}

}  // namespace

int apply_edit_to_poly(OBJ_NODE* node, int layer) {
  POLY_RECORD& r = record_of(node);
  const int saved_op = edit_op;
  if (edit_op == EDIT_MIRROR) edit_op = mirror_erase_originals ? EDIT_MIRROR_MOVE : EDIT_MIRROR_COPY;
  int result = 1;
  switch (edit_op) {
    case EDIT_ASSIGN_TEXTURE:
    case EDIT_ASSIGN_NO_SHADOW:
    case EDIT_ASSIGN_SMOOTH:
      apply_assignment_edit(node);
      visit_poly(r);
      break;
    case EDIT_COPY:
    case EDIT_MIRROR_COPY: {
      visit_poly(r);
      OBJ_NODE* copy = store_poly_copy(r, node);
      if (!copy) {
        result = 0;
        break;
      }
      if (edit_op == EDIT_MIRROR_COPY) edit_op = EDIT_MIRROR;
      transform_poly(record_of(copy));
      visit_poly(record_of(copy));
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
      visit_poly(r);
      setcolor(get_visible_color(layer_table[layer].color));
      if (edit_op == EDIT_MIRROR_MOVE) edit_op = EDIT_MIRROR;
      transform_poly(r);
      visit_poly(r);
      break;
    case EDIT_ARRAY:
      result = array_poly(node);
      break;
    default:
      break;
  }
  edit_op = saved_op;
  if (!result) show_message("\nOut of Memory");
  return result;
}
