#pragma once
// Shared by the DXF, RAW and work-file fuzzers: a headless screen for the
// message area and the drawing, the input written to a file, the checks
// every loaded model must pass, and the model drawn and exported as a user
// would after a load.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/view.h"
#include "model/visitors.h"
#include "platform/dos.h"
#include "model/work_names.h"
#include "model/workfile.h"
#include "platform/graphics.h"
#include "render/exchange_export.h"
#include "render/pov_writer.h"
#include "model/render_options_record.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/shade.h"
#include "shell/startup.h"

namespace import_fuzz {

// The process's own directory for everything it writes (the input, scenes,
// exports, saved work files), removed when the process ends; its host path.
inline const std::string& scratch_host_dir() {
  static const std::string host = [] {
    std::string dir = "/tmp/kvx_fuzz_" + std::to_string(getpid());
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) std::abort();
    return dir;
  }();
  // Registered once `host` is made, so that it runs before `host` goes.
  [[maybe_unused]] static const bool removed_at_exit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_host_dir(), ignored);
  }) == 0;
  return host;
}

// The scratch directory's DOS path.
inline const std::string& scratch_dir() {
  static const std::string dos = host_path_to_dos(scratch_host_dir().c_str());
  return dos;
}

// What a load or an import may change besides the model: the views, the
// render options and the stored settings. Each input starts from the state
// kept at the start, so that a crasher does the same on its own.
struct PROGRAM_STATE {
  Graph_Win view, slots[4];
  int32_t active, layout;
  RENDER_OPTIONS options;
  int settings[WF_SETTINGS_COUNT];
};

inline PROGRAM_STATE& start_state() {
  static PROGRAM_STATE state;
  return state;
}

inline void keep_start_state() {
  PROGRAM_STATE& s = start_state();
  s.view = current_view;
  for (int i = 0; i < 4; ++i) s.slots[i] = viewport_slots[i];
  s.active = active_viewport;
  s.layout = viewport_layout;
  s.options = render_options;
  for (int i = 0; i < WF_SETTINGS_COUNT; ++i) s.settings[i] = *work_settings[i];
}

inline void restore_start_state() {
  const PROGRAM_STATE& s = start_state();
  current_view = s.view;
  for (int i = 0; i < 4; ++i) viewport_slots[i] = s.slots[i];
  active_viewport = s.active;
  viewport_layout = s.layout;
  render_options = s.options;
  for (int i = 0; i < WF_SETTINGS_COUNT; ++i) *work_settings[i] = s.settings[i];
}

inline void start_screen() {
  const std::string script = scratch_host_dir() + "/empty.script";
  if (FILE* f = std::fopen(script.c_str(), "w")) std::fclose(f);
  setenv("KVX_SCRIPT", script.c_str(), 1);
  setenv("KVX_WATCHDOG", "0", 1);
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  int font = installuserfont("C:\\usr\\share\\fonts\\opentype\\terminus\\terminus-normal.otb");
  if (font >= 0) settextstyle(font, 0, 1);
  init_screen_globals();
  compute_screen_metrics();
  init_message_area();
  set_default_render_options(render_options);
  keep_start_state();
}

// The input as a file; its DOS path.
inline std::string write_input(const uint8_t* data, size_t size, const char* ext) {
  const std::string host = scratch_host_dir() + "/input" + ext;
  FILE* f = std::fopen(host.c_str(), "wb");
  if (!f) return "";
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return host_path_to_dos(host.c_str());
}

// The program's directories, all in the scratch directory.
inline void use_scratch_dir() {
  const std::string& dir = scratch_dir();
  for (char* d : {program_dir, work_dir, support_dir, pov_dir, scene_dir, out_dir})
    std::snprintf(d, DIR_LENGTH + 1, "%s", dir.c_str());
}

// What a user does with a loaded model: every viewport drawn, the current
// one shaded (with the loaded shade settings), the scene, DXF and RAW files
// written (over the last ones, without asking). What went wrong, or null.
inline const char* draw_and_export() {
  use_scratch_dir();
  std::snprintf(work_name, sizeof work_name, "FUZZ");
  std::snprintf(scene_name, sizeof scene_name, "FUZZ");
  overwrite_without_asking = 1;
  redraw_all_viewports();
  shade_thread_limit = 1;
  if (init_shade_buffers()) {
    visit_mode = VISIT_SHADE;
    redraw_viewport();
    visit_mode = VISIT_DRAW;
    free_shade_buffers();
  }
  if (cmd_exportpov() != 1) return "scene not written";
  cmd_exportdxf();
  cmd_exportraw();
  return nullptr;
}

inline bool finite(const VEC3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// What is wrong with the model, or null: lists not well linked, no current
// layer, records that do not draw within bounds, a coordinate that is not a
// number, a selected count other than the marks. An
// import makes no polygon of fewer than two vertices; a work file may hold
// one without vertices.
inline const char* model_fault(int min_poly_vertices = 2) {
  if (layer_count < 1 || layer_count > MAX_LAYERS) return "layer count";
  if (current_layer < 0 || current_layer >= layer_count) return "current layer";
  int selected = 0;
  for (int i = 0; i < layer_count; ++i) {
    if (layer_table[i].name[sizeof layer_table[i].name - 1] != '\0') return "layer name";
    OBJ_NODE* prev = nullptr;
    for (OBJ_NODE* n = layer_table[i].head; n; n = n->next) {
      if (n->prev != prev || !n->record) return "object list";
      selected += n->selected != 0;
      if (n->type == OBJ_FACE) {
        const auto& r = *static_cast<const FACE_RECORD*>(n->record);
        if (!finite(r.corner1) || !finite(r.corner2) || !finite(r.corner3) || !finite(r.corner4)) return "face corner";
      } else if (n->type == OBJ_TRIANGLE) {
        const auto& r = *static_cast<const TRIANGLE_RECORD*>(n->record);
        if (!finite(r.corner1) || !finite(r.corner2) || !finite(r.corner3)) return "triangle corner";
      } else if (n->type == OBJ_POLY) {
        const auto& r = *static_cast<const POLY_RECORD*>(n->record);
        if (r.count < min_poly_vertices || r.count < 0 || (r.count > 0 && !r.vertices)) return "polygon vertices";
        for (int k = 0; k < r.count; ++k)
          if (!finite(r.vertices[k])) return "polygon vertex";
        if (r.subtype == POLY_MESH && r.count > 0 && (r.m < 0 || r.n < 0 || (r.m + 1LL) * (r.n + 1LL) != r.count))
          return "mesh grid";
      }
      prev = n;
    }
  }
  if (selected != selected_count) return "selected count";
  return nullptr;
}

inline void check_model(int min_poly_vertices = 2) {
  if (model_fault(min_poly_vertices)) __builtin_trap();
}

// The RAW insertion questions answered in turn by a point, an empty answer
// and a cancel, so that moves and erases both run; call_count from 0.
inline int place_move_keep_or_erase(VEC3& insertion, int call_count) {
  switch (call_count % 3) {
    case 0: insertion = VEC3{1.0, -2.0, 0.5}; return 1;
    case 1: return 1;
    default: return 0;
  }
}

// The objects of each layer.
inline std::vector<int> object_counts() {
  std::vector<int> counts;
  for (int i = 0; i < layer_count; ++i) {
    int n = 0;
    for (OBJ_NODE* o = layer_table[i].head; o; o = o->next) ++n;
    counts.push_back(n);
  }
  return counts;
}

// An empty model of `layers` layers, the first current, in the start state.
inline void fresh_model(int layers = 1) {
  restore_start_state();
  clear_scene();
  for (int i = 0; i < layers; ++i) append_layer();
  current_layer = 0;
}

// A work file opened, or merged into a model of two layers; what loads is
// drawn, shaded and exported, saved, and must open again whole into the
// same model. What went wrong, or null.
inline const char* work_file_fault(const std::string& dos, bool merge) {
  fresh_model(2);
  const int loaded = merge ? merge_work_file(dos.c_str()) : open_work_file(dos.c_str());
  if (const char* fault = model_fault(0)) return fault;
  if (!loaded) return nullptr;
  if (const char* fault = draw_and_export()) return fault;
  const std::vector<int> counts = object_counts();
  const std::string saved = scratch_dir() + "\\FUZZ.KVX";
  if (!save_work_file(saved.c_str())) return "not saved";
  fresh_model(1);
  if (!open_work_file(saved.c_str()) || work_file_damaged) return "saved file does not open whole";
  if (object_counts() != counts) return "saved file opens into another model";
  return model_fault(0);
}

}  // namespace import_fuzz
