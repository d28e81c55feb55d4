// Drawing in a viewport: the pen, clipping, the pick-box test, screen-space
// figures and the viewport background.
#include "shell/viewport_draw.h"

#include <cmath>

#include "model/visitors.h"
#include "platform/graphics.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "shell/object_drawing.h"

VEC3 pen_point;
VEC3 previous_pen_point;
double last_segment_screen[4];
int32_t drag_redraw_active = 0;

// The pen as the last move_to_projected or line_to_projected left it; its
// perspective screen position serves while the view's camera-space pen is
// still that point.
static PROJECTED_POINT projected_pen;
static bool projected_pen_set = false;

void move_to(Graph_Win& view, const VEC3& p) {
  pen_point = p;
  projected_pen_set = false;
  project_point(view, p);
  view.pen_screen_x = view.last_screen_x;
  view.pen_screen_y = view.last_screen_y;
}

// Screen position of a camera-space point in front of the camera plane.
static void perspective_screen(const Graph_Win& view, float k, const VEC3& q, double& x, double& y) {
  x = view.centre_x - k * q.x / q.z;
  y = view.centre_y + view.half_height_px * q.y / q.z;
}

// project_point_to's projection, for the views the helpers of the header
// take; false for what they leave to it.
static bool project_in_line(Graph_Win& view, const VEC3& p, PROJECTED_POINT& q) {
  if (view.VIEW == VIEW_3D) {
    const double pf = usable_perspective_factor(view);
    if (pf == 0.0) return false;
    q.cam = camera_space_of(view_camera(view), pf, p);
    q.x = view.centre_x;
    q.y = view.centre_y;
    return true;
  }
  if (view.VIEW == VIEW_SCREEN) return false;
  q.cam = VEC3{};
  flat_screen_of(view, p, q.x, q.y);
  return true;
}

void project_for_drawing(Graph_Win& view, const VEC3& p, PROJECTED_POINT& q) {
  q.pending = false;
  if (!project_in_line(view, p, q)) {
    q.cam = VEC3{};  // outside the 3D view the point has none
    project_point_to(view, p, q);
  }
  q.perspective = view.VIEW == VIEW_3D && q.cam.z > 0.0;
  q.px = q.py = 0.0;
  q.ix = q.iy = 0;
  double x = q.x, y = q.y;
  if (q.perspective) {
    perspective_screen(view, perspective_screen_factor(view), q.cam, q.px, q.py);
    x = q.px;
    y = q.py;
  }
  q.inside = (view.VIEW != VIEW_3D || q.perspective) && x >= view.screen_xmin && x <= view.screen_xmax &&
             y >= view.screen_ymin && y <= view.screen_ymax;
  if (q.inside) {
    q.ix = static_cast<int>(x);
    q.iy = static_cast<int>(y);
  }
}

// The n points p[k] whose projection q[k] is pending, projected as
// project_for_drawing does, with what the view's kind asks for worked out
// once for the row.
static void project_pending_row(Graph_Win& view, const VEC3* p, PROJECTED_POINT* q, int n) {
  const double pf = view.VIEW == VIEW_3D ? usable_perspective_factor(view) : 1.0;
  if (view.VIEW == VIEW_SCREEN || pf == 0.0) {
    for (int k = 0; k < n; ++k)
      if (q[k].pending) project_for_drawing(view, p[k], q[k]);
    return;
  }
  const double xmin = view.screen_xmin, xmax = view.screen_xmax;
  const double ymin = view.screen_ymin, ymax = view.screen_ymax;
  auto place = [&](PROJECTED_POINT& r, double x, double y, bool in_front) {
    r.inside = in_front && x >= xmin && x <= xmax && y >= ymin && y <= ymax;
    r.ix = r.inside ? static_cast<int>(x) : 0;
    r.iy = r.inside ? static_cast<int>(y) : 0;
    r.pending = false;
  };
  if (view.VIEW != VIEW_3D) {
    for (int k = 0; k < n; ++k) {
      if (!q[k].pending) continue;
      PROJECTED_POINT& r = q[k];
      double x, y;
      flat_screen_of(view, p[k], x, y);
      r.x = x;
      r.y = y;
      r.cam = VEC3{};
      r.perspective = false;
      r.px = r.py = 0.0;
      place(r, x, y, true);
    }
    return;
  }
  const CAMERA_MATRIX& m = view_camera(view);
  const float k3 = perspective_screen_factor(view);
  const double cx = view.centre_x, cy = view.centre_y;
  for (int k = 0; k < n; ++k) {
    if (!q[k].pending) continue;
    PROJECTED_POINT& r = q[k];
    const VEC3 c = camera_space_of(m, pf, p[k]);
    r.cam = c;
    r.x = cx;
    r.y = cy;
    r.perspective = c.z > 0.0;
    double x = 0.0, y = 0.0;
    if (r.perspective) perspective_screen(view, k3, c, x, y);
    r.px = x;
    r.py = y;
    place(r, x, y, r.perspective);
  }
}

// Leaves a point projected beforehand in the view as project_point would.
static void take_projection(Graph_Win& view, const PROJECTED_POINT& q) {
  view.last_screen_x = q.x;
  view.last_screen_y = q.y;
  if (view.VIEW == VIEW_3D) view.camera_space_point = q.cam;
}

void move_to_projected(Graph_Win& view, const VEC3& p, const PROJECTED_POINT& q) {
  pen_point = p;
  take_projection(view, q);
  view.pen_screen_x = q.x;
  view.pen_screen_y = q.y;
  projected_pen = q;
  projected_pen_set = true;
}

static void clip_to_camera_plane(VEC3& q, const VEC3& a, const VEC3& b) {
  double dz = a.z - b.z;
  if (dz == 0.0) dz += 1e-7;
  double dy = a.y - b.y, dx = a.x - b.x;
  q.y = q.y + (0.0 - q.z) * dy / dz;
  q.x = q.x + (0.0 - q.z) * dx / dz;
  q.z = 1e-7;
}

// Clips one end point of a segment to the range lo..hi along one screen
// axis: c is its coordinate on that axis, o the other one; dc and d_o are
// the unclipped segment's deltas along them.
static void clip_axis(double& c, double& o, double lo, double hi, double dc, double d_o) {
  if (c > hi) {
    o = o + (hi - c) * d_o / dc;
    c = hi;
  }
  if (c < lo) {
    o = o + (lo - c) * d_o / dc;
    c = lo;
  }
}

static void widen_extents(Graph_Win& v, double x, double y) {
  if (x > v.extent_max_x) v.extent_max_x = x;
  if (x < v.extent_min_x) v.extent_min_x = x;
  if (y > v.extent_max_y) v.extent_max_y = y;
  if (y < v.extent_min_y) v.extent_min_y = y;
}

// The segment (x1, y1)-(x2, y2) in screen pixels, as projected and before
// clipping, by the view's action; then the pen's screen position follows the
// point last projected.
static int draw_screen_segment(Graph_Win& view, double x1, double y1, double x2, double y2) {
  if (view.extent_gathering) {
    widen_extents(view, x1, y1);
    widen_extents(view, x2, y2);
    view.extents_valid = 1;
    return 0;
  }
  // Wholly inside the rectangle (the common case): no clipping to do, and
  // every coordinate converts to an int as it stands.
  if (x1 >= view.screen_xmin && x1 <= view.screen_xmax && x2 >= view.screen_xmin &&
      x2 <= view.screen_xmax && y1 >= view.screen_ymin && y1 <= view.screen_ymax &&
      y2 >= view.screen_ymin && y2 <= view.screen_ymax && view.visit_action == 0 &&
      !drag_redraw_active) {
    while (vga_input_status() & 8) {
    }
    line(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2));
    view.pen_screen_x = view.last_screen_x;
    view.pen_screen_y = view.last_screen_y;
    return 0;
  }

  bool visible = !((x1 < view.screen_xmin && x2 < view.screen_xmin) ||
                   (x1 > view.screen_xmax && x2 > view.screen_xmax) ||
                   (y1 < view.screen_ymin && y2 < view.screen_ymin) ||
                   (y1 > view.screen_ymax && y2 > view.screen_ymax));
  if (visible) {
    const double dx = x2 - x1, dy = y2 - y1;
    clip_axis(x1, y1, view.screen_xmin, view.screen_xmax, dx, dy);
    clip_axis(x2, y2, view.screen_xmin, view.screen_xmax, dx, dy);
    clip_axis(y1, x1, view.screen_ymin, view.screen_ymax, dy, dx);
    clip_axis(y2, x2, view.screen_ymin, view.screen_ymax, dy, dx);
    if (x1 > view.screen_xmax || x1 < view.screen_xmin || x2 > view.screen_xmax ||
        x2 < view.screen_xmin)
      visible = false;
    // A projection far beyond any screen can leave no finite end point.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
      visible = false;
  }

  const int ix1 = saturate_to_int(x1), iy1 = saturate_to_int(y1);
  const int ix2 = saturate_to_int(x2), iy2 = saturate_to_int(y2);
  int result = 0;
  if (view.visit_action == 2) {
    if (visible && segment_hits_pick_box(view, ix1, iy1, ix2, iy2)) result = 1;
  } else if (view.visit_action == 1 || drag_redraw_active) {
    if (visible) line(ix1, iy1, ix2, iy2);
    if (poll_drawing_interrupt()) result = 1;
  } else if (visible) {
    while (vga_input_status() & 8) {
    }
    line(ix1, iy1, ix2, iy2);
  }
  view.pen_screen_x = view.last_screen_x;
  view.pen_screen_y = view.last_screen_y;
  return result;
}

// The segment from the pen to the point just projected into the view; a is
// the pen's camera-space point before the projection (3D view).
static int draw_pen_segment(Graph_Win& view, VEC3 a) {
  if (view.VIEW == VIEW_3D) {
    VEC3 b = view.camera_space_point;
    const VEC3 b0 = b;
    if (a.z <= 0.0 && b.z <= 0.0) return 0;
    if (b.z <= 0.0) clip_to_camera_plane(b, a, b0);
    if (a.z <= 0.0) clip_to_camera_plane(a, a, b0);
    const float k = perspective_screen_factor(view);
    double x1, y1, x2, y2;
    perspective_screen(view, k, b, x1, y1);
    perspective_screen(view, k, a, x2, y2);
    return draw_screen_segment(view, x1, y1, x2, y2);
  }
  const double x1 = view.pen_screen_x, y1 = view.pen_screen_y;
  const double x2 = view.last_screen_x, y2 = view.last_screen_y;
  last_segment_screen[0] = x1;
  last_segment_screen[1] = y1;
  last_segment_screen[2] = x2;
  last_segment_screen[3] = y2;
  return draw_screen_segment(view, x1, y1, x2, y2);
}

int line_to(Graph_Win& view, const VEC3& p) {
  previous_pen_point = pen_point;
  pen_point = p;
  projected_pen_set = false;
  const VEC3 a = view.camera_space_point;
  project_point(view, p);
  return draw_pen_segment(view, a);
}

int line_to_projected(Graph_Win& view, const VEC3& p, const PROJECTED_POINT& q) {
  previous_pen_point = pen_point;
  pen_point = p;
  const VEC3 a = view.camera_space_point;
  take_projection(view, q);
  if (view.VIEW == VIEW_3D) {
    // Both ends in front of the camera, and the pen still the point last
    // given here: their screen positions are known.
    const bool known = q.perspective && projected_pen_set && projected_pen.perspective &&
                       a.x == projected_pen.cam.x && a.y == projected_pen.cam.y &&
                       a.z == projected_pen.cam.z;
    const double x2 = projected_pen.px, y2 = projected_pen.py;
    projected_pen = q;
    projected_pen_set = true;
    if (known) return draw_screen_segment(view, q.px, q.py, x2, y2);
    return draw_pen_segment(view, a);
  }
  projected_pen_set = false;
  return draw_pen_segment(view, a);
}

void flush_line_batch(LINE_BATCH& batch) {
  lines(batch.ends, batch.count);
  batch.count = 0;
}

// One segment of a path drawn in the plain way, from the point projected as
// from to the one projected as to, as line_to takes it (from the pen, or in
// the 3D view from the new point): wholly inside the rectangle it waits in
// the batch, any other is clipped on its own, in its turn.
static inline void plain_segment(Graph_Win& view, LINE_BATCH& batch, const PROJECTED_POINT& from,
                                 const PROJECTED_POINT& to) {
  const bool perspective = view.VIEW == VIEW_3D;
  const PROJECTED_POINT& p1 = perspective ? to : from;
  const PROJECTED_POINT& p2 = perspective ? from : to;
  if (p1.inside && p2.inside) {
    if (batch.count == LINE_BATCH::SIZE) flush_line_batch(batch);
    int* e = batch.ends[batch.count++];
    e[0] = p1.ix;
    e[1] = p1.iy;
    e[2] = p2.ix;
    e[3] = p2.iy;
    return;
  }
  flush_line_batch(batch);
  draw_screen_segment(view, p1.perspective ? p1.px : p1.x, p1.perspective ? p1.py : p1.y,
                      p2.perspective ? p2.px : p2.x, p2.perspective ? p2.py : p2.y);
}

// The pen as move_to_projected and line_to_projected leave it after a path
// of n points drawn in the plain way.
static void leave_pen_after_path(Graph_Win& view, const VEC3* const pts[], const PROJECTED_POINT* const proj[],
                                 int n) {
  if (n >= 2) previous_pen_point = *pts[n - 2];
  pen_point = *pts[n - 1];
  take_projection(view, *proj[n - 1]);
  view.pen_screen_x = proj[n - 1]->x;
  view.pen_screen_y = proj[n - 1]->y;
  if (n >= 2 && view.VIEW != VIEW_3D) {
    last_segment_screen[0] = proj[n - 2]->x;
    last_segment_screen[1] = proj[n - 2]->y;
    last_segment_screen[2] = proj[n - 1]->x;
    last_segment_screen[3] = proj[n - 1]->y;
  }
  projected_pen = *proj[n - 1];
  projected_pen_set = true;
}

int draw_projected_path(Graph_Win& view, const VEC3* const pts[], const PROJECTED_POINT* const proj[],
                        int n, LINE_BATCH* batch) {
  if (n < 1) return 0;
  const bool perspective = view.VIEW == VIEW_3D;
  bool plain = view.visit_action == 0 && !view.extent_gathering && !drag_redraw_active &&
               view.VIEW != VIEW_SCREEN;
  for (int k = 0; plain && perspective && k < n; ++k) plain = proj[k]->perspective;
  if (!plain) {
    move_to_projected(view, *pts[0], *proj[0]);
    for (int k = 1; k < n; ++k)
      if (line_to_projected(view, *pts[k], *proj[k])) return 1;
    return 0;
  }
  // Plain drawing: the segments wholly inside the rectangle go to the
  // framebuffer together; any other is clipped on its own, in its turn.
  LINE_BATCH own;
  LINE_BATCH& b = batch ? *batch : own;
  for (int k = 1; k < n; ++k) plain_segment(view, b, *proj[k - 1], *proj[k]);
  if (!batch) flush_line_batch(own);
  leave_pen_after_path(view, pts, proj, n);
  return 0;
}

// Quad j of a ring as one path (draw_projected_path): here[0] and next[0]
// first when j = 0, else next[j]; then next[j + 1], here[j + 1], and here[j]
// again on the first ring. The path's length.
static int ring_quad_path(const VEC3* here, const PROJECTED_POINT* here_proj, const VEC3* next,
                          const PROJECTED_POINT* next_proj, int j, bool first_ring, const VEC3* pts[5],
                          const PROJECTED_POINT* at[5]) {
  int n = 0;
  auto add = [&](const VEC3* row, const PROJECTED_POINT* row_proj, int k) {
    pts[n] = &row[k];
    at[n++] = &row_proj[k];
  };
  if (j == 0) add(here, here_proj, 0);
  add(next, next_proj, j);
  add(next, next_proj, j + 1);
  add(here, here_proj, j + 1);
  if (first_ring) add(here, here_proj, j);
  return n;
}

int draw_projected_ring(Graph_Win& view, const VEC3* here, const PROJECTED_POINT* here_proj, const VEC3* next,
                        const PROJECTED_POINT* next_proj, int segs, bool first_ring, LINE_BATCH& batch) {
  if (segs < 1) return 0;
  // The rows' projections the sink left waiting (the projections are the
  // sink's own scratch in the caller's rows).
  project_pending_row(view, here, const_cast<PROJECTED_POINT*>(here_proj), segs + 1);
  project_pending_row(view, next, const_cast<PROJECTED_POINT*>(next_proj), segs + 1);
  const bool perspective = view.VIEW == VIEW_3D;
  bool plain = view.visit_action == 0 && !view.extent_gathering && !drag_redraw_active &&
               view.VIEW != VIEW_SCREEN;
  for (int k = 0; plain && perspective && k <= segs; ++k)
    plain = here_proj[k].perspective && next_proj[k].perspective;
  const VEC3* pts[5];
  const PROJECTED_POINT* at[5];
  if (!plain) {
    // Quad by quad, each path as it comes (clipping, picking, polling).
    for (int j = 0; j < segs; ++j) {
      const int n = ring_quad_path(here, here_proj, next, next_proj, j, first_ring, pts, at);
      if (draw_projected_path(view, pts, at, n, &batch)) return 1;
    }
    return 0;
  }
  // Every segment of the ring in the order of the quads' paths.
  bool inside = 3 * segs + 1 <= LINE_BATCH::SIZE;
  for (int k = 0; inside && k <= segs; ++k) inside = here_proj[k].inside && next_proj[k].inside;
  if (inside) {
    // All of it inside the rectangle (the common case): straight to the batch.
    if (batch.count + 3 * segs + 1 > LINE_BATCH::SIZE) flush_line_batch(batch);
    int(*e)[4] = batch.ends + batch.count;
    auto put = [&e, perspective](const PROJECTED_POINT& from, const PROJECTED_POINT& to) {
      const PROJECTED_POINT& p1 = perspective ? to : from;
      const PROJECTED_POINT& p2 = perspective ? from : to;
      (*e)[0] = p1.ix;
      (*e)[1] = p1.iy;
      (*e)[2] = p2.ix;
      (*e)[3] = p2.iy;
      ++e;
    };
    put(here_proj[0], next_proj[0]);
    for (int j = 0; j < segs; ++j) {
      put(next_proj[j], next_proj[j + 1]);
      put(next_proj[j + 1], here_proj[j + 1]);
      if (first_ring) put(here_proj[j + 1], here_proj[j]);
    }
    batch.count = static_cast<int>(e - batch.ends);
  } else {
    auto segment = [&](const PROJECTED_POINT& from, const PROJECTED_POINT& to) {
      plain_segment(view, batch, from, to);
    };
    segment(here_proj[0], next_proj[0]);
    for (int j = 0; j < segs; ++j) {
      segment(next_proj[j], next_proj[j + 1]);
      segment(next_proj[j + 1], here_proj[j + 1]);
      if (first_ring) segment(here_proj[j + 1], here_proj[j]);
    }
  }
  // The pen as the last quad's path leaves it.
  const int n = ring_quad_path(here, here_proj, next, next_proj, segs - 1, first_ring, pts, at);
  leave_pen_after_path(view, pts, at, n);
  return 0;
}

int draw_world_line(Graph_Win& view, const VEC3& a, const VEC3& b, int colour) {
  setcolor(colour);
  move_to(view, a);
  return line_to(view, b);
}

int draw_screen_line(Graph_Win& view, int x1, int y1, int x2, int y2) {
  const int32_t kept = view.VIEW;
  view.VIEW = VIEW_SCREEN;
  move_to(view, VEC3{static_cast<double>(x1), static_cast<double>(y1), 0.0});
  int r = line_to(view, VEC3{static_cast<double>(x2), static_cast<double>(y2), 0.0});
  view.VIEW = kept;
  return r;
}

int draw_screen_rect(Graph_Win& view, int x1, int y1, int x2, int y2) {
  const int32_t kept = view.VIEW;
  view.VIEW = VIEW_SCREEN;
  const double X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
  move_to(view, VEC3{X1, Y1, 0.0});
  int r = line_to(view, VEC3{X1, Y2, 0.0});
  r |= line_to(view, VEC3{X2, Y2, 0.0});
  r |= line_to(view, VEC3{X2, Y1, 0.0});
  r |= line_to(view, VEC3{X1, Y1, 0.0});
  view.VIEW = kept;
  return r;
}

// The cells of a segment walked along its major axis (a), the minor axis
// (b) stepping whenever the error term passes the major length; the cells
// from the first end up to, not including, the second are tested against
// the box (alo..ahi along a, blo..bhi along b).
static int walk_hits_box(long long a, long long b, long long ea, long long da, long long db,
                         long long sa, long long sb, long long alo, long long ahi,
                         long long blo, long long bhi) {
  auto inside = [&](long long p, long long q) { return alo <= p && p <= ahi && blo <= q && q <= bhi; };
  long long e = 0;
  // Cells before the box's range along the major axis cannot be inside:
  // jump over them (the error term after n steps is 2n.db - 2m.da, with m
  // minor steps, held in (-da, da]).
  const long long gap = sa > 0 ? alo - a : a - ahi;
  if (gap > 1) {
    const long long n = gap - 1 < da ? gap - 1 : da;
    const __int128 twice = static_cast<__int128>(2) * n * db;
    __int128 m = (twice - da) / (2 * da);
    if (m * 2 * da < twice - da) ++m;  // ceiling
    if (m < 0) m = 0;
    a += n * sa;
    b += static_cast<long long>(m) * sb;
    e = static_cast<long long>(twice - m * 2 * da);
  }
  while (a != ea) {
    if (inside(a, b)) return 1;
    // Both coordinates only move one way: once past the box, stop.
    if ((sa > 0 ? a > ahi : a < alo) || (sb > 0 ? b > bhi : b < blo)) return 0;
    e += 2 * db;
    a += sa;
    if (e > da) {
      e -= 2 * da;
      b += sb;
    }
  }
  return 0;
}

int segment_hits_pick_box(const Graph_Win& view, int x1, int y1, int x2, int y2) {
  const long long bx1 = view.pick_box[0], by1 = view.pick_box[1];
  const long long bx2 = view.pick_box[2], by2 = view.pick_box[3];
  if (bx1 <= x1 && x1 <= bx2 && by1 <= y1 && y1 <= by2) return 1;
  const long long dx = x1 > x2 ? static_cast<long long>(x1) - x2 : static_cast<long long>(x2) - x1;
  const long long dy = y1 > y2 ? static_cast<long long>(y1) - y2 : static_cast<long long>(y2) - y1;
  const long long sx = x1 > x2 ? -1 : 1;
  const long long sy = y1 > y2 ? -1 : 1;
  // A segment of one cell (an edge seen end-on) is its first end, tested above.
  if (dx == 0 && dy == 0) return 0;
  if (dy < dx) return walk_hits_box(x1, y1, x2, dx, dy, sx, sy, bx1, bx2, by1, by2);
  // Steep: y is the major axis (the inside test is symmetric).
  return walk_hits_box(y1, x1, y2, dy, dx, sy, sx, by1, by2, bx1, bx2);
}

void clear_view(Graph_Win& view) {
  if (!view.visible) return;
  setfillstyle(1, screen_settings.VIEWPORT_BKCOLOR);
  bar(saturate_to_int(view.screen_xmin), saturate_to_int(view.screen_ymin),
      saturate_to_int(view.screen_xmax), saturate_to_int(view.screen_ymax));
  setcolor(screen_settings.VIEWPORT_BKCOLOR);
}

// Most spacings from the centre to an edge that the grid is drawn with.
constexpr double GRID_MAX_STEPS = 18.0;

static void grid_dot(Graph_Win& view, double u, double v, double fu, double fv) {
  VEC3 p, a, b;
  scale_vec3(a, view.right_axis, u - fu);
  scale_vec3(b, view.up_axis, v - fv);
  add_vec3(p, a, b);
  add_to_vec3(p, view.ELEVATION);
  project_point(view, p);
  const double x = view.last_screen_x, y = view.last_screen_y;
  if (x >= view.screen_xmin && x <= view.screen_xmax && y >= view.screen_ymin &&
      y <= view.screen_ymax)
    putpixel(saturate_to_int(x), saturate_to_int(y), screen_settings.VIEWPORT_GRID);
}

// One quadrant: u from u0 by du while within +-W, v from v0 by dv within +-H.
static void grid_quadrant(Graph_Win& view, double u0, double du, double W, double v0, double dv,
                          double H, double fu, double fv) {
  const int cap = static_cast<int>(GRID_MAX_STEPS) + 2;
  int i = 0;
  for (double u = u0; (du > 0 ? u <= W : u >= -W) && i < cap; u += du, ++i) {
    int j = 0;
    for (double v = v0; (dv > 0 ? v <= H : v >= -H) && j < cap; v += dv, ++j)
      grid_dot(view, u, v, fu, fv);
  }
}

void draw_grid(Graph_Win& view) {
  setwritemode(0);
  if (view.VIEW == VIEW_3D || !view.GRID || view.extent_gathering) return;
  const double gx = view.GRIDX, gy = view.GRIDY;
  // A spacing that is not positive (a stored record) draws no grid.
  if (!(gx > 0.0) || !(gy > 0.0)) return;
  const double W = view.half_width + gx, H = view.AREA + gy;
  if (!(W / gx <= GRID_MAX_STEPS) || !(H / gy <= GRID_MAX_STEPS)) return;
  // Never more dots than the viewport has pixels.
  const double dots = (2.0 * std::floor(W / gx) + 1.0) * (2.0 * std::floor(H / gy) + 1.0);
  const double pixels =
      (view.screen_xmax - view.screen_xmin + 1.0) * (view.screen_ymax - view.screen_ymin + 1.0);
  if (dots > pixels) return;
  const double fu = std::fmod(view_dot(view.ELEVATION, view.right_axis), gx);
  const double fv = std::fmod(view_dot(view.ELEVATION, view.up_axis), gy);
  grid_quadrant(view, 0.0, gx, W, 0.0, gy, H, fu, fv);
  grid_quadrant(view, 0.0, gx, W, -gy, -gy, H, fu, fv);
  grid_quadrant(view, -gx, -gx, W, 0.0, -gy, H, fu, fv);
  grid_quadrant(view, -gx, -gx, W, gy, gy, H, fu, fv);
}

static void scaled_move(Graph_Win& view, double s, double x, double y, double z) {
  move_to(view, VEC3{x * s, y * s, z * s});
}

static void scaled_line(Graph_Win& view, double s, double x, double y, double z) {
  line_to(view, VEC3{x * s, y * s, z * s});
}

// A closed triangle: the first point a move, the others lines.
static void scaled_triangle(Graph_Win& view, double s, const double (&t)[3][3]) {
  scaled_move(view, s, t[0][0], t[0][1], t[0][2]);
  scaled_line(view, s, t[1][0], t[1][1], t[1][2]);
  scaled_line(view, s, t[2][0], t[2][1], t[2][2]);
  scaled_line(view, s, t[0][0], t[0][1], t[0][2]);
}

void draw_axes(Graph_Win& view) {
  if (!view.AXIS || view.extent_gathering) return;
  const double s = static_cast<float>(view.AREA / 4.0);
  setcolor(screen_settings.VIEWPORT_X_AXIS);
  scaled_move(view, s, 1, 0, 0);
  scaled_line(view, s, 0, 0, 0);
  setcolor(screen_settings.VIEWPORT_Y_AXIS);
  scaled_line(view, s, 0, 1, 0);
  scaled_move(view, s, 0, 0, 0);
  setcolor(screen_settings.VIEWPORT_Z_AXIS);
  scaled_line(view, s, 0, 0, 1);

  static const double heads[3][2][3][3] = {
      {{{0.8, 0.12, 0}, {1, 0, 0}, {0.8, -0.12, 0}}, {{0.8, 0, 0.12}, {1, 0, 0}, {0.8, 0, -0.12}}},
      {{{0.12, 0.8, 0}, {0, 1, 0}, {-0.12, 0.8, 0}}, {{0, 0.8, 0.12}, {0, 1, 0}, {0, 0.8, -0.12}}},
      {{{0.12, 0, 0.8}, {0, 0, 1}, {-0.12, 0, 0.8}}, {{0, 0.12, 0.8}, {0, 0, 1}, {0, -0.12, 0.8}}},
  };
  const int colours[3] = {screen_settings.VIEWPORT_X_AXIS, screen_settings.VIEWPORT_Y_AXIS,
                          screen_settings.VIEWPORT_Z_AXIS};
  for (int axis = 0; axis < 3; ++axis) {
    setcolor(colours[axis]);
    scaled_triangle(view, s, heads[axis][0]);
    scaled_triangle(view, s, heads[axis][1]);
  }
}

void draw_centre_mark(Graph_Win& view) {
  if (!view.CENTER || view.VIEW == VIEW_3D || view.extent_gathering) return;
  const double c = view.AREA / 19.0;
  setcolor(screen_settings.VIEWPORT_CENTER);
  move_to(view, VEC3{-c, 0, 0});
  line_to(view, VEC3{c, 0, 0});
  move_to(view, VEC3{0, -c, 0});
  line_to(view, VEC3{0, c, 0});
  move_to(view, VEC3{0, 0, -c});
  line_to(view, VEC3{0, 0, c});
}

void draw_camera_symbol(Graph_Win& view) {
  if (!view.CAMERA || !view.camera_defined || view.VIEW == VIEW_3D) return;
  setcolor(screen_settings.VIEWPORT_CAMERA);
  VEC3 d;
  subtract_vec3(d, view.TAR, view.CAM);
  const double a1 = std::atan2(d.y, d.x);
  const double r1 = std::sqrt(d.x * d.x + d.y * d.y);
  const double a2 = std::atan2(d.z, r1);
  const double len = view.AREA / 4.0;
  const double h = convert_deg_to_rad(view.FOV / 2.0);
  const double fx = len * std::cos(h);
  const double t = len * std::tan(h);
  move_to(view, view.CAM);
  line_to(view, view.TAR);
  VEC3 prev;
  for (int i = 0; i <= 4; ++i) {
    const double theta = i * KVX_PI / 2.0;
    double x = fx, y = 1.3333333 * t * std::cos(theta), z = t * std::sin(theta);
    const double x1 = x * std::cos(a2) - z * std::sin(a2);
    const double z1 = x * std::sin(a2) + z * std::cos(a2);
    const double x2 = x1 * std::cos(a1) - y * std::sin(a1);
    const double y2 = x1 * std::sin(a1) + y * std::cos(a1);
    VEC3 pi{x2 + view.CAM.x, y2 + view.CAM.y, z1 + view.CAM.z};
    move_to(view, view.CAM);
    line_to(view, pi);
    if (i > 0) line_to(view, prev);
    prev = pi;
  }
}

const char* view_label_text(const Graph_Win& view) {
  static const char* const plain[6] = {"TOP", "BOTTOM", "RIGHT", "LEFT", "FRONT", "BACK"};
  static const char* const world[6] = {"WORLD [TOP]",  "WORLD [BOTTOM]", "WORLD [RIGHT]",
                                       "WORLD [LEFT]", "WORLD [FRONT]",  "WORLD [BACK]"};
  if (view.VIEW == VIEW_3D) return "3D";
  if (view.VIEW >= 1 && view.VIEW <= 6) return (view.WORLD ? world : plain)[view.VIEW - 1];
  return "";
}

void draw_view_label(Graph_Win& view) {
  if (!view.TEXT) return;
  const char* label = view_label_text(view);
  if (!*label) return;
  setcolor(screen_settings.VIEWPORT_TEXT);
  outtextxy(saturate_to_int(view.screen_xmin + 5), saturate_to_int(view.screen_ymin + 5), label);
}

int draw_view_background(Graph_Win& view) {
  if (!view.visible) return 0;
  clear_view(view);
  draw_grid(view);
  draw_axes(view);
  draw_centre_mark(view);
  draw_camera_symbol(view);
  draw_view_label(view);
  return 1;
}

static void screen_move_to(const VEC3& p) { move_to(current_view, p); }
static int screen_line_to(const VEC3& p) { return line_to(current_view, p); }
// A grid vertex is projected with the rest of its row when its first ring
// is drawn.
static void screen_project(const VEC3&, PROJECTED_POINT& q) { q.pending = true; }
static int screen_ring(const VEC3* here, const PROJECTED_POINT* here_proj, const VEC3* next,
                       const PROJECTED_POINT* next_proj, int segs, bool first_ring, LINE_BATCH& batch) {
  return draw_projected_ring(current_view, here, here_proj, next, next_proj, segs, first_ring, batch);
}

const GEOMETRY_SINK screen_sink = {.move_to = screen_move_to,
                                   .line_to = screen_line_to,
                                   .project = screen_project,
                                   .ring = screen_ring,
                                   .flush = flush_line_batch};
