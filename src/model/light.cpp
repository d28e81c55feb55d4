// Lights: record, creation, the visitor (the symbol on the screen; the
// light_source body goes to the scene sink) and the edit handler.
#include "model/light.h"
#include "model/edit_walk.h"
#include "model/geometry_sink.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/layers.h"
#include "model/visitors.h"
#include "core/byte_codec.h"
#include "model/view.h"

// ---- record ------------------------------------------------------------------

void light_record_to_bytes(const LIGHT_RECORD& r, unsigned char out[LIGHT_RECORD_BYTES]) {
  std::memset(out, 0, LIGHT_RECORD_BYTES);
  out[0] = r.flags;
  put_le_vec3(out + 4, r.position);
  put_le_vec3(out + 28, r.color);
  put_le_i32(out + 52, r.symbol_segments);
  put_le_i32(out + 56, r.area_n1);
  put_le_i32(out + 60, r.area_n2);
  put_le_i32(out + 64, r.adaptive);
  put_le_f64(out + 68, r.area_height);
  put_le_f64(out + 76, r.area_width);
  put_le_vec3(out + 84, r.point_at);
  put_le_f64(out + 108, r.radius);
  put_le_f64(out + 116, r.falloff);
  put_le_i32(out + 124, r.tightness);
}

void light_record_from_bytes(const unsigned char in[LIGHT_RECORD_BYTES], LIGHT_RECORD& r) {
  r.flags = in[0];
  r.position = get_le_vec3(in + 4);
  r.color = get_le_vec3(in + 28);
  r.symbol_segments = get_le_i32(in + 52);
  r.area_n1 = get_le_i32(in + 56);
  r.area_n2 = get_le_i32(in + 60);
  r.adaptive = get_le_i32(in + 64);
  r.area_height = get_le_f64(in + 68);
  r.area_width = get_le_f64(in + 76);
  r.point_at = get_le_vec3(in + 84);
  r.radius = get_le_f64(in + 108);
  r.falloff = get_le_f64(in + 116);
  r.tightness = get_le_i32(in + 124);
}

void init_light_record(LIGHT_RECORD& r) {
  r = LIGHT_RECORD{};
  r.flags = 0;
  r.position = VEC3{};
  r.color = VEC3{1.0, 1.0, 1.0};
  r.symbol_segments = 16;
  r.area_n1 = 4;
  r.area_n2 = 4;
  r.adaptive = 1;
  r.area_height = 1.0;
  r.area_width = 1.0;
  r.point_at = VEC3{};
  r.radius = 35.0;
  r.falloff = 40.0;
  r.tightness = 10;
}

OBJ_NODE* create_light_node(const LIGHT_RECORD& r) {
  LIGHT_RECORD* copy = static_cast<LIGHT_RECORD*>(std::malloc(sizeof(LIGHT_RECORD)));
  if (copy == nullptr) return nullptr;
  *copy = r;
  OBJ_NODE* node = add_object_node(copy, OBJ_LIGHT);
  if (node == nullptr) std::free(copy);
  return node;
}

// ---- visitor -----------------------------------------------------------------

// Counts from a dialog or a foreign work file are stored as they are; the
// symbol draws at most this many dots along an axis or rim segments, so that
// a huge count cannot hang the screen.
static const int LIGHT_SYMBOL_MAX = 256;

static int symbol_count(int32_t n) { return n > LIGHT_SYMBOL_MAX ? LIGHT_SYMBOL_MAX : n; }

static const VEC3 POINT_SYMBOL[7] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1},
                                     {1, -1, 1}, {-1, 1, 1}, {-1, -1, 1}};

// Pen moves on the working view; 1 on a pick hit or a drawing stop.
static int draw_segment(const VEC3& a, const VEC3& b) {
  sink_move_to(a);
  return sink_line_to(b) != 0 ? 1 : 0;
}

int visit_point_light(LIGHT_RECORD& r) {
  double s = current_view.AREA / 50.0;
  for (const VEC3& v : POINT_SYMBOL) {
    VEC3 a, b;
    scale_vec3(a, v, s);
    add_to_vec3(a, r.position);
    scale_vec3(b, v, -s);
    add_to_vec3(b, r.position);
    apply_edit_to_point(a);
    apply_edit_to_point(b);
    if (draw_segment(a, b)) return 1;
  }
  return 0;
}

// The turn that takes the local x axis onto d (azimuth a1, elevation a2).
struct LIGHT_TURN {
  double c1, s1, c2, s2;
};

static LIGHT_TURN light_turn(const VEC3& d) {
  double a1 = (d.x == 0.0 && d.y == 0.0) ? 0.0 : std::atan2(d.y, d.x);
  double rho = std::sqrt(d.x * d.x + d.y * d.y);
  double a2 = std::atan2(d.z, rho);
  return LIGHT_TURN{std::cos(a1), std::sin(a1), std::cos(a2), std::sin(a2)};
}

static VEC3 turn(const LIGHT_TURN& t, const VEC3& p) {
  double x1 = p.x * t.c2 - p.z * t.s2;
  double z1 = p.x * t.s2 + p.z * t.c2;
  VEC3 out;
  out.x = x1 * t.c1 - p.y * t.s1;
  out.y = x1 * t.s1 + p.y * t.c1;
  out.z = z1;
  return out;
}

static VEC3 plus(const VEC3& a, const VEC3& b) {
  VEC3 out;
  return add_vec3(out, a, b);
}

static VEC3 lerp(const VEC3& a, const VEC3& b, double t) {
  VEC3 out;
  out.x = a.x + (b.x - a.x) * t;
  out.y = a.y + (b.y - a.y) * t;
  out.z = a.z + (b.z - a.z) * t;
  return out;
}

// The turn from P towards T, and the area's corners before it (the light
// looking along x).
static LIGHT_TURN turn_towards(const VEC3& P, const VEC3& T) {
  VEC3 d;
  subtract_vec3(d, T, P);
  return light_turn(d);
}

static void area_corners(const LIGHT_RECORD& r, VEC3 c[4]) {
  const double w = r.area_width, h = r.area_height;
  c[0] = VEC3{0, -w, -h};
  c[1] = VEC3{0, -w, h};
  c[2] = VEC3{0, w, h};
  c[3] = VEC3{0, w, -h};
}

void light_area_frame(const LIGHT_RECORD& r, VEC3& P, VEC3& T, VEC3 R[4]) {
  P = r.position;
  T = r.point_at;
  apply_edit_to_point(P);
  apply_edit_to_point(T);
  const LIGHT_TURN t = turn_towards(P, T);
  VEC3 c[4];
  area_corners(r, c);
  for (int k = 0; k < 4; ++k) R[k] = turn(t, c[k]);
}

int visit_area_light(LIGHT_RECORD& r) {
  VEC3 P, T, R[4];
  light_area_frame(r, P, T, R);
  if (!(r.flags & LIGHT_SPOT) && draw_segment(P, T)) return 1;
  const LIGHT_TURN t = turn_towards(P, T);
  VEC3 c[4];
  area_corners(r, c);
  sink_move_to(plus(R[0], P));
  for (int k = 1; k <= 4; ++k)
    if (sink_line_to(plus(R[k % 4], P)) != 0) return 1;
  const int n1 = symbol_count(r.area_n1), n2 = symbol_count(r.area_n2);
  for (int i = 0; i < n1; ++i) {
    double ti = n1 == 1 ? 0.5 : static_cast<double>(i) / (n1 - 1);
    VEC3 A = lerp(c[0], c[3], ti);
    VEC3 B = lerp(c[1], c[2], ti);
    for (int j = 0; j < n2; ++j) {
      double u = n2 == 1 ? 0.5 : static_cast<double>(j) / (n2 - 1);
      VEC3 Q = plus(turn(t, lerp(A, B, u)), P);
      if (draw_segment(Q, Q)) return 1;
    }
  }
  return 0;
}

int visit_spot_light(LIGHT_RECORD& r) {
  VEC3 P = r.position, T = r.point_at;
  apply_edit_to_point(P);
  apply_edit_to_point(T);
  if (draw_segment(P, T)) return 1;
  const int segments = symbol_count(r.symbol_segments);
  if (segments <= 0) return 0;
  double delta = 6.283185307179586 / segments;
  VEC3 d;
  subtract_vec3(d, T, P);
  LIGHT_TURN t = light_turn(d);
  double L = get_vec3_length(d) / 4.0;
  double angles[2] = {r.radius, r.falloff};
  for (double angle : angles) {
    double a = angle * KVX_PI / 180.0;
    VEC3 prev;
    for (int k = 0; k <= segments; ++k) {
      VEC3 local{L * std::cos(a), L * std::sin(a) * std::cos(k * delta), L * std::sin(a) * std::sin(k * delta)};
      VEC3 q = plus(turn(t, local), P);
      if (k > 0) {
        sink_move_to(P);
        if (sink_line_to(q) != 0) return 1;
        if (sink_line_to(prev) != 0) return 1;
      }
      prev = q;
    }
  }
  return 0;
}

int visit_light(LIGHT_RECORD& r) {
  if (visit_mode == VISIT_TRIANGLE_FILE) return sink_light(r);
  if (visit_mode != VISIT_DRAW) return 0;
  if (visit_point_light(r)) return 1;
  if ((r.flags & LIGHT_AREA) && visit_area_light(r)) return 1;
  if ((r.flags & LIGHT_SPOT) && visit_spot_light(r)) return 1;
  return 0;
}

// ---- edits -------------------------------------------------------------------

namespace {

// A light to the edit walk: its position and the point it looks at are its
// points. The node's texture name and flags are not the light's: the
// assignments leave them, and its copies keep the defaults.
struct LightKind : EDIT_KIND<LIGHT_RECORD, OBJ_LIGHT, visit_light, create_light_node, EDIT_MARKS_SELECTION> {
  template <typename F>
  static void each_point(LIGHT_RECORD& r, F f) {
    f(r.position);
    f(r.point_at);
  }
};

}  // namespace

int apply_edit_to_light(OBJ_NODE* node, int layer) { return apply_edit_walk<LightKind>(node, layer); }
