// The prompt options, the saved prompt state, keyword matching and the
// bounded formatting and conversion of answers.
#include "shell/prompts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "model/visitors.h"
#include "shell/command_loop.h"
#include "shell/coordinates.h"
#include "shell/cursor.h"
#include "shell/input_reader.h"

namespace {

class Prompts : public ::testing::Test {
 protected:
  void SetUp() override { reset_input_options(); }
  void TearDown() override {
    reset_input_options();
    active_command = 0;
    cursor_shape = CURSOR_CROSSHAIR;
    osnap_mode = point_filter_state = 0;
    have_x = have_y = have_z = 0;
  }
};

TEST_F(Prompts, RubberBandKindsAndTransforms) {
  struct Case {
    const char* kind;
    const char* transform;
    int mode;
    int op;  // edit_op for mode 5
  };
  const Case cases[] = {
      {"LINE", nullptr, BAND_LINE, 0},     {"line", nullptr, BAND_LINE, 0},
      {"rect", nullptr, BAND_RECT, 0},     {"RECTANGLE", nullptr, BAND_RECT, 0},
      {"OBJECT", "XROT", BAND_OBJECT, EDIT_XROT},
      {"OBJECT", "yrot", BAND_OBJECT, EDIT_YROT},
      {"OBJECT", "ZROTATE", BAND_OBJECT, EDIT_ZROT},
      {"OBJECT", "SCALE", BAND_OBJECT, EDIT_SCALE},
      {"OBJECT", "MOVE", BAND_OBJECT, EDIT_MOVE},
      {"OBJECT", "Gravity", BAND_OBJECT, EDIT_GRAVITY},
      {"OBJECT", "MIRROR", BAND_OBJECT, EDIT_MIRROR},
      {"OBJECT", "SPIN", BAND_OBJECT, EDIT_MOVE},
      {"OBJECT", nullptr, BAND_OBJECT, EDIT_MOVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "/" + (c.transform ? c.transform : "none"));
    edit_op = 0;
    set_rubber_band(VEC3{1, 2, 3}, c.kind, c.transform);
    EXPECT_EQ(rubber_band_mode, c.mode);
    if (c.mode == BAND_OBJECT) {
      EXPECT_EQ(edit_op, c.op);
    }
    EXPECT_EQ(base_point.x, 1);
    EXPECT_EQ(base_point.z, 3);
  }
}

TEST_F(Prompts, ChoicesAndTheirReset) {
  set_input_choices("Y,N", 1, 1);
  EXPECT_EQ(accept_keyword, 1);
  EXPECT_STREQ(keyword_list, "Y,N");
  // Without a list the keyword switch and list stay.
  set_input_choices(nullptr, 0, 1);
  EXPECT_EQ(accept_keyword, 1);
  EXPECT_STREQ(keyword_list, "Y,N");
  EXPECT_EQ(accept_value, 0);
  EXPECT_EQ(accept_text, 1);
  // A list longer than the field is cut.
  const std::string long_list(200, 'K');
  set_input_choices(long_list.c_str(), 0, 0);
  EXPECT_EQ(std::strlen(keyword_list), static_cast<size_t>(KEYWORD_LIST_MAX));
  set_input_mode(0x15);
  set_rubber_band(VEC3{}, "OBJECT", "SCALE");
  reset_input_options();
  EXPECT_EQ(input_mode, 0);
  EXPECT_EQ(rubber_band_mode, 0);
  EXPECT_EQ(accept_keyword + accept_value + accept_text + edit_op, 0);
  EXPECT_STREQ(keyword_list, "");
}

TEST_F(Prompts, KeywordsMatchWholeWithCaseIgnored) {
  struct Case {
    const char* list;
    const char* typed;
    int result;
    int number;
  };
  const Case cases[] = {
      {"Y,N", "y", -4, 1}, {"Y,N", "N", -4, 2},  {"Y,N", "YE", 0, 0},
      {"R, P ,S", "s", -4, 3}, {"R,P,S", "RP", 0, 0}, {"EXIT,E", "e", -4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.typed);
    set_input_choices(c.list, 0, 0);
    set_input_text(c.typed);
    input_result = 0;
    EXPECT_EQ(match_keyword(), c.result);
    if (c.result) {
      EXPECT_EQ(input_result, c.number);
    }
    EXPECT_STREQ(keyword_list, c.list);  // the list is left as it was
  }
  reset_input_options();
  set_input_text("y");
  EXPECT_EQ(match_keyword(), 0);  // no keywords accepted
  EXPECT_EQ(accept_text_input(), 0);
  set_input_choices(nullptr, 0, 1);
  EXPECT_EQ(accept_text_input(), -2);
  EXPECT_EQ(input_result, -2);
}

TEST_F(Prompts, TransparentCommandGetsAFreshStateAndTheOuterOneComesBack) {
  active_command = 220;
  set_input_mode(0x14);
  set_input_choices("R,P,S", 1, 1);
  set_rubber_band(VEC3{1, 2, 3}, "OBJECT", "ZROT");
  cursor_shape = CURSOR_PICKBOX;
  osnap_mode = CODE_OSNAP_END;
  reset_point_filter(CODE_FILTER_XY);
  have_x = 1;
  std::strcpy(prompt_text, "\nSPHERE> Center point: ");

  save_restore_prompt_state(0);
  EXPECT_EQ(input_mode + accept_keyword + accept_value + accept_text + rubber_band_mode + edit_op, 0);
  EXPECT_STREQ(keyword_list, "");
  EXPECT_STREQ(prompt_text, "");
  EXPECT_EQ(cursor_shape, CURSOR_CROSSHAIR);
  EXPECT_EQ(osnap_mode + point_filter_state + have_x, 0);
  EXPECT_EQ(active_command, 220);  // kept
  EXPECT_EQ(base_point.y, 2);      // kept

  // The transparent command changes everything it may.
  active_command = 402;
  set_input_choices("C", 0, 1);
  set_rubber_band(VEC3{9, 9, 9}, "RECT", nullptr);
  std::strcpy(prompt_text, "\nZOOMIN>> Lower/Right Corner: ");

  save_restore_prompt_state(1);
  EXPECT_EQ(active_command, 220);
  EXPECT_EQ(input_mode, 0x14);
  EXPECT_STREQ(keyword_list, "R,P,S");
  EXPECT_EQ(accept_keyword + accept_value + accept_text, 3);
  EXPECT_EQ(rubber_band_mode, BAND_OBJECT);
  EXPECT_EQ(edit_op, EDIT_ZROT);
  EXPECT_EQ(base_point.x, 1);
  EXPECT_EQ(cursor_shape, CURSOR_PICKBOX);
  EXPECT_EQ(osnap_mode, CODE_OSNAP_END);
  EXPECT_EQ(point_filter_state, CODE_FILTER_XY);
  EXPECT_EQ(have_x, 1);
  EXPECT_STREQ(prompt_text, "\nSPHERE> Center point: ");
}

TEST_F(Prompts, FormattedQuestionsNeverOverrunTheInputLine) {
  // 1e300 printed with %f is over 300 characters.
  char* q = format_prompt("%s Set Radius <%f>: ", "\nSPHERE>", 1e300);
  EXPECT_EQ(q, input_text);
  EXPECT_EQ(std::strlen(input_text), static_cast<size_t>(INPUT_TEXT_MAX));
  EXPECT_EQ(input_length, INPUT_TEXT_MAX);
  EXPECT_EQ(std::string(input_text).rfind("\nSPHERE> Set Radius <1000000", 0), 0u);
  format_prompt("%s Set Segments <%d>: ", "\nSPHERE>", 8);
  EXPECT_STREQ(input_text, "\nSPHERE> Set Segments <8>: ");
  // A question longer than the prompt field is cut when it is asked.
  set_input_text(std::string(300, 'Q').c_str());
  EXPECT_EQ(input_length, INPUT_TEXT_MAX);
}

TEST_F(Prompts, TypedNumbersSaturateAtTheIntRange) {
  struct Case {
    const char* typed;
    int value;
  };
  const Case cases[] = {
      {"12", 12},          {"-7", -7},
      {"  42xyz", 42},     {"2147483647", INT_MAX},
      {"2147483648", INT_MAX}, {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN}, {"1e300", 1},  // atol stops at the "e"
      {"abc", 0},          {"", 0},
  };
  for (const Case& c : cases) {
    set_input_text(c.typed);
    EXPECT_EQ(input_int_value(), c.value) << c.typed;
  }
  set_input_text("1e300");
  EXPECT_EQ(input_double_value(), 1e300);
  EXPECT_EQ(saturate_to_int(1e300), INT_MAX);
  EXPECT_EQ(saturate_to_int(-1e300), INT_MIN);
  EXPECT_EQ(saturate_to_int(-2.9), -2);
  EXPECT_EQ(saturate_to_int(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(saturate_to_int(std::numeric_limits<double>::infinity()), INT_MAX);
}

}  // namespace
