// Benchmark (a program, not a test): writes an R12 DXF file of 200,000
// 3DFACE entities, imports it with the program's DXF import and exports the
// model again as DXF and RAW, headless. Prints the import time beside the
// time ezdxf.readfile needs for the same file, and each export time beside
// the time one buffered write of the same bytes takes. The program's figures
// and the writes are the best of three runs.
//
//   dxf_benchmark [WORK_DIR [exports]]
//
// With "exports" the import is run once and ezdxf not at all: the exports
// alone, ten times each (each into a fresh file, as timed), for a profiler.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/layers.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "render/dxf_import.h"
#include "render/exchange_export.h"
#include "shell/message.h"
#include "shell/startup.h"

extern char** environ;

namespace {

constexpr int FACES = 200000;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// R12 as CAD programs write it: a header, the tables, and faces with handles
// and three decimals.
void write_faces_file(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  std::fputs("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$ORTHOMODE\n 70\n     0\n"
             "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n     2\n"
             "  0\nLAYER\n  2\n0\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n"
             "  0\nLAYER\n  2\nFACES\n 70\n     0\n 62\n     3\n  6\nCONTINUOUS\n"
             "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n"
             "  0\nSECTION\n  2\nENTITIES\n", f);
  for (int i = 0; i < FACES; ++i) {
    const double x = (i % 500) * 1.25 + 0.123, y = (i / 500) * 0.75 + 0.654, z = (i % 37) * 0.031;
    std::fprintf(f, "  0\n3DFACE\n  5\n%X\n  8\nFACES\n", i + 0x100);
    const double c[4][3] = {{x, y, z}, {x + 1.0, y, z + 0.5}, {x + 1.0, y + 0.5, z}, {x, y + 0.5, z + 0.25}};
    for (int k = 0; k < 4; ++k)
      std::fprintf(f, " 1%d\n%.3f\n 2%d\n%.3f\n 3%d\n%.3f\n", k, c[k][0], k, c[k][1], k, c[k][2]);
  }
  std::fputs("  0\nENDSEC\n  0\nEOF\n", f);
  std::fclose(f);
}

// ezdxf.readfile of the file, timed inside Python (its start-up left out);
// -1 when it fails.
double ezdxf_read_time(const std::string& path, const std::string& out) {
  const std::string code = "import sys, time, ezdxf\nt = time.perf_counter()\nezdxf.readfile(sys.argv[1])\n"
                           "print(time.perf_counter() - t)\n";
  const char* argv[] = {"/usr/bin/python3", "-c", code.c_str(), path.c_str(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  std::ifstream in(out);
  double t = -1;
  in >> t;
  return t;
}

constexpr int RUNS = 3;

// The best time of RUNS calls, each writing `path` anew: the file of the
// run before is removed first, outside the timing, so that no run pays for
// freeing the pages of the one before (the exports and the writes alike).
template <class F>
double best_time(const std::string& path, F&& run) {
  double best = 1e300;
  for (int i = 0; i < RUNS; ++i) {
    std::filesystem::remove(path);
    const auto t0 = Clock::now();
    run();
    const double t = seconds_since(t0);
    if (t < best) best = t;
  }
  return best;
}

// One buffered write of the file's bytes to a copy; its time.
double one_write_time(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  const std::string copy = path + ".copy";
  const double t = best_time(copy, [&] {
    if (FILE* f = std::fopen(copy.c_str(), "w")) {
      std::fwrite(data.data(), 1, data.size(), f);
      std::fclose(f);
    }
  });
  std::filesystem::remove(copy);
  return t;
}

int answer_yes(const char*) { return 1; }

int faces_in_model() {
  int n = 0;
  for (int l = 0; l < layer_count; ++l)
    for (const OBJ_NODE* node = layer_table[l].head; node; node = node->next) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string dir = argc > 1 ? argv[1] : (fs::temp_directory_path() / "kvx_dxf_benchmark").string();
  fs::create_directories(dir);
  const std::string script = dir + "/empty.script";
  std::ofstream(script).close();
  setenv("KVX_SCRIPT", script.c_str(), 1);  // headless host, no window
  setenv("KVX_WATCHDOG", "0", 1);
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  const int font = installuserfont("C:\\usr\\share\\fonts\\opentype\\terminus\\terminus-normal.otb");
  settextstyle(font < 0 ? 0 : font, 0, 1);
  init_screen_globals();
  compute_screen_metrics();
  init_message_area();
  const std::string dos = host_path_to_dos(dir.c_str());
  std::snprintf(work_dir, sizeof work_dir, "%s", dos.c_str());
  std::snprintf(work_name, sizeof work_name, "BENCH");
  decimals = 6;

  const bool exports_only = argc > 2 && std::string(argv[2]) == "exports";
  const std::string input = dir + "/FACES.DXF";
  write_faces_file(input);
  int imported = 0;
  double import_s = 1e300;
  for (int i = 0; i < (exports_only ? 1 : RUNS); ++i) {
    clear_scene();
    append_layer();
    init_message_area();
    const auto t0 = Clock::now();
    imported = import_dxf_file(host_path_to_dos(input.c_str()).c_str(), answer_yes);
    import_s = std::min(import_s, seconds_since(t0));
  }
  const int faces = faces_in_model();
  if (exports_only) {
    for (int i = 0; i < 10; ++i) {
      fs::remove(dir + "/BENCH.DXF");
      cmd_exportdxf();
      fs::remove(dir + "/BENCH.RAW");
      cmd_exportraw();
    }
    clear_scene();
    closegraph();
    return 0;
  }
  const double ezdxf_s = ezdxf_read_time(input, dir + "/ezdxf.out");

  const std::string dxf = dir + "/BENCH.DXF", raw = dir + "/BENCH.RAW";
  const double dxf_s = best_time(dxf, [] { cmd_exportdxf(); });
  const double raw_s = best_time(raw, [] { cmd_exportraw(); });
  const double dxf_write_s = one_write_time(dxf), raw_write_s = one_write_time(raw);

  auto size_of = [](const std::string& p) {
    return static_cast<uintmax_t>(fs::exists(p) ? fs::file_size(p) : 0);
  };
  std::printf("input:           %s (%ju bytes, %d faces imported, result %d)\n", input.c_str(), size_of(input),
              faces, imported);
  std::printf("DXF import:      %.3f s   ezdxf.readfile: %.3f s   (%.1fx)\n", import_s, ezdxf_s,
              import_s > 0 ? ezdxf_s / import_s : 0.0);
  std::printf("EXPORTDXF:       %.3f s   one write of its %ju bytes: %.3f s   (%.1fx)\n", dxf_s, size_of(dxf),
              dxf_write_s, dxf_write_s > 0 ? dxf_s / dxf_write_s : 0.0);
  std::printf("EXPORTRAW:       %.3f s   one write of its %ju bytes: %.3f s   (%.1fx)\n", raw_s, size_of(raw),
              raw_write_s, raw_write_s > 0 ? raw_s / raw_write_s : 0.0);
  clear_scene();
  closegraph();
  return imported == 1 && faces == FACES && ezdxf_s >= 0 ? 0 : 1;
}
