// Whole-program journeys: a user builds a small scene through typed commands,
// the layer dialog and the file browser, saves it, comes back to it in a new
// run, turns a layer off and on, and renders it with the real ray tracer
// through the bridge. Checked on the transcript, the work and scene files,
// the screen and the rendered image.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kvx_harness.h"
#include "script_steps.h"
#include "platform/png_file.h"

namespace {

namespace fs = std::filesystem;

// The 640x480 headless screen: 8x16 cells. LAYERS.DLG has its frame at cell
// (1, 5): row r of the table at y 128 + 32r, its on check at x 272..303, its
// colour input at x 432..479; the new-layer input at y 304..319; OK at
// (16..47, 352..367). BROWSER.DLG has its frame at cell (9, 4): the mask
// input at (248..399, 112..127), OK at (200..231, 368..383).
std::string layers_row_y(int row) { return std::to_string(136 + 32 * row); }
const char* const kLayersNew = "click 200 312\n";
const char* const kLayersOk = "click 24 360\n";
const char* const kBrowserMask = "click 300 120\n";
const char* const kBrowserOk = "click 215 376\n";
// Off the viewports, on an empty row of the side menu: the same arrow in
// every run, and no crosshair in the viewport.
const char* const kMouseAside = "move 600 420\nsleep 50\n";

// A command typed at the next "\nCommand: " prompt; `now` types it at once,
// for a prompt that a `wait` has already seen.
std::string now(const std::string& name) { return "type " + name + "\nkey Enter\n"; }
std::string command(const std::string& name) { return "wait \\nCommand: \n" + now(name); }
using script_steps::answer;
const std::string kExitNo = command("EXIT") + answer("Save changes to <", "N");
const std::string kExitNoNow = now("EXIT") + answer("Save changes to <", "N");

using script_steps::in_order;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool ok = false;
  const unsigned char* at(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
  }
};

Picture read_png(const std::string& path) {
  Picture p;
  std::string error;
  p.ok = png_read_rgb(path, p.width, p.height, p.rgb, &error);
  EXPECT_TRUE(p.ok) << path << ": " << error;
  return p;
}

// Pure screen colours as the palette gives them.
bool is_white(const unsigned char* c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; }
bool is_light_red(const unsigned char* c) { return c[0] > 200 && c[1] < 40 && c[2] < 40; }

int count_in(const Picture& p, int x1, int y1, int x2, int y2, bool (*test)(const unsigned char*)) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += test(p.at(x, y)) ? 1 : 0;
  return n;
}

// Pixels that differ between two screens inside a rectangle.
int differences(const Picture& a, const Picture& b, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      for (int k = 0; k < 3; ++k)
        if (a.at(x, y)[k] != b.at(x, y)[k]) {
          ++n;
          break;
        }
  return n;
}

// The binary PPM that the bridge leaves for the RAW output type.
Picture read_ppm(const std::string& path) {
  Picture p;
  const std::string data = read_text_file(path);
  std::size_t pos = 0;
  auto token = [&]() {
    std::string t;
    while (pos < data.size()) {
      const char c = data[pos];
      if (c == '#' && t.empty()) {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos;
        if (!t.empty()) break;
      } else {
        t += c;
        ++pos;
      }
    }
    return t;
  };
  if (token() != "P6") return p;
  p.width = std::atoi(token().c_str());
  p.height = std::atoi(token().c_str());
  if (std::atoi(token().c_str()) != 255 || p.width <= 0 || p.height <= 0) return p;
  const std::size_t size = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3;
  if (data.size() < pos + size) return p;
  p.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
               data.begin() + static_cast<std::ptrdiff_t>(pos + size));
  p.ok = true;
  return p;
}

// The offset of the first byte in which two files differ; npos for none.
std::size_t first_difference(const std::string& a, const std::string& b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return a.size() == b.size() ? std::string::npos : n;
}

// A work file with the cursor state of viewport 1 and the images of the
// hidden viewports 2 to 4 blanked (offsets of the work file's layout).
std::string without_transient_view_state(std::string file) {
  const std::size_t view1 = 43, image = 668;
  auto blank = [&](std::size_t from, std::size_t size) {
    if (from + size <= file.size()) file.replace(from, size, size, '\0');
  };
  blank(view1 + 224, 40);  // last_screen_x, last_screen_y, last_unprojected_point
  blank(view1 + 652, 16);  // pen_screen_x, pen_screen_y
  blank(view1 + image, 3 * image);
  return file;
}

int brightness(const unsigned char* c) { return c[0] + c[1] + c[2]; }

// Objects without a texture would render black: the user gives every object
// a white default in the scene header, as INCLUDE.DAT is meant for.
void white_default_texture(const std::string& dir) {
  const std::string path = dir + "/SUPPORT/INCLUDE.DAT";
  write_text_file(path, read_text_file(path) +
                            "#default { texture { pigment { color rgb <1, 1, 1> }"
                            " finish { ambient 0.3 diffuse 0.7 } } }\n");
}

// The scene of both journeys, built from an empty start: a sphere of radius
// 2 at the origin on the first layer; a layer "Second" made in the layer
// dialog, given colour 12 (LRED) and made current; on it a 2x2x2 cube at
// (3, 0, 0) and a point light; saved through SAVE and its browser as
// SCENE1.KVX.
std::string build_and_save_scene() {
  std::string s;
  s += command("SPHERE") + answer("SPHERE> Center point: ", "0,0,0") + answer("SPHERE> Radius: ", "2");
  s += command("LAYERS") + "sleep 50\n" + kLayersNew + "type Second\nkey Enter\n";
  s += "click 440 " + layers_row_y(1) + "\ntype 12\nkey Enter\n" + kLayersOk;
  s += command("CUBE") + answer("CUBE> Lower left corner: ", "3,0,0") + answer("CUBE> Y Length: ", "2") +
       answer("CUBE> X Length <2.0000>: ", "") + answer("CUBE> Z Length <2.0000>: ", "");
  s += command("POINTLIGHT") + answer("POINTLIGHT> Center point: ", "0,5,-10");
  s += command("SAVE") + "sleep 50\n" + kBrowserMask + "type SCENE1.KVX\nkey Enter\n" + kBrowserOk;
  return s;
}

// In the FRONT view of the start layout the origin is at (275, 222) and a
// unit is about 20 pixels: the sphere covers x 234..316, the cube x 337..378
// and y 181..223.
void expect_scene_on_screen(const Picture& screen, bool cube_shown) {
  ASSERT_TRUE(screen.ok);
  EXPECT_GT(count_in(screen, 234, 180, 316, 265, is_white), 100) << "the sphere, in the white of layer 1";
  EXPECT_EQ(count_in(screen, 234, 180, 316, 265, is_light_red), 0);
  const int red = count_in(screen, 330, 175, 385, 230, is_light_red);
  if (cube_shown)
    EXPECT_GT(red, 100) << "the cube, in the colour of layer Second";
  else
    EXPECT_EQ(red, 0) << "the cube of the layer that is off";
}

// Build, save, exit; then a new run opens the file, saves it again to the
// same bytes, renders it through the bridge and comes back to the same
// screen.
TEST(Journey, BuildSaveReopenAndRender) {
  const std::string dir = make_program_dir("Journey.BuildSaveReopenAndRender");
  white_default_texture(dir);

  // The redraw clears the blips of the picked points, which a reload has not.
  const KvxRun first = run_kvx(dir, build_and_save_scene() + command("REDRAWALL") + "wait \\nCommand: \n" +
                                        kMouseAside + "shot built.png\n" + kExitNoNow);
  ASSERT_EQ(first.exit_code, 0) << first.transcript << first.errors;
  EXPECT_TRUE(in_order(first.transcript,
                       {"\nCan't Find File <", "\nSPHERE> Center point: ", "\nSPHERE> Radius: ", "\nCommand: ",
                        "\nCUBE> Lower left corner: ", "\nCUBE> Z Length <2.0000>: ", "\nCommand: ",
                        "\nPOINTLIGHT> Center point: ", "\nCommand: ", "\nCommand: ", "\nRedrawing...",
                        "\nCommand: ", "\nEXIT> Save changes to <SCENE1>? <Yes,No> <N>: "}));
  EXPECT_EQ(first.transcript.find("*cancel*"), std::string::npos) << first.transcript;
  const std::string work = dir + "/WORK/SCENE1.KVX";
  ASSERT_TRUE(fs::exists(work));
  const std::string saved = read_text_file(work);
  EXPECT_NE(saved.find("Second"), std::string::npos);
  const Picture built = read_png(dir + "/built.png");
  expect_scene_on_screen(built, true);

  // A new run, named on the command line.
  const KvxRun second = run_kvx_rendering(dir,
                                "wait <SCENE1> File Loaded!\n" + std::string(kMouseAside) + "shot reopened.png\n" +
                                    command("SAVE") + "wait Saving <SCENE1>...\n" + command("RENDER") +
                                    "wait Making <SCENE1.CML>\nwait <SCENE1> File Loaded!\n" +
                                    "wait \\nCommand: \n" + kMouseAside + "shot rendered.png\n" + kExitNoNow,
                                {"SCENE1.KVX"}, 120);
  ASSERT_EQ(second.exit_code, 0) << second.transcript << second.errors;
  EXPECT_TRUE(in_order(second.transcript,
                       {"\n<SCENE1> File Loaded!", "\nCommand: ", "\nSaving <SCENE1>...", "\nCommand: ",
                        "\nSaving <SCENE1>...", "\nMaking <SCENE1.POV>", "\nMaking <SCENE1.CML>",
                        "\n<SCENE1> File Loaded!", "\nCommand: ", "\nEXIT> Save changes to <SCENE1>?"}));
  // Open and save again gives the same bytes, but for what the mouse and
  // the layouts leave in the viewport images: the cursor's last screen point
  // and pen position, and the images of the viewports 2 to 4, which layout 1
  // does not show (a layout gives them the working view's rectangle: the
  // start's at the first save, the shown viewport's after an open).
  EXPECT_EQ(first_difference(without_transient_view_state(read_text_file(work)),
                             without_transient_view_state(saved)),
            std::string::npos);

  // The model came back from the file as it was built: the viewport is the
  // same, pixel for pixel, before the save and after the render.
  const Picture reopened = read_png(dir + "/reopened.png");
  const Picture rendered = read_png(dir + "/rendered.png");
  expect_scene_on_screen(reopened, true);
  ASSERT_TRUE(reopened.ok && rendered.ok);
  EXPECT_EQ(differences(built, reopened, 0, 17, 549, 430), 0);
  EXPECT_EQ(differences(reopened, rendered, 0, 17, 549, 430), 0);

  // The scene holds both layers' objects and the light.
  const std::string scene = read_text_file(dir + "/SCENE/SCENE1.POV");
  EXPECT_TRUE(in_order(scene, {"#default { texture", "camera {", "light_source { // LAYER: Second",
                               "<0.0000, 5.0000, -10.0000>", "sphere { // LAYER: Layer#1", "box { // LAYER: Second",
                               "// LAYER: Layer#1\nobject {", "// LAYER: Second\nobject {"}))
      << scene;
  // The ray tracer drew them: the lit sphere fills the middle of the image
  // (the camera looks at the origin), the background stays black.
  const Picture image = read_ppm(dir + "/SCENE/SCENE1.RAW");
  ASSERT_TRUE(image.ok) << second.console << second.errors;
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  EXPECT_GT(brightness(image.at(160, 100)), 150);
  EXPECT_EQ(brightness(image.at(2, 2)), 0);
  EXPECT_EQ(brightness(image.at(317, 2)), 0);
  int lit = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) lit += brightness(image.at(x, y)) > 150 ? 1 : 0;
  EXPECT_GT(lit, 2000) << "the sphere and the cube";
}

// A layer turned off in the dialog: the redraw leaves its objects out, the
// scene leaves them out, the work file keeps them and the layer's state; a
// new run shows the layer off until it is turned on again.
TEST(Journey, LayerOffLeavesTheSceneButNotTheWork) {
  const std::string dir = make_program_dir("Journey.LayerOff");
  const std::string toggle_second =
      command("LAYERS") + "sleep 50\nclick 288 " + layers_row_y(1) + "\n" + kLayersOk;
  const KvxRun first = run_kvx(dir, build_and_save_scene() + toggle_second + command("REDRAWALL") +
                                        "wait \\nCommand: \n" + kMouseAside + "shot off.png\n" +
                                        now("EXPORTPOV") + "wait Making <SCENE1.POV>\n" + command("SAVE") +
                                        "wait Saving <SCENE1>...\n" + kExitNo);
  ASSERT_EQ(first.exit_code, 0) << first.transcript << first.errors;
  expect_scene_on_screen(read_png(dir + "/off.png"), false);
  const std::string scene = read_text_file(dir + "/SCENE/SCENE1.POV");
  EXPECT_NE(scene.find("sphere { // LAYER: Layer#1"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("box"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("light_source"), std::string::npos) << scene;

  const KvxRun second = run_kvx_rendering(dir,
                                "wait <SCENE1> File Loaded!\n" + std::string(kMouseAside) + "shot still_off.png\n" +
                                    toggle_second + command("REDRAWALL") + "wait \\nCommand: \n" + kMouseAside +
                                    "shot on.png\n" + now("EXPORTPOV") +
                                    answer("File already Exists! Overwrite <Yes,No>? (Y):", "") +
                                    "wait Making <SCENE1.POV>\n" + kExitNo,
                                {"SCENE1.KVX"});
  ASSERT_EQ(second.exit_code, 0) << second.transcript << second.errors;
  expect_scene_on_screen(read_png(dir + "/still_off.png"), false);
  expect_scene_on_screen(read_png(dir + "/on.png"), true);
  const std::string again = read_text_file(dir + "/SCENE/SCENE1.POV");
  EXPECT_TRUE(in_order(again, {"light_source { // LAYER: Second", "sphere { // LAYER: Layer#1",
                               "box { // LAYER: Second"}))
      << again;
}

// KVX.KVX is the template that NEW loads: a model saved under that name
// comes back after NEW without a name of its own, and SAVE then asks for one
// through the browser instead of writing over the template.
TEST(Journey, NewLoadsTheTemplateAndSaveAsksForAName) {
  const std::string dir = make_program_dir("Journey.Template");
  const std::string save_through_browser = "sleep 50\n" + std::string(kBrowserMask);
  std::string s;
  s += command("SPHERE") + answer("SPHERE> Center point: ", "0,0,0") + answer("SPHERE> Radius: ", "2");
  s += command("SAVEAS") + save_through_browser + "type KVX.KVX\nkey Enter\n" + kBrowserOk;
  s += command("NEW") + answer("NEW> Save changes to <KVX>? <Yes,No> <N>: ", "N");
  s += "wait <KVX> File Loaded!\nwait \\nCommand: \n" + std::string(kMouseAside) + "shot template.png\n";
  s += now("CUBE") + answer("CUBE> Lower left corner: ", "3,0,0") + answer("CUBE> Y Length: ", "2") +
       answer("CUBE> X Length <2.0000>: ", "") + answer("CUBE> Z Length <2.0000>: ", "");
  s += command("SAVE") + save_through_browser + "type MINE.KVX\nkey Enter\n" + kBrowserOk;
  s += kExitNo;
  const KvxRun run = run_kvx(dir, s);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_TRUE(in_order(run.transcript, {"\nCan't Find File <", "\nSPHERE> Radius: ", "\nCommand: ",
                                        "NEW> Save changes to <KVX>?", "\n<KVX> File Loaded!", "\nCommand: ",
                                        "\nCUBE> Z Length <2.0000>: ", "\nCommand: ", "\nCommand: ",
                                        "\nEXIT> Save changes to <MINE>? <Yes,No> <N>: "}));
  EXPECT_EQ(run.transcript.find("Saving <"), std::string::npos) << "SAVE wrote without asking a name";
  // The template came back with its sphere.
  const Picture screen = read_png(dir + "/template.png");
  ASSERT_TRUE(screen.ok);
  EXPECT_GT(count_in(screen, 234, 180, 316, 265, is_white), 100);
  // The template keeps the sphere alone; MINE.KVX has the cube as well: one
  // more object record (layer and type, name, flags, the primitive's 152).
  const std::string tmpl = read_text_file(dir + "/WORK/KVX.KVX");
  const std::string mine = read_text_file(dir + "/WORK/MINE.KVX");
  ASSERT_FALSE(tmpl.empty());
  EXPECT_EQ(mine.size(), tmpl.size() + 4 + 4 + 40 + 1 + 152);
}

// The translate vectors of the scene's boxes, in the order written.
std::vector<std::vector<double>> box_positions(const std::string& scene) {
  std::vector<std::vector<double>> found;
  for (std::size_t at = scene.find("= box {"); at != std::string::npos; at = scene.find("= box {", at + 1)) {
    const std::size_t end = scene.find("\n}", at);
    const std::size_t t = scene.find("translate <", at);
    if (t == std::string::npos || t > end) {
      found.push_back({0, 0, 0});
      continue;
    }
    std::vector<double> v(3);
    if (std::sscanf(scene.c_str() + t, "translate <%lf, %lf, %lf>", &v[0], &v[1], &v[2]) == 3) found.push_back(v);
  }
  return found;
}

// A window zoom chosen while CUBE waits for its corner: the same prompt comes
// back and a click in the zoomed view gives the point under the cursor there;
// after UNZOOM the same pixel is a point five times as far out.
TEST(Journey, CornerPickedInsideATransparentZoom) {
  const std::string dir = make_program_dir("Journey.ZoomInsideAPrompt");
  // The FRONT view of the start: the origin at (275, 223), about 20.7
  // pixels a unit; the window is 40 pixels square around the origin.
  const std::string cube_from_click = answer("CUBE> Y Length: ", "1") + answer("CUBE> X Length <1.0000>: ", "") +
                                      answer("CUBE> Z Length <1.0000>: ", "");
  const std::string script =
      command("CUBE") + "wait CUBE> Lower left corner: \n" + now("ZOOM") +
      "wait ZOOMIN>> Upper/Left Corner: \nclick 255 203\nwait ZOOMIN>> Lower/Right Corner: \nclick 295 243\n" +
      "wait CUBE> Lower left corner: \nclick 375 223\n" + cube_from_click + command("UNZOOM") + command("CUBE") +
      "wait CUBE> Lower left corner: \nclick 375 223\n" + cube_from_click + command("EXPORTPOV") +
      "wait Making <UNTITLED.POV>\n" + kExitNo;
  const KvxRun run = run_kvx(dir, script);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_TRUE(in_order(run.transcript,
                       {"\nCUBE> Lower left corner: ", "\nZOOMIN>> Upper/Left Corner: ",
                        "\nZOOMIN>> Lower/Right Corner: ", "\nCUBE> Lower left corner: ", "\nCUBE> Y Length: ",
                        "\nCommand: ", "\nCommand: ", "\nCUBE> Lower left corner: ", "\nCUBE> Y Length: "}));
  EXPECT_EQ(run.transcript.find("*cancel*"), std::string::npos) << run.transcript;
  const std::string scene = read_text_file(dir + "/SCENE/UNTITLED.POV");
  std::vector<std::vector<double>> boxes = box_positions(scene);
  ASSERT_EQ(boxes.size(), 2u) << scene;
  if (boxes[0][0] > boxes[1][0]) std::swap(boxes[0], boxes[1]);
  // 100 pixels right of the origin: about 0.5 in the zoomed view, about 4.8
  // in the start view; both on the x axis.
  EXPECT_GT(boxes[0][0], 0.4) << scene;
  EXPECT_LT(boxes[0][0], 0.55) << scene;
  EXPECT_GT(boxes[1][0], 4.6) << scene;
  EXPECT_LT(boxes[1][0], 5.0) << scene;
  for (const auto& b : boxes) {
    EXPECT_LT(std::abs(b[1]), 0.1) << scene;
    EXPECT_EQ(b[2], 0.0) << scene;
  }
}

}  // namespace
