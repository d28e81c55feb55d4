// One question at a time through prompt_input and read_input, fed by a
// script: what the command finds afterwards, and what is cleared.
#include "shell/input_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "headless_screen.h"
#include "model/layers.h"
#include "platform/graphics.h"
#include "shell/command_loop.h"
#include "shell/coordinates.h"
#include "shell/cursor.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "shell/viewport.h"

namespace {

using headless_screen::run_child;

class InputReader : public headless_screen::ScreenTest {};

void set_up() {
  clear_scene();
  append_layer();
  screen_settings.screen_centre_x = screen_settings.screen_maxx / 2;
  screen_settings.screen_centre_y = screen_settings.screen_maxy / 2;
  current_view = Graph_Win();
  set_screen_rect(current_view, 0, line_height + 1, screen_settings.side_menu_x - 1, command_area_top - 1);
  set_view_type(current_view, VIEW_FRONT);
  set_area(current_view, 10.0);
  active_command = 220;  // inside a command
  last_command = 220;
  blips_mode = 0;
}

// The script's questions, in order.
const char* const kScript =
    "type y\nkey Enter\n"                          // 1: a keyword
    "type 12\nkey Enter\n"                         // 2: a value
    "type 12\nkey Enter\nkey Ctrl-C\n"             // 3: no values: a command name, then a cancel
    "type 3,4,5\nkey Enter\n"                      // 4: a typed point
    "key Enter\n"                                  // 5: empty, the default
    "key Enter\n"                                  // 6: empty as at "Command: "
    "key Space\n"                                  // 7: Space repeats
    "type abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"
    "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\nkey Enter\n"  // 8: a long text
    "type abc\nkey Backspace\nkey Enter\n";        // 9: Backspace

void questions() {
  set_up();

  // 1. "y" against "Y,N" is the first keyword; every option is cleared after.
  set_input_mode(INPUT_NO_POINT);
  set_input_choices("Y,N", 0, 0);
  set_rubber_band(VEC3{1, 2, 3}, "LINE", nullptr);
  EXPECT_EQ(prompt_input("\nQ1 <Y,N>: "), 1);
  EXPECT_EQ(input_result, 1);
  EXPECT_STREQ(input_text, "y");
  EXPECT_EQ(input_mode + accept_keyword + accept_value + accept_text + rubber_band_mode, 0);
  EXPECT_STREQ(keyword_list, "");
  EXPECT_STREQ(prompt_text, "\nQ1 <Y,N>: ");

  // 2. A number where values are taken.
  set_input_choices(nullptr, 1, 0);
  EXPECT_EQ(prompt_input("\nQ2: "), 1);
  EXPECT_EQ(input_result, -3);
  EXPECT_STREQ(input_text, "12");
  EXPECT_EQ(input_int_value(), 12);

  // 3. Without values "12" is no command ("Unknown Command"), the question
  // stays; Ctrl-C then cancels it.
  EXPECT_EQ(prompt_input("\nQ3: "), 0);
  EXPECT_EQ(pending_command, CANCEL_CODE);

  // 4. A typed point is copied to the caller's point.
  VEC3 p{-1, -1, -1};
  EXPECT_EQ(prompt_input("\nQ4: ", p), 1);
  EXPECT_EQ(input_result, 0);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(p.z, 5);

  // 5. An empty answer is -1 without input-mode bit 0x10 ...
  set_input_mode(4);
  EXPECT_EQ(prompt_input("\nQ5: "), 1);
  EXPECT_EQ(input_result, -1);

  // 6. ... and repeats the last command with it: the question is cancelled.
  set_input_mode(0x14);
  EXPECT_EQ(prompt_input("\nQ6: "), 0);
  EXPECT_EQ(pending_command, 220);

  // 7. Space repeats the last command at any question.
  set_input_mode(4);
  EXPECT_EQ(prompt_input("\nQ7: "), 0);
  EXPECT_EQ(pending_command, 220);

  // 8. A text longer than the input line is cut where the line ends.
  set_input_choices(nullptr, 0, 1);
  EXPECT_EQ(prompt_input("\nQ8: "), 1);
  EXPECT_EQ(input_result, -2);
  EXPECT_EQ(static_cast<size_t>(input_length), std::strlen(input_text));
  EXPECT_LE(input_length, INPUT_TEXT_MAX);
  EXPECT_GT(input_length, 10);
  EXPECT_LE(textwidth("INPUT: ") + textwidth(input_text), screen_settings.screen_maxx);
  EXPECT_EQ(std::string(input_text).rfind("abcdefghij", 0), 0u);

  // 9. Backspace takes the last character away.
  set_input_choices(nullptr, 0, 1);
  EXPECT_EQ(prompt_input("\nQ9: "), 1);
  EXPECT_STREQ(input_text, "ab");
}

TEST_F(InputReader, OneAnswerPerQuestion) {
  // "12" must be no command name.
  write("COMMAND.DAT", "COMMAND(SPHERE, 220)\n");
  EXPECT_CHILD_PASSES(kScript, questions);
}

}  // namespace
