#pragma once
// Whole-program tests of faces and triangles: the work file a run starts
// from (written by the program's own writer) and the faces and triangles
// read back from the file a run saved.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kvx_harness.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "shell/layouts.h"
#include "shell/viewport.h"

namespace face_program {

// One viewport filling the drawing area: TOP (or `view_type`), area 10,
// no grid or snap, camera at (14, 10, -18) looking at the origin. `fill`
// builds the model (the scene is cleared with one layer before it).
inline void write_start_file(const std::string& program_dir, const std::string& name, void (*fill)(),
                             int view_type = VIEW_TOP, int regen = 0) {
  clear_scene();
  ASSERT_EQ(append_layer(), 1);
  if (fill) fill();
  viewport_layout = 1;
  active_viewport = 1;
  for (int i = 0; i < 4; ++i) {
    Graph_Win& v = viewport_slots[i];
    v = Graph_Win();
    v.UP = VEC3{0, 1, 0};
    set_camera(v, VEC3{14, 10, -18}, VEC3{0, 0, 0});
    set_fov(v, 45.0);
    v.camera_defined = 1;
    set_view_type(v, view_type);
    set_area(v, 10.0);
    v.GRID = 0;
    v.SNAP = 0;
    v.AXIS = 0;
    v.CENTER = 0;
    v.CAMERA = 0;
    v.visible = 1;
  }
  current_view = viewport_slots[0];
  regen_after_create = regen;
  const std::string path = host_path_to_dos((program_dir + "/WORK/" + name + ".KVX").c_str());
  ASSERT_EQ(save_work_file(path.c_str()), 1) << path;
  clear_scene();
  append_layer();
}

struct SavedObject {
  int32_t layer = 0;
  int32_t type = 0;
  std::string texture;
  int flags = 0;
  std::vector<VEC3> corners;  // faces and triangles only
};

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

// The objects of a saved work file in stored order (layer by layer, oldest
// first); only faces, triangles,
// primitives and lights are expected.
inline std::vector<SavedObject> read_saved_objects(const std::string& path) {
  const std::string b = read_text_file(path);
  std::vector<SavedObject> out;
  // Header, layout and active viewport, four views, render options, the
  // settings and 12 spare bytes, then the layer count.
  const size_t layers_at = WF_HEADER_SIZE + 8 + 4 * WF_VIEW_SIZE + WF_RENDER_OPTIONS_SIZE + 4 * WF_SETTINGS_COUNT + 12;
  if (b.size() < layers_at + 8) {
    ADD_FAILURE() << path << " is too short: " << b.size();
    return out;
  }
  const int32_t layers = le_i32(b, layers_at);
  size_t at = layers_at + 8 + static_cast<size_t>(WF_LAYER_SIZE) * static_cast<size_t>(layers);
  while (at + 4 <= b.size()) {
    SavedObject o;
    o.layer = le_i32(b, at);
    if (o.layer == -1) break;
    o.type = le_i32(b, at + 4);
    o.texture = std::string(b.c_str() + at + 8);
    if (o.texture.size() > WF_OBJECT_NAME_SIZE) o.texture.resize(WF_OBJECT_NAME_SIZE);
    o.flags = static_cast<unsigned char>(b[at + 8 + WF_OBJECT_NAME_SIZE]);
    const size_t r = at + 8 + WF_OBJECT_NAME_SIZE + 1;
    size_t size = 0;
    switch (o.type) {
      case OBJ_TRIANGLE: size = WF_TRIANGLE_SIZE; break;
      case OBJ_FACE: size = WF_FACE_SIZE; break;
      case OBJ_PRIMITIVE: size = WF_PRIMITIVE_SIZE; break;
      case OBJ_LIGHT: size = WF_LIGHT_SIZE; break;
      default:
        ADD_FAILURE() << "object of type " << o.type;
        return out;
    }
    if (r + size > b.size()) {
      ADD_FAILURE() << "cut-off record";
      return out;
    }
    if (o.type == OBJ_TRIANGLE || o.type == OBJ_FACE)
      for (size_t k = 0; k < size / 24; ++k)
        o.corners.push_back(VEC3{le_f64(b, r + 24 * k), le_f64(b, r + 24 * k + 8), le_f64(b, r + 24 * k + 16)});
    out.push_back(o);
    at = r + size;
  }
  return out;
}

inline void expect_corners(const SavedObject& o, const std::vector<VEC3>& want, const std::string& what) {
  ASSERT_EQ(o.corners.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(o.corners[i].x, want[i].x) << what << " corner " << i + 1;
    EXPECT_DOUBLE_EQ(o.corners[i].y, want[i].y) << what << " corner " << i + 1;
    EXPECT_DOUBLE_EQ(o.corners[i].z, want[i].z) << what << " corner " << i + 1;
  }
}

inline OBJ_NODE* add_face(const FACE_RECORD& r) { return create_face_node(r); }
inline OBJ_NODE* add_triangle(const TRIANGLE_RECORD& r) { return create_triangle_node(r); }

}  // namespace face_program
