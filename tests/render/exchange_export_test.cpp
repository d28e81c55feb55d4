// DXF and RAW export: the files read back by an independent DXF reader
// (ezdxf) and line by line, layers on and off, rounding, a file that cannot
// be created; and both commands typed in the real program.
#include "render/exchange_export.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../modelling/face_program.h"
#include "kvx_harness.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "render_fixture.h"
#include "shell/startup.h"

namespace {

using namespace render_test;

// A directory per test: CTest runs the cases in parallel processes.
std::string root_dir() {
  return std::string(KVX_SCRATCH_DIR "/test_tmp/exchange_export_") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

struct DxfFace {
  std::string layer;
  std::vector<double> xyz;  // 12 numbers
};

struct DxfRead {
  int exit_code = -1;
  std::map<std::string, int> layer_colors;  // as stored (negative when off)
  std::map<std::string, bool> layer_on;
  std::vector<DxfFace> faces;
  int others = 0;
  std::string text;
};

DxfRead read_dxf(const std::string& host_path) {
  DxfRead r;
  const std::string cmd = "/usr/bin/python3 '" KVX_SOURCE_DIR "/tests/render/dxf_reader.py' '" + host_path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) r.text += buf;
  const int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(r.text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string kind;
    f >> kind;
    if (kind == "layer") {
      std::string name, on;
      int color = 0;
      f >> name >> color >> on;
      r.layer_colors[name] = color;
      r.layer_on[name] = on == "ON";
    } else if (kind == "3dface") {
      DxfFace face;
      f >> face.layer;
      double v;
      while (f >> v) face.xyz.push_back(v);
      r.faces.push_back(face);
    } else if (kind == "other") {
      r.others += 1;
    }
  }
  return r;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

class ExchangeExport : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = root_dir();
    start_render_environment(root_);
    ensure_dir(root_ + "/WORK");
    set_text(work_dir, sizeof work_dir, host_path_to_dos((root_ + "/WORK").c_str()));
    set_text(work_name, sizeof work_name, "MODEL");
    clear_scene();
    ASSERT_EQ(append_layer(), 1);
    layer_table[0].color = 7;
    current_layer = 0;
  }
  void TearDown() override {
    EXPECT_EQ(visit_mode, VISIT_DRAW);
    EXPECT_EQ(export_file, nullptr);
    stop_render_environment();
  }
  std::string path(const char* ext) const { return root_ + "/WORK/MODEL." + ext; }
  std::string root_;
};

// Layer 1 holds a triangle and a face; WALLS (off, colour 4) a cube.
void build_model() {
  create_triangle_node(TRIANGLE_RECORD{{1.23456, 0, 0}, {2, 0, 0}, {2, 3, 0}});
  create_face_node(FACE_RECORD{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
  const int walls = add_layer("WALLS", 0);
  layer_table[walls].color = 4;
  PRIMITIVE_RECORD cube = primitive(PRIM_CUBE, VEC3{5, 0, 0});
  cube.size = VEC3{1, 2, 3};
  create_primitive_node(cube);
  current_layer = 0;
}

TEST_F(ExchangeExport, DxfIsReadByAnIndependentReader) {
  build_model();
  decimals = 2;
  EXPECT_EQ(cmd_exportdxf(), 1);
  const DxfRead dxf = read_dxf(path("DXF"));
  ASSERT_EQ(dxf.exit_code, 0) << dxf.text;
  // Both layers, the one that is off with its colour negated.
  EXPECT_EQ(dxf.layer_colors.at("Layer#1"), 7);
  EXPECT_TRUE(dxf.layer_on.at("Layer#1"));
  EXPECT_EQ(dxf.layer_colors.at("WALLS"), -4);
  EXPECT_FALSE(dxf.layer_on.at("WALLS"));
  EXPECT_EQ(dxf.others, 0);
  // Newest first on each layer: the face, the triangle, then the cube's six
  // faces on the layer that is off.
  ASSERT_EQ(dxf.faces.size(), 8u) << dxf.text;
  EXPECT_EQ(dxf.faces[0].layer, "Layer#1");
  EXPECT_EQ(dxf.faces[0].xyz, (std::vector<double>{0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}));
  EXPECT_EQ(dxf.faces[1].layer, "Layer#1");
  // The triangle repeats its third corner, and 1.23456 is rounded to 1.23.
  EXPECT_EQ(dxf.faces[1].xyz, (std::vector<double>{1.23, 0, 0, 2, 0, 0, 2, 3, 0, 2, 3, 0}));
  for (size_t i = 2; i < dxf.faces.size(); ++i) {
    EXPECT_EQ(dxf.faces[i].layer, "WALLS");
    for (size_t k = 0; k < 12; k += 3) {
      EXPECT_TRUE(dxf.faces[i].xyz[k] == 5 || dxf.faces[i].xyz[k] == 6) << i;
      EXPECT_TRUE(dxf.faces[i].xyz[k + 1] == 0 || dxf.faces[i].xyz[k + 1] == 2) << i;
      EXPECT_TRUE(dxf.faces[i].xyz[k + 2] == 0 || dxf.faces[i].xyz[k + 2] == 3) << i;
    }
  }
  const std::string text = read_text_file(path("DXF"));
  EXPECT_EQ(text.substr(text.size() - 4), "\nEOF") << "no line end after EOF";
  EXPECT_NE(text.find("  0\n3DFACE\n  8\nLayer#1\n  10\n0\n  20\n0\n  30\n1\n  11\n1\n"), std::string::npos);
}

TEST_F(ExchangeExport, EmptyModelGivesACompleteFile) {
  // One empty layer, and an old file of the same name replaced unasked.
  write_text_file(path("DXF"), "old contents that are not DXF");
  EXPECT_EQ(cmd_exportdxf(), 1);
  const DxfRead dxf = read_dxf(path("DXF"));
  ASSERT_EQ(dxf.exit_code, 0) << dxf.text;
  EXPECT_EQ(dxf.layer_colors.count("Layer#1"), 1u);
  EXPECT_TRUE(dxf.faces.empty());
  const std::string text = read_text_file(path("DXF"));
  EXPECT_NE(text.find("  2\nLAYER\n  70\n      1\n  0\nLAYER\n"), std::string::npos);
  EXPECT_NE(text.find("  2\nENTITIES\n  0\nENDSEC\n  0\nEOF"), std::string::npos);
}

TEST_F(ExchangeExport, RawHasTheTrianglesOfTheLayersThatAreOn) {
  build_model();
  const int spare = add_layer("SPARE", LAYER_ON);  // on but empty: its name alone
  (void)spare;
  current_layer = 0;
  decimals = 2;  // RAW keeps four decimals whatever DECIMALS is
  EXPECT_EQ(cmd_exportraw(), 1);
  const std::vector<std::string> got = lines_of(read_text_file(path("RAW")));
  const std::vector<std::string> want = {
      "Layer#1",
      // the face: (c1, c2, c3) and (c3, c4, c1)
      "0.0000 0.0000 1.0000 1.0000 0.0000 1.0000 1.0000 1.0000 1.0000",
      "1.0000 1.0000 1.0000 0.0000 1.0000 1.0000 0.0000 0.0000 1.0000",
      "1.2346 0.0000 0.0000 2.0000 0.0000 0.0000 2.0000 3.0000 0.0000",
      "SPARE",
  };
  EXPECT_EQ(got, want);
}

TEST_F(ExchangeExport, FileThatCannotBeCreated) {
  build_model();
  set_text(work_dir, sizeof work_dir, host_path_to_dos((root_ + "/NO_SUCH_DIR").c_str()));
  EXPECT_EQ(cmd_exportdxf(), 1);
  EXPECT_EQ(cmd_exportraw(), 1);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/NO_SUCH_DIR"));
}

// Both commands typed in the program, on a work file with a face.
TEST(ExchangeExportProgram, TypedCommandsWriteBothFiles) {
  const std::string dir = make_program_dir("exchange_export_program");
  face_program::write_start_file(dir, "EXPORTS", [] {
    layer_table[0].color = 2;
    create_face_node(FACE_RECORD{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  });
  const std::string script =
      "wait Command: \ntype EXPORTDXF\nkey Enter\n"
      "wait DXF file created <EXPORTS.DXF>!\n"
      "wait Command: \ntype EXPORTRAW\nkey Enter\n"
      "wait RAW file created <EXPORTS.RAW>!\n"
      "wait Command: \ntype EXIT\nkey Enter\n"
      "wait Save changes to <EXPORTS>?\ntype N\nkey Enter\n";
  KvxRun run = run_kvx(dir, script, {"EXPORTS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript.find("*cancel*"), std::string::npos) << run.transcript;
  const DxfRead dxf = read_dxf(dir + "/WORK/EXPORTS.DXF");
  ASSERT_EQ(dxf.exit_code, 0) << dxf.text;
  ASSERT_EQ(dxf.faces.size(), 1u);
  EXPECT_EQ(dxf.layer_colors.at(dxf.faces[0].layer), 2);
  EXPECT_EQ(dxf.faces[0].xyz, (std::vector<double>{0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0}));
  EXPECT_EQ(lines_of(read_text_file(dir + "/WORK/EXPORTS.RAW")).size(), 3u);
}

// A disk that fills up while the file is written: the export is reported as
// not created, and no cut-off file is left for another program to read.
TEST(ExchangeExportProgram, FileThatCannotBeWrittenWholeIsNotReportedCreated) {
  const std::string dir = make_program_dir("exchange_export_full_disk");
  face_program::write_start_file(dir, "FULL", [] {
    PRIMITIVE_RECORD sphere = primitive(PRIM_SPHERE, VEC3{0, 0, 0});
    sphere.radius1 = 2;
    sphere.segments = 16;  // 256 facets: far more than the limit below
    create_primitive_node(sphere);
  });
  const std::string script =
      "wait Command: \ntype EXPORTDXF\nkey Enter\nwait Command: \n"
      "type EXPORTRAW\nkey Enter\nwait Command: \n"
      "type EXIT\nkey Enter\nwait Save changes to <FULL>?\ntype N\nkey Enter\n";
  // Files of the run may grow to 12000 bytes.
  FileSizeLimit limit;
  ASSERT_NO_FATAL_FAILURE(limit_file_size(limit, 12000));
  KvxRun run = run_kvx(dir, script, {"FULL.KVX"}, 60);
  lift_file_size_limit(limit);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript.find("file created"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("Error: Creating <"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("FULL.DXF>!"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("FULL.RAW>!"), std::string::npos) << run.transcript;
  EXPECT_FALSE(std::filesystem::exists(dir + "/WORK/FULL.DXF"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/WORK/FULL.RAW"));
}

}  // namespace
