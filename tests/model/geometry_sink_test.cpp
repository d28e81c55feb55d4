// The sink table: a visit mode outside it reaches no sink, so a visitor in
// such a mode writes nothing, makes nothing and reports no hit.
#include "model/geometry_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/face.h"
#include "model/layers.h"
#include "model/light.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "render/pov_writer.h"

namespace {

int count_nodes() {
  int n = 0;
  for (int layer = 0; layer < layer_count; ++layer)
    for (const OBJ_NODE* node = layer_table[layer].head; node; node = node->next) ++n;
  return n;
}

TEST(GeometrySink, ModesOutsideTheTableTakeNothing) {
  clear_scene();
  ASSERT_EQ(append_layer(), 1);
  current_layer = 0;
  PRIMITIVE_RECORD sphere{};
  sphere.kind = PRIM_SPHERE;
  sphere.segments = 4;
  sphere.scale = VEC3{1, 1, 1};
  sphere.radius1 = 2.0;
  LIGHT_RECORD light;
  init_light_record(light);
  light.flags = LIGHT_AREA | LIGHT_SPOT;
  OBJ_NODE* objects[] = {create_face_node(FACE_RECORD{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                         create_triangle_node(TRIANGLE_RECORD{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                         create_primitive_node(sphere), create_light_node(light)};
  const int stored = count_nodes();
  for (int mode : {-1, VISIT_MODE_COUNT, 1000}) {
    visit_mode = mode;
    EXPECT_EQ(visit_sink(), nullptr) << mode;
    export_file = std::tmpfile();
    ASSERT_NE(export_file, nullptr);
    for (OBJ_NODE* node : objects) {
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(visit_object(node), 0) << "mode " << mode << " type " << int(node->type);
    }
    EXPECT_EQ(std::ftell(export_file), 0L) << "mode " << mode;
    std::fclose(export_file);
    export_file = nullptr;
    EXPECT_EQ(count_nodes(), stored) << "mode " << mode;
  }
  visit_mode = VISIT_DRAW;
  clear_scene();
  append_layer();
}

}  // namespace
