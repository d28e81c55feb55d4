#pragma once
// Shared fixture of the polyline-family tests: records built from vertex
// lists, the lines a visit draws (in order, with their world end points) and
// the facets it hands to the file modes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/layers.h"
#include "model/poly.h"
#include "model/visitors.h"
#include "render/pov_objects.h"
#include "render/pov_writer.h"
#include "shell/cursor.h"
#include "shell/prompts.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "shell/object_drawing.h"

namespace poly_test {

struct SEG {
  VEC3 a, b;
};

struct TRI {
  VEC3 p[3];
};

inline bool near(const VEC3& a, const VEC3& b, double eps = 1e-9) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

#define EXPECT_NEAR_VEC(a, b, eps)                                                                     \
  EXPECT_TRUE(::poly_test::near((a), (b), (eps)))                                                    \
      << "(" << (a).x << ", " << (a).y << ", " << (a).z << ") vs (" << (b).x << ", " << (b).y << ", " \
      << (b).z << ")"

// A record of the given subtype owning a copy of the vertices (freed by
// OwnedRecord's destructor).
struct OwnedRecord {
  POLY_RECORD r{};
  OwnedRecord(int subtype, std::initializer_list<VEC3> v, unsigned char flags = 0) {
    r.subtype = subtype;
    r.flags = flags;
    r.resolution = 8;
    r.n = 16;
    r.m = 16;
    for (const VEC3& p : v) EXPECT_EQ(insert_vertex(r, p, r.count), 1);
  }
  // A mesh of (n + 1) x (m + 1) vertices, vertex (row, col) = f(row, col).
  template <typename F>
  OwnedRecord(int n, int m, F f, unsigned char flags = 0) {
    r.subtype = POLY_MESH;
    r.flags = flags;
    r.n = n;
    r.m = m;
    r.resolution = 8;
    r.angle = 8.0;
    for (int row = 0; row <= n; ++row)
      for (int col = 0; col <= m; ++col) EXPECT_EQ(insert_vertex(r, f(row, col), r.count), 1);
  }
  ~OwnedRecord() { std::free(r.vertices); }
  OwnedRecord(const OwnedRecord&) = delete;
  OwnedRecord& operator=(const OwnedRecord&) = delete;
};

class PolyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_scene();
    ASSERT_EQ(append_layer(), 1);
    ASSERT_EQ(append_layer(), 1);
    current_layer = 0;
    visit_mode = VISIT_DRAW;
    current_view = Graph_Win();
    set_view_type(current_view, VIEW_TOP);
    current_view.visit_action = VISIT_ACTION_DRAW;
    edit_op = 0;
  }
  void TearDown() override {
    clear_scene();
    append_layer();
    current_view.visit_action = VISIT_ACTION_DRAW;
    visit_mode = VISIT_DRAW;
    rubber_band_mode = 0;
    drag_poll_count = 0;
    drag_drawn_count = 0;
    edit_op = 0;
  }

  // The number of lines a screen visit draws: the drag preview's erasing pass
  // counts every line_to; a no-op edit leaves the points as they are.
  static int count_lines(const POLY_RECORD& r) {
    prepare_counting();
    drag_drawn_count = INT_MAX;
    EXPECT_EQ(visit_poly(r), 0);
    const int n = drag_poll_count;
    stop_counting();
    return n;
  }

  // Every line in drawing order: the visit is stopped after line k, for each
  // k, and the pen's last two points are that line.
  static std::vector<SEG> trace_lines(const POLY_RECORD& r) {
    const int n = count_lines(r);
    std::vector<SEG> out;
    for (int k = 1; k <= n; ++k) {
      prepare_counting();
      drag_drawn_count = k;
      EXPECT_EQ(visit_poly(r), 1) << "a stopped drawing ends the visit with 1";
      out.push_back(SEG{previous_pen_point, pen_point});
      stop_counting();
    }
    return out;
  }

  // The number of distinct undirected edges among the lines.
  static size_t distinct_edges(const std::vector<SEG>& lines) {
    std::set<std::tuple<long, long, long, long, long, long>> seen;
    auto key = [](const VEC3& p) {
      return std::make_tuple(std::lround(p.x * 1e6), std::lround(p.y * 1e6), std::lround(p.z * 1e6));
    };
    for (const SEG& s : lines) {
      auto a = key(s.a), b = key(s.b);
      if (b < a) std::swap(a, b);
      seen.insert(std::tuple_cat(a, b));
    }
    return seen.size();
  }

  // The triangles written for the POV-Ray writer.
  static std::vector<TRI> triangle_file(const POLY_RECORD& r) {
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    temp_triangle_file = f;
    visit_mode = VISIT_TRIANGLE_FILE;
    EXPECT_EQ(visit_poly(r), 0);
    visit_mode = VISIT_DRAW;
    temp_triangle_file = nullptr;
    std::rewind(f);
    std::vector<TRI> out;
    unsigned char rec[TEMP_TRIANGLE_RECORD_SIZE];
    while (std::fread(rec, sizeof rec, 1, f) == 1) {
      TRI t;
      for (int k = 0; k < 3; ++k) {
        double c[3];
        std::memcpy(c, rec + 24 * k, sizeof c);  // little-endian host
        t.p[k] = VEC3{c[0], c[1], c[2]};
      }
      out.push_back(t);
    }
    std::fclose(f);
    return out;
  }

  // What the visit writes in a file mode (DXF or RAW).
  static std::string export_text(const POLY_RECORD& r, int mode) {
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    export_file = f;
    visit_mode = mode;
    EXPECT_EQ(visit_poly(r), 0);
    visit_mode = VISIT_DRAW;
    export_file = nullptr;
    std::rewind(f);
    std::string s;
    char buf[512];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, got);
    std::fclose(f);
    return s;
  }

  static int count_of(const std::string& text, const char* what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  static std::vector<TRI> raw_triangles(const POLY_RECORD& r) {
    const std::string text = export_text(r, VISIT_RAW);
    std::vector<TRI> out;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      TRI t;
      const int got = std::sscanf(text.c_str() + start, "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &t.p[0].x,
                                  &t.p[0].y, &t.p[0].z, &t.p[1].x, &t.p[1].y, &t.p[1].z, &t.p[2].x,
                                  &t.p[2].y, &t.p[2].z);
      EXPECT_EQ(got, 9);
      out.push_back(t);
      start = end + 1;
    }
    return out;
  }

  static int explode(const POLY_RECORD& r) {
    visit_mode = VISIT_EXPLODE;
    const int result = visit_poly(r);
    visit_mode = VISIT_DRAW;
    return result;
  }

  // Nodes of a layer, newest first.
  static std::vector<OBJ_NODE*> nodes(int layer) {
    std::vector<OBJ_NODE*> out;
    for (OBJ_NODE* n = layer_table[layer].head; n; n = n->next) out.push_back(n);
    return out;
  }

 private:
  static void prepare_counting() {
    current_view.visit_action = VISIT_ACTION_TRANSFORM;
    rubber_band_mode = 5;
    cursor_visible_pass = 0;
    drag_count_reset = 0;
    drag_poll_count = 0;
    edit_op = 0;
  }
  static void stop_counting() {
    current_view.visit_action = VISIT_ACTION_DRAW;
    rubber_band_mode = 0;
    drag_poll_count = 0;
    drag_drawn_count = 0;
  }
};

}  // namespace poly_test
