// The work file: files written by an independent script from the layout
// table open to the expected model; save/open/save is byte-stable; cut and
// damaged files load what lies before the damage; merge renumbers layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "model/light.h"
#include "render/render_option_dialogs.h"
#include "shell/layouts.h"
#include "shell/startup.h"
#include "shell/viewport.h"

namespace {

// A directory of each test's own, so that tests can run in parallel.
std::string temp_dir() {
  std::string name = "workfile";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.') ch = '_';
  }
  std::string dir = std::string(KVX_SCRATCH_DIR) + "/test_tmp/" + name;
  std::string cmd = "mkdir -p '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return dir;
}

struct Written {
  std::string host;  // host path
  std::string dos;   // the same file as the program names it
  std::vector<long> object_ends;
  long size = 0;
};

// Runs the independent writer for a scenario.
Written write_scenario(const std::string& scenario, const std::string& name) {
  Written w;
  w.host = temp_dir() + "/" + name;
  w.dos = host_path_to_dos(w.host.c_str());
  std::string cmd = "python3 '" + std::string(KVX_SOURCE_DIR) + "/tests/model/workfile_writer.py' " +
                    scenario + " '" + w.host + "'";
  FILE* p = popen(cmd.c_str(), "r");
  EXPECT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  if (p) {
    EXPECT_EQ(pclose(p), 0) << out;
  }
  size_t at = out.find("\"objects\": [");
  EXPECT_NE(at, std::string::npos) << out;
  if (at == std::string::npos) return w;
  const char* c = out.c_str() + at + 12;
  while (*c && *c != ']') {
    char* end;
    long v = std::strtol(c, &end, 10);
    if (end == c) break;
    w.object_ends.push_back(v);
    c = end;
    while (*c == ',' || *c == ' ') ++c;
  }
  at = out.find("\"size\": ");
  if (at != std::string::npos) w.size = std::atol(out.c_str() + at + 8);
  return w;
}

std::vector<unsigned char> read_bytes(const std::string& host) {
  std::ifstream f(host, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

void write_bytes(const std::string& host, const unsigned char* data, size_t n) {
  std::ofstream f(host, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
}

// Nodes of a layer from the head (newest) to the tail.
std::vector<OBJ_NODE*> layer_nodes(int layer) {
  std::vector<OBJ_NODE*> out;
  for (OBJ_NODE* n = layer_table[layer].head; n; n = n->next) out.push_back(n);
  return out;
}

int object_total() {
  int total = 0;
  for (int i = 0; i < layer_count; ++i) total += static_cast<int>(layer_nodes(i).size());
  return total;
}

// Checks that the list links run both ways.
void expect_lists_linked() {
  for (int i = 0; i < layer_count; ++i) {
    OBJ_NODE* prev = nullptr;
    for (OBJ_NODE* n = layer_table[i].head; n; n = n->next) {
      EXPECT_EQ(n->prev, prev);
      prev = n;
    }
  }
}

class WorkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_scene();
    append_layer();
    set_default_render_options(render_options);
    auto_redraw = 1;
  }
  void TearDown() override {
    clear_scene();
    append_layer();
  }
};

TEST_F(WorkFile, ScriptWrittenFileOpensToTheModel) {
  Written w = write_scenario("model", "MODEL.KVX");
  ASSERT_EQ(open_work_file(w.dos.c_str()), 1);
  EXPECT_EQ(work_file_damaged, 0);
  EXPECT_STREQ(work_name, "MODEL");
  EXPECT_STREQ(scene_name, "MODEL");
  EXPECT_STREQ(output_name, "MODEL");

  // Layers.
  ASSERT_EQ(layer_count, 3);
  EXPECT_EQ(current_layer, 1);
  EXPECT_STREQ(layer_table[0].name, "Layer#1");
  EXPECT_STREQ(layer_table[1].name, "Walls");
  EXPECT_STREQ(layer_table[1].texture, "Stone1");
  EXPECT_EQ(layer_table[1].flags, 0x82);
  EXPECT_EQ(layer_table[1].color, 4);
  EXPECT_EQ(layer_table[2].flags, 0x08);
  EXPECT_EQ(layer_table[2].color, 9);
  EXPECT_EQ(selected_count, 0);
  expect_lists_linked();

  // Objects: each list from the newest, so the file's last object is the head.
  std::vector<OBJ_NODE*> l0 = layer_nodes(0), l1 = layer_nodes(1), l2 = layer_nodes(2);
  ASSERT_EQ(l0.size(), 2u);
  ASSERT_EQ(l1.size(), 3u);
  ASSERT_EQ(l2.size(), 2u);
  EXPECT_EQ(l0[0]->type, OBJ_TRIANGLE);
  EXPECT_STREQ(l0[0]->texture, "Glass");
  EXPECT_EQ(l0[0]->flags, 2);
  EXPECT_EQ(l0[1]->type, OBJ_PRIMITIVE);
  EXPECT_EQ(l0[1]->flags, 1);
  const PRIMITIVE_RECORD& sphere = *static_cast<PRIMITIVE_RECORD*>(l0[1]->record);
  EXPECT_EQ(sphere.kind, PRIM_SPHERE);
  EXPECT_DOUBLE_EQ(sphere.radius1, 2.5);
  EXPECT_DOUBLE_EQ(sphere.rotation.y, 45.0);
  EXPECT_EQ(sphere.segments, 12);
  EXPECT_EQ(sphere.flags, 4);

  EXPECT_EQ(l1[0]->type, OBJ_LIGHT);
  EXPECT_DOUBLE_EQ(static_cast<LIGHT_RECORD*>(l1[0]->record)->position.x, 7.0);
  EXPECT_EQ(static_cast<LIGHT_RECORD*>(l1[0]->record)->flags, LIGHT_SPOT);
  EXPECT_EQ(l1[1]->type, OBJ_FACE);
  EXPECT_DOUBLE_EQ(static_cast<FACE_RECORD*>(l1[1]->record)->corner3.z, 1.0);
  EXPECT_EQ(l1[2]->type, OBJ_POLY);
  EXPECT_STREQ(l1[2]->texture, "Gold");
  const POLY_RECORD& pl = *static_cast<POLY_RECORD*>(l1[2]->record);
  ASSERT_EQ(pl.count, 3);
  EXPECT_DOUBLE_EQ(pl.vertices[1].x, 1.0);
  EXPECT_DOUBLE_EQ(pl.vertices[2].x, 2.0);
  EXPECT_EQ(pl.flags, POLY_CLOSED);
  EXPECT_DOUBLE_EQ(pl.angle, 90.0);
  EXPECT_DOUBLE_EQ(pl.point_b.z, 6.0);

  const POLY_RECORD& mesh = *static_cast<POLY_RECORD*>(l2[0]->record);
  EXPECT_EQ(mesh.subtype, POLY_MESH);
  EXPECT_EQ(mesh.count, 4);
  const POLY_RECORD& empty = *static_cast<POLY_RECORD*>(l2[1]->record);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.vertices, nullptr);

  // Settings, render options and viewports.
  EXPECT_EQ(overwrite_without_asking, 1);
  EXPECT_EQ(write_scene_before_render, 0);
  EXPECT_EQ(ortho_mode, 1);
  EXPECT_EQ(seg_value, 12);
  EXPECT_EQ(shade_type, 3);
  EXPECT_EQ(shade_diffuse, 7);
  EXPECT_EQ(coords_mode, 2);
  EXPECT_EQ(auto_redraw, 0);
  EXPECT_EQ(default_no_shadow, 1);
  EXPECT_EQ(shade_edges_edge_color, 1);
  EXPECT_STREQ(render_options.extra_options, "+QR");
  EXPECT_EQ(render_options.max_trace_level, 7);
  EXPECT_DOUBLE_EQ(render_options.fog_color[2], 0.3);
  EXPECT_EQ(render_options.width, 640);
  EXPECT_EQ(viewport_layout, 6);
  EXPECT_EQ(active_viewport, 2);
  EXPECT_EQ(current_view.VIEW, VIEW_FRONT);
  EXPECT_DOUBLE_EQ(current_view.AREA, 20.0);
  EXPECT_DOUBLE_EQ(current_view.GRIDX, 2.0);
  EXPECT_DOUBLE_EQ(current_view.SNAPZ, 1.0);
  EXPECT_DOUBLE_EQ(current_view.FOV, 60.0);
  EXPECT_DOUBLE_EQ(current_view.CAM.z, -12.0);
  EXPECT_EQ(viewport_slots[0].VIEW, VIEW_TOP);
  EXPECT_DOUBLE_EQ(viewport_slots[2].GRIDX, 0.5);
  EXPECT_EQ(viewport_slots[3].VIEW, VIEW_3D);
}

TEST_F(WorkFile, SaveOpenSaveIsByteStableAndKeepsTheScriptsRecords) {
  Written w = write_scenario("model", "STABLE.KVX");
  ASSERT_EQ(open_work_file(w.dos.c_str()), 1);
  const std::string a = temp_dir() + "/A.KVX", b = temp_dir() + "/B.KVX";
  ASSERT_EQ(save_work_file(host_path_to_dos(a.c_str()).c_str()), 1);
  EXPECT_STREQ(work_name, "A");
  ASSERT_EQ(open_work_file(host_path_to_dos(a.c_str()).c_str()), 1);
  ASSERT_EQ(save_work_file(host_path_to_dos(b.c_str()).c_str()), 1);
  std::vector<unsigned char> script = read_bytes(w.host), first = read_bytes(a), second = read_bytes(b);
  ASSERT_EQ(first.size(), script.size());
  EXPECT_TRUE(first == second);
  // From the render options on, everything is stored as the script wrote it:
  // same settings, layers, objects and list order.
  EXPECT_TRUE(std::equal(script.begin() + 2715, script.end(), first.begin() + 2715));
  // The header and the layout are the script's too.
  EXPECT_TRUE(std::equal(script.begin(), script.begin() + 43, first.begin()));
  // No temporary file is left beside the target.
  EXPECT_FALSE(dos_file_exists(host_path_to_dos((temp_dir() + "/A.$$$").c_str()).c_str()));
}

TEST_F(WorkFile, FileCutAtEveryOffsetKeepsTheObjectsBeforeTheCut) {
  Written w = write_scenario("model", "FULL.KVX");
  std::vector<unsigned char> full = read_bytes(w.host);
  ASSERT_EQ(static_cast<long>(full.size()), w.size);
  const std::string cut_host = temp_dir() + "/CUT.KVX";
  const std::string cut_dos = host_path_to_dos(cut_host.c_str());
  for (size_t cut = 0; cut < full.size(); ++cut) {
    write_bytes(cut_host, full.data(), cut);
    // A sentinel model that a refused file must leave alone.
    clear_scene();
    append_layer();
    append_layer();
    int result = open_work_file(cut_dos.c_str());
    if (cut < 35) {
      EXPECT_EQ(result, 0) << cut;
      EXPECT_EQ(layer_count, 2) << cut;
      continue;
    }
    ASSERT_EQ(result, 1) << cut;
    EXPECT_EQ(work_file_damaged, 1) << cut;
    int whole = 0;
    for (long end : w.object_ends)
      if (end <= static_cast<long>(cut)) ++whole;
    ASSERT_EQ(object_total(), whole) << cut;
    ASSERT_GE(layer_count, 1);
    expect_lists_linked();
  }
  write_bytes(cut_host, full.data(), full.size());
  ASSERT_EQ(open_work_file(cut_dos.c_str()), 1);
  EXPECT_EQ(work_file_damaged, 0);
  EXPECT_EQ(object_total(), 7);
}

TEST_F(WorkFile, MergeAppendsTheFilesLayersBehindTheModels) {
  Written w = write_scenario("model", "MERGE.KVX");
  for (int i = 0; i < 4; ++i) ASSERT_EQ(append_layer(), 1);
  current_layer = 3;
  copy_text(work_name, sizeof work_name, "MINE");
  seg_value = 8;
  const int32_t layout = viewport_layout;
  ASSERT_EQ(merge_work_file(w.dos.c_str()), 1);
  ASSERT_EQ(layer_count, 8);
  EXPECT_EQ(current_layer, 5 + 1);  // the file's current layer 1
  EXPECT_STREQ(layer_table[5].name, "Layer#1");  // repeats the name of layer 0
  EXPECT_STREQ(layer_table[0].name, "Layer#1");
  EXPECT_STREQ(layer_table[6].name, "Walls");
  EXPECT_EQ(layer_nodes(5).size(), 2u);
  EXPECT_EQ(layer_nodes(6).size(), 3u);
  EXPECT_EQ(layer_nodes(7).size(), 2u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(layer_nodes(i).empty());
  // Names, settings and viewports are not the file's.
  EXPECT_STREQ(work_name, "MINE");
  EXPECT_EQ(seg_value, 8);
  EXPECT_EQ(viewport_layout, layout);
}

TEST_F(WorkFile, MergeIntoFiveLayersOfAFileWhoseCurrentLayerIsTwo) {
  Written w = write_scenario("model", "MERGE2.KVX");
  // Make the file's current layer 2.
  std::vector<unsigned char> bytes = read_bytes(w.host);
  bytes[3067] = 2;
  write_bytes(w.host, bytes.data(), bytes.size());
  for (int i = 0; i < 4; ++i) ASSERT_EQ(append_layer(), 1);
  ASSERT_EQ(merge_work_file(w.dos.c_str()), 1);
  EXPECT_EQ(current_layer, 7);
}

struct DamageCase {
  const char* scenario;
  int layers;          // layer_count after opening
  int objects;         // objects loaded
  int damaged;         // work_file_damaged
};

// Names the case in test listings (the default prints its raw bytes).
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.scenario; }

class WorkFileDamage : public WorkFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(WorkFileDamage, LoadsWhatCanBeTrusted) {
  const DamageCase& c = GetParam();
  Written w = write_scenario(c.scenario, "DAMAGED.KVX");
  ASSERT_EQ(open_work_file(w.dos.c_str()), 1);
  EXPECT_EQ(layer_count, c.layers);
  EXPECT_EQ(object_total(), c.objects);
  EXPECT_EQ(work_file_damaged, c.damaged);
  EXPECT_GE(current_layer, 0);
  EXPECT_LT(current_layer, layer_count);
  expect_lists_linked();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkFileDamage,
    ::testing::Values(
        DamageCase{"lower-header", 3, 7, 0},     // the header is compared without case
        DamageCase{"bad-layer-index", 3, 7, 1},  // read and dropped; the rest loads
        DamageCase{"bad-type", 3, 3, 1},         // ends the list: size unknown
        DamageCase{"huge-count", 3, 2, 1},       // more vertices than the file holds
        DamageCase{"negative-count", 3, 2, 1},
        DamageCase{"short-solid", 3, 7, 1},      // a cube of 3 corners is dropped
        DamageCase{"bad-mesh", 3, 7, 1},         // grid and vertex count disagree
        DamageCase{"nan", 3, 7, 1},              // a coordinate that is no number
        DamageCase{"zero-layers", 1, 0, 1},
        DamageCase{"negative-layers", 1, 0, 1},
        DamageCase{"many-layers", 1, 0, 1},
        DamageCase{"bad-current", 3, 7, 0}),
    [](const ::testing::TestParamInfo<DamageCase>& info) {
      std::string name = info.param.scenario;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Counts that drawing and export bound where they use them come back from a
// save and an open as they were stored, and a second save is byte-identical.
TEST_F(WorkFile, StoredCountsComeBackAsSaved) {
  // The script's model (its viewports as an open leaves them), with these
  // records added to layer 0.
  Written w = write_scenario("model", "BASE.KVX");
  ASSERT_EQ(open_work_file(w.dos.c_str()), 1);
  current_layer = 0;
  struct PolyCase {
    int subtype;
    unsigned char flags;
    int32_t resolution, n, m;
  };
  const PolyCase polys[] = {
      {POLY_MESH, 0, 0, 1, 1},                          // no patch steps
      {POLY_PCUBE, 0, 0, 16, 16},                       // a solid with resolution 0
      {POLY_REVOLUTION, POLY_SPLINE, 2000, 4, 2000},    // 2000 segments
      {POLY_EXTRUDE, POLY_SPLINE, 8, 2000, 0},
      {POLY_CONE_SWEEP, POLY_SPLINE, -7, -3, 1025},     // as a damaged file holds them
      {POLY_POLYLINE, POLY_SPLINE | POLY_CLOSED, 2000, 0, 0},
  };
  for (const PolyCase& c : polys) {
    POLY_RECORD r{};
    r.subtype = c.subtype;
    r.flags = c.flags;
    r.resolution = c.resolution;
    r.n = c.n;
    r.m = c.m;
    r.point_b = VEC3{0, 0, 1};
    r.angle = 360.0;
    const int corners = c.subtype == POLY_MESH ? 4 : (c.subtype == POLY_PCUBE ? 8 : 5);
    for (int i = 0; i < corners; ++i) ASSERT_EQ(insert_vertex(r, VEC3{1.0 + i % 2, 1.0 * (i / 2), 0.5 * i}, i), 1);
    ASSERT_NE(create_poly_node(r), nullptr);
    std::free(r.vertices);
  }
  struct LightCounts {
    int32_t segments, n1, n2;
  };
  const LightCounts lights[] = {{16, 2000, 0}, {0, 1, 5000}, {5000, -4, 4}};
  for (const LightCounts& c : lights) {
    LIGHT_RECORD l;
    init_light_record(l);
    l.flags = LIGHT_AREA | LIGHT_SPOT;
    l.point_at = VEC3{5, 0, 0};
    l.symbol_segments = c.segments;
    l.area_n1 = c.n1;
    l.area_n2 = c.n2;
    ASSERT_NE(create_light_node(l), nullptr);
  }

  const std::string a = temp_dir() + "/COUNTS.KVX", b = temp_dir() + "/AGAIN.KVX";
  ASSERT_EQ(save_work_file(host_path_to_dos(a.c_str()).c_str()), 1);
  ASSERT_EQ(open_work_file(host_path_to_dos(a.c_str()).c_str()), 1);
  EXPECT_EQ(work_file_damaged, 0);
  // The head is the newest: the lights, last first, then the records.
  std::vector<OBJ_NODE*> nodes = layer_nodes(0);
  const size_t light_count = std::size(lights), poly_count = std::size(polys);
  ASSERT_EQ(nodes.size(), light_count + poly_count + 2);
  for (size_t i = 0; i < light_count; ++i) {
    const LightCounts& want = lights[light_count - 1 - i];
    const LIGHT_RECORD& got = *static_cast<LIGHT_RECORD*>(nodes[i]->record);
    EXPECT_EQ(got.symbol_segments, want.segments) << i;
    EXPECT_EQ(got.area_n1, want.n1) << i;
    EXPECT_EQ(got.area_n2, want.n2) << i;
  }
  for (size_t i = 0; i < poly_count; ++i) {
    const PolyCase& want = polys[poly_count - 1 - i];
    const POLY_RECORD& got = *static_cast<POLY_RECORD*>(nodes[light_count + i]->record);
    EXPECT_EQ(got.subtype, want.subtype);
    EXPECT_EQ(got.resolution, want.resolution) << want.subtype;
    EXPECT_EQ(got.n, want.n) << want.subtype;
    EXPECT_EQ(got.m, want.m) << want.subtype;
  }
  ASSERT_EQ(save_work_file(host_path_to_dos(b.c_str()).c_str()), 1);
  EXPECT_TRUE(read_bytes(a) == read_bytes(b));
}

struct LayerTableCase {
  const char* scenario;
  int result;   // of open_work_file
  int objects;  // loaded
  bool over;    // one layer more than the table holds
};

void PrintTo(const LayerTableCase& c, std::ostream* os) { *os << c.scenario; }

class WorkFileLayerTable : public WorkFile, public ::testing::WithParamInterface<LayerTableCase> {};

// A full table of 32000 layers loads; one layer more cannot be appended:
// "Out of Memory for Layers!", the open fails and the model before it (one
// empty layer) is back.
TEST_P(WorkFileLayerTable, HoldsAtMostTheLayerLimit) {
  const LayerTableCase& c = GetParam();
  Written w = write_scenario(c.scenario, "LAYERS.KVX");
  EXPECT_EQ(open_work_file(w.dos.c_str()), c.result);
  EXPECT_EQ(layer_count, c.over ? 1 : MAX_LAYERS);
  EXPECT_EQ(object_total(), c.objects);
  EXPECT_EQ(work_file_damaged, 0);
  EXPECT_GE(current_layer, 0);
  EXPECT_LT(current_layer, layer_count);
}

INSTANTIATE_TEST_SUITE_P(Limit, WorkFileLayerTable,
                         ::testing::Values(LayerTableCase{"layers-32000", 1, 2, false},
                                           LayerTableCase{"layers-32001", 0, 0, true}),
                         [](const ::testing::TestParamInfo<LayerTableCase>& info) {
                           return std::string(info.param.over ? "OneTooMany" : "Full");
                         });

// Texts are cut to what the records hold; a layer's flags byte and colour
// come back as stored, whatever the screen shows of them.
TEST_F(WorkFile, TextsAreCutAndLayerFlagsAndColoursKept) {
  Written w = write_scenario("long-texts", "TEXTS.KVX");
  ASSERT_EQ(open_work_file(w.dos.c_str()), 1);
  EXPECT_EQ(std::strlen(layer_table[1].name), 39u);
  EXPECT_EQ(std::strlen(layer_table[1].texture), 20u);
  EXPECT_EQ(layer_table[1].flags, 0x8F);
  EXPECT_EQ(layer_table[1].color, 300);
  EXPECT_EQ(layer_table[2].color, -5);
  OBJ_NODE* t = layer_table[0].head;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::strlen(t->texture), 23u);
  EXPECT_EQ(t->flags, 3);
}

TEST_F(WorkFile, CurrentLayerOutsideTheFileLeavesLayerZero) {
  Written w = write_scenario("bad-current", "CUR.KVX");
  ASSERT_EQ(open_work_file(w.dos.c_str()), 1);
  EXPECT_EQ(current_layer, 0);
}

TEST_F(WorkFile, ViewportValuesPassTheSettersChecks) {
  Written w = write_scenario("bad-views", "VIEWS.KVX");
  ASSERT_EQ(open_work_file(w.dos.c_str()), 1);
  EXPECT_GE(viewport_layout, 1);
  EXPECT_LE(viewport_layout, 7);
  EXPECT_GE(active_viewport, 1);
  EXPECT_LE(active_viewport, 4);
  EXPECT_EQ(viewport_slots[0].VIEW, VIEW_TOP);  // 77 is no view type
  EXPECT_DOUBLE_EQ(viewport_slots[0].AREA, MIN_AREA);
  EXPECT_DOUBLE_EQ(viewport_slots[0].GRIDX, MIN_SPACING);
  for (int i = 0; i < 4; ++i) {
    const Graph_Win& v = viewport_slots[i];
    for (double d : {v.AREA, v.GRIDX, v.GRIDY, v.SNAPX, v.FOV, v.PITCH, v.HEADING, v.scale, v.half_width})
      EXPECT_TRUE(std::isfinite(d)) << i;
    EXPECT_GT(v.AREA, 0.0);
    EXPECT_GT(v.GRIDX, 0.0);
    EXPECT_GE(v.PITCH, 0.0);
    EXPECT_LE(v.PITCH, 360.0);
    EXPECT_NE(v.VIEW, VIEW_SCREEN);
  }
}

TEST_F(WorkFile, NotAWorkFileLeavesTheModel) {
  const std::string host = temp_dir() + "/NOT.KVX";
  const char junk[] = "Quorvantessilarium 2.0A work file?\0and more bytes after it";
  write_bytes(host, reinterpret_cast<const unsigned char*>(junk), sizeof junk);
  append_layer();
  EXPECT_EQ(open_work_file(host_path_to_dos(host.c_str()).c_str()), 0);
  EXPECT_EQ(layer_count, 2);
  EXPECT_EQ(open_work_file("C:\\NO\\SUCH\\FILE.KVX"), 0);
  EXPECT_EQ(layer_count, 2);
}

TEST_F(WorkFile, FailedSaveLeavesTheOldFileAndTheNames) {
  Written w = write_scenario("model", "KEEP.KVX");
  std::vector<unsigned char> before = read_bytes(w.host);
  ASSERT_EQ(open_work_file(w.dos.c_str()), 1);
  // A directory in the way of the temporary file: the save cannot be made.
  const std::string blocker = temp_dir() + "/KEEP.$$$";
  ASSERT_EQ(std::system(("mkdir -p '" + blocker + "'").c_str()), 0);
  append_layer();  // the model differs from the file now
  EXPECT_EQ(save_work_file(w.dos.c_str()), 0);
  EXPECT_TRUE(read_bytes(w.host) == before);
  EXPECT_STREQ(work_name, "KEEP");
  ASSERT_EQ(std::system(("rmdir '" + blocker + "'").c_str()), 0);
  // A path without a file name cannot be saved.
  EXPECT_EQ(save_work_file(host_path_to_dos((temp_dir() + "/").c_str()).c_str()), 0);
  // And with the way free the same save replaces the file.
  EXPECT_EQ(save_work_file(w.dos.c_str()), 1);
  EXPECT_NE(read_bytes(w.host).size(), before.size());
}

// Colours past the palette and negative ones, and every bit of the flags
// byte, survive save and open (and a second save writes the same layers).
TEST_F(WorkFile, LayerColoursAndFlagsSurviveSaveAndOpen) {
  const struct {
    int32_t color;
    unsigned char flags;
  } layers[] = {{200, LAYER_ON}, {-255, LAYER_ON | LAYER_CSG_DIFF}, {255, 0x70}, {INT32_MIN, 0xFF}, {16, 0}};
  for (const auto& l : layers) {
    ASSERT_EQ(append_layer(), 1);
    layer_table[layer_count - 1].color = l.color;
    layer_table[layer_count - 1].flags = l.flags;
  }
  const std::string host = temp_dir() + "/COLOURS.KVX";
  const std::string dos = host_path_to_dos(host.c_str());
  ASSERT_EQ(save_work_file(dos.c_str()), 1);
  const std::vector<unsigned char> first = read_bytes(host);
  clear_scene();
  append_layer();
  ASSERT_EQ(open_work_file(dos.c_str()), 1);
  ASSERT_EQ(layer_count, 6);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(layer_table[i + 1].color, layers[i].color) << i;
    EXPECT_EQ(layer_table[i + 1].flags, layers[i].flags) << i;
  }
  ASSERT_EQ(save_work_file(dos.c_str()), 1);
  const std::vector<unsigned char> second = read_bytes(host);
  ASSERT_EQ(second.size(), first.size());
  // The layer count, the current layer and the layer table, byte for byte.
  EXPECT_TRUE(std::equal(first.begin() + 3063, first.begin() + 3071 + 6 * 72, second.begin() + 3063));
}

// An open that fails after the names were set (here a layer more than the
// table holds) puts the model back with its names, views and settings: saving
// it again writes the very same file, and the failed file is never named.
TEST_F(WorkFile, FailedOpenPutsTheModelAndItsNamesBack) {
  Written keep = write_scenario("model", "KEEP.KVX");
  ASSERT_EQ(open_work_file(keep.dos.c_str()), 1);
  const std::string saved = temp_dir() + "/SAVED.KVX";
  const std::string saved_dos = host_path_to_dos(saved.c_str());
  ASSERT_EQ(save_work_file(saved_dos.c_str()), 1);
  const std::vector<unsigned char> before = read_bytes(saved);
  const std::string path_before = work_file_path;
  const int32_t layers_before = layer_count, objects_before = object_total();

  Written bad = write_scenario("layers-32001", "BAD.KVX");
  EXPECT_EQ(open_work_file(bad.dos.c_str()), 0);
  EXPECT_STREQ(work_name, "SAVED");
  EXPECT_STREQ(scene_name, "SAVED");
  EXPECT_STREQ(output_name, "SAVED");
  EXPECT_EQ(work_file_path, path_before);
  EXPECT_EQ(layer_count, layers_before);
  EXPECT_EQ(object_total(), objects_before);
  expect_lists_linked();
  ASSERT_EQ(save_work_file(work_file_path), 1);
  EXPECT_TRUE(read_bytes(saved) == before);
  EXPECT_EQ(read_bytes(bad.host).size(), static_cast<size_t>(bad.size));
}

TEST_F(WorkFile, EmptyModelSavesOneLayerAndTheEndMark) {
  const std::string host = temp_dir() + "/EMPTY.KVX";
  ASSERT_EQ(save_work_file(host_path_to_dos(host.c_str()).c_str()), 1);
  std::vector<unsigned char> b = read_bytes(host);
  ASSERT_EQ(b.size(), 3071u + 72u + 4u);
  EXPECT_EQ(b[3063], 1);  // N = 1
  EXPECT_EQ(b[3063 + 1] | b[3063 + 2] | b[3063 + 3], 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b[b.size() - 4 + static_cast<size_t>(i)], 0xFF);
  EXPECT_EQ(std::memcmp(&b[3071], "Layer#1", 8), 0);
}

}  // namespace
