// The primitive creation commands as a user meets them: the real kvx run
// headless with typed answers and clicks, the records checked in the work
// file it saves, the prompts in its transcript and the viewports on its screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kvx_harness.h"
#include "saved_objects.h"
#include "model/layers.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "modelling/primitive_commands.h"
#include "platform/dos.h"
#include "shell/layouts.h"
#include "shell/viewport.h"

namespace {

// ---- the work file the run starts from, written by the program's own writer

// Four quadrants: viewport 1 (bottom right, current) TOP, then FRONT, RIGHT
// and the 3D view through a camera.
// `fill`, when given, adds the objects the file starts with.
void write_start_file(const std::string& program_dir, int auto_seg_on, int seg, int regen = 0,
                      void (*fill)() = nullptr) {
  clear_scene();
  ASSERT_EQ(append_layer(), 1);
  if (fill) fill();
  saved_objects::set_quadrant_views(VEC3{14, 10, -18}, VEC3{0, 0, 0}, 10.0);
  auto_seg = auto_seg_on;
  seg_value = seg;
  regen_after_create = regen;
  const std::string path = host_path_to_dos((program_dir + "/WORK/PRIMS.KVX").c_str());
  ASSERT_EQ(save_work_file(path.c_str()), 1) << path;
  clear_scene();
}

// ---- reading back the primitives the run saved

using saved_objects::le_f64;
using saved_objects::le_i32;
using saved_objects::le_vec;

// The primitives of the file, oldest first, decoded at the stored offsets.
std::vector<PRIMITIVE_RECORD> read_saved_primitives(const std::string& path) {
  const std::string b = read_text_file(path);
  std::vector<PRIMITIVE_RECORD> out;
  if (b.size() < 3071) {
    ADD_FAILURE() << path << " is too short: " << b.size();
    return out;
  }
  const int32_t layers = le_i32(b, 3063);
  size_t at = 3071 + 72 * static_cast<size_t>(layers);
  while (at + 4 <= b.size()) {
    const int32_t layer = le_i32(b, at);
    if (layer == -1) break;
    const int32_t type = le_i32(b, at + 4);
    if (type != OBJ_PRIMITIVE) {
      ADD_FAILURE() << "object of type " << type;
      break;
    }
    const size_t r = at + 8 + 40 + 1;
    if (r + 152 > b.size()) {
      ADD_FAILURE() << "cut-off record";
      break;
    }
    const PRIMITIVE_RECORD p = saved_objects::saved_primitive(b, r);
    out.push_back(p);
    at = r + 152;
  }
  return out;
}

// ---- the script

struct Answer {
  const char* prompt;  // waited for in the transcript
  const char* typed;   // typed and Enter; nullptr: Enter alone; "^C": Ctrl-C
  bool segments;       // an answer to the segment question (not asked with AUTO-SEG on)
};

std::string answer_lines(const Answer& a) {
  std::string s = "wait " + std::string(a.prompt) + "\n";
  if (a.typed == nullptr) return s + "key Enter\n";
  if (std::string(a.typed) == "^C") return s + "key Ctrl-C\n";
  return s + "type " + a.typed + "\nkey Enter\n";
}

std::string command_lines(const char* command, const std::vector<Answer>& answers, bool auto_seg_on) {
  std::string s = "wait Command: \ntype " + std::string(command) + "\nkey Enter\n";
  for (const Answer& a : answers)
    if (!(a.segments && auto_seg_on)) s += answer_lines(a);
  return s;
}

const char* const SAVE_AND_EXIT =
    "wait Command: \n"
    "type EXIT\nkey Enter\n"
    "wait Save changes to <PRIMS>?\n"
    "type Y\nkey Enter\n";

void expect_vec(const VEC3& got, const VEC3& want, const std::string& what) {
  EXPECT_DOUBLE_EQ(got.x, want.x) << what;
  EXPECT_DOUBLE_EQ(got.y, want.y) << what;
  EXPECT_DOUBLE_EQ(got.z, want.z) << what;
}

struct CommandCase {
  const char* command;
  std::vector<Answer> answers;
  PRIMITIVE_RECORD expect;        // segments as with AUTO-SEG off
  int32_t segments_with_auto_seg; // segments with AUTO-SEG on
};

PRIMITIVE_RECORD rec(int kind, VEC3 position, VEC3 size, VEC3 scale, double r1, double r2, double length,
                     int segments) {
  PRIMITIVE_RECORD r{};
  r.kind = kind;
  r.position = position;
  r.size = size;
  r.scale = scale;
  r.radius1 = r1;
  r.radius2 = r2;
  r.length = length;
  r.segments = segments;
  return r;
}

constexpr int SEG = 10;  // SEG_VALUE of the start file
const VEC3 ONE{1, 1, 1};
const VEC3 ZERO{0, 0, 0};

std::vector<CommandCase> command_cases() {
  return {
      {"SPHERE",
       {{"SPHERE> Center point: ", "1,2,3", false},
        {"SPHERE> Radius: ", "2.5", false},
        {"SPHERE>  Set Segments <10>: ", nullptr, true}},
       rec(PRIM_SPHERE, {1, 2, 3}, ZERO, ONE, 2.5, 0, 0, SEG), SEG},
      // A radius given by a point: the distance, and the point kept in size.
      {"SPHERE",
       {{"SPHERE> Center point: ", "0,0,0", false},
        {"SPHERE> Radius: ", "3,4,0", false},
        {"SPHERE>  Set Segments <10>: ", "12", true}},
       rec(PRIM_SPHERE, ZERO, {3, 4, 0}, ONE, 5, 0, 0, 12), SEG},
      // Numbers no tessellation can take are bounded.
      {"SPHERE",
       {{"SPHERE> Center point: ", "0,0,0", false},
        {"SPHERE> Radius: ", "1e300", false},
        {"SPHERE>  Set Segments <10>: ", "99999999", true}},
       rec(PRIM_SPHERE, ZERO, ZERO, ONE, PRIMITIVE_MAX_DISTANCE, 0, 0, PRIMITIVE_MAX_SEGMENTS), SEG},
      {"TORUS",
       {{"TORUS> Center point: ", "0,1,0", false},
        {"TORUS> Inner Radius: ", "4", false},
        {"TORUS> Set Donut Radius: ", "1", false},
        {"TORUS>  Set Segments <10>: ", "16", true}},
       rec(PRIM_TORUS, {0, 1, 0}, ZERO, ONE, 4, 1, 0, 16), SEG},
      // 1 is refused and asked again; 2 is taken.
      {"DISC",
       {{"DISC> Center point: ", "5,0,5", false},
        {"DISC> Outer Radius: ", "3", false},
        {"DISC>  Set Segments <10>: ", "1", true},
        {"Must be greater that 1.\\nDISC>  Set Segments <10>: ", "2", true}},
       rec(PRIM_DISC, {5, 0, 5}, ZERO, ONE, 0, 3, 0, 2), SEG},
      {"CUBE",
       {{"CUBE> Lower left corner: ", "1,1,1", false},
        {"CUBE> Y Length: ", "2", false},
        {"CUBE> X Length <2.0000>: ", nullptr, false},
        {"CUBE> Z Length <2.0000>: ", nullptr, false}},
       rec(PRIM_CUBE, {1, 1, 1}, {2, 2, 2}, ONE, 0, 0, 0, 8), 8},
      {"CUBE",
       {{"CUBE> Lower left corner: ", "0,0,0", false},
        {"CUBE> Y Length: ", "2", false},
        {"CUBE> X Length <2.0000>: ", "3", false},
        {"CUBE> Z Length <3.0000>: ", "4", false}},
       rec(PRIM_CUBE, ZERO, {3, 2, 4}, ONE, 0, 0, 0, 8), 8},
      // An empty second radius gives a cylinder-shaped cone.
      {"CONE",
       {{"CONE> Start point: ", "0,0,0", false},
        {"CONE> Length of Cone: ", "5", false},
        {"CONE> Radius #1: ", "1", false},
        {"CONE> Radius #2 <1.0000>: ", nullptr, false},
        {"CONE>  Set Segments <10>: ", nullptr, true}},
       rec(PRIM_CONE, ZERO, ZERO, ONE, 1, 1, 5, SEG), SEG},
      // A length point beside the start: only its distance counts (the cone
      // still lies along +x), and the point is kept in size.
      {"CONE",
       {{"CONE> Start point: ", "0,0,0", false},
        {"CONE> Length of Cone: ", "0,0,4", false},
        {"CONE> Radius #1: ", "2", false},
        {"CONE> Radius #2 <2.0000>: ", "0.5", false},
        {"CONE>  Set Segments <10>: ", "6", true}},
       rec(PRIM_CONE, ZERO, {0, 0, 4}, ONE, 2, 0.5, 4, 6), SEG},
      {"CYLINDER",
       {{"CYLINDER> Start point: ", "1,0,0", false},
        {"CYLINDER> Length of Cylinder: ", "3", false},
        {"CYLINDER> Set Radius: ", "0.75", false},
        {"CYLINDER>  Set Segments <10>: ", "5", true}},
       rec(PRIM_CONE, {1, 0, 0}, ZERO, ONE, 0.75, 0.75, 3, 5), SEG},
      {"HEIGHTFIELD",
       {{"HEIGHTFIELD> Lower left corner: ", "0,0,0", false},
        {"HEIGHTFIELD> Y Length: ", "3", false},
        {"HEIGHTFIELD> X Length <3.0000>: ", nullptr, false},
        {"HEIGHTFIELD> Z Length <3.0000>: ", nullptr, false}},
       rec(PRIM_HEIGHTFIELD, ZERO, ONE, {3, 3, 3}, 0, 0, 0, 8), 8},
      {"PLANE",
       {{"PLANE> Center point: ", "0,0,0", false}, {"PLANE> Scale (for visual refrence): ", "5", false}},
       rec(PRIM_PLANE, ZERO, ZERO, {5, 5, 5}, 0, 0, 0, 1), 1},
  };
}

class PrimitiveCommandsTest : public ::testing::TestWithParam<int> {};

// One run per AUTO-SEG setting: every case typed in turn, then a cancel at
// the segment question (AUTO-SEG off) or at a radius (on), then SAVE by EXIT.
TEST_P(PrimitiveCommandsTest, TypedAnswersGiveTheRecordFields) {
  const bool auto_seg_on = GetParam() != 0;
  const std::string dir = make_program_dir(auto_seg_on ? "primitive_commands_auto_seg" : "primitive_commands_asked");
  write_start_file(dir, auto_seg_on ? 1 : 0, SEG);
  const std::vector<CommandCase> cases = command_cases();
  std::string script;
  for (const CommandCase& c : cases) script += command_lines(c.command, c.answers, auto_seg_on);
  if (auto_seg_on)
    script += command_lines("SPHERE", {{"SPHERE> Center point: ", "0,0,0", false}, {"SPHERE> Radius: ", "^C", false}},
                            true);
  else
    script += command_lines("TORUS",
                            {{"TORUS> Center point: ", "0,0,0", false},
                             {"TORUS> Inner Radius: ", "2", false},
                             {"TORUS> Set Donut Radius: ", "1", false},
                             {"TORUS>  Set Segments <10>: ", "^C", true}},
                            false);
  script += "wait *cancel* \n";
  script += SAVE_AND_EXIT;

  KvxRun run = run_kvx(dir, script, {"PRIMS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript.find("Set Segments") != std::string::npos, !auto_seg_on);
  EXPECT_EQ(run.transcript.find("Out Of Memory!"), std::string::npos);

  const std::vector<PRIMITIVE_RECORD> got = read_saved_primitives(dir + "/WORK/PRIMS.KVX");
  ASSERT_EQ(got.size(), cases.size()) << "the cancelled command adds nothing";
  for (size_t i = 0; i < cases.size(); ++i) {
    const PRIMITIVE_RECORD& g = got[i];
    const PRIMITIVE_RECORD& w = cases[i].expect;
    const std::string what = std::string(cases[i].command) + " case " + std::to_string(i);
    EXPECT_EQ(g.kind, w.kind) << what;
    expect_vec(g.position, w.position, what + " position");
    expect_vec(g.size, w.size, what + " size");
    expect_vec(g.scale, w.scale, what + " scale");
    expect_vec(g.rotation, ZERO, what + " rotation");
    EXPECT_DOUBLE_EQ(g.radius1, w.radius1) << what;
    EXPECT_DOUBLE_EQ(g.radius2, w.radius2) << what;
    EXPECT_DOUBLE_EQ(g.length, w.length) << what;
    EXPECT_EQ(g.segments, auto_seg_on ? cases[i].segments_with_auto_seg : w.segments) << what;
    EXPECT_EQ(g.flags, 0) << what;
    EXPECT_EQ(g.image_type, 0) << what;
    EXPECT_STREQ(g.file_name, "") << what;
  }
}

INSTANTIATE_TEST_SUITE_P(AutoSeg, PrimitiveCommandsTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param ? "On" : "Off"; });

using saved_objects::read_saved_view;
using saved_objects::SavedView;

// The road of one request: SPHERE typed, its centre clicked in the current
// viewport, the radius typed, Enter for the segments. Then one object of each
// other kind, and the four viewports as they show them.
// Command names typed where a number is taken are commands, not numbers: a
// point filter (.XY) builds the radius point, 3D switches the view inside
// the prompt; neither is read as the number its first characters make.
TEST(PrimitiveCommandNames, FilterAndViewNamesAtTheRadiusPrompt) {
  const std::string dir = make_program_dir("primitive_command_names");
  write_start_file(dir, 1, SEG);
  std::string script = command_lines("SPHERE",
                                     {{"SPHERE> Center point: ", "0,0,0", false},
                                      {"SPHERE> Radius: ", ".XY", false},
                                      {"SPHERE> Radius: ", "3,4,7", false},
                                      {"(need Z) ", "9,9,0", false}},
                                     true);
  script += command_lines("SPHERE",
                          {{"SPHERE> Center point: ", "1,1,1", false},
                           {"SPHERE> Radius: ", "3D", false},
                           {"Switching to 3D perspective view\\nSPHERE> Radius: ", "2", false}},
                          true);
  script += SAVE_AND_EXIT;
  KvxRun run = run_kvx(dir, script, {"PRIMS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript.find("Unknown Command"), std::string::npos) << run.transcript;
  const std::vector<PRIMITIVE_RECORD> got = read_saved_primitives(dir + "/WORK/PRIMS.KVX");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_DOUBLE_EQ(got[0].radius1, 5.0);
  expect_vec(got[0].size, VEC3{3, 4, 0}, "the filtered radius point");
  EXPECT_DOUBLE_EQ(got[1].radius1, 2.0);
  expect_vec(got[1].position, VEC3{1, 1, 1}, "the second centre");
}

TEST(PrimitiveRoadTest, SphereFromAClickAndEveryKindInFourViewports) {
  const std::string dir = make_program_dir("primitive_road");
  // With regen_after_create set every creation redraws all four viewports.
  write_start_file(dir, 0, 8, 1);
  const int click_x = 432, click_y = 304;  // in viewport 1 (TOP, bottom right)
  std::string script = "wait Command: \ntype SPHERE\nkey Enter\nwait SPHERE> Center point: \n";
  script += "click " + std::to_string(click_x) + " " + std::to_string(click_y) + "\n";
  script += "wait SPHERE> Radius: \ntype 2.5\nkey Enter\nwait SPHERE>  Set Segments <8>: \nkey Enter\n";
  const struct {
    const char* command;
    std::vector<const char*> typed;  // nullptr: Enter
  } others[] = {
      {"TORUS", {"-5,0,4", "2.5", "0.7", "12"}},
      {"DISC", {"5,-2,6", "2", nullptr}},
      {"CUBE", {"-8,-3,-8", "3", nullptr, nullptr}},
      {"CONE", {"-3,3,-6", "4", "1.5", "0.5", nullptr}},
      {"CYLINDER", {"3,-5,-3", "5", "1", "6"}},
      {"HEIGHTFIELD", {"-9,-9,2", "2", "4", "4"}},
      {"PLANE", {"0,-7,0", "3"}},
  };
  for (const auto& o : others) {
    script += "wait Command: \ntype " + std::string(o.command) + "\nkey Enter\n";
    for (const char* t : o.typed) script += t ? "type " + std::string(t) + "\nkey Enter\n" : "key Enter\n";
  }
  script += "shot four_viewports.png\n";  // taken at the next poll: "Command: " after PLANE
  script += SAVE_AND_EXIT;

  KvxRun run = run_kvx(dir, script, {"PRIMS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript.find("*cancel*"), std::string::npos) << run.transcript;

  const std::string work = dir + "/WORK/PRIMS.KVX";
  const std::vector<PRIMITIVE_RECORD> got = read_saved_primitives(work);
  ASSERT_EQ(got.size(), 8u);
  const PRIMITIVE_RECORD& sphere = got[0];
  EXPECT_EQ(sphere.kind, PRIM_SPHERE);
  EXPECT_DOUBLE_EQ(sphere.radius1, 2.5);
  EXPECT_EQ(sphere.segments, 8);
  expect_vec(sphere.scale, ONE, "sphere scale");
  // The centre is the clicked pixel seen in the TOP view: within a pixel of
  // it in the view plane, on the construction plane in depth.
  const SavedView v = read_saved_view(work, 1);
  ASSERT_GT(v.scale, 0.0);
  const double u = (click_x - v.centre_x) / v.scale, w = (v.centre_y - click_y) / v.scale;
  const VEC3 want{v.elevation.x + v.right.x * u + v.up.x * w, v.elevation.y + v.right.y * u + v.up.y * w,
                  v.elevation.z + v.right.z * u + v.up.z * w};
  const double pixel = 1.0 / v.scale;
  EXPECT_NEAR(sphere.position.x, want.x, 1.5 * pixel);
  EXPECT_NEAR(sphere.position.y, want.y, 1e-9);
  EXPECT_NEAR(sphere.position.z, want.z, 1.5 * pixel);
  for (int k = 1; k < 8; ++k) EXPECT_EQ(got[k].kind, others[k - 1].command[0] == 'T'   ? PRIM_TORUS
                                                     : others[k - 1].command[0] == 'D' ? PRIM_DISC
                                                     : others[k - 1].command[1] == 'U' ? PRIM_CUBE
                                                     : others[k - 1].command[0] == 'H' ? PRIM_HEIGHTFIELD
                                                     : others[k - 1].command[0] == 'P' ? PRIM_PLANE
                                                                                        : PRIM_CONE)
                                  << others[k - 1].command;

  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/four_viewports.png",
                                 std::string(KVX_SOURCE_DIR) + "/tests/modelling/golden/primitives_four_viewports.png",
                                 &message))
      << message;
}

}  // namespace
