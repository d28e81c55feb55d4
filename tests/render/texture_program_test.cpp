// The texture chooser, the texture maker with its part editors and the
// colour chooser in the real program, run headless: what the user clicks and
// types, and what lands in TEXTURES.WRK and in the scene.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_codec.h"
#include "core/text.h"
#include "render/pov_writer.h"
#include "render/texture_maker.h"
#include "render_fixture.h"
#include "texture_fixture.h"
#include "shell/layouts.h"
#include "support/kvx_harness.h"

using namespace render_test;

namespace {

// Centre pixel of cell (x, y) of a dialog of the given size on the
// 640 x 480 headless screen (80 x 30 cells).
std::string at(int width, int height, int x, int y) {
  int left = (79 + 1) / 2 - width / 2 - 1;
  int top = (29 + 1) / 2 - height / 2 - 1;
  return std::to_string((left + x) * 8 + 4) + " " + std::to_string((top + y) * 16 + 8);
}

struct DLG {
  int width, height;
  std::string click(int x, int y) const { return "click " + at(width, height, x, y) + "\nsleep 40\n"; }
  std::string type(int x, int y, const std::string& text) const {
    return click(x, y) + "type " + text + "\nkey Enter\nsleep 40\n";
  }
};

const DLG kLayers{77, 19};
const DLG kChooser{44, 21};
const DLG kMaker{50, 19};
const DLG kPigment{72, 22};
const DLG kColorMap{74, 22};
const DLG kFinish{60, 19};
const DLG kTrans{52, 12};
const DLG kColors{40, 19};
const DLG kFog{58, 20};

// Chooser items.
const std::string kChooserPgDn = kChooser.click(29, 9);
const std::string kChooserPgUp = kChooser.click(29, 3);
const std::string kChooserDown = kChooser.click(29, 7);
const std::string kChooserUp = kChooser.click(29, 5);
std::string chooser_row(int r) { return kChooser.click(3, 3 + r); }
const std::string kChooserOk = kChooser.click(5, 18);
const std::string kMakeEdit = kChooser.click(28, 12);
// The layer dialog's texture input of row r and its OK.
std::string layer_texture(int r) { return kLayers.click(61, 3 + 2 * r) + "sleep 60\n"; }
const std::string kLayersOk = kLayers.click(2, 17);

// A work file SCENE1.KVX: `layers` layers, each on with the UNION bit, a
// sphere (the first at the left, the others at the right) and the texture
// "Jade"; the sphere of the first layer has the object texture
// `object_texture`; one light.
// An empty model in one front view from `camera`, looking at the origin.
void start_model(const char* prefix, VEC3 camera) {
  start_render_environment(test_dir(prefix));
  current_view.UP = VEC3{0.0, 1.0, 0.0};
  set_camera(current_view, camera, VEC3{0.0, 0.0, 0.0});
  set_fov(current_view, 45.0);
  set_view_type(current_view, VIEW_FRONT);
  set_viewport_layout(1);
}

// The model as WORK/SCENE1.KVX, rendered at width x height.
void save_model(const std::string& program, int width, int height) {
  set_default_render_options(render_options);
  render_options.width = width;
  render_options.height = height;
  std::string path = host_path_to_dos((program + "/WORK/SCENE1.KVX").c_str());
  ASSERT_EQ(save_work_file(path.c_str()), 1);
  stop_render_environment();
}

void write_work_file(const std::string& program, int layers, const char* object_texture) {
  start_model("texture_work_", VEC3{0.0, 4.0, -10.0});
  for (int l = 0; l < layers; ++l) {
    char name[16];
    std::snprintf(name, sizeof name, "L%d", l);
    int index = add_layer(name, LAYER_ON | LAYER_CSG_UNION);
    std::snprintf(layer_table[index].texture, sizeof layer_table[index].texture, "Jade");
    PRIMITIVE_RECORD s = primitive(PRIM_SPHERE, VEC3{l == 0 ? -1.5 : 1.5, 0.0, 0.0});
    s.radius1 = 1.2;
    OBJ_NODE* n = add_primitive(s);
    if (l == 0 && n) std::snprintf(n->texture, sizeof n->texture, "%s", object_texture);
  }
  add_light(0, VEC3{5, 10, -10}, VEC3{});
  save_model(program, 96, 72);
}

std::vector<TEXTURE_RECORD> read_library(const std::string& path) {
  std::string bytes = read_file(path);
  std::vector<TEXTURE_RECORD> records;
  for (size_t at = 0; at + TEXTURE_RECORD_SIZE <= bytes.size(); at += TEXTURE_RECORD_SIZE) {
    TEXTURE_RECORD r;
    decode_texture_record(r, reinterpret_cast<const unsigned char*>(bytes.data()) + at);
    records.push_back(r);
  }
  return records;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

const std::string kStart = "wait File Loaded!\nwait Command: \n";
const std::string kExport = "type EXPORTPOV\nkey Enter\nwait Making\n";
const std::string kExit = "type EXIT\nkey Enter\nkey Enter\n";

// From the layer dialog: the chooser, the maker with every part editor and
// the colour chooser make a texture that becomes the layer's; the scene
// declares it with the object's library texture and POV-Ray renders both.
TEST(TextureProgram, MakerFromTheLayerDialogThenRender) {
  std::string dir = make_program_dir("tex_maker");
  TEXTURE_RECORD stripes;
  set_default_texture(stripes);
  std::snprintf(stripes.name, sizeof stripes.name, "ObjectStripes");
  stripes.pigment.kind = 3;
  stripes.pigment.pattern = 2;
  stripes.pigment.gradient_axis = 1;
  stripes.pigment.map_used[0] = stripes.pigment.map_used[1] = 1;
  stripes.pigment.map_positions[1] = 1.0f;
  stripes.pigment.map_colors[1] = RGBF_COLOR{0.0f, 0.0f, 1.0f, 0.0f};
  stripes.pigment.flags = TEX_FLAG_FREQUENCY;
  stripes.pigment.frequency = 4;
  write_text_file(dir + "/SUPPORT/TEXTURES.WRK", image_of(stripes));
  write_work_file(dir, 2, "ObjectStripes");

  std::string s = kStart;
  s += "type LAYERS\nkey Enter\nsleep 100\n";
  s += layer_texture(1);
  s += "shot chooser.png\n";
  s += kMakeEdit + "sleep 60\n";
  s += kMaker.type(13, 3, "LayerRed");
  s += kMaker.type(13, 11, "ABCDEFGHIJKLMNOPQRSTUVWXY");  // tile name: 19 kept
  s += kMaker.click(3, 9) + kMaker.click(21, 9);           // tiles, then layered
  s += "shot maker.png\n";
  // Pigment editor, first visit: the colour map marks kind 3, then Cancel.
  s += kMaker.click(3, 5) + "sleep 60\n";
  s += kPigment.click(19, 20) + "sleep 60\n";
  s += kColorMap.click(3, 9) + kColorMap.click(21, 20);    // kind 3, OK
  s += "shot pigment_after_map.png\n";
  s += kPigment.click(51, 20);                             // Cancel
  // Second visit: colour map entries by number, then the three colours.
  s += kMaker.click(3, 5) + "sleep 60\n";
  s += kPigment.click(19, 20) + "sleep 60\n";
  s += kColorMap.type(10, 3, "-3") + kColorMap.type(13, 5, "0.3");   // entry 3
  s += kColorMap.type(10, 3, "21") + kColorMap.type(13, 5, "0.9");   // entry 20
  s += kColorMap.type(10, 3, "0") + kColorMap.type(13, 5, "-0.1");   // entry 1
  s += kColorMap.click(27, 3);                                       // entry 1 stays used
  s += "shot colormap.png\n";
  s += kColorMap.click(21, 20);
  s += kPigment.click(3, 5) + "sleep 60\n";                          // colour 1
  s += "shot ccolor.png\n";
  s += kColors.type(10, 13, "red") + kColors.click(5, 16);           // by name, any case
  s += kPigment.click(3, 7) + "sleep 60\n";                          // colour 2
  s += kColors.click(3, 3 + 6) + kColors.click(5, 16);               // row 7: Clear, four values
  s += kPigment.type(51, 9, "0.5");                                  // colour 3 filter
  s += kPigment.click(3, 9) + "sleep 60\n";
  s += kColors.type(10, 13, "Blue") + kColors.click(5, 16);          // three values: filter kept
  s += kPigment.type(15, 7, "-0.5");                                 // colour 2 red: |x|
  s += kPigment.type(41, 15, "25");                                  // octaves: at most 10
  s += kPigment.click(20, 13);                                       // interpolate 2 -> 4
  for (int i = 0; i < 4; ++i) s += kPigment.click(32, 11);           // image type: back to gif
  s += "shot pigment.png\n";
  s += kPigment.click(37, 20);                                       // OK
  // Finish: phong on with its value, roughness 0 becomes 0.0001.
  s += kMaker.click(31, 5) + "sleep 60\n";
  s += kFinish.click(33, 11) + kFinish.type(49, 11, "0.8") + kFinish.type(49, 9, "0");
  s += "shot finish.png\n";
  s += kFinish.click(15, 16);
  // Normal: bumps, the bump-map fields and its own transform.
  const DLG normal{70, 24};
  s += kMaker.click(17, 5) + "sleep 60\n";
  s += normal.click(43, 3) + normal.type(52, 7, "-0.3") + normal.type(23, 19, "0");
  s += normal.click(3, 19) + normal.click(37, 17);           // use_index, image type tga
  for (int i = 0; i < 7; ++i) s += normal.click(41, 19);    // map type 0 .. 5, 0, 1
  s += normal.type(42, 13, "0");                              // octaves: at least 1
  s += normal.click(3, 22) + "sleep 60\n" + kTrans.type(15, 7, "-90") + kTrans.click(11, 10);
  s += "shot normal.png\n";
  s += normal.click(31, 22);
  // Transform: rotations brought into 0 to 360.
  s += kMaker.click(3, 7) + "sleep 60\n";
  s += kTrans.type(27, 7, "-90") + kTrans.type(39, 7, "450");
  s += "shot trans.png\n";
  s += kTrans.click(11, 10);
  s += kMaker.click(3, 17) + "sleep 60\n";                           // OK: saved
  s += "shot chooser_after.png\n";
  s += kChooserOk + kLayersOk + "sleep 60\n";
  s += kExport;
  s += "type CML\nkey Enter\nwait Making\n";
  s += kExit;
  KvxRun run = run_kvx(dir, s, {"SCENE1.KVX"});
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;

  std::vector<TEXTURE_RECORD> lib = read_library(dir + "/SUPPORT/TEXTURES.WRK");
  ASSERT_EQ(lib.size(), 2u);
  EXPECT_EQ(image_of(lib[0]), image_of(stripes)) << "the other record is kept as it was";
  const TEXTURE_RECORD& t = lib[1];
  EXPECT_STREQ(t.name, "LayerRed");
  EXPECT_STREQ(t.texture_name_1, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(t.kind, 2) << "layered switched the tiles off";
  const TEX_PIGMENT& p = t.pigment;
  EXPECT_EQ(p.kind, 0) << "the cancelled pigment editor dropped the colour map's kind";
  struct COLOR_CASE {
    int index;
    RGBF_COLOR expected;
  };
  const COLOR_CASE colours[] = {{0, {1.0f, 0.0f, 0.0f, 0.0f}}, {1, {0.5f, 1.0f, 1.0f, 1.0f}},
                                {2, {0.0f, 0.0f, 1.0f, 0.5f}}};
  for (const COLOR_CASE& c : colours) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(p.colors[c.index].red, c.expected.red);
    EXPECT_EQ(p.colors[c.index].green, c.expected.green);
    EXPECT_EQ(p.colors[c.index].blue, c.expected.blue);
    EXPECT_EQ(p.colors[c.index].filter, c.expected.filter);
  }
  EXPECT_EQ(p.map_positions[2], 0.3f);
  EXPECT_EQ(p.map_positions[19], 0.9f);
  EXPECT_EQ(p.map_positions[0], 0.1f);
  EXPECT_EQ(p.map_used[0], 1);
  EXPECT_EQ(p.map_used[1], 1);
  EXPECT_EQ(p.map_used[2], 0);
  EXPECT_EQ(p.octaves, 10);
  EXPECT_EQ(p.interpolate, 4);
  EXPECT_EQ(p.image_type, 0);
  EXPECT_EQ(t.finish.switches, static_cast<uint32_t>(FINISH_PHONG));
  EXPECT_EQ(t.finish.phong, 0.8f);
  EXPECT_EQ(t.finish.roughness, 0.0001f);
  EXPECT_EQ(t.normal.kind, 3);
  EXPECT_EQ(t.normal.bumps, 0.3f);
  EXPECT_EQ(t.normal.bump_size, 0.5f);
  EXPECT_EQ(t.normal.use_index, 1);
  EXPECT_EQ(t.normal.image_type, 1);
  EXPECT_EQ(t.normal.map_type, 1);
  EXPECT_EQ(t.normal.octaves, 1);
  EXPECT_EQ(t.normal.transform.rotate.x, 270.0);
  EXPECT_EQ(t.transform.rotate.y, 270.0);
  EXPECT_EQ(t.transform.rotate.z, 90.0);

  std::string scene = read_file(dir + "/SCENE/SCENE1.POV");
  size_t stripes_at = scene.find("\n\n#declare ObjectStripes = texture {");
  size_t red_at = scene.find(
      "\n\n#declare LayerRed = texture {\n    pigment { color rgbf<1, 0, 0, 0>\n    }"
      "\n    normal {\n        bumps 0.3\n        rotate <270, 0, 0>\n    }"
      "\n    finish {\n        phong 0.8  phong_size 40\n    }\n    rotate <0, 270, 90>\n}");
  ASSERT_NE(stripes_at, std::string::npos) << scene;
  ASSERT_NE(red_at, std::string::npos) << scene;
  EXPECT_LT(stripes_at, red_at) << "library order";
  EXPECT_NE(scene.find("\n    texture { Jade }\n}"), std::string::npos) << scene;
  EXPECT_NE(scene.find("\n    texture { LayerRed }\n}"), std::string::npos) << scene;
  EXPECT_NE(scene.find("texture { ObjectStripes }"), std::string::npos) << scene;

  ASSERT_EQ(run_bridge(dir + "/SCENE/SCENE1.CML"), 0) << scene;
  std::string data = read_file(dir + "/SCENE/SCENE1.RAW");
  IMAGE_INFO image = read_ppm(dir + "/SCENE/SCENE1.RAW");
  ASSERT_TRUE(image.ok);
  ASSERT_EQ(image.width, 96);
  size_t pixels = data.size() - static_cast<size_t>(96) * 72 * 3;
  long blue_left = 0, red_left = 0, red_right = 0, blue_right = 0;
  for (int y = 16; y < 56; ++y)
    for (int x = 0; x < 96; ++x) {
      const unsigned char* px = reinterpret_cast<const unsigned char*>(data.data()) + pixels + (y * 96 + x) * 3;
      bool red = px[0] > 80 && px[1] < 40 && px[2] < 40;
      bool blue = px[2] > 80 && px[0] < 60 && px[1] < 60;
      (x < 48 ? red_left : red_right) += red;
      (x < 48 ? blue_left : blue_right) += blue;
    }
  // The left sphere has its striped object texture, the right one its
  // layer's red.
  EXPECT_GT(blue_left, 20);
  EXPECT_GT(red_right, 100);
  EXPECT_EQ(red_left, 0);
  EXPECT_EQ(blue_right, 0);
}

// 26 names: "Lib0" in the library, then N00 to N24 predefined.
void write_chooser_names(const std::string& dir) {
  std::string names;
  for (int i = 0; i < 25; ++i) names += "N" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
  write_text_file(dir + "/SUPPORT/TEXTURES.DAT", names);
  TEXTURE_RECORD lib0;
  set_default_texture(lib0);
  std::snprintf(lib0.name, sizeof lib0.name, "Lib0");
  write_text_file(dir + "/SUPPORT/TEXTURES.WRK", image_of(lib0));
}

// The chooser's list, paging, search, cancel and OK, each run from a row of
// the layer dialog, which keeps the chosen name as the layer's texture.
TEST(TextureProgram, ChooserPagingSearchAndCancel) {
  std::string dir = make_program_dir("tex_chooser");
  write_chooser_names(dir);
  // The work file's layers wear Jade: the scene takes the names listed.
  {
    FILE* f = std::fopen((dir + "/SUPPORT/TEXTURES.DAT").c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("Jade\n", f);
    std::fclose(f);
  }
  write_work_file(dir, 5, "");

  std::string s = kStart;
  s += "type LAYERS\nkey Enter\nsleep 100\n";
  // OK without a choice gives the empty name: no texture for layer 0.
  s += layer_texture(0) + kChooserPgUp + "shot chooser_list.png\n" + kChooserOk;
  // The library's names come first.
  s += layer_texture(1) + chooser_row(0) + kChooserOk;
  // Page down, line up, second row: position 10.
  s += layer_texture(2) + kChooserPgDn + kChooserUp + chooser_row(1) + kChooserOk;
  // A search in other letter case takes the stored spelling; a beginning of
  // a name matches nothing and keeps it.
  s += layer_texture(3) + kChooser.type(9, 15, "n07") + kChooser.type(9, 15, "N0") + kChooserOk;
  // Ctrl-C after a click: the layer keeps its texture.
  s += layer_texture(4) + chooser_row(2) + "key Ctrl-C\nsleep 60\n";
  s += kLayersOk + kExport + kExit;
  KvxRun run = run_kvx(dir, s, {"SCENE1.KVX"});
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  std::string scene = read_file(dir + "/SCENE/SCENE1.POV");
  // Layer lines in table order; the CSG blocks end with the layer texture.
  std::vector<std::string> textures;
  for (size_t p = scene.find("\n    texture { "); p != std::string::npos; p = scene.find("\n    texture { ", p + 1)) {
    size_t end = scene.find(" }", p + 15);
    textures.push_back(scene.substr(p + 15, end - p - 15));
  }
  EXPECT_EQ(textures, (std::vector<std::string>{"Lib0", "N09", "N07", "Jade"})) << scene;
  EXPECT_EQ(count(scene, "\nunion {"), 5u) << scene;
  EXPECT_EQ(count(scene, "#declare Lib0 = texture {"), 1u) << scene;
}

// Paging stops at the end of the list: the first row after two pages down
// is position 16 of 26.
TEST(TextureProgram, ChooserPageDownStopsAtTheLastPage) {
  std::string dir = make_program_dir("tex_chooser_end");
  write_chooser_names(dir);
  write_work_file(dir, 1, "");
  std::string s = kStart;
  s += "type LAYERS\nkey Enter\nsleep 100\n";
  s += layer_texture(0) + kChooserPgDn + kChooserPgDn + kChooserDown + chooser_row(0) + kChooserOk;
  s += kLayersOk + kExport + kExit;
  KvxRun run = run_kvx(dir, s, {"SCENE1.KVX"});
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  std::string scene = read_file(dir + "/SCENE/SCENE1.POV");
  EXPECT_NE(scene.find("\n    texture { N15 }\n}"), std::string::npos) << scene;
}

// The colour chooser from FOG.DLG: paging to the last page, a search in other
// case, a name that is not there, OK without a choice and a cancel.
TEST(TextureProgram, ColourChooserFromTheFogDialog) {
  std::string dir = make_program_dir("tex_colours");
  std::string s = "wait Command: \ntype FOG\nkey Enter\nsleep 100\n";
  // Background: to the end of the 130 lines, then the last row.
  s += kFog.click(21, 7) + "sleep 60\n";
  for (int i = 0; i < 20; ++i) s += kColors.click(32, 9);
  s += kColors.click(32, 7) + kColors.click(3, 3 + 7);
  s += kColors.type(10, 13, "NoSuchColour");
  s += "shot ccolor_end.png\n";
  s += kColors.click(5, 16);
  // Fog: found by name in other letter case.
  s += kFog.click(15, 3) + "sleep 60\n" + kColors.type(10, 13, "NAVYBLUE") + kColors.click(5, 16);
  // Fog again: OK without a choice stays open; a click then Ctrl-C changes
  // nothing.
  s += kFog.click(15, 3) + "sleep 60\n" + kColors.click(5, 16) + kColors.click(3, 3) + "key Ctrl-C\nsleep 60\n";
  s += kFog.click(3, 3) + kFog.click(3, 7);  // fog and background on
  s += "shot fog.png\n";
  s += kFog.click(27, 17) + "sleep 60\n";
  s += kExport + kExit;
  KvxRun run = run_kvx(dir, s);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  std::string scene = read_file(dir + "/SCENE/UNTITLED.POV");
  EXPECT_NE(scene.find("\nfog {\n    color rgb<0.137255, 0.137255, 0.556863>"), std::string::npos) << scene;
  EXPECT_NE(scene.find("\nbackground { color rgb<0.94, 0.81, 0.99> }"), std::string::npos) << scene;
}

// A damaged library in the program: the chooser says so, lists the whole
// records, a texture saved from the maker lands behind them, and a record
// whose name had no NUL can be deleted.
TEST(TextureProgram, DamagedLibraryInTheChooser) {
  std::string dir = make_program_dir("tex_damaged");
  TEXTURE_RECORD a;
  set_default_texture(a);
  std::snprintf(a.name, sizeof a.name, "Whole");
  std::string no_nul(960, 'Q');
  write_text_file(dir + "/SUPPORT/TEXTURES.WRK", image_of(a) + no_nul + std::string(100, '\xFF'));
  std::string s = "wait Command: \ntype TEXTURE\nkey Enter\nsleep 100\n";
  s += "shot damaged.png\n";
  s += kMakeEdit + "sleep 60\n" + kMaker.type(13, 3, "Added") + kMaker.click(3, 17) + "sleep 60\n";
  // The cut name opens in the maker and is deleted through WORK.TMP.
  s += chooser_row(1) + kMakeEdit + "sleep 60\n" + kMaker.click(25, 17) + "sleep 60\n";
  s += kChooserOk + kExit;
  KvxRun run = run_kvx(dir, s);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_NE(run.transcript.find("TEXTURES.WRK is damaged: 100 bytes of a cut-off record ignored"), std::string::npos)
      << run.transcript;
  std::vector<TEXTURE_RECORD> lib = read_library(dir + "/SUPPORT/TEXTURES.WRK");
  ASSERT_EQ(lib.size(), 2u);
  EXPECT_STREQ(lib[0].name, "Whole");
  EXPECT_STREQ(lib[1].name, "Added");
  EXPECT_EQ(read_file(dir + "/SUPPORT/TEXTURES.WRK").size(), 2u * 960);
  EXPECT_FALSE(std::filesystem::exists(dir + "/SUPPORT/WORK.TMP"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/TEXTURE.TMP")) << "deleted at exit";
}

// ---- the library at a kill, on a full disk, and planted links ----------------

// A library of the given names, default textures.
std::string library_of(const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& n : names) bytes += image_of(named(n.c_str()));
  return bytes;
}

std::vector<std::string> names_in(const std::string& path) {
  std::vector<std::string> names;
  for (const TEXTURE_RECORD& r : read_library(path)) names.emplace_back(r.name);
  return names;
}

const std::string kOpenChooser = "wait Command: \ntype TEXTURE\nkey Enter\nsleep 100\n";
// In the chooser: the maker for a new texture named Added, saved with OK.
const std::string kSaveAdded = kMakeEdit + "sleep 60\n" + kMaker.type(13, 3, "Added") + kMaker.click(3, 17) + "sleep 60\n";
// In the chooser: Beta (the library's second name) deleted from the maker.
const std::string kDeleteBeta = chooser_row(1) + kMakeEdit + "sleep 60\n" + kMaker.click(25, 17) + "sleep 60\n";

struct LibraryKill {
  const char* name;
  const std::string* steps;          // in the chooser
  std::vector<std::string> after;    // the new library's names
  const char* point;                 // KVX_TEST_STOP_AT
};

void PrintTo(const LibraryKill& c, std::ostream* os) { *os << c.name; }

class LibraryKilledAtTheRename : public ::testing::TestWithParam<LibraryKill> {};

// A save or a delete stopped just before or just after the new library takes
// the old one's name, then killed (kill -9): TEXTURES.WRK is the whole old or
// the whole new library, never missing or cut; before the rename the new
// one waits whole in WORK.TMP.
TEST_P(LibraryKilledAtTheRename, TheLibraryIsTheOldOrTheNewOne) {
  const LibraryKill& c = GetParam();
  const std::string dir = make_program_dir(std::string("tex_kill_") + c.name);
  const std::string lib = dir + "/SUPPORT/TEXTURES.WRK", work = dir + "/SUPPORT/WORK.TMP";
  const std::string old_bytes = library_of({"Alpha", "Beta", "Gamma"});
  write_text_file(lib, old_bytes);
  const int pid = start_kvx(dir, kOpenChooser + *c.steps + kChooserOk + kExit, {},
                            {std::string("KVX_TEST_STOP_AT=") + c.point});
  ASSERT_GT(pid, 0);
  const bool stopped = wait_until_stopped(pid, 60);
  const std::string at_stop = read_file(lib), waiting = read_file(work);
  const bool work_left = std::filesystem::exists(work);
  kill_and_reap(pid);
  ASSERT_TRUE(stopped) << read_text_file(dir + "/transcript.txt");
  const bool renamed = std::string(c.point) == "after-replace";
  if (renamed) {
    EXPECT_FALSE(work_left);
    EXPECT_EQ(names_in(lib), c.after);
    EXPECT_EQ(read_file(lib).size(), c.after.size() * TEXTURE_RECORD_SIZE);
  } else {
    EXPECT_EQ(at_stop, old_bytes);
    EXPECT_EQ(waiting.size(), c.after.size() * TEXTURE_RECORD_SIZE);
    EXPECT_EQ(read_file(lib), old_bytes) << "the kill left the old library";
  }
  EXPECT_EQ(at_stop, read_file(lib));
}

INSTANTIATE_TEST_SUITE_P(
    Library, LibraryKilledAtTheRename,
    ::testing::Values(LibraryKill{"DeleteBeforeRename", &kDeleteBeta, {"Alpha", "Gamma"}, "before-replace"},
                      LibraryKill{"DeleteAfterRename", &kDeleteBeta, {"Alpha", "Gamma"}, "after-replace"},
                      LibraryKill{"SaveBeforeRename", &kSaveAdded, {"Alpha", "Beta", "Gamma", "Added"}, "before-replace"},
                      LibraryKill{"SaveAfterRename", &kSaveAdded, {"Alpha", "Beta", "Gamma", "Added"}, "after-replace"}),
    [](const ::testing::TestParamInfo<LibraryKill>& info) { return std::string(info.param.name); });

// A texture saved on a full disk: the write fails where the buffered record
// reaches the disk; the user is told and the library is the one before.
TEST(TextureProgram, SaveOnAFullDiskSaysSoAndKeepsTheLibrary) {
  const std::string dir = make_program_dir("tex_full_disk");
  const std::string lib = dir + "/SUPPORT/TEXTURES.WRK";
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("T" + std::to_string(i));
  const std::string old_bytes = library_of(names);
  write_text_file(lib, old_bytes);
  // Room for the old library, not for one record more.
  FileSizeLimit limit;
  ASSERT_NO_FATAL_FAILURE(limit_file_size(limit, old_bytes.size() + 400));
  KvxRun run = run_kvx(dir, kOpenChooser + kSaveAdded + kChooserOk + kExit);
  lift_file_size_limit(limit);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_NE(run.transcript.find("Can't write TEXTURES.WRK"), std::string::npos) << run.transcript;
  EXPECT_EQ(read_file(lib), old_bytes);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir + "/SUPPORT/WORK.TMP")));
}

// Links planted at the chooser's name list and at the library's new file:
// their targets keep what they hold, the delete still works, and neither
// name is left behind.
TEST(TextureProgram, LinksPlantedAtTheTemporaryNamesAreNotFollowed) {
  const std::string dir = make_program_dir("tex_planted_links");
  write_text_file(dir + "/SUPPORT/TEXTURES.WRK", library_of({"Alpha", "Beta", "Gamma"}));
  write_text_file(dir + "/LIST_VICTIM.TXT", "precious list");
  write_text_file(dir + "/WORK_VICTIM.TXT", "precious work");
  std::filesystem::create_symlink(dir + "/LIST_VICTIM.TXT", dir + "/TEXTURE.TMP");
  std::filesystem::create_symlink("../WORK_VICTIM.TXT", dir + "/SUPPORT/WORK.TMP");
  KvxRun run = run_kvx(dir, kOpenChooser + kDeleteBeta + kChooserOk + kExit);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(read_file(dir + "/LIST_VICTIM.TXT"), "precious list");
  EXPECT_EQ(read_file(dir + "/WORK_VICTIM.TXT"), "precious work");
  EXPECT_EQ(names_in(dir + "/SUPPORT/TEXTURES.WRK"), (std::vector<std::string>{"Alpha", "Gamma"}));
  for (const char* name : {"/TEXTURE.TMP", "/SUPPORT/WORK.TMP"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir + name))) << name;
}

// ---- every texture form, rendered ------------------------------------------

// A 4 x 4 GIF of four colours. The codes are all literals, with a clear code
// after every two, so they stay 3 bits wide.
std::string small_gif() {
  std::string gif = "GIF89a";
  gif += std::string("\x04\x00\x04\x00\xF1\x00\x00", 7);
  gif += std::string("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12);
  gif += std::string(",\x00\x00\x00\x00\x04\x00\x04\x00\x00\x02", 11);
  std::vector<int> codes;
  for (int i = 0; i < 16; i += 2) codes.insert(codes.end(), {4, (i / 4 + i) % 4, (i / 4 + i + 1) % 4});
  codes.push_back(5);
  std::string data;
  unsigned bits = 0, count = 0;
  for (int c : codes) {
    bits |= static_cast<unsigned>(c) << count;
    for (count += 3; count >= 8; count -= 8, bits >>= 8) data += static_cast<char>(bits & 0xFF);
  }
  if (count > 0) data += static_cast<char>(bits & 0xFF);
  gif += static_cast<char>(data.size());
  gif += data;
  gif += std::string("\x00;", 2);
  return gif;
}

// A 4 x 4 uncompressed true-colour TGA, a red and blue checker.
std::string small_tga() {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = 4;
  tga[14] = 4;
  tga[16] = 24;
  for (int i = 0; i < 16; ++i) tga += (i / 4 + i) % 2 ? std::string("\xFF\x00\x00", 3) : std::string("\x00\x00\xFF", 3);
  return tga;
}

// One layer of spheres in rows of eight, each with the texture of its name;
// one light; a camera that sees them all.
void write_texture_grid(const std::string& program, const std::vector<std::string>& textures) {
  start_model("texture_grid_", VEC3{0.0, 0.0, -16.0});
  add_layer("GRID", LAYER_ON);
  for (size_t i = 0; i < textures.size(); ++i) {
    PRIMITIVE_RECORD s = primitive(PRIM_SPHERE, VEC3{(static_cast<int>(i % 8) - 3.5) * 1.3,
                                                     (2.5 - static_cast<int>(i / 8)) * 1.3, 0.0});
    s.radius1 = 0.6;
    OBJ_NODE* n = add_primitive(s);
    ASSERT_NE(n, nullptr);
    std::snprintf(n->texture, sizeof n->texture, "%s", textures[i].c_str());
  }
  add_light(0, VEC3{5, 10, -20}, VEC3{});
  save_model(program, 160, 120);
}

// Runs the bridge with its (and POV-Ray's) output in `log`.
int run_bridge_logged(const std::string& option_file, const std::string& log) {
  std::fflush(stdout);
  std::fflush(stderr);
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int out = ::dup(1), err = ::dup(2);
  ::dup2(fd, 1);
  ::dup2(fd, 2);
  ::close(fd);
  int rc = run_bridge(option_file);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::close(out);
  ::close(err);
  return rc;
}

// Every texture form that the maker, its part editors and a library give,
// on one scene that the program writes and POV-Ray 3.7 renders: tiles,
// layered over one and over two (named only inside other textures, and
// after them in the library), three colours, an empty colour map, every
// pattern, image and bump maps of every type and mapping, every normal and
// finish, and a ring of names.
TEST(TextureProgram, EveryTextureFormRenders) {
  std::string dir = make_program_dir("tex_forms");
  std::vector<TEXTURE_RECORD> library;
  std::vector<std::string> shown;
  auto add = [&](const char* name, bool on_a_sphere) -> TEXTURE_RECORD& {
    library.emplace_back();
    TEXTURE_RECORD& r = library.back();
    set_default_texture(r);
    EXPECT_LT(std::strlen(name), sizeof r.name) << name;
    copy_text(r.name, sizeof r.name, name);
    r.finish.switches = FINISH_AMBIENT;
    r.finish.ambient = 0.3f;
    if (on_a_sphere) shown.push_back(name);
    return r;
  };
  auto two_colours = [](TEX_PIGMENT& p) {
    p.map_used[0] = p.map_used[1] = 1;
    p.map_colors[0] = RGBF_COLOR{1.0f, 1.0f, 0.0f, 0.0f};
    p.map_positions[1] = 1.0f;
    p.map_colors[1] = RGBF_COLOR{0.0f, 0.0f, 1.0f, 0.0f};
  };
  library.reserve(64);
  add("Plain", true).pigment.colors[0] = RGBF_COLOR{0.8f, 0.2f, 0.2f, 0.0f};
  {
    TEXTURE_RECORD& r = add("Checker", true);
    r.pigment.kind = 1;
    r.pigment.colors[1] = RGBF_COLOR{0.0f, 0.0f, 0.0f, 0.0f};
    r.pigment.transform.scale = VEC3{0.3, 0.3, 0.3};
  }
  {
    TEXTURE_RECORD& r = add("ThreeColours", true);
    r.pigment.kind = 2;
    r.pigment.colors[0] = RGBF_COLOR{1.0f, 0.0f, 0.0f, 0.0f};
    r.pigment.colors[1] = RGBF_COLOR{0.0f, 1.0f, 0.0f, 0.0f};
    r.pigment.colors[2] = RGBF_COLOR{0.0f, 0.0f, 1.0f, 0.0f};
    r.pigment.transform.scale = VEC3{0.2, 0.2, 0.2};
  }
  for (int pattern = 0; pattern <= 11; ++pattern)
    for (int axis = 0; axis < (pattern == 2 ? 3 : 1); ++axis) {
      char name[32];
      std::snprintf(name, sizeof name, "Pattern%d_%d", pattern, axis);
      TEXTURE_RECORD& r = add(name, true);
      r.pigment.kind = 3;
      r.pigment.pattern = pattern;
      r.pigment.gradient_axis = static_cast<int8_t>(axis);
      r.pigment.mandel_iterations = 20;
      r.pigment.agate_turbulence = 0.5f;
      two_colours(r.pigment);
      r.pigment.flags = TEX_FLAG_FREQUENCY | TEX_FLAG_PHASE | (pattern == 6 ? TEX_FLAG_TURBULENCE : 0);
      r.pigment.frequency = 2;
      r.pigment.phase = 0.25f;
      r.pigment.turbulence = 0.4f;
    }
  {
    TEXTURE_RECORD& r = add("EmptyMap", true);
    r.pigment.kind = 3;
    r.pigment.pattern = 10;
  }
  // Image maps: each image type, each mapping type.
  const char* const files[4] = {"SMALL.GIF", "SMALL.TGA", "SMALL.IFF", "SMALL.DMP"};
  for (int type = 0; type < 4; ++type)
    for (int mapping = 0; mapping <= 5; ++mapping) {
      if (type != 1 && mapping != 0) continue;
      char name[32];
      std::snprintf(name, sizeof name, "Image%d_%d", type, mapping);
      TEXTURE_RECORD& r = add(name, true);
      r.pigment.kind = 4;
      r.pigment.image_type = static_cast<int8_t>(type);
      r.pigment.map_type = static_cast<int8_t>(mapping);
      r.pigment.once = mapping == 0;
      r.pigment.interpolate_on = 1;
      r.pigment.interpolate = mapping % 2 ? 4 : 2;
      std::snprintf(r.pigment.image_file, sizeof r.pigment.image_file, "%s", files[type]);
      r.pigment.transform.translate = VEC3{-0.5, -0.5, 0.0};
    }
  for (int type = 0; type < 4; ++type) {
    char name[32];
    std::snprintf(name, sizeof name, "Bump%d", type);
    TEXTURE_RECORD& r = add(name, true);
    r.normal.kind = 6;
    r.normal.image_type = static_cast<int8_t>(type);
    r.normal.map_type = static_cast<int8_t>(type + 1);
    r.normal.use_index = type == 0;
    r.normal.once = type == 1;
    r.normal.interpolate_on = 1;
    r.normal.flags = TEX_FLAG_TURBULENCE;
    std::snprintf(r.normal.bump_file, sizeof r.normal.bump_file, "%s", files[type]);
  }
  for (int kind = 1; kind <= 5; ++kind) {
    char name[32];
    std::snprintf(name, sizeof name, "Normal%d", kind);
    TEXTURE_RECORD& r = add(name, true);
    r.normal.kind = static_cast<int8_t>(kind);
    r.normal.ripples = r.normal.waves = r.normal.bumps = r.normal.dents = r.normal.wrinkles = 0.6f;
    r.normal.flags = TEX_FLAG_FREQUENCY | TEX_FLAG_PHASE | TEX_FLAG_TURBULENCE;
    r.normal.frequency = 3;
    r.normal.turbulence = 0.2f;
    r.normal.transform.scale = VEC3{0.3, 0.3, 0.3};
    r.normal.transform.rotate = VEC3{0.0, 45.0, 0.0};
  }
  {
    TEXTURE_RECORD& r = add("EveryFinish", true);
    r.pigment.colors[0] = RGBF_COLOR{0.2f, 0.6f, 0.2f, 0.3f};
    r.finish.switches = 0x1FF;
    r.finish.phong = 0.8f;
    r.finish.refraction = 1.0f;
    r.transform = TEX_TRANSFORM{VEC3{0.1, 0.0, 0.0}, VEC3{0.0, 30.0, 0.0}, VEC3{2.0, 2.0, 2.0}};
  }
  // Tiles name their tile; a layered texture the one or two over it.
  auto compose = [&](const char* name, bool on_a_sphere, int kind, const char* first,
                     const char* second = "") -> TEXTURE_RECORD& {
    TEXTURE_RECORD& r = add(name, on_a_sphere);
    r.kind = static_cast<int8_t>(kind);
    std::snprintf(kind == 1 ? r.texture_name_1 : r.texture_name_2, TEX_NAME, "%s", first);
    std::snprintf(r.texture_name_3, sizeof r.texture_name_3, "%s", second);
    return r;
  };
  compose("Tiles", true, 1, "tilestone").transform.scale = VEC3{0.3, 0.3, 0.3};  // library spelling differs
  compose("TilesOfJade", true, 1, "Jade");
  compose("LayeredOverOne", true, 2, "Glaze");
  compose("LayeredOverTwo", true, 2, "Glaze", "Speckle").pigment.colors[0] = RGBF_COLOR{0.0f, 0.0f, 1.0f, 0.0f};
  compose("RingA", true, 2, "RingB");
  compose("RingB", false, 1, "RingA");
  // Named only inside the textures above, and after them in the library.
  add("TileStone", false).pigment.colors[0] = RGBF_COLOR{0.3f, 0.3f, 0.3f, 0.0f};
  add("Glaze", false).pigment.colors[0] = RGBF_COLOR{1.0f, 1.0f, 1.0f, 0.7f};
  {
    TEXTURE_RECORD& r = add("Speckle", false);
    r.pigment.kind = 3;
    r.pigment.pattern = 7;
    r.pigment.map_used[0] = r.pigment.map_used[1] = 1;
    r.pigment.map_colors[0] = RGBF_COLOR{1.0f, 0.0f, 0.0f, 0.9f};
    r.pigment.map_positions[1] = 1.0f;
    r.pigment.map_colors[1] = RGBF_COLOR{1.0f, 1.0f, 1.0f, 1.0f};
  }
  std::string bytes;
  for (const TEXTURE_RECORD& r : library) bytes += image_of(r);
  write_text_file(dir + "/SUPPORT/TEXTURES.WRK", bytes);
  // The images POV-Ray reads: beside the picture, where the bridge runs it.
  write_text_file(dir + "/SCENE/SMALL.GIF", small_gif());
  write_text_file(dir + "/SCENE/SMALL.TGA", small_tga());
  write_texture_grid(dir, shown);

  KvxRun run = run_kvx(dir, kStart + kExport + "type CML\nkey Enter\nwait Making\n" + kExit, {"SCENE1.KVX"});
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_NE(run.transcript.find("Textures of TEXTURES.WRK name each other: <RingB> declared without <RingA>"),
            std::string::npos)
      << run.transcript;
  std::string scene = read_file(dir + "/SCENE/SCENE1.POV");
  for (const TEXTURE_RECORD& r : library)
    EXPECT_EQ(count(scene, "\n#declare " + std::string(r.name) + " = texture {"), 1u) << r.name << "\n" << scene;
  for (const char* text : {"hexagon color", "\n    tile2 texture { TileStone } }", "\n}\n    texture { Glaze }",
                           "image_map of iff file \"SMALL.IFF\" left out", "bump_map of dump file \"SMALL.DMP\""})
    EXPECT_NE(scene.find(text), std::string::npos) << text << "\n" << scene;

  const std::string log = dir + "/povray.log";
  ASSERT_EQ(run_bridge_logged(dir + "/SCENE/SCENE1.CML", log), 0) << read_file(log) << scene;
  // POV-Ray wraps its messages: a line that goes on starts with a blank.
  std::string output;
  for (char c : read_file(log)) {
    if (c == '\n' || c == '\r') c = ' ';
    if (c != ' ' || output.empty() || output.back() != ' ') output += c;
  }
  // The scene header's limits outside global_settings give only "Possible
  // Parse Error" warnings.
  for (size_t at = output.find("Parse Error"); at != std::string::npos; at = output.find("Parse Error", at + 1))
    EXPECT_TRUE(at >= 9 && output.compare(at - 9, 9, "Possible ") == 0) << output.substr(at < 200 ? 0 : at - 200, 400);
  EXPECT_EQ(output.find("Degenerate triangle"), std::string::npos) << output;
  IMAGE_INFO image = read_ppm(dir + "/SCENE/SCENE1.RAW");
  ASSERT_TRUE(image.ok) << output;
  EXPECT_EQ(image.width, 160);
  EXPECT_GT(image.distinct, 200) << "the picture is (nearly) blank";
}

}  // namespace
