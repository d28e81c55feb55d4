// FACE (type 3) and TRIANGLE (type 2) objects: creators, visitors in every
// visit mode and edit handlers of the selection walk.
#include "model/face.h"
#include "model/edit_walk.h"
#include "model/geometry_sink.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/layers.h"
#include "model/visitors.h"
#include "core/vector.h"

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

// A face or a triangle to the edit walk: its corners are its points.
template <typename R, int TYPE, auto DRAW, auto STORE>
struct CornersKind : EDIT_KIND<R, TYPE, DRAW, STORE, EDIT_NODE> {
  template <typename F>
  static void each_point(R& r, F f) {
    VEC3* c[4];
    const int n = corners_of(r, c);
    for (int i = 0; i < n; ++i) f(*c[i]);
  }
};

using FaceKind = CornersKind<FACE_RECORD, OBJ_FACE, visit_face, create_face_node>;
using TriangleKind = CornersKind<TRIANGLE_RECORD, OBJ_TRIANGLE, visit_triangle, create_triangle_node>;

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

int apply_edit_to_face(OBJ_NODE* node, int layer) { return apply_edit_walk<FaceKind>(node, layer); }

int apply_edit_to_triangle(OBJ_NODE* node, int layer) { return apply_edit_walk<TriangleKind>(node, layer); }
