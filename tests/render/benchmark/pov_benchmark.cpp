// Benchmark (a program, not a test): exports a scene of 10,000 primitives
// with the scene writer and prints the export time beside the time POV-Ray
// needs to parse the same file.
//
//   pov_benchmark [WORK_DIR]
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/layers.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "render/lights.h"
#include "render/pov_writer.h"
#include "render/render_options.h"
#include "shell/message.h"
#include "shell/startup.h"
#include "shell/viewport.h"

extern char** environ;

namespace {

constexpr int PRIMITIVES = 10000;

void build_model() {
  const int kinds[6] = {PRIM_SPHERE, PRIM_CONE, PRIM_TORUS, PRIM_DISC, PRIM_CUBE, PRIM_SPHERE};
  for (int l = 0; l < 10; ++l) {
    append_layer();
    current_layer = layer_count - 1;
    layer_table[current_layer].flags = static_cast<unsigned char>(LAYER_ON | (l % 2 ? LAYER_CSG_UNION : 0));
    for (int i = 0; i < PRIMITIVES / 10; ++i) {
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
  LIGHT_RECORD light;
  init_light_record(light);
  light.position = VEC3{10, 20, -20};
  create_light_node(light);
}

// Runs povray on the scene, its output in log; returns the parse time it
// reports (seconds), or -1.
double povray_parse_time(const std::string& scene, const std::string& log, double& wall) {
  std::string input = "+I" + scene;
  const char* argv[] = {"povray", input.c_str(), "+L/usr/share/povray-3.7/include", "-D", "-F",
                        "+W8", "+H6", "-V", nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid;
  auto t0 = std::chrono::steady_clock::now();
  int rc = posix_spawnp(&pid, "povray", &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string dir = argc > 1 ? argv[1] : (fs::temp_directory_path() / "kvx_pov_benchmark").string();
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
  std::snprintf(scene_name, sizeof scene_name, "BENCH");
  overwrite_without_asking = 1;
  decimals = 6;
  current_view.CAM = VEC3{0, 4, -20};
  current_view.TAR = VEC3{0, 0, 0};
  current_view.UP = VEC3{0, 1, 0};
  current_view.FOV = 45;

  build_model();
  auto t0 = std::chrono::steady_clock::now();
  int result = cmd_exportpov();
  double export_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::string scene = dir + "/BENCH.POV";
  double wall = 0;
  double parse_s = povray_parse_time(scene, dir + "/povray.log", wall);
  std::printf("primitives:        %d\n", PRIMITIVES);
  std::printf("scene file:        %s (%ju bytes, result %d)\n", scene.c_str(),
              static_cast<uintmax_t>(fs::exists(scene) ? fs::file_size(scene) : 0), result);
  std::printf("export time:       %.3f s\n", export_s);
  std::printf("povray parse time: %.3f s (povray run %.3f s; log %s/povray.log)\n", parse_s, wall, dir.c_str());
  clear_scene();
  closegraph();
  return result == 1 && parse_s >= 0 ? 0 : 1;
}
