// Primitive tessellation: the grid of each kind as the visit modes see it,
// the model transform, and the guards against counts and numbers that
// cannot be tessellated.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/layers.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "platform/graphics.h"
#include "platform/host_internal.h"
#include "render/pov_writer.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "shell/viewport_screen.h"

namespace {

PRIMITIVE_RECORD make_record(int kind, int segments) {
  PRIMITIVE_RECORD r{};
  r.kind = kind;
  r.segments = segments;
  r.scale = VEC3{1, 1, 1};
  r.radius1 = 2.0;
  r.radius2 = 1.0;
  r.length = 3.0;
  r.size = VEC3{1, 2, 3};
  if (kind == PRIM_HEIGHTFIELD) {
    r.size = VEC3{1, 1, 1};
    r.scale = VEC3{1, 2, 3};
  }
  return r;
}

struct Triangle {
  VEC3 p[3];
};

// Runs one visit in RAW mode into a temporary stream; returns the triangles.
std::vector<Triangle> raw_triangles(const PRIMITIVE_RECORD& r, std::string* text = nullptr) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  export_file = f;
  visit_mode = VISIT_RAW;
  EXPECT_EQ(visit_primitive(r), 0);
  visit_mode = VISIT_DRAW;
  export_file = nullptr;
  std::rewind(f);
  std::vector<Triangle> out;
  std::string all;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    all += line;
    Triangle t;
    int n = std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &t.p[0].x, &t.p[0].y, &t.p[0].z,
                        &t.p[1].x, &t.p[1].y, &t.p[1].z, &t.p[2].x, &t.p[2].y, &t.p[2].z);
    EXPECT_EQ(n, 9) << line;
    out.push_back(t);
  }
  std::fclose(f);
  if (text) *text = all;
  return out;
}

VEC3 normal_of(const Triangle& t) {
  VEC3 a{t.p[1].x - t.p[0].x, t.p[1].y - t.p[0].y, t.p[1].z - t.p[0].z};
  VEC3 b{t.p[2].x - t.p[0].x, t.p[2].y - t.p[0].y, t.p[2].z - t.p[0].z};
  return VEC3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const VEC3& a, const VEC3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

int explode(const PRIMITIVE_RECORD& r) {
  visit_mode = VISIT_EXPLODE;
  const int result = visit_primitive(r);
  visit_mode = VISIT_DRAW;
  return result;
}

// The pick box: the square of half side h about screen pixel (x, y).
void set_pick_box(int x, int y, int h) {
  current_view.pick_box[0] = x - h;
  current_view.pick_box[1] = y - h;
  current_view.pick_box[2] = x + h;
  current_view.pick_box[3] = y + h;
}

int view_centre_x() { return static_cast<int>(current_view.centre_x); }
int view_centre_y() { return static_cast<int>(current_view.centre_y); }

class PrimitiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    visit_mode = VISIT_DRAW;
    current_view = Graph_Win();
    set_view_type(current_view, VIEW_TOP);
    current_view.visit_action = VISIT_ACTION_DRAW;
    init_primitive_scratch();
  }
  void TearDown() override {
    current_view.visit_action = VISIT_ACTION_DRAW;
    current_view.extent_gathering = 0;
    visit_mode = VISIT_DRAW;
  }
};

struct QuadCase {
  const char* name;
  int kind;
  int segments;
  unsigned char flags;
  int quads;
};

// Every facet mode hands on the grid's quads proper; RAW shows them as two
// triangles each.
TEST_F(PrimitiveTest, QuadCountsPerKind) {
  const QuadCase cases[] = {
      {"sphere 8", PRIM_SPHERE, 8, 0, 64},
      {"sphere 3", PRIM_SPHERE, 3, 0, 9},
      {"torus 8", PRIM_TORUS, 8, 0, 64},
      {"disc 8", PRIM_DISC, 8, 0, 8},
      {"closed cone 8", PRIM_CONE, 8, 0, 24},
      {"open cone 8", PRIM_CONE, 8, PRIM_FLAG_OPEN, 8},
      {"plane", PRIM_PLANE, 1, 0, 1},
      {"cube", PRIM_CUBE, 8, 0, 6},
      {"height field", PRIM_HEIGHTFIELD, 8, 0, 6},
      {"sphere 0 segments", PRIM_SPHERE, 0, 0, 1},
      {"cone -5 segments", PRIM_CONE, -5, 0, 3},
  };
  for (const QuadCase& c : cases) {
    PRIMITIVE_RECORD r = make_record(c.kind, c.segments);
    r.flags = c.flags;
    EXPECT_EQ(raw_triangles(r).size(), static_cast<size_t>(2 * c.quads)) << c.name;
  }
}

TEST_F(PrimitiveTest, UnknownKindDoesNothing) {
  PRIMITIVE_RECORD r = make_record(8, 8);
  EXPECT_TRUE(raw_triangles(r).empty());
  r.kind = 0;
  EXPECT_TRUE(raw_triangles(r).empty());
}

// The two triangles of a quad keep its winding: (p0, p1, p2), (p2, p3, p0).
TEST_F(PrimitiveTest, RawPlaneIsTwoTrianglesOfOneWinding) {
  std::string text;
  std::vector<Triangle> t = raw_triangles(make_record(PRIM_PLANE, 1), &text);
  EXPECT_EQ(text,
            "-1.0000 0.0000 -1.0000 -1.0000 0.0000 1.0000 1.0000 0.0000 1.0000\n"
            "1.0000 0.0000 1.0000 1.0000 0.0000 -1.0000 -1.0000 0.0000 -1.0000\n");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_GT(dot(normal_of(t[0]), normal_of(t[1])), 0.0);
}

TEST_F(PrimitiveTest, RawHalvesOfEveryQuadFaceTheSameWay) {
  for (int kind : {PRIM_SPHERE, PRIM_TORUS, PRIM_CONE, PRIM_DISC, PRIM_CUBE}) {
    PRIMITIVE_RECORD r = make_record(kind, 8);
    r.rotation = VEC3{10, 20, 30};
    std::vector<Triangle> t = raw_triangles(r);
    ASSERT_EQ(t.size() % 2, 0u);
    int compared = 0;
    for (size_t q = 0; q < t.size(); q += 2) {
      VEC3 a = normal_of(t[q]), b = normal_of(t[q + 1]);
      // Quads that collapse to a triangle (poles, cone tips) leave one half empty.
      if (dot(a, a) < 1e-12 || dot(b, b) < 1e-12) continue;
      EXPECT_GT(dot(a, b), 0.0) << "kind " << kind << " quad " << q / 2;
      ++compared;
    }
    EXPECT_GT(compared, 0) << "kind " << kind;
  }
}

// The first corner of every ring's first quad is the south pole (0, -R, 0).
TEST_F(PrimitiveTest, SphereRowZeroIsTheSouthPole) {
  PRIMITIVE_RECORD r = make_record(PRIM_SPHERE, 8);
  r.position = VEC3{10, 20, 30};
  std::vector<Triangle> t = raw_triangles(r);
  ASSERT_EQ(t.size(), 128u);
  for (int i = 0; i < 8; ++i) {
    const VEC3& p0 = t[(i * 8) * 2].p[0];
    EXPECT_NEAR(p0.x, 10.0, 1e-4) << i;
    EXPECT_NEAR(p0.y, 20.0 - 2.0, 1e-4) << i;
    EXPECT_NEAR(p0.z, 30.0, 1e-4) << i;
  }
}

struct ExplodeCase {
  const char* name;
  int kind;
  int segments;
  unsigned char flags;
  int n, m;
};

TEST_F(PrimitiveTest, ExplodedGridSizes) {
  const ExplodeCase cases[] = {
      {"sphere 8", PRIM_SPHERE, 8, 0, 8, 8},
      {"torus 6", PRIM_TORUS, 6, 0, 6, 6},
      {"disc 8", PRIM_DISC, 8, 0, 1, 8},
      {"closed cone 8", PRIM_CONE, 8, 0, 3, 8},
      {"open cone 8", PRIM_CONE, 8, PRIM_FLAG_OPEN, 1, 8},
      {"plane", PRIM_PLANE, 1, 0, 1, 1},
  };
  for (const ExplodeCase& c : cases) {
    PRIMITIVE_RECORD r = make_record(c.kind, c.segments);
    r.flags = c.flags;
    EXPECT_EQ(explode(r), 0) << c.name;
    EXPECT_EQ(explode_mesh.subtype, POLY_MESH) << c.name;
    EXPECT_EQ(explode_mesh.n, c.n) << c.name;
    EXPECT_EQ(explode_mesh.m, c.m) << c.name;
    EXPECT_EQ(explode_vertex_count, (c.n + 1) * (c.m + 1)) << c.name;
    EXPECT_EQ(explode_mesh.vertices, nullptr) << c.name << ": the collected grid is freed";
  }
}

// A segment count far beyond any useful one is tessellated with the bound,
// so neither the grid nor the time to build it grows without limit.
TEST_F(PrimitiveTest, HugeSegmentCountIsBounded) {
  PRIMITIVE_RECORD r = make_record(PRIM_SPHERE, 2000000000);
  explode(r);
  EXPECT_EQ(explode_mesh.n, PRIMITIVE_MAX_SEGMENTS);
  EXPECT_EQ(explode_vertex_count, (PRIMITIVE_MAX_SEGMENTS + 1) * (PRIMITIVE_MAX_SEGMENTS + 1));
  EXPECT_EQ(r.segments, 2000000000) << "the record keeps its own count";
}

TEST_F(PrimitiveTest, RecordWithNumbersThatAreNotFiniteIsLeftOut) {
  PRIMITIVE_RECORD r = make_record(PRIM_SPHERE, 8);
  r.radius1 = INFINITY;
  EXPECT_TRUE(raw_triangles(r).empty());
  r = make_record(PRIM_CUBE, 8);
  r.size.y = NAN;
  EXPECT_TRUE(raw_triangles(r).empty());
  // A zero or negative radius is an ordinary, if flat or mirrored, grid.
  r = make_record(PRIM_SPHERE, 8);
  r.radius1 = 0.0;
  EXPECT_EQ(raw_triangles(r).size(), 128u);
  r.radius1 = -1.0;
  EXPECT_EQ(raw_triangles(r).size(), 128u);
}

TEST_F(PrimitiveTest, CubeHasSixFacesOfTheBox) {
  PRIMITIVE_RECORD r = make_record(PRIM_CUBE, 8);
  r.size = VEC3{1, 2, 3};
  std::vector<Triangle> t = raw_triangles(r);
  ASSERT_EQ(t.size(), 12u);
  // Each face is a rectangle lying in one side plane of the box: y = 0, x = X,
  // y = Y, x = 0, z = 0, z = Z in this order.
  const struct {
    int axis;
    double value;
  } sides[6] = {{1, 0}, {0, 1}, {1, 2}, {0, 0}, {2, 0}, {2, 3}};
  for (int f = 0; f < 6; ++f) {
    for (int half = 0; half < 2; ++half)
      for (const VEC3& p : t[f * 2 + half].p) {
        const double c = sides[f].axis == 0 ? p.x : sides[f].axis == 1 ? p.y : p.z;
        EXPECT_DOUBLE_EQ(c, sides[f].value) << "face " << f;
      }
  }
}

// rotation (0, 90, 0), order X-Z-Y: local (1, 0, 0) goes to (0, 0, -1).
TEST_F(PrimitiveTest, TransformTurnsRightHandedInTheChosenOrder) {
  struct Case {
    VEC3 rotation;
    unsigned char flags;
    VEC3 expect;
  } cases[] = {
      {{0, 90, 0}, 0, {0, 0, -1}},
      {{0, 90, 0}, PRIM_FLAG_ORDER_XYZ, {0, 0, -1}},
      {{0, 0, 90}, 0, {0, 1, 0}},
      // z then y (X-Z-Y) leaves the turned point on the y axis; y then z
      // (X-Y-Z) leaves it on -z.
      {{0, 90, 90}, 0, {0, 1, 0}},
      {{0, 90, 90}, PRIM_FLAG_ORDER_XYZ, {0, 0, -1}},
      {{90, 0, 0}, 0, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    primitive_scratch = make_record(PRIM_SPHERE, 8);
    primitive_scratch.rotation = c.rotation;
    primitive_scratch.flags = c.flags;
    primitive_scratch.position = VEC3{5, 6, 7};
    prepare_primitive_transform();
    VEC3 p{1, 0, 0};
    transform_primitive_point(p);
    EXPECT_NEAR(p.x, c.expect.x + 5, 1e-12);
    EXPECT_NEAR(p.y, c.expect.y + 6, 1e-12);
    EXPECT_NEAR(p.z, c.expect.z + 7, 1e-12);
  }
  // x turn: (0, 1, 0) by 90 about x goes to (0, 0, 1); scale before turning.
  primitive_scratch = make_record(PRIM_SPHERE, 8);
  primitive_scratch.rotation = VEC3{90, 0, 0};
  primitive_scratch.scale = VEC3{1, 2, 1.0000001};
  prepare_primitive_transform();
  VEC3 p{0, 1, 0};
  transform_primitive_point(p);
  EXPECT_NEAR(p.y, 0.0, 1e-12);
  EXPECT_NEAR(p.z, 2.0, 1e-12);
}

// Pick: the pick box over the projected pole of a sphere (top view, where
// every meridian meets) is a hit, one far off it is not.
TEST_F(PrimitiveTest, PickHitsTheDrawnLinesOnly) {
  PRIMITIVE_RECORD r = make_record(PRIM_SPHERE, 8);
  current_view.visit_action = VISIT_ACTION_PICK;
  set_pick_box(view_centre_x(), view_centre_y(), 3);
  EXPECT_EQ(visit_primitive(r), 1);
  set_pick_box(8, 8, 3);
  EXPECT_EQ(visit_primitive(r), 0);
}

// The height field's two extra lines cross the top centre of its box, which
// the top view shows in the middle of the square; a cube has no line there.
TEST_F(PrimitiveTest, HeightFieldDrawsTheLinesThroughTheTopCentre) {
  PRIMITIVE_RECORD h = make_record(PRIM_HEIGHTFIELD, 8);
  h.position = VEC3{-2, 0, -2};
  h.scale = VEC3{4, 1, 4};
  PRIMITIVE_RECORD c = make_record(PRIM_CUBE, 8);
  c.position = VEC3{-2, 0, -2};
  c.size = VEC3{4, 1, 4};
  current_view.visit_action = VISIT_ACTION_PICK;
  set_pick_box(view_centre_x(), view_centre_y(), 2);
  EXPECT_EQ(visit_primitive(h), 1);
  EXPECT_EQ(visit_primitive(c), 0);
}

// The screen drawing of a grid takes shortcuts (each corner projected once,
// the segments inside the viewport drawn together without clipping). It
// must leave the pixels and the pen as the grid's lines drawn one by one
// through move_to and line_to do: in the plain, rotated and 3D views, for
// objects inside, across the edges of and outside the viewport, with points
// behind the camera, in XOR mode (where a segment drawn twice or left out
// shows), in the dotted style of the selection and in the transformed
// preview (which draws quad by quad).
TEST_F(PrimitiveTest, GridDrawingLeavesWhatLineByLineDrawingLeaves) {
  ASSERT_TRUE(host_start_headless(""));
  open_viewport_screen();
  clear_scene();
  ASSERT_EQ(append_layer(), 1);
  struct Object {
    int kind;
    VEC3 at;
    double radius;
  };
  const Object objects[] = {{PRIM_SPHERE, {0, 0, 0}, 2.0},   {PRIM_SPHERE, {9, 1, 0}, 3.0},
                            {PRIM_TORUS, {0, -6, 2}, 2.5},   {PRIM_SPHERE, {60, 0, 0}, 1.0},
                            {PRIM_CONE, {-12, 4, -1}, 1.5},  {PRIM_SPHERE, {0, 0, -9}, 2.0}};
  struct View {
    const char* name;
    int type, world, write_mode, dotted, action;
  };
  const View views[] = {{"FRONT", VIEW_FRONT, 0, 0, 0, VISIT_ACTION_DRAW},
                        {"WORLD TOP", VIEW_TOP, 1, 0, 0, VISIT_ACTION_DRAW},
                        {"3D", VIEW_3D, 0, 0, 0, VISIT_ACTION_DRAW},
                        {"FRONT, XOR", VIEW_FRONT, 0, 1, 0, VISIT_ACTION_DRAW},
                        {"3D, XOR", VIEW_3D, 0, 1, 0, VISIT_ACTION_DRAW},
                        {"3D, dotted", VIEW_3D, 0, 0, 1, VISIT_ACTION_DRAW},
                        {"WORLD TOP, preview", VIEW_TOP, 1, 0, 0, VISIT_ACTION_TRANSFORM}};
  for (const View& vw : views) {
    current_view = Graph_Win();
    current_view.UP = VEC3{0, 1, 0};
    set_camera(current_view, VEC3{1, 2, -8}, VEC3{0, 0, 0});  // the last sphere is behind it
    set_fov(current_view, 60);
    set_view_type(current_view, vw.type);
    current_view.VIEW = vw.type;
    set_pitch(current_view, 30);
    set_heading(current_view, 45);
    current_view.WORLD = vw.world;
    set_screen_rect(current_view, 100, 80, 420, 300);
    set_area(current_view, 10);
    setwritemode(vw.write_mode);
    if (vw.dotted) set_selected_line_style();
    std::vector<unsigned char> by_grid, by_lines;
    VEC3 pen[2][2];
    double segment[2][4];
    // What the view keeps of the last point projected.
    VEC3 camera_point[2];
    double screen_point[2][4];
    for (int pass = 0; pass < 2; ++pass) {
      setfillstyle(1, 0);
      bar(0, 0, getmaxx(), getmaxy());
      setcolor(13);
      for (const Object& o : objects) {
        PRIMITIVE_RECORD r = make_record(o.kind, 8);
        r.position = o.at;
        r.radius1 = o.radius;
        r.rotation = VEC3{10, 20, 30};
        if (pass == 0) {
          current_view.visit_action = vw.action;
          visit_primitive(r);
          current_view.visit_action = VISIT_ACTION_DRAW;
          continue;
        }
        // The grid's corners, as the explode collects them, and its lines
        // in the drawing's order.
        // (The explode draws the mesh it makes: the screen is put back.)
        std::vector<unsigned char> keep(imagesize(0, 0, getmaxx(), getmaxy()));
        getimage(0, 0, getmaxx(), getmaxy(), keep.data());
        explode(r);
        OBJ_NODE* mesh = layer_table[current_layer].head;
        ASSERT_NE(mesh, nullptr);
        const POLY_RECORD grid = *static_cast<POLY_RECORD*>(mesh->record);
        std::vector<VEC3> q(grid.vertices, grid.vertices + grid.count);
        const int rings = grid.n, segs = grid.m;
        delete_object_node(mesh, current_layer);
        putimage(0, 0, keep.data(), 0);
        setcolor(13);  // the new node took its layer's colour
        auto Q = [&](int i, int j) { return q[static_cast<size_t>(i) * (segs + 1) + j]; };
        current_view.visit_action = vw.action;
        for (int i = 0; i < rings; ++i)
          for (int j = 0; j < segs; ++j) {
            if (j == 0) {
              move_to(current_view, Q(i, j));
              line_to(current_view, Q(i + 1, j));
            } else {
              move_to(current_view, Q(i + 1, j));
            }
            line_to(current_view, Q(i + 1, j + 1));
            line_to(current_view, Q(i, j + 1));
            if (i == 0) line_to(current_view, Q(i, j));
          }
        current_view.visit_action = VISIT_ACTION_DRAW;
      }
      (pass == 0 ? by_grid : by_lines)
          .assign(graphics_pixels(), graphics_pixels() + graphics_width() * graphics_height());
      pen[pass][0] = pen_point;
      pen[pass][1] = previous_pen_point;
      for (int k = 0; k < 4; ++k) segment[pass][k] = last_segment_screen[k];
      camera_point[pass] = current_view.camera_space_point;
      screen_point[pass][0] = current_view.last_screen_x;
      screen_point[pass][1] = current_view.last_screen_y;
      screen_point[pass][2] = current_view.pen_screen_x;
      screen_point[pass][3] = current_view.pen_screen_y;
    }
    set_normal_line_style();
    setwritemode(0);
    int lit = 0;
    for (unsigned char c : by_grid) lit += c != 0;
    EXPECT_GT(lit, 500) << vw.name << ": something is drawn";
    EXPECT_TRUE(by_grid == by_lines) << vw.name;
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(pen[0][k].x, pen[1][k].x) << vw.name;
      EXPECT_EQ(pen[0][k].y, pen[1][k].y) << vw.name;
      EXPECT_EQ(pen[0][k].z, pen[1][k].z) << vw.name;
    }
    if (vw.type != VIEW_3D) {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(segment[0][k], segment[1][k]) << vw.name << " END/MID segment " << k;
    }
    EXPECT_EQ(camera_point[0].x, camera_point[1].x) << vw.name;
    EXPECT_EQ(camera_point[0].y, camera_point[1].y) << vw.name;
    EXPECT_EQ(camera_point[0].z, camera_point[1].z) << vw.name;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(screen_point[0][k], screen_point[1][k]) << vw.name << " screen " << k;
  }
  clear_scene();
  closegraph();
}

// With the transform action the pending edit moves what is drawn; the record
// itself stays where it is.
TEST_F(PrimitiveTest, PendingEditMovesTheDrawnPrimitive) {
  PRIMITIVE_RECORD r = make_record(PRIM_SPHERE, 8);
  r.radius1 = 1.0;
  auto screen_extent = [&](int action) {
    current_view.visit_action = action;
    current_view.extent_gathering = 1;
    reset_view_extents(current_view);
    visit_primitive(r);
    current_view.extent_gathering = 0;
    current_view.visit_action = VISIT_ACTION_DRAW;
    return (current_view.extent_min_x + current_view.extent_max_x) / 2.0;
  };
  const double at_rest = screen_extent(VISIT_ACTION_DRAW);
  edit_op = EDIT_MOVE;
  displacement = VEC3{5, 0, 0};
  const double moved = screen_extent(VISIT_ACTION_TRANSFORM);
  EXPECT_NEAR(moved - at_rest, 5 * current_view.scale, 1.0);
  EXPECT_DOUBLE_EQ(r.position.x, 0.0);
  const double again = screen_extent(VISIT_ACTION_DRAW);
  EXPECT_DOUBLE_EQ(again, at_rest);
  edit_op = 0;
  displacement = VEC3{};
}

TEST_F(PrimitiveTest, CreateLinksACopyAtTheHeadOfTheCurrentLayer) {
  clear_scene();
  ASSERT_EQ(append_layer(), 1);
  PRIMITIVE_RECORD r = make_record(PRIM_TORUS, 12);
  OBJ_NODE* first = create_primitive_node(r);
  ASSERT_NE(first, nullptr);
  r.radius1 = 9.0;
  OBJ_NODE* second = create_primitive_node(r);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(layer_table[current_layer].head, second);
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(second->type, OBJ_PRIMITIVE);
  EXPECT_EQ(second->selected, 0);
  auto* stored = static_cast<PRIMITIVE_RECORD*>(first->record);
  EXPECT_NE(stored, &r);
  EXPECT_EQ(stored->radius1, 2.0);
  EXPECT_EQ(stored->segments, 12);
  EXPECT_EQ(stored->kind, PRIM_TORUS);
  clear_scene();
}

}  // namespace
