// The polyline-family creation commands as a user meets them: typed in the
// real kvx, the prompts and messages in its transcript, the objects read
// back from the work file it saves, and the objects on its screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "face_program.h"
#include "kvx_harness.h"
#include "script_steps.h"
#include "saved_objects.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "render/render_option_dialogs.h"
#include "render/render_fixture.h"
#include "shell/layouts.h"
#include "shell/viewport.h"

namespace {

using script_steps::answer;

std::string command(const std::string& name) { return "wait Command: \ntype " + name + "\nkey Enter\n"; }

const char* const SAVE_AND_EXIT = "wait Command: \ntype EXIT\nkey Enter\nwait Save changes to <POLYS>?\ntype Y\nkey Enter\n";

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The polyline-family records of a saved work file, oldest first, read by
// the program's own reader.
struct SavedPoly {
  POLY_RECORD record;
  std::vector<VEC3> vertices;
};

std::vector<SavedPoly> read_saved_polys(const std::string& host_path, int* others = nullptr) {
  clear_scene();
  std::vector<SavedPoly> out;
  if (open_work_file(host_path_to_dos(host_path.c_str()).c_str()) != 1) {
    ADD_FAILURE() << "cannot open " << host_path;
    return out;
  }
  int non_poly = 0;
  for (int layer = 0; layer < layer_count; ++layer)
    for (OBJ_NODE* n = layer_table[layer].head; n; n = n->next) {
      if (n->type != OBJ_POLY) {
        ++non_poly;
        continue;
      }
      const POLY_RECORD& r = *static_cast<POLY_RECORD*>(n->record);
      SavedPoly p{r, std::vector<VEC3>(r.vertices, r.vertices + r.count)};
      p.record.vertices = nullptr;
      out.insert(out.begin(), p);
    }
  if (others) *others = non_poly;
  clear_scene();
  return out;
}

// The prompts a user meets: Close offered from the third point on, the
// refusals of small segment counts, a thread too high, U stepping back in
// SPRING, the Bezier keywords without a shape; then what was saved.
TEST(PolyCommandsProgram, PromptsMessagesAndTheSavedRecords) {
  const std::string dir = make_program_dir("poly_commands_prompts");
  face_program::write_start_file(dir, "POLYS", nullptr, VIEW_FRONT);
  std::string s = command("POLYLINE");
  s += answer("POLYLINE> From: ", "0,0,0");
  s += answer("POLYLINE> <Undo> to: ", "2,0,0");
  s += answer("POLYLINE> <Undo> to: ", "2,2,0");
  s += answer("POLYLINE> <Undo,Close> to: ", "C");
  s += answer("Polyline Closed \\nPOLYLINE> From: ", "5,0,0");
  s += answer("POLYLINE> <Undo> to: ", "6,1,0");
  s += "wait POLYLINE> <Undo> to: \nkey Ctrl-C\nwait *cancel* \n";
  s += command("CIRCLE");
  s += answer("CIRCLE> Set center point: ", "3,3,0");
  s += answer("CIRCLE> Set Radius: ", "1");
  s += answer("CENTER> Set Segment value <16>: ", "2");
  s += answer("Must be greater than 2.\\nCENTER> Set Segment value <16>: ", "6");
  s += command("ARC");
  s += answer("ARC> Set center point: ", "-3,3,0");
  s += answer("ARC> Set Radius: ", "2");
  s += answer("ARC> Set Start Angle <0>: ", "");
  s += answer("ARC> Set End Angle <360>: ", "180");
  s += answer("ARC> Set Segment value <16>: ", "3");
  s += answer("Must be greater than 3.\\nARC> Set Segment value <16>: ", "4");
  s += command("PCUBE");
  s += answer("PCUBE> Lower left corner: ", "1,1,1");
  s += answer("PCUBE> Y Length: ", "2");
  s += answer("PCUBE> X Length <2.0000>: ", "");
  s += answer("PCUBE> Z Length <2.0000>: ", "");
  s += command("SCREWTHREAD");
  s += answer("SCREWTHREAD> Center point: ", "0,0,0");
  s += answer("SCREWTHREAD> Height: ", "10");
  s += answer("SCREWTHREAD> Inner Radius of screw: ", "1");
  s += answer("SCREWTHREAD> Threads width: ", "0.5");
  s += answer("SCREWTHREAD> Threads height: ", "5.5");
  s += answer("SCREWTHREAD> Number of Revolutions: ", "2");
  s += answer("SCREWTHREAD> Finally, Number of Segments <16>: ", "");
  s += "wait Threads Height value is to large!\n";
  s += command("SPRING");
  s += answer("Start point for spring: ", "0,0,0");
  s += answer("SPRING> Spring Diameter: ", "5");
  s += answer("SPRING> Wire Diameter: ", "1");
  s += answer("SPRING> Wire Resolution: ", "4");
  s += answer("SPRING> Vertical Dist between windings: ", "2");
  s += answer("SPRING> Horizontal Dist between windings: ", "7");
  s += answer("SPRING> Revolutions: ", "U");
  s += answer("SPRING> Horizontal Dist between windings: ", "0");
  s += answer("SPRING> Revolutions: ", "1");
  s += answer("SPRING> Degree resolution: ", "90");
  s += command("BEZIER");
  s += answer("BEZIER <Sphere,Torus,Dish,Cylinder,Cylinder2>: ", "F");
  s += SAVE_AND_EXIT;

  KvxRun run = run_kvx(dir, s, {"POLYS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  // Only the POLYLINE cancel says "*cancel* " (BEZIER F ends without it).
  EXPECT_EQ(occurrences(run.transcript, "*cancel*"), 1u) << run.transcript;
  EXPECT_EQ(occurrences(run.transcript, "<Undo,Close>"), 1u);
  EXPECT_EQ(run.transcript.find("Out Of Memory"), std::string::npos);

  int others = -1;
  const std::vector<SavedPoly> got = read_saved_polys(dir + "/WORK/POLYS.KVX", &others);
  EXPECT_EQ(others, 0);
  ASSERT_EQ(got.size(), 6u);
  const struct {
    int subtype, flags, count;
  } want[6] = {{POLY_POLYLINE, POLY_CLOSED, 3}, {POLY_POLYLINE, 0, 2}, {POLY_POLYLINE, POLY_CLOSED, 6},
               {POLY_POLYLINE, 0, 5},          {POLY_PCUBE, 0, 8},   {POLY_MESH, 0, 25}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(got[i].record.subtype, want[i].subtype) << i;
    EXPECT_EQ(got[i].record.flags, want[i].flags) << i;
    EXPECT_EQ(got[i].record.count, want[i].count) << i;
  }
  // The circle of the FRONT view starts on its right axis; the arc ends at
  // 180 degrees; the spring took hh 0 after the U.
  EXPECT_NEAR(got[2].vertices[0].x, 4.0, 1e-9);
  EXPECT_NEAR(got[3].vertices[4].x, -5.0, 1e-9);
  EXPECT_NEAR(got[3].vertices[4].y, 3.0, 1e-9);
  EXPECT_NEAR(got[5].vertices[20].x, 5.0, 1e-9);
  EXPECT_NEAR(got[5].vertices[20].z, 1.0, 1e-9);
}

// Four quadrants: viewport 1 (current) TOP, then FRONT, RIGHT and the 3D
// view through a camera; area 9, no grid; every creation redraws all four.
// Renders at 80 x 60.
void write_four_viewport_file(const std::string& program_dir) {
  clear_scene();
  set_default_render_options(render_options);
  render_options.width = 80;
  render_options.height = 60;
  ASSERT_EQ(append_layer(), 1);
  saved_objects::set_quadrant_views(VEC3{20, 16, -26}, VEC3{0, -2, 0}, 9.0);
  regen_after_create = 1;
  const std::string path = host_path_to_dos((program_dir + "/WORK/POLYS.KVX").c_str());
  ASSERT_EQ(save_work_file(path.c_str()), 1) << path;
  clear_scene();
  regen_after_create = 0;
}

// A few of the objects in four viewports (the arc and the circle lie in the
// plane of the TOP view, the current one).
TEST(PolyCommandsProgram, ObjectsOnTheScreen) {
  const std::string dir = make_program_dir("poly_commands_screen");
  write_four_viewport_file(dir);
  std::string s;
  const struct {
    const char* name;
    std::vector<const char*> typed;
  } objects[] = {
      {"CIRCLE", {"0,0,0", "6", "24"}},
      {"ARC", {"0,0,0", "7", "0", "180", "8"}},
      {"PCUBE", {"-6,-1,-6", "2", "", ""}},
      {"PYRAMID", {"4,-3,4", "3", "3", "4"}},
      {"WEDGE", {"-5,-4,3", "2", "3", "2"}},
      {"SPRING", {"5,-6,-4", "1.5", "0.3", "6", "1", "0", "3", "30"}},
      {"BEZIER", {"S", "0,2,0", "2"}},
      {"MESH", {"-4,-6,-4", "4,-6,-4", "4,-6,4", "-4,-6,4", "4", "4"}},
  };
  for (const auto& o : objects) {
    s += command(o.name);
    for (const char* t : o.typed) s += std::string(*t ? "type " + std::string(t) + "\n" : "") + "key Enter\n";
  }
  s += "shot polys.png\n";  // taken at the next poll: "Command: " after MESH
  s += SAVE_AND_EXIT;

  KvxRun run = run_kvx(dir, s, {"POLYS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript.find("*cancel*"), std::string::npos) << run.transcript;
  EXPECT_EQ(read_saved_polys(dir + "/WORK/POLYS.KVX").size(), 8u);
  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/polys.png",
                                 std::string(KVX_SOURCE_DIR) + "/tests/modelling/golden/poly_commands_3d.png", &message))
      << message;
}

// Polygon solids, a spring, a staircase's column and steps and a screw
// thread written to the scene and rendered by the ray tracer.
TEST(PolyCommandsProgram, SolidsAndMeshesRendered) {
  const std::string dir = make_program_dir("poly_commands_render");
  write_four_viewport_file(dir);
  // The objects have no texture: the user's scene header gives them one.
  write_text_file(dir + "/SUPPORT/INCLUDE.DAT", "#default { texture { pigment { color rgb <1, 0.8, 0.3> } } }\n");
  std::string s;
  const struct {
    const char* name;
    std::vector<const char*> typed;
  } objects[] = {
      {"PCUBE", {"-6,-1,-6", "2", "", ""}},
      {"PYRAMID", {"4,-3,4", "3", "3", "4"}},
      {"WEDGE", {"-5,-4,3", "2", "3", "2"}},
      {"SPRING", {"5,-6,-4", "1.5", "0.3", "6", "1", "0", "3", "30"}},
      {"STAIRCASE", {"0,0,0", "0.5", "0.5", "3", "8"}},
      {"SCREWTHREAD", {"-6,0,6", "4", "0.8", "0.3", "0.5", "4", "12"}},
      {"POINTLIGHT", {"10,20,-20"}},
  };
  for (const auto& o : objects) {
    s += command(o.name);
    for (const char* t : o.typed) s += std::string(*t ? "type " + std::string(t) + "\n" : "") + "key Enter\n";
  }
  s += "wait Command: \ntype RENDER\nkey Enter\nwait File Loaded!\nwait Command: \n";
  s += "type EXIT\nkey Enter\nkey Enter\n";
  KvxRun run = run_kvx_rendering(dir, s, {"POLYS.KVX"}, 120);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  const std::string scene = render_test::read_file(dir + "/SCENE/POLYS.POV");
  for (const char* declared : {"_PolyCube = union", "_PolyPyramid = union", "_PolyWedge = union", "_Mesh = union"})
    EXPECT_NE(scene.find(declared), std::string::npos) << declared << "\n" << scene;
  // The spring, the column, the core and the thread.
  EXPECT_EQ(occurrences(scene, "_Mesh = union"), 4u);
  const render_test::IMAGE_INFO image = render_test::read_ppm(dir + "/SCENE/POLYS.RAW");
  ASSERT_TRUE(image.ok) << run.console << run.errors;
  EXPECT_EQ(image.width, 80);
  EXPECT_EQ(image.height, 60);
  EXPECT_GT(image.distinct, 10);
}

}  // namespace
