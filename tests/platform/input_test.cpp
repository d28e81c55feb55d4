// BIOS key codes (script names, characters, the window's keys), the virtual
// mouse driver and the delivery of script events at the program's polls.
#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/host_internal.h"

namespace {

TEST(KeyCodes, ScriptNamesAndCharactersTable) {
  struct Case {
    const char* name;
    unsigned code;
  };
  const Case cases[] = {
      {"Enter", 0x1C0D},  {"Space", 0x3920},  {"Backspace", 0x0E08}, {"Esc", 0x011B},   {"Tab", 0x0F09},
      {"F1", 0x3B00},     {"F2", 0x3C00},     {"F9", 0x4300},        {"F10", 0x4400},   {"Up", 0x4800},
      {"Down", 0x5000},   {"Left", 0x4B00},   {"Right", 0x4D00},     {"Home", 0x4700},  {"End", 0x4F00},
      {"PgUp", 0x4900},   {"PgDn", 0x5100},   {"Ins", 0x5200},       {"Del", 0x5300},   {"Ctrl-A", 0x1E01},
      {"Ctrl-C", 0x2E03}, {"ctrl-z", 0x2C1A}, {"Alt-A", 0x1E00},     {"Alt-X", 0x2D00}, {"enter", 0x1C0D},
      {"F11", 0},         {"F0", 0},          {"F01", 0},            {"Ctrl-1", 0},     {"Alt-", 0},
      {"Return", 0},      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(bios_key_from_name(c.name), c.code) << c.name;

  struct CharCase {
    int c;
    unsigned code;
  };
  const CharCase chars[] = {{'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'1', 0x0231}, {'!', 0x0221},
                            {'0', 0x0B30}, {' ', 0x3920}, {'.', 0x342E}, {',', 0x332C}, {'\\', 0x2B5C},
                            {'~', 0x297E}, {'@', 0x0340}, {'<', 0x333C}, {127, 0},     {31, 0},
                            {'\n', 0}};
  for (const CharCase& c : chars) EXPECT_EQ(bios_key_from_char(c.c), c.code) << c.c;
  // Every printable character has a character code equal to itself and a scan code.
  for (int c = 32; c <= 126; ++c) {
    EXPECT_EQ(bios_key_from_char(c) & 0xFF, static_cast<unsigned>(c));
    EXPECT_NE(bios_key_from_char(c) >> 8, 0u) << c;
  }
}

TEST(KeyCodes, WindowKeysTranslateLikeTheScript) {
  struct Case {
    int sym, mod;
    unsigned code;
  };
  const Case cases[] = {
      {SDLK_RETURN, 0, 0x1C0D},        {SDLK_KP_ENTER, 0, 0x1C0D},  {SDLK_BACKSPACE, 0, 0x0E08},
      {SDLK_ESCAPE, 0, 0x011B},        {SDLK_F1, 0, 0x3B00},        {SDLK_F10, KMOD_LSHIFT, 0x4400},
      {SDLK_UP, 0, 0x4800},            {SDLK_PAGEDOWN, 0, 0x5100},  {SDLK_DELETE, 0, 0x5300},
      {SDLK_c, KMOD_LCTRL, 0x2E03},    {SDLK_a, KMOD_RCTRL, 0x1E01}, {SDLK_x, KMOD_LALT, 0x2D00},
      {SDLK_a, 0, 0},                  {SDLK_a, KMOD_LSHIFT, 0},    {SDLK_F11, 0, 0},
      {SDLK_q, KMOD_RALT | KMOD_MODE, 0},  // AltGr types a character
      {SDLK_q, KMOD_RALT, 0x1000},
  };
  for (const Case& c : cases) EXPECT_EQ(window_translate_key(c.sym, c.mod), c.code) << c.sym << "/" << c.mod;
  EXPECT_EQ(window_translate_text('a'), bios_key_from_char('a'));
  EXPECT_EQ(window_translate_text(' '), 0x3920u);
  EXPECT_EQ(window_translate_text(200), 0u);
}

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_start_headless(""));
    int d = 9, m = 2;
    initgraph(&d, &m, "");
  }
  void TearDown() override { closegraph(); }
};

TEST_F(Mouse, DriverPositionRangeButtonsAndSpeed) {
  EXPECT_NE(mouse_driver_reset(), 0);
  int x, y, b;
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  EXPECT_EQ(b, 0);
  mouse_driver_set_position(17, 33);  // at once
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(x, 17);
  EXPECT_EQ(y, 33);
  // Ranges in either order; the position is kept inside.
  mouse_driver_set_range_x(600, 100);
  mouse_driver_set_range_y(50, 400);
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  input_host_mouse_to(700, 450);
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 400);
  mouse_driver_set_position(-5, 1000);
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 400);
  // Button bits: left 1, right 2, middle 4.
  input_host_buttons(1 | 4);
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(b, 5);
  input_host_buttons(2);
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(b, 2);
  // A press and release between two reads: each read sees one state.
  input_host_buttons(3);
  input_host_buttons(0);
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(b, 3);
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(b, 0);
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(b, 0);
  // Speed: 16 mickeys per 8 pixels halves the motion, 4 doubles it.
  mouse_driver_set_range_x(0, 639);
  mouse_driver_set_range_y(0, 479);
  mouse_driver_set_position(300, 200);
  mouse_driver_set_speed(16, 4);
  input_host_mouse_to(340, 220);
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  mouse_driver_set_speed(8, 8);
  input_host_mouse_to(10, 20);
  mouse_driver_read(&x, &y, &b);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

// At any speed the host pointer is brought back under the cursor after a
// scaled move, so pushing it against the window's edges again and again
// takes the cursor to every edge of the screen.
TEST_F(Mouse, EveryEdgeIsReachedAtEverySpeed) {
  const int speeds[][2] = {{16, 16}, {64, 24}, {4, 4}, {1, 200}};
  for (const auto& sp : speeds) {
    SCOPED_TRACE(std::to_string(sp[0]) + "," + std::to_string(sp[1]));
    mouse_driver_reset();
    input_host_mouse_to(320, 240);
    mouse_driver_set_speed(sp[0], sp[1]);
    int x = 0, y = 0, b = 0;
    for (int i = 0; i < 400; ++i) input_host_mouse_to(639, 479);
    mouse_driver_read(&x, &y, &b);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
    for (int i = 0; i < 400; ++i) input_host_mouse_to(0, 0);
    mouse_driver_read(&x, &y, &b);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
  mouse_driver_set_speed(8, 8);
}

TEST(ScriptDelivery, EventsArriveOneAtATimeAfterAQuietPoll) {
  ASSERT_TRUE(host_start_headless("type ab\nhold Ctrl\nmove 5 6\ndown left\nkey F2\nup left\nrelease Ctrl\n"));
  int d = 9, m = 2;
  initgraph(&d, &m, "");
  // A program that empties the keyboard buffer first must not eat the script.
  while (bios_key_waiting()) bios_read_key();
  std::vector<unsigned> keys;
  int x = 0, y = 0, b = 0;
  std::vector<int> button_states;
  for (int i = 0; i < 40 && (keys.size() < 3 || b != 0); ++i) {
    mouse_driver_read(&x, &y, &b);
    button_states.push_back(b);
    if (bios_key_waiting()) {
      keys.push_back(bios_read_key());
      EXPECT_EQ(bios_shift_flags(), keys.size() < 3 ? 0 : SHIFT_CTRL);
    }
  }
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], bios_key_from_char('a'));
  EXPECT_EQ(keys[1], bios_key_from_char('b'));
  EXPECT_EQ(keys[2], 0x3C00u);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  // The press was seen by a read before the release came.
  bool pressed = false;
  for (int s : button_states) pressed |= s == 1;
  EXPECT_TRUE(pressed);
  closegraph();
}

TEST(ScriptParse, ClickExpandsAndWaitTurnsBackslashNIntoANewline) {
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(script_parse("  # note\r\nclick 3 4 middle\r\nwait a\\nb\\\\\ntype  two  blanks \n", "s", lines, error))
      << error;
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].op, SCRIPT_MOVE);
  EXPECT_EQ(lines[0].x, 3);
  EXPECT_EQ(lines[1].op, SCRIPT_DOWN);
  EXPECT_EQ(lines[1].value, 4);
  EXPECT_EQ(lines[2].op, SCRIPT_UP);
  EXPECT_EQ(lines[2].number, 2);
  EXPECT_EQ(lines[3].text, "a\nb\\\\");
  EXPECT_EQ(lines[4].text, " two  blanks ");  // the rest after one blank, verbatim
}

}  // namespace
