// Whole program: a sphere exploded into a mesh (the explode walk run here, as
// no command reaches it yet) is stored in a work file; kvx opens the file,
// draws the mesh and exports its facets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../modelling/face_program.h"
#include "kvx_harness.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/selection.h"
#include "model/visitors.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

void explode_a_sphere() {
  layer_table[0].color = 14;
  init_primitive_scratch();
  PRIMITIVE_RECORD s{};
  s.kind = PRIM_SPHERE;
  s.segments = 8;
  s.scale = VEC3{1, 1, 1};
  s.radius1 = 3.0;
  OBJ_NODE* sphere = create_primitive_node(s);
  ASSERT_NE(sphere, nullptr);
  set_object_selected(sphere, 1, 0);
  explode_erase_originals = 1;
  explode_selection();
  ASSERT_NE(layer_table[0].head, nullptr);
  ASSERT_EQ(layer_table[0].head->type, OBJ_POLY);
  ASSERT_EQ(layer_table[0].head->next, nullptr);  // the sphere is gone
}

TEST(PolyProgram, ExplodedSphereIsAMeshThatDrawsAndExports) {
  const std::string dir = make_program_dir("poly_program_exploded_sphere");
  face_program::write_start_file(dir, "MESHBALL", explode_a_sphere);
  const std::string script =
      "wait Command: \nshot mesh.png\n"
      "type EXPORTRAW\nkey Enter\n"
      "wait RAW file created <MESHBALL.RAW>!\n"
      "wait Command: \ntype EXIT\nkey Enter\n"
      "wait Save changes to <MESHBALL>?\ntype N\nkey Enter\n";
  KvxRun run = run_kvx(dir, script, {"MESHBALL.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  // 8 x 8 cells, two triangles each, after the layer's name.
  const std::vector<std::string> raw = lines_of(read_text_file(dir + "/WORK/MESHBALL.RAW"));
  ASSERT_EQ(raw.size(), 1u + 128u);
  EXPECT_EQ(raw[0], "Layer#1");
  // Every corner lies on the sphere.
  for (size_t i = 1; i < raw.size(); ++i) {
    double c[9];
    ASSERT_EQ(std::sscanf(raw[i].c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &c[0], &c[1], &c[2], &c[3], &c[4],
                          &c[5], &c[6], &c[7], &c[8]),
              9)
        << raw[i];
    for (int k = 0; k < 9; k += 3)
      EXPECT_NEAR(std::sqrt(c[k] * c[k] + c[k + 1] * c[k + 1] + c[k + 2] * c[k + 2]), 3.0, 1e-3) << raw[i];
  }
  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/mesh.png", KVX_SOURCE_DIR "/tests/model/golden/exploded_sphere_mesh.png",
                                 &message))
      << message;
}

}  // namespace
