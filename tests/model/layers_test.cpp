// The layer table and object lists: creation, deletion, lookup, the limits,
// node linking and unlinking, the visible colour and the CSG cycle.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvx_harness.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/workfile.h"
#include "shell/startup.h"

namespace {

class Layers : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_scene();
    ASSERT_EQ(append_layer(), 1);
  }
  void TearDown() override {
    clear_scene();
    append_layer();
  }
  static OBJ_NODE* add_triangle() {
    void* r = std::malloc(sizeof(TRIANGLE_RECORD));
    *static_cast<TRIANGLE_RECORD*>(r) = TRIANGLE_RECORD{};
    OBJ_NODE* n = add_object_node(r, OBJ_TRIANGLE);
    EXPECT_NE(n, nullptr);
    return n;
  }
  static std::vector<OBJ_NODE*> nodes(int layer) {
    std::vector<OBJ_NODE*> v;
    for (OBJ_NODE* n = layer_table[layer].head; n; n = n->next) v.push_back(n);
    return v;
  }
};

TEST_F(Layers, NewModelHasLayerZeroOnly) {
  ASSERT_EQ(layer_count, 1);
  EXPECT_STREQ(layer_table[0].name, "Layer#1");
  EXPECT_EQ(layer_table[0].flags, LAYER_ON);
  EXPECT_EQ(layer_table[0].color, 15);
  EXPECT_STREQ(layer_table[0].texture, "");
  EXPECT_EQ(layer_table[0].head, nullptr);
  EXPECT_EQ(current_layer, 0);
  EXPECT_EQ(selected_count, 0);
}

TEST_F(Layers, TheTableHoldsAtMost32000Layers) {
  while (layer_count < MAX_LAYERS) ASSERT_EQ(append_layer(), 1);
  EXPECT_STREQ(layer_table[31999].name, "Layer#32000");
  EXPECT_EQ(append_layer(), 0);
  EXPECT_EQ(layer_count, MAX_LAYERS);
  EXPECT_STREQ(layer_table[31999].name, "Layer#32000");
}

TEST_F(Layers, DeleteRefusesLayerZeroAndLayersWithObjects) {
  append_layer();
  append_layer();
  EXPECT_EQ(delete_layer(0), 0);
  EXPECT_EQ(delete_layer(3), 0);
  EXPECT_EQ(delete_layer(-1), 0);
  current_layer = 1;
  add_triangle();
  EXPECT_EQ(delete_layer(1), 0);
  EXPECT_EQ(layer_count, 3);
  // Three layers, delete the second, append: the new one repeats "Layer#3".
  current_layer = 0;
  clear_scene();
  append_layer();
  append_layer();
  append_layer();
  ASSERT_EQ(delete_layer(1), 1);
  EXPECT_STREQ(layer_table[1].name, "Layer#3");
  ASSERT_EQ(append_layer(), 1);
  EXPECT_STREQ(layer_table[2].name, "Layer#3");
  EXPECT_EQ(current_layer, 0);
}

TEST_F(Layers, SelectLayerMatchesWholeNamesWithoutCase) {
  for (int i = 0; i < 10; ++i) append_layer();
  EXPECT_EQ(select_layer("layer#1"), 1);
  EXPECT_EQ(current_layer, 0);
  EXPECT_EQ(select_layer("LAYER#10"), 1);
  EXPECT_EQ(current_layer, 9);
  EXPECT_EQ(select_layer("Layer#"), 0);
  EXPECT_EQ(current_layer, 9);
  char name[80];
  std::memset(name, 'Q', sizeof name - 1);
  name[sizeof name - 1] = '\0';
  ASSERT_EQ(select_or_create_layer(name), 1);
  EXPECT_EQ(std::strlen(name), 39u);  // the caller's text is cut in place
  EXPECT_EQ(current_layer, layer_count - 1);
  EXPECT_STREQ(layer_table[current_layer].name, name);
  const int count = layer_count;
  char again[] = "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq";
  ASSERT_EQ(select_or_create_layer(again), 1);  // an existing name only becomes current
  EXPECT_EQ(layer_count, count);
}

TEST_F(Layers, NewObjectsGoToTheHeadWithTheDefaultFlags) {
  default_smooth_triangle = 1;
  default_no_shadow = 1;
  OBJ_NODE* first = add_triangle();
  default_no_shadow = 0;
  OBJ_NODE* second = add_triangle();
  EXPECT_EQ(layer_table[0].head, second);
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(second->prev, nullptr);
  EXPECT_EQ(first->prev, second);
  EXPECT_EQ(first->flags, OBJ_SMOOTH_TRIANGLE | OBJ_NO_SHADOW);
  EXPECT_EQ(second->flags, OBJ_SMOOTH_TRIANGLE);
  EXPECT_EQ(second->selected, 0);
  EXPECT_STREQ(second->texture, "");
}

TEST_F(Layers, UnlinkingKeepsTheListLinked) {
  OBJ_NODE* a = add_triangle();
  OBJ_NODE* b = add_triangle();
  OBJ_NODE* c = add_triangle();  // head: c, b, a
  delete_object_node(b, 0);      // the middle
  ASSERT_EQ(nodes(0), (std::vector<OBJ_NODE*>{c, a}));
  EXPECT_EQ(a->prev, c);
  delete_object_node(c, 0);      // the head
  ASSERT_EQ(nodes(0), (std::vector<OBJ_NODE*>{a}));
  EXPECT_EQ(a->prev, nullptr);
  // A selected node leaving the list no longer counts as selected.
  a->selected = 1;
  selected_count = 1;
  delete_object_node(a, 0);      // the only node
  EXPECT_EQ(layer_table[0].head, nullptr);
  EXPECT_EQ(selected_count, 0);
}

// The name index stays right through every change of the table: a name
// longer than a layer holds finds the layer made of it, the lowest index wins
// among equal names, and deleting, renaming in place (the dialog, or a loader
// writing a layer it appended) and clearing are all seen.
TEST_F(Layers, NameLookupFollowsEveryChangeOfTheTable) {
  char long_name[60];
  std::snprintf(long_name, sizeof long_name, "%s", (std::string(39, 'L') + "-one").c_str());
  ASSERT_EQ(select_or_create_layer(long_name), 1);
  const int cut = current_layer;
  std::string other = std::string(39, 'l') + "-two";  // equal after the cut, case ignored
  EXPECT_EQ(find_layer_by_name(other.c_str()), cut);
  char copy[60];
  std::snprintf(copy, sizeof copy, "%s", other.c_str());
  ASSERT_EQ(select_or_create_layer(copy), 1);
  EXPECT_EQ(layer_count, 2) << "no second layer of the same name";

  // Equal names: the lowest index, also after the first one is deleted.
  append_layer();
  append_layer();
  std::snprintf(layer_table[2].name, sizeof layer_table[2].name, "TWIN");
  std::snprintf(layer_table[3].name, sizeof layer_table[3].name, "twin");
  EXPECT_EQ(find_layer_by_name("Twin"), 2);
  ASSERT_EQ(delete_layer(2), 1);
  EXPECT_EQ(find_layer_by_name("TWIN"), 2) << "the layer behind moved down";
  EXPECT_EQ(find_layer_by_name("Layer#1"), 0);

  // A layer renamed in place: the old name no longer finds it, the new one
  // does once the change is told.
  std::snprintf(layer_table[0].name, sizeof layer_table[0].name, "RENAMED");
  EXPECT_EQ(find_layer_by_name("Layer#1"), -1);
  layer_names_changed();
  EXPECT_EQ(find_layer_by_name("renamed"), 0);
  // A layer appended and named before any lookup needs no word.
  append_layer();
  std::snprintf(layer_table[layer_count - 1].name, sizeof layer_table[0].name, "LOADED");
  EXPECT_EQ(find_layer_by_name("loaded"), layer_count - 1);

  clear_scene();
  append_layer();
  EXPECT_EQ(find_layer_by_name("LOADED"), -1);
  EXPECT_EQ(find_layer_by_name("Layer#1"), 0);
  EXPECT_EQ(find_layer_by_name(""), -1);
}

// A colour index past the screen's colours is drawn in the screen's last
// colour.
TEST_F(Layers, ColourIndexPastTheScreenIsDrawnInItsLastColour) {
  const int last = screen_settings.max_colour;
  EXPECT_EQ(get_screen_color(last + 1), last);
  EXPECT_EQ(get_screen_color(255), last);
  EXPECT_EQ(get_screen_color(3), 3);
  EXPECT_EQ(get_screen_color(-4), 0);
  const int bk = screen_settings.VIEWPORT_BKCOLOR;
  screen_settings.VIEWPORT_BKCOLOR = last;
  EXPECT_EQ(get_visible_color(200), 0) << "mapped first, then kept off the background";
  screen_settings.VIEWPORT_BKCOLOR = bk;
}

TEST_F(Layers, VisibleColourNeverEqualsTheBackground) {
  const int bk = screen_settings.VIEWPORT_BKCOLOR;
  screen_settings.VIEWPORT_BKCOLOR = 9;
  EXPECT_EQ(get_visible_color(9), 0);
  EXPECT_EQ(get_visible_color(4), 4);
  screen_settings.VIEWPORT_BKCOLOR = bk;
}

TEST_F(Layers, CsgModeCyclesBackToNoneKeepingTheOnBit) {
  int flags = LAYER_ON;
  const char* words[] = {"UNION", "MERGE", "INTERSECTION", "DIFF", "NONE"};
  for (const char* w : words) {
    flags = next_layer_csg_flags(flags);
    EXPECT_STREQ(layer_csg_word(flags), w);
    EXPECT_TRUE(flags & LAYER_ON);
  }
  EXPECT_EQ(flags, LAYER_ON);
}

TEST_F(Layers, ClearSceneFreesEverything) {
  for (int i = 0; i < 3; ++i) append_layer();
  current_layer = 2;
  add_triangle();
  add_triangle();
  selected_count = 1;
  clear_scene();
  EXPECT_EQ(layer_count, 0);
  EXPECT_EQ(current_layer, 0);
  EXPECT_EQ(selected_count, 0);
  EXPECT_EQ(layer_table, nullptr);
  ASSERT_EQ(append_layer(), 1);
  EXPECT_STREQ(layer_table[0].name, "Layer#1");
}

// The layer dialog as a user meets it, on the cubes file (layers "Layer#1"
// with two cubes, "Two" with two, "Off" with one; LAYERS.DLG with its frame
// at cell 1, 5 and row r at y = 136 + 32 r).
TEST(LayersDialog, EditsTakeEffectAtOnceAndOffLayersKeepNothingSelected) {
  const std::string dir = make_program_dir("LayersDialog.Edits");
  const std::string writer = "python3 '" + std::string(KVX_SOURCE_DIR) +
                             "/tests/model/workfile_writer.py' cubes '" + dir + "/WORK/CUBES.KVX' > /dev/null";
  ASSERT_EQ(std::system(writer.c_str()), 0);
  auto cmd = [](const std::string& c) { return "wait Command: \ntype " + c + "\nkey Enter\n"; };
  auto row = [](int x, int r) { return "click " + std::to_string(x) + " " + std::to_string(136 + 32 * r) + "\n"; };
  std::string s;
  // Everything visible selected.
  s += cmd("SELWINDOW") + "wait <Cancel>: \ntype -1,-1,0\nkey Enter\n" +
       "wait <Cancle>: \ntype 7,5,0\nkey Enter\nwait Status <Found: 4, Total: 4> \n";
  s += cmd("LAYERS") + "sleep 200\n";
  s += row(285, 1);                                       // "Two" off: C and D leave the selection
  s += row(450, 0) + "type -5\nkey Enter\n";             // colour clamped to 0
  s += row(450, 1) + "type 300\nkey Enter\n";            // and to the largest index
  for (int i = 0; i < 5; ++i) s += row(360, 0);           // CSG five times: NONE again
  s += row(360, 2);                                       // "Off" gets UNION
  s += "click 200 312\ntype NEW\nkey Enter\n";           // a fourth layer, current
  s += "click 90 360\n";                                  // delete it: the last layer is current
  s += row(25, 1) + "click 90 360\n";                     // "Two" holds objects: refused
  s += row(25, 2);                                        // "Off" current
  s += "click 24 360\n";                                  // OK
  // Only A and B are still selected: a window that removes everything finds 2.
  s += cmd("UNSELWINDOW") + "wait <Cancel>: \ntype -1,-1,0\nkey Enter\n" +
       "wait <Cancle>: \ntype 7,5,0\nkey Enter\nwait Status <Found: 2, Total: 0> \n";
  s += cmd("SAVE") + "wait Saving <CUBES>...\n" + cmd("EXIT") + "wait <N>: \ntype N\nkey Enter\n";
  KvxRun run = run_kvx(dir, s, {"CUBES.KVX"}, 30);
  ASSERT_EQ(run.exit_code, 0) << run.transcript;
  const std::string b = read_text_file(dir + "/WORK/CUBES.KVX");
  ASSERT_GT(b.size(), 3071u + 3 * 72u);
  auto i32 = [&](size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(k)]);
    return static_cast<int32_t>(v);
  };
  EXPECT_EQ(i32(3063), 3);         // NEW was deleted again
  EXPECT_EQ(i32(3067), 2);         // "Off" is current
  const size_t l0 = 3071, l1 = l0 + 72, l2 = l1 + 72;
  EXPECT_EQ(static_cast<unsigned char>(b[l0 + 61]), 0x80);  // on, no CSG
  EXPECT_EQ(i32(l0 + 64), 0);
  EXPECT_EQ(static_cast<unsigned char>(b[l1 + 61]), 0x00);  // off
  EXPECT_EQ(i32(l1 + 64), 15);
  EXPECT_EQ(static_cast<unsigned char>(b[l2 + 61]), 0x01);  // still off, UNION
}

}  // namespace
