// The settings dialog, the camera dialog and CAMERA: the number rules of the
// dialogs' inputs, and the real kvx run headless changing what its viewport
// shows and what it saves.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/layers.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "modelling/edit_program.h"
#include "modelling/primitive_commands.h"
#include "platform/dos.h"
#include "platform/png_file.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/settings_dialogs.h"
#include "shell/viewport.h"

namespace {

using namespace edit_program;

TEST(SettingsDialogRules, AnglesSegmentsAndAspect) {
  struct Angle {
    double typed, pitch, heading;
  };
  const Angle angles[] = {
      {450, 89.9, 90},   {90, 89.9, 90},     {270, 269.9, 270}, {-90, 269.9, 270},
      {-30, 330, 330},   {720, 360, 360},    {360, 360, 360},   {0, 0, 0},
      {45.5, 45.5, 45.5}, {1e300, -1, -1},   // far out: still inside 0 to 360
  };
  for (const Angle& a : angles) {
    const double p = dialog_pitch(a.typed), h = dialog_angle(a.typed);
    if (a.pitch < 0) {
      EXPECT_TRUE(p >= 0 && p <= 360) << a.typed;
      EXPECT_TRUE(h >= 0 && h <= 360) << a.typed;
    } else {
      EXPECT_DOUBLE_EQ(p, a.pitch) << a.typed;
      EXPECT_DOUBLE_EQ(h, a.heading) << a.typed;
    }
  }
  struct Segments {
    double typed;
    int kept;
  };
  const Segments segments[] = {{-7.9, 7}, {1, 2}, {0, 2}, {-1, 2}, {2.99, 2}, {12, 12},
                               {1e12, INT_MAX}, {-1e12, INT_MAX}, {NAN, 2}};
  for (const Segments& s : segments) EXPECT_EQ(dialog_segments(s.typed), s.kept) << s.typed;
  EXPECT_DOUBLE_EQ(dialog_aspect(0.0), 1.333333);
  EXPECT_DOUBLE_EQ(dialog_aspect(2.0), 2.0);
  EXPECT_DOUBLE_EQ(dialog_aspect(-1.5), -1.5);
}

// ---- whole-program runs

// A command typed at the "Command: " already waited for.
std::string command(const char* name) { return "type " + std::string(name) + "\nkey Enter\n"; }

std::string click(const std::string& at) { return "click " + at + "\nsleep 30\n"; }
std::string type_into(const std::string& at, const std::string& text) {
  return click(at) + "type " + text + "\nkey Enter\nsleep 30\n";
}

// VARIABLE.DLG is 72 x 22 cells; CAMERA.DLG 62 x 16.
std::string variable(int x, int y) { return dialog_cell(72, 22, x, y); }
std::string camera(int x, int y) { return dialog_cell(62, 16, x, y); }
// Inputs 2 to 10 by row and column (grid, snap, elevation).
std::string variable_xyz(int row, int column) { return variable(16 + 16 * column, 3 + 2 * row); }
const std::string VAR_PITCH = variable(14, 9);
const std::string VAR_HEADING = variable(35, 9);
const std::string VAR_SEGMENTS = variable(58, 9);
const std::string VAR_AUTO_SEG = variable(3, 11);
const std::string VAR_GRID = variable(26, 15);
const std::string VAR_OK = variable(21, 21);
const std::string VAR_CANCEL = variable(47, 21);
std::string camera_xyz(int row, int column) { return camera(15 + 17 * column, 3 + 2 * row); }
const std::string CAM_FOV = camera(19, 9);
const std::string CAM_ASPECT = camera(49, 9);
const std::string CAM_OK = camera(17, 14);
const std::string CAM_CANCEL = camera(41, 14);

// Pixels of the drawing area (inside the viewport frame, below its label)
// that differ between two screenshots.
int changed_pixels(const std::string& a, const std::string& b) {
  int wa = 0, ha = 0, wb = 0, hb = 0;
  std::vector<unsigned char> pa, pb;
  std::string error;
  EXPECT_TRUE(png_read_rgb(a, wa, ha, pa, &error)) << error;
  EXPECT_TRUE(png_read_rgb(b, wb, hb, pb, &error)) << error;
  if (wa != wb || ha != hb || wa < 540 || ha < 420) return -1;
  int n = 0;
  for (int y = 40; y < 420; ++y)
    for (int x = 10; x < 530; ++x) {
      const size_t i = (static_cast<size_t>(y) * wa + x) * 3;
      if (pa[i] != pb[i] || pa[i + 1] != pb[i + 1] || pa[i + 2] != pb[i + 2]) ++n;
    }
  return n;
}

// The views and settings of a saved work file, read back by the program's
// own reader.
void open_saved(const std::string& dir) {
  const std::string path = host_path_to_dos((dir + "/WORK/EDIT.KVX").c_str());
  ASSERT_EQ(open_work_file(path.c_str()), 1);
}

void fill_nothing() {
  auto_seg = 1;
  seg_value = 8;
}

TEST(SettingsDialogProgram, OkChangesTheViewAndTheSettingsCancelChangesNothing) {
  const std::string dir = make_program_dir("SettingsDialog");
  write_start_file(dir, fill_nothing);
  std::string script = "wait Command: \nmove 600 470\nsleep 30\nshot before.png\n" + command("VARIABLE") + "sleep 50\n";
  script += type_into(variable_xyz(0, 0), "1") + type_into(variable_xyz(0, 1), "1") +
            type_into(variable_xyz(0, 2), "1") + click(VAR_GRID);
  script += type_into(variable_xyz(2, 1), "2.5");  // elevation y
  script += type_into(VAR_PITCH, "450") + type_into(VAR_HEADING, "-30");
  script += type_into(VAR_SEGMENTS, "-7.9") + click(VAR_AUTO_SEG) + click(VAR_OK);
  script += "wait Command: \nmove 600 470\nsleep 30\nshot after.png\n";
  // Changed again and cancelled: the grid stays, and so does SEG_VALUE.
  script += command("VARIABLE") + "sleep 50\n";
  script += click(VAR_GRID) + type_into(VAR_SEGMENTS, "40") + click(VAR_AUTO_SEG) + click(VAR_CANCEL);
  script += "wait Command: \nmove 600 470\nsleep 30\nshot cancelled.png\n";
  // AUTO-SEG is off now: SPHERE asks for the segments with SEG_VALUE.
  script += command("SPHERE") + steps({{"SPHERE> Center point: ", "0,0,0"},
                   {"SPHERE> Radius: ", "1"},
                   {"SPHERE>  Set Segments <7>: ", nullptr}});
  script += SAVE_AND_EXIT;
  std::vector<Saved> saved;
  const std::string transcript = run_and_read(dir, script, saved);
  EXPECT_NE(transcript.find("SPHERE>  Set Segments <7>: "), std::string::npos) << transcript;
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].prim.segments, 7);

  // The grid appeared, and the cancelled dialog left it.
  EXPECT_GT(changed_pixels(dir + "/before.png", dir + "/after.png"), 200);
  EXPECT_EQ(changed_pixels(dir + "/after.png", dir + "/cancelled.png"), 0);

  open_saved(dir);
  const Graph_Win& v = viewport_slots[0];
  EXPECT_EQ(v.GRID, 1);
  EXPECT_EQ(v.GRIDX, 1.0);
  EXPECT_EQ(v.GRIDZ, 1.0);
  EXPECT_DOUBLE_EQ(v.PITCH, 89.9);
  EXPECT_DOUBLE_EQ(v.HEADING, 330.0);
  EXPECT_EQ(v.ELEVATION.y, 2.5);
  EXPECT_EQ(auto_seg, 0);
  EXPECT_EQ(seg_value, 7);
  clear_scene();
  append_layer();
}

void fill_cube() {
  PRIMITIVE_RECORD b = prim(PRIM_CUBE, {-1, -1, -1});
  b.size = VEC3{2, 2, 2};
  add(b);
}

TEST(CameraProgram, CameraCommandAndDialogAimTheView) {
  const std::string dir = make_program_dir("CameraCommand");
  write_start_file(dir, fill_cube, 0, VIEW_TOP, 1);
  std::string script = "wait Command: \nmove 600 470\nsleep 30\nshot before.png\n" + command("CAMERA");
  script += steps({{"CAMERA> Camera point: ", "0,0,-20"}, {"CAMERA> Look_At point: ", "4,0,0"}});
  script += "wait Command: \nmove 600 470\nsleep 30\nshot aimed.png\n" + command("CAMERA");
  // Cancelled at the second point: nothing changes.
  script += steps({{"CAMERA> Camera point: ", "9,9,9"}, {"CAMERA> Look_At point: ", "^C"}});
  script += "wait Command: \nmove 600 470\nsleep 30\nshot cancelled.png\n";
  // The dialog: the camera point typed, the field of view brought into range.
  script += command("CAMERADLG") + "sleep 50\n";
  script += type_into(camera_xyz(0, 0), "0") + type_into(camera_xyz(0, 1), "0") +
            type_into(camera_xyz(0, 2), "-30") + type_into(camera_xyz(1, 0), "0") +
            type_into(CAM_FOV, "-300") + click(CAM_OK);
  script += "wait Command: \nmove 600 470\nsleep 30\nshot dialog.png\n";
  // Changed and cancelled.
  script += command("CAMERADLG") + "sleep 50\n";
  script += type_into(camera_xyz(0, 2), "-5") + click(CAM_CANCEL);
  script += SAVE_AND_EXIT;
  std::vector<Saved> saved;
  run_and_read(dir, script, saved);

  EXPECT_GT(changed_pixels(dir + "/before.png", dir + "/aimed.png"), 100);
  EXPECT_EQ(changed_pixels(dir + "/aimed.png", dir + "/cancelled.png"), 0);
  EXPECT_GT(changed_pixels(dir + "/aimed.png", dir + "/dialog.png"), 100);

  open_saved(dir);
  const Graph_Win& v = viewport_slots[0];
  EXPECT_EQ(v.CAM.x, 0.0);
  EXPECT_EQ(v.CAM.y, 0.0);
  EXPECT_EQ(v.CAM.z, -30.0);
  EXPECT_EQ(v.TAR.x, 0.0);
  EXPECT_EQ(v.TAR.y, 0.0);
  EXPECT_EQ(v.TAR.z, 0.0);
  EXPECT_DOUBLE_EQ(v.FOV, 60.0);  // -300 is 60 degrees
  clear_scene();
  append_layer();
}

// The camera dialog's values are the scene's camera: location, look_at
// and the aspect ratio (0 typed gives 4:3).
TEST(CameraProgram, CameraDialogValuesReachTheScene) {
  const std::string dir = make_program_dir("CameraDialogScene");
  write_start_file(dir, fill_cube);
  const std::string set_camera = "wait Command: \n" + command("CAMERADLG") + "sleep 50\n" +
                                 type_into(camera_xyz(0, 0), "3") + type_into(camera_xyz(1, 2), "-2") +
                                 type_into(CAM_ASPECT, "2") + click(CAM_OK) + "wait Command: \n" +
                                 command("EXPORTPOV") + "wait Making\n";
  std::vector<Saved> saved;
  run_and_read(dir, set_camera + SAVE_AND_EXIT, saved);
  std::string scene = read_text_file(dir + "/SCENE/EDIT.POV");
  EXPECT_NE(scene.find("location <3, 10, -18>"), std::string::npos) << scene;
  EXPECT_NE(scene.find("look_at <0, 0, -2>"), std::string::npos) << scene;
  EXPECT_NE(scene.find("right <2, 0, 0>"), std::string::npos) << scene;

  // Again from the start file: then 0 typed for the ratio gives 4:3.
  write_start_file(dir, fill_cube);
  ASSERT_EQ(std::remove((dir + "/SCENE/EDIT.POV").c_str()), 0);
  std::string script = set_camera + "wait Command: \n" + command("CAMERADLG") + "sleep 50\n";
  script += type_into(CAM_ASPECT, "0") + click(CAM_OK);
  script += "wait Command: \n" + command("EXPORTPOV") + "wait Overwrite\ntype Y\nkey Enter\nwait Making\n";
  run_and_read(dir, script + SAVE_AND_EXIT, saved);
  scene = read_text_file(dir + "/SCENE/EDIT.POV");
  EXPECT_NE(scene.find("location <3, 10, -18>"), std::string::npos) << scene;
  EXPECT_NE(scene.find("right <1.33333, 0, 0>"), std::string::npos) << scene;
}

}  // namespace
