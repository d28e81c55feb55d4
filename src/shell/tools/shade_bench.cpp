// Shading benchmark: about a million triangles of tessellated spheres shaded
// (as SHADE does, shade type 0) into one viewport of a 640x480 screen at 256
// colours, in the FRONT view and in the 3D view, beside a reference timed in
// the same run: a bare fill of the same triangles, projected beforehand, into
// a 640x480 byte buffer with a float depth test. The reference does the
// pixel work of the picture (every triangle's cells filled and tested) and
// nothing else, so the ratio is what the renderer spends beyond it.
//
//   shade_bench [--cpus LIST] [--helpers N] [spheres [segments [runs [front|3d]]]]
//   (1954 16 3, both views: 1,000,448 triangles)
//
// --cpus runs it on the CPUs of LIST only ("0-2", as taskset takes them);
// --helpers sets the helper threads in place of the count SHADE takes from
// the CPUs it may run on. Both are printed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/face.h"
#include "model/layers.h"
#include "model/visitors.h"
#include "platform/cpus.h"
#include "platform/graphics.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/shade.h"
#include "shell/tools/bench_setup.h"

extern int shade_type;

namespace {

void open_screen() {
  open_bench_screen(6, 0);  // IBM8514: 640x480, 256 colours
  screen_settings.cell_width = 8;
  screen_settings.cell_height = 16;
}

// One viewport over the drawing area.
void set_up_views() { set_up_bench_views(VEC3{6, 5, -24}, 1); }

struct Tri {
  VEC3 p[3];
};

// The shading as cmd_shade runs it once the options are chosen.
void shade_once() {
  init_shade_buffers();
  visit_mode = VISIT_SHADE;
  redraw_viewport();
  visit_mode = VISIT_DRAW;
  free_shade_buffers();
  flush_progress();  // the next message would show the marks still held
}

struct ScreenTri {
  int x[3], y[3];
  float depth;
};

// The reference: each triangle's rows between its top and bottom corner,
// the span between its two edges on each row, filled where nearer.
unsigned bare_fill(const std::vector<ScreenTri>& tris, int xmin, int ymin, int xmax, int ymax,
                   std::vector<unsigned char>& pixels, std::vector<float>& depth) {
  const int width = 640;
  std::fill(depth.begin(), depth.end(), 99999.0f);
  unsigned char colour = 0;
  for (const ScreenTri& t : tris) {
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return t.y[a] < t.y[b]; });
    const int x0 = t.x[order[0]], y0 = t.y[order[0]];
    const int x1 = t.x[order[1]], y1 = t.y[order[1]];
    const int x2 = t.x[order[2]], y2 = t.y[order[2]];
    colour = static_cast<unsigned char>(colour + 1);
    for (int y = std::max(y0, ymin); y <= std::min(y2, ymax); ++y) {
      // x on the long edge (0-2) and on the short edge (0-1 or 1-2).
      const double xa = y2 == y0 ? x0 : x0 + (x2 - x0) * double(y - y0) / (y2 - y0);
      double xb;
      if (y < y1)
        xb = x0 + (x1 - x0) * double(y - y0) / (y1 - y0);
      else
        xb = y2 == y1 ? x1 : x1 + (x2 - x1) * double(y - y1) / (y2 - y1);
      int l = static_cast<int>(std::min(xa, xb)), r = static_cast<int>(std::max(xa, xb));
      l = std::max(l, xmin);
      r = std::min(r, xmax);
      unsigned char* row = pixels.data() + static_cast<size_t>(y) * width;
      float* d = depth.data() + static_cast<size_t>(y) * width;
      for (int x = l; x <= r; ++x)
        if (t.depth < d[x]) {
          d[x] = t.depth;
          row[x] = colour;
        }
    }
  }
  return picture_checksum(pixels);
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: shade_bench [--cpus LIST] [--helpers N] [spheres [segments [runs [front|3d]]]]\n";
  std::vector<const char*> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cpus") == 0 && i + 1 < argc) {
      if (restrict_to_cpus(argv[++i]) != 0) {
        std::fprintf(stderr, "shade_bench: cannot run on CPUs %s\n", argv[i]);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--helpers") == 0 && i + 1 < argc) {
      shade_thread_limit = std::atoi(argv[++i]);
      if (shade_thread_limit < 1) {
        std::fprintf(stderr, "%s", usage);
        return 2;
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  const size_t given = args.size();
  const int spheres = given > 0 ? std::atoi(args[0]) : 1954;
  const int segments = given > 1 ? std::atoi(args[1]) : 16;
  const int runs = given > 2 ? std::atoi(args[2]) : 3;
  const char* only = given > 3 ? args[3] : "";
  const bool front = std::strcmp(only, "3d") != 0, three_d = std::strcmp(only, "front") != 0;
  if (given > 4 || spheres < 1 || segments < 2 || segments > 512 || runs < 1 || (*only && front == three_d)) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  open_screen();
  screen_settings.VIEWPORT_BKCOLOR = 0;
  init_message_area();
  for (FILE*& f : zoom_files) f = std::tmpfile();
  clear_scene();
  append_layer();
  layer_table[0].color = 2;
  set_up_views();
  shade_type = 0;

  // The spheres' grids as triangles, two a quad, in a fixed sequence of
  // places within the view.
  std::vector<Tri> tris;
  unsigned seed = 1;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 16001) / 1000.0 - 8.0;
  };
  const double pi = 3.141592653589793;
  for (int s = 0; s < spheres; ++s) {
    const VEC3 c{next(), next() * 0.8, next()};
    const double r = 0.3 + (s % 5) * 0.15;
    auto q = [&](int i, int j) {
      const double a = i * 2 * pi / segments, b = -pi / 2 + j * pi / segments;
      return VEC3{c.x + r * std::cos(b) * std::cos(a), c.y + r * std::sin(b), c.z + r * std::cos(b) * std::sin(a)};
    };
    for (int i = 0; i < segments; ++i)
      for (int j = 0; j < segments; ++j) {
        const VEC3 p00 = q(i, j), p10 = q(i + 1, j), p11 = q(i + 1, j + 1), p01 = q(i, j + 1);
        tris.push_back(Tri{{p00, p10, p11}});
        tris.push_back(Tri{{p11, p01, p00}});
      }
  }
  for (const Tri& t : tris) create_triangle_node(TRIANGLE_RECORD{t.p[0], t.p[1], t.p[2]});

  std::printf("model: %zu triangles (%d spheres of %d segments), one viewport of 640x480 at 256 colours, "
              "shade type 0, best of %d runs\n",
              tris.size(), spheres, segments, runs);
  std::printf("CPUs the process may run on: %d; SHADE's helper threads: %d%s\n", usable_cpu_count(),
              shade_helpers_wanted(), shade_thread_limit > 0 ? " (given)" : "");
  const int xmin = static_cast<int>(current_view.screen_xmin), xmax = static_cast<int>(current_view.screen_xmax);
  const int ymin = static_cast<int>(current_view.screen_ymin), ymax = static_cast<int>(current_view.screen_ymax);
  std::vector<unsigned char> pixels(640 * 480, 0);
  std::vector<float> depth(640 * 480);
  // The reference's triangles: FRONT-view pixels and depths (the 3D view's
  // perspective only changes where they land).
  std::vector<ScreenTri> screen_tris;
  screen_tris.reserve(tris.size());
  for (const Tri& t : tris) {
    ScreenTri st{};
    float d = 0;
    for (int k = 0; k < 3; ++k) {
      project_point(current_view, t.p[k]);
      st.x[k] = static_cast<int>(current_view.last_screen_x);
      st.y[k] = static_cast<int>(current_view.last_screen_y);
      d += static_cast<float>(t.p[k].z);
    }
    st.depth = d / 3;
    screen_tris.push_back(st);
  }
  for (int type : {VIEW_FRONT, VIEW_3D}) {
    if (!(type == VIEW_3D ? three_d : front)) continue;
    set_view_type(current_view, type);
    current_view.VIEW = type;
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
      const double t0 = now_ms();
      shade_once();
      best = std::min(best, now_ms() - t0);
    }
    double bare = 1e300;
    unsigned sum = 0;
    for (int r = 0; r < runs; ++r) {
      const double t0 = now_ms();
      sum += bare_fill(screen_tris, xmin, ymin, xmax, ymax, pixels, depth);
      bare = std::min(bare, now_ms() - t0);
    }
    std::printf("%s view:\n", type == VIEW_3D ? "3D" : "FRONT");
    std::printf("  SHADE:               %8.1f ms  (%.1f M triangles per second)\n", best,
                tris.size() / best / 1000.0);
    std::printf("  bare triangle fill:  %8.1f ms  (checksum %08x)\n", bare, sum);
    std::printf("  ratio:               %8.2f x\n", best / bare);
  }
  clear_scene();
  for (FILE*& f : zoom_files) {
    std::fclose(f);
    f = nullptr;
  }
  closegraph();
  return 0;
}
