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
#include "saved_objects.h"
#include "model/layers.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "shell/layouts.h"
#include "shell/viewport.h"

namespace edit_program {

// ---- the work file the run starts from

// One viewport (TOP unless `view_type` says otherwise), area 10, no grid or
// snap, camera at `camera` (by default (14, 10, -18)) looking at the origin
// (its symbol drawn with `camera_symbol`), auto_redraw on;
// `fill` adds the objects (and may set the stored settings).
inline void write_start_file(const std::string& program_dir, void (*fill)(), int deselect = 0,
                             int view_type = VIEW_TOP, int camera_symbol = 0,
                             const VEC3& camera = VEC3{14, 10, -18}) {
  clear_scene();
  ASSERT_EQ(append_layer(), 1);
  fill();
  saved_objects::set_start_views(view_type, camera_symbol, camera);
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

using saved_objects::le_f64;
using saved_objects::le_i32;
using saved_objects::le_vec;

struct Saved {
  int32_t type = 0;
  std::string texture;
  int flags = 0;
  PRIMITIVE_RECORD prim{};  // primitives only
};

inline std::vector<Saved> read_saved(const std::string& path) {
  const std::string b = read_text_file(path);
  std::vector<Saved> out;
  saved_objects::for_each_saved_node(b, path, [&](const saved_objects::SavedNode& n) {
    Saved s;
    s.type = n.type;
    s.texture = n.texture;
    s.flags = n.flags;
    if (s.type == OBJ_PRIMITIVE) s.prim = saved_objects::saved_primitive(b, n.record);
    out.push_back(s);
  });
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
