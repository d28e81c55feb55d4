// The scene writer on a model with every primitive kind, every light kind and
// each CSG mode of a layer: the file against its golden, then rendered by the
// real POV-Ray through the bridge as the render command starts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include <string>

#include "support/kvx_harness.h"
#include "render/pov_objects.h"
#include "render/pov_writer.h"
#include "render/render_launch.h"
#include "render_fixture.h"

using namespace render_test;

namespace {

// An 8 x 8 uncompressed grey Targa for the height field.
void write_height_field_image(const std::string& path) {
  std::string tga(18, '\0');
  tga[2] = 3;  // uncompressed grey
  tga[12] = 8;
  tga[14] = 8;
  tga[16] = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tga += static_cast<char>((x * 32 + y * 16) & 0xFF);
  write_text_file(path, tga);
}

// The small model of the golden scene. Nodes are linked at the head, so each
// layer lists them newest first.
void build_scene_model() {
  ASSERT_EQ(append_layer(), 1);  // layer 0, lights only
  std::snprintf(layer_table[0].name, sizeof layer_table[0].name, "LIGHTS");
  current_layer = 0;
  add_light(0, VEC3{5, 10, -10}, VEC3{});
  add_light(LIGHT_AREA | LIGHT_JITTER, VEC3{-6, 8, -6}, VEC3{0, 0, 0});
  add_light(LIGHT_SPOT, VEC3{0, 12, -4}, VEC3{0, 0, 0});
  add_light(LIGHT_AREA | LIGHT_SPOT, VEC3{4, 6, -8}, VEC3{0, 1, 0});

  add_layer("PLAIN", LAYER_ON);
  PRIMITIVE_RECORD plane = primitive(PRIM_PLANE, VEC3{0, -1.5, 0});
  plane.scale = VEC3{5, 5, 5};
  add_primitive(plane);
  PRIMITIVE_RECORD disc = primitive(PRIM_DISC, VEC3{0, -1, 2});
  disc.radius1 = 0.5;
  disc.radius2 = 2.5;
  add_primitive(disc, OBJ_NO_SHADOW);
  PRIMITIVE_RECORD hf = primitive(PRIM_HEIGHTFIELD, VEC3{2, -1, -2});
  std::snprintf(hf.file_name, sizeof hf.file_name, "HF.TGA");
  hf.image_type = PRIM_IMAGE_TGA;
  hf.scale = VEC3{1.5, 0.5, 1.5};
  add_primitive(hf);
  // Two smooth triangles sharing an edge, a plain one, a degenerate one.
  add_triangle(VEC3{-4, -1, 0}, VEC3{-3, 1, 0}, VEC3{-2, -1, 0}, OBJ_SMOOTH_TRIANGLE);
  add_triangle(VEC3{-3, 1, 0}, VEC3{-2, 1, 1}, VEC3{-2, -1, 0}, OBJ_SMOOTH_TRIANGLE);
  add_triangle(VEC3{-4, 1.5, 0}, VEC3{-3.5, 2.5, 0}, VEC3{-3, 1.5, 0}, OBJ_NO_SHADOW);
  add_triangle(VEC3{0, 0, 0}, VEC3{1, 1, 1}, VEC3{2, 2, 2}, 0);
  add_face(VEC3{1, 2, 1}, VEC3{2, 2, 1}, VEC3{2, 3, 1.5}, VEC3{1, 3, 1.5}, 0);
  add_face(VEC3{2, 2, 1}, VEC3{3, 2, 1}, VEC3{3, 3, 1}, VEC3{2, 3, 1.5}, OBJ_SMOOTH_TRIANGLE);

  add_layer("UNION", LAYER_ON | LAYER_CSG_UNION);
  std::snprintf(layer_table[current_layer].texture, sizeof layer_table[current_layer].texture, "Jade");
  PRIMITIVE_RECORD sphere = primitive(PRIM_SPHERE, VEC3{-2.5, 0, 0});
  sphere.radius1 = 0.75;
  add_primitive(sphere);
  PRIMITIVE_RECORD cone = primitive(PRIM_CONE, VEC3{-2.5, 0, 0});
  cone.radius1 = 0.4;
  cone.radius2 = 0.1;
  cone.length = 1.6;
  cone.flags = PRIM_FLAG_OPEN;
  cone.rotation = VEC3{0, 0, 90};
  add_primitive(cone);

  add_layer("MERGE", LAYER_ON | LAYER_CSG_MERGE);
  PRIMITIVE_RECORD torus = primitive(PRIM_TORUS, VEC3{0, 0.3, 0});
  torus.radius1 = 1.0;
  torus.radius2 = 0.25;
  torus.rotation = VEC3{30, 0, 45};
  add_primitive(torus);
  PRIMITIVE_RECORD box = primitive(PRIM_CUBE, VEC3{-0.3, -0.3, -0.3});
  box.size = VEC3{0.6, 0.6, 0.6};
  box.rotation = VEC3{0, 90, 0};
  add_primitive(box);

  add_layer("INTERSECTION", LAYER_ON | LAYER_CSG_INTERSECTION);
  PRIMITIVE_RECORD s2 = primitive(PRIM_SPHERE, VEC3{2.5, 0, 0});
  s2.radius1 = 0.9;
  add_primitive(s2);
  PRIMITIVE_RECORD b2 = primitive(PRIM_CUBE, VEC3{1.8, -0.7, -0.7});
  b2.size = VEC3{1.4, 1.4, 1.4};
  b2.rotation = VEC3{10, 20, 30};
  b2.flags = PRIM_FLAG_ORDER_XYZ;
  add_primitive(b2);

  add_layer("DIFFERENCE", LAYER_ON | LAYER_CSG_DIFF);
  std::snprintf(layer_table[current_layer].texture, sizeof layer_table[current_layer].texture, "Gold_Metal");
  PRIMITIVE_RECORD b3 = primitive(PRIM_CUBE, VEC3{-0.5, 1.5, -0.5});
  b3.size = VEC3{1, 1, 1};
  add_primitive(b3);
  PRIMITIVE_RECORD s3 = primitive(PRIM_SPHERE, VEC3{0.5, 2.5, -0.5});
  s3.radius1 = 0.6;
  add_primitive(s3);
  PRIMITIVE_RECORD c3 = primitive(PRIM_CONE, VEC3{-1, 2, 0});
  c3.radius1 = 0.2;
  c3.radius2 = 0.2;
  c3.length = 2;
  add_primitive(c3);

  add_layer("HIDDEN", 0);
  add_light(0, VEC3{0, 1, 0}, VEC3{});
  add_primitive(primitive(PRIM_SPHERE, VEC3{9, 9, 9}));
}

class SceneWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_dir("");
    start_render_environment(root_);
  }
  void TearDown() override { stop_render_environment(); }
  std::string scene_path() const { return root_ + "/SCENE/KVX.POV"; }
  std::string root_;
};

TEST_F(SceneWriter, GoldenSceneRendersThroughTheBridge) {
  build_scene_model();
  render_options.fog_on = 1;
  render_options.fog_distance = 40.0;
  render_options.background_on = 1;
  render_options.background_color[2] = 0.3;
  render_options.width = 160;
  render_options.height = 120;
  ASSERT_EQ(cmd_exportpov(), 1);
  std::string message;
  EXPECT_TRUE(compare_golden_file(scene_path(), KVX_SOURCE_DIR "/tests/render/golden/scene.pov", &message))
      << message;

  write_height_field_image(root_ + "/SCENE/HF.TGA");
  ASSERT_EQ(cmd_cml(), 1);
  std::string option_file;
  ASSERT_TRUE(dos_path_to_host(path_buffer, option_file));
  EXPECT_EQ(option_file, root_ + "/SCENE/KVX.CML");
  ASSERT_EQ(run_bridge(option_file), 0) << read_file(option_file);
  IMAGE_INFO image = read_ppm(root_ + "/SCENE/KVX.RAW");
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 160);
  EXPECT_EQ(image.height, 120);
  EXPECT_GT(image.distinct, 50) << "the image is (nearly) blank";
}

// The empty model: header, limits, camera and the four banners, nothing else.
TEST_F(SceneWriter, NoLayerOnWritesTheFrameOnly) {
  add_layer("OFF", 0);
  add_light(0, VEC3{1, 2, 3}, VEC3{});
  add_primitive(primitive(PRIM_SPHERE, VEC3{}));
  current_view.FOV = 90.0;
  ASSERT_EQ(cmd_exportpov(), 1);
  std::string s = read_file(scene_path());
  EXPECT_NE(s.find("\n#max_trace_level 5\n#max_intersections 100\n"), std::string::npos);
  EXPECT_NE(s.find("\n   direction <0, 0, 0.5>"), std::string::npos);
  EXPECT_NE(s.find("\n       right <1.33333, 0, 0>"), std::string::npos);
  std::string tail = s.substr(s.find("//****************** LIGHTS"));
  EXPECT_EQ(tail,
            "//****************** LIGHTS **********************\n\n\n"
            "//****************** TEXTURES *********************\n\n\n"
            "//****************** DEFINES *********************\n\n\n"
            "//****************** ACTION **********************");
  EXPECT_EQ(s.find("fog {"), std::string::npos);
  EXPECT_EQ(s.find("background"), std::string::npos);
}

// Numbering: a disc at the head and a sphere in a UNION layer; a second
// TRIANGLE node takes no number; a plain polyline takes one that no
// declaration uses; a layer without CSG writes its primitives unindented.
TEST_F(SceneWriter, ObjectNumbersAndCsgBlocks) {
  add_layer("U", LAYER_ON | LAYER_CSG_UNION);
  add_primitive(primitive(PRIM_SPHERE, VEC3{}));
  add_primitive(primitive(PRIM_DISC, VEC3{}));
  add_layer("N", LAYER_ON);
  auto* line = static_cast<POLY_RECORD*>(std::calloc(1, sizeof(POLY_RECORD)));
  line->subtype = POLY_POLYLINE;
  line->count = 2;
  line->vertices = static_cast<VEC3*>(std::calloc(2, sizeof(VEC3)));
  line->vertices[1] = VEC3{1, 1, 1};
  ASSERT_NE(add_object_node(line, OBJ_POLY), nullptr);
  add_primitive(primitive(PRIM_CUBE, VEC3{}));
  add_triangle(VEC3{0, 0, 0}, VEC3{1, 0, 0}, VEC3{0, 1, 0}, 0);
  add_triangle(VEC3{0, 0, 1}, VEC3{1, 0, 1}, VEC3{0, 1, 1}, 0);
  add_primitive(primitive(PRIM_DISC, VEC3{}));
  add_layer("LIGHTS ONLY", LAYER_ON);
  add_light(0, VEC3{}, VEC3{});
  ASSERT_EQ(cmd_exportpov(), 1);
  std::string s = read_file(scene_path());
  std::string action = s.substr(s.find("//****************** ACTION"));
  EXPECT_EQ(action,
            "//****************** ACTION **********************"
            "\n\n// LAYER: U\nobject { H0_Disc }\n\nunion {\n    \n    object { H1_Sphere }\n}"
            "\n\n// LAYER: N\nobject { H2_Disc }\nobject { H3_Triangles }"
            "\n\nobject { H4_Box }"
            "\n\n// LAYER: LIGHTS ONLY");
  EXPECT_NE(s.find("#declare H3_Triangles"), std::string::npos);
  EXPECT_EQ(s.find("H5_"), std::string::npos) << "the polyline's number is unused";
  EXPECT_EQ(s.find("H6_"), std::string::npos);
}

// A cone typed with length 0 (or one that rounds to 0) would make POV-Ray
// refuse the whole scene: it is left out, alone and inside a CSG block, and
// the rest still renders.
TEST_F(SceneWriter, ConeWithBothEndsAtOnePointIsLeftOut) {
  add_layer("U", LAYER_ON | LAYER_CSG_UNION);
  PRIMITIVE_RECORD flat = primitive(PRIM_CONE, VEC3{});
  flat.radius1 = flat.radius2 = 1;
  flat.length = 1e-9;
  add_primitive(flat);
  add_primitive(primitive(PRIM_SPHERE, VEC3{}));
  add_layer("ONLY", LAYER_ON | LAYER_CSG_DIFF);
  flat.length = 0;
  add_primitive(flat);
  add_light(0, VEC3{0, 5, -5}, VEC3{});
  render_options.width = 32;
  render_options.height = 24;
  ASSERT_EQ(cmd_exportpov(), 1);
  std::string s = read_file(scene_path());
  EXPECT_EQ(s.find("cone {"), std::string::npos);
  EXPECT_EQ(s.find("_Cone }"), std::string::npos);
  EXPECT_NE(s.find("\n    object { H0_Sphere }"), std::string::npos);
  EXPECT_EQ(s.find("difference {"), std::string::npos) << "a block with nothing in it";
  ASSERT_EQ(cmd_cml(), 1);
  std::string option_file;
  ASSERT_TRUE(dos_path_to_host(path_buffer, option_file));
  EXPECT_EQ(run_bridge(option_file), 0) << s;
}

// Smoothed meshes as the BEZIER command builds them: a sphere (an 8-point
// ring swept along a 6-point profile, closed in N) and a tube closed in M,
// declared as bicubic patches and rendered by POV-Ray through the bridge.
TEST_F(SceneWriter, BezierMeshesRenderThroughTheBridge) {
  static const double ring[8][2] = {{-1, -0.55}, {-1, 0.55}, {-0.55, 1}, {0.55, 1},
                                    {1, 0.55},   {1, -0.55}, {0.55, -1}, {-0.55, -1}};
  static const double profile[6][2] = {{0, 1}, {0.55, 1}, {1, 0.55}, {1, -0.55}, {0.55, -1}, {0, -1}};
  add_layer("LIGHTS", LAYER_ON);
  add_light(0, VEC3{5, 10, -10}, VEC3{});
  add_layer("PATCHES", LAYER_ON);
  OBJ_NODE* meshes[2] = {add_bezier_mesh(7, 5, POLY_N_CLOSED,
                                           [](int i, int j) {
                                             const double rho = 1.5 * profile[j][0];
                                             return VEC3{-2 + rho * ring[i][0], 1.5 * profile[j][1],
                                                         rho * ring[i][1]};
                                           }),
                           add_bezier_mesh(3, 7, POLY_M_CLOSED, [](int k, int c) {
                             return VEC3{2.5 + ring[c][0], k * 0.8 - 1.2, ring[c][1]};
                           })};
  for (OBJ_NODE* node : meshes) {
    ASSERT_NE(node, nullptr);
    std::snprintf(node->texture, sizeof node->texture, "Jade");
  }
  render_options.width = 120;
  render_options.height = 90;
  ASSERT_EQ(cmd_exportpov(), 1);
  std::string s = read_file(scene_path());
  // Sphere: 3 x 2 windows and 2 N-seam patches; tube: 1 x 3 windows and one
  // M-seam patch per group of four rows.
  EXPECT_NE(s.find("#declare H1_Bezier = union { // LAYER: PATCHES"), std::string::npos) << s;
  EXPECT_NE(s.find("#declare H0_Bezier = union { // LAYER: PATCHES"), std::string::npos) << s;
  size_t patches = 0;
  for (size_t at = s.find("bicubic_patch {"); at != std::string::npos; at = s.find("bicubic_patch {", at + 1))
    ++patches;
  EXPECT_EQ(patches, 8u + 4u) << s;
  EXPECT_NE(s.find("\nobject { H0_Bezier }"), std::string::npos) << s;
  EXPECT_NE(s.find("\nobject { H1_Bezier }"), std::string::npos) << s;

  ASSERT_EQ(cmd_cml(), 1);
  std::string option_file;
  ASSERT_TRUE(dos_path_to_host(path_buffer, option_file));
  ASSERT_EQ(run_bridge(option_file), 0) << s;
  IMAGE_INFO image = read_ppm(root_ + "/SCENE/KVX.RAW");
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 120);
  EXPECT_GT(image.distinct, 20) << "the image is (nearly) blank";
}

// The same through kvx: a sphere made by BEZIER and a light, written by
// EXPORTPOV and rendered through the bridge.
TEST(SceneWriterProgram, BezierSphereFromTheCommandRenders) {
  const std::string dir = make_program_dir("bezier_sphere_render");
  write_text_file(dir + "/SUPPORT/INCLUDE.DAT",
                  "#default { texture { pigment { color rgb <1, 1, 1> } finish { ambient 0.1 diffuse 0.8 } } }\n");
  const std::string script =
      "wait \\nCommand: \nmove 250 200\n"
      "type BEZIER\nkey Enter\nwait <Sphere,Torus,Dish,Cylinder,Cylinder2>: \ntype S\nkey Enter\n"
      "wait B_SPHERE> Center point: \ntype 0,0,0\nkey Enter\nwait Set Radius: \ntype 2\nkey Enter\n"
      "wait \\nCommand: \ntype POINTLIGHT\nkey Enter\nwait Center point: \ntype 5,10,-20\nkey Enter\n"
      "wait \\nCommand: \ntype EXPORTPOV\nkey Enter\nwait Making <UNTITLED.POV>\n"
      "wait \\nCommand: \ntype CML\nkey Enter\nwait Making <UNTITLED.CML>\n"
      "wait \\nCommand: \ntype EXIT\nkey Enter\nwait Save changes\ntype N\nkey Enter\n";
  const KvxRun run = run_kvx(dir, script, {}, 90);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  const std::string scene = read_text_file(dir + "/SCENE/UNTITLED.POV");
  // 3 x 2 windows and 2 N-seam patches.
  size_t patches = 0;
  for (size_t at = scene.find("bicubic_patch {"); at != std::string::npos; at = scene.find("bicubic_patch {", at + 1))
    ++patches;
  EXPECT_EQ(patches, 8u) << scene;
  EXPECT_NE(scene.find("type 1   flatness 0.01   u_steps 6   v_steps 6"), std::string::npos) << scene;
  ASSERT_EQ(run_bridge(dir + "/SCENE/UNTITLED.CML"), 0) << scene;
  const IMAGE_INFO image = read_ppm(dir + "/SCENE/UNTITLED.RAW");
  ASSERT_TRUE(image.ok);
  EXPECT_GT(image.distinct, 20) << "the image is (nearly) blank";
}

// A disk that fills up while the scene is written: not reported as written
// (result 2, so the render stops), no cut-off scene is left behind, and an
// older scene of the name is kept as it was.
TEST_F(SceneWriter, SceneThatCannotBeWrittenWholeIsNotWritten) {
  add_layer("MANY", LAYER_ON);
  for (int i = 0; i < 400; ++i) add_primitive(primitive(PRIM_SPHERE, VEC3{double(i), 0, 0}));
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "over an older scene" : "without one");
    if (older) write_text_file(scene_path(), "the older scene");
    FileSizeLimit limit;
    ASSERT_NO_FATAL_FAILURE(limit_file_size(limit, 12000));
    const int result = cmd_exportpov();
    lift_file_size_limit(limit);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(std::filesystem::exists(scene_path()), older);
    if (older) {
      EXPECT_EQ(read_file(scene_path()), "the older scene");
    }
    EXPECT_FALSE(std::filesystem::exists(root_ + "/SCENE/KVX.$$$"));
  }
}

// A scene file that cannot be created: result 2, nothing written.
TEST_F(SceneWriter, SceneFileThatCannotBeCreated) {
  set_text(scene_dir, sizeof scene_dir, host_path_to_dos((root_ + "/NO/SUCH/DIR").c_str()));
  EXPECT_EQ(cmd_exportpov(), 2);
}

struct ROUNDING_CASE {
  int decimals;
  double value;
  const char* text;
};

TEST(Rounding, ToDecimalsTiesToEven) {
  const ROUNDING_CASE cases[] = {
      {0, 1.5, "2"},          {0, 2.5, "2"},         {0, -2.5, "-2"},       {6, 0.1234565, "0.123456"},
      {6, 1e-7, "0"},         {6, -1e-7, "0"},       {2, 1.005, "1"},       {-1, 125.0, "120"},
      {-1, 135.0, "140"},     {-2, 149.0, "100"},    {2, 0.125, "0.12"}, {2, 0.375, "0.38"},      {6, 1e15 + 0.25, "1e+15"},
      {6, 123456.7890125, "123457"}, {18, 0.5, "0.5"}, {6, 0.0, "0"}};
  for (const ROUNDING_CASE& c : cases) {
    decimals = c.decimals;
    char text[64];
    std::snprintf(text, sizeof text, "%g", round_for_output(c.value));
    EXPECT_STREQ(text, c.text) << "DECIMALS " << c.decimals << " value " << c.value;
  }
  // Values above %g's precision: the rounding itself.
  decimals = 6;
  EXPECT_EQ(round_for_output(0.1234565), 0.123456);
  EXPECT_EQ(round_for_output(123456.7890125), 123456.789012);
  EXPECT_EQ(round_for_output(1e17 + 16.0), 1e17 + 16.0);  // d lowered, value kept
  decimals = 6;
}

// The scene's numbers are written without printf: the text must be exactly
// what "%g" writes, for rounded values, ties between two roundings, powers
// of ten, the ends of the fixed form and values far outside it.
TEST(Rounding, NumbersAreWrittenAsPercentG) {
  std::vector<double> values = {0.5,       1.5,        2.5e-5,     1234565.0,  999999.5,   9999995.0,  0.000099999995,
                                0.0001,    0.00009999, 123456.5,   100000.0,   1e6,        1e15 + 0.25, 1e-300,
                                4.9e-324,  1.7e308,    -0.0,       0.0,        -2.75,      0.1 + 0.2, 1e22,
                                1e23,      9.999995e-5, 3.0000005, 12345649.999999, std::nan(""), INFINITY, -INFINITY};
  unsigned seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  for (int i = 0; i < 200000; ++i) {
    const double mantissa = next() / double(1 << 24) + next() / double(1u << 24) / double(1 << 24);
    const int exponent = static_cast<int>(next() % 70) - 35;
    double v = mantissa * std::pow(10.0, exponent) * (next() % 2 ? -1 : 1);
    if (i % 3 == 0) {  // values already rounded to some DECIMALS
      decimals = static_cast<int>(next() % 16);
      v = round_for_output(v);
    }
    values.push_back(v);
  }
  decimals = 6;
  for (double v : values) {
    char expected[64], got[64];
    std::snprintf(expected, sizeof expected, "%g", v);
    const int length = format_pov_number(got, v);
    ASSERT_STREQ(got, expected) << std::hexfloat << v;
    ASSERT_EQ(length, static_cast<int>(std::strlen(expected)));
  }
}

// A DECIMALS beyond what rounding can use (a huge value in KVX.INI) is held
// to 15 places, or to -308: the step and every rounded value stay finite and
// the values keep their meaning.
TEST(Rounding, HugeDecimalsAreHeld) {
  const struct {
    int decimals;
    double step;
    double value, rounded;
  } cases[] = {{INT_MAX, 1e-15, 1.25, 1.25},    {16, 1e-15, 0.1234567890123456789, 0.123456789012346},
               {-INT_MAX, 1e308, 1.25e300, 0.0}, {-400, 1e308, -7.0, 0.0},
               {-308, 1e308, 1e308, 1e308}};
  for (const auto& c : cases) {
    decimals = c.decimals;
    compute_output_round_step();
    EXPECT_DOUBLE_EQ(output_round_step, c.step) << c.decimals;
    EXPECT_EQ(round_for_output(c.value), c.rounded) << c.decimals;
    EXPECT_TRUE(std::isfinite(round_for_output(-123456.789))) << c.decimals;
  }
  decimals = 6;
  compute_output_round_step();
}

TEST(Rounding, StepAndSameVertex) {
  decimals = 6;
  compute_output_round_step();
  EXPECT_DOUBLE_EQ(output_round_step, 1e-6);
  EXPECT_EQ(is_same_vertex(VEC3{1, 2, 3}, VEC3{1 + 1e-7, 2, 3 - 1e-7}), 1);
  EXPECT_EQ(is_same_vertex(VEC3{1, 2, 3}, VEC3{1 + 2e-6, 2, 3}), 0);
  decimals = 0;
  compute_output_round_step();
  EXPECT_DOUBLE_EQ(output_round_step, 1.0);
  decimals = -2;
  compute_output_round_step();
  EXPECT_DOUBLE_EQ(output_round_step, 100.0);
  decimals = 6;
  VEC3 flat[3] = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}};
  VEC3 real[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1e-4, 0}};
  EXPECT_EQ(is_degenerate_triangle(flat), 1);
  EXPECT_EQ(is_degenerate_triangle(real), 0);
}

}  // namespace
