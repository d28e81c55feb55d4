// The cursor, the pick box and the rubber bands are drawn in XOR and taken
// back by drawing them again: after a whole run of typed points and picks no
// mark of them may stay on the screen. Each flow's screen is compared pixel
// for pixel with the screen REDRAWALL draws right after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvx_harness.h"
#include "modelling/saved_objects.h"
#include "model/layers.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "platform/png_file.h"
#include "script_steps.h"
#include "shell/coordinates.h"
#include "shell/layouts.h"
#include "shell/viewport.h"

namespace {

using script_steps::answer;

std::string command(const std::string& name) { return answer("Command: ", name); }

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

// Blips are meant to stay until a redraw; the flows below run without them
// so that only the cursor's figures could be left.
int start_blips = 0;

// Four quadrants, TOP, FRONT, RIGHT and the 3D view, FRONT current, no grid;
// or the FRONT view alone (area 10, no axes).
void write_start_file(const std::string& program_dir, bool single) {
  clear_scene();
  ASSERT_EQ(append_layer(), 1);
  if (single) {
    saved_objects::set_start_views(VIEW_FRONT, 0);
  } else {
    saved_objects::set_quadrant_views(VEC3{10, 8, -14}, VEC3{0, 0, 0}, 12.0);
    active_viewport = 2;
    current_view = viewport_slots[1];
  }
  // With one view nothing is redrawn after a creation or a deselection, so
  // that a band or a box left on the screen stays there to be seen.
  regen_after_create = single ? 0 : 1;
  blips_mode = start_blips;
  const std::string path = host_path_to_dos((program_dir + "/WORK/CUR.KVX").c_str());
  ASSERT_EQ(save_work_file(path.c_str()), 1) << path;
  clear_scene();
  regen_after_create = 0;
  blips_mode = 1;
}

struct Difference {
  int count = -1;
  std::string first;  // the box round the differing pixels, or the read error
  int minx = 9999, miny = 9999, maxx = -1, maxy = -1;
  std::string transcript;  // of the run
};

// Pixels of the viewports (not the status line, the side menu or the command
// area, which REDRAWALL changes by its own text) that differ.
Difference viewport_difference(const std::string& a, const std::string& b) {
  int wa = 0, ha = 0, wb = 0, hb = 0;
  std::vector<unsigned char> pa, pb;
  std::string error;
  Difference d;
  if (!png_read_rgb(a, wa, ha, pa, &error) || !png_read_rgb(b, wb, hb, pb, &error)) {
    d.first = error;
    return d;
  }
  if (wa != wb || ha != hb || wa < 640 || ha < 480) return d;
  d.count = 0;
  for (int y = 20; y < 425; ++y)
    for (int x = 0; x < 545; ++x) {
      const size_t i = (static_cast<size_t>(y) * wa + x) * 3;
      if (pa[i] == pb[i] && pa[i + 1] == pb[i + 1] && pa[i + 2] == pb[i + 2]) continue;
      ++d.count;
      if (x < d.minx) d.minx = x;
      if (y < d.miny) d.miny = y;
      if (x > d.maxx) d.maxx = x;
      if (y > d.maxy) d.maxy = y;
    }
  if (d.count)
    d.first = std::to_string(d.minx) + "," + std::to_string(d.miny) + " .. " + std::to_string(d.maxx) + "," +
              std::to_string(d.maxy);
  return d;
}

// Both shots are taken with the mouse parked at the same place below the
// views, so the cursor's own figure (if any) stands alike in each.
const char* const PARK = "move 300 470\nsleep 50\n";

std::string shots_around_redraw(const std::string& name) {
  return std::string("wait Command: \n") + PARK + "shot " + name + "-before.png\n" + "type REDRAWALL\nkey Enter\n" +
         "wait Command: \n" + PARK + "shot " + name + "-after.png\n";
}

Difference run_flow(const std::string& name, const std::string& flow, bool single) {
  const std::string dir = make_program_dir("cursor_leftovers_" + name);
  write_start_file(dir, single);
  // The mouse rests in the FRONT view, so the cursor is on the screen while
  // the flow draws, redraws and picks under it.
  const std::string s = "move 60 60\nsleep 50\n" + flow + shots_around_redraw(name) +
                        "type EXIT\nkey Enter\nwait Save changes to <CUR>?\ntype N\nkey Enter\n";
  KvxRun run = run_kvx(dir, s, {"CUR.KVX"}, 90);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  Difference d = viewport_difference(dir + "/" + name + "-before.png", dir + "/" + name + "-after.png");
  d.first += " (see " + dir + ")";
  d.transcript = run.transcript;
  return d;
}

// Creations redraw every view and so would wipe what an earlier step left:
// each flow ends at a selection that finds nothing, with the pick box drawn
// and taken back over the unchanged screen.
const char* const EMPTY_PICK =
    "wait Command: \ntype MOVE\nkey Enter\nwait Select Objects> \ntype -1,5.5,0\nkey Enter\n"
    "wait Found: 0\nmove 70 70\nsleep 30\nmove 60 60\nsleep 30\nkey Ctrl-C\n";

// `shown` must stand in the transcript, so that the flow did what it is for.
void expect_no_leftovers(const std::string& name, const std::string& flow, const std::string& shown,
                         bool single = false, bool end_at_empty_pick = true) {
  const Difference d = run_flow(name, end_at_empty_pick ? flow + EMPTY_PICK : flow, single);
  EXPECT_EQ(d.count, 0) << name << ": marks left at " << d.first;
  EXPECT_NE(d.transcript.find(shown), std::string::npos) << d.transcript;
}

// The comparison sees a mark as small as a blip: with BLIPS on, the typed
// pick leaves its cross (and only that) until REDRAWALL.
TEST(CursorLeftovers, BlipOfAPickStaysUntilRedraw) {
  std::string s = command("MOVE");
  s += answer("Select Objects> ", "-4,-4,0");
  s += "wait Found: 0\nkey Ctrl-C\n";
  start_blips = 1;
  const Difference d = run_flow("blip", s, true);
  start_blips = 0;
  EXPECT_GT(d.count, 0) << d.first;
  EXPECT_LE(d.maxx - d.minx, 6) << d.first;
  EXPECT_LE(d.maxy - d.miny, 6) << d.first;
}

// Polylines by typed points turned into surfaces, EXTRUDE chosen in the
// surface chooser over the viewports.
TEST(CursorLeftovers, SurfaceCommandsFlow) {
  std::string s;
  s += polyline({"-5,-4,0", "-3,-4,0", "-3,-2,0"});
  s += command("COMPLEX");
  s += "sleep 100\nclick 220 230\n";
  s += pick("EXTRUDE> Select polyline to convert: ", "-4,-4,0");
  s += answer("EXTRUDE> Set point #1: ", "0,0,0");
  s += answer("EXTRUDE> Set point #2: ", "0,0,4");
  s += polyline({"2,-2,0", "3,0,0", "2,2,0"});
  s += command("REVOLUTION");
  s += pick("REVOLUTION> Select polyline to convert: ", "2.5,-1,0");
  s += answer("REVOLUTION> Set point #1: ", "0,-2,0");
  s += answer("REVOLUTION> Set point #2: ", "0,2,0");
  s += polyline({"-5,3,0", "-2,3,0", "-2,5,0"});
  s += command("THICKEN");
  s += pick("THICKEN> Select a polyline: ", "-3,3,0");
  s += answer("THICKEN> Set starting Thickness value<1>: ", "0.5");
  s += answer("THICKEN> Set ending Thickness value<0.5>: ", "");
  s += answer("THICKEN> Number of Segments <8>: ", "0");
  s += answer("Must be greater than ZERO.\\nTHICKEN> Number of Segments <8>: ", "6");
  s += polyline({"4,4,0", "5,4,0"});
  s += polyline({"5,4,0", "5,5,0"});
  s += command("JOIN");
  s += pick("JOIN> Select polyline #1: ", "4.5,4,0");
  s += pick("JOIN> Select polyline #2: ", "4.5,4,0");
  s += pick("Must select a different polyline JOIN> Select polyline #2: ", "5,4.5,0");
  expect_no_leftovers("surfaces", s, "Must select a different polyline");
}

// Points and picks by the mouse, with the current view changed by clicks.
TEST(CursorLeftovers, ClickedPointsAndViewSwitches) {
  std::string s;
  s += command("POLYLINE");
  s += "wait POLYLINE> From: \nclick 94 153\nwait to: \nclick 111 153\nwait to: \nclick 111 136\n";
  s += "wait to: \nkey Ctrl-C\nwait *cancel* \n";
  s += "wait Command: \nclick 400 100\nsleep 50\nmove 420 120\nsleep 50\nclick 60 60\nsleep 50\n";
  s += "type EXTRUDE\nkey Enter\n";
  s += "wait Select Objects> \nmove 90 140\nsleep 30\nclick 103 153\n";
  s += "wait EXTRUDE> Set point #1: \nmove 120 100\nsleep 30\nclick 137 119\n";
  s += "wait EXTRUDE> Set point #2: \nmove 150 100\nsleep 30\nclick 400 100\nsleep 50\nmove 410 90\nsleep 30\nclick 420 90\n";
  s += "sleep 50\nmove 60 60\nsleep 50\nkey Ctrl-C\n";
  expect_no_leftovers("clicks", s, "EXTRUDE> Set point #2: \nCommand: ");
}

// The object drag of MOVE, drawn and taken back at every mouse position, and
// cancelled while the mouse still moves.
TEST(CursorLeftovers, MoveDragPreview) {
  std::string s;
  s += polyline({"-5,-4,0", "-3,-4,0", "-3,-2,0"});
  s += polyline({"2,-4,0", "4,-3,0", "3,-6,0"});
  s += command("MOVE");
  s += answer("Select Objects> ", "-4,-4,0");
  s += answer("Select Objects> ", "3,-3.5,0");
  s += answer("Select Objects> ", "E");
  s += answer("MOVE> Set Base point: ", "0,0,0");
  s += "wait MOVE> Set Offset point: \n";
  for (int i = 0; i < 12; ++i) s += "move " + std::to_string(200 + 17 * i) + " " + std::to_string(150 + 9 * i) + "\n";
  s += "sleep 50\nmove 330 260\nsleep 50\nmove 340 270\nkey Ctrl-C\n";
  // The selection stays after the cancel: the flow ends at the drag.
  expect_no_leftovers("drag", s, "Status <Found: 1, Total: 2>", true, false);
}

// A selection window: the rectangle band follows the mouse, the pick box
// comes back after it, and a second window is cancelled half way.
TEST(CursorLeftovers, WindowSelection) {
  std::string s;
  s += polyline({"-5,-4,0", "-3,-4,0", "-3,-2,0"});
  s += command("MOVE");
  s += answer("Select Objects> ", "W");
  s += "wait Upper/Left corner <Cancel>: \nmove 80 200\nsleep 30\nclick 100 210\n";
  s += "wait Lower/Right corner <Cancle>: \nmove 150 250\nsleep 30\nmove 200 300\nsleep 30\nclick 240 330\n";
  s += answer("Select Objects> ", "W");
  s += "wait Upper/Left corner <Cancel>: \nclick 300 100\n";
  s += "wait Lower/Right corner <Cancle>: \nmove 350 150\nsleep 30\nmove 380 180\nsleep 30\nkey Ctrl-C\n";
  expect_no_leftovers("window", s, "Status <Found: 1, Total: 1>", true);
}

// Transparent zooms while the line band of POLYLINE follows the mouse.
TEST(CursorLeftovers, TransparentZoomDuringBand) {
  std::string s = command("POLYLINE");
  s += answer("POLYLINE> From: ", "-2,-2,0");
  s += "wait to: \nmove 150 150\nsleep 30\nmove 170 160\nsleep 30\nkey Ctrl-W\nsleep 50\n";
  s += "click 100 100\nsleep 50\nmove 200 200\nsleep 30\nclick 400 350\nsleep 50\n";
  s += "move 180 170\nsleep 30\nkey Ctrl-Z\nsleep 50\nmove 190 180\nsleep 30\nmove 60 60\nsleep 30\n";
  s += "key Ctrl-C\n";
  expect_no_leftovers("zoom", s, "ZOOMIN>> Lower/Right Corner: \nPOLYLINE> <Undo> to: \nUnzooming...", true);
}

// Copies are not selected: after DESELECT the copies of COPY, ARRAY and
// PARRAY are drawn solid like everything else, as REDRAWALL draws them.
TEST(CursorLeftovers, CopiesShowUnselected) {
  std::string s;
  s += polyline({"-5,0,0", "-3,0,0", "-3,2,0"});
  s += polyline({"1,-4,0", "3,-4,0"});
  const std::string select_a = answer("Select Objects> ", "-4,0,0") + answer("Select Objects> ", "E");
  s += command("COPY") + select_a;
  s += answer("COPY> Set Base point: ", "0,0,0");
  s += answer("COPY> Set Copy point: ", "0,3,0");
  s += command("DESELECT");
  s += command("ARRAY") + select_a;
  s += answer("ARRAY> Set Array type <Polar/Rectangular/Scale>: ", "R");
  s += answer("ARRAY> Set Number of Copies: ", "2");
  s += answer("ARRAY> Set Base point: ", "0,0,0");
  s += answer("ARRAY> Set Offset point: ", "0,-2,0");
  s += command("DESELECT");
  s += command("PARRAY") + pick("PARRAY> Select polyline: ", "2,-4,0");
  s += answer("PARRAY> Select Objects\\nSelect Objects> ", "-4,0,0") + answer("Select Objects> ", "E");
  s += answer("PARRAY> Set Number of Copies: ", "2");
  s += command("DESELECT");
  expect_no_leftovers("copies", s, "PARRAY> Set Number of Copies: ", true);
}

// EXPLODE of a plain polyline makes nothing, so the polyline stays instead
// of leaving its dotted ghost on the screen; DESELECT then draws it solid.
TEST(CursorLeftovers, ExplodedPlainPolylineStays) {
  std::string s = polyline({"-5,0,0", "-3,0,0", "-3,2,0"});
  s += command("EXPLODE");
  s += answer("Select Objects> ", "-4,0,0") + answer("Select Objects> ", "E");
  s += answer("EXPLODE> Erase orignal Objects <Yes,No>? (Y): ", "");
  s += command("DESELECT");
  expect_no_leftovers("explode", s, "Erase orignal Objects", true);
}

}  // namespace
