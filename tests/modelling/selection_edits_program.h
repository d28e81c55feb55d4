#pragma once
// Whole-program tests of the edit commands on the selection and of the mesh
// point editor: a start file written by the program's own writer, a script of
// prompts and answers, and the model read back from the file the run saved
// by the program's own reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "edit_program.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "platform/dos.h"

namespace selection_program {

using edit_program::Step;
using edit_program::steps;

// The stored settings a start file takes from this process set to their
// initial values, whatever an earlier test in the process left.
inline void reset_settings() {
  ortho_mode = 0;
  no_erase_confirm = 0;
  auto_seg = 1;
  seg_value = 8;
  regen_after_create = 0;
  drag_preview = 1;
  auto_redraw = 1;
  default_no_shadow = 0;
  default_smooth_triangle = 1;
  deselect_after_edit = 0;
  overwrite_without_asking = 0;
  batch_render = 0;
}

// A test whose settings start and end at their initial values, and that
// leaves an empty scene of one layer behind.
class SettingsResetTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_settings(); }
  void TearDown() override {
    reset_settings();
    clear_scene();
    append_layer();
  }
};

// One object of the saved model, with copies of its record.
struct Obj {
  int layer = 0;
  int type = 0;
  int flags = 0;
  std::string texture;
  PRIMITIVE_RECORD prim{};
  FACE_RECORD face{};
  TRIANGLE_RECORD tri{};
  POLY_RECORD poly{};  // vertices left null; they are in `vertices`
  std::vector<VEC3> vertices;
};

// The model of WORK/EDIT.KVX, layer by layer, oldest object first.
inline std::vector<Obj> reopen(const std::string& dir) {
  std::vector<Obj> out;
  clear_scene();
  const std::string path = host_path_to_dos((dir + "/WORK/EDIT.KVX").c_str());
  EXPECT_EQ(open_work_file(path.c_str()), 1) << path;
  for (int l = 0; l < layer_count; ++l) {
    std::vector<OBJ_NODE*> nodes;
    for (OBJ_NODE* n = layer_table[l].head; n; n = n->next) nodes.push_back(n);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      const OBJ_NODE* n = *it;
      Obj o;
      o.layer = l;
      o.type = n->type;
      o.flags = static_cast<unsigned char>(n->flags);
      o.texture = n->texture;
      if (n->type == OBJ_PRIMITIVE) o.prim = *static_cast<const PRIMITIVE_RECORD*>(n->record);
      if (n->type == OBJ_FACE) o.face = *static_cast<const FACE_RECORD*>(n->record);
      if (n->type == OBJ_TRIANGLE) o.tri = *static_cast<const TRIANGLE_RECORD*>(n->record);
      if (n->type == OBJ_POLY) {
        o.poly = *static_cast<const POLY_RECORD*>(n->record);
        if (o.poly.vertices) o.vertices.assign(o.poly.vertices, o.poly.vertices + o.poly.count);
        o.poly.vertices = nullptr;
      }
      out.push_back(o);
    }
  }
  clear_scene();
  append_layer();
  return out;
}

inline int count_type(const std::vector<Obj>& objs, int type) {
  int k = 0;
  for (const Obj& o : objs) k += o.type == type;
  return k;
}

inline void expect_vec(const VEC3& got, const VEC3& want, const std::string& what, double eps = 1e-6) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

inline PRIMITIVE_RECORD sphere(VEC3 at, double radius = 0.5) {
  PRIMITIVE_RECORD r = edit_program::prim(PRIM_SPHERE, at);
  r.radius1 = radius;
  return r;
}

// A flat mesh in the y = 0 plane: n x m cells over [x0, x1] x [z0, z1],
// vertex (row, col) at index row * (m + 1) + col.
inline OBJ_NODE* add_mesh(int n, int m, double x0, double x1, double z0, double z1) {
  std::vector<VEC3> v;
  for (int row = 0; row <= n; ++row)
    for (int col = 0; col <= m; ++col)
      v.push_back(VEC3{x0 + (x1 - x0) * col / m, 0.0, z0 + (z1 - z0) * row / n});
  POLY_RECORD r{};
  r.vertices = v.data();
  r.subtype = POLY_MESH;
  r.resolution = 4;
  r.angle = 4.0;
  r.n = n;
  r.m = m;
  r.count = static_cast<int32_t>(v.size());
  OBJ_NODE* node = create_poly_node(r);
  EXPECT_NE(node, nullptr);
  return node;
}

// Every object selected with a window over the middle of the TOP view.
inline std::vector<Step> select_all() {
  return {{"Select Objects> ", "W"},
          {"Upper/Left corner", "-9,0,9"},
          {"Lower/Right corner", "9,0,-9"},
          {"Select Objects> ", "E"}};
}

// A command on the whole selection: its name, the selection, its answers.
inline std::string on_all(const char* command, const std::vector<Step>& answers) {
  std::vector<Step> list{{"Command: ", command}};
  for (const Step& s : select_all()) list.push_back(s);
  for (const Step& s : answers) list.push_back(s);
  return steps(list);
}

inline std::string run(const std::string& dir, const std::string& script) {
  KvxRun r = run_kvx(dir, script + edit_program::SAVE_AND_EXIT, {"EDIT.KVX"}, 90);
  EXPECT_EQ(r.exit_code, 0) << r.transcript << r.errors;
  return r.transcript;
}

}  // namespace selection_program
