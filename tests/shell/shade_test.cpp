// The shade renderer on a 640x480 256-colour screen: the colour ramps, the
// fill and edges of a known quad on pixels, the depth test, clipping at the
// viewport and the camera plane; and SHADE typed in the real program.
#include "shell/shade.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../modelling/face_program.h"
#include "kvx_harness.h"
#include "support/cpu_masks.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/graphics.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "shell/object_drawing.h"

namespace {

constexpr int BACKGROUND = 3;

class Shade : public ::testing::Test {
 protected:
  void SetUp() override {
    static const std::string script = KVX_SCRATCH_DIR "/test_tmp/shade_empty.script";
    std::filesystem::create_directories(KVX_SCRATCH_DIR "/test_tmp");
    if (FILE* f = std::fopen(script.c_str(), "w")) std::fclose(f);
    setenv("KVX_SCRIPT", script.c_str(), 0);
    setenv("KVX_WATCHDOG", "0", 0);
    int driver = 6, mode = 0;  // 640x480, 256 colours
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    ASSERT_EQ(getmaxcolor(), 255);
    setfillstyle(1, BACKGROUND);
    bar(0, 0, getmaxx(), getmaxy());
    current_view = Graph_Win();
    set_screen_rect(current_view, 100, 50, 499, 349);
    current_view.UP = VEC3{0, 1, 0};
    set_view_type(current_view, VIEW_FRONT);
    set_area(current_view, 10.0);
    shade_type = 3;
    edge_color = 9;
    layer_draw_color = 4;
    ASSERT_EQ(init_shade_buffers(), 1);
  }
  void TearDown() override {
    free_shade_buffers();
    EXPECT_EQ(shading_active, 0);
    EXPECT_EQ(depth_buffer, nullptr);
    closegraph();
    shade_type = 2;
  }
  static int pixel_of(const VEC3& p, int dx = 0, int dy = 0) {
    project_point(current_view, p);
    return getpixel(static_cast<int>(current_view.last_screen_x) + dx,
                    static_cast<int>(current_view.last_screen_y) + dy);
  }
  static int count_colour(int colour) {
    int n = 0;
    const unsigned char* px = graphics_pixels();
    for (int i = 0; i < graphics_width() * graphics_height(); ++i) n += px[i] == colour;
    return n;
  }
};

TEST_F(Shade, ColourRampIndexes) {
  struct Case {
    VEC3 normal;
    int layer_colour, want;
  } cases[] = {
      {{0, 1, 0}, 4, 79},    // facing up: the brightest of ramp 4
      {{0, -1, 0}, 4, 64},   // facing down: the darkest
      {{1, 0, 0}, 4, 71},    // vertical: the middle
      {{0, 0, -1}, 4, 71},
      {{0, 1, 0}, 0, 255},   // colour 0 shades with ramp 15
      {{0, -1, 0}, 0, 240},
      {{0, 1, 0}, 37, 47},   // a colour above 15: ramp 37 / 16 = 2
  };
  for (const Case& c : cases)
    EXPECT_EQ(shade_color_index(c.normal, c.layer_colour), c.want)
        << c.normal.x << "," << c.normal.y << "," << c.normal.z << " on " << c.layer_colour;
}

TEST_F(Shade, KnownQuadIsFilledWithItsEdgesDrawn) {
  // Type 3: faces in the layer colour (4), edges in edge_color (9).
  EXPECT_EQ(shade_quad(VEC3{0, 0, 0}, VEC3{4, 0, 0}, VEC3{4, 2, 0}, VEC3{0, 2, 0}), 1);
  project_point(current_view, VEC3{0, 2, 0});
  const int x1 = static_cast<int>(current_view.last_screen_x), y1 = static_cast<int>(current_view.last_screen_y);
  project_point(current_view, VEC3{4, 0, 0});
  const int x2 = static_cast<int>(current_view.last_screen_x), y2 = static_cast<int>(current_view.last_screen_y);
  ASSERT_LT(x1 + 2, x2);
  ASSERT_LT(y1 + 2, y2);
  int wrong = 0;
  for (int y = y1 - 2; y <= y2 + 2; ++y)
    for (int x = x1 - 2; x <= x2 + 2; ++x) {
      const bool outside = x < x1 || x > x2 || y < y1 || y > y2;
      const bool edge = !outside && (x == x1 || x == x2 || y == y1 || y == y2);
      const int want = outside ? BACKGROUND : edge ? 9 : 4;
      if (getpixel(x, y) != want && ++wrong < 10)
        ADD_FAILURE() << "(" << x << "," << y << ") is " << getpixel(x, y) << ", not " << want;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(count_colour(4), (x2 - x1 - 1) * (y2 - y1 - 1));
}

TEST_F(Shade, TheNearerFacetWinsAndAnEqualDepthKeepsTheFirst) {
  // In the FRONT view the depth is z: a larger z is farther away.
  layer_draw_color = 4;
  shade_quad(VEC3{0, 0, 0}, VEC3{4, 0, 0}, VEC3{4, 4, 0}, VEC3{0, 4, 0});
  layer_draw_color = 5;  // same plane, same depth: loses
  shade_quad(VEC3{0, 0, 0}, VEC3{4, 0, 0}, VEC3{4, 4, 0}, VEC3{0, 4, 0});
  EXPECT_EQ(pixel_of(VEC3{2, 2, 0}), 4);
  layer_draw_color = 6;  // behind: loses
  shade_triangle(VEC3{1, 1, 3}, VEC3{3, 1, 3}, VEC3{2, 3, 3});
  EXPECT_EQ(pixel_of(VEC3{2, 2, 0}), 4);
  layer_draw_color = 7;  // in front: wins
  shade_triangle(VEC3{1, 1, -3}, VEC3{3, 1, -3}, VEC3{2, 3, -3});
  EXPECT_EQ(pixel_of(VEC3{2, 2, 0}), 7);
  EXPECT_EQ(pixel_of(VEC3{0.5, 3.5, 0}), 4) << "outside the triangle the first quad stays";
  EXPECT_EQ(count_colour(5) + count_colour(6), 0);
}

TEST_F(Shade, FacetBeyondTheFarDepthIsNeverDrawn) {
  shade_quad(VEC3{0, 0, 100000}, VEC3{4, 0, 100000}, VEC3{4, 4, 100000}, VEC3{0, 4, 100000});
  EXPECT_EQ(count_colour(4) + count_colour(9), 0);
  shade_quad(VEC3{0, 0, 99998}, VEC3{4, 0, 99998}, VEC3{4, 4, 99998}, VEC3{0, 4, 99998});
  EXPECT_GT(count_colour(4), 0);
}

TEST_F(Shade, ClippedToTheViewport) {
  // Far larger than the viewport (100..499 x 50..349): every pixel of the
  // viewport is the face or its clipped edge, nothing outside is touched.
  shade_quad(VEC3{-1000, -1000, 0}, VEC3{1000, -1000, 0}, VEC3{1000, 1000, 0}, VEC3{-1000, 1000, 0});
  EXPECT_EQ(getpixel(99, 200), BACKGROUND);
  EXPECT_EQ(getpixel(500, 200), BACKGROUND);
  EXPECT_EQ(getpixel(300, 49), BACKGROUND);
  EXPECT_EQ(getpixel(300, 350), BACKGROUND);
  EXPECT_EQ(getpixel(300, 200), 4);
  EXPECT_EQ(count_colour(4) + count_colour(9), 400 * 300);
}

// Each facet fills only its own spans: those of the facet before it on the
// same rows, whether that one lay inside the viewport or across its edges,
// are gone. The second facet is nearer, so a span of the first still held
// would take its colour.
TEST_F(Shade, AFacetFillsOnlyItsOwnSpans) {
  struct Case {
    const char* name;
    VEC3 first[4];
  } cases[] = {
      {"inside", {{-8, -5, 5}, {8, -5, 5}, {8, 5, 5}, {-8, 5, 5}}},
      {"across the edges", {{-40, -30, 5}, {40, -30, 5}, {40, 30, 5}, {-40, 30, 5}}},
  };
  for (const Case& c : cases)
    for (bool second_across : {false, true}) {
      setfillstyle(1, BACKGROUND);
      bar(0, 0, getmaxx(), getmaxy());
      ASSERT_EQ(init_shade_buffers(), 1);
      layer_draw_color = 4;
      shade_quad(c.first[0], c.first[1], c.first[2], c.first[3]);
      ASSERT_GT(count_colour(4), 0) << c.name;
      // On the same rows, right of the quad: a small triangle, or one that
      // leaves the viewport at its right edge.
      layer_draw_color = 5;
      const double tip = second_across ? 20 : 12;
      shade_triangle(VEC3{10, 0, 0}, VEC3{11, 0, 0}, VEC3{tip, 2, 0});
      int leftmost = getmaxx();
      for (int y = 0; y <= getmaxy(); ++y)
        for (int x = 0; x <= getmaxx(); ++x)
          if (getpixel(x, y) == 5) leftmost = std::min(leftmost, x);
      project_point(current_view, VEC3{10, 0, 0});
      EXPECT_GE(leftmost, static_cast<int>(current_view.last_screen_x))
          << c.name << (second_across ? ", then a triangle across the edge" : ", then a triangle inside");
      EXPECT_GT(count_colour(5), 0) << c.name;
    }
}

TEST_F(Shade, OrientationShadesIn256Colours) {
  shade_type = 0;
  shade_edges_edge_color = 0;  // edges in the layer colour
  // Facing the viewer in the FRONT view: a vertical facet, the middle shade.
  shade_quad(VEC3{0, 0, 0}, VEC3{4, 0, 0}, VEC3{4, 4, 0}, VEC3{0, 4, 0});
  EXPECT_EQ(pixel_of(VEC3{2, 2, 0}), 16 * 4 + 7);
  EXPECT_EQ(pixel_of(VEC3{0, 0, 0}, 1, 0), 4) << "edge in the layer colour";
  // Tilted toward UP: brighter. Its normal (0, 1, -1)/sqrt 2 gives
  // trunc(0.7071 * 7.5 + 7.75) = 13.
  shade_type = 1;  // edges in the face colour too
  shade_quad(VEC3{-6, -4, -1}, VEC3{-2, -4, -1}, VEC3{-2, -2, 1}, VEC3{-6, -2, 1});
  EXPECT_EQ(pixel_of(VEC3{-4, -3, 0}), 16 * 4 + 13);
  EXPECT_EQ(pixel_of(VEC3{-6, -4, -1}), 16 * 4 + 13);
}

TEST_F(Shade, ThreeDViewClipsAtTheCameraPlane) {
  set_camera(current_view, VEC3{0, 0, -10}, VEC3{0, 0, 0});
  set_fov(current_view, 45.0);
  set_view_type(current_view, VIEW_3D);
  // Wholly behind the camera: nothing.
  shade_quad(VEC3{-1, -1, -20}, VEC3{1, -1, -20}, VEC3{1, 1, -20}, VEC3{-1, 1, -20});
  EXPECT_EQ(count_colour(4) + count_colour(9), 0);
  // In front of the camera, facing it: around the middle of the view.
  shade_quad(VEC3{-1, -1, 5}, VEC3{1, -1, 5}, VEC3{1, 1, 5}, VEC3{-1, 1, 5});
  EXPECT_EQ(getpixel(static_cast<int>(current_view.centre_x), static_cast<int>(current_view.centre_y)), 4);
  const int front = count_colour(4) + count_colour(9);
  EXPECT_GT(front, 0);
  EXPECT_LT(front, 400 * 300 / 4);
  // Half behind: the part in front of the camera is drawn (reaching the
  // viewport's edge), inside the viewport only.
  layer_draw_color = 5;
  edge_color = 5;
  shade_quad(VEC3{-1, -1, -20}, VEC3{1, -1, -20}, VEC3{1, 1, 0}, VEC3{-1, 1, 0});
  const int near = count_colour(5);
  EXPECT_GT(near, 0);
  EXPECT_LE(near + count_colour(4) + count_colour(9), 400 * 300);
  EXPECT_EQ(getpixel(99, 200) + getpixel(500, 200) + getpixel(300, 49) + getpixel(300, 350), 4 * BACKGROUND);
}

// The working view over the test viewport, its camera at cam.
void set_test_view(int type, const VEC3& cam, double fov) {
  current_view = Graph_Win();
  set_screen_rect(current_view, 100, 50, 499, 349);
  current_view.UP = VEC3{0, 1, 0};
  set_camera(current_view, cam, VEC3{0, 0, 0});
  set_fov(current_view, fov);
  set_view_type(current_view, type);
  set_area(current_view, 10.0);
}

// The shading of facets inside the viewport worked out the plain way: each
// corner through project_point, the normal and depth of the facet, each
// edge walked pixel by pixel widening its row's span, each span filled from
// one right of its left end; a pixel is set where the facet is nearer.
class PlainShading {
 public:
  PlainShading()
      : width_(getmaxx() + 1),
        depth_(static_cast<size_t>(width_) * (getmaxy() + 1), 99999.0f),
        pixels_(graphics_pixels(), graphics_pixels() + depth_.size()) {}
  const std::vector<unsigned char>& pixels() const { return pixels_; }

  // Shade type 0 with the edges in the layer colour.
  void facet(const VEC3* corners, int n, int layer) {
    VEC3 v[4];
    std::copy(corners, corners + n, v);
    VEC3 a, b, normal;
    subtract_vec3(a, v[1], v[0]);
    subtract_vec3(b, v[2], v[0]);
    cross_vec3(normal, a, b);
    const bool three_d = current_view.VIEW == VIEW_3D;
    VEC3 to_camera;
    subtract_vec3(to_camera, current_view.CAM, v[0]);
    const bool turn = three_d ? view_dot(normal, to_camera) < 0 : false;
    if (turn) normal = VEC3{-normal.x, -normal.y, -normal.z};
    double len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (len < 1e-10) len = 1.0;
    normal = VEC3{normal.x / len, normal.y / len, normal.z / len};
    if (!three_d && view_dot(normal, current_view.depth_axis) < 0) normal = VEC3{-normal.x, -normal.y, -normal.z};
    const int face = shade_color_index(normal, layer);
    float depth = 0.0f;
    int x[4], y[4];
    for (int i = 0; i < n; ++i) {
      project_point(current_view, v[i]);
      if (three_d) {
        const VEC3 c = current_view.camera_space_point;
        ASSERT_GT(c.z, 0.0);
        depth += static_cast<float>(c.z);
        const double k = current_view.half_height_px * (640.0 / 480.0) / 1.3333333;
        x[i] = static_cast<int>(std::trunc(current_view.centre_x) - k * (c.x / c.z));
        y[i] = static_cast<int>(std::trunc(current_view.centre_y) + current_view.half_height_px * (c.y / c.z));
      } else {
        depth += static_cast<float>(-view_dot(v[i], current_view.depth_axis));
        x[i] = static_cast<int>(current_view.last_screen_x);
        y[i] = static_cast<int>(current_view.last_screen_y);
      }
    }
    depth /= static_cast<float>(n);
    std::map<int, std::pair<int, int>> spans;
    auto plot = [&](int px, int py, unsigned char colour) {
      auto found = spans.find(py);
      if (found == spans.end()) spans[py] = {px, px};
      else found->second = {std::min(found->second.first, px), std::max(found->second.second, px)};
      set(px, py, depth, colour);
    };
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      int px = x[i], py = y[i];
      const int dx = std::abs(x[j] - px), dy = std::abs(y[j] - py);
      const int sx = x[j] < px ? -1 : 1, sy = y[j] < py ? -1 : 1;
      int e = 0;
      if (dy < dx) {
        for (; px != x[j]; px += sx) {
          plot(px, py, static_cast<unsigned char>(layer));
          e += 2 * dy;
          if (e > dx) py += sy, e -= 2 * dx;
        }
      } else {
        for (; py != y[j]; py += sy) {
          plot(px, py, static_cast<unsigned char>(layer));
          e += 2 * dx;
          if (e > dy) px += sx, e -= 2 * dy;
        }
      }
    }
    for (const auto& [row, span] : spans)
      for (int px = span.first + 1; px <= span.second; ++px) set(px, row, depth, static_cast<unsigned char>(face));
  }

 private:
  void set(int x, int y, float depth, unsigned char colour) {
    const size_t at = static_cast<size_t>(y) * width_ + x;
    if (depth < depth_[at]) {
      depth_[at] = depth;
      pixels_[at] = colour;
    }
  }
  int width_;
  std::vector<float> depth_;
  std::vector<unsigned char> pixels_;
};

// Many small and middling facets, triangles and quads, overlapping at many
// depths and turned every way, inside the viewport: the shader's pixels are
// those of the plain walk, in a plane view, a rotated one and the 3D view.
TEST_F(Shade, FacetsInsideTheViewportTakeThePixelsOfThePlainWalk) {
  shade_type = 0;
  shade_edges_edge_color = 0;
  struct View {
    const char* name;
    int type, world;
  } views[] = {{"FRONT", VIEW_FRONT, 0}, {"WORLD TOP", VIEW_TOP, 1}, {"3D", VIEW_3D, 0}};
  for (const View& vw : views) {
    set_test_view(vw.type, VEC3{3, 4, -30}, 45.0);
    current_view.WORLD = vw.world;
    set_pitch(current_view, 30);
    set_heading(current_view, 20);
    setfillstyle(1, BACKGROUND);
    bar(0, 0, getmaxx(), getmaxy());
    ASSERT_EQ(init_shade_buffers(), 1);
    PlainShading plain;
    unsigned seed = 5;
    auto next = [&](double lo, double hi) {
      seed = seed * 1103515245u + 12345u;
      return lo + (hi - lo) * ((seed >> 8) % 10001) / 10000.0;
    };
    for (int f = 0; f < 3000; ++f) {
      const double size = f % 10 == 0 ? 2.0 : 0.3;
      const VEC3 c{next(-5, 5), next(-5, 5), next(-5, 5)};
      VEC3 v[4];
      for (VEC3& p : v) p = VEC3{c.x + next(-size, size), c.y + next(-size, size), c.z + next(-size, size)};
      const int n = f % 3 == 0 ? 4 : 3;
      layer_draw_color = 1 + f % 14;
      if (n == 4) shade_quad(v[0], v[1], v[2], v[3]);
      else shade_triangle(v[0], v[1], v[2]);
      plain.facet(v, n, layer_draw_color);
    }
    // The viewport (the progress marks go to the message area).
    int differ = 0, lit = 0;
    for (int y = 50; y <= 349; ++y)
      for (int x = 100; x <= 499; ++x) {
        const size_t at = static_cast<size_t>(y) * graphics_width() + x;
        differ += graphics_pixels()[at] != plain.pixels()[at];
        lit += graphics_pixels()[at] != BACKGROUND;
      }
    EXPECT_EQ(differ, 0) << vw.name;
    EXPECT_GT(lit, 20000) << vw.name;
  }
}

// The pixels' bounding box of one colour: x1, y1, x2, y2 (x1 > x2 when none).
struct Box {
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
};

Box box_of(int colour) {
  Box b;
  const unsigned char* px = graphics_pixels();
  for (int y = 0; y < graphics_height(); ++y)
    for (int x = 0; x < graphics_width(); ++x)
      if (px[y * graphics_width() + x] == colour) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
      }
  return b;
}

// A shaded facet lies where the wireframe of the same corners is drawn, in a
// plane view and in the 3D view.
TEST_F(Shade, ShadedFacetCoversItsWireframe) {
  const VEC3 q[4] = {{-3, -2, 1}, {2, -1, 2}, {3, 2, 1}, {-2, 3, 0}};
  for (int three_d = 0; three_d < 2; ++three_d) {
    if (three_d) {
      set_camera(current_view, VEC3{4, 3, -12}, VEC3{0, 0, 0});
      set_fov(current_view, 50.0);
      set_view_type(current_view, VIEW_3D);
    }
    setfillstyle(1, BACKGROUND);
    bar(0, 0, getmaxx(), getmaxy());
    setcolor(12);
    move_to(current_view, q[0]);
    for (int i = 1; i <= 4; ++i) line_to(current_view, q[i % 4]);
    const Box wire = box_of(12);
    ASSERT_LT(wire.x1, wire.x2) << three_d;
    ASSERT_EQ(init_shade_buffers(), 1);
    shade_quad(q[0], q[1], q[2], q[3]);
    const Box shaded = box_of(9);  // the edges
    EXPECT_NEAR(shaded.x1, wire.x1, 1) << three_d;
    EXPECT_NEAR(shaded.x2, wire.x2, 1) << three_d;
    EXPECT_NEAR(shaded.y1, wire.y1, 1) << three_d;
    EXPECT_NEAR(shaded.y2, wire.y2, 1) << three_d;
  }
}

// The walk's facets go through the shade sink, which holds them back in
// batches and draws them on helper threads: the pixels and depths are those
// of the same facets shaded one by one, for any number of helpers, with
// facets large and small, across the viewport's edges and the helpers'
// strips of rows, behind the camera and across its plane, in more batches
// than one; and the view is left as the last facet alone leaves it.
TEST_F(Shade, TheWalkThroughTheSinkDrawsAsFacetByFacet) {
  shade_type = 0;
  shade_edges_edge_color = 0;
  clear_scene();
  ASSERT_GE(append_layer(), 0);
  ASSERT_GE(append_layer(), 0);
  layer_table[0].color = 2;
  layer_table[1].color = 37;
  layer_table[0].flags |= LAYER_ON;
  layer_table[1].flags |= LAYER_ON;
  struct Facet {
    VEC3 v[4];
    int n, layer;
  };
  std::vector<Facet> facets;
  unsigned seed = 11;
  auto next = [&](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 8) % 10001) / 10000.0;
  };
  for (int f = 0; f < 40000; ++f) {  // more than a batch holds
    const double size = f % 97 == 0 ? 40.0 : f % 13 == 0 ? 4.0 : 0.25;
    const VEC3 c{next(-14, 14), next(-11, 11), next(-12, 12)};
    Facet x{};
    const double thick = std::min(size, 2.0);
    for (VEC3& p : x.v) p = VEC3{c.x + next(-size, size), c.y + next(-size, size), c.z + next(-thick, thick)};
    x.n = f % 3 == 0 ? 4 : 3;
    if (f % 2 == 0) {
      // Tilted every way but at one of a few depths in the plane views, in
      // front of the others: where such facets overlap, the one drawn first
      // keeps its pixels.
      const double z = std::floor(next(-17, -14));
      const double tri[3] = {1, -1, 0}, quad[4] = {1, -1, 1, -1};
      for (int k = 0; k < x.n; ++k) x.v[k].z = z + (x.n == 4 ? quad[(k + f / 2) % 4] : tri[(k + f / 2) % 3]);
    }
    x.layer = f % 5 == 0 ? 1 : 0;
    facets.push_back(x);
  }
  // The walk takes the layers in turn, each from its newest object.
  for (int layer = 0; layer < 2; ++layer) {
    current_layer = layer;
    for (const Facet& x : facets) {
      if (x.layer != layer) continue;
      if (x.n == 4) ASSERT_NE(create_face_node(FACE_RECORD{x.v[0], x.v[1], x.v[2], x.v[3]}), nullptr);
      else ASSERT_NE(create_triangle_node(TRIANGLE_RECORD{x.v[0], x.v[1], x.v[2]}), nullptr);
    }
  }
  current_layer = 0;
  const int width = graphics_width(), height = graphics_height();
  auto picture = [&]() { return std::vector<unsigned char>(graphics_pixels(), graphics_pixels() + width * height); };
  auto depths = [&]() { return std::vector<float>(depth_buffer, depth_buffer + width * height); };
  struct View {
    const char* name;
    int type;
  } views[] = {{"FRONT", VIEW_FRONT}, {"3D", VIEW_3D}};
  for (const View& vw : views) {
    set_test_view(vw.type, VEC3{3, 4, -9}, 60.0);
    // Facet by facet.
    setfillstyle(1, BACKGROUND);
    bar(0, 0, getmaxx(), getmaxy());
    ASSERT_EQ(init_shade_buffers(), 1);
    for (int layer = 0; layer < 2; ++layer)
      for (auto it = facets.rbegin(); it != facets.rend(); ++it) {
        const Facet& x = *it;
        if (x.layer != layer) continue;
        layer_draw_color = get_visible_color(layer_table[layer].color);
        if (x.n == 4) shade_quad(x.v[0], x.v[1], x.v[2], x.v[3]);
        else shade_triangle(x.v[0], x.v[1], x.v[2]);
      }
    const std::vector<unsigned char> want = picture();
    const std::vector<float> want_depth = depths();
    const double want_x = current_view.last_screen_x, want_y = current_view.last_screen_y;
    const VEC3 want_cam = current_view.camera_space_point;
    free_shade_buffers();
    int lit = 0;
    for (int y = 50; y <= 349; ++y)
      for (int x = 100; x <= 499; ++x) lit += want[static_cast<size_t>(y) * width + x] != BACKGROUND;
    EXPECT_GT(lit, 60000) << vw.name;
    for (int helpers : {1, 2, 3, 8}) {
      shade_thread_limit = helpers;
      setfillstyle(1, BACKGROUND);
      bar(0, 0, getmaxx(), getmaxy());
      ASSERT_EQ(init_shade_buffers(), 1);
      current_view.last_screen_x = current_view.last_screen_y = -1;
      visit_mode = VISIT_SHADE;
      redraw_all_objects();
      visit_mode = VISIT_DRAW;
      const std::vector<unsigned char> got = picture();
      const std::vector<float> got_depth = depths();
      free_shade_buffers();
      int differ = 0, depth_differ = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const size_t at = static_cast<size_t>(y) * width + x;
          // The progress marks go to the message area, outside the viewport.
          if (x >= 100 && x <= 499 && y >= 50 && y <= 349) differ += got[at] != want[at];
          depth_differ += got_depth[at] != want_depth[at];
        }
      EXPECT_EQ(differ, 0) << vw.name << " with " << helpers << " helpers";
      EXPECT_EQ(depth_differ, 0) << vw.name << " with " << helpers << " helpers";
      EXPECT_EQ(current_view.last_screen_x, want_x) << vw.name;
      EXPECT_EQ(current_view.last_screen_y, want_y) << vw.name;
      EXPECT_TRUE(current_view.camera_space_point.x == want_cam.x && current_view.camera_space_point.z == want_cam.z)
          << vw.name;
    }
  }
  shade_thread_limit = 0;
  clear_scene();
}

// SHADE's helpers come from the CPUs the process may run on, one left for
// the walk, at most 8; a set count overrides them.
TEST(ShadeHelpers, TheCountFollowsTheAffinityMask) {
  cpu_set_t saved;
  std::vector<int> allowed;
  ASSERT_NO_FATAL_FAILURE(read_allowed_cpus(saved, allowed));
  shade_thread_limit = 0;
  for (size_t n = 1; n <= allowed.size(); ++n) {
    ASSERT_NO_FATAL_FAILURE(run_on_first_cpus(allowed, n));
    EXPECT_EQ(shade_helpers_wanted(), std::min(static_cast<int>(n) - 1, 8)) << n << " CPUs";
    shade_thread_limit = 3;
    EXPECT_EQ(shade_helpers_wanted(), 3) << n << " CPUs";
    shade_thread_limit = 0;
  }
  EXPECT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

TEST(ShadeInactive, FacetsOutsideShadeDoNothing) {
  EXPECT_EQ(shading_active, 0);
  EXPECT_EQ(shade_quad(VEC3{}, VEC3{1, 0, 0}, VEC3{1, 1, 0}, VEC3{0, 1, 0}), 0);
  EXPECT_EQ(shade_triangle(VEC3{}, VEC3{1, 0, 0}, VEC3{1, 1, 0}), 0);
}

// ---- SHADE typed in the program

void one_face_model() {
  layer_table[0].color = 10;
  create_face_node(FACE_RECORD{{-4, -3, 0}, {4, -3, 0}, {4, 3, 0}, {-4, 3, 0}});
}

TEST(ShadeProgram, SixteenColourScreen) {
  const std::string dir = make_program_dir("shade_program_16");
  face_program::write_start_file(dir, "SHADE", one_face_model, VIEW_FRONT);
  const std::string script =
      // Type 0 is refused in 16 colours ...
      "wait Command: \ntype SHADE\nkey Enter\n"
      "wait Use Default Shade options <Yes,No>? <Y>:\ntype N\nkey Enter\n"
      "wait Select a Shade Type <0,1,2,3>? <2>: \ntype 0\nkey Enter\n"
      "wait Use Layer or Edge Color <L>: \ntype L\nkey Enter\n"
      "wait \\nCurrent Shade type NOT supported for 16 color modes!\n"
      // ... type 2 with face colour 1 (blue) is drawn.
      "wait Command: \ntype SHADE\nkey Enter\n"
      "wait <Y>:\ntype N\nkey Enter\n"
      "wait Select a Shade Type <0,1,2,3>? <0>: \ntype 2\nkey Enter\n"
      "wait Faces in Face_Color, and edges in Layer color!\n"
      "wait Set Face_Color <0>: \ntype 1\nkey Enter\n"
      "wait Initializing Shade-> Success\\nProccessing Triangles\n"
      "wait Command: \nshot shade.png\n"
      "type EXIT\nkey Enter\nwait Save changes to <SHADE>?\ntype N\nkey Enter\n";
  KvxRun run = run_kvx(dir, script, {"SHADE.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.transcript.find("Not enouph Memory"), std::string::npos);
  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/shade.png", KVX_SOURCE_DIR "/tests/shell/golden/shade_16.png", &message))
      << message;
}

TEST(ShadeProgram, OrientationShadingIn256Colours) {
  const std::string dir = make_program_dir("shade_program_256");
  face_program::write_start_file(dir, "SHADE", [] {
    layer_table[0].color = 10;
    // A floor facing up and a wall facing the viewer, in the 3D view.
    create_face_node(FACE_RECORD{{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}, {-4, 0, 4}});
    create_face_node(FACE_RECORD{{-4, 0, 4}, {4, 0, 4}, {4, 5, 4}, {-4, 5, 4}});
  }, VIEW_3D);
  std::string ini = read_text_file(dir + "/KVX.INI");
  const size_t at = ini.find("VIDEO_MODE(VGA, 640x480)");
  ASSERT_NE(at, std::string::npos);
  ini.replace(at, 24, "VIDEO_MODE(VGA256, 640x480)");
  write_text_file(dir + "/KVX.INI", ini);
  const std::string script =
      "wait Command: \ntype SHADE\nkey Enter\n"
      "wait <Y>:\ntype N\nkey Enter\n"
      "wait Select a Shade Type <0,1,2,3>? <2>: \ntype 1\nkey Enter\n"
      "wait Layer color shading!\n"
      "wait Proccessing Triangles\n"
      "wait Command: \nshot shade.png\n"
      "type EXIT\nkey Enter\nwait Save changes to <SHADE>?\ntype N\nkey Enter\n";
  KvxRun run = run_kvx(dir, script, {"SHADE.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/shade.png", KVX_SOURCE_DIR "/tests/shell/golden/shade_256.png", &message))
      << message;
}

}  // namespace
