// GENERAL and TRANS as a user meets them: the real kvx run headless, the
// dialogs clicked and typed into, the records checked in the saved work file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "edit_program.h"
#include "model/face.h"
#include "platform/png_file.h"
#include "model/light.h"

namespace {

using namespace edit_program;

// GENERAL.DLG is 52 x 14 cells, TRANS.DLG 52 x 12.
std::string general(int x, int y) { return dialog_cell(52, 14, x, y); }
std::string trans(int x, int y) { return dialog_cell(52, 12, x, y); }

std::string click(const std::string& at) { return "click " + at + "\nsleep 30\n"; }
std::string type_into(const std::string& at, const std::string& text) {
  return click(at) + "type " + text + "\nkey Enter\nsleep 30\n";
}

const std::string GENERAL_SEGMENTS = general(15, 5);
const std::string GENERAL_NO_SHADOW = general(3, 3);
const std::string GENERAL_OK = general(13, 12);
const std::string GENERAL_CANCEL = general(33, 12);
std::string trans_input(int row, int column) { return trans(16 + 12 * column, 3 + 2 * row); }
const std::string TRANS_OK = trans(13, 10);
const std::string TRANS_CANCEL = trans(35, 10);

void fill_sphere_face_light() {
  PRIMITIVE_RECORD s = prim(PRIM_SPHERE, {-3, 0, -3});
  s.radius1 = 0.5;
  s.size = VEC3{7, 8, 9};
  add(s);
  layer_table[0].head->flags = 0;
  FACE_RECORD f{{2, 0, 2}, {3, 0, 2}, {3, 0, 3}, {2, 0, 3}};
  ASSERT_NE(create_face_node(f), nullptr);
  LIGHT_RECORD l;
  init_light_record(l);
  l.position = VEC3{3, 0, -3};
  ASSERT_NE(create_light_node(l), nullptr);
}

TEST(PropertyDialogsProgram, GeneralAndTransOnOneObject) {
  const std::string dir = make_program_dir("PropertyDialogs");
  write_start_file(dir, fill_sphere_face_light);
  std::string script;
  // GENERAL on the sphere: 1 segment gives 2, -12.7 gives 12; no_shadow on.
  script += steps({{"Command: ", "GENERAL"}, {"Select Objects> ", "-2.5,0,-3"}}) + "sleep 50\n";
  script += type_into(GENERAL_SEGMENTS, "1") + type_into(GENERAL_SEGMENTS, "-12.7");
  script += click(GENERAL_NO_SHADOW) + click(GENERAL_OK);
  // GENERAL again, changed and cancelled: nothing is written.
  script += steps({{"Command: ", "GENERAL"}}) + "sleep 50\n";
  script += type_into(GENERAL_SEGMENTS, "30") + click(GENERAL_NO_SHADOW) + click(GENERAL_CANCEL);
  // TRANS on the still selected sphere: rotations brought into 0 to 360.
  script += steps({{"Command: ", "TRANS"}}) + "sleep 50\n";
  script += type_into(trans_input(2, 0), "-90") + type_into(trans_input(2, 1), "720") +
            type_into(trans_input(0, 2), "5") + click(TRANS_OK);
  // TRANS changed in every row and cancelled: the record as it was.
  script += steps({{"Command: ", "TRANS"}}) + "sleep 50\n";
  script += type_into(trans_input(0, 0), "100") + type_into(trans_input(1, 0), "7") +
            type_into(trans_input(2, 2), "45") + click(TRANS_CANCEL);
  // TRANS on the face: refused, asked again; the cancel ends it.
  script += steps({{"Command: ", "DESELECT"},
                   {"Command: ", "TRANS"},
                   {"Select Objects> ", "2,0,2"},
                   {"Object NOT a primitive!", ""},
                   {"Select Objects> ", "^C"}});
  // GENERAL on the light.
  script += steps({{"Command: ", "GENERAL"}, {"Select Objects> ", "3,0,-3"}, {"Not available for Lights", ""}});
  // Two selected (the light and now the sphere, moved by TRANS): EDIT starts from an empty
  // selection and stops at the first object picked.
  script += steps({{"Command: ", "SELECT"},
                   {"Select an Object> ", "-2.5,0,5"},
                   {"Status <Found: 1, Total: 2> ", ""},
                   {"Command: ", "EDIT"},
                   {"Select Objects> ", "-2.5,0,5"},
                   {"SPHERE Edit <Radius,Transform,General,OR,Exit>: ", "E"}});
  script += SAVE_AND_EXIT;

  std::vector<Saved> saved;
  const std::string transcript = run_and_read(dir, script, saved);
  ASSERT_EQ(saved.size(), 3u);
  const Saved* sphere = nullptr;
  for (const Saved& s : saved)
    if (s.type == OBJ_PRIMITIVE) sphere = &s;
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(sphere->prim.segments, 12);
  EXPECT_EQ(sphere->flags, OBJ_NO_SHADOW);
  EXPECT_EQ(sphere->prim.rotation.x, 270.0);
  EXPECT_EQ(sphere->prim.rotation.y, 360.0);
  EXPECT_EQ(sphere->prim.rotation.z, 0.0);
  EXPECT_EQ(sphere->prim.position.x, -3.0);
  EXPECT_EQ(sphere->prim.position.z, 5.0);
  EXPECT_EQ(sphere->prim.scale.x, 1.0);
  EXPECT_EQ(sphere->prim.size.x, 7.0) << "fields the dialog does not show stay";
  EXPECT_EQ(sphere->prim.radius1, 0.5);
  // After the refusal the selection was asked for again.
  const size_t refused = transcript.find("Object NOT a primitive!");
  ASSERT_NE(refused, std::string::npos);
  EXPECT_NE(transcript.find("Select Objects> ", refused), std::string::npos);
  // EDIT with two selected asked for its object.
  const size_t edit = transcript.rfind("SPHERE Edit");
  const size_t asked = transcript.rfind("Select Objects> ", edit);
  EXPECT_NE(asked, std::string::npos);
  EXPECT_GT(asked, transcript.rfind("Not available for Lights"));
}

// Pixels of the viewport (not the command area or the status line, which
// differ with the messages) that differ between two screenshots; `where`
// gets the first.
int viewport_difference(const std::string& a, const std::string& b, std::string* where = nullptr) {
  int wa = 0, ha = 0, wb = 0, hb = 0;
  std::vector<unsigned char> pa, pb;
  std::string error;
  EXPECT_TRUE(png_read_rgb(a, wa, ha, pa, &error)) << error;
  EXPECT_TRUE(png_read_rgb(b, wb, hb, pb, &error)) << error;
  if (wa != wb || ha != hb || wa < 640 || ha < 480) return -1;
  int n = 0;
  for (int y = 20; y < 425; ++y)
    for (int x = 0; x < 545; ++x) {
      const size_t i = (static_cast<size_t>(y) * wa + x) * 3;
      if (pa[i] == pb[i] && pa[i + 1] == pb[i + 1] && pa[i + 2] == pb[i + 2]) continue;
      if (n++ == 0 && where) *where = std::to_string(x) + "," + std::to_string(y);
    }
  return n;
}

const char* const SHOT_SPOT = "move 600 470\nsleep 30\n";

void fill_sphere() {
  PRIMITIVE_RECORD s = prim(PRIM_SPHERE, {0, 0, 0});
  s.radius1 = 2;
  add(s);
}

TEST(PropertyDialogsProgram, MissingDialogFilesChangeNothing) {
  const std::string dir = make_program_dir("PropertyDialogsMissing");
  write_start_file(dir, fill_sphere);
  for (const char* name : {"VARIABLE.DLG", "CAMERA.DLG", "GENERAL.DLG", "TRANS.DLG"})
    ASSERT_EQ(std::remove((dir + "/SUPPORT/" + name).c_str()), 0) << name;
  std::string script = steps({{"Command: ", "VARIABLE"},
                              {"Can't find VARIABLE.DLG, or Out of Memory!", ""},
                              {"Command: ", "CAMERADLG"},
                              {"Can't find CAMERA.DLG, or Out of Memory!", ""},
                              {"Command: ", "GENERAL"},
                              {"Select Objects> ", "2,0,0"},
                              {"Can't find GENERAL.DLG, or Out of Memory!", ""},
                              {"Command: ", "TRANS"},
                              {"Can't find TRANS.DLG, or Out of Memory!", ""}});
  // The sphere is drawn again as it was: a redraw shows the same screen.
  script += std::string("wait Command: \n") + SHOT_SPOT + "shot failed.png\ntype REDRAW\nkey Enter\n";
  script += std::string("wait Command: \n") + SHOT_SPOT + "shot redrawn.png\n";
  script += "type EDIT\nkey Enter\n";
  script += steps({{"SPHERE Edit <Radius,Transform,General,OR,Exit>: ", "T"},
                   {"Can't find TRANS.DLG, or Out of Memory!", ""},
                   {"SPHERE Edit <Radius,Transform,General,OR,Exit>: ", "G"},
                   {"Can't find GENERAL.DLG, or Out of Memory!", ""},
                   {"SPHERE Edit <Radius,Transform,General,OR,Exit>: ", "E"}});
  script += SAVE_AND_EXIT;
  std::vector<Saved> saved;
  run_and_read(dir, script, saved);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].prim.segments, 8);
  EXPECT_EQ(saved[0].prim.radius1, 2.0);
  EXPECT_EQ(saved[0].prim.position.x, 0.0);
  EXPECT_EQ(saved[0].prim.scale.x, 1.0);
  std::string where;
  EXPECT_EQ(viewport_difference(dir + "/failed.png", dir + "/redrawn.png", &where), 0) << where;
}

TEST(PropertyDialogsProgram, TransWithDeselectAfterEditLeavesThePrimitiveUnselectedAndSolid) {
  const std::string dir = make_program_dir("PropertyDialogsDeselect");
  write_start_file(dir, fill_sphere, 1);
  std::string script = steps({{"Command: ", "TRANS"}, {"Select Objects> ", "2,0,0"}}) + "sleep 50\n";
  script += type_into(trans_input(0, 0), "1") + click(TRANS_OK);
  script += std::string("wait Command: \n") + SHOT_SPOT + "shot after_trans.png\ntype REDRAW\nkey Enter\n";
  script += std::string("wait Command: \n") + SHOT_SPOT + "shot redrawn.png\n";
  // Nothing is selected: EDIT asks.
  script += "type EDIT\nkey Enter\n" + steps({{"Select Objects> ", "^C"}});
  script += SAVE_AND_EXIT;
  std::vector<Saved> saved;
  run_and_read(dir, script, saved);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].prim.position.x, 1.0);
  std::string where;
  EXPECT_EQ(viewport_difference(dir + "/after_trans.png", dir + "/redrawn.png", &where), 0) << where;
}

// The texture chooser (TEXTURE.DLG, 44 x 21 cells) from GENERAL.DLG's
// texture field: row r of its list, and its OK.
const std::string GENERAL_TEXTURE = general(15, 7);
std::string chooser_row(int r) { return dialog_cell(44, 21, 4, 3 + r); }
const std::string CHOOSER_OK = dialog_cell(44, 21, 7, 18);

void fill_two_spheres() {
  fill_sphere();
  PRIMITIVE_RECORD s = prim(PRIM_SPHERE, {-3.5, 0, -3.5});
  s.radius1 = 0.5;
  add(s);
}

// Row `row` of the chooser taken for the object picked at `at`, and the
// GENERAL dialog left with `button`.
std::string choose_texture_for(const char* at, int row, const std::string& button) {
  return steps({{"Command: ", "DESELECT"}, {"Command: ", "GENERAL"}, {"Select Objects> ", at}}) + "sleep 50\n" +
         click(GENERAL_TEXTURE) + "sleep 50\n" + click(chooser_row(row)) + click(CHOOSER_OK) + click(button);
}

TEST(PropertyDialogsProgram, ATextureChosenInACancelledDialogIsNotWritten) {
  const std::string dir = make_program_dir("PropertyDialogsTexture");
  write_start_file(dir, fill_two_spheres);
  std::string script = choose_texture_for("2,0,0", 0, GENERAL_OK) + choose_texture_for("-3,0,-3.5", 1, GENERAL_OK) +
                       choose_texture_for("2,0,0", 1, GENERAL_CANCEL) + SAVE_AND_EXIT;
  std::vector<Saved> saved;
  run_and_read(dir, script, saved);
  ASSERT_EQ(saved.size(), 2u);
  const Saved& big = saved[0].prim.radius1 == 2.0 ? saved[0] : saved[1];
  const Saved& small = saved[0].prim.radius1 == 2.0 ? saved[1] : saved[0];
  EXPECT_FALSE(big.texture.empty());
  EXPECT_FALSE(small.texture.empty());
  EXPECT_NE(big.texture, small.texture) << "the cancelled choice was written";
}

}  // namespace
