// Object declarations: primitive texts, and TRIANGLE.TMP read back from the
// heap copy or streamed from the file, with the same smooth normals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/visitors.h"
#include "render/pov_objects.h"
#include "render/pov_writer.h"
#include "render_fixture.h"

using namespace render_test;

namespace {

class Declarations : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_dir("declarations_");
    start_render_environment(root_);
    add_layer("L", LAYER_ON);
    compute_output_round_step();
    export_file = std::tmpfile();
    ASSERT_NE(export_file, nullptr);
  }
  void TearDown() override {
    if (export_file) std::fclose(export_file);
    export_file = nullptr;
    temp_triangles_force_stream = 0;
    stop_render_environment();
  }
  std::string take_text() {
    std::string out = read_and_close(export_file);
    export_file = std::tmpfile();
    return out;
  }
  std::string declare(const PRIMITIVE_RECORD& r, int flags = 0) {
    OBJ_NODE* n = add_primitive(r, flags);
    write_pov_primitive(n, 0, 7);
    return take_text();
  }
  std::string root_;
};

TEST_F(Declarations, PrimitiveTexts) {
  PRIMITIVE_RECORD sphere = primitive(PRIM_SPHERE, VEC3{});
  sphere.radius1 = 1.0;
  EXPECT_EQ(declare(sphere), "\n\n#declare H7_Sphere = sphere { // LAYER: L\n    <0.0, 0.0, 0.0>, 1 \n}");

  PRIMITIVE_RECORD cone = primitive(PRIM_CONE, VEC3{});
  cone.radius1 = 1;
  cone.radius2 = 0.5;
  cone.length = 3;
  EXPECT_EQ(declare(cone), "\n\n#declare H7_Cone = cone { // LAYER: L\n    <0.0, 0.0, 0.0>, 1, <3, 0.0, 0.0>, 0.5 \n}");

  PRIMITIVE_RECORD gif = primitive(PRIM_HEIGHTFIELD, VEC3{});
  std::snprintf(gif.file_name, sizeof gif.file_name, "LAND.GIF");
  gif.radius1 = 0.25;
  EXPECT_EQ(declare(gif),
            "\n\n#declare H7_Height_Field = height_field { // LAYER: L\n    gif \"LAND.GIF\"  water_level 0.25\n}");
  gif.image_type = PRIM_IMAGE_POT;
  EXPECT_EQ(declare(gif), "\n\n#declare H7_Height_Field = height_field { // LAYER: L\n    pot \"LAND.GIF\"\n}");

  PRIMITIVE_RECORD disc = primitive(PRIM_DISC, VEC3{});
  disc.radius1 = 1;  // hole
  disc.radius2 = 4;  // outer
  disc.rotation = VEC3{0, 90, 0};
  std::string text = declare(disc, OBJ_NO_SHADOW);
  EXPECT_EQ(text,
            "\n\n#declare H7_Disc = disc { // LAYER: L\n    <0.0, 0.0, 0.0>, <0.0, 1.0, 0.0>, 4, 1"
            "\n    rotate <.0, 90, .0>\n    no_shadow\n}");

  PRIMITIVE_RECORD other = primitive(99, VEC3{});
  EXPECT_EQ(declare(other), "\n\n#declare H7_\n}");
}

// A quad split into two triangles that share an edge, a degenerate record
// between them and one far away. T1 has the face normal (0, 0, 1), T2
// (1, -1, 1): the shared corners average to (0.5, -0.5, 1).
void write_sample_triangles() {
  ASSERT_EQ(open_temp_triangle_file(), 1);
  EXPECT_EQ(write_temp_triangle(VEC3{0, 0, 0}, VEC3{1, 0, 0}, VEC3{1, 1, 0}), 1);
  EXPECT_EQ(write_temp_triangle(VEC3{0, 0, 0}, VEC3{1, 1, 0}, VEC3{2, 2, 0}), 1);
  EXPECT_EQ(write_temp_triangle(VEC3{0, 0, 0}, VEC3{1, 1, 0}, VEC3{0, 1, 1}), 1);
  EXPECT_EQ(write_temp_triangle(VEC3{5, 5, 5}, VEC3{6, 5, 5}, VEC3{5, 6, 5}), 1);
  EXPECT_EQ(temp_triangle_count, 4);
}

TEST_F(Declarations, TempTrianglesHeapAndStreamedAgree) {
  OBJ_NODE node{};
  node.flags = OBJ_SMOOTH_TRIANGLE;
  std::string texts[2];
  for (int streamed = 0; streamed < 2; ++streamed) {
    temp_triangles_force_stream = streamed;
    write_sample_triangles();
    EXPECT_TRUE(std::filesystem::exists(root_ + "/TRIANGLE.TMP"));
    write_pov_temp_triangles(&node);
    EXPECT_EQ(std::filesystem::file_size(root_ + "/TRIANGLE.TMP"), 4u * 72u);
    EXPECT_EQ(temp_triangles_streamed, streamed);
    close_temp_triangle_file();
    EXPECT_FALSE(std::filesystem::exists(root_ + "/TRIANGLE.TMP"));
    texts[streamed] = take_text();
  }
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(texts[0],
            "\n    smooth_triangle {<0, 0, 0>, <0.5, -0.5, 1>,"
            "\n                     <1, 0, 0>, <0, 0, 1>,"
            "\n                     <1, 1, 0>, <0.5, -0.5, 1> }"
            "\n    smooth_triangle {<0, 0, 0>, <0.5, -0.5, 1>,"
            "\n                     <1, 1, 0>, <0.5, -0.5, 1>,"
            "\n                     <0, 1, 1>, <1, -1, 1> }"
            "\n    smooth_triangle {<5, 5, 5>, <0, 0, 1>,"
            "\n                     <6, 5, 5>, <0, 0, 1>,"
            "\n                     <5, 6, 5>, <0, 0, 1> }");

  node.flags = OBJ_NO_SHADOW;
  write_sample_triangles();
  write_pov_temp_triangles(&node);
  close_temp_triangle_file();
  EXPECT_EQ(take_text(),
            "\n    triangle {<0, 0, 0>, <1, 0, 0>, <1, 1, 0>  no_shadow }"
            "\n    triangle {<0, 0, 0>, <1, 1, 0>, <0, 1, 1>  no_shadow }"
            "\n    triangle {<5, 5, 5>, <6, 5, 5>, <5, 6, 5>  no_shadow }");
}

// A polyline has nothing to declare; a surface whose TRIANGLE.TMP cannot be
// created gets no declaration.
TEST_F(Declarations, PolylineAndMissingTempFile) {
  auto* line = static_cast<POLY_RECORD*>(std::calloc(1, sizeof(POLY_RECORD)));
  line->subtype = POLY_POLYLINE;
  line->count = 2;
  line->vertices = static_cast<VEC3*>(std::calloc(2, sizeof(VEC3)));
  OBJ_NODE* n = add_object_node(line, OBJ_POLY);
  ASSERT_NE(n, nullptr);
  write_pov_poly_surface(n, 0, 3);
  line->subtype = POLY_EXTRUDE;
  std::filesystem::create_directory(root_ + "/TRIANGLE.TMP");  // a directory: cannot be created
  write_pov_poly_surface(n, 0, 3);
  EXPECT_EQ(take_text(), "");
  // In a whole export the ACTION pass names no object that was not declared.
  std::fclose(export_file);
  export_file = nullptr;
  ASSERT_EQ(cmd_exportpov(), 1);
  std::filesystem::remove(root_ + "/TRIANGLE.TMP");
  std::string scene = read_file(root_ + "/SCENE/KVX.POV");
  EXPECT_EQ(scene.find("H0_Extrude"), std::string::npos) << scene;
  EXPECT_NE(scene.find("\n\n// LAYER: L"), std::string::npos) << scene;
}

}  // namespace
