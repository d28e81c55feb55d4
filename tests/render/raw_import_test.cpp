// RAW import: number lines split into triangles, groups placed or erased one
// by one (and only they), damaged lines, and the round trip through the RAW
// export.
#include "render/raw_import.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/face.h"
#include "model/layers.h"
#include "model/workfile.h"
#include "render/exchange_export.h"
#include "import_fixture.h"
#include "render_fixture.h"
#include "drag_preview_count.h"

namespace {

using namespace render_test;

// The insertion questions: the selected count each one found, and the
// answers given in turn (a point, keep the insertion point, or cancel).
struct Answer {
  enum { POINT, KEEP, CANCEL } kind;
  VEC3 point;
};
std::vector<Answer> answers;
std::vector<int> selected_at_question;
std::vector<VEC3> insertion_at_question;
int ask(VEC3& insertion) {
  const size_t k = selected_at_question.size();
  selected_at_question.push_back(selected_count);
  insertion_at_question.push_back(insertion);
  const Answer a = k < answers.size() ? answers[k] : Answer{Answer::KEEP, {}};
  if (a.kind == Answer::CANCEL) return 0;
  if (a.kind == Answer::POINT) insertion = a.point;
  return 1;
}

// The triangles of a layer, oldest first.
std::vector<TRIANGLE_RECORD> triangles(int layer = 0) {
  std::vector<TRIANGLE_RECORD> out;
  for (const OBJ_NODE* n = layer_table[layer].head; n; n = n->next)
    if (n->type == OBJ_TRIANGLE) out.insert(out.begin(), *static_cast<const TRIANGLE_RECORD*>(n->record));
  return out;
}

void expect_triangle(const TRIANGLE_RECORD& t, std::vector<double> v, const std::string& what) {
  const double got[9] = {t.corner1.x, t.corner1.y, t.corner1.z, t.corner2.x, t.corner2.y,
                         t.corner2.z, t.corner3.x, t.corner3.y, t.corner3.z};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], v[i], 1e-9) << what << " number " << i;
}

class RawImport : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = import_test::root_dir("raw_import_");
    import_test::start(root_);
    answers.clear();
    selected_at_question.clear();
    insertion_at_question.clear();
    deselect_after_edit = 0;
  }
  void TearDown() override {
    deselect_after_edit = 0;
    stop_render_environment();
  }
  std::string written(const std::string& text) { return import_test::written(root_, "IN.RAW", text); }
  std::string root_;
};

TEST(RawNumberLines, SplitIntoNineNumbers) {
  struct Case {
    const char* line;
    int ok;
  };
  const Case cases[] = {
      {"1 2 3 4 5 6 7 8 9", 1},
      {"1,2,3,4,5,6,7,8,9", 1},
      {"1, 2, 3 ,4 ,5,  6 7 8 9", 1},
      {"  1   2   3   4   5   6   7   8   9   ", 1},
      {"1 2 3 4 5 6 7 8 9 10 11", 1},
      {"1.0000 2.0000 3.0000 4.0000 5.0000 6.0000 7.0000 8.0000 9.0000", 1},
      {"1\t2\t3\t4\t5\t6\t7\t8\t9", 1},
      {"1 \t2,\t3\t\t4 5 6 7 8 9\t", 1},
      {"1 2 3 4 5 6 7 8", 0},
      // Every field whole and decimal, or the line is no triangle.
      {"1 2 3 x 5 6 7 8 9", 0},
      {"1 2 3 4 5 6 7 8 9abc", 0},
      {"1 2 3 4 5 6 7 8 0x10", 0},
      {"0x1 2 3 4 5 6 7 8 9", 0},
      {"1 2 3 4 5 6 7 8 9 ten", 0},
      {"1 2 3 4 5 6 7 8 9.0.0", 0},
      {"1 2 3 4 5 6 7 8 9e", 0},
      {"1 2 3 4 5 6 7 8 9e+", 0},
      {"1 2 3 4 5 6 7 8 .", 0},
      {"1 2 3 4 5 6 7 8 -", 0},
      {"1 2 3 4 5 6 7 8 +-9", 0},
      {"1 2 3 4 5 6 7 8 nan", 0},
      {"1 2 3 4 5 6 7 8 inf", 0},
      {"1 2 3 4 5 6 7 8 1e999", 0},
      {"1 2 3 4 5 6 7 8 -1e999", 0},
      {"1 2 3 4 \"5 6 7 8 9", 0},
      {"1 2 3 4 5 6 7 8 9;", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TRIANGLE_RECORD t{};
    ASSERT_EQ(parse_raw_number_line(c.line, t), c.ok);
    if (c.ok) expect_triangle(t, {1, 2, 3, 4, 5, 6, 7, 8, 9}, c.line);
  }
  TRIANGLE_RECORD t{};
  ASSERT_EQ(parse_raw_number_line("-1.5 +2 .25 -0 3e2 -4E-1 7. 08 +.5e+1", t), 1);
  expect_triangle(t, {-1.5, 2, 0.25, 0, 300, -0.4, 7, 8, 5}, "signs, points and exponents");
  ASSERT_EQ(parse_raw_number_line("1e-400 2 3 4 5 6 7 8 9", t), 1);
  EXPECT_EQ(t.corner1.x, 0.0) << "too small to hold: 0";
}

TEST_F(RawImport, NumbersWithoutANameAreOneGroupKeptInPlace) {
  const std::string path = written("0 0 0 1 0 0 0 1 0\n\n   \n2 2 2 3 2 2 2 3 2\n");
  ASSERT_EQ(import_raw_file(path.c_str(), ask), 1);
  ASSERT_EQ(selected_at_question.size(), 1u);
  EXPECT_EQ(selected_at_question[0], 2);
  const auto t = triangles();
  ASSERT_EQ(t.size(), 2u);
  expect_triangle(t[0], {0, 0, 0, 1, 0, 0, 0, 1, 0}, "first");
  expect_triangle(t[1], {2, 2, 2, 3, 2, 2, 2, 3, 2}, "second");
  EXPECT_EQ(selected_count, 2) << "a placed group stays selected";
}

TEST_F(RawImport, GroupsAreMovedOnceEach) {
  // The first group goes to (5, 0, 0); Enter at the second keeps that
  // insertion point, so it moves by (5, 0, 0) as well; the first group is
  // not moved a second time. Two name lines in a row: one group.
  const std::string path = written(
      "FIRST\n0 0 0 1 0 0 0 1 0\nEMPTY\nSECOND\n1 1 1 2 1 1 1 2 1\n3 3 3 4 3 3 3 4 3\n");
  answers = {{Answer::POINT, {5, 0, 0}}, {Answer::KEEP, {}}};
  ASSERT_EQ(import_raw_file(path.c_str(), ask), 1);
  ASSERT_EQ(selected_at_question.size(), 2u);
  EXPECT_EQ(selected_at_question[0], 1);
  EXPECT_EQ(selected_at_question[1], 2) << "only the group is selected while it is placed";
  expect_triangle(TRIANGLE_RECORD{insertion_at_question[1], {}, {}}, {5, 0, 0, 0, 0, 0, 0, 0, 0},
                  "the second question offers the first point");
  const auto t = triangles();
  ASSERT_EQ(t.size(), 3u);
  expect_triangle(t[0], {5, 0, 0, 6, 0, 0, 5, 1, 0}, "first group");
  expect_triangle(t[1], {6, 1, 1, 7, 1, 1, 6, 2, 1}, "second group");
  expect_triangle(t[2], {8, 3, 3, 9, 3, 3, 8, 4, 3}, "second group");
  EXPECT_EQ(selected_count, 3);
}

TEST_F(RawImport, CancelErasesThatGroupAlone) {
  // An object selected before the import is neither moved nor erased and is
  // selected again afterwards.
  OBJ_NODE* before = create_triangle_node(TRIANGLE_RECORD{{9, 9, 9}, {9, 9, 8}, {9, 8, 9}});
  ASSERT_NE(before, nullptr);
  before->selected = 1;
  selected_count = 1;
  const std::string path = written("A\n0 0 0 1 0 0 0 1 0\nB\n1 1 1 2 1 1 1 2 1\nC\n2 2 2 3 2 2 2 3 2\n");
  answers = {{Answer::POINT, {0, 0, 10}}, {Answer::CANCEL, {}}, {Answer::KEEP, {}}};
  ASSERT_EQ(import_raw_file(path.c_str(), ask), 1);
  EXPECT_EQ(selected_at_question, (std::vector<int>{1, 1, 1}));
  const auto t = triangles();
  ASSERT_EQ(t.size(), 3u);
  expect_triangle(t[0], {9, 9, 9, 9, 9, 8, 9, 8, 9}, "selected before");
  expect_triangle(t[1], {0, 0, 10, 1, 0, 10, 0, 1, 10}, "group A");
  expect_triangle(t[2], {2, 2, 12, 3, 2, 12, 2, 3, 12}, "group C");
  EXPECT_TRUE(before->selected);
  EXPECT_EQ(selected_count, 3);
}

TEST_F(RawImport, DeselectAfterEditDeselectsThePlacedGroup) {
  deselect_after_edit = 1;
  ASSERT_EQ(import_raw_file(written("G\n0 0 0 1 0 0 0 1 0\n").c_str(), ask), 1);
  EXPECT_EQ(selected_count, 0);
  ASSERT_EQ(triangles().size(), 1u);
  EXPECT_FALSE(layer_table[0].head->selected);
}

TEST_F(RawImport, LinesThatAreNotTriangles) {
  // A tab starts a name line but separates numbers; eight numbers, and a
  // field that is not a whole decimal number, are skipped (they start as
  // numbers, so they name no group); the tail of a line longer than 249
  // characters is not read as a line of its own.
  const std::string long_name = "LONG" + std::string(245, ' ') + "1 2 3 4 5 6 7 8 9";
  const std::string path = written(
      "A\n1 2 3 4 5 6 7 8\n1 2 3 x 5 6 7 8 9\n1 2 3 4 5 6 7 8 9abc\n0x10 2 3 4 5 6 7 8 9\n1,2,3,4,5,6,7,8,9\n"
      "2\t2\t2\t2\t2\t2\t2\t2\t2\n\tTAB\n1 1 1 1 1 1 1 1 1\r\n" +
      long_name + "\n9 9 9 9 9 9 9 9 9");
  ASSERT_EQ(import_raw_file(path.c_str(), ask), 1);
  EXPECT_EQ(selected_at_question, (std::vector<int>{2, 1, 1}));
  const auto t = triangles();
  ASSERT_EQ(t.size(), 4u);
  expect_triangle(t[0], {1, 2, 3, 4, 5, 6, 7, 8, 9}, "commas");
  expect_triangle(t[1], {2, 2, 2, 2, 2, 2, 2, 2, 2}, "tabs");
  expect_triangle(t[2], {1, 1, 1, 1, 1, 1, 1, 1, 1}, "CR LF");
  expect_triangle(t[3], {9, 9, 9, 9, 9, 9, 9, 9, 9}, "last line without a line end");
}

TEST_F(RawImport, GroupsOnALayerThatIsOffAreMovedAndErasedToo) {
  layer_table[0].flags &= static_cast<unsigned char>(~LAYER_ON);
  answers = {{Answer::POINT, {0, 3, 0}}, {Answer::CANCEL, {}}};
  ASSERT_EQ(import_raw_file(written("A\n0 0 0 1 0 0 0 1 0\nB\n1 1 1 2 1 1 1 2 1\n").c_str(), ask), 1);
  const auto t = triangles();
  ASSERT_EQ(t.size(), 1u);
  expect_triangle(t[0], {0, 3, 0, 1, 3, 0, 0, 4, 0}, "group A moved");
  EXPECT_EQ(selected_count, 1);
}

// A large group: each triangle costs the same, however many came before.
TEST_F(RawImport, ManyTrianglesImportInLinearTime) {
  auto seconds_for = [this](int count) {
    std::string text = "G\n";
    for (int i = 0; i < count; ++i) text += std::to_string(i % 50) + " 0 0 1 1 0 0 1 1\n";
    const std::string path = written(text);
    clear_scene();
    append_layer();
    selected_count = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(import_raw_file(path.c_str(), ask), 1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(selected_count, count);
    return s;
  };
  const double small = seconds_for(20000);
  const double large = seconds_for(80000);
  EXPECT_LT(large, 8 * small + 0.5) << small << " s for 20000, " << large << " s for 80000";
}

// The insertion question as the prompt meets it: the cursor's drag preview
// draws what is selected (the lines it draws counted), then Enter.
std::vector<int> preview_lines_at_question;
int ask_with_preview(VEC3& insertion) {
  preview_lines_at_question.push_back(count_drag_preview_lines());
  return ask(insertion);
}

// Each group is placed, and dragged at its prompt, by acting on its own
// triangles, not by walking the whole model: ten times the one-triangle
// groups cost about ten times as much (a walk of every object per group made
// it forty times and more). The messages each group shows keep them dearer
// than one group of as many triangles; the figures are printed.
TEST_F(RawImport, ManyGroupsImportInLinearTime) {
  auto seconds_for = [this](int count, bool one_group) {
    std::string text = one_group ? "G\n" : "";
    for (int i = 0; i < count; ++i) {
      if (!one_group) text += "G" + std::to_string(i) + "\n";
      text += std::to_string(i % 50) + " 0 0 1 1 0 0 1 1\n";
    }
    const std::string path = written(text);
    clear_scene();
    append_layer();
    selected_count = 0;
    selected_at_question.clear();
    preview_lines_at_question.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(import_raw_file(path.c_str(), ask_with_preview), 1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(selected_count, count);
    EXPECT_EQ(selected_at_question.size(), one_group ? 1u : static_cast<size_t>(count));
    if (!one_group && !selected_at_question.empty()) {
      EXPECT_EQ(selected_at_question.back(), 1) << "only the group is selected while it is placed";
      EXPECT_EQ(preview_lines_at_question.back(), 3) << "only the group is dragged";
    }
    return s;
  };
  const double few = seconds_for(2000, false);
  const double many = seconds_for(20000, false);
  const double one = seconds_for(20000, true);
  std::printf("2000 groups %.3f s, 20000 groups %.3f s, one group of 20000 triangles %.3f s\n", few, many, one);
  EXPECT_LT(many, 20 * few + 0.5) << "20000 groups against 2000";
}

TEST_F(RawImport, MissingFileIsRefused) {
  EXPECT_EQ(import_raw_file("C:\\NO\\SUCH\\FILE.RAW", ask), 0);
  EXPECT_TRUE(selected_at_question.empty());
}

// The RAW export's triangles come back, a group per layer that is on.
TEST_F(RawImport, RoundTripThroughTheExport) {
  create_triangle_node(TRIANGLE_RECORD{{1.5, 0, 0}, {2, 0, 0}, {2, 3, 0}});
  create_face_node(FACE_RECORD{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
  const int walls = add_layer("WALLS", LAYER_ON);
  create_triangle_node(TRIANGLE_RECORD{{-1, -2, -3}, {-4, -5, -6}, {-7, -8, -9.25}});
  const int hidden = add_layer("HIDDEN", 0);
  create_face_node(FACE_RECORD{{0, 0, 9}, {1, 0, 9}, {1, 1, 9}, {0, 1, 9}});
  (void)hidden;
  current_layer = 0;
  layer_table[0].flags |= LAYER_ON;
  ASSERT_EQ(cmd_exportraw(), 1);
  (void)walls;

  clear_scene();
  append_layer();
  ASSERT_EQ(import_raw_file((std::string(work_dir) + "\\MODEL.RAW").c_str(), ask), 1);
  EXPECT_EQ(selected_at_question, (std::vector<int>{3, 1})) << "one group per layer that is on";
  const auto t = triangles();
  ASSERT_EQ(t.size(), 4u);
  // Newest first on each layer: the face as (p0, p1, p2) and (p2, p3, p0),
  // then the triangle, then the WALLS triangle.
  expect_triangle(t[0], {0, 0, 1, 1, 0, 1, 1, 1, 1}, "face, first half");
  expect_triangle(t[1], {1, 1, 1, 0, 1, 1, 0, 0, 1}, "face, second half");
  expect_triangle(t[2], {1.5, 0, 0, 2, 0, 0, 2, 3, 0}, "triangle");
  expect_triangle(t[3], {-1, -2, -3, -4, -5, -6, -7, -8, -9.25}, "walls triangle");
}

}  // namespace
