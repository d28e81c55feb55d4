#pragma once
// For whole-program tests of the modelling commands: the views of the work
// file a run starts from, and the objects read back, field by field, from
// the work file a run saved.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kvx_harness.h"
#include "model/layers.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "shell/layouts.h"
#include "shell/viewport.h"

namespace saved_objects {

// One viewport filling the drawing area, of `view_type`: area 10, no grid,
// snap, axes or centre, the camera symbol as `camera_symbol`, camera at
// `camera` (by default (14, 10, -18)) looking at the origin.
inline void set_start_views(int view_type, int camera_symbol, const VEC3& camera = VEC3{14, 10, -18}) {
  viewport_layout = 1;
  active_viewport = 1;
  for (Graph_Win& v : viewport_slots) {
    v = Graph_Win();
    v.UP = VEC3{0, 1, 0};
    set_camera(v, camera, VEC3{0, 0, 0});
    set_fov(v, 45.0);
    v.camera_defined = 1;
    set_view_type(v, view_type);
    set_area(v, 10.0);
    v.GRID = 0;
    v.SNAP = 0;
    v.AXIS = 0;
    v.CENTER = 0;
    v.CAMERA = camera_symbol;
    v.visible = 1;
  }
  current_view = viewport_slots[0];
}

// Four quadrants (layout 6): viewport 1, the current one, TOP, then FRONT,
// RIGHT and the 3D view, each with the camera at `camera` looking at
// `target`, area `area`, no grid or snap.
inline void set_quadrant_views(const VEC3& camera, const VEC3& target, double area) {
  viewport_layout = 6;
  active_viewport = 1;
  const int types[4] = {VIEW_TOP, VIEW_FRONT, VIEW_RIGHT, VIEW_3D};
  for (int i = 0; i < 4; ++i) {
    Graph_Win& v = viewport_slots[i];
    v = Graph_Win();
    v.UP = VEC3{0, 1, 0};
    set_camera(v, camera, target);
    set_fov(v, 45.0);
    v.camera_defined = 1;
    set_view_type(v, types[i]);
    set_area(v, area);
    v.GRID = 0;
    v.SNAP = 0;
    v.visible = 1;
  }
  current_view = viewport_slots[0];
}

inline int32_t le_i32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return static_cast<int32_t>(v);
}

inline double le_f64(const std::string& b, size_t at) {
  uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

inline VEC3 le_vec(const std::string& b, size_t at) { return VEC3{le_f64(b, at), le_f64(b, at + 8), le_f64(b, at + 16)}; }

// The viewport image of viewport n (1 to 4) in a saved file: the fields that
// map a pixel of a flat view to the world.
struct SavedView {
  VEC3 right, up, elevation;
  double scale, centre_x, centre_y;
};

inline SavedView read_saved_view(const std::string& path, int n) {
  const std::string b = read_text_file(path);
  const size_t at = 43 + 668 * static_cast<size_t>(n - 1);
  SavedView v{};
  if (b.size() < at + 668) {
    ADD_FAILURE() << path << " is too short";
    return v;
  }
  v.right = le_vec(b, at + 96);
  v.up = le_vec(b, at + 120);
  v.elevation = le_vec(b, at + 336);
  v.scale = le_f64(b, at + 428);
  v.centre_y = le_f64(b, at + 636);
  v.centre_x = le_f64(b, at + 644);
  return v;
}

// One object's node fields and where its record stands in the file.
struct SavedNode {
  int32_t layer = 0;
  int32_t type = 0;
  std::string texture;  // up to its terminating zero
  int flags = 0;
  size_t record = 0;    // offset of the record
  size_t size = 0;      // the record's stored size
};

// Calls each(node) for the objects of saved work file `b` (read from
// `path`) in stored order, layer by layer, oldest first. Only faces,
// triangles, primitives and lights are expected: another type, a cut-off
// record or a file too short for its layer table is a test failure.
template <typename Each>
void for_each_saved_node(const std::string& b, const std::string& path, Each each) {
  // Header, layout and active viewport, four views, render options, the
  // settings and 12 spare bytes, then the layer count.
  const size_t layers_at = WF_HEADER_SIZE + 8 + 4 * WF_VIEW_SIZE + WF_RENDER_OPTIONS_SIZE + 4 * WF_SETTINGS_COUNT + 12;
  if (b.size() < layers_at + 8) {
    ADD_FAILURE() << path << " is too short: " << b.size();
    return;
  }
  size_t at = layers_at + 8 + static_cast<size_t>(WF_LAYER_SIZE) * static_cast<size_t>(le_i32(b, layers_at));
  while (at + 8 <= b.size()) {
    SavedNode n;
    n.layer = le_i32(b, at);
    if (n.layer == -1) break;
    n.type = le_i32(b, at + 4);
    n.texture = std::string(b.c_str() + at + 8);
    n.flags = static_cast<unsigned char>(b[at + 8 + WF_OBJECT_NAME_SIZE]);
    n.record = at + 8 + WF_OBJECT_NAME_SIZE + 1;
    switch (n.type) {
      case OBJ_TRIANGLE: n.size = WF_TRIANGLE_SIZE; break;
      case OBJ_FACE: n.size = WF_FACE_SIZE; break;
      case OBJ_PRIMITIVE: n.size = WF_PRIMITIVE_SIZE; break;
      case OBJ_LIGHT: n.size = WF_LIGHT_SIZE; break;
      default: ADD_FAILURE() << "object of type " << n.type; return;
    }
    if (n.record + n.size > b.size()) {
      ADD_FAILURE() << "cut-off record";
      return;
    }
    each(n);
    at = n.record + n.size;
  }
}

// A primitive record at `r`, decoded at its stored offsets.
inline PRIMITIVE_RECORD saved_primitive(const std::string& b, size_t r) {
  PRIMITIVE_RECORD p{};
  std::memcpy(p.file_name, b.data() + r, 16);
  p.position = le_vec(b, r + 16);
  p.size = le_vec(b, r + 40);
  p.scale = le_vec(b, r + 64);
  p.rotation = le_vec(b, r + 88);
  p.segments = le_i32(b, r + 112);
  p.image_type = le_i32(b, r + 116);
  p.kind = le_i32(b, r + 120);
  p.radius1 = le_f64(b, r + 124);
  p.radius2 = le_f64(b, r + 132);
  p.length = le_f64(b, r + 140);
  p.flags = static_cast<unsigned char>(b[r + 148]);
  return p;
}

}  // namespace saved_objects
