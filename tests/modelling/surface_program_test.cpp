// The surface commands as a user meets them in the real kvx: polylines drawn
// by typed points, then extruded, revolved, thickened, joined and edited;
// the prompts in the transcript, the records in the saved work file, the
// screen, and a revolved surface rendered by POV-Ray through EXPORTPOV.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvx_harness.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "model/light.h"
#include "render/render_fixture.h"
#include "render/render_option_dialogs.h"
#include "shell/layouts.h"
#include "shell/viewport.h"

namespace {

std::string answer(const std::string& prompt, const std::string& typed) {
  if (typed.empty()) return "wait " + prompt + "\nkey Enter\n";
  return "wait " + prompt + "\ntype " + typed + "\nkey Enter\n";
}

std::string command(const std::string& name) { return "wait Command: \ntype " + name + "\nkey Enter\n"; }

// POLYLINE through the points, ended by a cancel (which stores it).
std::string polyline(const std::vector<std::string>& points) {
  std::string s = command("POLYLINE");
  s += answer("POLYLINE> From: ", points[0]);
  for (size_t i = 1; i < points.size(); ++i) s += answer("to: ", points[i]);
  s += "wait to: \nkey Ctrl-C\nwait *cancel* \n";
  return s;
}

std::string pick(const std::string& message, const std::string& point) {
  return answer(message + "\\nSelect Objects> ", point);
}

const char* const SAVE_AND_EXIT =
    "wait Command: \ntype EXIT\nkey Enter\nwait Save changes to <SURF>?\ntype Y\nkey Enter\n";

// Four quadrants, TOP, FRONT, RIGHT and the 3D view; the FRONT one (x right,
// y up) is current; area 12, no grid; every creation redraws all four.
// `light` adds a point light and a small render size.
void write_start_file(const std::string& program_dir, bool light, void (*fill)() = nullptr) {
  clear_scene();
  ASSERT_EQ(append_layer(), 1);
  if (fill) fill();
  if (light) {
    LIGHT_RECORD l;
    init_light_record(l);
    l.position = VEC3{10, 20, -20};
    ASSERT_NE(create_light_node(l), nullptr);
    set_default_render_options(render_options);
    render_options.width = 80;
    render_options.height = 60;
  }
  viewport_layout = 6;
  active_viewport = 2;
  const int types[4] = {VIEW_TOP, VIEW_FRONT, VIEW_RIGHT, VIEW_3D};
  for (int i = 0; i < 4; ++i) {
    Graph_Win& v = viewport_slots[i];
    v = Graph_Win();
    v.UP = VEC3{0, 1, 0};
    set_camera(v, VEC3{10, 8, -14}, VEC3{0, 0, 0});
    set_fov(v, 45.0);
    v.camera_defined = 1;
    set_view_type(v, types[i]);
    set_area(v, 12.0);
    v.GRID = 0;
    v.SNAP = 0;
    v.visible = 1;
  }
  current_view = viewport_slots[1];
  regen_after_create = 1;
  const std::string path = host_path_to_dos((program_dir + "/WORK/SURF.KVX").c_str());
  ASSERT_EQ(save_work_file(path.c_str()), 1) << path;
  clear_scene();
  regen_after_create = 0;
}

struct SavedPoly {
  POLY_RECORD record;
  std::vector<VEC3> vertices;
};

// The polyline-family records of a saved work file, oldest first.
std::vector<SavedPoly> read_saved_polys(const std::string& host_path) {
  clear_scene();
  std::vector<SavedPoly> out;
  if (open_work_file(host_path_to_dos(host_path.c_str()).c_str()) != 1) {
    ADD_FAILURE() << "cannot open " << host_path;
    return out;
  }
  for (int layer = 0; layer < layer_count; ++layer)
    for (OBJ_NODE* n = layer_table[layer].head; n; n = n->next) {
      if (n->type != OBJ_POLY) continue;
      const POLY_RECORD& r = *static_cast<POLY_RECORD*>(n->record);
      SavedPoly p{r, std::vector<VEC3>(r.vertices, r.vertices + r.count)};
      p.record.vertices = nullptr;
      out.insert(out.begin(), p);
    }
  clear_scene();
  return out;
}

void expect_point(const VEC3& got, const VEC3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// Polylines typed point by point, extruded (chosen in COMPLEX), revolved, thickened and joined;
// SWEEP Edit of the extrusion; a RULSURF refusal and its mesh; the screen
// at the end against its golden picture.
TEST(SurfaceProgram, PolylinesBecomeSurfaces) {
  const std::string dir = make_program_dir("surface_program_journey");
  write_start_file(dir, false);
  std::string s;
  s += polyline({"-5,-4,0", "-3,-4,0", "-3,-2,0"});  // 1: extruded
  // EXTRUDE chosen from the surface chooser.
  s += command("COMPLEX");
  s += "sleep 100\nclick 220 230\n";
  s += pick("EXTRUDE> Select polyline to convert: ", "-4,-4,0");
  s += answer("EXTRUDE> Set point #1: ", "0,0,0");
  s += answer("EXTRUDE> Set point #2: ", "0,0,4");
  s += polyline({"2,-2,0", "3,0,0", "2,2,0"});  // 2: revolved about the y axis
  s += command("REVOLUTION");
  s += pick("REVOLUTION> Select polyline to convert: ", "2.5,-1,0");
  s += answer("REVOLUTION> Set point #1: ", "0,-2,0");
  s += answer("REVOLUTION> Set point #2: ", "0,2,0");
  s += polyline({"-5,3,0", "-2,3,0", "-2,5,0"});  // 3: thickened
  s += command("THICKEN");
  s += pick("THICKEN> Select a polyline: ", "-3,3,0");
  s += answer("THICKEN> Set starting Thickness value<1>: ", "0.5");
  s += answer("THICKEN> Set ending Thickness value<0.5>: ", "");
  s += answer("THICKEN> Number of Segments <8>: ", "0");
  s += answer("Must be greater than ZERO.\\nTHICKEN> Number of Segments <8>: ", "6");
  s += polyline({"4,4,0", "5,4,0"});  // 4 and 5: joined into 6
  s += polyline({"5,4,0", "5,5,0"});
  s += command("JOIN");
  s += pick("JOIN> Select polyline #1: ", "4.5,4,0");
  s += pick("JOIN> Select polyline #2: ", "4.5,4,0");
  s += pick("Must select a different polyline JOIN> Select polyline #2: ", "5,4.5,0");
  s += command("EDIT");
  s += answer("Select Objects> ", "-4,-4,0");
  s += answer("SWEEP Edit <C,O,NS,MS,S,F,R,M,N,P,A,D,E>: ", "NS");
  s += answer("Set N segments <16>: ", "4");
  s += answer("SWEEP Edit <C,O,NS,MS,S,F,R,M,N,P,A,D,E>: ", "E");
  // The shot after REDRAWALL: the marks of the picks (drawn and taken back
  // as the cursor moves) are gone.
  s += "wait Command: \ntype REDRAWALL\nkey Enter\nwait Command: \nsleep 100\nshot surfaces.png\n";
  s += "type EXIT\nkey Enter\nwait Save changes to <SURF>?\ntype Y\nkey Enter\n";

  KvxRun run = run_kvx(dir, s, {"SURF.KVX"}, 90);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  // Only the five POLYLINE commands end by a cancel.
  size_t cancels = 0;
  for (size_t at = run.transcript.find("*cancel*"); at != std::string::npos; at = run.transcript.find("*cancel*", at + 1))
    ++cancels;
  EXPECT_EQ(cancels, 5u) << run.transcript;
  EXPECT_EQ(run.transcript.find("Out Of Memory"), std::string::npos) << run.transcript;
  const std::vector<SavedPoly> got = read_saved_polys(dir + "/WORK/SURF.KVX");
  ASSERT_EQ(got.size(), 7u);
  const SavedPoly& extrusion = got[0];
  EXPECT_EQ(extrusion.record.subtype, POLY_EXTRUDE);
  EXPECT_EQ(extrusion.record.n, 4);
  EXPECT_EQ(extrusion.record.m, 16);
  expect_point(extrusion.record.point_b, {0, 0, 4}, "extrusion point #2");
  ASSERT_EQ(extrusion.vertices.size(), 3u);
  const SavedPoly& revolution = got[1];
  EXPECT_EQ(revolution.record.subtype, POLY_REVOLUTION);
  EXPECT_EQ(revolution.record.angle, 360.0);
  expect_point(revolution.record.point_a, {0, -2, 0}, "axis #1");
  expect_point(revolution.record.point_b, {0, 2, 0}, "axis #2");
  const SavedPoly& tube = got[3];
  EXPECT_EQ(got[2].record.subtype, POLY_POLYLINE);  // the thickened path stays
  EXPECT_EQ(tube.record.subtype, POLY_MESH);
  EXPECT_EQ(tube.record.n, 2);
  EXPECT_EQ(tube.record.m, 6);
  ASSERT_EQ(tube.vertices.size(), 21u);
  expect_point(tube.vertices[0], {-5, 3.5, 0}, "tube start, left of the path");
  const SavedPoly& joined = got[6];
  EXPECT_EQ(joined.record.subtype, POLY_POLYLINE);
  ASSERT_EQ(joined.vertices.size(), 3u);
  expect_point(joined.vertices[0], {4, 4, 0}, "joined 0");
  expect_point(joined.vertices[1], {5, 4, 0}, "joined 1");
  expect_point(joined.vertices[2], {5, 5, 0}, "joined 2");

  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/surfaces.png",
                                 std::string(KVX_SOURCE_DIR) + "/tests/modelling/golden/surface_commands.png",
                                 &message))
      << message;
}

void add_poly(const std::vector<VEC3>& v) {
  POLY_RECORD r{};
  r.subtype = POLY_POLYLINE;
  r.resolution = 8;
  r.n = 16;
  r.m = 16;
  r.vertices = const_cast<VEC3*>(v.data());
  r.count = static_cast<int>(v.size());
  ASSERT_NE(create_poly_node(r), nullptr);
}

// A face, a square of four sides, a stray line and a polyline that is not
// level.
void fill_refusals() {
  ASSERT_NE(create_face_node(FACE_RECORD{{6, -6, 0}, {8, -6, 0}, {8, -4, 0}, {6, -4, 0}}), nullptr);
  add_poly({{0, 0, 0}, {4, 0, 0}});
  add_poly({{4, 0, 0}, {4, 4, 0}});
  add_poly({{4, 4, 0}, {0, 4, 0}});
  add_poly({{0, 4, 0}, {0, 0, 0}});
  add_poly({{-6, 5, 0}, {-2, 5, 0}});
  add_poly({{-6, -5, 0}, {-2, -5, 1}});
}

// The refusals a user meets, word for word, and the meshes made after them.
TEST(SurfaceProgram, RefusalsAskAgain) {
  const std::string dir = make_program_dir("surface_program_refusals");
  write_start_file(dir, false, fill_refusals);
  std::string s;
  // Before any mesh lies over the polylines:
  s += command("THICKEN");
  s += pick("THICKEN> Select a polyline: ", "-4,-5,0.5");
  s += "wait Z elements all must be the same\n";
  s += command("JOIN");
  s += pick("JOIN> Select polyline #1: ", "-4,5,0");
  s += pick("JOIN> Select polyline #2: ", "2,0,0");
  s += "wait Polylines must connect with each other\n";
  s += command("COONS");
  s += pick("COONS> Select polyline #1: ", "2,0,0");
  s += pick("COONS> Select polyline #2: ", "-4,5,0");
  s += pick("PLine #1 doesn't connect with PLine #2 COONS> Select polyline #2: ", "4,2,0");
  s += pick("COONS> Select polyline #3: ", "2,4,0");
  s += pick("COONS> Select polyline #4: ", "0,2,0");
  s += answer("Set N Number <8>: ", "2");
  s += answer("Set M Number <8>: ", "2");
  s += command("RULSURF");
  s += pick("RULSURF> Select polyline #1: ", "7,-6,0");
  s += pick("Object NOT a polyline RULSURF> Select polyline #1: ", "-4,5,0");
  s += pick("RULSURF> Select polyline #2: ", "-4,5,0");
  s += pick("Polylines can't be the same RULSURF> Select polyline #2: ", "-4,-5,0.5");
  s += answer("Set N Number <8>: ", "0");
  s += answer("Must be greater than ZERO.\\nSet N Number <8>: ", "");
  s += answer("Set M Number <8>: ", "2");
  s += "wait *Please Wait*\n";
  s += SAVE_AND_EXIT;
  KvxRun run = run_kvx(dir, s, {"SURF.KVX"}, 90);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript.find("*cancel*"), std::string::npos) << run.transcript;
  const std::vector<SavedPoly> got = read_saved_polys(dir + "/WORK/SURF.KVX");
  ASSERT_EQ(got.size(), 8u);  // six polylines, the Coons mesh and the ruled mesh
  const SavedPoly& coons = got[6];
  ASSERT_EQ(coons.vertices.size(), 9u);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j)
      expect_point(coons.vertices[i * 3 + j], {2.0 * j, 2.0 * i, 0}, "coons " + std::to_string(i * 3 + j));
  const SavedPoly& ruled = got[7];
  EXPECT_EQ(ruled.record.subtype, POLY_MESH);
  EXPECT_EQ(ruled.record.n, 8);
  EXPECT_EQ(ruled.record.m, 2);
  ASSERT_EQ(ruled.vertices.size(), 27u);
  expect_point(ruled.vertices[0], {-6, 5, 0}, "ruled first, on A");
  expect_point(ruled.vertices[26], {-2, -5, 1}, "ruled last, on B");
}

// A profile revolved about the y axis, written by EXPORTPOV and rendered by
// POV-Ray through the bridge: the surface covers the middle of the picture.
TEST(SurfaceProgram, RevolvedSurfaceRenderedByPovray) {
  const std::string dir = make_program_dir("surface_program_render");
  write_start_file(dir, true);
  // Objects of the polyline family carry no texture of their own here: the
  // header lines give every object a white default.
  write_text_file(dir + "/SUPPORT/INCLUDE.DAT",
                  "#default { texture { pigment { color rgb <1, 1, 1> } finish { ambient 0.1 diffuse 0.8 } } }\n");
  std::string s;
  s += polyline({"1,-2,0", "2.5,0,0", "1,2,0"});
  s += command("REVOLUTION");
  s += pick("REVOLUTION> Select polyline to convert: ", "1.75,-1,0");
  s += answer("REVOLUTION> Set point #1: ", "0,-2,0");
  s += answer("REVOLUTION> Set point #2: ", "0,2,0");
  s += command("EXPORTPOV");
  s += "wait Making <SURF.POV>\n";
  s += command("CML");
  s += "wait Making <SURF.CML>\n";
  s += SAVE_AND_EXIT;
  KvxRun run = run_kvx(dir, s, {"SURF.KVX"}, 90);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  const std::string scene = read_text_file(dir + "/SCENE/SURF.POV");
  ASSERT_NE(scene.find("triangle"), std::string::npos) << scene.substr(0, 2000);

  ASSERT_EQ(render_test::run_bridge(dir + "/SCENE/SURF.CML"), 0) << scene.substr(0, 2000);
  const std::string data = read_text_file(dir + "/SCENE/SURF.RAW");
  const render_test::IMAGE_INFO image = render_test::read_ppm(dir + "/SCENE/SURF.RAW");
  ASSERT_TRUE(image.ok);
  ASSERT_EQ(image.width, 80);
  ASSERT_EQ(image.height, 60);
  const size_t start = data.size() - static_cast<size_t>(80) * 60 * 3;
  auto lit = [&](int x, int y) {
    const unsigned char* px = reinterpret_cast<const unsigned char*>(data.data()) + start + (y * 80 + x) * 3;
    return px[0] + px[1] + px[2] > 30;
  };
  int middle = 0, corners = 0;
  for (int y = 25; y < 35; ++y)
    for (int x = 35; x < 45; ++x) middle += lit(x, y);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) corners += lit(x, y) + lit(79 - x, y) + lit(x, 59 - y) + lit(79 - x, 59 - y);
  EXPECT_GT(middle, 80) << "the surface in the middle";
  EXPECT_EQ(corners, 0) << "background in the corners";
  EXPECT_GT(image.distinct, 5) << "shading over the surface";
}

}  // namespace
