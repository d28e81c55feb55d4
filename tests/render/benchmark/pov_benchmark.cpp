// Benchmark (a program, not a test): exports one scene for each kind of model
// with the scene writer and prints the export time beside the time POV-Ray
// needs to parse the same file, as POV-Ray reports it ("Parse Time" of its
// statistics, from a run of 8 x 6 pixels without display or image file).
//
//   pov_benchmark [WORK_DIR [KIND|all [RUNS [SIZE|all]]]]
//
// The figure is the best of RUNS exports (10 unless given; a slow writer is
// run once); each writes its file anew, the file of the run before removed
// first, outside the timing. More runs give a profiler more samples. The
// parse time beside it is the best of three POV-Ray runs.
//
// Kinds, at SIZE 10,000: primitives (10,000), triangles (9,800 plain
// TRIANGLE objects in one layer), smooth-triangles (the same smoothed),
// smooth-faces (4,900 smoothed FACE objects), mesh and smooth-mesh (a 70 x 70
// mesh), smooth-sweeps (a revolution and an extrusion of 10,000 triangles
// each). Other sizes scale them: SIZE primitives, grids of about SIZE
// triangles (side: the whole part of the root of SIZE / 2), SIZE / 10,000
// pairs of sweeps. Without SIZE (or with all) each kind is timed at 10,000,
// 100,000 and 1,000,000, so that the growth shows; primitives only at the
// first two (POV-Ray's parse of them grows faster than their number: a
// million take it minutes).
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "model/light.h"
#include "render/pov_writer.h"
#include "render/render_option_dialogs.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"
#include "shell/viewport.h"

extern char** environ;

namespace {

int primitive_count = 10000;
int grid = 70;  // cells a side of the triangle, face and mesh models
int sweep_pairs = 1;

void add_light() {
  LIGHT_RECORD light;
  init_light_record(light);
  light.position = VEC3{10, 20, -20};
  create_light_node(light);
}

void new_layer(unsigned char flags) {
  append_layer();
  current_layer = layer_count - 1;
  layer_table[current_layer].flags = flags;
}

// A gently waved sheet over [-5, 5] x [-5, 5].
VEC3 sheet(int i, int j) {
  const double x = i * 10.0 / grid - 5.0, z = j * 10.0 / grid - 5.0;
  return VEC3{x, 0.5 * std::sin(x) * std::cos(z), z};
}

void build_primitives() {
  const int kinds[6] = {PRIM_SPHERE, PRIM_CONE, PRIM_TORUS, PRIM_DISC, PRIM_CUBE, PRIM_SPHERE};
  for (int l = 0; l < 10; ++l) {
    new_layer(static_cast<unsigned char>(LAYER_ON | (l % 2 ? LAYER_CSG_UNION : 0)));
    for (int i = 0; i < primitive_count / 10; ++i) {
      PRIMITIVE_RECORD r{};
      r.kind = kinds[i % 6];
      r.position = VEC3{(i % 40) * 0.5 - 10.0, l * 0.7 - 3.0, (i / 40) * 0.5};
      r.size = VEC3{0.2, 0.2, 0.2};
      r.scale = VEC3{1.0, 1.0 + (i % 3) * 0.1, 1.0};
      r.rotation = VEC3{static_cast<double>(i % 90), 0.0, static_cast<double>(i % 45)};
      r.radius1 = 0.2;
      r.radius2 = 0.1;
      r.length = 0.4;
      r.segments = 8;
      create_primitive_node(r);
    }
  }
}

void add_triangle(VEC3 a, VEC3 b, VEC3 c, char flags) {
  auto* t = static_cast<TRIANGLE_RECORD*>(std::malloc(sizeof(TRIANGLE_RECORD)));
  *t = TRIANGLE_RECORD{a, b, c};
  add_object_node(t, OBJ_TRIANGLE)->flags = flags;
}

void build_triangles(char flags) {
  new_layer(LAYER_ON);
  for (int i = 0; i < grid; ++i)
    for (int j = 0; j < grid; ++j) {
      add_triangle(sheet(i, j), sheet(i, j + 1), sheet(i + 1, j + 1), flags);
      add_triangle(sheet(i + 1, j + 1), sheet(i + 1, j), sheet(i, j), flags);
    }
}

void build_smooth_faces() {
  new_layer(LAYER_ON);
  for (int i = 0; i < grid; ++i)
    for (int j = 0; j < grid; ++j) {
      auto* f = static_cast<FACE_RECORD*>(std::malloc(sizeof(FACE_RECORD)));
      *f = FACE_RECORD{sheet(i, j), sheet(i, j + 1), sheet(i + 1, j + 1), sheet(i + 1, j)};
      add_object_node(f, OBJ_FACE)->flags = OBJ_SMOOTH_TRIANGLE;
    }
}

POLY_RECORD* add_poly(int subtype, int count, char node_flags) {
  auto* r = static_cast<POLY_RECORD*>(std::calloc(1, sizeof(POLY_RECORD)));
  r->subtype = subtype;
  r->count = count;
  r->vertices = static_cast<VEC3*>(std::calloc(count, sizeof(VEC3)));
  add_object_node(r, OBJ_POLY)->flags = node_flags;
  return r;
}

void build_mesh(char flags) {
  new_layer(LAYER_ON);
  POLY_RECORD* r = add_poly(POLY_MESH, (grid + 1) * (grid + 1), flags);
  r->n = r->m = grid;
  for (int i = 0; i <= grid; ++i)
    for (int j = 0; j <= grid; ++j) r->vertices[i * (grid + 1) + j] = sheet(i, j);
}

// A vase (a profile of 51 points turned 100 times about the y axis) and a
// closed star of 5,000 points pulled up by 2, moved x along the x axis.
void add_sweeps(double x) {
  POLY_RECORD* rev = add_poly(POLY_REVOLUTION, 51, OBJ_SMOOTH_TRIANGLE);
  for (int k = 0; k <= 50; ++k)
    rev->vertices[k] = VEC3{x + 1.0 + 0.4 * std::sin(k * 0.2), k * 0.1, 0.0};
  rev->point_a = VEC3{x, 0, 0};
  rev->point_b = VEC3{x, 1, 0};
  rev->angle = 360.0;
  rev->m = 100;
  POLY_RECORD* ext = add_poly(POLY_EXTRUDE, 5000, OBJ_SMOOTH_TRIANGLE);
  ext->flags = POLY_CLOSED;
  for (int k = 0; k < 5000; ++k) {
    const double a = k * 2.0 * 3.141592653589793 / 5000, rho = 3.0 + 0.3 * std::sin(k * 0.05);
    ext->vertices[k] = VEC3{x + rho * std::cos(a), -2.0, rho * std::sin(a)};
  }
  ext->point_a = VEC3{0, 0, 0};
  ext->point_b = VEC3{0, 2, 0};
}

void build_smooth_sweeps() {
  new_layer(LAYER_ON);
  for (int pair = 0; pair < sweep_pairs; ++pair) add_sweeps(pair * 8.0);
}

struct KIND {
  const char* name;
  void (*build)();
};

const KIND kinds[] = {
    {"primitives", build_primitives},
    {"triangles", [] { build_triangles(0); }},
    {"smooth-triangles", [] { build_triangles(OBJ_SMOOTH_TRIANGLE); }},
    {"smooth-faces", build_smooth_faces},
    {"mesh", [] { build_mesh(0); }},
    {"smooth-mesh", [] { build_mesh(OBJ_SMOOTH_TRIANGLE); }},
    {"smooth-sweeps", build_smooth_sweeps},
};

// Runs povray on the scene, its output in log; returns the parse time it
// reports (seconds), or -1.
double povray_parse_time(const std::string& scene, const std::string& log) {
  std::string input = "+I" + scene;
  const char* argv[] = {"povray", input.c_str(), "+L/usr/share/povray-3.7/include", "-D", "-F",
                        "+W8", "+H6", "-V", nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid;
  int rc = posix_spawnp(&pid, "povray", &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find("Parse Time:");
    if (at == std::string::npos) continue;
    size_t open = line.find('(', at);
    if (open != std::string::npos) return std::atof(line.c_str() + open + 1);
  }
  return -1;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string dir = argc > 1 ? argv[1] : (fs::temp_directory_path() / "kvx_pov_benchmark").string();
  const char* only = argc > 2 && std::strcmp(argv[2], "all") != 0 ? argv[2] : nullptr;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  fs::create_directories(dir);
  std::string script = dir + "/empty.script";
  std::ofstream(script).close();
  setenv("KVX_SCRIPT", script.c_str(), 1);  // headless host, no window
  setenv("KVX_WATCHDOG", "0", 1);
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  int font = installuserfont("C:\\usr\\share\\fonts\\opentype\\terminus\\terminus-normal.otb");
  settextstyle(font < 0 ? 0 : font, 0, 1);
  init_screen_globals();
  compute_screen_metrics();
  init_message_area();
  set_default_render_options(render_options);
  std::string dos = host_path_to_dos(dir.c_str());
  std::snprintf(scene_dir, sizeof scene_dir, "%s", dos.c_str());
  std::snprintf(support_dir, sizeof support_dir, "%s", dos.c_str());
  dos_chdir(dos.c_str());  // TRIANGLE.TMP goes here
  overwrite_without_asking = 1;
  decimals = 6;
  current_view.CAM = VEC3{0, 4, -20};
  current_view.TAR = VEC3{0, 0, 0};
  current_view.UP = VEC3{0, 1, 0};
  current_view.FOV = 45;

  std::vector<int> sizes = {10000, 100000, 1000000};
  const bool size_given = argc > 4 && std::strcmp(argv[4], "all") != 0;
  if (size_given) sizes = {std::max(2, std::atoi(argv[4]))};

  std::printf("%-17s %9s %10s %11s %11s %7s\n", "model", "size", "bytes", "export ms", "parse ms", "ratio");
  int failures = 0;
  for (const int size : sizes) {
    primitive_count = std::max(10, size);
    grid = std::max(1, static_cast<int>(std::sqrt(size / 2.0)));
    sweep_pairs = std::max(1, size / 10000);
    for (const KIND& kind : kinds) {
      if (only != nullptr && std::strcmp(only, kind.name) != 0) continue;
      if (!size_given && kind.build == build_primitives && size > 100000) continue;
      clear_scene();
      kind.build();
      add_light();
      std::snprintf(scene_name, sizeof scene_name, "BENCH%d", static_cast<int>(&kind - kinds));
      const std::string scene = dir + "/" + scene_name + ".POV";
      double best = 1e30;
      int result = 0;
      for (int run = 0; run < runs; ++run) {
        fs::remove(scene);
        auto t0 = std::chrono::steady_clock::now();
        result = cmd_exportpov();
        best = std::min(best, seconds_since(t0));
        if (best > 2.0) break;  // a slow writer: once is enough
      }
      double parse_s = -1;
      for (int run = 0; run < 3; ++run) {
        const double t = povray_parse_time(scene, dir + "/" + scene_name + ".log");
        if (t >= 0 && (parse_s < 0 || t < parse_s)) parse_s = t;
      }
      std::printf("%-17s %9d %10ju %11.2f %11.2f %6.1f%%\n", kind.name, size,
                  static_cast<uintmax_t>(fs::exists(scene) ? fs::file_size(scene) : 0), best * 1e3, parse_s * 1e3,
                  parse_s > 0 ? 100.0 * best / parse_s : 0.0);
      std::fflush(stdout);
      if (result != 1 || parse_s < 0) ++failures;
    }
  }
  std::printf("(scenes and POV-Ray logs in %s)\n", dir.c_str());
  clear_scene();
  closegraph();
  return failures == 0 ? 0 : 1;
}
