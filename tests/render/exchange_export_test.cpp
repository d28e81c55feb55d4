// DXF and RAW export: the files read back by an independent DXF reader
// (ezdxf) and line by line, layers on and off, rounding, a file that cannot
// be created; and both commands typed in the real program.
#include "render/exchange_export.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../modelling/face_program.h"
#include "kvx_harness.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "render/pov_writer.h"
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

DxfRead read_dxf(const std::string& host_path, const std::string& options = "") {
  DxfRead r;
  r.text = read_dxf_with_ezdxf(host_path, options, &r.exit_code);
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

// Each 3DFACE names its own layer: a name that fills the whole field (no
// terminating zero), the same layer renamed for the next export, and a
// layer after it.
TEST_F(ExchangeExport, EachFaceNamesItsLayer) {
  const std::string full(sizeof layer_table[0].name, 'N');
  std::memcpy(layer_table[0].name, full.data(), full.size());
  create_face_node(FACE_RECORD{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  auto face = [](const std::string& layer) {
    return "  0\n3DFACE\n  8\n" + layer +
           "\n  10\n0\n  20\n0\n  30\n0\n  11\n1\n  21\n0\n  31\n0\n"
           "  12\n1\n  22\n1\n  32\n0\n  13\n0\n  23\n1\n  33\n0\n";
  };
  auto entities = [&] {
    const std::string text = read_text_file(path("DXF"));
    const size_t at = text.find("  2\nENTITIES\n");
    return at == std::string::npos ? text : text.substr(at);
  };
  ASSERT_EQ(cmd_exportdxf(), 1);
  EXPECT_EQ(entities(), "  2\nENTITIES\n" + face(full) + "  0\nENDSEC\n  0\nEOF");

  std::snprintf(layer_table[0].name, sizeof layer_table[0].name, "%s", "FLOOR");
  add_layer("B", LAYER_ON);
  create_triangle_node(TRIANGLE_RECORD{{2, 0, 0}, {3, 0, 0}, {3, 1, 0.5}});
  current_layer = 0;
  ASSERT_EQ(cmd_exportdxf(), 1);
  EXPECT_EQ(entities(), "  2\nENTITIES\n" + face("FLOOR") +
                            "  0\n3DFACE\n  8\nB\n  10\n2\n  20\n0\n  30\n0\n  11\n3\n  21\n0\n  31\n0\n"
                            "  12\n3\n  22\n1\n  32\n0.5\n  13\n3\n  23\n1\n  33\n0.5\n"
                            "  0\nENDSEC\n  0\nEOF");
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

// Coordinates are written with every decimal that DECIMALS keeps: the
// independent reader gets the rounded value itself (within 10^-DECIMALS of
// the coordinate), large and small numbers alike.
TEST_F(ExchangeExport, DxfKeepsEveryDecimalThatDecimalsKeeps) {
  const VEC3 corners[4] = {{1234567.25, 0.001234567, 98765.4321},
                           {-1234567.125, -0.000000499, 1e6},
                           {0.5, 123456789.987654321, -98765.4321},
                           {1e-7, 3.0, 7.0}};
  create_face_node(FACE_RECORD{corners[0], corners[1], corners[2], corners[3]});
  for (int d : {6, 3, 0}) {
    SCOPED_TRACE("DECIMALS " + std::to_string(d));
    decimals = d;
    ASSERT_EQ(cmd_exportdxf(), 1);
    const DxfRead dxf = read_dxf(path("DXF"));
    ASSERT_EQ(dxf.exit_code, 0) << dxf.text;
    ASSERT_EQ(dxf.faces.size(), 1u);
    ASSERT_EQ(dxf.faces[0].xyz.size(), 12u);
    for (int k = 0; k < 12; ++k) {
      const VEC3& c = corners[k / 3];
      const double x = k % 3 == 0 ? c.x : k % 3 == 1 ? c.y : c.z;
      EXPECT_EQ(dxf.faces[0].xyz[k], round_for_output(x)) << k;
      EXPECT_LE(std::fabs(dxf.faces[0].xyz[k] - x), std::pow(10.0, -d)) << k;
    }
  }
  // The numbers as written with DECIMALS 6: no exponent, no trailing zeros,
  // no "-0" for a negative coordinate that rounds to zero.
  decimals = 6;
  ASSERT_EQ(cmd_exportdxf(), 1);
  const std::string text = read_text_file(path("DXF"));
  for (const char* number :
       {"\n1234567.25\n", "\n0.001235\n", "\n98765.4321\n", "\n1000000\n", "\n123456789.987654\n", "\n0\n"})
    EXPECT_NE(text.find(number), std::string::npos) << number;
  for (const char* never : {"e+", "e-", "\n-0\n"}) EXPECT_EQ(text.find(never), std::string::npos) << never;
}

// RAW numbers are written exactly as "%3.4f" writes them: ties to the even
// digit on the exact value of the double, signs of values that round to
// zero, numbers too large for four decimals in an integer, NaN.
TEST(RawNumbers, FourDecimalsAsPrintfWritesThem) {
  std::vector<double> values = {0.0,     -0.0,       0.03125,  -0.03125,   0.09375, 1.00005,   2.5e-5,  -2.5e-5,
                                0.99995, 9999.99995, 123.4567, -0.00004,   1e11,    123456789012.3456, 4e11,
                                1e20,    -1e300,     1.7e308,  5e-324,     std::nan(""), -std::nan(""),
                                HUGE_VAL, -HUGE_VAL};
  // And many of every size, from a fixed seed.
  std::mt19937_64 random(14);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) values.push_back(mantissa(random) * std::pow(10.0, i % 16 - 4));
  for (int i = 0; i < 20000; ++i) values.push_back((static_cast<int>(random() % 2000001) - 1000000) / 20000.0);
  for (double v : values) {
    char want[512], got[512];
    std::snprintf(want, sizeof want, "%3.4f", v);
    char* end = format_fixed(got, got + sizeof got, v, 4);
    ASSERT_EQ(std::string(got, end), std::string(want)) << v;
  }
  for (int places : {0, 1, 6, 8}) {
    char want[64], got[64];
    std::snprintf(want, sizeof want, "%.*f", places, 2.5);
    EXPECT_EQ(std::string(got, format_fixed(got, got + sizeof got, 2.5, places)), want) << places;
    std::snprintf(want, sizeof want, "%.*f", places, -1234.56789125);
    EXPECT_EQ(std::string(got, format_fixed(got, got + sizeof got, -1234.56789125, places)), want) << places;
  }
}

// A model whose files take several of the pieces the entity text is
// written in, its faces repeating coordinates within themselves (texts
// copied from an earlier corner), holding coordinates too long to copy and
// both zeros: every entity is the text made number by number, in order.
TEST_F(ExchangeExport, LargeExportsAreTheirEntitiesNumberByNumber) {
  decimals = 3;
  const double odd[] = {1e30, -1e30, -0.0, 0.0, 2.0005, -7.25};
  for (int i = 0; i < 30000; ++i) {
    const double x = (i % 300) * 0.5 + 0.1, y = (i / 300) * 0.25, z = odd[i % 6];
    create_face_node(FACE_RECORD{{x, y, z}, {x + 0.5, y, odd[(i + 1) % 6]}, {x + 0.5, y + 0.25, z}, {x, y + 0.25, z}});
  }
  auto dxf_number = [](double v) {
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, round_for_output(v), std::chars_format::fixed);
    return std::string(text, r.ptr);
  };
  auto raw_corner = [](const VEC3& p) {
    char text[1200];
    std::snprintf(text, sizeof text, "%3.4f %3.4f %3.4f", p.x, p.y, p.z);
    return std::string(text);
  };
  compute_output_round_step();
  std::string dxf_want = "  0\nSECTION\n  2\nENTITIES\n", raw_want = "Layer#1\n";
  for (const OBJ_NODE* n = layer_table[0].head; n != nullptr; n = n->next) {
    const FACE_RECORD& f = *static_cast<const FACE_RECORD*>(n->record);
    const VEC3 c[4] = {f.corner1, f.corner2, f.corner3, f.corner4};
    dxf_want += "  0\n3DFACE\n  8\nLayer#1\n";
    for (int k = 0; k < 4; ++k) {
      const double xyz[3] = {c[k].x, c[k].y, c[k].z};
      for (int a = 0; a < 3; ++a)
        dxf_want += "  " + std::to_string(a + 1) + std::to_string(k) + "\n" + dxf_number(xyz[a]) + "\n";
    }
    raw_want += raw_corner(c[0]) + " " + raw_corner(c[1]) + " " + raw_corner(c[2]) + "\n";
    raw_want += raw_corner(c[2]) + " " + raw_corner(c[3]) + " " + raw_corner(c[0]) + "\n";
  }
  dxf_want += "  0\nENDSEC\n  0\nEOF";
  ASSERT_EQ(cmd_exportdxf(), 1);
  ASSERT_EQ(cmd_exportraw(), 1);
  const std::string dxf = read_text_file(path("DXF")), raw = read_text_file(path("RAW"));
  ASSERT_GT(dxf.size(), 4u << 20) << "more than two pieces of entity text";
  const size_t entities = dxf.find("  0\nSECTION\n  2\nENTITIES\n");
  ASSERT_NE(entities, std::string::npos);
  const std::string got = dxf.substr(entities);
  size_t at = 0;
  while (at < got.size() && at < dxf_want.size() && got[at] == dxf_want[at]) ++at;
  EXPECT_TRUE(got == dxf_want) << "the DXF entities differ from byte " << at << ": "
                               << got.substr(at > 80 ? at - 80 : 0, 160) << "\nwanted: "
                               << dxf_want.substr(at > 80 ? at - 80 : 0, 160);
  EXPECT_TRUE(raw == raw_want) << "the RAW lines differ";
}

// An export of every kind of object is a DXF file that ezdxf's audit finds
// no error in.
TEST_F(ExchangeExport, EveryObjectKindPassesAnIndependentAudit) {
  build_model();  // a triangle, a face and a cube
  for (int kind : {PRIM_SPHERE, PRIM_CONE, PRIM_TORUS, PRIM_DISC, PRIM_PLANE}) {
    PRIMITIVE_RECORD r = primitive(kind, VEC3{2.0 * kind, 1, 0});
    r.radius1 = 1.0;
    r.radius2 = 0.4;
    r.length = 2.0;
    create_primitive_node(r);
  }
  const std::vector<VEC3> profile = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, 2, 0}};
  auto poly = [&](int subtype, std::vector<VEC3> v, int flags = 0) {
    POLY_RECORD r{};
    r.subtype = subtype;
    r.flags = static_cast<unsigned char>(flags);
    r.resolution = 8;
    r.n = r.m = 16;
    r.point_a = VEC3{0, 0, 0};
    r.point_b = VEC3{0, 0, 3};
    r.angle = 360;
    r.vertices = v.data();
    r.count = static_cast<int32_t>(v.size());
    if (subtype == POLY_REVOLUTION) r.point_b = VEC3{0, 1, 0};
    if (subtype == POLY_CONE_SWEEP) r.point_a = VEC3{0.5, 0.5, 4};
    if (subtype == POLY_MESH) r.n = r.m = 2;
    ASSERT_NE(create_poly_node(r), nullptr) << subtype;
  };
  poly(POLY_POLYLINE, profile);
  poly(POLY_POLYLINE, profile, POLY_CLOSED | POLY_SPLINE);
  poly(POLY_EXTRUDE, profile, POLY_CLOSED);
  poly(POLY_REVOLUTION, profile);
  poly(POLY_CONE_SWEEP, profile, POLY_CLOSED);
  std::vector<VEC3> grid;
  for (int k = 0; k < 9; ++k) grid.push_back(VEC3{double(k % 3), double(k / 3), double(k % 2)});
  poly(POLY_MESH, grid);
  poly(POLY_MESH, grid, POLY_N_CLOSED);
  std::vector<VEC3> box;
  for (int k = 0; k < 8; ++k) box.push_back(VEC3{double(k & 1 ? 1 : 0) + 10, double(k & 2 ? 1 : 0), k < 4 ? 0.0 : 1.0});
  poly(POLY_PCUBE, box);
  poly(POLY_WEDGE, std::vector<VEC3>(box.begin(), box.begin() + 6));
  poly(POLY_PYRAMID, std::vector<VEC3>(box.begin(), box.begin() + 5));
  add_light(0, VEC3{5, 5, -5}, VEC3{0, 0, 0});
  current_layer = 0;
  decimals = 4;
  ASSERT_EQ(cmd_exportdxf(), 1);

  const DxfRead dxf = read_dxf(path("DXF"), "--audit");
  ASSERT_EQ(dxf.exit_code, 0) << dxf.text;
  const std::string& text = dxf.text;
  EXPECT_NE(text.find("\naudit 0 "), std::string::npos) << text;
  // Far more facets than the triangle, face and cube alone.
  EXPECT_GT(dxf.faces.size(), 100u) << text.substr(0, 2000);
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

class ExportOnAFullDisk : public ::testing::TestWithParam<bool> {};

// A disk that fills up while the file is written: the export is reported as
// not created, no cut-off file is left for another program to read, and an
// older export of the name is kept as it was (and the user is told so).
TEST_P(ExportOnAFullDisk, IsNotReportedCreatedAndKeepsTheOlderFile) {
  const bool older = GetParam();
  const std::string dir = make_program_dir(std::string("exchange_export_full_disk_") + (older ? "older" : "none"));
  face_program::write_start_file(dir, "FULL", [] {
    PRIMITIVE_RECORD sphere = primitive(PRIM_SPHERE, VEC3{0, 0, 0});
    sphere.radius1 = 2;
    sphere.segments = 16;  // 256 facets: far more than the limit below
    create_primitive_node(sphere);
  });
  if (older) {
    write_text_file(dir + "/WORK/FULL.DXF", "the older DXF");
    write_text_file(dir + "/WORK/FULL.RAW", "the older RAW");
  }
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
  size_t kept = 0;
  for (size_t at = run.transcript.find("The file there is kept as it was."); at != std::string::npos;
       at = run.transcript.find("The file there is kept as it was.", at + 1))
    ++kept;
  EXPECT_EQ(kept, older ? 2u : 0u) << run.transcript;
  if (older) {
    EXPECT_EQ(read_text_file(dir + "/WORK/FULL.DXF"), "the older DXF");
    EXPECT_EQ(read_text_file(dir + "/WORK/FULL.RAW"), "the older RAW");
  } else {
    EXPECT_FALSE(std::filesystem::exists(dir + "/WORK/FULL.DXF"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/WORK/FULL.RAW"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/WORK/FULL.$$$"));
}

// A user's file size limit (ulimit -f) with SIGXFSZ as the shell leaves it:
// the export that grows past it fails as on a full disk, the older export
// stays, and the program goes on (the work in it is not lost).
TEST(ExchangeExportProgram, ExportPastTheFileSizeLimitFailsAndTheProgramGoesOn) {
  const std::string dir = make_program_dir("exchange_export_size_limit");
  face_program::write_start_file(dir, "FULL", [] {
    PRIMITIVE_RECORD sphere = primitive(PRIM_SPHERE, VEC3{0, 0, 0});
    sphere.radius1 = 2;
    sphere.segments = 16;
    create_primitive_node(sphere);
  });
  write_text_file(dir + "/WORK/FULL.DXF", "the older DXF");
  const std::string script =
      "wait Command: \ntype EXPORTDXF\nkey Enter\nwait Command: \n"
      "type EXIT\nkey Enter\nwait Save changes to <FULL>?\ntype N\nkey Enter\n";
  FileSizeLimit limit;
  ASSERT_NO_FATAL_FAILURE(limit_file_size(limit, 12000));
  struct sigaction by_default {}, kept {};
  by_default.sa_handler = SIG_DFL;
  sigaction(SIGXFSZ, &by_default, &kept);
  KvxRun run = run_kvx(dir, script, {"FULL.KVX"}, 60);
  sigaction(SIGXFSZ, &kept, nullptr);
  lift_file_size_limit(limit);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_NE(run.transcript.find("The file there is kept as it was."), std::string::npos) << run.transcript;
  EXPECT_EQ(read_text_file(dir + "/WORK/FULL.DXF"), "the older DXF");
  EXPECT_FALSE(std::filesystem::exists(dir + "/WORK/FULL.$$$"));
}

INSTANTIATE_TEST_SUITE_P(ExchangeExportProgram, ExportOnAFullDisk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OverAnOlderExport" : "WithoutOne");
                         });

}  // namespace
