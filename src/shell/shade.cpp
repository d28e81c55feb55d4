// SHADE: one redraw of the current viewport in the shade visit mode, every
// facet filled in one colour with a depth test over the whole screen.
#include "shell/shade.h"
#include "model/geometry_sink.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "model/visitors.h"
#include "platform/cpus.h"
#include "platform/graphics.h"
#include "shell/command_loop.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/viewport.h"
#include "shell/object_drawing.h"
#include "shell/viewport_draw.h"

// shade_type, shade_edges_edge_color and shade_spare are defined with the
// work file, which stores them.
int32_t edge_color = 7;
int32_t face_color = 0;
int32_t shading_active = 0;
float* depth_buffer = nullptr;
int32_t* row_min_x = nullptr;
int32_t* row_max_x = nullptr;
int32_t shade_clip_rect[4] = {0, 0, 0, 0};
VEC3 shade_vertices[8];
double shade_screen_points[12][2];
int32_t shade_progress_count = 0;

static constexpr float DEPTH_FAR = 99999.0f;
static constexpr int MAX_SHADE_CORNERS = 12;

// The screen size the buffers were made for.
static int buffer_maxx = -1;
static int buffer_maxy = -1;
static void stop_batching();
static void forget_own_spans();

void free_shade_buffers() {
  stop_batching();
  forget_own_spans();
  std::free(depth_buffer);
  std::free(row_max_x);
  std::free(row_min_x);
  depth_buffer = nullptr;
  row_max_x = nullptr;
  row_min_x = nullptr;
  buffer_maxx = buffer_maxy = -1;
  shading_active = 0;
}

int init_shade_buffers() {
  free_shade_buffers();
  const int maxx = getmaxx();
  const int maxy = getmaxy();
  if (maxx < 0 || maxy < 0) return 0;
  const size_t pixels = static_cast<size_t>(maxx + 1) * static_cast<size_t>(maxy + 1);
  depth_buffer = static_cast<float*>(std::malloc(pixels * sizeof(float)));
  if (depth_buffer) row_max_x = static_cast<int32_t*>(std::malloc(static_cast<size_t>(maxy + 1) * sizeof(int32_t)));
  if (row_max_x) row_min_x = static_cast<int32_t*>(std::malloc(static_cast<size_t>(maxy + 1) * sizeof(int32_t)));
  if (!row_min_x) {
    free_shade_buffers();
    return 0;
  }
  buffer_maxx = maxx;
  buffer_maxy = maxy;
  shading_active = 1;
  for (size_t i = 0; i < pixels; ++i) depth_buffer[i] = DEPTH_FAR;
  for (int y = 0; y <= maxy; ++y) {
    row_max_x[y] = -1;
    row_min_x[y] = maxx + 1;
  }
  forget_own_spans();
  shade_clip_rect[0] = static_cast<int32_t>(current_view.screen_xmin);
  shade_clip_rect[1] = static_cast<int32_t>(current_view.screen_ymin);
  shade_clip_rect[2] = static_cast<int32_t>(current_view.screen_xmax);
  shade_clip_rect[3] = static_cast<int32_t>(current_view.screen_ymax);
  // The rectangle never reaches beyond the buffers.
  if (shade_clip_rect[0] < 0) shade_clip_rect[0] = 0;
  if (shade_clip_rect[1] < 0) shade_clip_rect[1] = 0;
  if (shade_clip_rect[2] > maxx) shade_clip_rect[2] = maxx;
  if (shade_clip_rect[3] > maxy) shade_clip_rect[3] = maxy;
  return 1;
}

static int ramp_index(const Graph_Win& view, const VEC3& n, int layer_color) {
  int band = layer_color;
  if (band == 0) band = 15;
  else if (band > 15) band /= 16;
  const double d = n.x * view.UP.x + n.y * view.UP.y + n.z * view.UP.z;
  // A normal is a unit vector, but UP need not be: with a huge one (a loaded
  // view may hold it) the level lies far outside the int range, or is no
  // number when its terms overflow both ways. Kept within the ramp before it
  // becomes an integer, the darkest for no number.
  const double level = d * 7.5 + 7.75;
  const int shade = level >= 15.0 ? 15 : (level > 0.0 ? static_cast<int>(level) : 0);
  return shade + 16 * band;
}

int shade_color_index(const VEC3& n, int layer_color) { return ramp_index(current_view, n, layer_color); }

static void normalize_shade_normal(VEC3& n) {
  double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len < 1e-10) len = 1.0;
  n.x /= len;
  n.y /= len;
  n.z /= len;
}

// a - b and a x b as subtract_vec3 and cross_vec3 work them out, in line:
// the shader takes them for every facet.
static inline VEC3 difference(const VEC3& a, const VEC3& b) { return VEC3{a.x - b.x, a.y - b.y, a.z - b.z}; }
static inline VEC3 cross(const VEC3& a, const VEC3& b) {
  return VEC3{a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
}

// Face and edge colours of the polygon v seen in view.
static void shade_colors(const Graph_Win& view, const VEC3* v, int layer, int& face, int& edge) {
  switch (shade_type) {
    case 0:
    case 1: {
      const VEC3& p0 = v[0];
      VEC3 n1 = cross(difference(v[1], p0), difference(v[2], p0));
      if (view.VIEW == VIEW_3D) {
        if (view_dot(n1, difference(view.CAM, p0)) < 0) n1 = VEC3{-n1.x, -n1.y, -n1.z};
        normalize_shade_normal(n1);
        face = ramp_index(view, n1, layer);
      } else {
        // N2 normalised is exactly N1 normalised, negated.
        normalize_shade_normal(n1);
        const VEC3 n2{-n1.x, -n1.y, -n1.z};
        face = view_dot(n1, view.depth_axis) >= 0 ? ramp_index(view, n1, layer) : ramp_index(view, n2, layer);
      }
      if (shade_type == 1) edge = face;
      else edge = shade_edges_edge_color == 1 ? edge_color : layer;
      break;
    }
    case 3:
      face = layer;
      edge = edge_color;
      break;
    default:  // 2, and any value a damaged file may hold
      face = face_color;
      edge = layer;
      break;
  }
}

// Near clipping against z = 0 of the camera-space corners; the new count.
static void move_onto_camera_plane(VEC3& b, const VEC3& a) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double dz = b.z - a.z;
  if (dz == 0) dz += 1e-7;
  b.y += (0 - b.z) * dy / dz;
  b.x += (0 - b.z) * dx / dz;
  b.z = 1e-7;
}

static int clip_near(VEC3* v, int n) {
  bool all_in_front = true;
  for (int i = 0; i < n; ++i) all_in_front = all_in_front && v[i].z > 0;
  if (all_in_front) return n;  // the walk would keep every corner as it is
  VEC3 out[8];
  int count = 0;
  bool inside = v[0].z > 0;
  if (inside) out[count++] = v[0];
  for (int i = 1; i <= n; ++i) {
    const VEC3& q = v[i % n];
    const VEC3& prev = v[i - 1];
    const bool closing = i == n;
    if (q.z > 0) {
      if (!inside) {
        VEC3 b = prev;
        move_onto_camera_plane(b, q);
        if (count < 8) out[count++] = b;
        inside = true;
      }
      if (!closing && count < 8) out[count++] = q;
    } else if (inside) {
      VEC3 b = q;
      move_onto_camera_plane(b, out[count - 1]);
      if (count < 8) out[count++] = b;
      inside = false;
    }
  }
  for (int i = 0; i < count; ++i) v[i] = out[i];
  return count;
}

// One edge of the Sutherland-Hodgman walk. axis 0 clips x, 1 clips y; keep
// the side >= e when `low`, else <= e.
static int clip_edge(double (*pts)[2], int n, int axis, double e, bool low) {
  if (n == 0) return 0;
  double out[MAX_SHADE_CORNERS][2];
  int count = 0;
  auto in = [&](const double* p) { return low ? p[axis] >= e : p[axis] <= e; };
  auto append_on_edge = [&](const double* p, const double* a) {
    if (count >= MAX_SHADE_CORNERS) return;
    const int o = 1 - axis;
    // p moved onto the edge along the line to a.
    double t = p[o] + (p[o] - a[o]) / (p[axis] - a[axis]) * (e - p[axis]);
    out[count][axis] = e;
    out[count][o] = t;
    ++count;
  };
  bool inside = in(pts[0]);
  if (inside) {
    out[count][0] = pts[0][0];
    out[count][1] = pts[0][1];
    ++count;
  }
  for (int i = 1; i <= n; ++i) {
    const double* q = pts[i % n];
    const double* prev = pts[i - 1];
    const bool closing = i == n;
    if (in(q)) {
      if (!inside) {
        append_on_edge(prev, q);
        inside = true;
      }
      if (!closing && count < MAX_SHADE_CORNERS) {
        out[count][0] = q[0];
        out[count][1] = q[1];
        ++count;
      }
    } else if (inside) {
      if (count > 0) append_on_edge(q, out[count - 1]);
      inside = false;
    }
  }
  for (int i = 0; i < count; ++i) {
    pts[i][0] = out[i][0];
    pts[i][1] = out[i][1];
  }
  return count;
}

static int clip_to_viewport(double (*pts)[2], int n) {
  n = clip_edge(pts, n, 1, shade_clip_rect[1], true);
  n = clip_edge(pts, n, 1, shade_clip_rect[3], false);
  n = clip_edge(pts, n, 0, shade_clip_rect[0], true);
  n = clip_edge(pts, n, 0, shade_clip_rect[2], false);
  return n;
}

// What the 3D view's projection takes from the view and the screen, the
// same for every facet of a walk: worked out once for a run of facets.
struct SHADE_PROJECTION {
  double pf = 0.0;                   // usable_perspective_factor; 0: project_point
  const CAMERA_MATRIX* m = nullptr;  // the view's camera when pf is not 0
  double k = 0.0;                    // screen x per camera-space x / z
  double cx = 0.0, cy = 0.0;         // the view's centre, whole pixels
};

static SHADE_PROJECTION shade_projection_of(Graph_Win& view) {
  SHADE_PROJECTION p;
  if (view.VIEW != VIEW_3D) return p;
  p.pf = usable_perspective_factor(view);
  if (p.pf != 0.0) p.m = &view_camera(view);
  p.k = view.half_height_px * (static_cast<double>(buffer_maxx + 1) / (buffer_maxy + 1)) / 1.3333333;
  p.cx = std::trunc(view.centre_x);
  p.cy = std::trunc(view.centre_y);
  return p;
}

// The camera-space points (3D view) of the corners in `from` into v (which
// may be from), as project_point gives them, and the view left as
// project_point leaves it after the last.
static void project_to_camera_space(Graph_Win& view, const SHADE_PROJECTION& proj, const VEC3* from, VEC3* v,
                                    int n) {
  if (proj.pf == 0.0) {
    for (int i = 0; i < n; ++i) {
      project_point(view, from[i]);
      v[i] = view.camera_space_point;
    }
    return;
  }
  for (int i = 0; i < n; ++i) v[i] = camera_space_of(*proj.m, proj.pf, from[i]);
  view.last_screen_x = view.centre_x;
  view.last_screen_y = view.centre_y;
  view.camera_space_point = v[n - 1];
}

// The corners' screen points in the other views, as project_point gives them.
static void project_to_screen(Graph_Win& view, const VEC3* v, int n, double (*pts)[2]) {
  if (view.VIEW == VIEW_SCREEN) {
    for (int i = 0; i < n; ++i) {
      project_point(view, v[i]);
      pts[i][0] = view.last_screen_x;
      pts[i][1] = view.last_screen_y;
    }
    return;
  }
  for (int i = 0; i < n; ++i) flat_screen_of(view, v[i], pts[i][0], pts[i][1]);
  view.last_screen_x = pts[n - 1][0];
  view.last_screen_y = pts[n - 1][1];
}

namespace {

// A polygon made ready to draw: its outline's pixel corners, depth and
// colours. n is 0 when nothing of it is left to draw.
struct SHADE_FACET {
  int ymin, ymax;  // the rows its outline spans
  int n;
  bool inside;     // wholly within the clip rectangle, so never clipped
  unsigned char face, edge;
  float depth;
  // Pixels within the clip rectangle, or 2 beyond it once clipped: short
  // numbers keep a batch's facets in fewer cache lines, which pass from the
  // thread that makes a facet ready to those that draw it.
  int16_t x[MAX_SHADE_CORNERS], y[MAX_SHADE_CORNERS];
};

// One drawing thread's spans: the first and last pixel of each row the
// polygon's outline crossed, and the rows that hold one (empty when
// lo > hi). A thread draws the rows of the strips it owns.
struct SHADE_SPANS {
  int32_t* min_x;
  int32_t* max_x;
  int lo, hi;
  int worker, workers;
};

}  // namespace

// Rows a strip holds: each drawing thread owns every `workers`th strip.
static constexpr int STRIP_SHIFT = 5;

// Colours, projection and clipping of the n corners in `from` seen in view,
// into f; pts takes the screen points, and v (which may be from) the
// near-clipped camera-space corners in the 3D view. The corners are read
// where they are: copied first, loads of two at once would wait for the
// copy's stores to reach the cache.
static void prepare_facet(Graph_Win& view, const SHADE_PROJECTION& proj, const VEC3* from, VEC3* v, int n,
                          int layer, unsigned char mask, double (*pts)[2], SHADE_FACET& f) {
  int face = 0, edge = 0;
  shade_colors(view, from, layer, face, edge);
  f.n = 0;
  float depth = 0.0f;
  if (view.VIEW == VIEW_3D) {
    project_to_camera_space(view, proj, from, v, n);
    n = clip_near(v, n);
    if (n == 0) return;
    // One loop, kept from being vectorised by the depth's sum: loads of two
    // corners at once would wait for their stores, just made.
    const double k = proj.k, cx = proj.cx, cy = proj.cy, half_height = view.half_height_px;
    for (int i = 0; i < n; ++i) {
      depth += static_cast<float>(v[i].z);
      pts[i][0] = cx - k * (v[i].x / v[i].z);
      pts[i][1] = cy + half_height * (v[i].y / v[i].z);
    }
    depth /= static_cast<float>(n);
  } else {
    const VEC3& w = view.depth_axis;
    for (int i = 0; i < n; ++i) depth += static_cast<float>(-view_dot(from[i], w));
    project_to_screen(view, from, n, pts);
    depth /= static_cast<float>(n);
  }
  // A polygon wholly inside the rectangle comes through its clipping unchanged.
  bool inside = true;
  for (int i = 0; i < n && inside; ++i)
    inside = pts[i][0] >= shade_clip_rect[0] && pts[i][0] <= shade_clip_rect[2] && pts[i][1] >= shade_clip_rect[1] &&
             pts[i][1] <= shade_clip_rect[3];
  if (!inside) {
    n = clip_to_viewport(pts, n);
    // Clipped corners lie on the rectangle but for rounding, which corners
    // of huge size make large; corners that overflowed are no numbers at
    // all. The latter leave nothing to draw, the former are held near the
    // rectangle.
    for (int i = 0; i < n; ++i) {
      if (!std::isfinite(pts[i][0]) || !std::isfinite(pts[i][1])) return;
      pts[i][0] = std::clamp(pts[i][0], shade_clip_rect[0] - 2.0, shade_clip_rect[2] + 2.0);
      pts[i][1] = std::clamp(pts[i][1], shade_clip_rect[1] - 2.0, shade_clip_rect[3] + 2.0);
    }
  }
  if (n == 0) return;
  f.n = n;
  f.inside = inside;
  f.depth = depth;
  f.face = static_cast<unsigned char>(face & mask);
  f.edge = static_cast<unsigned char>(edge & mask);
  f.ymin = INT32_MAX;
  f.ymax = INT32_MIN;
  for (int i = 0; i < n; ++i) {
    const int x = static_cast<int>(pts[i][0]), y = static_cast<int>(pts[i][1]);
    f.x[i] = static_cast<int16_t>(x);
    f.y[i] = static_cast<int16_t>(y);
    f.ymin = std::min(f.ymin, y);
    f.ymax = std::max(f.ymax, y);
  }
}

// The framebuffer while polygons are drawn (graphics_pixels_to_draw).
static unsigned char* shade_pixels = nullptr;

// How an edge pixel is drawn: the polygon lies within the clip rectangle
// and in one strip the thread owns (OWNED_INSIDE); it lies in owned strips
// but was clipped (OWNED_CLIPPED); or it crosses strips, so each row is
// checked for its owner as well (SHARED).
enum PlotKind { OWNED_INSIDE, OWNED_CLIPPED, SHARED };

static inline bool owns_row(const SHADE_SPANS& s, int y) {
  return ((y - shade_clip_rect[1]) >> STRIP_SHIFT) % s.workers == s.worker;
}

// One edge pixel: widens its row's span and sets it where nearer. Inside
// the clip rectangle the pixel is worked out without jumps (the outcome of
// each test is a toss-up from one pixel to the next).
template <PlotKind Kind>
[[gnu::always_inline]] static inline void plot_shaded(SHADE_SPANS& s, int x, int y, float depth,
                                                      unsigned char colour) {
  const size_t at = static_cast<size_t>(x) + static_cast<size_t>(buffer_maxx + 1) * static_cast<size_t>(y);
  if (Kind == OWNED_INSIDE) {
    s.min_x[y] = std::min(s.min_x[y], x);
    s.max_x[y] = std::max(s.max_x[y], x);
    const float old = depth_buffer[at];
    const bool nearer = depth < old;
    depth_buffer[at] = nearer ? depth : old;
    shade_pixels[at] = nearer ? colour : shade_pixels[at];
    return;
  }
  if (y < shade_clip_rect[1] || y > shade_clip_rect[3]) return;
  if (Kind == SHARED && !owns_row(s, y)) return;
  if (y < s.lo) s.lo = y;
  if (y > s.hi) s.hi = y;
  if (x < shade_clip_rect[0]) {
    if (s.min_x[y] > shade_clip_rect[0]) s.min_x[y] = shade_clip_rect[0];
    return;
  }
  if (x > shade_clip_rect[2]) {
    if (s.max_x[y] < shade_clip_rect[2]) s.max_x[y] = shade_clip_rect[2];
    return;
  }
  if (x < s.min_x[y]) s.min_x[y] = x;
  if (x > s.max_x[y]) s.max_x[y] = x;
  if (depth < depth_buffer[at]) {
    depth_buffer[at] = depth;
    shade_pixels[at] = colour;
  }
}

// The edge's pixels from (x1, y1), not including (x2, y2): a walk of
// max(dx, dy) steps along the major axis, the minor one stepping when the
// error term (twice the minor length added a step) passes the major length
// (and then losing twice the major length). Both slopes in one form.
template <PlotKind Kind>
[[gnu::always_inline]] static inline void draw_shaded_edge(SHADE_SPANS& s, int x1, int y1, int x2, int y2,
                                                           float depth, unsigned char colour) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 - x1 < 0 ? -1 : 1, sy = y2 - y1 < 0 ? -1 : 1;
  const bool x_major = dy < dx;
  const int major = x_major ? dx : dy, minor = x_major ? dy : dx;
  const int major_x = x_major ? sx : 0, major_y = x_major ? 0 : sy;
  const int minor_x = x_major ? 0 : sx, minor_y = x_major ? sy : 0;
  int x = x1, y = y1, e = 0;
  for (int k = 0; k < major; ++k) {
    plot_shaded<Kind>(s, x, y, depth, colour);
    e += 2 * minor;
    x += major_x;
    y += major_y;
    const bool step = e > major;
    x += step ? minor_x : 0;
    y += step ? minor_y : 0;
    e -= step ? 2 * major : 0;
  }
}

// The closed outline of the facet.
template <PlotKind Kind>
static void draw_shaded_outline(SHADE_SPANS& s, const SHADE_FACET& f) {
  const int n = f.n;
  for (int i = 1; i < n; ++i) draw_shaded_edge<Kind>(s, f.x[i - 1], f.y[i - 1], f.x[i], f.y[i], f.depth, f.edge);
  draw_shaded_edge<Kind>(s, f.x[n - 1], f.y[n - 1], f.x[0], f.y[0], f.depth, f.edge);
}

// Every row's span empty (only the last polygon's rows hold one).
static void empty_spans(SHADE_SPANS& s) {
  for (int y = s.lo; y <= s.hi; ++y) {
    s.max_x[y] = -1;
    s.min_x[y] = buffer_maxx + 1;
  }
  s.lo = buffer_maxy + 1;
  s.hi = -1;
}

// The facet's outline in its edge colour, then the pixels between each
// row's first and last in its face colour, where nearer: the rows s owns.
static void draw_facet(SHADE_SPANS& s, const SHADE_FACET& f) {
  if (f.n == 0) return;
  PlotKind kind = f.inside ? OWNED_INSIDE : OWNED_CLIPPED;
  if (s.workers > 1) {
    const int top = shade_clip_rect[1];
    const int first = (std::max(f.ymin, top) - top) >> STRIP_SHIFT;
    const int last = (std::max(f.ymax, top) - top) >> STRIP_SHIFT;
    if (first == last) {
      if (first % s.workers != s.worker) return;
    } else {
      // The first strip at or after `first` this thread owns.
      const int mine = first + ((s.worker - first % s.workers) + s.workers) % s.workers;
      if (mine > last) return;
      kind = SHARED;
    }
  }
  empty_spans(s);
  switch (kind) {
    case OWNED_INSIDE:
      // The rows of the edges are those between the corners' rows.
      s.lo = f.ymin;
      s.hi = f.ymax;
      draw_shaded_outline<OWNED_INSIDE>(s, f);
      break;
    case OWNED_CLIPPED:
      draw_shaded_outline<OWNED_CLIPPED>(s, f);
      break;
    case SHARED:
      draw_shaded_outline<SHARED>(s, f);
      break;
  }
  // Rows outside lo..hi hold no span, nor do rows another thread owns.
  const float depth = f.depth;
  const unsigned char face = f.face;
  for (int y = s.lo; y <= s.hi; ++y) {
    if (s.max_x[y] == -1) continue;
    const size_t row = static_cast<size_t>(buffer_maxx + 1) * static_cast<size_t>(y);
    float* d = depth_buffer + row;
    unsigned char* p = shade_pixels + row;
    const int last = s.max_x[y];
    for (int x = s.min_x[y] + 1; x <= last; ++x) {
      // Without a jump: whether the facet is nearer is a toss-up.
      const float old = d[x];
      const bool nearer = depth < old;
      d[x] = nearer ? depth : old;
      p[x] = nearer ? face : p[x];
    }
  }
}

// The spans of the program's own thread, in row_min_x and row_max_x.
static SHADE_SPANS own_spans = {nullptr, nullptr, 0, -1, 0, 1};

// Every row empty, as the buffers are made (or gone).
static void forget_own_spans() {
  own_spans.min_x = row_min_x;
  own_spans.max_x = row_max_x;
  own_spans.lo = 0;
  own_spans.hi = -1;
}

static void count_shade_progress() {
  shade_progress_count += 1;
  if (shade_progress_count > 10) {
    show_progress(".");
    shade_progress_count = 0;
  }
}

// The facets of a walk wait in a batch while the walk goes on into a
// second one. Helper threads make each handed batch ready, a share of its
// facets each, then each draws every facet in turn into the rows it owns:
// each pixel sees the facets in the walk's order, so the picture is the one
// drawn facet by facet. The helpers touch only the viewport's pixels and
// depths; the walk draws nothing there meanwhile, and every batch is drawn
// before the walk ends.
namespace {

struct SHADE_INPUT {
  VEC3 corner[4];
  int n;
  int layer;
};

// A batch and, for each share of making it ready and each helper, the
// facets of that share the helper draws, in order: the facets of share 0
// come before those of share 1 in the walk, and so on.
struct SHADE_BATCH {
  std::vector<SHADE_INPUT> input;
  std::vector<SHADE_FACET> facets;
  int count = 0;
  std::vector<int32_t> drawn_by;        // share s, helper h: from (s * helpers + h) * share_room
  std::vector<int32_t> drawn_by_count;  // share s, helper h: at s * helpers + h
  size_t share_room = 0;
  // Facets 0 .. ready - 1 the walk made ready itself while it waited for
  // the helpers, listed for helper h from h * SHADE_BATCH_SIZE, walk_counts[h]
  // of them; the helpers' shares split the rest.
  int ready = 0;
  std::vector<int32_t> walk_lists;
  std::vector<int32_t> walk_counts;
};

// Large: the helpers meet three times a batch, and a meeting costs the most
// where a thread must be woken.
constexpr int SHADE_BATCH_SIZE = 32768;

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// How long a wait spins before it sleeps. Spinning pays while every thread
// of the shading has a core of its own: the waits are short, and a thread
// woken from sleep may take long to run again. Where the threads outnumber
// the cores, or once a meeting of the helpers has found one of them not
// running, the waits sleep at once for the rest of the shading.
constexpr int SHADE_SPINS = 20000;
std::atomic<int> spin_limit{SHADE_SPINS};

// Waits until value differs from old: a while spinning, then asleep. True
// when the spin was not enough.
template <typename T>
bool wait_for_change(const std::atomic<T>& value, T old) {
  const int spins = spin_limit.load(std::memory_order_relaxed);
  for (int spun = 0; spun < spins; ++spun) {
    if (value.load(std::memory_order_acquire) != old) return false;
    spin_pause();
  }
  if (value.load(std::memory_order_acquire) != old) return false;
  do value.wait(old, std::memory_order_acquire);
  while (value.load(std::memory_order_acquire) == old);
  return true;
}

// The helpers meet here between making a batch ready and drawing it.
class SHADE_BARRIER {
 public:
  explicit SHADE_BARRIER(int count) : count_(count) {}
  void arrive_and_wait() {
    const unsigned phase = phase_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) {
      arrived_.store(0, std::memory_order_relaxed);
      phase_.store(phase + 1, std::memory_order_release);
      phase_.notify_all();
      return;
    }
    // The helpers have the same work to do: a long wait here means that
    // one of them was not running.
    if (wait_for_change(phase_, phase)) spin_limit.store(0, std::memory_order_relaxed);
  }

 private:
  const int count_;
  std::atomic<int> arrived_{0};
  std::atomic<unsigned> phase_{0};
};

}  // namespace

int32_t shade_thread_limit = 0;

static SHADE_BATCH batches[2];
static int filling = 0;            // the batch the walk fills
static bool batching = false;      // the batches are made
static SHADE_INPUT last_input;     // the last facet handed to be drawn
static bool have_last_input = false;

static std::vector<std::thread> shade_helpers;
static int helper_count = 0;
static std::unique_ptr<SHADE_BARRIER> helper_sync;
static std::vector<SHADE_SPANS> helper_spans;
static std::vector<int32_t> helper_rows;
static std::atomic<unsigned> handed_generation{0};  // one more for each batch handed over
static std::atomic<int> helpers_done{0};
static bool batch_in_flight = false;
static const SHADE_BATCH* handed = nullptr;
static unsigned char handed_mask = 0;
static Graph_Win handed_view;  // the view as the walk had it when the batch was handed over
static bool helpers_stopping = false;

// The records and facets a few facets on asked for early: they were last
// touched on other cores, and a load or store that waits for each line in
// turn would stall the thread for most of its time.
static constexpr int PREFETCH_DISTANCE = 8;
// Every cache line of one record, to read or, when Write, to write.
template <int Write, typename T>
static inline void prefetch_record(const T& record) {
  const auto* p = reinterpret_cast<const char*>(&record);
  for (size_t at = 0; at < sizeof(T); at += 64) __builtin_prefetch(p + at, Write);
  __builtin_prefetch(p + sizeof(T) - 1, Write);
}
static inline void prefetch_ahead(const SHADE_BATCH& b, int i, int to) {
  if (i + PREFETCH_DISTANCE >= to) return;
  prefetch_record<0>(b.input[static_cast<size_t>(i + PREFETCH_DISTANCE)]);
  prefetch_record<1>(b.facets[static_cast<size_t>(i + PREFETCH_DISTANCE)]);
}

// Facets from .. to - 1 of the batch made ready in view (projection writes
// into the view it is given). With more than one helper (workers), each is
// listed for the helpers that own its rows: for helper h at lists + h *
// room, after counts[h] facets already there.
static void prepare_facets(SHADE_BATCH& b, Graph_Win& view, unsigned char mask, int from, int to, int workers,
                           int32_t* lists, size_t room, int32_t* counts) {
  VEC3 v[8];  // the camera-space corners
  double pts[MAX_SHADE_CORNERS][2];
  const int top = shade_clip_rect[1];
  const SHADE_PROJECTION proj = shade_projection_of(view);
  for (int i = from; i < to; ++i) {
    prefetch_ahead(b, i, to);
    const SHADE_INPUT& in = b.input[static_cast<size_t>(i)];
    SHADE_FACET& f = b.facets[static_cast<size_t>(i)];
    prepare_facet(view, proj, in.corner, v, in.n, in.layer, mask, pts, f);
    if (workers == 1 || f.n == 0) continue;
    const int first = (std::max(f.ymin, top) - top) >> STRIP_SHIFT;
    const int last = std::min((std::max(f.ymax, top) - top) >> STRIP_SHIFT, first + workers - 1);
    for (int strip = first; strip <= last; ++strip) {
      const int h = strip % workers;
      lists[static_cast<size_t>(h) * room + static_cast<size_t>(counts[h]++)] = i;
    }
  }
}

// A helper's share of making the batch ready: a slice of the facets the
// walk left, in a copy of the view.
static void prepare_batch_share(SHADE_BATCH& b, const Graph_Win& seen_in, unsigned char mask, int share,
                                int shares) {
  Graph_Win view = seen_in;
  const long left = b.count - b.ready;
  const int from = b.ready + static_cast<int>(left * share / shares);
  const int to = b.ready + static_cast<int>(left * (share + 1) / shares);
  int32_t* lists = shares > 1 ? b.drawn_by.data() + static_cast<size_t>(share) * shares * b.share_room : nullptr;
  // Counted here and stored at the end: the shares' counts lie side by side,
  // and a line written by several threads for every facet would go back and
  // forth between their cores.
  std::vector<int32_t> counted(static_cast<size_t>(shares), 0);
  prepare_facets(b, view, mask, from, to, shares, lists, b.share_room, counted.data());
  if (lists) std::copy(counted.begin(), counted.end(), b.drawn_by_count.begin() + static_cast<ptrdiff_t>(share) * shares);
}

// The listed facets drawn in turn, each asked for a few facets early (made
// ready on other cores).
static void draw_listed(SHADE_SPANS& s, const SHADE_BATCH& b, const int32_t* list, int count) {
  for (int k = 0; k < count; ++k) {
    if (k + PREFETCH_DISTANCE < count) prefetch_record<0>(b.facets[static_cast<size_t>(list[k + PREFETCH_DISTANCE])]);
    draw_facet(s, b.facets[static_cast<size_t>(list[k])]);
  }
}

static void draw_batch(const SHADE_BATCH& b, SHADE_SPANS& spans) {
  SHADE_SPANS s = spans;  // in this thread's own cache lines while it draws
  if (s.workers == 1) {
    for (int i = 0; i < b.count; ++i) draw_facet(s, b.facets[static_cast<size_t>(i)]);
  } else {
    // The facets the walk made ready come first.
    const int32_t* const walk_list = b.walk_lists.data() + static_cast<size_t>(s.worker) * SHADE_BATCH_SIZE;
    draw_listed(s, b, walk_list, b.walk_counts[static_cast<size_t>(s.worker)]);
    for (int share = 0; share < s.workers; ++share) {
      const size_t at = static_cast<size_t>(share) * s.workers + s.worker;
      draw_listed(s, b, b.drawn_by.data() + at * b.share_room, b.drawn_by_count[at]);
    }
  }
  spans = s;
}

static void shade_helper(int worker, unsigned seen) {
  for (;;) {
    wait_for_change(handed_generation, seen);
    seen = handed_generation.load(std::memory_order_acquire);
    if (helpers_stopping) return;
    SHADE_BATCH& b = *const_cast<SHADE_BATCH*>(handed);
    prepare_batch_share(b, handed_view, handed_mask, worker, helper_count);
    helper_sync->arrive_and_wait();
    draw_batch(b, helper_spans[static_cast<size_t>(worker)]);
    helpers_done.fetch_add(1, std::memory_order_acq_rel);
    helpers_done.notify_one();
  }
}

// Until the helpers have drawn the batch handed to them.
static void wait_for_helpers() {
  if (!batch_in_flight) return;
  for (int done = helpers_done.load(std::memory_order_acquire); done < helper_count;
       done = helpers_done.load(std::memory_order_acquire))
    wait_for_change(helpers_done, done);
  batch_in_flight = false;
}

static void stop_shade_helpers() {
  wait_for_helpers();
  if (!shade_helpers.empty()) {
    helpers_stopping = true;
    handed_generation.fetch_add(1, std::memory_order_acq_rel);
    handed_generation.notify_all();
    for (std::thread& t : shade_helpers) t.join();
  }
  shade_helpers.clear();
  helper_count = 0;
  helper_sync.reset();
  helper_spans.clear();
  helper_rows.clear();
  helpers_stopping = false;
  handed = nullptr;
  for (SHADE_BATCH& b : batches) {
    b.drawn_by = {};
    b.drawn_by_count = {};
    b.walk_lists = {};
    b.walk_counts = {};
  }
}

int shade_helpers_wanted() {
  if (shade_thread_limit > 0) return shade_thread_limit;
  // The walk keeps one CPU busy; the helpers take the others.
  return std::min(usable_cpu_count() - 1, 8);
}

static void start_shade_helpers() {
  const int want = shade_helpers_wanted();
  if (want < 1) return;
  spin_limit.store(want + 1 > usable_cpu_count() ? 0 : SHADE_SPINS, std::memory_order_relaxed);
  const size_t rows = static_cast<size_t>(buffer_maxy + 1);
  try {
    helper_rows.resize(static_cast<size_t>(want) * 2 * rows);
    helper_spans.resize(static_cast<size_t>(want));
    helper_sync = std::make_unique<SHADE_BARRIER>(want);
    for (SHADE_BATCH& b : batches) {
      b.share_room = static_cast<size_t>(SHADE_BATCH_SIZE / want + 1);
      b.drawn_by.resize(static_cast<size_t>(want) * want * b.share_room);
      b.drawn_by_count.resize(static_cast<size_t>(want) * want);
      b.walk_lists.resize(static_cast<size_t>(want) * SHADE_BATCH_SIZE);
      b.walk_counts.assign(static_cast<size_t>(want), 0);
    }
  } catch (const std::bad_alloc&) {
    stop_shade_helpers();
    return;
  }
  for (int w = 0; w < want; ++w) {
    SHADE_SPANS& s = helper_spans[static_cast<size_t>(w)];
    s.min_x = helper_rows.data() + static_cast<size_t>(w) * 2 * rows;
    s.max_x = s.min_x + rows;
    for (size_t y = 0; y < rows; ++y) {
      s.min_x[y] = buffer_maxx + 1;
      s.max_x[y] = -1;
    }
    s.lo = buffer_maxy + 1;
    s.hi = -1;
    s.worker = w;
    s.workers = want;
  }
  helper_count = want;
  for (int w = 0; w < want; ++w) {
    try {
      shade_helpers.emplace_back(shade_helper, w, handed_generation.load());
    } catch (const std::system_error&) {
      // Too few helpers would leave strips undrawn: draw without them.
      stop_shade_helpers();
      return;
    }
  }
}

// Makes the batches and the helper threads; false when memory is short.
static bool start_batching() {
  if (batching) return true;
  try {
    for (SHADE_BATCH& b : batches) {
      b.input.resize(SHADE_BATCH_SIZE);
      b.facets.resize(SHADE_BATCH_SIZE);
      b.count = 0;
    }
  } catch (const std::bad_alloc&) {
    for (SHADE_BATCH& b : batches) {
      b.input = {};
      b.facets = {};
    }
    return false;
  }
  batching = true;
  filling = 0;
  start_shade_helpers();
  return true;
}

// The batch being filled, handed over to be drawn (or drawn here when there
// are no helpers); the walk goes on into the other one.
static void hand_over_batch() {
  SHADE_BATCH& b = batches[filling];
  if (b.count == 0) return;
  const unsigned char mask = static_cast<unsigned char>(getmaxcolor());
  b.ready = 0;
  if (!shade_helpers.empty()) {
    // While the helpers draw the batch before, the walk makes this one
    // ready, a run of facets at a time, until they are done.
    std::fill(b.walk_counts.begin(), b.walk_counts.end(), 0);
    Graph_Win view = current_view;
    while (batch_in_flight && b.ready < b.count && helpers_done.load(std::memory_order_acquire) < helper_count) {
      const int to = std::min(b.count, b.ready + 256);
      prepare_facets(b, view, mask, b.ready, to, helper_count, b.walk_lists.data(), SHADE_BATCH_SIZE,
                     b.walk_counts.data());
      b.ready = to;
    }
  }
  wait_for_helpers();
  last_input = b.input[static_cast<size_t>(b.count - 1)];
  have_last_input = true;
  shade_pixels = graphics_pixels_to_draw();
  if (!shade_pixels) {
    b.count = 0;
    return;
  }
  if (shade_helpers.empty()) {
    prepare_batch_share(b, current_view, mask, 0, 1);
    draw_batch(b, own_spans);
    b.count = 0;
    return;
  }
  handed = &b;
  handed_mask = mask;
  handed_view = current_view;
  helpers_done.store(0, std::memory_order_relaxed);
  batch_in_flight = true;
  handed_generation.fetch_add(1, std::memory_order_acq_rel);
  handed_generation.notify_all();
  filling ^= 1;
  batches[filling].count = 0;
}

void finish_shade_batch() {
  if (!batching) return;
  hand_over_batch();
  wait_for_helpers();
  if (!have_last_input) return;
  // The view and the corner buffers as drawing the last facet alone leaves them.
  have_last_input = false;
  for (int k = 0; k < last_input.n; ++k) shade_vertices[k] = last_input.corner[k];
  SHADE_FACET f;
  prepare_facet(current_view, shade_projection_of(current_view), shade_vertices, shade_vertices, last_input.n,
                last_input.layer, static_cast<unsigned char>(getmaxcolor()), shade_screen_points, f);
}

static void stop_batching() {
  finish_shade_batch();
  stop_shade_helpers();
  for (SHADE_BATCH& b : batches) {
    b.input = {};
    b.facets = {};
    b.count = 0;
  }
  batching = false;
}

static void queue_shade_polygon(const VEC3* corners, int n) {
  if (!shading_active) return;
  if (!start_batching()) {
    for (int k = 0; k < n; ++k) shade_vertices[k] = corners[k];
    shade_polygon(n);
    return;
  }
  count_shade_progress();
  SHADE_BATCH& b = batches[filling];
  SHADE_INPUT& in = b.input[static_cast<size_t>(b.count++)];
  for (int k = 0; k < n; ++k) in.corner[k] = corners[k];
  in.n = n;
  in.layer = layer_draw_color;
  if (b.count == SHADE_BATCH_SIZE) hand_over_batch();
}

int shade_polygon(int n) {
  if (!shading_active || n < 3 || n > 8) return 0;
  // Facets waiting in a batch come first.
  if (batching) {
    hand_over_batch();
    wait_for_helpers();
  }
  empty_spans(own_spans);
  count_shade_progress();
  SHADE_FACET f;
  prepare_facet(current_view, shade_projection_of(current_view), shade_vertices, shade_vertices, n,
                layer_draw_color, static_cast<unsigned char>(getmaxcolor()), shade_screen_points, f);
  int drawn = 0;
  if (f.n > 0) shade_pixels = graphics_pixels_to_draw();
  if (f.n > 0 && shade_pixels) {
    draw_facet(own_spans, f);
    drawn = 1;
  }
  return drawn;
}

int shade_quad(VEC3 p1, VEC3 p2, VEC3 p3, VEC3 p4) {
  if (!shading_active) return 0;
  shade_vertices[0] = p1;
  shade_vertices[1] = p2;
  shade_vertices[2] = p3;
  shade_vertices[3] = p4;
  shade_polygon(4);
  return 1;
}

int shade_triangle(VEC3 p1, VEC3 p2, VEC3 p3) {
  if (!shading_active) return 0;
  shade_vertices[0] = p1;
  shade_vertices[1] = p2;
  shade_vertices[2] = p3;
  shade_polygon(3);
  return 1;
}

// A colour question: a typed number (read like atol) replaces the value, an
// empty answer keeps it. 0 when cancelled.
static int ask_shade_color(const char* format, int32_t& value) {
  set_input_choices(nullptr, 1, 0);
  set_input_mode(5);
  if (!prompt_input(format_prompt(format, static_cast<int>(value)))) return 0;
  if (input_result == -3) value = input_int_value();
  return 1;
}

static int ask_shade_options() {
  set_input_choices("0,1,2,3", 0, 0);
  set_input_mode(1);
  if (!prompt_input(format_prompt("\nSHADE> Select a Shade Type <0,1,2,3>? <%d>: ", static_cast<int>(shade_type))))
    return 0;
  if (input_result >= 1 && input_result <= 4) shade_type = input_result - 1;
  switch (shade_type) {
    case 0:
      set_input_choices("L,E", 0, 0);
      set_input_mode(1);
      if (!prompt_input(format_prompt("\nSHADE> Use Layer or Edge Color <%s>: ", shade_edges_edge_color == 1 ? "E" : "L")))
        return 0;
      if (input_result == 1) {
        shade_edges_edge_color = 0;
      } else if (input_result != -1) {
        shade_edges_edge_color = 1;
        show_message("\nFaces in shade color, and edges in Edge color!");
        if (!ask_shade_color("\nSHADE> Set Edge_Color <%d>: ", edge_color)) return 0;
      }
      return 1;
    case 1:
      show_message("\nLayer color shading!");
      return 1;
    case 2:
      show_message("\nFaces in Face_Color, and edges in Layer color!");
      return ask_shade_color("\nSHADE> Set Face_Color <%d>: ", face_color);
    case 3:
      show_message("\nFaces in Layer color, and edges in Edge color!");
      return ask_shade_color("\nSHADE> Set Edge_Color <%d>: ", edge_color);
    default:
      return 1;
  }
}

int cmd_shade() {
  pending_command = 0;
  set_input_choices("Y,N", 0, 0);
  set_input_mode(1);
  if (!prompt_input("\nSHADE> Use Default Shade options <Yes,No>? <Y>:")) return 0;
  if (input_result == 2 && !ask_shade_options()) return 0;
  shade_spare = 0;
  if ((shade_type == 0 || shade_type == 1) && getmaxcolor() <= 16) {
    show_message("\nCurrent Shade type NOT supported for 16 color modes!");
    return 1;
  }
  show_message("\nInitializing Shade-> ");
  if (!init_shade_buffers()) {
    show_message("Not enouph Memory");
    return 0;
  }
  show_message("Success");
  show_message("\nProccessing Triangles");
  visit_mode = VISIT_SHADE;
  redraw_viewport();
  visit_mode = VISIT_DRAW;
  free_shade_buffers();
  show_message("\n");
  return 1;
}

static int shade_sink_triangle(const VEC3& a, const VEC3& b, const VEC3& c) {
  const VEC3 corners[3] = {a, b, c};
  queue_shade_polygon(corners, 3);
  return 0;
}

static int shade_sink_quad(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d) {
  const VEC3 corners[4] = {a, b, c, d};
  queue_shade_polygon(corners, 4);
  return 0;
}

const GEOMETRY_SINK shade_sink = {.triangle = shade_sink_triangle, .quad = shade_sink_quad};
