#pragma once
// The polyline-family record.
#include <cstdint>
#include "core/vector.h"

enum {
  POLY_CLOSED = 0x01,
  POLY_SPLINE = 0x02,
  POLY_FRAME = 0x04,
  POLY_N_CLOSED = 0x40,
  POLY_M_CLOSED = 0x80
};

enum {
  POLY_POLYLINE = 1, POLY_EXTRUDE = 2, POLY_REVOLUTION = 3, POLY_CONE_SWEEP = 4,
  POLY_MESH = 5, POLY_PCUBE = 6, POLY_WEDGE = 7, POLY_PYRAMID = 8
};

struct POLY_RECORD {
  VEC3* vertices;      // count of them, heap; null when count is 0
  VEC3 point_a;
  VEC3 point_b;
  double angle;
  int32_t subtype;
  unsigned char flags;
  int32_t resolution;
  int32_t n;
  int32_t m;
  int32_t count;
};

struct OBJ_NODE;

// Largest step count the drawing code uses for a record's samples per span,
// sweep pieces, revolution steps and patch steps: a larger value draws with
// this many (the record keeps its own), a value below 1 draws with 1 (patch
// steps below 1 draw no patch quads). Keeps a damaged file or a huge typed
// value from stalling every redraw.
constexpr int32_t POLY_MAX_STEPS = 1024;

// Vertex array operations: 1, or 0 with the record unchanged (bad index, no
// memory).
int insert_vertex(POLY_RECORD& record, const VEC3& point, int index);
int remove_vertex(POLY_RECORD& record, int index);

// Stores a duplicate of the record and its vertices as a new type-1 node at
// the head of the current layer; null when out of memory (nothing linked).
OBJ_NODE* create_poly_node(const POLY_RECORD& record);

// Type-1 handler of the pending edit; 1, or 0 after "\nOut of Memory".
int apply_edit_to_poly(OBJ_NODE* node, int layer);

// Visits the record under the current visit mode by its subtype; 1 when the
// subtype's visitor stopped on a pick hit or an interrupted drawing.
int visit_poly(const POLY_RECORD& record);

// Polygon solids and their facet emitters (corners in place, edge bits read
// in the screen mode only: triangle 0x01 c0-c1, 0x02 c1-c2, 0x04 c2-c0; quad
// 0x01 c0-c1, 0x02 c1-c2, 0x04 c2-c3, 0x08 c3-c0).
int visit_pcube(const POLY_RECORD& record);
int visit_wedge(const POLY_RECORD& record);
int visit_pyramid(const POLY_RECORD& record);
int emit_triangle_facet(VEC3 c[3], unsigned char edges);
int emit_quad_facet(VEC3 c[4], unsigned char edges);
// Hands a facet of 3 or 4 corners to a visit mode other than the screen's
// (triangle file, DXF, RAW, explode, shade); always 0.
int emit_facet_to_mode(const VEC3* c, int corners);

// Polylines and B-splines.
int visit_polyline(const POLY_RECORD& record);
double measure_poly_length(const POLY_RECORD& record);
void get_point_at_distance(const POLY_RECORD& record, VEC3& out, double d);
double point_distance(const VEC3& a, const VEC3& b);
// The move of copy k (from 1) of an array of count copies along a path of
// the given length: from its point at (k - 1) * length / count to its point
// at k * length / count.
VEC3 path_array_step(const POLY_RECORD& path, double length, int k, int count);

// Sweeps.
struct AXIS_FRAME {
  double c0, s0;  // axis elevation
  double c1, s1;  // axis heading
  double c2, s2;  // -elevation
  double c3, s3;  // -heading
  VEC3 origin;
};
int visit_extrude(const POLY_RECORD& record);
int visit_cone_sweep(const POLY_RECORD& record);
int visit_revolution(const POLY_RECORD& record);
void rotate_about_axis(const AXIS_FRAME& frame, VEC3& p, double theta);

// Meshes and Bezier patches.
extern VEC3 patch_control_points[16];  // P[k][l] at k * 4 + l
int visit_mesh(const POLY_RECORD& record);
int visit_bezier_mesh(const POLY_RECORD& record);
int visit_bezier_seam_m(const POLY_RECORD& record);
int visit_bezier_seam_n(const POLY_RECORD& record);
void blend_patch_borders(int before_rows, int before_cols, int after_cols, int after_rows);
int tessellate_bezier_patch(float a, float b);
float bernstein_weight(int i, float t);
int emit_mesh_quad(VEC3 quad[4], int a, int b, int transformed);
// Builds each patch of a smoothed mesh in patch_control_points in turn (the
// windows, then the M-seam and N-seam patches of a closed direction) and hands
// it to the sink, with seam_n 1 for an N-seam patch; the sink's 1 stops the
// walk and is returned. The visitors above pass tessellate_record_patch,
// which draws the patch with the record's step counts.
using BEZIER_PATCH_SINK = int (*)(const POLY_RECORD& record, int seam_n);
int for_each_bezier_patch(const POLY_RECORD& record, BEZIER_PATCH_SINK sink);
int for_each_seam_m_patch(const POLY_RECORD& record, BEZIER_PATCH_SINK sink);
int for_each_seam_n_patch(const POLY_RECORD& record, BEZIER_PATCH_SINK sink);
int tessellate_record_patch(const POLY_RECORD& record, int seam_n);
