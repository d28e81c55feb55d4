// EDIT, GENERAL and TRANS on primitives as a user meets them: the real kvx
// run headless, the object picked by a typed point, the answers typed, and
// the records checked in the work file it saves.
#include <gtest/gtest.h>

#include <cmath>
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
#include "model/light.h"
#include "shell/layouts.h"
#include "shell/viewport.h"

#include "edit_program.h"

namespace {

using namespace edit_program;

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
  PRIMITIVE_RECORD p = prim(PRIM_PLANE, {0, 0, 3});
  p.scale = VEC3{0.5, 0.5, 0.5};
  add(p);
}

TEST(PrimitiveEditProgram, EveryKindsLoopKeepsItsRules) {
  const std::string dir = make_program_dir("PrimitiveEditLoops");
  // deselect_after_edit set: each EDIT leaves nothing selected, so the next
  // one asks for its object.
  write_start_file(dir, fill_every_kind, 1);
  // A plane has nothing to edit: EDIT ends at once.
  std::string script = edit_at("0.5,0,3.5");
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
  ASSERT_EQ(saved.size(), 7u);
  const size_t picked = transcript.find("Select Objects> ");
  ASSERT_NE(picked, std::string::npos);
  EXPECT_EQ(transcript.substr(picked, transcript.find("Command: ", picked) - picked), "Select Objects> \n")
      << "EDIT on a plane asked something";
  if (const PRIMITIVE_RECORD* p = find_kind(saved, PRIM_PLANE)) {
    EXPECT_EQ(p->scale.x, 0.5);
  }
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

void fill_cube_and_sphere() {
  PRIMITIVE_RECORD b = prim(PRIM_CUBE, {2, 0, 0});
  b.size = VEC3{0.5, 0.5, 0.5};
  b.rotation = VEC3{10, 20, 30};
  add(b);
  PRIMITIVE_RECORD s = prim(PRIM_SPHERE, {-3, 0, 3});
  s.radius1 = 0.5;
  add(s);
}

// The selection edits reach primitives through their edit handler: a polar
// array turns only the copies' positions, MOVE and COPY move the position.
TEST(PrimitiveEditProgram, SelectionEditsMovePrimitives) {
  const std::string dir = make_program_dir("PrimitiveSelectionEdits");
  write_start_file(dir, fill_cube_and_sphere, 1);
  std::string script;
  script += steps({{"Command: ", "ARRAY"},
                   {"Select Objects> ", "2,0,0"},
                   {"Select Objects> ", "E"},
                   {"ARRAY> Set Array type <Polar/Rectangular/Scale>: ", "P"},
                   {"ARRAY> Set Number of Copies: ", "3"},
                   {"ARRAY> Set Base point: ", "0,0,0"},
                   {"ARRAY> Set circle angle <Full/Half>: ", "F"},
                   {"Command: ", "MOVE"},
                   {"Select Objects> ", "-2.5,0,3"},
                   {"Select Objects> ", "E"},
                   {"MOVE> Set Base point: ", "0,0,0"},
                   {"MOVE> Set Offset point: ", "1,2,0"},
                   {"Command: ", "COPY"},
                   {"Select Objects> ", "-1.5,2,3"},
                   {"Select Objects> ", "E"},
                   {"COPY> Set Base point: ", "0,0,0"},
                   {"COPY> Set Copy point: ", "0,0,-1"}});
  script += SAVE_AND_EXIT;
  std::vector<Saved> saved;
  run_and_read(dir, script, saved);
  std::vector<PRIMITIVE_RECORD> cubes, spheres;
  for (const Saved& s : saved) (s.prim.kind == PRIM_CUBE ? cubes : spheres).push_back(s.prim);
  ASSERT_EQ(cubes.size(), 4u);
  ASSERT_EQ(spheres.size(), 2u);
  int on_axes = 0;
  for (const PRIMITIVE_RECORD& c : cubes) {
    EXPECT_NEAR(std::hypot(c.position.x, c.position.z), 2.0, 1e-9);
    EXPECT_EQ(c.rotation.x, 10.0);
    EXPECT_EQ(c.rotation.y, 20.0);
    EXPECT_EQ(c.rotation.z, 30.0);
    // Quarter turns: every copy lies on the x or the z axis.
    if (std::fabs(c.position.x) < 1e-9 || std::fabs(c.position.z) < 1e-9) ++on_axes;
  }
  EXPECT_EQ(on_axes, 4);
  for (const PRIMITIVE_RECORD& s : spheres) {
    EXPECT_EQ(s.position.x, -2.0);
    EXPECT_EQ(s.position.y, 2.0);
    EXPECT_EQ(s.radius1, 0.5);
  }
  EXPECT_NE(spheres[0].position.z, spheres[1].position.z);
  EXPECT_EQ(spheres[0].position.z + spheres[1].position.z, 5.0);  // 3 and 2
}

}  // namespace
