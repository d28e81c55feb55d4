// DXF import: files written by an independent writer (ezdxf) read into the
// model (layers, header settings, faces, meshes, polyface meshes, polylines,
// blocks), the section questions, hostile and cut-short files, and the round
// trip through the DXF export.
#include "render/dxf_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "render/exchange_export.h"
#include "import_fixture.h"
#include "render_fixture.h"
#include "shell/viewport.h"

namespace {

using namespace render_test;

// The section questions: what was asked, and the answer every one gets.
std::vector<std::string> asked;
// Returned to the importer for each question: 1 is Yes, 0 is No and -1 cancels. SetUp puts it back
// to 1, so a test that wants another answer sets it before the import.
int answer = 1;
// The importer takes a plain function, which can carry no state of its own, so the prompts and the
// answer live in the two variables above. The prompt is stored before the answer is given, so a
// cancelled question counts as asked.
int ask(const char* prompt) {
  asked.push_back(prompt);
  return answer;
}

// The node points into the layer's own list and is not a copy. Tests that clear the scene call
// all_objects again before they look at objects.
struct Obj {
  int layer;
  const OBJ_NODE* node;
};

// Every object, layer by layer, oldest first.
std::vector<Obj> all_objects() {
  std::vector<Obj> out;
  for (int l = 0; l < layer_count; ++l) {
    // A layer's list starts at its newest object. The nodes are gathered in that order and
    // appended backwards: a list F3, F2, F1 comes out as F1, F2, F3, which is the order in which
    // the import created them.
    std::vector<Obj> layer;
    for (const OBJ_NODE* n = layer_table[l].head; n; n = n->next) layer.push_back({l, n});
    out.insert(out.end(), layer.rbegin(), layer.rend());
  }
  return out;
}

int count_type(int type) {
  int k = 0;
  // The comparison adds 1 or 0. Every layer is counted, so an object that landed on the wrong
  // layer still counts here.
  for (const Obj& o : all_objects()) k += o.node->type == type;
  return k;
}

// Gives the index of the first layer with exactly this name, case included, or -1. The name is
// read up to its terminating zero. Callers check for -1 before they index layer_table.
int find_layer(const char* name) {
  for (int l = 0; l < layer_count; ++l)
    if (std::string(layer_table[l].name) == name) return l;
  return -1;
}

// The cast is unchecked. It holds for a node of type OBJ_FACE, as the one below holds for
// OBJ_POLY; a record of another type would be read with the wrong layout.
const FACE_RECORD& face_of(const Obj& o) { return *static_cast<const FACE_RECORD*>(o.node->record); }
const POLY_RECORD& poly_of(const Obj& o) { return *static_cast<const POLY_RECORD*>(o.node->record); }

// Compares to within a few units in the last place, not bit for bit. A mismatch is reported with
// the given text and the test goes on.
void expect_point(const VEC3& got, VEC3 want, const std::string& what) {
  EXPECT_DOUBLE_EQ(got.x, want.x) << what;
  EXPECT_DOUBLE_EQ(got.y, want.y) << what;
  EXPECT_DOUBLE_EQ(got.z, want.z) << what;
}

// Each test gets its own directory and a fresh model with a single layer, which is why the tests
// count layers from 1. The helpers that write files put them below root_, so SetUp has to fill it
// first.
class DxfImport : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = import_test::root_dir("dxf_import_");
    import_test::start(root_);
    // The prompts are kept outside the fixture, so without this a second test in the same process
    // would also see those of the first.
    asked.clear();
    answer = 1;
  }
  void TearDown() override { stop_render_environment(); }

  // A scenario of the independent writer; the DOS path of the file.
  std::string written_by_ezdxf(const char* scenario) {
    const std::string host = root_ + "/" + scenario + ".DXF";
    // KVX_SOURCE_DIR is a string literal that the compiler joins to its neighbours. The single
    // quotes keep a path with blanks together as one shell argument.
    const std::string cmd = "/usr/bin/python3 '" KVX_SOURCE_DIR "/tests/render/dxf_writer.py' " +
                            std::string(scenario) + " '" + host + "'";
    // A writer that fails is reported with its full command. The path is returned all the same,
    // and the caller's check of the import then stops the test.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return host_path_to_dos(host.c_str());
  }
  std::string written(const std::string& name, const std::string& text) {
    return import_test::written(root_, name, text);
  }
  std::string root_;
};

TEST_F(DxfImport, LayersHeaderAndFacesFromAnIndependentWriter) {
  const std::string path = written_by_ezdxf("layers");
  // These four settings start at values other than those expected after the import (1, 2, 3 and
  // 70), so a header variable that is passed over shows up as a failure.
  ortho_mode = 0;
  coords_mode = 1;
  shade_type = 2;
  shade_diffuse = 0;
  // A copy taken before the import, to prove that the elevation point is the same afterwards.
  const VEC3 elevation = current_view.ELEVATION;
  ASSERT_EQ(import_dxf_file(path.c_str(), ask), 1);
  // Fixes the wording, the leading line feed and the order of the prompts: header, layers, blocks.
  EXPECT_EQ(asked, (std::vector<std::string>{"\nIMPDXF> Parse Header info? <Yes,No> (Y): ",
                                             "\nIMPDXF> Parse Table info for Layers? <Yes,No> (Y): ",
                                             "\nIMPDXF> Parse Block info? <Yes,No> (Y): "}));
  EXPECT_EQ(ortho_mode, 1);
  EXPECT_EQ(coords_mode, 2);
  EXPECT_EQ(shade_type, 3);
  EXPECT_EQ(shade_diffuse, 70);
  expect_point(current_view.ELEVATION, elevation, "a single number leaves the elevation point");

  struct Want {
    const char* name;
    int color;
    bool on;
  };
  for (const Want& w : {Want{"WALLS", 3, true}, Want{"ROOF", 5, false}, Want{"DOOR", 1, true}}) {
    // The index is checked before use because find_layer gives -1 for a missing name.
    const int l = find_layer(w.name);
    ASSERT_GE(l, 0) << w.name;
    EXPECT_EQ(layer_table[l].color, w.color) << w.name;
    // Looks at the LAYER_ON bit alone; the other bits of flags are not part of this check.
    EXPECT_EQ((layer_table[l].flags & LAYER_ON) != 0, w.on) << w.name;
  }
  // The face on WALLS; the face on a layer the table lacks goes to the
  // current layer, which the WALLS face made current. A three-cornered
  // 3DFACE is a FACE with its fourth corner on its third.
  const std::vector<Obj> objs = all_objects();
  ASSERT_EQ(objs.size(), 2u);
  const int walls = find_layer("WALLS");
  EXPECT_EQ(objs[0].layer, walls);
  EXPECT_EQ(objs[1].layer, walls);
  ASSERT_EQ(objs[0].node->type, OBJ_FACE);
  ASSERT_EQ(objs[1].node->type, OBJ_FACE);
  expect_point(face_of(objs[0]).corner3, {4, 0, 3}, "wall corner 3");
  expect_point(face_of(objs[0]).corner4, {0, 0, 3}, "wall corner 4");
  expect_point(face_of(objs[1]).corner1, {1, 2, 3}, "triangle corner 1");
  expect_point(face_of(objs[1]).corner3, {7, 8, 9}, "triangle corner 3");
  expect_point(face_of(objs[1]).corner4, {7, 8, 9}, "triangle corner 4");
}

// No skips a part of the file but does not stop the import: all three questions are still asked
// and both faces arrive. Without the layer table their layer names match nothing, so they go to
// the current layer, number 0.
TEST_F(DxfImport, NoToEveryQuestionStillReadsTheEntities) {
  const std::string path = written_by_ezdxf("layers");
  answer = 0;
  ortho_mode = 0;
  ASSERT_EQ(import_dxf_file(path.c_str(), ask), 1);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(ortho_mode, 0);
  EXPECT_EQ(layer_count, 1);
  ASSERT_EQ(all_objects().size(), 2u);
  EXPECT_EQ(all_objects()[0].layer, 0);
}

// Cancelling returns 1, the same as a finished import; 0 is what a file that cannot be opened
// gives. A caller cannot tell a cancel from a success by the result, so the test looks at the
// questions and the model.
TEST_F(DxfImport, CancelAtTheFirstQuestionStopsThere) {
  const std::string path = written_by_ezdxf("layers");
  answer = -1;
  EXPECT_EQ(import_dxf_file(path.c_str(), ask), 1);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(layer_count, 1);
  EXPECT_TRUE(all_objects().empty());
}

TEST_F(DxfImport, MissingFileIsRefused) {
  EXPECT_EQ(import_dxf_file("C:\\NO\\SUCH\\FILE.DXF", ask), 0);
  // The file is opened before the first question, so the user is not asked about a file that is
  // not there.
  EXPECT_TRUE(asked.empty());
}

// The independent reader's account of a DXF file, one item a line.
std::string ezdxf_report(const std::string& host_path) {
  // Starts as a failure, so the check below passes only if the reader really reported an exit
  // status of 0.
  int status = -1;
  const std::string text = read_dxf_with_ezdxf(host_path, "", &status);
  EXPECT_EQ(status, 0) << text;
  return text;
}

// Its lines of one kind ("cell", "3dface"), as numbers (a face's layer left
// out).
std::vector<std::vector<double>> ezdxf_items(const std::string& host_path, const std::string& kind) {
  std::vector<std::vector<double>> out;
  std::istringstream in(ezdxf_report(host_path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string word, layer;
    f >> word;
    if (word != kind) continue;
    // The layer name stands before the numbers. Left in the stream, it would make the first read
    // of a number fail and the face would come out empty.
    if (kind == "3dface") f >> layer;
    std::vector<double> v;
    // Stops at the first word that is not a number or at the end of the line, whichever comes
    // first.
    for (double x; f >> x;) v.push_back(x);
    out.push_back(v);
  }
  return out;
}

// Four corners (12 numbers) as a set: the corners sorted.
std::vector<std::vector<double>> corner_sets(const std::vector<std::vector<double>>& quads) {
  // Lets two lists of quads be compared whatever corner each quad starts at, whichever way round
  // it runs and in whatever order the quads come. The winding of a face is therefore not tested.
  // Repeated quads are kept, so a face written twice still makes the lists differ.
  std::vector<std::vector<double>> out;
  for (const std::vector<double>& q : quads) {
    std::vector<std::vector<double>> corners;
    // Twelve numbers give corners at k = 0, 3, 6 and 9. Adding 2 to k, instead of taking 2 from
    // the unsigned size, keeps the bound right for an empty quad.
    for (std::size_t k = 0; k + 2 < q.size(); k += 3) corners.push_back({q[k], q[k + 1], q[k + 2]});
    std::sort(corners.begin(), corners.end());
    std::vector<double> flat;
    for (const auto& c : corners) flat.insert(flat.end(), c.begin(), c.end());
    out.push_back(flat);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A DXF mesh is M rows (group 71) of N vertices (72): the record has M rows
// of N vertices in file order, and each face the export writes of it is a
// cell of the mesh as the independent reader sees it, the cells that close
// it included (closed both ways, the corner cell too).
TEST_F(DxfImport, PolygonMeshFacesAreTheCellsOfTheFile) {
  struct Case {
    const char* scenario;
    int rows, columns, flags;
  };
  const Case cases[] = {
      {"mesh4x3", 4, 3, 0},
      {"mesh4x3-m", 4, 3, POLY_CLOSED | POLY_N_CLOSED},
      {"mesh4x3-n", 4, 3, POLY_M_CLOSED},
      {"mesh3x5", 3, 5, 0},
      {"mesh3x5-m", 3, 5, POLY_CLOSED | POLY_N_CLOSED},
      {"mesh3x5-n", 3, 5, POLY_M_CLOSED},
      {"mesh3x4-mn", 3, 4, POLY_CLOSED | POLY_N_CLOSED | POLY_M_CLOSED},
      {"mesh4x4-mn", 4, 4, POLY_CLOSED | POLY_N_CLOSED | POLY_M_CLOSED},
  };
  decimals = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    clear_scene();
    append_layer();
    const std::string file = written_by_ezdxf(c.scenario);
    ASSERT_EQ(import_dxf_file(file.c_str(), ask), 1);
    const std::vector<Obj> objs = all_objects();
    ASSERT_EQ(objs.size(), 1u);
    ASSERT_EQ(objs[0].node->type, OBJ_POLY);
    const POLY_RECORD& r = poly_of(objs[0]);
    EXPECT_EQ(r.subtype, POLY_MESH);
    EXPECT_EQ(r.n, c.rows - 1);
    EXPECT_EQ(r.m, c.columns - 1);
    EXPECT_EQ(r.flags, c.flags);
    ASSERT_EQ(r.count, c.rows * c.columns);
    for (int k = 0; k < r.count; ++k) {
      const int i = k / c.columns, j = k % c.columns;
      expect_point(r.vertices[k], {double(i), double(j), 10.0 * i + j}, "vertex " + std::to_string(k));
    }

    ASSERT_EQ(cmd_exportdxf(), 1);
    const auto cells = ezdxf_items(root_ + "/" + c.scenario + ".DXF", "cell");
    const auto faces = ezdxf_items(root_ + "/WORK/MODEL.DXF", "3dface");
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(faces.size(), cells.size());
    EXPECT_EQ(corner_sets(faces), corner_sets(cells));
  }
}

// Values that spell entity, section or layer names are values: a LINE on a
// layer named POLYLINE, a TEXT "3DFACE" and a TEXT "ENDSEC", each before
// three faces, give exactly those faces.
TEST_F(DxfImport, ValuesThatSpellKeywordsAreOnlyValues) {
  for (const char* scenario : {"keyword-layer", "keyword-face", "keyword-endsec"}) {
    SCOPED_TRACE(scenario);
    clear_scene();
    append_layer();
    ASSERT_EQ(import_dxf_file(written_by_ezdxf(scenario).c_str(), ask), 1);
    const std::vector<Obj> objs = all_objects();
    ASSERT_EQ(objs.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(objs[k].node->type, OBJ_FACE);
      const FACE_RECORD& f = face_of(objs[k]);
      // The faces are told apart by x, and their fourth corner also lies at that height: face 2
      // has its corner 4 at {2, 1, 2}. A lost, repeated or reordered face fails on its
      // coordinates.
      const double x = k;
      expect_point(f.corner1, {x, 0, 0}, "corner 1");
      expect_point(f.corner2, {x + 1, 0, 0}, "corner 2");
      expect_point(f.corner3, {x + 1, 1, 0}, "corner 3");
      expect_point(f.corner4, {x, 1, x}, "corner 4");
    }
  }
}

// Layer names are cut to 39 characters in the table and in the entities
// alike: names that differ within their first 39 characters stay two layers
// with their own faces; names equal after the cut are one layer, which the
// later entry colours, holding the faces of both.
TEST_F(DxfImport, LongLayerNamesAreCutBeforeTheyAreCompared) {
  ASSERT_EQ(import_dxf_file(written_by_ezdxf("long-layers").c_str(), ask), 1);
  // 30 common letters and 9 of one kind make exactly the 39 characters that are kept, so these are
  // the names expected after the cut.
  const std::string common(30, 'L');
  const int a = find_layer((common + std::string(9, 'A')).c_str());
  const int b = find_layer((common + std::string(9, 'B')).c_str());
  const int c = find_layer((common + std::string(9, 'C')).c_str());
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_GE(c, 0);
  EXPECT_EQ(layer_count, 6) << "Layer#1, 0, Defpoints and three long ones";
  EXPECT_EQ(layer_table[a].color, 1);
  EXPECT_EQ(layer_table[b].color, 2);
  // The colour of the later of the two entries that become one layer.
  EXPECT_EQ(layer_table[c].color, 4);
  const std::vector<Obj> objs = all_objects();
  ASSERT_EQ(objs.size(), 4u);
  // Oldest first per layer: a, b, then both faces of c in file order.
  EXPECT_EQ(objs[0].layer, a);
  // The x of the first corner numbers the faces in file order, 0 to 3, and so shows which face
  // landed on which layer.
  EXPECT_EQ(face_of(objs[0]).corner1.x, 0);
  EXPECT_EQ(objs[1].layer, b);
  EXPECT_EQ(face_of(objs[1]).corner1.x, 1);
  EXPECT_EQ(objs[2].layer, c);
  EXPECT_EQ(face_of(objs[2]).corner1.x, 2);
  EXPECT_EQ(objs[3].layer, c);
  EXPECT_EQ(face_of(objs[3]).corner1.x, 3);
}

// Colour indexes 1 to 255 are kept as read and written back unchanged, the
// layers that are off negated; drawing maps an index past the screen's last
// colour to that colour.
TEST_F(DxfImport, ColourIndexesSurviveTheRoundTrip) {
  ASSERT_EQ(import_dxf_file(written_by_ezdxf("colours").c_str(), ask), 1);
  for (int c = 1; c <= 255; ++c) {
    const int l = find_layer(("C" + std::to_string(c)).c_str());
    ASSERT_GE(l, 0) << c;
    EXPECT_EQ(layer_table[l].color, c);
    // The file has the odd colours on and the even ones off.
    EXPECT_EQ((layer_table[l].flags & LAYER_ON) != 0, c % 2 == 1) << c;
  }
  const int c30 = find_layer("C30");
  // The layer keeps 30 while drawing gets the screen's last colour. Storing the limited value
  // instead would lose the index at the next export.
  EXPECT_EQ(get_screen_color(layer_table[c30].color), screen_settings.max_colour);
  EXPECT_EQ(get_screen_color(7), 7);

  ASSERT_EQ(cmd_exportdxf(), 1);
  std::map<std::string, std::string> colours;
  std::istringstream report(ezdxf_report(root_ + "/WORK/MODEL.DXF"));
  for (std::string line; std::getline(report, line);) {
    std::istringstream in(line);
    std::string kind, name, colour, on;
    // A line with fewer than four words fails the read and is passed over; the longer face lines
    // are sorted out by their first word.
    if (in >> kind >> name >> colour >> on && kind == "layer") colours[name] = colour + " " + on;
  }
  // Layer C2 must read "-2 OFF" and C3 "3 ON". A layer missing from the report yields an empty
  // string from the map and so fails as well.
  for (int c = 1; c <= 255; ++c)
    EXPECT_EQ(colours["C" + std::to_string(c)], c % 2 ? std::to_string(c) + " ON" : "-" + std::to_string(c) + " OFF");
}

TEST_F(DxfImport, PolyfaceMeshBecomesFacesAndTriangles) {
  ASSERT_EQ(import_dxf_file(written_by_ezdxf("polyface").c_str(), ask), 1);
  // The mesh is taken apart on import: no poly is left, just six faces for the cube and one
  // separate triangle.
  EXPECT_EQ(count_type(OBJ_POLY), 0);
  EXPECT_EQ(count_type(OBJ_FACE), 6);
  ASSERT_EQ(count_type(OBJ_TRIANGLE), 1);
  // Each face of the unit cube has all its corners on one side of it.
  for (const Obj& o : all_objects()) {
    if (o.node->type == OBJ_TRIANGLE) {
      const auto& t = *static_cast<const TRIANGLE_RECORD*>(o.node->record);
      expect_point(t.corner1, {5, 0, 0}, "triangle");
      expect_point(t.corner2, {6, 0, 0}, "triangle");
      expect_point(t.corner3, {5, 1, 0}, "triangle");
      continue;
    }
    const FACE_RECORD& f = face_of(o);
    const VEC3 c[4] = {f.corner1, f.corner2, f.corner3, f.corner4};
    // Counts the axes along which all four corners have the same coordinate. The cube's face at z
    // = 1 varies in x and y, which gives 1. Corners mixed from different sides give 0, and a face
    // shrunk to an edge gives 2.
    int shared_planes = 0;
    for (int axis = 0; axis < 3; ++axis) {
      auto get = [axis](const VEC3& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
      bool same = true;
      for (const VEC3& p : c) {
        same = same && get(p) == get(c[0]);
        // Keeps a face that lies in one plane but off the cube from passing.
        EXPECT_TRUE(get(p) == 0.0 || get(p) == 1.0);
      }
      shared_planes += same;
    }
    EXPECT_EQ(shared_planes, 1);
  }
}

TEST_F(DxfImport, PolylinesClosedAndTooShort) {
  ASSERT_EQ(import_dxf_file(written_by_ezdxf("polyline").c_str(), ask), 1);
  const std::vector<Obj> objs = all_objects();
  ASSERT_EQ(objs.size(), 1u) << "a polyline of one vertex makes nothing";
  const POLY_RECORD& r = poly_of(objs[0]);
  EXPECT_EQ(r.subtype, POLY_POLYLINE);
  // One closed bit in the file sets both flags in the record.
  EXPECT_EQ(r.flags, POLY_CLOSED | POLY_N_CLOSED);
  ASSERT_EQ(r.count, 4);
  expect_point(r.vertices[2], {1, 1, 1}, "third vertex");
  expect_point(r.vertices[3], {0, 1, 2}, "fourth vertex");
}

// A 2D polyline's vertices are in its object coordinates at its elevation:
// each comes in where ezdxf's arbitrary-axis rule puts it in the world (one
// on the extrusion's far side, a tilted one, one within 1/64 of the z axis,
// one along -y); a 3D polyline is in world coordinates as it stands.
TEST_F(DxfImport, TwoDPolylinesArePlacedByElevationAndExtrusion) {
  const std::string file = written_by_ezdxf("polyline2d");
  ASSERT_EQ(import_dxf_file(file.c_str(), ask), 1);
  const auto want = ezdxf_items(root_ + "/polyline2d.DXF", "polyline");
  const std::vector<Obj> objs = all_objects();
  ASSERT_EQ(want.size(), 6u);
  ASSERT_EQ(objs.size(), want.size());
  for (std::size_t k = 0; k < objs.size(); ++k) {
    SCOPED_TRACE("polyline " + std::to_string(k));
    ASSERT_EQ(objs[k].node->type, OBJ_POLY);
    const POLY_RECORD& r = poly_of(objs[k]);
    EXPECT_EQ(r.subtype, POLY_POLYLINE);
    ASSERT_EQ(static_cast<std::size_t>(r.count) * 3, want[k].size());
    for (int i = 0; i < r.count; ++i) {
      EXPECT_NEAR(r.vertices[i].x, want[k][3 * i], 1e-9) << "vertex " << i;
      EXPECT_NEAR(r.vertices[i].y, want[k][3 * i + 1], 1e-9) << "vertex " << i;
      EXPECT_NEAR(r.vertices[i].z, want[k][3 * i + 2], 1e-9) << "vertex " << i;
    }
  }
  EXPECT_EQ(poly_of(objs[3]).flags, POLY_CLOSED | POLY_N_CLOSED);
  expect_point(poly_of(objs[1]).vertices[1], {-3, 0, -2}, "extrusion (0, 0, -1), elevation 2");

  // Older files give the elevation in group 38; an extrusion of no length is
  // the world z axis; the 3D polyline and mesh bits keep world coordinates
  // whatever elevation and extrusion they carry.
  const std::string two = "  0\nVERTEX\n 10\n1\n 20\n2\n 30\n7\n  0\nVERTEX\n 10\n3\n 20\n4\n 30\n7\n  0\nSEQEND\n";
  const std::string ents = "  0\nSECTION\n  2\nENTITIES\n", end = "  0\nENDSEC\n  0\nEOF\n";
  struct Case {
    const char* what;
    const char* header;
    VEC3 first, second;
  };
  const Case cases[] = {
      {"elevation in group 38", " 38\n6\n 70\n0\n", {1, 2, 6}, {3, 4, 6}},
      {"no elevation: the vertices' own z", " 70\n0\n", {1, 2, 7}, {3, 4, 7}},
      {"extrusion of no length", " 30\n6\n210\n0\n220\n0\n230\n0\n", {1, 2, 6}, {3, 4, 6}},
      {"extrusion along -x", " 30\n6\n210\n-1\n220\n0\n230\n0\n", {-6, -1, 2}, {-6, -3, 4}},
      {"3D polyline", " 30\n6\n 70\n8\n230\n-1\n", {1, 2, 7}, {3, 4, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_scene();
    append_layer();
    const std::string path = written("P.DXF", ents + "  0\nPOLYLINE\n" + c.header + two + end);
    ASSERT_EQ(import_dxf_file(path.c_str(), ask), 1);
    const std::vector<Obj> got = all_objects();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(poly_of(got[0]).count, 2);
    for (int i = 0; i < 2; ++i) {
      const VEC3 w = i ? c.second : c.first;
      EXPECT_NEAR(poly_of(got[0]).vertices[i].x, w.x, 1e-12) << i;
      EXPECT_NEAR(poly_of(got[0]).vertices[i].y, w.y, 1e-12) << i;
      EXPECT_NEAR(poly_of(got[0]).vertices[i].z, w.z, 1e-12) << i;
    }
  }
}

TEST_F(DxfImport, BlockEntitiesArePlacedAsStored) {
  // The block's face is read where the block holds it (INSERT is not
  // applied); No at the block question leaves it out.
  const std::string path = written_by_ezdxf("blocks");
  ASSERT_EQ(import_dxf_file(path.c_str(), ask), 1);
  std::vector<Obj> objs = all_objects();
  ASSERT_EQ(objs.size(), 2u);
  // The two faces differ in height: z = 0 is the block's, z = 5 the drawing's. The block's is
  // stored first because it comes first in the file.
  expect_point(face_of(objs[0]).corner3, {1, 1, 0}, "block face as stored");
  expect_point(face_of(objs[1]).corner3, {1, 1, 5}, "face of the drawing");

  clear_scene();
  append_layer();
  struct Only {
    // Says Yes to the header and layer questions and No to the one whose prompt contains "Block",
    // capital included. It does not record what was asked.
    static int no_to_blocks(const char* prompt) { return std::string(prompt).find("Block") == std::string::npos; }
  };
  ASSERT_EQ(import_dxf_file(path.c_str(), Only::no_to_blocks), 1);
  objs = all_objects();
  ASSERT_EQ(objs.size(), 1u);
  expect_point(face_of(objs[0]).corner3, {1, 1, 5}, "face of the drawing");
}

TEST_F(DxfImport, HeaderVariablesOfTheWorkingView) {
  // DXF is pairs of lines, a group code and then its value. $GRIDUNIT, $SNAPUNIT and $VIEWCTR each
  // carry two values, under codes 10 and 20.
  const std::string text =
      "  0\nSECTION\n  2\nHEADER\n"
      "  9\n$GRIDMODE\n 70\n1\n  9\n$SNAPMODE\n 70\n1\n"
      "  9\n$GRIDUNIT\n 10\n2.5\n 20\n3.5\n  9\n$SNAPUNIT\n 10\n0.5\n 20\n0.25\n"
      "  9\n$VIEWSIZE\n 40\n40.0\n  9\n$BLIPMODE\n 70\n0\n  9\n$VIEWCTR\n 10\n7\n 20\n8\n"
      "  9\n$ORTHOMODE\n 70\n1\n  0\nENDSEC\n  0\nEOF\n";
  // The switches start opposite to what the file says, so each check below needs its variable to
  // have been read.
  current_view.GRID = current_view.SNAP = 0;
  blips_mode = 1;
  ortho_mode = 0;
  ASSERT_EQ(import_dxf_file(written("H.DXF", text).c_str(), ask), 1);
  EXPECT_EQ(current_view.GRID, 1);
  EXPECT_EQ(current_view.SNAP, 1);
  EXPECT_DOUBLE_EQ(current_view.GRIDX, 2.5);
  EXPECT_DOUBLE_EQ(current_view.GRIDY, 3.5);
  EXPECT_DOUBLE_EQ(current_view.SNAPX, 0.5);
  EXPECT_DOUBLE_EQ(current_view.SNAPY, 0.25);
  EXPECT_DOUBLE_EQ(current_view.AREA, 40.0);
  EXPECT_EQ(blips_mode, 0);
  // $ORTHOMODE follows $VIEWCTR directly. If the second of the two values were not passed over as
  // well, the reader would be out of step and miss it.
  EXPECT_EQ(ortho_mode, 1) << "$VIEWCTR's two values are passed over";
}

// Hand-made files: each must import quickly into a sound model with the
// stated numbers of layers and objects.
TEST_F(DxfImport, DamagedAndHostileFiles) {
  const std::string ents = "  0\nSECTION\n  2\nENTITIES\n";
  // A complete face whose fourth corner lies on its third. It still counts as a FACE and not as a
  // TRIANGLE.
  const std::string face = "  0\n3DFACE\n  8\n0\n 10\n1\n 20\n2\n 30\n3\n 11\n4\n 21\n5\n 31\n6\n"
                           " 12\n7\n 22\n8\n 32\n9\n 13\n7\n 23\n8\n 33\n9\n";
  const std::string end = "  0\nENDSEC\n  0\nEOF\n";
  // Ends after the code of the layer count, so each case has to add the count itself.
  const std::string tables = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n";
  const std::string layer_a = "  0\nLAYER\n  2\nA\n 70\n0\n 62\n2\n  6\nCONTINUOUS\n";
  const std::string layer_end = "  0\nENDTAB\n  0\nENDSEC\n";
  const std::string polyface_head = "  0\nPOLYLINE\n 70\n64\n";
  // Four points along x, at 0 to 3. Their flags, 192, mark them as polyface vertices, yet the same
  // text also serves as the vertices of plain polylines and meshes in the cases below.
  std::string four_vertices;
  for (int i = 0; i < 4; ++i)
    four_vertices += "  0\nVERTEX\n 10\n" + std::to_string(i) + "\n 20\n0\n 30\n0\n 70\n192\n";
  // 255 characters and then a name: read whole, that name would begin a line.
  const std::string long_line = std::string(255, 'x') + "3DFACE\n 10\n5\n";
  // The bytes contain zeros, so the string is built from an explicit length below; the 1 taken off
  // is the literal's own terminating zero.
  static const char junk[] = "\0\x01\xff\n\n\r\r 0\nSECTION\n\0\n";
  // The layer number includes the one appended before each import, so 1 means that the file added
  // none.
  struct Case {
    const char* what;
    std::string text;
    int layers, faces, triangles, polys;
  };
  // An entity counts once the next record begins: a polyline followed by ENDSEC or a face is made
  // even without SEQEND, while one that the end of the file cuts off is dropped. In the polyface
  // case with missing vertices, the first face comes before any vertex, the second names vertex 99
  // and the third has an index whose negation does not fit an int. The last one, 1, 2, 3, -4, is
  // valid because the sign merely hides an edge, so one face results.
  const Case cases[] = {
      {"empty file", "", 1, 0, 0, 0},
      {"binary junk", std::string(junk, sizeof junk - 1), 1, 0, 0, 0},
      {"a well-formed face", ents + face + end, 1, 1, 0, 0},
      {"cut short in a face", ents + "  0\n3DFACE\n 10\n1\n 20\n", 1, 0, 0, 0},
      {"cut short after a code", ents + face + "  0\n3DFACE\n 10\n", 1, 1, 0, 0},
      {"CR LF line ends", [&] {
         std::string t = ents + face + end, out;
         // Turns each line feed into a carriage return and line feed and copies the other
         // characters as they are.
         for (char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return out;
       }(), 1, 1, 0, 0},
      {"no line end after ENDSEC", ents + face + "  0\nENDSEC", 1, 1, 0, 0},
      {"a long line is one line", ents + face + "  0\n" + long_line + end, 1, 1, 0, 0},
      // The count of a table's head is not trusted: every entry is read.
      {"huge layer count", tables + "2000000000\n" + layer_a + layer_end + ents + face + end, 2, 1, 0, 0},
      {"negative layer count", tables + "-5\n" + layer_a + layer_end + ents + face + end, 2, 1, 0, 0},
      {"table cut short", tables + "3\n" + layer_a, 2, 0, 0, 0},
      {"table without ENDTAB", tables + "3\n" + layer_a + "  0\nENDSEC\n" + ents + face + end, 2, 1, 0, 0},
      {"LTYPE table without ENDTAB", "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLTYPE\n  0\nENDSEC\n" + ents + face + end,
       1, 1, 0, 0},

      {"polyline without SEQEND", ents + "  0\nPOLYLINE\n 70\n8\n" + four_vertices + end, 1, 0, 0, 1},
      {"polyline cut short", ents + "  0\nPOLYLINE\n 70\n8\n" + four_vertices, 1, 0, 0, 0},
      {"polyface: fourth index 0 is a triangle",
       ents + polyface_head + four_vertices + "  0\nVERTEX\n 70\n128\n 71\n1\n 72\n-2\n 73\n3\n 74\n0\n" +
           "  0\nSEQEND\n" + end,
       1, 0, 1, 0},
      {"polyface: faces naming missing vertices are skipped",
       ents + polyface_head + "  0\nVERTEX\n 70\n128\n 71\n1\n 72\n2\n 73\n3\n" + four_vertices +
           "  0\nVERTEX\n 70\n128\n 71\n1\n 72\n2\n 73\n3\n 74\n99\n" +
           "  0\nVERTEX\n 70\n128\n 71\n-2147483648\n 72\n2\n 73\n3\n" +
           "  0\nVERTEX\n 70\n128\n 71\n1\n 72\n2\n 73\n3\n 74\n-4\n  0\nSEQEND\n" + end,
       1, 1, 0, 0},
      {"mesh whose grid does not match its vertices",
       ents + "  0\nPOLYLINE\n 70\n16\n 71\n1000000\n 72\n3\n" + four_vertices + "  0\nSEQEND\n" + end, 1, 0, 0,
       0},
      {"mesh with extreme counts",
       ents + "  0\nPOLYLINE\n 70\n16\n 71\n-2147483648\n 72\n2147483647\n" + four_vertices + "  0\nSEQEND\n" + end,
       1, 0, 0, 0},
      {"spline fit: only the frame is kept",
       ents + "  0\nPOLYLINE\n 70\n12\n  0\nVERTEX\n 10\n0\n 70\n16\n  0\nVERTEX\n 10\n1\n 70\n8\n"
              "  0\nVERTEX\n 10\n2\n 70\n1\n  0\nVERTEX\n 10\n3\n 70\n16\n  0\nSEQEND\n" + end,
       1, 0, 0, 1},
      {"2 x 2 mesh", ents + "  0\nPOLYLINE\n 70\n16\n 71\n2\n 72\n2\n" + four_vertices + "  0\nSEQEND\n" + end, 1, 0,
       0, 1},
      {"polyline without SEQEND before a face", ents + "  0\nPOLYLINE\n 70\n8\n" + four_vertices + face + end, 1, 1,
       0, 1},
      {"a code line that is not a number ends the reading", ents + face + "  0\nLINE\n  x\n3DFACE\n" + face + end, 1, 1,
       0, 0},
      {"a section without ENDSEC before the next", tables + "1\n" + layer_a + "  0\nENDTAB\n" + ents + face + end, 2, 1,
       0, 0},
      {"a header value missing", "  0\nSECTION\n  2\nHEADER\n  9\n$ORTHOMODE\n  0\nENDSEC\n" + ents + face + end, 1,
       1, 0, 0},
      {"a face after EOF is not read", ents + face + end + ents + face + end, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_scene();
    append_layer();
    const auto start = std::chrono::steady_clock::now();
    // However damaged the text, the result is 1, for an empty file too; 0 is for a file that
    // cannot be opened.
    EXPECT_EQ(import_dxf_file(written("X.DXF", c.text).c_str(), ask), 1);
    // The clock started before the file was written, so the limit covers writing and importing
    // together.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    EXPECT_EQ(layer_count, c.layers);
    EXPECT_EQ(count_type(OBJ_FACE), c.faces);
    EXPECT_EQ(count_type(OBJ_TRIANGLE), c.triangles);
    EXPECT_EQ(count_type(OBJ_POLY), c.polys);
    // Whatever the file held, the current layer must still be an index into the table, since new
    // objects are put on it.
    ASSERT_GE(current_layer, 0);
    ASSERT_LT(current_layer, layer_count);
  }
}

TEST_F(DxfImport, SplineFitVerticesAreDropped) {
  // The polyline's 12 is 8 (3D) and 4 (spline-fit). Of its five vertices, those flagged 8 and 1
  // were added by curve fitting and are dropped; the two frame points flagged 16 and the one with
  // a tangent, flagged 2, stay.
  const std::string text =
      "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n 70\n12\n"
      "  0\nVERTEX\n 10\n0\n 20\n0\n 70\n16\n  0\nVERTEX\n 10\n0.5\n 70\n8\n"
      "  0\nVERTEX\n 10\n0.7\n 70\n1\n  0\nVERTEX\n 10\n3\n 20\n4\n 70\n16\n"
      "  0\nVERTEX\n 10\n5\n 70\n2\n  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n";
  ASSERT_EQ(import_dxf_file(written("S.DXF", text).c_str(), ask), 1);
  const std::vector<Obj> objs = all_objects();
  ASSERT_EQ(objs.size(), 1u);
  const POLY_RECORD& r = poly_of(objs[0]);
  EXPECT_EQ(r.subtype, POLY_POLYLINE);
  EXPECT_EQ(r.flags, POLY_SPLINE);
  ASSERT_EQ(r.count, 3);
  expect_point(r.vertices[0], {0, 0, 0}, "frame vertex");
  expect_point(r.vertices[1], {3, 4, 0}, "frame vertex");
  // The last vertex gives just x = 5. Its y is the 4 of the kept vertex before it, because a
  // coordinate that is left out keeps its previous value.
  expect_point(r.vertices[2], {5, 4, 0}, "a vertex with a tangent is kept, y carried on");
}

// A smoothed mesh (bits 16 and 4) of 4 x 4 vertices is one Bezier patch,
// drawn and exported with 8 x 8 steps as MESH Edit's smoothing sets them.
TEST_F(DxfImport, SmoothedMeshIsDrawnAsItsPatch) {
  std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n 70\n20\n 71\n4\n 72\n4\n";
  for (int k = 0; k < 16; ++k)
    text += "  0\nVERTEX\n 10\n" + std::to_string(k / 4) + "\n 20\n" + std::to_string(k % 4) + "\n 30\n" +
            std::to_string(k % 3) + "\n 70\n64\n";
  text += "  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n";
  ASSERT_EQ(import_dxf_file(written("SMOOTH.DXF", text).c_str(), ask), 1);
  const std::vector<Obj> objs = all_objects();
  ASSERT_EQ(objs.size(), 1u);
  const POLY_RECORD& r = poly_of(objs[0]);
  EXPECT_EQ(r.subtype, POLY_MESH);
  EXPECT_EQ(r.flags, POLY_SPLINE);
  EXPECT_EQ(r.resolution, 8);
  EXPECT_DOUBLE_EQ(r.angle, 8.0);
  ASSERT_EQ(cmd_exportdxf(), 1);
  EXPECT_EQ(ezdxf_items(root_ + "/WORK/MODEL.DXF", "3dface").size(), 64u);
}

TEST_F(DxfImport, NumbersAndNamesFromOutsideAreBounded) {
  const std::string long_name(300, 'N');
  const std::string text =
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n3\n"
      "  0\nLAYER\n  2\n" + long_name + "\n 62\n-2147483648\n"
      "  0\nLAYER\n  2\nB\n 62\n-5\n"
      "  0\nLAYER\n  2\nC\n 62\n300\n  0\nENDTAB\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n  0\n3DFACE\n  8\nB\n 10\nnan\n 20\ninf\n 30\n-1e999\n 11\n1e3\n  0\nENDSEC\n"
      "  0\nEOF\n";
  ASSERT_EQ(import_dxf_file(written("N.DXF", text).c_str(), ask), 1);
  ASSERT_EQ(layer_count, 4);
  EXPECT_EQ(std::string(layer_table[1].name), std::string(39, 'N')) << "names are cut to 39 characters";
  // The colour was -2147483648, which has no positive counterpart in 32 bits. It still ends as
  // 255, and the minus sign turns the layer off.
  EXPECT_EQ(layer_table[1].color, 255) << "colour indexes end at 255";
  EXPECT_FALSE(layer_table[1].flags & LAYER_ON);
  EXPECT_EQ(layer_table[2].color, 5);
  EXPECT_FALSE(layer_table[2].flags & LAYER_ON);
  // 300 is limited to 255 as well, but it is positive, so the layer stays on.
  EXPECT_EQ(layer_table[3].color, 255);
  EXPECT_TRUE(layer_table[3].flags & LAYER_ON);
  const std::vector<Obj> objs = all_objects();
  ASSERT_EQ(objs.size(), 1u);
  EXPECT_EQ(objs[0].layer, 2);
  // The three values were nan, inf and -1e999, the last one too large for a double.
  expect_point(face_of(objs[0]).corner1, {0, 0, 0}, "numbers that are not finite read as 0");
  // The file gives just x for this corner, as 1e3: exponents are understood, and y and z are 0.
  expect_point(face_of(objs[0]).corner2, {1000, 0, 0}, "corner 2");
}

// More layer entries than the table holds, then many faces naming a layer
// near its end: every lookup must stay cheap, and the table stops at its limit.
TEST_F(DxfImport, ManyLayersAndEntitiesImportQuickly) {
  std::string table = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n40000\n";
  for (int i = 1; i <= 40000; ++i) table += "  0\nLAYER\n  2\nL" + std::to_string(i) + "\n 62\n2\n";
  table += "  0\nENDTAB\n  0\nENDSEC\n  0\nEOF\n";
  ASSERT_EQ(import_dxf_file(written("TABLE.DXF", table).c_str(), ask), 1);
  ASSERT_EQ(layer_count, MAX_LAYERS);
  // The starting layer takes index 0, so entry Lk sits at index k, and the last one that fits is
  // L31999. The remaining entries up to L40000 are left out without failing the import.
  EXPECT_EQ(std::string(layer_table[MAX_LAYERS - 1].name), "L31999");

  std::string faces = "  0\nSECTION\n  2\nENTITIES\n";
  // The scene is not cleared between the two imports, so these faces find the layers of the first
  // file. The small l tests that case is ignored.
  for (int i = 0; i < 50000; ++i) faces += "  0\n3DFACE\n  8\nl31998\n 10\n1\n";
  faces += "  0\nENDSEC\n  0\nEOF\n";
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(import_dxf_file(written("FACES.DXF", faces).c_str(), ask), 1);
  // Comparing names one by one would take about 32000 steps for each of 50000 faces, some 1.6
  // thousand million in all.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0)
      << "each face looked its layer up in a walk over the table";
  int count = 0;
  for (const OBJ_NODE* n = layer_table[MAX_LAYERS - 2].head; n; n = n->next) ++count;
  EXPECT_EQ(count, 50000) << "the faces on L31998, its name matched with case ignored";
}

// What the DXF export writes, the import reads back: the layers with their
// colours and on/off state, and every facet as a face on its layer.
TEST_F(DxfImport, RoundTripThroughTheExport) {
  layer_table[0].color = 7;
  // New objects go to the current layer, here layer 0. add_layer below makes WALLS current, so the
  // last face lands there.
  create_triangle_node(TRIANGLE_RECORD{{1.5, 0, 0}, {2, 0, 0}, {2, 3, 0}});
  create_face_node(FACE_RECORD{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
  // Flags of 0 create the layer switched off; its face must survive the round trip all the same.
  const int walls = add_layer("WALLS", 0);
  layer_table[walls].color = 4;
  create_face_node(FACE_RECORD{{0, 0, -1}, {-1, 0, -1}, {-1, -1, -1}, {0, -1, -1}});
  current_layer = 0;
  decimals = 6;
  ASSERT_EQ(cmd_exportdxf(), 1);
  struct Layer {
    std::string name;
    int color, flags;
  };
  std::vector<Layer> before;
  // The names are copied into strings because clear_scene empties the table before they are
  // compared.
  for (int l = 0; l < layer_count; ++l) before.push_back({layer_table[l].name, layer_table[l].color, layer_table[l].flags});

  clear_scene();
  append_layer();
  // The export wrote to the work directory under the work name, MODEL; the import is given the
  // same DOS path.
  ASSERT_EQ(import_dxf_file((std::string(work_dir) + "\\MODEL.DXF").c_str(), ask), 1);
  ASSERT_EQ(layer_count, 2);
  for (int l = 0; l < 2; ++l) {
    EXPECT_EQ(layer_table[l].name, before[l].name);
    EXPECT_EQ(layer_table[l].color, before[l].color);
    EXPECT_EQ(layer_table[l].flags & LAYER_ON, before[l].flags & LAYER_ON);
  }
  const std::vector<Obj> objs = all_objects();
  ASSERT_EQ(objs.size(), 3u);
  // Written newest first per layer, read back oldest first: the face, then
  // the triangle (its fourth corner on its third), then the WALLS face.
  EXPECT_EQ(objs[0].layer, 0);
  expect_point(face_of(objs[0]).corner1, {0, 0, 1}, "face");
  expect_point(face_of(objs[0]).corner3, {1, 1, 1}, "face");
  EXPECT_EQ(objs[1].layer, 0);
  expect_point(face_of(objs[1]).corner1, {1.5, 0, 0}, "triangle");
  // The triangle comes back as a FACE, since the export writes facets as 3DFACE and repeats the
  // third corner of a triangle. The round trip keeps the shape but not the object type.
  expect_point(face_of(objs[1]).corner4, {2, 3, 0}, "triangle");
  EXPECT_EQ(objs[2].layer, 1);
  expect_point(face_of(objs[2]).corner3, {-1, -1, -1}, "walls face");
}

}  // namespace
