#pragma once
// What the drawing benchmarks share: a clock, a screen opened as the program
// opens it, and a view of the model from in front.
#include <chrono>
#include <vector>

#include "platform/graphics.h"
#include "shell/layouts.h"
#include "shell/startup.h"
#include "shell/viewport.h"

inline double now_ms() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double, std::milli>(clock::now().time_since_epoch()).count();
}

inline void open_bench_screen(int driver, int mode) {
  initgraph(&driver, &mode, "");
  screen_settings.screen_maxx = getmaxx();
  screen_settings.screen_maxy = getmaxy();
  screen_settings.side_menu_x = getmaxx() - 88;
  line_height = 16;
  command_area_top = getmaxy() - 3 * 16;
}

// The FRONT view from `camera` (looking at the origin) in the given layout,
// laid out while the model is empty; viewport 1 active.
inline void set_up_bench_views(const VEC3& camera, int layout) {
  current_view = Graph_Win();
  current_view.UP = VEC3{0, 1, 0};
  set_camera(current_view, camera, VEC3{0, 0, 0});
  set_fov(current_view, 45);
  set_view_type(current_view, VIEW_FRONT);
  set_area(current_view, 10);
  active_viewport = 1;
  set_viewport_layout(layout);
}

// A checksum of a reference's picture, so that its work cannot be left out.
inline unsigned picture_checksum(const std::vector<unsigned char>& pixels) {
  unsigned sum = 0;
  for (unsigned char c : pixels) sum = sum * 31 + c;
  return sum;
}
