// The cursor figures and rubber bands are XOR drawings: erasing one leaves
// the screen exactly as it was before it was drawn.
#include "shell/cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_screen.h"
#include "model/layers.h"
#include "platform/graphics.h"
#include "shell/input_reader.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "shell/viewport.h"

namespace {

using headless_screen::kNoInput;
using headless_screen::run_child;
using headless_screen::screen_copy;

// Every colour under the figures, so that a wrong write mode shows.
void fill_noise() {
  for (int y = 0; y <= getmaxy(); ++y)
    for (int x = 0; x <= getmaxx(); ++x)
      putpixel(x, y, (x * 7 + y * 13) % (getmaxcolor() + 1));
}

void set_up_view(int type) {
  current_view = Graph_Win();
  set_screen_rect(current_view, 20, 30, 500, 400);
  set_area(current_view, 10.0);
  if (type == VIEW_3D) {
    current_view.UP = VEC3{0, 1, 0};
    set_fov(current_view, 45);
    set_camera(current_view, VEC3{0, 4, -10}, VEC3{0, 0, 0});
  }
  set_view_type(current_view, type);
}

// The screen below the status strip (the status line is repainted, not
// XOR-drawn, by the drawing pass).
std::vector<unsigned char> below_status(const std::vector<unsigned char> &s) {
  const int w = graphics_width();
  return std::vector<unsigned char>(
      s.begin() + static_cast<long>(line_height + 1) * w, s.end());
}

void erased_figures_leave_the_screen() {
  clear_scene();
  append_layer();
  screen_settings.screen_centre_x = screen_settings.screen_maxx / 2;
  struct Case {
    const char *name;
    int view;
    int in_view;
    int shape, type;
    int band; // 0 none, 1 LINE, 2 RECT, 3 object drag (move)
    int ortho;
    int x, y;
  };
  const Case cases[] = {
      {"full crosshair", VIEW_FRONT, 1, CURSOR_CROSSHAIR, 0, 0, 0, 250, 200},
      {"small cross", VIEW_FRONT, 1, CURSOR_CROSSHAIR, 1, 0, 0, 250, 200},
      {"pick box", VIEW_FRONT, 1, CURSOR_PICKBOX, 0, 0, 0, 250, 200},
      {"pick box at the edge", VIEW_FRONT, 1, CURSOR_PICKBOX, 0, 0, 0, 21, 31},
      {"small cross at the edge", VIEW_TOP, 1, CURSOR_CROSSHAIR, 1, 0, 0, 498,
       398},
      {"line band", VIEW_FRONT, 1, CURSOR_CROSSHAIR, 0, 1, 0, 400, 120},
      {"line band with ortho", VIEW_TOP, 1, CURSOR_CROSSHAIR, 0, 1, 1, 400,
       120},
      {"rect band", VIEW_FRONT, 1, CURSOR_CROSSHAIR, 1, 2, 0, 100, 350},
      {"object drag", VIEW_RIGHT, 1, CURSOR_CROSSHAIR, 0, 3, 1, 300, 300},
      {"3D view", VIEW_3D, 1, CURSOR_CROSSHAIR, 0, 1, 0, 260, 210},
      {"arrow", VIEW_FRONT, 0, CURSOR_CROSSHAIR, 0, 0, 0, 560, 200},
      {"arrow at the screen edge", VIEW_FRONT, 0, CURSOR_CROSSHAIR, 0, 0, 0,
       635, 470},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    set_up_view(c.view);
    fill_noise();
    reset_input_options();
    if (c.band == 1)
      set_rubber_band(VEC3{1, 1, 1}, "LINE", nullptr);
    if (c.band == 2)
      set_rubber_band(VEC3{-2, 3, 0}, "RECT", nullptr);
    if (c.band == 3)
      set_rubber_band(VEC3{0, 0, 0}, "OBJECT", "MOVE");
    ortho_mode = c.ortho;
    cursor_shape = c.shape;
    crosshair_type = c.type;
    crosshair_size = 10;
    crosshair_color = 15;
    cursor_in_view = c.in_view;

    const std::vector<unsigned char> before = screen_copy();
    draw_cursor(c.x, c.y, 1);
    const std::vector<unsigned char> drawn = screen_copy();
    EXPECT_NE(below_status(drawn), below_status(before)) << "nothing was drawn";
    draw_cursor(c.x, c.y, 0);
    EXPECT_EQ(below_status(screen_copy()), below_status(before));
  }
  ortho_mode = 0;
  reset_input_options();
}

void status_line_read_out() {
  clear_scene();
  append_layer();
  screen_settings.screen_centre_x = screen_settings.screen_maxx / 2;
  set_up_view(VIEW_FRONT);
  // 1e300 prints as over 300 digits: the read-out is cut, not overrun.
  input_point = VEC3{1e300, -1e300, 2};
  displacement = VEC3{1, 2, 3};
  cursor_readout.distance = 5;
  cursor_readout.angle = 30;
  cursor_readout.depth = -1;
  struct Case {
    int band;
    int mode;
    const char *starts;
  };
  const Case cases[] = {
      {0, 2, "1000000000"}, // without a band always absolute
      {1, 1, "1000000000"},
      {1, 2, "@1.0000,2.0000,3.0000"},
      {1, 3, "@5.0000<30.00,-1.0000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.starts);
    reset_input_options();
    if (c.band)
      set_rubber_band(VEC3{}, "LINE", nullptr);
    coords_mode = c.mode;
    draw_status_line();
    EXPECT_EQ(std::string(status_text).rfind(c.starts, 0), 0u) << status_text;
    EXPECT_LE(textwidth(status_text) + screen_settings.screen_centre_x - 100,
              screen_settings.side_menu_x);
    EXPECT_EQ(coords_mode, c.mode);
  }
  coords_mode = 1;
  reset_input_options();
}

class Cursor : public headless_screen::ScreenTest {};

TEST_F(Cursor, ErasedFiguresLeaveTheScreenAsItWas) {
  EXPECT_CHILD_PASSES(kNoInput, erased_figures_leave_the_screen);
}

TEST_F(Cursor, StatusLineShowsTheReadOutOfTheCoordinateMode) {
  EXPECT_CHILD_PASSES(kNoInput, status_line_read_out);
}

} // namespace
