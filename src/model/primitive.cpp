// Primitive objects: the record copy on the heap, the model transform and the
// facet sink that hands each quad of a primitive's grid to the visit mode.
// The grids of the kinds are in primitive_mesh.cpp.
#include "model/primitive.h"
#include "model/geometry_sink.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/layers.h"
#include "model/visitors.h"
#include "core/message.h"

PRIMITIVE_RECORD primitive_scratch;
VEC3 primitive_offset;
double primitive_cos_sin[6];
VEC3 primitive_quad[4];
int primitive_rings = 0;
int primitive_segs = 0;
int explode_faces = 0;
POLY_RECORD explode_mesh;
int explode_vertex_count = 0;

// Set when collecting an exploded grid ran out of memory: the rest of that
// object's grid is not collected and no mesh is made for it.
static int explode_mesh_failed = 0;

static constexpr double PRIMITIVE_PI = 3.141592653589793;

OBJ_NODE* create_primitive_node(const PRIMITIVE_RECORD& record) {
  auto* copy = static_cast<PRIMITIVE_RECORD*>(std::malloc(sizeof(PRIMITIVE_RECORD)));
  if (!copy) return nullptr;
  std::memcpy(copy, &record, sizeof(PRIMITIVE_RECORD));
  copy->file_name[sizeof(copy->file_name) - 1] = '\0';
  OBJ_NODE* node = add_object_node(copy, OBJ_PRIMITIVE);
  if (!node) std::free(copy);
  return node;
}

int primitive_grid_segments(int32_t segments) {
  if (segments < 1) return 1;
  if (segments > PRIMITIVE_MAX_SEGMENTS) return PRIMITIVE_MAX_SEGMENTS;
  return segments;
}

static void reset_explode_mesh() {
  std::free(explode_mesh.vertices);
  explode_mesh = POLY_RECORD{};
  explode_vertex_count = 0;
  explode_mesh_failed = 0;
}

void init_primitive_scratch() {
  primitive_offset = VEC3{};
  explode_mesh.vertices = nullptr;
  reset_explode_mesh();
}

void prepare_primitive_transform() {
  apply_edit_to_primitive_record(primitive_scratch);
  const VEC3& r = primitive_scratch.rotation;
  const double ax = r.x * PRIMITIVE_PI / 180.0;
  const double ay = (360.0 - r.y) * PRIMITIVE_PI / 180.0;
  const double az = r.z * PRIMITIVE_PI / 180.0;
  primitive_cos_sin[0] = std::cos(ax);
  primitive_cos_sin[1] = std::sin(ax);
  primitive_cos_sin[2] = std::cos(ay);
  primitive_cos_sin[3] = std::sin(ay);
  primitive_cos_sin[4] = std::cos(az);
  primitive_cos_sin[5] = std::sin(az);
  primitive_offset = primitive_scratch.position;
  apply_edit_to_point(primitive_offset);
  explode_faces = 0;
}

// One right-handed turn in a coordinate plane: (u, v) by the angle whose
// cosine and sine are c and s.
static void turn(double& u, double& v, double c, double s) {
  const double nu = u * c - v * s;
  const double nv = u * s + v * c;
  u = nu;
  v = nv;
}

static void turn_y(VEC3& p) {
  if (primitive_scratch.rotation.y != 0.0) turn(p.x, p.z, primitive_cos_sin[2], primitive_cos_sin[3]);
}

static void turn_z(VEC3& p) {
  if (primitive_scratch.rotation.z != 0.0) turn(p.x, p.y, primitive_cos_sin[4], primitive_cos_sin[5]);
}

VEC3& transform_primitive_point(VEC3& p) {
  const VEC3& sc = primitive_scratch.scale;
  if (sc.x != 1.0 || sc.y != 1.0 || sc.z != 1.0) {
    p.x *= sc.x;
    p.y *= sc.y;
    p.z *= sc.z;
  }
  if (primitive_scratch.rotation.x != 0.0) turn(p.y, p.z, primitive_cos_sin[0], primitive_cos_sin[1]);
  if (primitive_scratch.flags & PRIM_FLAG_ORDER_XYZ) {
    turn_y(p);
    turn_z(p);
  } else {
    turn_z(p);
    turn_y(p);
  }
  p.x += primitive_offset.x;
  p.y += primitive_offset.y;
  p.z += primitive_offset.z;
  return p;
}

// Explode of a non-box kind: an empty mesh of the grid's size, its vertex
// array allocated once for the whole (rings + 1) x (segs + 1) grid.
void begin_primitive_explode_mesh() {
  reset_explode_mesh();
  // A record read from a file may ask for more segments than the grid holds.
  held_count(primitive_scratch.segments, PRIMITIVE_MAX_SEGMENTS, "Segments");
  explode_mesh.subtype = POLY_MESH;
  explode_mesh.n = primitive_rings;
  explode_mesh.m = primitive_segs;
  const size_t total = static_cast<size_t>(primitive_rings + 1) * static_cast<size_t>(primitive_segs + 1);
  explode_mesh.vertices = static_cast<VEC3*>(std::malloc(total * sizeof(VEC3)));
  if (!explode_mesh.vertices) {
    show_message("\nCan't create Mesh...Out Of Memory!");
    explode_mesh_failed = 1;
  }
}

static void collect_explode_vertex(const VEC3& p) {
  if (explode_mesh_failed || !explode_mesh.vertices) return;
  const int total = (explode_mesh.n + 1) * (explode_mesh.m + 1);
  if (explode_vertex_count >= total) return;
  explode_mesh.vertices[explode_vertex_count] = p;
  explode_vertex_count += 1;
  explode_mesh.count = explode_vertex_count;
}

void end_primitive_explode_mesh() {
  if (!explode_mesh_failed && explode_mesh.vertices) sink_mesh(explode_mesh);
  std::free(explode_mesh.vertices);
  explode_mesh.vertices = nullptr;
}

// The screen mode's lines of a quad (corner k is quad(k)): every grid line
// once. move(k) and line(k) go to the pen.
template <typename Move, typename Line>
static int draw_primitive_quad(int i, int j, Move move, Line line) {
  if (j == 0) {
    move(0);
    if (line(1)) return 1;
  } else {
    move(1);
  }
  if (line(2)) return 1;
  if (line(3)) return 1;
  if (i == 0 && line(0)) return 1;
  return 0;
}

int emit_primitive_quad(VEC3 quad[4], int i, int j) {
  const bool inside = i != primitive_rings && j != primitive_segs;
  switch (visit_mode) {
    case VISIT_DRAW:
      if (!inside) return 0;
      return draw_primitive_quad(
          i, j, [&](int k) { sink_move_to(quad[k]); }, [&](int k) { return sink_line_to(quad[k]); });
    case VISIT_TRIANGLE_FILE:
      return 0;  // the scene writer declares primitives itself
    case VISIT_EXPLODE:
      // A box becomes faces; every other kind collects its grid into a mesh.
      if (!explode_faces) {
        collect_explode_vertex(quad[0]);
        return 0;
      }
      return sink_quad(quad[0], quad[1], quad[2], quad[3]);
    default:
      // Only the quads proper are facets.
      if (!inside) return 0;
      return sink_quad(quad[0], quad[1], quad[2], quad[3]);
  }
}

int visit_primitive(const PRIMITIVE_RECORD& record) {
  switch (record.kind) {
    case PRIM_SPHERE: return visit_sphere(record);
    case PRIM_CONE: return visit_cone(record);
    case PRIM_TORUS: return visit_torus(record);
    case PRIM_DISC: return visit_disc(record);
    case PRIM_PLANE: return visit_plane(record);
    case PRIM_CUBE:
    case PRIM_HEIGHTFIELD: return visit_box_primitive(record);
    default: return 0;
  }
}
