// The view commands as a user meets them: the real kvx, headless, driven by
// typed names; checked on what it says, the work files it writes and its
// screen. The seven layouts are compared with golden screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kvx_harness.h"
#include "model/layers.h"
#include "model/workfile.h"
#include "render/render_option_dialogs.h"
#include "shell/layouts.h"
#include "shell/startup.h"
#include "start_settings.h"
#include "shell/viewport.h"

namespace {

const std::string golden_dir = std::string(KVX_SOURCE_DIR) + "/tests/shell/golden";

// The script lines to run one typed command (name and answers, each Enter).
std::string typed(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) {
    if (*l) s += std::string("type ") + l + "\n";
    s += "key Enter\n";
  }
  return s;
}

const std::string quit = "type EXIT\nkey Enter\ntype N\nkey Enter\n";

// Text after the first occurrence of `from`.
std::string after(const std::string& text, const std::string& from) {
  const size_t at = text.find(from);
  return at == std::string::npos ? std::string() : text.substr(at + from.size());
}

TEST(ViewCommandsRun, ZoomAndUnzoomHistory) {
  const std::string dir = make_program_dir("view_zoom_history");
  const std::string script =
      typed({"ZOOM", "-2,-1,0", "2,1,0"}) + typed({"UNZOOM"}) + typed({"UNZOOM"}) +
      // AREA with Enter pushes nothing; AREA 0 stores the minimum.
      typed({"AREA", ""}) + typed({"UNZOOM"}) + typed({"AREA", "0"}) + typed({"AREA", ""}) +
      typed({"UNZOOM"}) + typed({"AREA", ""}) + quit;
  const KvxRun run = run_kvx(dir, script);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const std::string t = after(run.transcript, "ZOOMIN>> Lower/Right Corner: ");
  EXPECT_EQ(t.find("\nCommand: \nUnzooming...\nCommand: \nNo previous Zoom settings!\nCommand: "), 0u)
      << t;
  const std::string t2 = after(t, "Set drawing Area <10.0000>: ");
  EXPECT_EQ(t2.find("\nCommand: \nNo previous Zoom settings!"), 0u) << t2;
  EXPECT_NE(t2.find("Set drawing Area <0.0000>: "), std::string::npos);
  // UNZOOM after AREA 0 goes back to 10.
  EXPECT_NE(after(t2, "Unzooming...").find("Set drawing Area <10.0000>: "), std::string::npos);
}

TEST(ViewCommandsRun, ElevationVpointAndTheirHistory) {
  const std::string dir = make_program_dir("view_elevation_vpoint");
  const std::string esc = "key Esc\n";
  const std::string script =
      typed({"TOP"}) + typed({"ELEVATION", "5"}) + typed({"ELEVATION", ""}) + typed({"FRONT"}) +
      // Turned, then back by UNZOOM: the pitch is 0 again.
      typed({"VPOINT", "30", "45"}) + typed({"UNZOOM"}) + typed({"VPOINT"}) + esc +
      // Turned again, a zoom, and UNZOOM returns to the turned view.
      typed({"VPOINT", "30", "45"}) + typed({"ZOOM", "-2,-1,0", "2,1,0"}) + typed({"UNZOOM"}) +
      typed({"VPOINT"}) + esc + typed({"VPOINT", "400", ""}) + typed({"VPOINT"}) + esc + quit;
  const KvxRun run = run_kvx(dir, script);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const std::string& t = run.transcript;
  EXPECT_NE(t.find("Set Elevation value <0.0000>: "), std::string::npos) << t;
  EXPECT_NE(t.find("Set Elevation value <5.0000>: "), std::string::npos) << t;
  const std::string back = after(t, "Unzooming...");
  EXPECT_EQ(back.find("\nCommand: \nVPOINT>> Set Pitch rotation value <0.0000>: "), 0u) << back;
  const std::string rotated = after(back, "Unzooming...");
  EXPECT_EQ(rotated.find("\nCommand: \nVPOINT>> Set Pitch rotation value <30.0000>: "), 0u)
      << rotated;
  // Pitch 400 is stored as 40.
  EXPECT_NE(rotated.find("Set Pitch rotation value <40.0000>: "),
            std::string::npos)
      << rotated;
}

// A number beyond the range of a double (1e400) is no value, as it is no
// coordinate: ELEVATION, AREA and VPOINT keep what they had, and a typed
// point still lands in the construction plane.
TEST(ViewCommandsRun, NumbersBeyondADoubleChangeNoViewSetting) {
  const std::string dir = make_program_dir("view_huge_numbers");
  const std::string script = typed({"ELEVATION", "1e400"}) + typed({"ELEVATION", ""}) +
                             typed({"AREA", "1e400"}) + typed({"AREA", ""}) +
                             typed({"VPOINT", "1e400", "-1e400"}) + typed({"VPOINT"}) + "key Esc\n" +
                             typed({"SPHERE", "1,2", "3"}) + quit;
  const KvxRun run = run_kvx(dir, script);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const std::string& t = run.transcript;
  EXPECT_EQ(t.find("inf"), std::string::npos) << t;
  EXPECT_NE(t.find("Set Elevation value <0.0000>: \nCommand: \nSet Elevation value <0.0000>: "),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("Set drawing Area <10.0000>: \nCommand: \nSet drawing Area <10.0000>: "),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("\nCommand: \nVPOINT>> Set Pitch rotation value <0.0000>: \n"
                   "VPOINT>> Set Heading rotation value <0.0000>: \nCommand: \n"
                   "VPOINT>> Set Pitch rotation value <0.0000>: "),
            std::string::npos)
      << t;
  EXPECT_EQ(t.find("Invalid coordinates"), std::string::npos) << t;
  EXPECT_NE(t.find("SPHERE> Radius: "), std::string::npos) << t;
}

TEST(ViewCommandsRun, ZoomAllAndThreeDRefusals) {
  const std::string dir = make_program_dir("view_zoomall");
  const std::string script = typed({"ZOOMALL"}) + typed({"3D"}) + typed({"ZOOMALL"}) +
                             typed({"FRONT"}) + quit;
  const KvxRun run = run_kvx(dir, script);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const std::string& t = run.transcript;
  EXPECT_NE(t.find("Please Wait!...\nUnable to ZoomAll*cancel* "), std::string::npos) << t;
  EXPECT_NE(t.find("\nSwitching to 3D perspective view"), std::string::npos);
  EXPECT_NE(t.find("\nCan't ZoomAll in 3D view!*cancel* "), std::string::npos);
}

// Transparent inside another command's prompt: the prompt comes back.
TEST(ViewCommandsRun, ViewCommandsRunInsideAPrompt) {
  const std::string dir = make_program_dir("view_inside_prompt");
  const std::string script = typed({"SPHERE"}) + typed({"AREA", "4"}) + typed({"PAN", "0,0,0", "1,0,0"}) +
                             typed({"0,0,0", "1"}) + "key Esc\n" + quit;
  const KvxRun run = run_kvx(dir, script);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const std::string t = after(run.transcript, "SPHERE> Center point: ");
  EXPECT_EQ(t.find("\nSet drawing Area <10.0000>: \nSPHERE> Center point: "), 0u) << t;
  EXPECT_NE(t.find("\nPAN>> Set offset Point: \nSPHERE> Center point: \nSPHERE> Radius: "),
            std::string::npos)
      << t;
}

// Writes a work file of the given layout: four views with the grid, the
// axes and (unless camera is false) the camera symbol on (FRONT, TOP, RIGHT
// and 3D).
void write_layout_file(const std::string& path, int layout, bool camera = true) {
  reset_start_settings();
  Graph_Win v;
  v.UP = VEC3{0, 1, 0};
  set_camera(v, VEC3{6, 5, -9}, VEC3{0, 0, 0});
  set_fov(v, 45);
  v.GRID = v.AXIS = v.CENTER = v.TEXT = 1;
  v.CAMERA = camera ? 1 : 0;
  set_area(v, 12);
  const int types[4] = {VIEW_FRONT, VIEW_TOP, VIEW_RIGHT, VIEW_3D};
  for (int i = 0; i < 4; ++i) {
    viewport_slots[i] = v;
    set_view_type(viewport_slots[i], types[i]);
  }
  current_view = viewport_slots[0];
  viewport_layout = layout;
  active_viewport = 1;
  ASSERT_EQ(save_work_file(dos_form(path).c_str()), 1);
  clear_scene();
}

// PAN from (0, 0, 0) to (1, 0, 0) in the FRONT view moves ELEVATION by
// (-1, 0, 0): read back from the work file that SAVE writes.
TEST(ViewCommandsRun, PanMovesTheElevation) {
  const std::string dir = make_program_dir("view_pan");
  const std::string path = dir + "/WORK/PANNED.KVX";
  write_layout_file(path, 1);
  const std::string script =
      typed({"PAN", "0,0,0", "1,0,0"}) + typed({"PAN", "0,0,0", "0,2,0"}) + typed({"SAVE"}) + quit;
  const KvxRun run = run_kvx(dir, script, {"PANNED.KVX"});
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr) << run.transcript;
  unsigned char image[668];
  std::fseek(f, 43, SEEK_SET);  // viewport 1's image
  ASSERT_EQ(std::fread(image, 1, sizeof image, f), sizeof image);
  std::fclose(f);
  double e[3];
  std::memcpy(e, image + 336, sizeof e);  // ELEVATION, little-endian host
  EXPECT_EQ(e[0], -1.0);
  EXPECT_EQ(e[1], -2.0);
  EXPECT_EQ(e[2], 0.0);
}

// ZOOM ALL of a sphere of radius 2 at (3, 1, 0) in the FRONT view centres
// it and fits its height with the margin (AREA about 2 / 0.95).
TEST(ViewCommandsRun, ZoomAllFitsTheModel) {
  const std::string dir = make_program_dir("view_zoomall_model");
  const std::string path = dir + "/WORK/SPHERE.KVX";
  write_layout_file(path, 1, false);
  const std::string script =
      typed({"SPHERE", "3,1,0", "2"}) + typed({"ZOOMALL"}) + typed({"SAVE"}) + quit;
  const KvxRun run = run_kvx(dir, script, {"SPHERE.KVX"});
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char image[668];
  std::fseek(f, 43, SEEK_SET);
  ASSERT_EQ(std::fread(image, 1, sizeof image, f), sizeof image);
  std::fclose(f);
  double e[3], area;
  std::memcpy(e, image + 336, sizeof e);
  std::memcpy(&area, image + 484, sizeof area);
  // One pixel of the view before the zoom (AREA 12, half height 195) is
  // about 0.06 world units: the extents are whole pixels of that view.
  const double old_pixel = 12.0 / 195;
  EXPECT_NEAR(e[0], 3.0, old_pixel);
  EXPECT_NEAR(e[1], 1.0, old_pixel);
  EXPECT_NEAR(area, 2.0 / 0.95, old_pixel);
}

TEST(ViewLayoutsRun, SevenLayoutsWithGridAxesAndCamera) {
  for (int layout = 1; layout <= 7; ++layout) {
    const std::string name = "LAYOUT" + std::to_string(layout) + ".KVX";
    const std::string dir = make_program_dir("view_layout_" + std::to_string(layout));
    write_layout_file(dir + "/WORK/" + name, layout);
    // A sphere in the active viewport, then every viewport redrawn.
    const std::string script = typed({"SPHERE", "0,0,0", "2"}) + typed({"REDRAWALL"}) +
                               "move 600 470\nshot layout.png\n" + quit;
    const KvxRun run = run_kvx(dir, script, {name});
    EXPECT_EQ(run.exit_code, 0) << run.transcript;
    EXPECT_NE(run.transcript.find("File Loaded!"), std::string::npos) << run.transcript;
    std::string message;
    EXPECT_TRUE(compare_golden_png(dir + "/layout.png",
                                   golden_dir + "/layout_" + std::to_string(layout) + ".png",
                                   &message))
        << message;
  }
}

}  // namespace
