// Object declarations: primitive texts, and TRIANGLE.TMP read back from the
// heap copy or streamed from the file, with the same smooth normals.
#include <gtest/gtest.h>

#include <cmath>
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

  // A kind no writer knows (a work file from elsewhere) gets no broken
  // declaration: it is left out, and the ACTION pass places nothing.
  PRIMITIVE_RECORD other = primitive(99, VEC3{});
  clear_undeclared_objects();
  EXPECT_EQ(declare(other), "\n\n// H7: a primitive of unknown kind 99, left out // LAYER: L");
  EXPECT_TRUE(is_undeclared_object(7));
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

// Plain triangles are read back a run at a time, the next while the texts
// of the one before are made: over several runs (and a part run), with text
// threads and without, they write what the file streamed one at a time
// writes, every record that is not degenerate once and in order.
TEST_F(Declarations, PlainTempTrianglesReadInRunsAsStreamed) {
  OBJ_NODE node{};
  const int count = 70001;
  const int saved_threads = scene_text_threads;
  std::string texts[3];
  for (int way = 0; way < 3; ++way) {
    temp_triangles_force_stream = way == 2;
    scene_text_threads = way == 1 ? 1 : 4;
    ASSERT_EQ(open_temp_triangle_file(), 1);
    for (int i = 0; i < count; ++i) {
      const double x = i * 0.5, y = (i % 977) * 0.25;
      const VEC3 third = i % 97 == 0 ? VEC3{x, y, 0} : VEC3{x, y + 1, 3};  // every 97th degenerate
      write_temp_triangle(VEC3{x, y, 0}, VEC3{x + 1, y, 0}, third);
    }
    write_pov_temp_triangles(&node);
    close_temp_triangle_file();
    texts[way] = take_text();
  }
  scene_text_threads = saved_threads;
  EXPECT_EQ(texts[0], texts[2]);
  EXPECT_EQ(texts[1], texts[2]);
  size_t written = 0;
  for (size_t at = texts[2].find("triangle {"); at != std::string::npos; at = texts[2].find("triangle {", at + 1))
    ++written;
  EXPECT_EQ(written, static_cast<size_t>(count - (count + 96) / 97));
  EXPECT_NE(texts[2].find("\n    triangle {<35000, 158.25, 0>, <35001, 158.25, 0>, <35000, 159.25, 3> }"), std::string::npos);  // the last
}

// A link planted at TRIANGLE.TMP is replaced by the program's own file: its
// target keeps what it holds, the triangles come back, and no name is left.
TEST_F(Declarations, TempTrianglesDoNotFollowAPlantedLink) {
  write_text_file(root_ + "/victim.txt", "precious");
  std::filesystem::create_symlink(root_ + "/victim.txt", root_ + "/TRIANGLE.TMP");
  OBJ_NODE node{};
  write_sample_triangles();
  EXPECT_FALSE(std::filesystem::is_symlink(root_ + "/TRIANGLE.TMP"));
  write_pov_temp_triangles(&node);
  close_temp_triangle_file();
  EXPECT_EQ(read_file(root_ + "/victim.txt"), "precious");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root_ + "/TRIANGLE.TMP")));
  const std::string text = take_text();
  size_t triangles = 0;
  for (size_t at = text.find("triangle {"); at != std::string::npos; at = text.find("triangle {", at + 1)) ++triangles;
  EXPECT_EQ(triangles, 3u) << text;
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

// A smoothed mesh of (n + 1) x (m + 1) control points, vertex (r, c) at
// <c, r, 0>, with u steps 3, v steps 4.7 and flatness 0.015.
OBJ_NODE* add_bezier_grid(unsigned char closed, int n = 3, int m = 3) {
  OBJ_NODE* node = add_bezier_mesh(n, m, closed, [](int row, int c) { return VEC3{double(c), double(row), 0.0}; });
  auto* r = static_cast<POLY_RECORD*>(node->record);
  r->resolution = 3;
  r->angle = 4.7;
  r->point_a.x = 0.015;
  return node;
}

size_t count_of(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// One window open in both directions is a single patch of the grid itself;
// closed in M its side columns are blended and an M-seam patch follows.
TEST_F(Declarations, BezierMeshPatches) {
  OBJ_NODE* open = add_bezier_grid(0);
  std::snprintf(open->texture, sizeof open->texture, "Jade");
  write_pov_poly_surface(open, 0, 4);
  EXPECT_EQ(take_text(),
            "\n\n#declare H4_Bezier = object { // LAYER: L"
            "\n    bicubic_patch {"
            "\n        type 1   flatness 0.015   u_steps 3   v_steps 4"
            "\n        <0, 0, 0>, <1, 0, 0>, <2, 0, 0>, <3, 0, 0>,"
            "\n        <0, 1, 0>, <1, 1, 0>, <2, 1, 0>, <3, 1, 0>,"
            "\n        <0, 2, 0>, <1, 2, 0>, <2, 2, 0>, <3, 2, 0>,"
            "\n        <0, 3, 0>, <1, 3, 0>, <2, 3, 0>, <3, 3, 0>"
            "\n    }"
            "\n    texture { Jade }"
            "\n}");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/TRIANGLE.TMP"));

  // POV-Ray makes 2^steps pieces each way: the steps written are held to
  // 0 .. 8, whatever the record holds.
  const struct {
    int32_t resolution;
    double angle;
    const char* line;
  } steps[] = {{8, 8.9, "u_steps 8   v_steps 8"},
               {40, 1e300, "u_steps 8   v_steps 8"},
               {-3, std::nan(""), "u_steps 0   v_steps 0"},
               {2147483647, -1e300, "u_steps 8   v_steps 0"}};
  auto* record = static_cast<POLY_RECORD*>(open->record);
  for (const auto& c : steps) {
    record->resolution = c.resolution;
    record->angle = c.angle;
    write_pov_poly_surface(open, 0, 4);
    EXPECT_NE(take_text().find(std::string("flatness 0.015   ") + c.line + "\n"), std::string::npos) << c.line;
  }

  OBJ_NODE* m_closed = add_bezier_grid(POLY_M_CLOSED);
  write_pov_poly_surface(m_closed, 0, 5);
  EXPECT_EQ(take_text(),
            "\n\n#declare H5_Bezier = union { // LAYER: L"
            "\n    bicubic_patch {"
            "\n        type 1   flatness 0.015   u_steps 3   v_steps 4"
            "\n        <0.5, 0, 0>, <1, 0, 0>, <2, 0, 0>, <2.5, 0, 0>,"
            "\n        <0.5, 1, 0>, <1, 1, 0>, <2, 1, 0>, <2.5, 1, 0>,"
            "\n        <0.5, 2, 0>, <1, 2, 0>, <2, 2, 0>, <2.5, 2, 0>,"
            "\n        <0.5, 3, 0>, <1, 3, 0>, <2, 3, 0>, <2.5, 3, 0>"
            "\n    }"
            "\n    bicubic_patch {"
            "\n        type 1   flatness 0.015   u_steps 3   v_steps 4"
            "\n        <0.5, 0, 0>, <0, 0, 0>, <3, 0, 0>, <2.5, 0, 0>,"
            "\n        <0.5, 1, 0>, <0, 1, 0>, <3, 1, 0>, <2.5, 1, 0>,"
            "\n        <0.5, 2, 0>, <0, 2, 0>, <3, 2, 0>, <2.5, 2, 0>,"
            "\n        <0.5, 3, 0>, <0, 3, 0>, <3, 3, 0>, <2.5, 3, 0>"
            "\n    }"
            "\n}");
}

// Closed in N: the N-seam patches carry the truncated angle as u_steps and
// the resolution as v_steps; a wider grid gives a patch per window.
TEST_F(Declarations, BezierMeshSeamNAndWindows) {
  OBJ_NODE* node = add_bezier_grid(POLY_N_CLOSED, 3, 5);
  write_pov_poly_surface(node, 0, 6);
  std::string text = take_text();
  EXPECT_EQ(text.rfind("\n\n#declare H6_Bezier = union { // LAYER: L", 0), 0u) << text;
  EXPECT_EQ(count_of(text, "u_steps 3   v_steps 4"), 2u) << text;  // windows (0, 0) and (0, 1)
  EXPECT_EQ(count_of(text, "u_steps 4   v_steps 3"), 2u) << text;  // seam at columns 0-3 and 2-5
  // The first seam patch: rows 0 and n meet, their neighbours halved inward;
  // its last column, the start of the next group, is blended with the third.
  EXPECT_NE(text.find("\n        type 1   flatness 0.015   u_steps 4   v_steps 3"
                      "\n        <0, 0.5, 0>, <0, 0, 0>, <0, 3, 0>, <0, 2.5, 0>,"
                      "\n        <1, 0.5, 0>, <1, 0, 0>, <1, 3, 0>, <1, 2.5, 0>,"
                      "\n        <2, 0.5, 0>, <2, 0, 0>, <2, 3, 0>, <2, 2.5, 0>,"
                      "\n        <2.5, 0.5, 0>, <2.5, 0, 0>, <2.5, 3, 0>, <2.5, 2.5, 0>"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.substr(text.size() - 8), "\n    }\n}");
}

// A damaged record whose grid holds no window (too few rows, or a vertex
// count that does not match n and m) gets no declaration, and the ACTION pass
// does not name it.
TEST_F(Declarations, BezierMeshWithoutPatchesIsLeftOut) {
  add_bezier_grid(0, 1, 3);
  OBJ_NODE* short_count = add_bezier_grid(0);
  static_cast<POLY_RECORD*>(short_count->record)->count = 15;
  std::fclose(export_file);
  export_file = nullptr;
  ASSERT_EQ(cmd_exportpov(), 1);
  std::string scene = read_file(root_ + "/SCENE/KVX.POV");
  EXPECT_EQ(scene.find("Bezier"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("object { H"), std::string::npos) << scene;
  EXPECT_NE(scene.find("\n\n// LAYER: L"), std::string::npos) << scene;
}

}  // namespace
