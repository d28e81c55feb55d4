// Smooth triangles in the scene: the corner normals found through the grid
// of cells equal those of the direct search, normals that POV-Ray would drop
// are never written, and a scene of every object kind made with the default
// smoothing renders through the bridge without a warning about them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/pov_objects.h"
#include "render/pov_writer.h"
#include "render/render_launch.h"
#include "render_fixture.h"
#include "support/kvx_harness.h"

extern char** environ;

using namespace render_test;

namespace {

class SmoothTriangles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_dir("smooth_");
    start_render_environment(root_);
    add_layer("L", LAYER_ON);
  }
  void TearDown() override {
    temp_triangles_force_stream = 0;
    temp_triangles_force_direct = 0;
    layer_triangles_force_direct = 0;
    decimals = 6;
    stop_render_environment();
  }
  // The scene text of the model as it stands.
  std::string export_text() {
    EXPECT_EQ(cmd_exportpov(), 1);
    return read_file(root_ + "/SCENE/KVX.POV");
  }
  std::string root_;
};

POLY_RECORD* add_poly(int subtype, const std::vector<VEC3>& vertices) {
  auto* r = static_cast<POLY_RECORD*>(std::calloc(1, sizeof(POLY_RECORD)));
  r->subtype = subtype;
  r->count = static_cast<int32_t>(vertices.size());
  r->vertices = static_cast<VEC3*>(std::calloc(vertices.size(), sizeof(VEC3)));
  for (size_t i = 0; i < vertices.size(); ++i) r->vertices[i] = vertices[i];
  EXPECT_NE(add_object_node(r, OBJ_POLY), nullptr);  // smoothed, as every new object
  return r;
}

std::vector<VEC3> ring(int count, double radius, double y) {
  std::vector<VEC3> v;
  for (int k = 0; k < count; ++k) {
    const double a = k * 2 * KVX_PI / count;
    v.push_back(VEC3{radius * std::cos(a), y, radius * std::sin(a)});
  }
  return v;
}

// A mesh of (n + 1) x (m + 1) vertices from point(row, column).
POLY_RECORD* add_mesh(int n, int m, unsigned char flags, const std::function<VEC3(int, int)>& point) {
  std::vector<VEC3> v;
  for (int r = 0; r <= n; ++r)
    for (int c = 0; c <= m; ++c) v.push_back(point(r, c));
  POLY_RECORD* rec = add_poly(POLY_MESH, v);
  rec->n = n;
  rec->m = m;
  rec->flags = flags;
  return rec;
}

POLY_RECORD* add_revolution(double angle, int steps) {
  POLY_RECORD* r = add_poly(POLY_REVOLUTION, {{1, 0, 0}, {1.5, 0.5, 0}, {1.2, 1, 0}, {0.4, 1.5, 0}});
  r->point_a = VEC3{0, 0, 0};
  r->point_b = VEC3{0, 1, 0};
  r->angle = angle;
  r->m = steps;
  return r;
}

POLY_RECORD* add_extrusion() {
  POLY_RECORD* r = add_poly(POLY_EXTRUDE, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
  r->flags = POLY_CLOSED;
  r->point_a = VEC3{0, 0, 0};
  r->point_b = VEC3{0, 1, 0};
  return r;
}

POLY_RECORD* add_cone_sweep() {
  POLY_RECORD* r = add_poly(POLY_CONE_SWEEP, ring(6, 1, 0));
  r->flags = POLY_CLOSED;
  r->point_a = VEC3{0, 1.5, 0};
  return r;
}

const std::vector<VEC3> CUBE = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<VEC3> WEDGE = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
const std::vector<VEC3> PYRAMID = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}};

struct TRIANGLE_TEXT {
  bool smooth;
  VEC3 corner[3], normal[3];
};

// Every triangle and smooth_triangle of a scene, read back from its text.
std::vector<TRIANGLE_TEXT> triangles_in(const std::string& scene) {
  std::vector<TRIANGLE_TEXT> out;
  auto vector_at = [&](size_t& at) {
    VEC3 v{};
    at = scene.find('<', at);
    std::sscanf(scene.c_str() + at, "<%lf, %lf, %lf>", &v.x, &v.y, &v.z);
    at = scene.find('>', at) + 1;
    return v;
  };
  for (size_t at = scene.find("triangle {"); at != std::string::npos; at = scene.find("triangle {", at)) {
    TRIANGLE_TEXT t{};
    t.smooth = at >= 7 && scene.compare(at - 7, 7, "smooth_") == 0;
    for (int k = 0; k < 3; ++k) {
      t.corner[k] = vector_at(at);
      if (t.smooth) t.normal[k] = vector_at(at);
    }
    out.push_back(t);
  }
  return out;
}

double dot3(const VEC3& a, const VEC3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Closed solids wind their faces both ways, so summed corner normals come
// out zero (extrusion, wedge) or reversed (the pyramid's apex). Whatever the
// object, no written corner normal may be zero or point away from its
// triangle (POV-Ray drops such a triangle and the picture has a hole), and
// no triangle is lost: the unsound ones are written plain.
TEST_F(SmoothTriangles, NoWrittenCornerNormalIsZeroOrPointsAway) {
  const struct {
    const char* name;
    std::function<void()> build;
    size_t triangles;
  } solids[] = {
      {"pcube", [] { add_poly(POLY_PCUBE, CUBE); }, 12},
      {"wedge", [] { add_poly(POLY_WEDGE, WEDGE); }, 8},
      {"pyramid", [] { add_poly(POLY_PYRAMID, PYRAMID); }, 6},
      {"closed extrusion", [] { add_extrusion(); }, 8},
      {"cone sweep", [] { add_cone_sweep(); }, 6},
      {"revolution", [] { add_revolution(360, 8); }, 48},
      {"mesh closed in M", [] { add_mesh(3, 5, POLY_M_CLOSED, [](int r, int c) {
                               return VEC3{std::cos(c * 1.2), r * 0.5, std::sin(c * 1.2)};
                             }); },
       36},
  };
  size_t plain_seen = 0, smooth_seen = 0;
  for (const auto& solid : solids) {
    clear_scene();
    add_layer("L", LAYER_ON);
    solid.build();
    const std::string scene = export_text();
    const std::vector<TRIANGLE_TEXT> all = triangles_in(scene);
    EXPECT_EQ(all.size(), solid.triangles) << solid.name << scene;
    for (const TRIANGLE_TEXT& t : all) {
      if (!t.smooth) {
        ++plain_seen;
        continue;
      }
      ++smooth_seen;
      const VEC3 face = triangle_face_normal(t.corner);
      for (int k = 0; k < 3; ++k) EXPECT_GT(dot3(t.normal[k], face), 0.0) << solid.name << " corner " << k << scene;
    }
  }
  EXPECT_GT(plain_seen, 0u) << "the solids have unsound corners";
  EXPECT_GT(smooth_seen, 0u) << "and sound ones that stay smooth";
}

// The corner normals found through the grid are those of the direct search
// (every corner against every other triangle) and of the streamed file,
// byte for byte, also where corners meet only within the tolerance (the
// seam of a full revolution, jittered corners) and with a coarse DECIMALS
// that joins many corners.
TEST_F(SmoothTriangles, GridSearchWritesWhatTheDirectSearchWrites) {
  auto jitter = [](int r, int c) { return ((r * 7 + c * 13) % 5 - 2) * 4e-7; };
  add_mesh(9, 7, 0, [&](int r, int c) {
    return VEC3{c * 0.3 + jitter(r, c), std::sin(r * 0.7) * std::cos(c * 0.5), r * 0.3 - jitter(c, r)};
  });
  add_mesh(4, 6, POLY_M_CLOSED,
           [](int r, int c) { return VEC3{2 * std::cos(c * 1.047), r * 0.4, 2 * std::sin(c * 1.047)}; });
  add_revolution(360, 12);
  add_layer("T", LAYER_ON);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      VEC3 a{c * 0.5, 0, r * 0.5}, b{c * 0.5 + 0.5, 0.1 * r, r * 0.5}, d{c * 0.5, 0.1 * c, r * 0.5 + 0.5};
      a.x += jitter(r, c) * 3;  // 0 to 2.4e-6 off: some within 1e-6, some not
      add_triangle(a, b, d, (r + c) % 4 ? OBJ_SMOOTH_TRIANGLE : 0);
      add_face(b, VEC3{c * 0.5 + 0.5, 0.2, r * 0.5 + 0.5}, d, VEC3{c * 0.5 + 0.25, -0.1, r * 0.5 + 0.25},
               OBJ_SMOOTH_TRIANGLE);
    }
  for (int places : {6, 2, 0, -1}) {
    decimals = places;
    const std::string grid = export_text();
    temp_triangles_force_direct = 1;
    layer_triangles_force_direct = 1;
    const std::string direct = export_text();
    temp_triangles_force_stream = 1;
    const std::string streamed = export_text();
    temp_triangles_force_stream = temp_triangles_force_direct = layer_triangles_force_direct = 0;
    EXPECT_EQ(grid, direct) << "DECIMALS " << places;
    EXPECT_EQ(grid, streamed) << "DECIMALS " << places;
    // Coarse roundings bring most corners together: the triangles they
    // flatten are not written.
    if (places >= 2) {
      EXPECT_GT(triangles_in(grid).size(), 300u);
    } else if (places == 0) {
      EXPECT_GT(triangles_in(grid).size(), 50u);
    }
  }
}

// Unions large enough to be made by several threads, each thread a part of
// the triangles: the text is that of one thread, for TRIANGLE and FACE
// unions (smooth and plain, textured, without shadow, degenerate ones left
// out, names that are no scene word counted once a triangle) and for a
// surface's triangles, with as many threads as there are cores or fewer.
TEST_F(SmoothTriangles, LargeUnionsMadeBySeveralThreadsAreTheTextOfOne) {
  add_mesh(45, 40, 0, [](int r, int c) { return VEC3{c * 0.1, 0.3 * std::sin(r * 0.2 + c * 0.1), r * 0.1}; });
  add_layer("T", LAYER_ON);
  auto height = [](int r, int c) { return 0.2 * std::cos(r * 0.3) * std::sin(c * 0.25); };
  for (int r = 0; r < 50; ++r)
    for (int c = 0; c < 50; ++c) {
      const VEC3 a{c * 0.2, height(r, c), r * 0.2}, b{c * 0.2 + 0.2, height(r, c + 1), r * 0.2};
      const VEC3 d{c * 0.2, height(r + 1, c), r * 0.2 + 0.2}, e{c * 0.2 + 0.2, height(r + 1, c + 1), r * 0.2 + 0.2};
      OBJ_NODE* t = add_triangle(a, b, (r * 50 + c) % 97 ? d : b, (r + c) % 5 ? OBJ_SMOOTH_TRIANGLE : OBJ_NO_SHADOW);
      if (c % 7 == 0) std::snprintf(t->texture, sizeof t->texture, "%s", r % 2 ? "Jade" : "not a name");
      add_face(a, b, e, d, (r + c) % 3 ? OBJ_SMOOTH_TRIANGLE : 0);
    }
  const int saved = scene_text_threads;
  scene_text_threads = 1;
  const std::string one = export_text();
  const int rejected_by_one = rejected_texture_names;
  for (int threads : {2, 3, 4, static_cast<int>(std::thread::hardware_concurrency())}) {
    scene_text_threads = threads;
    EXPECT_TRUE(export_text() == one) << threads << " threads";  // megabytes: no diff printed
    EXPECT_EQ(rejected_texture_names, rejected_by_one);
  }
  scene_text_threads = saved;
  EXPECT_GT(rejected_by_one, 100);
  EXPECT_GT(triangles_in(one).size(), 2 * 45 * 40 + 3 * 2500 - 50u);
  EXPECT_NE(one.find("texture { Jade } "), std::string::npos);
}

// POV-Ray run through the bridge as the render command starts it, its
// messages kept in log; the bridge's exit code.
int run_bridge_logged(const std::string& option_file, const std::string& log) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const std::string bridge = KVX_BINARY_DIR "/povbridge";
  const char* argv[] = {bridge.c_str(), option_file.c_str(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid;
  const int rc = posix_spawn(&pid, bridge.c_str(), &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One scene of every object kind, each made with the default smoothing and
// otherwise default values (a height field names no image until one is
// chosen): POV-Ray renders it with no parse error and drops no triangle.
TEST_F(SmoothTriangles, EveryObjectKindWithDefaultSmoothingRenders) {
  add_light(0, VEC3{4, 10, -10}, VEC3{});
  add_layer("PRIMITIVES", LAYER_ON | LAYER_CSG_UNION);
  const int kinds[] = {PRIM_SPHERE, PRIM_CONE, PRIM_TORUS, PRIM_DISC, PRIM_PLANE, PRIM_CUBE, PRIM_HEIGHTFIELD};
  for (int kind : kinds) {
    PRIMITIVE_RECORD r = primitive(kind, VEC3{-3.0 + kind, -1.5, 2});
    r.radius1 = 0.4;
    r.radius2 = 0.2;
    r.length = 0.8;
    if (kind == PRIM_PLANE) r.position = VEC3{0, -2, 0};
    ASSERT_NE(create_primitive_node(r), nullptr);
  }
  add_layer("SURFACES", LAYER_ON);
  ASSERT_NE(create_triangle_node(TRIANGLE_RECORD{{-3, 1, 0}, {-2, 2, 0}, {-2, 1, 0}}), nullptr);
  ASSERT_NE(create_face_node(FACE_RECORD{{-3, 2, 0}, {-2, 2, 0}, {-2, 3, 0.5}, {-3, 3, 0.5}}), nullptr);
  const VEC3 offsets[] = {{-1.5, 0, 0}, {0, 0, 0}, {1.5, 0, 0}};
  const std::vector<VEC3>* solids[] = {&CUBE, &WEDGE, &PYRAMID};
  const int subtypes[] = {POLY_PCUBE, POLY_WEDGE, POLY_PYRAMID};
  for (int s = 0; s < 3; ++s) {
    std::vector<VEC3> v = *solids[s];
    for (VEC3& p : v) add_to_vec3(p, offsets[s]);
    add_poly(subtypes[s], v);
  }
  add_extrusion();
  add_cone_sweep();
  add_revolution(360, 12);
  add_mesh(4, 4, 0, [](int r, int c) { return VEC3{2 + c * 0.3, 1 + r * 0.3, 0.2 * std::sin(r + c)}; });
  add_bezier_mesh(3, 3, 0, [](int r, int c) { return VEC3{-1 + c * 0.4, 1.5 + r * 0.4, 0.3 * (r % 3 == 0)}; });
  for (OBJ_NODE* n = layer_table[current_layer].head; n != nullptr; n = n->next)
    EXPECT_TRUE(n->flags & OBJ_SMOOTH_TRIANGLE) << "made with the default smoothing";
  write_text_file(root_ + "/SUPPORT/INCLUDE.DAT",
                  "#default { texture { pigment { color rgb <1, 0.9, 0.8> } finish { ambient 0.2 diffuse 0.7 } } }\n");
  render_options.width = 120;
  render_options.height = 90;
  const std::string scene = export_text();
  EXPECT_NE(scene.find("_Height_Field: no image file, left out // LAYER: PRIMITIVES"), std::string::npos)
      << scene;
  EXPECT_EQ(scene.find("gif \"\""), std::string::npos);
  EXPECT_EQ(scene.find("_Height_Field }"), std::string::npos);
  EXPECT_NE(scene.find("smooth_triangle"), std::string::npos);

  ASSERT_EQ(cmd_cml(), 1);
  std::string option_file;
  ASSERT_TRUE(dos_path_to_host(path_buffer, option_file));
  const std::string log = root_ + "/povray.log";
  EXPECT_EQ(run_bridge_logged(option_file, log), 0) << read_file(log);
  const std::string messages = read_file(log);
  // Every scene gets POV-Ray 3.7's "Possible Parse Error" about its header.
  for (size_t at = messages.find("Parse Error"); at != std::string::npos; at = messages.find("Parse Error", at + 1))
    EXPECT_TRUE(at >= 9 && messages.compare(at - 9, 9, "Possible ") == 0) << messages.substr(at - 200, 400);
  EXPECT_EQ(messages.find("Degenerate triangle"), std::string::npos) << messages;
  const IMAGE_INFO image = read_ppm(root_ + "/SCENE/KVX.RAW");
  ASSERT_TRUE(image.ok);
  EXPECT_GT(image.distinct, 20) << "the image is (nearly) blank";
}

// A huge DECIMALS in KVX.INI is held to what rounding can use: EXPORTPOV
// writes at once, with finite numbers, the values as typed.
TEST(SmoothTrianglesProgram, HugeDecimalsInTheStartFileExportsFiniteNumbers) {
  const std::string dir = make_program_dir("huge_decimals");
  std::string ini = read_text_file(dir + "/KVX.INI");
  write_text_file(dir + "/KVX.INI", ini + "DECIMALS(99999999999999999999)\n");
  const std::string script =
      "wait \\nCommand: \n"
      "type SPHERE\nkey Enter\nwait Center point: \ntype 1.25,-2.5,0.125\nkey Enter\n"
      "wait Radius: \ntype 0.75\nkey Enter\n"
      "wait \\nCommand: \ntype EXPORTPOV\nkey Enter\nwait Making <UNTITLED.POV>\n"
      "wait \\nCommand: \ntype EXIT\nkey Enter\nwait Save changes\ntype N\nkey Enter\n";
  const KvxRun run = run_kvx(dir, script, {}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  const std::string scene = read_text_file(dir + "/SCENE/UNTITLED.POV");
  EXPECT_EQ(scene.find("nan"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("inf"), std::string::npos) << scene;
  EXPECT_NE(scene.find("\n    translate <1.25, -2.5, 0.125>"), std::string::npos) << scene;
  EXPECT_NE(scene.find("<0.0, 0.0, 0.0>, 0.75 "), std::string::npos) << scene;
}

}  // namespace
