// Settings the dialogs and part editors accept, and records other tools
// wrote, each in a scene rendered by the real POV-Ray through the bridge:
// the scene is taken whole (no parse error, no triangle dropped) and the
// picture shows what is there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/pov_objects.h"
#include "render/pov_writer.h"
#include "render/render_launch.h"
#include "render/texture_library.h"
#include "render/texture_maker.h"
#include "render_fixture.h"
#include "texture_fixture.h"
#include "support/kvx_harness.h"

using namespace render_test;

namespace {

// The record images follow each other with no separator or count, in the order given, which lets a
// case put a texture after one that refers to it.
void write_library(const std::string& root, const std::vector<TEXTURE_RECORD>& records) {
  std::string bytes;
  for (const TEXTURE_RECORD& r : records) bytes += image_of(r);
  write_text_file(root + "/SUPPORT/TEXTURES.WRK", bytes);
}

// An uncompressed Targa of 8 x 8 pixels: grey (type 3) or true colour.
void write_targa(const std::string& path, bool grey) {
  // A Targa header is 18 bytes. Zero filling leaves it with no ID text and no colour map, and
  // clears the high bytes of width and height, so the low bytes set below give 8 x 8 on their own.
  std::string tga(18, '\0');
  tga[2] = grey ? 3 : 2;
  tga[12] = 8;
  tga[14] = 8;
  tga[16] = grey ? 8 : 24;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The sum passes 255 towards the far corner and wraps: x = 7, y = 7 gives 336, stored as 80.
      // The picture therefore has many distinct values rather than a flat tone.
      const char v = static_cast<char>((x * 32 + y * 16) & 0xFF);
      // A true colour pixel is three bytes, stored blue, green, red. Both ramps stay inside a
      // byte: 255 - 7 * 30 is 45 and 7 * 30 is 210.
      tga += grey ? std::string(1, v) : std::string{v, static_cast<char>(255 - x * 30), static_cast<char>(y * 30)};
    }
  write_text_file(path, tga);
}

// The texture name goes on the object node, not into the primitive record, and is cut to fit the
// node's buffer. An empty name leaves the sphere without a texture of its own.
OBJ_NODE* add_sphere(VEC3 at, const char* texture) {
  PRIMITIVE_RECORD r = primitive(PRIM_SPHERE, at);
  r.radius1 = 1.0;
  OBJ_NODE* n = add_primitive(r);
  if (n != nullptr) std::snprintf(n->texture, sizeof n->texture, "%s", texture);
  return n;
}

// The record is zeroed, so whatever a case does not set is 0, and the vertex pointer stays null
// for an empty list. The returned pointer lets a case fill in further fields after the node has
// been added.
POLY_RECORD* add_poly(int subtype, const std::vector<VEC3>& vertices) {
  auto* r = static_cast<POLY_RECORD*>(std::calloc(1, sizeof(POLY_RECORD)));
  r->subtype = subtype;
  r->count = static_cast<int32_t>(vertices.size());
  if (!vertices.empty()) {
    r->vertices = static_cast<VEC3*>(std::calloc(vertices.size(), sizeof(VEC3)));
    for (size_t i = 0; i < vertices.size(); ++i) r->vertices[i] = vertices[i];
  }
  // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and can't
  // be used in a function that returns one.
  EXPECT_NE(add_object_node(r, OBJ_POLY), nullptr);
  return r;
}

struct RENDER_CASE {
  const char* name;
  std::function<void(const std::string& root)> build;  // on a layer "L" with a light
  // Exact substrings of the written scene. Line breaks and indentation in them count, so a change
  // to the writer's layout shows up here as well.
  std::vector<std::string> in_scene, not_in_scene;
  int rejected;  // texture names left out of the scene
};

class SceneSettings : public ::testing::Test {
 protected:
  // The setting is a global. Resetting it here also covers a test that a failed ASSERT ended
  // early.
  void TearDown() override { decimals = 6; }
};

// Each case is written, rendered, and checked on its text, POV-Ray's
// messages and the picture.
TEST_F(SceneSettings, EachCaseRendersThroughPovRay) {
  const RENDER_CASE cases[] = {
      {"image and bump map ticked without a file",
       [](const std::string& root) {
         TEXTURE_RECORD image = named("NoImage"), bump = named("NoBump");
         // Only the kinds are set, 4 for an image map and 6 for a bump map, with no file name.
         // Both textures must still be declared, with a remark in place of the map and no empty
         // pair of quotes.
         image.pigment.kind = 4;
         bump.normal.kind = 6;
         write_library(root, {image, bump});
         add_sphere(VEC3{-1.2, 0, 0}, "NoImage");
         add_sphere(VEC3{1.2, 0, 0}, "NoBump");
       },
       {"\n        // image_map without a file name left out", "\n    // bump_map without a file name left out",
        "#declare NoImage = texture {", "#declare NoBump = texture {"},
       {"\"\""},
       0},
      {"area lights of 0 x 0 and of counts below 0",
       [](const std::string&) {
         // Counts below 1 have to come out as 1, hence the expected "1, 1" before "adaptive". The
         // location's x is -3 - n, so the two lights stand apart at -3 and 1.
         for (int32_t n : {0, -4}) {
           OBJ_NODE* light = add_light(LIGHT_AREA, VEC3{-3.0 - n, 6, -6}, VEC3{0, 0, 0});
           auto* r = static_cast<LIGHT_RECORD*>(light->record);
           r->area_n1 = n;
           r->area_n2 = 0;
         }
         add_sphere(VEC3{}, "");
       },
       {">, 1, 1\n    adaptive"},
       {">, 0,", ", 0\n    adaptive", ", -4,"},
       0},
      {"texture names nothing defines",
       [](const std::string& root) {
         write_text_file(root + "/SUPPORT/TEXTURES.DAT", "Jade\nWhite_Marble\n");
         // Appends to what the test loop wrote before calling this function, so the default
         // texture stays in force.
         write_text_file(root + "/SUPPORT/INCLUDE.DAT",
                         read_file(root + "/SUPPORT/INCLUDE.DAT") +
                             "#declare Own_Tex = texture { pigment { color rgb <0, 0, 1> } }\n"
                             "#include \"extra.inc\"\n");
         write_text_file(root + "/SCENE/extra.inc", "#declare Included_Tex = texture { pigment { color rgb <0, 1, 0> } }\n");
         TEXTURE_RECORD tiled = named("Tiled"), layers = named("Layers");
         tiled.kind = 1;
         // A tiling whose named texture doesn't exist: the scene must hold a plain pigment under
         // the name Tiled, and no "tiles {" block.
         std::snprintf(tiled.texture_name_1, sizeof tiled.texture_name_1, "Nowhere");
         layers.kind = 2;
         // One layer exists and one doesn't. The good one must be kept and only the other dropped.
         std::snprintf(layers.texture_name_2, sizeof layers.texture_name_2, "Leaf");
         std::snprintf(layers.texture_name_3, sizeof layers.texture_name_3, "Missing");
         // Leaf comes after Layers, which uses it. POV-Ray needs a name declared before its use,
         // so the scene can't simply follow the order of the library.
         write_library(root, {tiled, layers, named("Leaf")});
         // "jade" must be written as Jade, the spelling in TEXTURES.DAT. The four rejected names
         // are Gone on a sphere, Nowhere in Tiled, Missing in Layers and Vanished on the layer
         // below.
         const char* worn[] = {"Gone", "jade", "Own_Tex", "Included_Tex", "Tiled", "Layers"};
         for (int i = 0; i < 6; ++i) add_sphere(VEC3{-3.75 + 1.5 * i, 0, 0}, worn[i]);
         const int csg = add_layer("CSG", LAYER_ON | LAYER_CSG_UNION);
         std::snprintf(layer_table[csg].texture, sizeof layer_table[csg].texture, "Vanished");
         add_sphere(VEC3{0, 2, 0}, "");
       },
       {"texture { Jade }", "texture { Own_Tex }", "texture { Included_Tex }", "texture { Tiled }",
        "texture { Layers }", "\n    texture { Leaf }", "#declare Tiled = texture {\n    pigment"},
       {"Gone", "Nowhere", "Missing", "Vanished", "jade", "tiles {"},
       4},
      {"file names typed in another case",
       [](const std::string& root) {
         // The files are in upper case while the records name them in lower or mixed case. The
         // scene must carry the spelling on disk, or a case-sensitive file system would not find
         // them.
         write_targa(root + "/SCENE/HF.TGA", true);
         write_targa(root + "/SCENE/IMG.TGA", false);
         PRIMITIVE_RECORD hf = primitive(PRIM_HEIGHTFIELD, VEC3{-2.5, -1, -1});
         std::snprintf(hf.file_name, sizeof hf.file_name, "hf.tga");
         hf.image_type = PRIM_IMAGE_TGA;
         hf.scale = VEC3{2, 1, 2};
         add_primitive(hf);
         TEXTURE_RECORD image = named("Pictured"), bump = named("Bumped");
         image.pigment.kind = 4;
         image.pigment.image_type = 1;
         std::snprintf(image.pigment.image_file, sizeof image.pigment.image_file, "img.tga");
         bump.normal.kind = 6;
         bump.normal.image_type = 1;
         std::snprintf(bump.normal.bump_file, sizeof bump.normal.bump_file, "Img.Tga");
         write_library(root, {image, bump});
         add_sphere(VEC3{1, 0, 0}, "Pictured");
         add_sphere(VEC3{2.5, 1, 1}, "Bumped");
       },
       {"\n    tga \"HF.TGA\"", "image_map {\n            tga \"IMG.TGA\"", "bump_map {\n            tga \"IMG.TGA\""},
       {"hf.tga", "img.tga", "Img.Tga"},
       0},
      {"surfaces of fewer than 2 vertices and a primitive of no kind",
       [](const std::string&) {
         // The numbers in the expected texts run layer by layer and, within a layer, from the last
         // object added to the first. That makes this extrusion H2 and the revolution H0, then H3
         // the sphere and H4 the unknown primitive on the CSG layer.
         add_poly(POLY_EXTRUDE, {VEC3{0, 0, 0}});
         add_poly(POLY_MESH, {});
         add_poly(POLY_REVOLUTION, {});
         add_layer("CSG", LAYER_ON | LAYER_CSG_UNION);
         add_primitive(primitive(99, VEC3{}));
         add_sphere(VEC3{}, "");
       },
       {"// H2_Extrude: fewer than 2 vertices, left out // LAYER: L",
        "// H1_Mesh: fewer than 2 vertices, left out", "// H0_Revolution: fewer than 2 vertices, left out",
        "// H4: a primitive of unknown kind 99, left out // LAYER: CSG", "\n\nunion {\n    object { H3_Sphere }\n    \n}"},
       {"_Extrude }", "_Mesh }", "_Revolution }", "H4_", "object { H4"},
       0},
      {"texture names the include files or the scene's declarations hold",
       [](const std::string& root) {
         // H0_Sphere is also the name the scene gives its first sphere. A texture declared under
         // it would share one identifier with that object, so the object's declaration must win.
         TEXTURE_RECORD clash = named("H0_Sphere");
         clash.pigment.colors[0] = RGBF_COLOR{1.0f, 0.0f, 0.0f, 0.0f};
         write_library(root, {clash, named("CH2RGB"), named("Tiles_Ptrn"), named("Fine")});
         add_sphere(VEC3{-2, 0, 0}, "H0_Sphere");
         add_sphere(VEC3{0, 0, 0}, "H0_Sphere");
         add_sphere(VEC3{2, 0, 0}, "CH2RGB");
         add_sphere(VEC3{0, 2, 0}, "Fine");
       },
       {"#declare Fine = texture {", "texture { Fine }", "#declare H0_Sphere = sphere {",
        "#declare H1_Sphere = sphere {"},
       {"#declare H0_Sphere = texture", "texture { H0_Sphere }", "CH2RGB", "Tiles_Ptrn"},
       3},
      {"a camera whose look-at point is its location, as written",
       [](const std::string&) {
         current_view.CAM = VEC3{0, 0, -8};
         // The points differ by 1e-9 in z, which the written digits lose, so both would read -8.
         // The expected look_at is one unit further along z, at -7.
         current_view.TAR = VEC3{0, 0, -8 + 1e-9};
         add_sphere(VEC3{}, "");
       },
       {"\n    location <0, 0, -8>", "\n     look_at <0, 0, -7>"},
       {"look_at <0, 0, -8>"},
       0},
      {"triangles degenerate once rounded or in six digits",
       [](const std::string&) {
         // A profile that starts and ends on an axis at an angle, revolved.
         POLY_RECORD* r = add_poly(POLY_REVOLUTION, {VEC3{0, 0, 0}, VEC3{1.2, 0.4, 0.3}, VEC3{0.9, 1.4, 0.2},
                                                     VEC3{0.3, 0.9, 0.3}});
         // The axis runs through the first and last vertices, so those stay in place as the
         // profile turns. A triangle with two corners on such an end has no area.
         r->point_a = VEC3{0, 0, 0};
         r->point_b = VEC3{0.3, 0.9, 0.3};
         r->angle = 360;
         r->m = 16;
         add_layer("T", LAYER_ON);
         for (int flags : {0, static_cast<int>(OBJ_SMOOTH_TRIANGLE)}) {
           // With six decimals the third corner's y, -1 + 4e-7, is written as -1. All three
           // corners then lie on one line.
           add_triangle(VEC3{-3, -1, 0}, VEC3{-2, -1, 0}, VEC3{-1, -1 + 4e-7, 0}, flags);
           // In six significant digits 1e6 + 1e-3 is 1e+06, so the three corners fall together.
           add_triangle(VEC3{1e6, 0, 0}, VEC3{1e6 + 1e-3, 0, 0}, VEC3{1e6, 1e-3, 0}, flags);
           // The triangle that must survive in both rounds. Its third corner has z = 0 when flat
           // and is lifted by the flag when smooth.
           add_triangle(VEC3{1, -1, 0}, VEC3{3, -1, 0}, VEC3{2, 1, 0.1 * flags}, flags);
         }
       },
       {"\n    triangle {<1, -1, 0>, <3, -1, 0>, <2, 1, 0> }", "smooth_triangle {<1, -1, 0>"},
       {"4e-07", "<1e+06", "<-3, -1, 0>"},
       0},
  };
  for (const RENDER_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // The index comes from pointer subtraction, which works only because c is a reference into the
    // array and not a copy. It gives each case a directory of its own.
    const std::string root = test_dir("settings_") + "_" + std::to_string(&c - cases);
    start_render_environment(root);
    // Written before build runs, since one case extends this file. It also gives objects without a
    // texture a visible colour.
    write_text_file(root + "/SUPPORT/INCLUDE.DAT",
                    "#default { texture { pigment { color rgb <1, 0.9, 0.8> } finish { ambient 0.2 diffuse 0.7 } } }\n");
    add_layer("L", LAYER_ON);
    add_light(0, VEC3{4, 10, -10}, VEC3{});
    c.build(root);
    render_options.width = 64;
    render_options.height = 48;
    ASSERT_EQ(cmd_exportpov(), 1);
    const std::string scene = read_file(root + "/SCENE/KVX.POV");
    for (const std::string& text : c.in_scene) EXPECT_NE(scene.find(text), std::string::npos) << text << "\n" << scene;
    for (const std::string& text : c.not_in_scene)
      EXPECT_EQ(scene.find(text), std::string::npos) << text << "\n" << scene;
    EXPECT_EQ(rejected_texture_names, c.rejected) << scene;
    ASSERT_EQ(cmd_cml(), 1);
    std::string option_file;
    // cmd_cml leaves the option file's DOS path in path_buffer, and the bridge needs it as a host
    // path.
    ASSERT_TRUE(dos_path_to_host(path_buffer, option_file));
    EXPECT_EQ(run_bridge(option_file), 0) << scene;
    // "Possible " is 9 characters long, so each match is accepted only with those 9 in front of
    // it. The at >= 9 test comes first because the unsigned subtraction would otherwise wrap.
    const std::string messages = read_file(option_file + ".log");
    // Every scene gets POV-Ray 3.7's "Possible Parse Error" about its header.
    for (size_t at = messages.find("Parse Error"); at != std::string::npos; at = messages.find("Parse Error", at + 1))
      EXPECT_TRUE(at >= 9 && messages.compare(at - 9, 9, "Possible ") == 0) << messages;
    // POV-Ray only warns about a degenerate triangle and carries on, so the exit status alone
    // would not show one.
    EXPECT_EQ(messages.find("Degenerate"), std::string::npos) << messages << scene;
    const IMAGE_INFO image = read_ppm(root + "/SCENE/KVX.RAW");
    EXPECT_TRUE(image.ok);
    EXPECT_GT(image.distinct, 8) << "the picture is (nearly) blank";
    stop_render_environment();
  }
}

// A file name is written as the directories the ray tracer searches spell
// it (the output directory, where it runs, then LIB_DIR and SCENE_DIR); one
// found nowhere as typed.
TEST_F(SceneSettings, FileNamesAreWrittenAsFound) {
  const std::string root = test_dir("names_");
  start_render_environment(root);
  ensure_dir(root + "/SCENE/Maps");
  write_text_file(root + "/SCENE/HF.GIF", "x");
  write_text_file(root + "/SCENE/Maps/Img.Gif", "x");
  const std::string absolute = host_path_to_dos((root + "/scene/hf.gif").c_str());
  // A name that is found comes back in the spelling on disk with forward slashes. One that isn't
  // comes back exactly as typed, backslash included.
  const struct {
    std::string typed, written;
    bool exists;
  } cases[] = {
      {"hf.gif", "HF.GIF", true},
      {"HF.GIF", "HF.GIF", true},
      {"maps\\img.gif", "Maps/Img.Gif", true},
      {"MAPS/IMG.GIF", "Maps/Img.Gif", true},
      {"COLORS.INC", "colors.inc", true},  // LIB_DIR
      {absolute, root + "/SCENE/HF.GIF", true},
      {"none.gif", "none.gif", false},
      {"maps\\none.gif", "maps\\none.gif", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    // Declared afresh for each case, so a path from an earlier one can't pass for a find.
    std::string found;
    EXPECT_EQ(scene_file_name(c.typed.c_str(), &found), c.written) << c.typed;
    EXPECT_EQ(!found.empty(), c.exists) << c.typed << " " << found;
  }
  // Output elsewhere: the scene directory is still searched.
  set_text(out_dir, sizeof out_dir, host_path_to_dos((root + "/OUT").c_str()));
  EXPECT_EQ(scene_file_name("hf.gif"), "HF.GIF");
  stop_render_environment();
}

// Names a texture can't take besides the ray tracer's words: the macros of
// colors.inc and textures.inc, and the names the scene declares its
// objects by; near misses are names like any other.
TEST_F(SceneSettings, MacroAndDeclarationNamesNameNoTexture) {
  // The value 1 marks a usable name and 0 a refused one. Matching is case-sensitive and covers the
  // whole name: H, digits, an underscore and a known kind are all needed, so H0_ and H0_Spheres
  // pass.
  const struct {
    const char* name;
    int scene_word;
  } cases[] = {{"CH2RGB", 0},        {"CHSL2RGB", 0},     {"CHSV2RGB", 0},        {"CRGB2H", 0},
               {"CRGB2HSL", 0},      {"CRGB2HSV", 0},     {"Hex_Tiles_Ptrn", 0},  {"Irregular_Bricks_Ptrn", 0},
               {"Star_Ptrn", 0},     {"Tiles_Ptrn", 0},   {"H0_Sphere", 0},       {"H12_Height_Field", 0},
               {"H7_Triangles", 0},  {"H3_Faces", 0},     {"H4_PolyPyramid", 0},  {"H99_Bezier", 0},
               {"H0_Disc", 0},       {"ch2rgb", 1},       {"Star_Ptrn2", 1},      {"H0_Spheres", 1},
               {"H_Sphere", 1},      {"h0_sphere", 1},    {"HX_Sphere", 1},       {"H0_", 1},
               {"H0Sphere", 1}};
  for (const auto& c : cases) EXPECT_EQ(is_scene_word(c.name), c.scene_word) << c.name;
}

}  // namespace
