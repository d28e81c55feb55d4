#pragma once
// Shared set-up of the render tests: a graphics screen for the message area,
// a scratch directory with the program's directory globals pointing into it,
// a model built through the creators, and the run of the ray-tracer bridge.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "render/render_option_dialogs.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "support/file_size_limit.h"
#include "support/kvx_harness.h"

namespace render_test {

inline void ensure_dir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
}

inline void remove_tree(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  ASSERT_FALSE(std::filesystem::exists(dir)) << dir;
}

inline void copy_file_to(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << from << " -> " << to << ": " << ec.message();
}

inline void set_text(char* dest, size_t size, const std::string& text) {
  std::snprintf(dest, size, "%s", text.c_str());
}

// Graphics for show_message, default settings, and the directories of a
// scratch program directory `root` (host form): SCENE for scenes and images.
inline void start_render_environment(const std::string& root) {
  // The headless host (an empty script, no watchdog): no window is opened.
  static const std::string script = KVX_SCRATCH_DIR "/test_tmp/render_empty.script";
  ensure_dir(KVX_SCRATCH_DIR "/test_tmp");
  if (FILE* f = std::fopen(script.c_str(), "w")) std::fclose(f);
  setenv("KVX_SCRIPT", script.c_str(), 0);
  setenv("KVX_WATCHDOG", "0", 0);
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  int font = installuserfont("C:\\usr\\share\\fonts\\opentype\\terminus\\terminus-normal.otb");
  ASSERT_GE(font, 0);
  settextstyle(font, 0, 1);
  // Tests build their model from nothing, whatever an earlier test left.
  clear_scene();
  init_screen_globals();
  compute_screen_metrics();
  init_message_area();
  set_default_render_options(render_options);
  remove_tree(root);
  ensure_dir(root + "/SCENE");
  ensure_dir(root + "/SUPPORT");
  copy_file_to(KVX_SOURCE_DIR "/support/INCLUDE.DAT", root + "/SUPPORT/INCLUDE.DAT");
  std::string dos_root = host_path_to_dos(root.c_str());
  set_text(program_dir, sizeof program_dir, dos_root);
  set_text(support_dir, sizeof support_dir, dos_root + "\\SUPPORT");
  set_text(pov_dir, sizeof pov_dir, dos_root);
  set_text(scene_dir, sizeof scene_dir, dos_root + "\\SCENE");
  set_text(out_dir, sizeof out_dir, dos_root + "\\SCENE");
  set_text(lib_dir, sizeof lib_dir, "C:\\usr\\share\\povray-3.7\\include");
  set_text(pov_exe, sizeof pov_exe, "POVBRIDGE");
  set_text(scene_name, sizeof scene_name, "KVX");
  set_text(output_name, sizeof output_name, "KVX");
  set_text(work_name, sizeof work_name, "KVX");
  decimals = 6;
  overwrite_without_asking = 1;
  batch_render = 0;
  restart_after_render = 0;
  ASSERT_EQ(dos_chdir(dos_root.c_str()), 0);
  current_view.CAM = VEC3{0.0, 4.0, -10.0};
  current_view.TAR = VEC3{0.0, 0.0, 0.0};
  current_view.UP = VEC3{0.0, 1.0, 0.0};
  current_view.FOV = 45.0;
  current_view.AREA = 10.0;
}

inline void stop_render_environment() {
  clear_scene();
  closegraph();
}

// A new layer named `name`, made current.
inline int add_layer(const char* name, int flags) {
  EXPECT_EQ(append_layer(), 1);
  int l = layer_count - 1;
  std::snprintf(layer_table[l].name, sizeof layer_table[l].name, "%s", name);
  layer_table[l].flags = static_cast<unsigned char>(flags);
  current_layer = l;
  return l;
}

inline PRIMITIVE_RECORD primitive(int kind, VEC3 position) {
  PRIMITIVE_RECORD r{};
  r.kind = kind;
  r.position = position;
  r.size = VEC3{1.0, 1.0, 1.0};
  r.scale = VEC3{1.0, 1.0, 1.0};
  r.segments = 8;
  return r;
}

inline OBJ_NODE* add_primitive(const PRIMITIVE_RECORD& r, int node_flags = 0) {
  OBJ_NODE* n = create_primitive_node(r);
  EXPECT_NE(n, nullptr);
  if (n) n->flags = static_cast<char>(node_flags);
  return n;
}

inline OBJ_NODE* add_triangle(VEC3 a, VEC3 b, VEC3 c, int node_flags) {
  auto* t = static_cast<TRIANGLE_RECORD*>(std::malloc(sizeof(TRIANGLE_RECORD)));
  t->corner1 = a;
  t->corner2 = b;
  t->corner3 = c;
  OBJ_NODE* n = add_object_node(t, OBJ_TRIANGLE);
  EXPECT_NE(n, nullptr);
  n->flags = static_cast<char>(node_flags);
  return n;
}

inline OBJ_NODE* add_face(VEC3 a, VEC3 b, VEC3 c, VEC3 d, int node_flags) {
  auto* f = static_cast<FACE_RECORD*>(std::malloc(sizeof(FACE_RECORD)));
  f->corner1 = a;
  f->corner2 = b;
  f->corner3 = c;
  f->corner4 = d;
  OBJ_NODE* n = add_object_node(f, OBJ_FACE);
  EXPECT_NE(n, nullptr);
  n->flags = static_cast<char>(node_flags);
  return n;
}

inline OBJ_NODE* add_light(unsigned char flags, VEC3 position, VEC3 point_at) {
  LIGHT_RECORD r;
  init_light_record(r);
  r.flags = flags;
  r.position = position;
  r.point_at = point_at;
  if (flags & LIGHT_AREA) {
    r.area_width = 2.0;
    r.area_height = 1.0;
  }
  OBJ_NODE* n = create_light_node(r);
  EXPECT_NE(n, nullptr);
  return n;
}

// A mesh smoothed into Bezier patches, of (n + 1) x (m + 1) control points
// from point(row, col), u and v steps 4 and flatness 0.01, on the current
// layer.
template <typename Point>
inline OBJ_NODE* add_bezier_mesh(int n, int m, unsigned char closed, Point point) {
  auto* r = static_cast<POLY_RECORD*>(std::calloc(1, sizeof(POLY_RECORD)));
  r->subtype = POLY_MESH;
  r->flags = static_cast<unsigned char>(POLY_SPLINE | closed);
  r->n = n;
  r->m = m;
  r->count = (n + 1) * (m + 1);
  r->vertices = static_cast<VEC3*>(std::calloc(r->count, sizeof(VEC3)));
  for (int row = 0; row <= n; ++row)
    for (int c = 0; c <= m; ++c) r->vertices[row * (m + 1) + c] = point(row, c);
  r->resolution = 4;
  r->angle = 4.0;
  r->point_a.x = 0.01;
  OBJ_NODE* node = add_object_node(r, OBJ_POLY);
  EXPECT_NE(node, nullptr);
  return node;
}

// Everything in a stream from its start; the stream is closed.
inline std::string read_and_close(FILE* f) {
  std::string out;
  std::fflush(f);
  std::rewind(f);
  char buf[8192];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, got);
  std::fclose(f);
  return out;
}

// A name of its own under the build tree for the running test.
inline std::string test_dir(const std::string& prefix) {
  return KVX_SCRATCH_DIR "/test_tmp/render/" + prefix +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

inline std::string read_file(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[8192];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, got);
  std::fclose(f);
  return out;
}

struct IMAGE_INFO {
  int width = 0, height = 0;
  int distinct = 0;  // distinct pixel values, up to 1000
  bool ok = false;
  std::vector<bool> lit;  // row by row: the pixel is not black
};

// Reads a binary PPM (what the bridge makes of the RAW output type).
inline IMAGE_INFO read_ppm(const std::string& path) {
  IMAGE_INFO info;
  std::string data = read_file(path);
  size_t pos = 0;
  auto next_token = [&]() {
    std::string tok;
    while (pos < data.size()) {
      char c = data[pos];
      if (c == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!tok.empty()) break;
        ++pos;
      } else {
        tok += c;
        ++pos;
      }
    }
    return tok;
  };
  if (next_token() != "P6") return info;
  info.width = std::atoi(next_token().c_str());
  info.height = std::atoi(next_token().c_str());
  int maxval = std::atoi(next_token().c_str());
  ++pos;  // the single blank after the header
  int bytes = maxval > 255 ? 6 : 3;
  if (info.width <= 0 || info.height <= 0 ||
      data.size() < pos + static_cast<size_t>(info.width) * info.height * bytes)
    return info;
  std::vector<std::string> seen;
  for (int i = 0; i < info.width * info.height && seen.size() < 1000; ++i) {
    std::string px = data.substr(pos + static_cast<size_t>(i) * bytes, bytes);
    bool found = false;
    for (const std::string& s : seen)
      if (s == px) {
        found = true;
        break;
      }
    if (!found) seen.push_back(px);
  }
  info.lit.resize(static_cast<size_t>(info.width) * info.height);
  for (size_t i = 0; i < info.lit.size(); ++i)
    info.lit[i] = data.find_first_not_of('\0', pos + i * bytes) < pos + (i + 1) * bytes;
  info.distinct = static_cast<int>(seen.size());
  info.ok = true;
  return info;
}

// Runs the bridge as the render command does: the option file as its only
// argument, with no display to show the image on (the harness gives none).
// Its output goes to OPTIONFILE.log; when it fails, or is killed after
// timeout_s, the test fails naming POV-Ray's first error.
inline int run_bridge(const std::string& option_host_path, int timeout_s = 120) {
  const std::string log = option_host_path + ".log";
  int rc = run_logged({KVX_BINARY_DIR "/povbridge", option_host_path}, "", log, timeout_s);
  if (rc != 0) ADD_FAILURE() << "povbridge ended with " << rc << ": " << first_render_error(read_file(log)) << " (" << log << ")";
  return rc;
}

// Runs RENDER.BAT as the user would: `sh PATH` from the current directory,
// or, as_program, `./RENDER.BAT` in its own directory. As with run_bridge,
// its output goes to BATCHFILE.log and a failure names POV-Ray's first error.
inline int run_render_batch(const std::string& batch_host_path, bool as_program = false) {
  const std::string log = batch_host_path + ".log";
  const std::filesystem::path bat(batch_host_path);
  int rc = as_program ? run_logged({"./" + bat.filename().string()}, bat.parent_path().string(), log, 120)
                      : run_logged({"/bin/sh", batch_host_path}, "", log, 120);
  if (rc != 0) ADD_FAILURE() << "sh RENDER.BAT ended with " << rc << ": " << first_render_error(read_file(log)) << " (" << log << ")";
  return rc;
}

}  // namespace render_test
