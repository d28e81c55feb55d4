// EDIT, GENERAL and TRANS on primitives as a user meets them: the real kvx
// run headless, the object picked by a typed point, the answers typed, and
// the records checked in the work file it saves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kvx_harness.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "modelling/primitive_commands.h"
#include "platform/dos.h"
#include "render/lights.h"
#include "shell/layouts.h"
#include "shell/viewport.h"

namespace {

// ---- the work file the run starts from

// One viewport, TOP, area 10, no grid; `fill` adds the objects.
void write_start_file(const std::string& program_dir, void (*fill)(), int deselect = 0) {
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
    set_view_type(v, VIEW_TOP);
    set_area(v, 10.0);
    v.GRID = 0;
    v.SNAP = 0;
    v.visible = 1;
  }
  current_view = viewport_slots[0];
  regen_after_create = 0;
  deselect_after_edit = deselect;
  const std::string path = host_path_to_dos((program_dir + "/WORK/EDIT.KVX").c_str());
  ASSERT_EQ(save_work_file(path.c_str()), 1) << path;
  clear_scene();
  append_layer();
  deselect_after_edit = 0;
}

PRIMITIVE_RECORD prim(int kind, VEC3 position) {
  PRIMITIVE_RECORD r{};
  r.kind = kind;
  r.position = position;
  r.scale = VEC3{1, 1, 1};
  r.segments = 8;
  return r;
}

void add(const PRIMITIVE_RECORD& r) { ASSERT_NE(create_primitive_node(r), nullptr); }

// ---- reading back what the run saved

int32_t le_i32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return static_cast<int32_t>(v);
}

double le_f64(const std::string& b, size_t at) {
  uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

VEC3 le_vec(const std::string& b, size_t at) { return VEC3{le_f64(b, at), le_f64(b, at + 8), le_f64(b, at + 16)}; }

struct Saved {
  int32_t type = 0;
  std::string texture;
  int flags = 0;
  PRIMITIVE_RECORD prim{};  // primitives only
};

std::vector<Saved> read_saved(const std::string& path) {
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

const PRIMITIVE_RECORD* find_kind(const std::vector<Saved>& saved, int kind) {
  for (const Saved& s : saved)
    if (s.type == OBJ_PRIMITIVE && s.prim.kind == kind) return &s.prim;
  ADD_FAILURE() << "no primitive of kind " << kind;
  return nullptr;
}

// ---- the script

// A prompt waited for, then an answer: typed text and Enter, Enter alone
// (nullptr) or a cancel ("^C").
struct Step {
  const char* prompt;
  const char* typed;
};

std::string steps(const std::vector<Step>& list) {
  std::string s;
  for (const Step& st : list) {
    s += "wait " + std::string(st.prompt) + "\n";
    if (!st.typed)
      s += "key Enter\n";
    else if (std::string(st.typed) == "^C")
      s += "key Ctrl-C\n";
    else
      s += "type " + std::string(st.typed) + "\nkey Enter\n";
  }
  return s;
}

// EDIT with the object picked at a typed point of its outline.
std::string edit_at(const char* point) {
  return steps({{"Command: ", "EDIT"}, {"Select Objects> ", point}});
}

const char* const SAVE_AND_EXIT =
    "wait Command: \n"
    "type EXIT\nkey Enter\n"
    "wait Save changes to <EDIT>?\n"
    "type Y\nkey Enter\n";

std::string run_and_read(const std::string& dir, const std::string& script, std::vector<Saved>& saved) {
  KvxRun run = run_kvx(dir, script, {"EDIT.KVX"}, 60);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  saved = read_saved(dir + "/WORK/EDIT.KVX");
  return run.transcript;
}

void fill_every_kind() {
  PRIMITIVE_RECORD s = prim(PRIM_SPHERE, {-3, 0, -3});
  s.radius1 = 0.5;
  s.flags = PRIM_FLAG_ORDER_XYZ;
  add(s);
  PRIMITIVE_RECORD d = prim(PRIM_DISC, {0, 0, -3});
  d.radius1 = 0.2;
  d.radius2 = 0.8;
  add(d);
  PRIMITIVE_RECORD c = prim(PRIM_CONE, {2, 0, -3});
  c.radius1 = 0.5;
  c.radius2 = 0.3;
  c.length = 1.0;
  add(c);
  PRIMITIVE_RECORD h = prim(PRIM_HEIGHTFIELD, {-3, 0, 1});
  std::strcpy(h.file_name, "HILLS.GIF");
  h.image_type = 1;
  h.size = VEC3{1, 1, 1};
  h.radius1 = 0.25;
  add(h);
  PRIMITIVE_RECORD b = prim(PRIM_CUBE, {1, 0, 1});
  b.size = VEC3{1, 1, 1};
  add(b);
  PRIMITIVE_RECORD t = prim(PRIM_TORUS, {3.5, 0, 3.5});
  t.radius1 = 0.6;
  t.radius2 = 0.2;
  add(t);
}

TEST(PrimitiveEditProgram, EveryKindsLoopKeepsItsRules) {
  const std::string dir = make_program_dir("PrimitiveEditLoops");
  // deselect_after_edit set: each EDIT leaves nothing selected, so the next
  // one asks for its object.
  write_start_file(dir, fill_every_kind, 1);
  std::string script;
  // Sphere: a negative radius is stored as its size; OR shows 1 for X-Y-Z
  // and 0 switches to X-Z-Y.
  script += edit_at("-2.5,0,-3") +
            steps({{"SPHERE Edit <Radius,Transform,General,OR,Exit>: ", "R"},
                   {"SPHERE> Set Radius <0.5000>: ", "-0.75"},
                   {"SPHERE Edit <Radius,Transform,General,OR,Exit>: ", "OR"},
                   {"SHPERE> Order of Rotation? (0=X-Z-Y, 1=X-Y-Z) <1>: ", "0"},
                   {"SPHERE Edit <Radius,Transform,General,OR,Exit>: ", "OR"},
                   {"SHPERE> Order of Rotation? (0=X-Z-Y, 1=X-Y-Z) <0>: ", nullptr},
                   {"SPHERE Edit <Radius,Transform,General,OR,Exit>: ", "E"}});
  // Disc: an inner radius above the outer one becomes the outer one.
  script += edit_at("0.8,0,-3") +
            steps({{"DISC Edit <Inner,Outer,Transform,General,OR,Exit>: ", "I"},
                   {"DISC> Set Inner Radius <0.2000>: ", "5"},
                   {"DISC Edit <Inner,Outer,Transform,General,OR,Exit>: ", "E"}});
  // Cone: 1 opens it; 0.4 cut to an integer is 0 and closes it again.
  script += edit_at("2,0,-2.5") +
            steps({{"CONE Edit <Radius1,Radius2,Length,Close,Transform,General,OR,Exit>: ", "C"},
                   {"CONE> Opened or Closed? (0=Closed, 1=Opened) <Closed>: ", "1"},
                   {"CONE Edit <Radius1,Radius2,Length,Close,Transform,General,OR,Exit>: ", "C"},
                   {"CONE> Opened or Closed? (0=Closed, 1=Opened) <Opened>: ", "0.4"},
                   {"CONE Edit <Radius1,Radius2,Length,Close,Transform,General,OR,Exit>: ", "L"},
                   {"CONE> Set Length of cone <1.0000>: ", "-2"},
                   {"CONE Edit <Radius1,Radius2,Length,Close,Transform,General,OR,Exit>: ", "E"}});
  // Height field: file type 7 gives 0 and -1 gives 1, without touching the
  // file name; the water level is at most 1; a long name is cut to 12.
  const char* hf = "HEIGHTFIELD Edit <X,Y,Z,Filename,FileType,Water_level,Transform,General,OR,Exit>: ";
  script += edit_at("-3,0,1") +
            steps({{hf, "FT"},
                   {"HEIGHTFIELD> Enter FileType (0=GIF,1=TGA,2=POT) <1>: ", "7"},
                   {hf, "FT"},
                   {"HEIGHTFIELD> Enter FileType (0=GIF,1=TGA,2=POT) <0>: ", "-1"},
                   {hf, "W"},
                   {"HEIGHTFIELD> Set \"water_level\" (0.0 to 1.0) <0.2500>: ", "1.7"},
                   {hf, "F"},
                   {"HEIGHTFIELD> Enter Filename (without DIR!) <HILLS.GIF>: ", "MOUNTAINS_AND_VALLEYS.TGA"},
                   {hf, "X"},
                   {"HEIGHTFIELD> Set X Length <1.0000>: ", "-4"},
                   {hf, "E"}});
  // Cube: X set, an empty Y answer keeps the length, and a cancel at the
  // menu keeps what was already changed.
  script += edit_at("1,0,1") +
            steps({{"CUBE Edit <Xlength,Ylength,Zlength,Transform,General,OR,Exit>: ", "X"},
                   {"CUBE> Set X Length <1.0000>: ", "-2"},
                   {"CUBE Edit <Xlength,Ylength,Zlength,Transform,General,OR,Exit>: ", "Y"},
                   {"CUBE> Set Y Length <1.0000>: ", nullptr},
                   {"CUBE Edit <Xlength,Ylength,Zlength,Transform,General,OR,Exit>: ", "^C"}});
  // Torus: both radii.
  script += edit_at("4.3,0,3.5") +
            steps({{"TORUS Edit <Inner,Outer,Transform,General,OR,Exit>: ", "I"},
                   {"TORUS> Set Inner Radius <0.6000>: ", "0.9"},
                   {"TORUS Edit <Inner,Outer,Transform,General,OR,Exit>: ", "O"},
                   {"TORUS> Set Outer Radius <0.2000>: ", "-0.1"},
                   {"TORUS Edit <Inner,Outer,Transform,General,OR,Exit>: ", "E"}});
  script += SAVE_AND_EXIT;

  std::vector<Saved> saved;
  const std::string transcript = run_and_read(dir, script, saved);
  ASSERT_EQ(saved.size(), 6u);
  if (const PRIMITIVE_RECORD* s = find_kind(saved, PRIM_SPHERE)) {
    EXPECT_EQ(s->radius1, 0.75);
    EXPECT_EQ(s->flags & PRIM_FLAG_ORDER_XYZ, 0);
  }
  if (const PRIMITIVE_RECORD* d = find_kind(saved, PRIM_DISC)) {
    EXPECT_EQ(d->radius1, 0.8);
    EXPECT_EQ(d->radius2, 0.8);
  }
  if (const PRIMITIVE_RECORD* c = find_kind(saved, PRIM_CONE)) {
    EXPECT_EQ(c->flags & PRIM_FLAG_OPEN, 0);
    EXPECT_EQ(c->length, 2.0);
  }
  if (const PRIMITIVE_RECORD* h = find_kind(saved, PRIM_HEIGHTFIELD)) {
    EXPECT_EQ(h->image_type, 1);
    EXPECT_EQ(h->radius1, 1.0);
    EXPECT_EQ(std::string(h->file_name, strnlen(h->file_name, 16)), "MOUNTAINS_AN");
    EXPECT_EQ(h->scale.x, 4.0);
  }
  if (const PRIMITIVE_RECORD* b = find_kind(saved, PRIM_CUBE)) {
    EXPECT_EQ(b->size.x, 2.0);
    EXPECT_EQ(b->size.y, 1.0);
  }
  if (const PRIMITIVE_RECORD* t = find_kind(saved, PRIM_TORUS)) {
    EXPECT_EQ(t->radius1, 0.9);
    EXPECT_EQ(t->radius2, 0.1);
  }
}

}  // namespace
