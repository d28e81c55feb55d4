#pragma once
// The shade renderer: SHADE draws the current viewport as flat-shaded
// polygons with a depth test over the whole screen.
#include <cstdint>
#include "core/vector.h"

extern int32_t shade_type;              // 0 to 3, stored with the settings
extern int32_t shade_edges_edge_color;  // 0 or 1, stored with the settings
extern int32_t edge_color;
extern int32_t face_color;
extern int32_t shade_spare;             // set to 0 by SHADE, stored only
extern int32_t shading_active;          // 1 while the buffers exist
extern float* depth_buffer;             // (maxx + 1) x (maxy + 1), row by row
extern int32_t* row_min_x;
extern int32_t* row_max_x;
extern int32_t shade_clip_rect[4];      // xmin, ymin, xmax, ymax
extern VEC3 shade_vertices[8];
extern double shade_screen_points[12][2];
extern int32_t shade_progress_count;

int cmd_shade();
// Shade one facet; 0 when shading is not active, else 1.
int shade_quad(VEC3 p1, VEC3 p2, VEC3 p3, VEC3 p4);
int shade_triangle(VEC3 p1, VEC3 p2, VEC3 p3);
int init_shade_buffers();
void free_shade_buffers();
// Shade the n corners in shade_vertices; 1 when something was drawn.
int shade_polygon(int n);
// The facets the shade sink holds back, drawn; a walk in the shade mode
// ends with it.
void finish_shade_batch();
// Helper threads that draw the sink's facets beside the walk (0: one less
// than the CPUs the process may run on, at most 8).
extern int32_t shade_thread_limit;
// The helpers SHADE starts now; 0: the walk draws alone.
int shade_helpers_wanted();
// The ramp index of a unit normal for a layer colour.
int shade_color_index(const VEC3& normal, int layer_color);

struct GEOMETRY_SINK;
// The shade mode's sink: facets to shade_triangle and shade_quad.
extern const GEOMETRY_SINK shade_sink;
