#pragma once
// Whole-program tests of faces and triangles: the work file a run starts
// from (written by the program's own writer) and the faces and triangles
// read back from the file a run saved.
#include "shell/start_settings.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kvx_harness.h"
#include "saved_objects.h"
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
  // The settings as a fresh start has them: earlier tests of the same
  // program change them, and they are saved with the file.
  reset_start_settings();
  if (fill) fill();
  saved_objects::set_start_views(view_type, 0);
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

using saved_objects::le_f64;
using saved_objects::le_i32;

// The objects of a saved work file in stored order (layer by layer, oldest
// first); only faces, triangles,
// primitives and lights are expected.
inline std::vector<SavedObject> read_saved_objects(const std::string& path) {
  const std::string b = read_text_file(path);
  std::vector<SavedObject> out;
  saved_objects::for_each_saved_node(b, path, [&](const saved_objects::SavedNode& n) {
    SavedObject o;
    o.layer = n.layer;
    o.type = n.type;
    o.texture = n.texture;
    if (o.texture.size() > WF_OBJECT_NAME_SIZE) o.texture.resize(WF_OBJECT_NAME_SIZE);
    o.flags = n.flags;
    if (o.type == OBJ_TRIANGLE || o.type == OBJ_FACE)
      for (size_t k = 0; k < n.size / 24; ++k) o.corners.push_back(saved_objects::le_vec(b, n.record + 24 * k));
    out.push_back(o);
  });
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
