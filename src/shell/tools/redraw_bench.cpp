// Redraw benchmark: a model of many spheres redrawn in all four viewports of
// the quadrant layout (FRONT, TOP, RIGHT and the 3D view) through the object
// visitors, beside a reference timed in the same run: a bare Bresenham
// drawing as many six-pixel lines into a 640x480 byte buffer.
//
//   redraw_bench [spheres [segments [redraws [area]]]]     (10000 8 10 10)
//
// area is the FRONT, TOP and RIGHT views' AREA: below about 7 they show
// part of the model, and the spheres they miss draw nothing there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/layers.h"
#include "model/primitive.h"
#include "platform/graphics.h"
#include "shell/tools/bench_setup.h"

namespace {

void open_screen() { open_bench_screen(9, 2); }

void set_up_views(double area) {
  set_up_bench_views(VEC3{6, 5, -14}, 6);
  const int types[4] = {VIEW_FRONT, VIEW_TOP, VIEW_RIGHT, VIEW_3D};
  for (int i = 0; i < 4; ++i) {
    set_view_type(viewport_slots[i], types[i]);
    if (types[i] != VIEW_3D) set_area(viewport_slots[i], area);
  }
  current_view = viewport_slots[0];
  active_viewport = 1;
}

// The reference: `count` lines of six pixels (dx 5, dy 0 to 5 by turns) at
// positions spread over the buffer, each walked by the textbook Bresenham.
// Returns a checksum so that the work cannot be left out.
unsigned bare_lines(long count, std::vector<unsigned char>& buffer) {
  const int width = 640, height = 480;
  unsigned seed = 7;
  for (long n = 0; n < count; ++n) {
    seed = seed * 1103515245u + 12345u;
    const int x1 = static_cast<int>((seed >> 8) % (width - 6));
    const int y1 = static_cast<int>((seed >> 4) % (height - 6));
    const int x2 = x1 + 5, y2 = y1 + static_cast<int>(n % 6);
    const int dx = x2 - x1, dy = y2 - y1;
    int err = dx - dy, x = x1, y = y1;
    const unsigned char colour = static_cast<unsigned char>(n & 15);
    for (;;) {
      buffer[static_cast<size_t>(y) * width + x] = colour;
      if (x == x2 && y == y2) break;
      const int e2 = 2 * err;
      if (e2 > -dy) {
        err -= dy;
        ++x;
      }
      if (e2 < dx) {
        err += dx;
        ++y;
      }
    }
  }
  return picture_checksum(buffer);
}

}  // namespace

int main(int argc, char** argv) {
  const int spheres = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int segments = argc > 2 ? std::atoi(argv[2]) : 8;
  const int redraws = argc > 3 ? std::atoi(argv[3]) : 10;
  const double area = argc > 4 ? std::atof(argv[4]) : 10.0;
  if (spheres < 1 || segments < 1 || segments > PRIMITIVE_MAX_SEGMENTS || redraws < 1 || !(area > 0.0)) {
    std::fprintf(stderr, "usage: redraw_bench [spheres [segments [redraws [area]]]]\n");
    return 2;
  }
  open_screen();
  screen_settings.VIEWPORT_BKCOLOR = 0;
  for (FILE*& f : zoom_files) f = std::tmpfile();
  clear_scene();
  append_layer();
  set_up_views(area);

  // Spheres in a cube of side 12.8 about the origin (a fixed sequence).
  unsigned seed = 1;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 16001) / 1000.0 - 8.0;
  };
  for (int i = 0; i < spheres; ++i) {
    PRIMITIVE_RECORD r{};
    r.kind = PRIM_SPHERE;
    r.position = VEC3{next() * 0.8, next() * 0.8, next() * 0.8};
    r.scale = VEC3{1, 1, 1};
    r.radius1 = 0.5 + (i % 5) * 0.2;
    r.segments = segments;
    create_primitive_node(r);
  }
  // A sphere's grid of N x N quads draws 2N^2 + 2N lines.
  const long per_view = static_cast<long>(spheres) * (2L * segments * segments + 2L * segments);
  const long segments_per_redraw = 4 * per_view;

  // The best of the runs of each: the machine may be busy with other work.
  redraw_all_viewports();  // warm-up
  double redraw_ms = 1e300, bare_ms = 1e300;
  std::vector<unsigned char> buffer(640 * 480, 0);
  unsigned sum = 0;
  for (int r = 0; r < redraws; ++r) {
    const double t0 = now_ms();
    redraw_all_viewports();
    const double t1 = now_ms();
    sum += bare_lines(segments_per_redraw, buffer);
    const double t2 = now_ms();
    redraw_ms = std::min(redraw_ms, t1 - t0);
    bare_ms = std::min(bare_ms, t2 - t1);
  }

  std::printf("model: %d spheres of %d segments, 4 viewports (FRONT, TOP, RIGHT at AREA %g, 3D), best of %d\n",
              spheres, segments, area, redraws);
  std::printf("  line segments per full redraw: %ld\n", segments_per_redraw);
  std::printf("  full redraw:           %8.1f ms\n", redraw_ms);
  std::printf("  bare six-pixel lines:  %8.1f ms (same count, 640x480 bytes; checksum %08x)\n",
              bare_ms, sum);
  std::printf("  ratio:                 %8.2f x\n", redraw_ms / bare_ms);
  clear_scene();
  for (FILE*& f : zoom_files) {
    std::fclose(f);
    f = nullptr;
  }
  closegraph();
  return 0;
}
