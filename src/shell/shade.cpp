// SHADE: one redraw of the current viewport in the shade visit mode, every
// facet filled in one colour with a depth test over the whole screen.
#include "shell/shade.h"
#include "model/geometry_sink.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/visitors.h"
#include "platform/graphics.h"
#include "shell/command_loop.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/message.h"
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
// Rows whose spans the last polygon set (empty when lo > hi): only these
// need emptying before the next one.
static int spans_lo = 0, spans_hi = -1;

void free_shade_buffers() {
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
  spans_lo = 0;
  spans_hi = -1;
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

int shade_color_index(const VEC3& n, int layer_color) {
  int band = layer_color;
  if (band == 0) band = 15;
  else if (band > 15) band /= 16;
  const double d = n.x * current_view.UP.x + n.y * current_view.UP.y + n.z * current_view.UP.z;
  int shade = static_cast<int>(d * 7.5 + 7.75);
  // A normal is a unit vector, but UP need not be: keep within the ramp.
  if (shade < 0) shade = 0;
  if (shade > 15) shade = 15;
  return shade + 16 * band;
}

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

// Face and edge colours of the polygon in shade_vertices.
static void shade_colors(int& face, int& edge) {
  const int layer = layer_draw_color;
  switch (shade_type) {
    case 0:
    case 1: {
      const VEC3& p0 = shade_vertices[0];
      VEC3 n1 = cross(difference(shade_vertices[1], p0), difference(shade_vertices[2], p0));
      if (current_view.VIEW == VIEW_3D) {
        if (view_dot(n1, difference(current_view.CAM, p0)) < 0) n1 = VEC3{-n1.x, -n1.y, -n1.z};
        normalize_shade_normal(n1);
        face = shade_color_index(n1, layer);
      } else {
        // N2 normalised is exactly N1 normalised, negated.
        normalize_shade_normal(n1);
        const VEC3 n2{-n1.x, -n1.y, -n1.z};
        face = view_dot(n1, current_view.depth_axis) >= 0 ? shade_color_index(n1, layer)
                                                          : shade_color_index(n2, layer);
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

static int clip_to_viewport(int n) {
  double(*pts)[2] = shade_screen_points;
  n = clip_edge(pts, n, 1, shade_clip_rect[1], true);
  n = clip_edge(pts, n, 1, shade_clip_rect[3], false);
  n = clip_edge(pts, n, 0, shade_clip_rect[0], true);
  n = clip_edge(pts, n, 0, shade_clip_rect[2], false);
  return n;
}

// The framebuffer while a polygon is drawn (graphics_pixels_to_draw).
static unsigned char* shade_pixels = nullptr;

// One edge pixel: widens its row's span and sets it where nearer. Inside:
// the polygon lies within the clip rectangle, so the pixel does too, and
// the pixel is worked out without jumps (the outcome of each test is a
// toss-up from one pixel to the next).
template <bool Inside>
[[gnu::always_inline]] static inline void plot_shaded(int x, int y, float depth, unsigned char colour) {
  const size_t at = static_cast<size_t>(x) + static_cast<size_t>(buffer_maxx + 1) * static_cast<size_t>(y);
  if (Inside) {
    row_min_x[y] = std::min(row_min_x[y], x);
    row_max_x[y] = std::max(row_max_x[y], x);
    const float old = depth_buffer[at];
    const bool nearer = depth < old;
    depth_buffer[at] = nearer ? depth : old;
    shade_pixels[at] = nearer ? colour : shade_pixels[at];
    return;
  }
  if (y < shade_clip_rect[1] || y > shade_clip_rect[3]) return;
  if (y < spans_lo) spans_lo = y;
  if (y > spans_hi) spans_hi = y;
  if (x < shade_clip_rect[0]) {
    if (row_min_x[y] > shade_clip_rect[0]) row_min_x[y] = shade_clip_rect[0];
    return;
  }
  if (x > shade_clip_rect[2]) {
    if (row_max_x[y] < shade_clip_rect[2]) row_max_x[y] = shade_clip_rect[2];
    return;
  }
  if (x < row_min_x[y]) row_min_x[y] = x;
  if (x > row_max_x[y]) row_max_x[y] = x;
  if (depth < depth_buffer[at]) {
    depth_buffer[at] = depth;
    shade_pixels[at] = colour;
  }
}

// The edge's pixels from (x1, y1), not including (x2, y2): a walk of
// max(dx, dy) steps along the major axis, the minor one stepping when the
// error term (twice the minor length added a step) passes the major length
// (and then losing twice the major length). Both slopes in one form.
template <bool Inside>
[[gnu::always_inline]] static inline void draw_shaded_edge(int x1, int y1, int x2, int y2, float depth,
                                                           unsigned char colour) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 - x1 < 0 ? -1 : 1, sy = y2 - y1 < 0 ? -1 : 1;
  const bool x_major = dy < dx;
  const int major = x_major ? dx : dy, minor = x_major ? dy : dx;
  const int major_x = x_major ? sx : 0, major_y = x_major ? 0 : sy;
  const int minor_x = x_major ? 0 : sx, minor_y = x_major ? sy : 0;
  int x = x1, y = y1, e = 0;
  for (int k = 0; k < major; ++k) {
    plot_shaded<Inside>(x, y, depth, colour);
    e += 2 * minor;
    x += major_x;
    y += major_y;
    const bool step = e > major;
    x += step ? minor_x : 0;
    y += step ? minor_y : 0;
    e -= step ? 2 * major : 0;
  }
}

// The closed outline of the n screen points.
template <bool Inside>
static void draw_shaded_outline(int n, unsigned char colour, float depth) {
  int x[MAX_SHADE_CORNERS], y[MAX_SHADE_CORNERS];
  for (int i = 0; i < n; ++i) {
    x[i] = static_cast<int>(shade_screen_points[i][0]);
    y[i] = static_cast<int>(shade_screen_points[i][1]);
  }
  for (int i = 1; i < n; ++i) draw_shaded_edge<Inside>(x[i - 1], y[i - 1], x[i], y[i], depth, colour);
  draw_shaded_edge<Inside>(x[n - 1], y[n - 1], x[0], y[0], depth, colour);
}

// Each corner replaced by its camera-space point (3D view), as project_point
// gives it, and the view left as project_point leaves it after the last.
static void project_to_camera_space(int n) {
  const double pf = usable_perspective_factor(current_view);
  if (pf == 0.0) {
    for (int i = 0; i < n; ++i) {
      project_point(current_view, shade_vertices[i]);
      shade_vertices[i] = current_view.camera_space_point;
    }
    return;
  }
  const CAMERA_MATRIX& m = view_camera(current_view);
  for (int i = 0; i < n; ++i) shade_vertices[i] = camera_space_of(m, pf, shade_vertices[i]);
  current_view.last_screen_x = current_view.centre_x;
  current_view.last_screen_y = current_view.centre_y;
  current_view.camera_space_point = shade_vertices[n - 1];
}

// The corners' screen points in the other views, as project_point gives them.
static void project_to_screen(int n) {
  if (current_view.VIEW == VIEW_SCREEN) {
    for (int i = 0; i < n; ++i) {
      project_point(current_view, shade_vertices[i]);
      shade_screen_points[i][0] = current_view.last_screen_x;
      shade_screen_points[i][1] = current_view.last_screen_y;
    }
    return;
  }
  for (int i = 0; i < n; ++i)
    flat_screen_of(current_view, shade_vertices[i], shade_screen_points[i][0], shade_screen_points[i][1]);
  current_view.last_screen_x = shade_screen_points[n - 1][0];
  current_view.last_screen_y = shade_screen_points[n - 1][1];
}

int shade_polygon(int n) {
  if (!shading_active || n < 3 || n > 8) return 0;
  int face = 0, edge = 0;
  shade_colors(face, edge);
  // Every row's span empty (only the last polygon's rows hold one).
  for (int y = spans_lo; y <= spans_hi; ++y) {
    row_max_x[y] = -1;
    row_min_x[y] = buffer_maxx + 1;
  }
  spans_lo = buffer_maxy + 1;
  spans_hi = -1;
  shade_progress_count += 1;
  if (shade_progress_count > 10) {
    show_progress(".");
    shade_progress_count = 0;
  }
  float depth = 0.0f;
  if (current_view.VIEW == VIEW_3D) {
    project_to_camera_space(n);
    n = clip_near(shade_vertices, n);
    if (n == 0) return 0;
    for (int i = 0; i < n; ++i) depth += static_cast<float>(shade_vertices[i].z);
    depth /= static_cast<float>(n);
    const double k = current_view.half_height_px * (static_cast<double>(buffer_maxx + 1) / (buffer_maxy + 1)) /
                     1.3333333;
    const double cx = std::trunc(current_view.centre_x), cy = std::trunc(current_view.centre_y);
    for (int i = 0; i < n; ++i) {
      const VEC3& v = shade_vertices[i];
      shade_screen_points[i][0] = cx - k * (v.x / v.z);
      shade_screen_points[i][1] = cy + current_view.half_height_px * (v.y / v.z);
    }
  } else {
    const VEC3& w = current_view.depth_axis;
    for (int i = 0; i < n; ++i) depth += static_cast<float>(-view_dot(shade_vertices[i], w));
    project_to_screen(n);
    depth /= static_cast<float>(n);
  }
  // A polygon wholly inside the rectangle comes through its clipping unchanged.
  bool inside = true;
  for (int i = 0; i < n && inside; ++i)
    inside = shade_screen_points[i][0] >= shade_clip_rect[0] && shade_screen_points[i][0] <= shade_clip_rect[2] &&
             shade_screen_points[i][1] >= shade_clip_rect[1] && shade_screen_points[i][1] <= shade_clip_rect[3];
  if (!inside) n = clip_to_viewport(n);
  if (n == 0) return 0;
  shade_pixels = graphics_pixels_to_draw();
  if (!shade_pixels) return 0;
  const unsigned char mask = static_cast<unsigned char>(getmaxcolor());
  const unsigned char edge_pixel = static_cast<unsigned char>(edge & mask);
  const unsigned char face_pixel = static_cast<unsigned char>(face & mask);
  if (inside) {
    // The rows of the edges are those between the corners' rows.
    for (int i = 0; i < n; ++i) {
      const int y = static_cast<int>(shade_screen_points[i][1]);
      if (y < spans_lo) spans_lo = y;
      if (y > spans_hi) spans_hi = y;
    }
    draw_shaded_outline<true>(n, edge_pixel, depth);
  } else {
    draw_shaded_outline<false>(n, edge_pixel, depth);
  }
  // Rows outside spans_lo..spans_hi hold no span.
  for (int y = spans_lo; y <= spans_hi; ++y) {
    if (row_max_x[y] == -1) continue;
    const size_t row = static_cast<size_t>(buffer_maxx + 1) * static_cast<size_t>(y);
    float* d = depth_buffer + row;
    unsigned char* p = shade_pixels + row;
    const int last = row_max_x[y];
    for (int x = row_min_x[y] + 1; x <= last; ++x) {
      // Without a jump: whether the facet is nearer is a toss-up.
      const float old = d[x];
      const bool nearer = depth < old;
      d[x] = nearer ? depth : old;
      p[x] = nearer ? face_pixel : p[x];
    }
  }
  return 1;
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
  shade_triangle(a, b, c);
  return 0;
}

static int shade_sink_quad(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d) {
  shade_quad(a, b, c, d);
  return 0;
}

const GEOMETRY_SINK shade_sink = {.triangle = shade_sink_triangle, .quad = shade_sink_quad};
