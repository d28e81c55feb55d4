// Redraw benchmark: draws a scene of many line segments in all four
// viewports of the quadrant layout (FRONT, TOP, RIGHT and the 3D view) and
// prints line segments per second and milliseconds per full redraw.
//
//   redraw_bench [lines [redraws [spheres]]]
//
// First a few thousand synthetic world lines through move_to / line_to; then,
// when spheres > 0, a model of that many spheres redrawn through the object
// visitors (redraw_all_viewports).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/layers.h"
#include "model/primitive.h"
#include "platform/graphics.h"
#include "shell/layouts.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"

namespace {

struct Segment {
  VEC3 a, b;
};

double now_ms() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double, std::milli>(clock::now().time_since_epoch()).count();
}

void open_screen() {
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  screen_settings.screen_maxx = getmaxx();
  screen_settings.screen_maxy = getmaxy();
  screen_settings.side_menu_x = getmaxx() - 88;
  line_height = 16;
  command_area_top = getmaxy() - 3 * 16;
}

void set_up_views() {
  current_view = Graph_Win();
  current_view.UP = VEC3{0, 1, 0};
  set_camera(current_view, VEC3{6, 5, -14}, VEC3{0, 0, 0});
  set_fov(current_view, 45);
  set_view_type(current_view, VIEW_FRONT);
  set_area(current_view, 10);
  active_viewport = 1;
  set_viewport_layout(6);
  const int types[4] = {VIEW_FRONT, VIEW_TOP, VIEW_RIGHT, VIEW_3D};
  for (int i = 0; i < 4; ++i) set_view_type(viewport_slots[i], types[i]);
  current_view = viewport_slots[0];
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int redraws = argc > 2 ? std::atoi(argv[2]) : 20;
  const int spheres = argc > 3 ? std::atoi(argv[3]) : 50;
  if (lines < 1 || redraws < 1 || spheres < 0) {
    std::fprintf(stderr, "usage: redraw_bench [lines [redraws [spheres]]]\n");
    return 2;
  }
  open_screen();
  screen_settings.VIEWPORT_BKCOLOR = 0;
  for (FILE*& f : zoom_files) f = std::tmpfile();
  clear_scene();
  append_layer();
  set_up_views();

  // Lines in a cube of side 16 about the origin (a fixed sequence).
  std::vector<Segment> scene(static_cast<size_t>(lines));
  unsigned seed = 1;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 16001) / 1000.0 - 8.0;
  };
  for (Segment& s : scene) s = Segment{{next(), next(), next()}, {next(), next(), next()}};

  const double start = now_ms();
  for (int r = 0; r < redraws; ++r) {
    for (int n = 4; n >= 1; --n) {
      current_view = viewport_slot(n);
      draw_view_background(current_view);
      setcolor(15);
      for (const Segment& s : scene) {
        move_to(current_view, s.a);
        line_to(current_view, s.b);
      }
    }
  }
  const double elapsed = now_ms() - start;
  const double segments = static_cast<double>(lines) * 4 * redraws;
  std::printf("synthetic lines: %d lines x 4 viewports x %d redraws\n", lines, redraws);
  std::printf("  %.0f line segments per second\n", segments / (elapsed / 1000.0));
  std::printf("  %.3f ms per full redraw (4 viewports)\n", elapsed / redraws);

  if (spheres > 0) {
    for (int i = 0; i < spheres; ++i) {
      PRIMITIVE_RECORD r{};
      r.kind = PRIM_SPHERE;
      r.position = VEC3{next() * 0.8, next() * 0.8, next() * 0.8};
      r.scale = VEC3{1, 1, 1};
      r.radius1 = 0.5 + (i % 5) * 0.2;
      r.segments = 16;
      create_primitive_node(r);
    }
    current_view = viewport_slot(1);
    active_viewport = 1;
    const double t0 = now_ms();
    for (int r = 0; r < redraws; ++r) redraw_all_viewports();
    const double t = now_ms() - t0;
    std::printf("model: %d spheres of 16 segments, redraw_all_viewports x %d\n", spheres,
                redraws);
    std::printf("  %.3f ms per full redraw (4 viewports)\n", t / redraws);
  }
  clear_scene();
  for (FILE*& f : zoom_files) {
    std::fclose(f);
    f = nullptr;
  }
  closegraph();
  return 0;
}
