#pragma once
// The declarations of primitives and polyline-family surfaces in the scene
// file, and TRIANGLE.TMP, which collects a surface's triangles.
#include <cstdint>
#include <cstdio>
#include "core/vector.h"

struct OBJ_NODE;
struct POLY_RECORD;

enum { TEMP_TRIANGLE_RECORD_SIZE = 72 };

extern FILE* temp_triangle_file;
extern int32_t temp_triangle_count;
extern VEC3* temp_triangles;        // 3 corners a record; null when not held
extern int32_t temp_triangles_streamed;
// Test hook: refuse the heap copy so the records are streamed from the file.
extern int temp_triangles_force_stream;
// Test hook: find the shared corners of smooth triangles by the direct
// search (every corner against every other record) even from the heap copy.
extern int temp_triangles_force_direct;

// Object numbers of this export that got no declaration (TRIANGLE.TMP could
// not be created, a smoothed mesh without a patch, a cone of length 0); the
// ACTION pass writes no statement for them.
void clear_undeclared_objects();
int is_undeclared_object(uint32_t number);

// The name a primitive's declaration has after "H<number>_" (the scene's
// statements use it too), by kind; null for a kind outside PRIM_SPHERE ..
// PRIM_HEIGHTFIELD, which is left out of the scene.
const char* primitive_declaration_name(int32_t kind);
void write_pov_primitive(OBJ_NODE* node, int layer, uint32_t number);
void write_pov_poly_surface(OBJ_NODE* node, int layer, uint32_t number);
// After "#declare H<number>_": the opening and the bicubic patches of a mesh
// smoothed into Bezier patches; the caller adds the texture and the brace.
void write_pov_bezier_patches(const POLY_RECORD& record, int layer);

// Creates TRIANGLE.TMP (truncating) in the current directory; 0 on failure.
int open_temp_triangle_file();
// Closes and deletes it.
void close_temp_triangle_file();
int write_temp_triangle(VEC3 p1, VEC3 p2, VEC3 p3);
void write_pov_temp_triangles(OBJ_NODE* node);
void write_pov_triangle(OBJ_NODE* node, const VEC3 triangle[3], int32_t index);
void sum_temp_vertex_normals(int32_t index, VEC3& accumulator, const VEC3& vertex);

struct GEOMETRY_SINK;
// The scene-triangle mode's sink: facets into TRIANGLE.TMP (a quad as
// (a, b, c) and (c, d, a)); a light's light_source body into export_file.
extern const GEOMETRY_SINK scene_sink;
