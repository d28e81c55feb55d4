// The polyline family (object type 1): the vertex array operations, the
// creator, the edit handler of the selection walk and the dispatch of a record
// to the visitor of its subtype.
#include "model/poly.h"
#include "model/edit_walk.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "model/layers.h"
#include "core/vector.h"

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

// The polyline family to the edit walk: every vertex, then the construction
// points, are its points.
struct PolyKind : EDIT_KIND<POLY_RECORD, OBJ_POLY, visit_poly, create_poly_node, EDIT_NODE> {
  template <typename F>
  static void each_point(POLY_RECORD& r, F f) {
    for (int i = 0; i < r.count; ++i) f(r.vertices[i]);
    if (construction_points_move(r)) {
      f(r.point_a);
      f(r.point_b);
    }
  }
};

}  // namespace

int apply_edit_to_poly(OBJ_NODE* node, int layer) { return apply_edit_walk<PolyKind>(node, layer); }
