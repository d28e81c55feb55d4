#pragma once
// Whole-program tests of the editing commands: the work file a run starts
// from (written by the program's own writer), the objects read back from
// the file it saved, and the script of prompts and answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kvx_harness.h"
#include "model/layers.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "shell/layouts.h"
#include "shell/viewport.h"

namespace edit_program {

// ---- the work file the run starts from

// One viewport (TOP unless `view_type` says otherwise), area 10, no grid or
// snap, camera at (14, 10, -18) looking at the origin (its symbol drawn
// with `camera_symbol`), auto_redraw on;
// `fill` adds the objects (and may set the stored settings).
inline void write_start_file(const std::string& program_dir, void (*fill)(), int deselect = 0,
                             int view_type = VIEW_TOP, int camera_symbol = 0) {
  clear_scene();
  ASSERT_EQ(append_layer(), 1);
  fill();
  viewport_layout = 1;
  active_viewport = 1;
  for (Graph_Win& v : viewport_slots) {
    v = Graph_Win();
    v.UP = VEC3{0, 1, 0};
    set_camera(v, VEC3{14, 10, -18}, VEC3{0, 0, 0});
    set_fov(v, 45.0);
    v.camera_defined = 1;
    set_view_type(v, view_type);
    set_area(v, 10.0);
    v.GRID = 0;
    v.SNAP = 0;
    v.AXIS = 0;
    v.CENTER = 0;
    v.CAMERA = camera_symbol;
    v.visible = 1;
  }
  current_view = viewport_slots[0];
  regen_after_create = 0;
  auto_redraw = 1;
  blips_mode = 0;  // no marks left at picked points
  deselect_after_edit = deselect;
  const std::string path = host_path_to_dos((program_dir + "/WORK/EDIT.KVX").c_str());
  ASSERT_EQ(save_work_file(path.c_str()), 1) << path;
  clear_scene();
  append_layer();
  deselect_after_edit = 0;
  blips_mode = 1;
}

inline PRIMITIVE_RECORD prim(int kind, VEC3 position) {
  PRIMITIVE_RECORD r{};
  r.kind = kind;
  r.position = position;
  r.scale = VEC3{1, 1, 1};
  r.segments = 8;
  return r;
}

inline void add(const PRIMITIVE_RECORD& r) { ASSERT_NE(create_primitive_node(r), nullptr); }

// ---- reading back what the run saved

inline int32_t le_i32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return static_cast<int32_t>(v);
}

inline double le_f64(const std::string& b, size_t at) {
  uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

inline VEC3 le_vec(const std::string& b, size_t at) { return VEC3{le_f64(b, at), le_f64(b, at + 8), le_f64(b, at + 16)}; }

struct Saved {
  int32_t type = 0;
  std::string texture;
  int flags = 0;
  PRIMITIVE_RECORD prim{};  // primitives only
};

inline std::vector<Saved> read_saved(const std::string& path) {
  const std::string b = read_text_file(path);
  std::vector<Saved> out;
  const size_t layers_at = WF_HEADER_SIZE + 8 + 4 * WF_VIEW_SIZE + WF_RENDER_OPTIONS_SIZE + 4 * WF_SETTINGS_COUNT + 12;
  if (b.size() < layers_at + 8) {
    ADD_FAILURE() << path << " is too short: " << b.size();
    return out;
  }
  size_t at = layers_at + 8 + static_cast<size_t>(WF_LAYER_SIZE) * static_cast<size_t>(le_i32(b, layers_at));
  while (at + 8 <= b.size()) {
    if (le_i32(b, at) == -1) break;
    Saved s;
    s.type = le_i32(b, at + 4);
    s.texture = std::string(b.c_str() + at + 8);
    s.flags = static_cast<unsigned char>(b[at + 8 + WF_OBJECT_NAME_SIZE]);
    const size_t r = at + 8 + WF_OBJECT_NAME_SIZE + 1;
    size_t size = 0;
    switch (s.type) {
      case OBJ_TRIANGLE: size = WF_TRIANGLE_SIZE; break;
      case OBJ_FACE: size = WF_FACE_SIZE; break;
      case OBJ_PRIMITIVE: size = WF_PRIMITIVE_SIZE; break;
      case OBJ_LIGHT: size = WF_LIGHT_SIZE; break;
      default: ADD_FAILURE() << "object of type " << s.type; return out;
    }
    if (r + size > b.size()) {
      ADD_FAILURE() << "cut-off record";
      return out;
    }
    if (s.type == OBJ_PRIMITIVE) {
      PRIMITIVE_RECORD& p = s.prim;
      std::memcpy(p.file_name, b.data() + r, 16);
      p.position = le_vec(b, r + 16);
      p.size = le_vec(b, r + 40);
      p.scale = le_vec(b, r + 64);
      p.rotation = le_vec(b, r + 88);
      p.segments = le_i32(b, r + 112);
      p.image_type = le_i32(b, r + 116);
      p.kind = le_i32(b, r + 120);
      p.radius1 = le_f64(b, r + 124);
      p.radius2 = le_f64(b, r + 132);
      p.length = le_f64(b, r + 140);
      p.flags = static_cast<unsigned char>(b[r + 148]);
    }
    out.push_back(s);
    at = r + size;
  }
  return out;
}

inline const PRIMITIVE_RECORD* find_kind(const std::vector<Saved>& saved, int kind) {
  for (const Saved& s : saved)
    if (s.type == OBJ_PRIMITIVE && s.prim.kind == kind) return &s.prim;
  ADD_FAILURE() << "no primitive of kind " << kind;
  return nullptr;
}

// ---- the script

// A prompt waited for, then an answer: typed text and Enter, Enter alone
// (nullptr), a cancel ("^C") or nothing ("": a text only waited for).
struct Step {
  const char* prompt;
  const char* typed;
};

inline std::string steps(const std::vector<Step>& list) {
  std::string s;
  for (const Step& st : list) {
    s += "wait " + std::string(st.prompt) + "\n";
    if (!st.typed)
      s += "key Enter\n";
    else if (!*st.typed)
      continue;  // only waited for
    else if (std::string(st.typed) == "^C")
      s += "key Ctrl-C\n";
    else
      s += "type " + std::string(st.typed) + "\nkey Enter\n";
  }
  return s;
}

// EDIT with the object picked at a typed point of its outline.
inline std::string edit_at(const char* point) {
  return steps({{"Command: ", "EDIT"}, {"Select Objects> ", point}});
}

inline const char* const SAVE_AND_EXIT =
    "wait Command: \n"
    "type EXIT\nkey Enter\n"
    "wait Save changes to <EDIT>?\n"
    "type Y\nkey Enter\n";

inline std::string run_and_read(const std::string& dir, const std::string& script, std::vector<Saved>& saved) {
  KvxRun run = run_kvx(dir, script, {"EDIT.KVX"}, 60);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
  saved = read_saved(dir + "/WORK/EDIT.KVX");
  return run.transcript;
}


// Centre pixel of cell (x, y) of a w x h dialog on the 640 x 480 screen.
inline std::string dialog_cell(int w, int h, int x, int y) {
  const int left = (79 + 1) / 2 - w / 2 - 1;
  const int top = (29 + 1) / 2 - h / 2 - 1;
  return std::to_string((left + x) * 8 + 4) + " " + std::to_string((top + y) * 16 + 8);
}

}  // namespace edit_program
