#pragma once
// Drawing inside a viewport: the pen (move_to/line_to) through the working
// view's projection with clipping, the pick-box test, screen-space lines,
// and the background (clear, grid, axes, origin mark, camera, label).
#include <cmath>
#include <cstdint>
#include "core/vector.h"
#include "model/geometry_sink.h"
#include "model/view.h"

// The world point last given to move_to or line_to, and the one before it.
extern VEC3 pen_point;
extern VEC3 previous_pen_point;
// Screen x1, y1, x2, y2 of the last segment given to line_to outside the 3D
// view, as projected and before clipping (read by the END and MID snaps).
extern double last_segment_screen[4];
// 1 while a view drag redraws the objects: line_to polls for an interrupt.
// (Also declared by model/visitors.h; defined with the drawing.)
extern int32_t drag_redraw_active;

void move_to(Graph_Win& view, const VEC3& p);
int line_to(Graph_Win& view, const VEC3& p);
// The same with the point's projection made beforehand by project_for_drawing
// on this view (a vertex shared by several segments is projected once).
struct PROJECTED_POINT;
void project_for_drawing(Graph_Win& view, const VEC3& p, PROJECTED_POINT& q);
void move_to_projected(Graph_Win& view, const VEC3& p, const PROJECTED_POINT& q);
int line_to_projected(Graph_Win& view, const VEC3& p, const PROJECTED_POINT& q);
// Segments wholly inside a viewport wait in a LINE_BATCH (model/geometry_sink.h).
void flush_line_batch(LINE_BATCH& batch);
// move_to the first of n points, then line_to each of the others, with their
// projections made by project_for_drawing; the result of the first line_to
// that reports 1 (the rest is not drawn), else 0. With batch, the plain
// drawing's segments inside the viewport may wait in it until the caller
// flushes it (before the colour, write mode or style change).
int draw_projected_path(Graph_Win& view, const VEC3* const pts[], const PROJECTED_POINT* const proj[],
                        int n, LINE_BATCH* batch = nullptr);
// The lines of one ring of a grid of quads (corners here[j], next[j],
// next[j + 1], here[j + 1] for j = 0 .. segs - 1, with their projections),
// drawn and leaving the pen as draw_projected_path does for each quad's
// path in turn: when j = 0, here[0] and next[0] first, else next[j]; then
// next[j + 1], here[j + 1], and here[j] again on the first ring. The plain
// drawing's segments inside the viewport may wait in batch.
int draw_projected_ring(Graph_Win& view, const VEC3* here, const PROJECTED_POINT* here_proj, const VEC3* next,
                        const PROJECTED_POINT* next_proj, int segs, bool first_ring, LINE_BATCH& batch);
int draw_world_line(Graph_Win& view, const VEC3& a, const VEC3& b, int colour);
int draw_screen_line(Graph_Win& view, int x1, int y1, int x2, int y2);
int draw_screen_rect(Graph_Win& view, int x1, int y1, int x2, int y2);
int segment_hits_pick_box(const Graph_Win& view, int x1, int y1, int x2, int y2);

void clear_view(Graph_Win& view);
void draw_grid(Graph_Win& view);
void draw_axes(Graph_Win& view);
void draw_centre_mark(Graph_Win& view);
void draw_camera_symbol(Graph_Win& view);
void draw_view_label(Graph_Win& view);
int draw_view_background(Graph_Win& view);
// The label text of a view ("TOP", "WORLD [FRONT]", "3D"), or "" for none.
const char* view_label_text(const Graph_Win& view);

// The screen mode's sink: the pen and the projected paths on the working view.
extern const GEOMETRY_SINK screen_sink;
// project_point_to's arithmetic, operation for operation, written in line
// for the drawing and the shader, which project every vertex.
// The perspective factor it uses when the view's own is usable, else 0.
inline double usable_perspective_factor(const Graph_Win& view) {
  const double pf = view.perspective_factor;
  return std::isfinite(pf) && pf > 0.0 ? pf : 0.0;
}
// The 3D view's camera-space point of p (m the view's camera, pf above).
inline VEC3 camera_space_of(const CAMERA_MATRIX& m, double pf, const VEC3& p) {
  return VEC3{(view_dot(m.R, p) + m.t[0]) * pf, (view_dot(m.S, p) + m.t[1]) * pf, view_dot(m.F, p) + m.t[2]};
}
// The screen position of p in a plain or rotated view (not 3D, not screen).
inline void flat_screen_of(const Graph_Win& view, const VEC3& p, double& x, double& y) {
  const VEC3 d{p.x - view.ELEVATION.x, p.y - view.ELEVATION.y, p.z - view.ELEVATION.z};
  const double a = view_dot(d, view.right_axis);
  const double b = view_dot(d, view.up_axis);
  if (!view.WORLD) {
    x = view.centre_x + a * view.scale;
    y = view.centre_y - b * view.scale;
    return;
  }
  const double c = view_dot(d, view.depth_axis);
  const double X = a * view.cos_heading - b * view.sin_heading;
  const double Y = c * view.sin_pitch + (a * view.sin_heading + b * view.cos_heading) * view.cos_pitch;
  x = X * view.scale + view.centre_x;
  y = view.centre_y - Y * view.scale;
}
