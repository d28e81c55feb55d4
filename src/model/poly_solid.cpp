// Polygon solids (PCUBE, WEDGE, PYRAMID): their faces as fixed corner lists,
// and the facet emitters that hand a triangle or a quad to the visit mode.
#include <cstdint>

#include "model/geometry_sink.h"
#include "model/poly.h"
#include "model/visitors.h"

int emit_facet_to_mode(const VEC3* c, int corners) {
  return corners == 4 ? sink_quad(c[0], c[1], c[2], c[3]) : sink_triangle(c[0], c[1], c[2]);
}

// Screen mode: each corner through the pending edit, then every edge whose
// bit is set, in bit order.
static int draw_facet_edges(VEC3* c, int corners, unsigned char edges) {
  for (int i = 0; i < corners; ++i) apply_edit_to_point(c[i]);
  for (int e = 0; e < corners; ++e) {
    if (!(edges & (1 << e))) continue;
    sink_move_to(c[e]);
    if (sink_line_to(c[(e + 1) % corners])) return 1;
  }
  return 0;
}

int emit_triangle_facet(VEC3 c[3], unsigned char edges) {
  if (visit_mode == VISIT_DRAW) return draw_facet_edges(c, 3, edges);
  return emit_facet_to_mode(c, 3);
}

int emit_quad_facet(VEC3 c[4], unsigned char edges) {
  if (visit_mode == VISIT_DRAW) return draw_facet_edges(c, 4, edges);
  return emit_facet_to_mode(c, 4);
}

namespace {

struct SOLID_FACE {
  int corners;  // 3 or 4
  int index[4];
  unsigned char edges;
};

constexpr SOLID_FACE PCUBE_FACES[] = {
    {4, {0, 1, 2, 3}, 0x0F}, {4, {4, 5, 6, 7}, 0x0F}, {4, {0, 1, 5, 4}, 0x02},
    {4, {1, 2, 6, 5}, 0x02}, {4, {2, 3, 7, 6}, 0x02}, {4, {3, 0, 4, 7}, 0x02},
};

constexpr SOLID_FACE WEDGE_FACES[] = {
    {3, {0, 1, 2, 0}, 0x07}, {3, {3, 4, 5, 0}, 0x07}, {4, {0, 1, 4, 3}, 0x08},
    {4, {1, 2, 5, 4}, 0x08}, {4, {2, 0, 3, 5}, 0x08},
};

constexpr SOLID_FACE PYRAMID_FACES[] = {
    {4, {0, 1, 2, 3}, 0x0F}, {3, {4, 0, 1, 0}, 0x01}, {3, {4, 1, 2, 0}, 0x01},
    {3, {4, 2, 3, 0}, 0x01}, {3, {4, 3, 0, 0}, 0x01},
};

// Hands each face on from copies of the record's corners. A record with
// fewer corners than its solid has (only a damaged file can hold one) draws
// nothing rather than reading past its vertices.
template <size_t N>
int visit_solid(const POLY_RECORD& r, const SOLID_FACE (&faces)[N], int needed) {
  if (!r.vertices || r.count < needed) return 0;
  for (const SOLID_FACE& f : faces) {
    VEC3 c[4];
    for (int i = 0; i < f.corners; ++i) c[i] = r.vertices[f.index[i]];
    const int hit = f.corners == 4 ? emit_quad_facet(c, f.edges) : emit_triangle_facet(c, f.edges);
    if (hit) return 1;
  }
  return 0;
}

}  // namespace

int visit_pcube(const POLY_RECORD& record) { return visit_solid(record, PCUBE_FACES, 8); }
int visit_wedge(const POLY_RECORD& record) { return visit_solid(record, WEDGE_FACES, 6); }
int visit_pyramid(const POLY_RECORD& record) { return visit_solid(record, PYRAMID_FACES, 5); }
