// Benchmark (a program, not a test): writes an R12 DXF file of 200,000
// 3DFACE entities, imports it with the program's DXF import and exports the
// model again as DXF and RAW, headless. Prints the import time (best of
// three) beside the time ezdxf.readfile needs for the same file, and each
// export's best time of RUNS beside the best time of one write(2) of the
// same bytes from memory to a new file in the same directory, the two timed
// in turns.
//
//   dxf_benchmark [WORK_DIR [all|exports [RUNS]]]
//
// With "exports" the import is run once and ezdxf not at all: the exports
// alone (for a profiler, with many RUNS).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"

extern char** environ;

namespace {

constexpr int FACES = 200000;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// R12 as CAD programs write it: a header, the tables, and faces with handles
// and three decimals.
bool write_faces_file(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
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
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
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

// The time of one call of `run` writing `path` anew: the file of the call
// before is removed first, outside the timing, so that no call pays for
// freeing the pages of the one before (the exports and the writes alike).
template <class F>
double timed_fresh(const std::string& path, F&& run) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  const auto t0 = Clock::now();
  run();
  return seconds_since(t0);
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One write(2) of the bytes to a new file, as an export ends up writing
// them (the file opened, written whole and closed); false when it was not.
bool write_once(const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == data.size();
}

// An export's best time of `runs` and that of one write of the bytes it
// wrote to a file beside it, timed in turns (an export, then a write) so
// that both meet the same state of the machine and the file system. The
// bytes are those of an untimed first export; false when it wrote none, a
// later run wrote others or a write failed.
struct EXPORT_FIGURES {
  double export_s = 1e300, write_s = 1e300;
  uintmax_t bytes = 0;
};
bool time_export(const std::string& path, int (*command)(), int runs, EXPORT_FIGURES& out) {
  timed_fresh(path, command);
  const std::string data = file_bytes(path);
  if (data.empty()) return false;
  out.bytes = data.size();
  const std::string copy = path + ".copy";
  bool written = true;
  for (int i = 0; i < runs; ++i) {
    out.export_s = std::min(out.export_s, timed_fresh(path, command));
    out.write_s = std::min(out.write_s, timed_fresh(copy, [&] { written = write_once(copy, data) && written; }));
  }
  std::error_code ec;
  std::filesystem::remove(copy, ec);
  return written && file_bytes(path) == data;
}

void print_export(const char* name, const EXPORT_FIGURES& f) {
  std::printf("%-16s %.1f ms   one write of its %ju bytes: %.1f ms   (%.2fx)\n", name, f.export_s * 1e3, f.bytes,
              f.write_s * 1e3, f.write_s > 0 ? f.export_s / f.write_s : 0.0);
}

int answer_yes(const char*) { return 1; }

int faces_in_model() {
  int n = 0;
  for (int l = 0; l < layer_count; ++l)
    for (const OBJ_NODE* node = layer_table[l].head; node; node = node->next) ++n;
  return n;
}

std::filesystem::path default_dir() {
  std::error_code ec;
  return std::filesystem::temp_directory_path(ec) / "kvx_dxf_benchmark";
}

int usage(const char* message) {
  std::fprintf(stderr,
               "dxf_benchmark: %s\n"
               "usage: dxf_benchmark [WORK_DIR [all|exports [RUNS]]]\n"
               "  WORK_DIR  a directory for the files (made when missing; default %s)\n"
               "  all       the import beside ezdxf.readfile, then both exports (the default)\n"
               "  exports   the import once, untimed, then the exports alone\n"
               "  RUNS      the exports' best of RUNS runs, each beside one write (default 10)\n",
               message, default_dir().c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc > 4) return usage("too many arguments");
  std::error_code ec;
  fs::path dir_path = argc > 1 ? fs::path(argv[1]) : default_dir();
  if (dir_path.empty()) return usage("WORK_DIR is empty");
  const std::string mode_arg = argc > 2 ? argv[2] : "all";
  if (mode_arg != "all" && mode_arg != "exports") return usage(("unknown mode '" + mode_arg + "'").c_str());
  const bool exports_only = mode_arg == "exports";
  int runs = 10;
  if (argc > 3) {
    char* end = nullptr;
    const long n = std::strtol(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || n < 1 || n > 1000) return usage("RUNS must be a number from 1 to 1000");
    runs = static_cast<int>(n);
  }
  dir_path = fs::absolute(dir_path, ec);
  const std::string dir = dir_path.string();
  const std::string dos = host_path_to_dos(dir.c_str());
  if (dos.size() + 1 + sizeof "BENCH.DXF.copy" > sizeof work_dir) {
    std::fprintf(stderr, "dxf_benchmark: the directory '%s' is too long (at most %zu characters)\n", dir.c_str(),
                 sizeof work_dir - 1 - sizeof "BENCH.DXF.copy");
    return 2;
  }
  if (!ec) fs::create_directories(dir_path, ec);
  if (ec || !fs::is_directory(dir_path)) {
    std::fprintf(stderr, "dxf_benchmark: cannot make the directory '%s': %s\n", dir.c_str(),
                 ec ? ec.message().c_str() : "a file of that name is in the way");
    return 2;
  }
  const std::string input = dir + "/FACES.DXF";
  if (!write_faces_file(input)) {
    std::fprintf(stderr, "dxf_benchmark: cannot write '%s'\n", input.c_str());
    return 2;
  }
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
  std::snprintf(work_dir, sizeof work_dir, "%s", dos.c_str());
  std::snprintf(work_name, sizeof work_name, "BENCH");
  decimals = 6;

  int imported = 0;
  double import_s = 1e300;
  for (int i = 0; i < (exports_only ? 1 : 3); ++i) {
    clear_scene();
    append_layer();
    init_message_area();
    const auto t0 = Clock::now();
    imported = import_dxf_file(host_path_to_dos(input.c_str()).c_str(), answer_yes);
    import_s = std::min(import_s, seconds_since(t0));
  }
  const int faces = faces_in_model();
  std::printf("input:           %s (%ju bytes, %d faces imported, result %d)\n", input.c_str(),
              static_cast<uintmax_t>(fs::file_size(input, ec)), faces, imported);
  int failures = imported == 1 && faces == FACES ? 0 : 1;
  if (!exports_only) {
    const double ezdxf_s = ezdxf_read_time(input, dir + "/ezdxf.out");
    if (ezdxf_s < 0) ++failures;
    std::printf("DXF import:      %.3f s   ezdxf.readfile: %.3f s   (%.1fx)\n", import_s, ezdxf_s,
                import_s > 0 ? ezdxf_s / import_s : 0.0);
  }
  std::fflush(stdout);
  const struct {
    const char* name;
    const char* file;
    int (*command)();
  } exports[] = {{"EXPORTDXF:", "/BENCH.DXF", cmd_exportdxf}, {"EXPORTRAW:", "/BENCH.RAW", cmd_exportraw}};
  for (const auto& e : exports) {
    EXPORT_FIGURES figures;
    if (time_export(dir + e.file, e.command, runs, figures)) {
      print_export(e.name, figures);
    } else {
      std::printf("%-16s failed: no file, not the same bytes every run, or a write failed (%s%s)\n", e.name,
                  dir.c_str(), e.file);
      ++failures;
    }
    std::fflush(stdout);
  }
  clear_scene();
  closegraph();
  return failures == 0 ? 0 : 1;
}
