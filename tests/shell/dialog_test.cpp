// Dialog boxes: the .DLG reader, the frame on the screen, the item setters
// and, driven by a headless input script, the modal loop and input editing.
#include "shell/dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless_screen.h"
#include "platform/graphics.h"
#include "shell/startup.h"

namespace {

using namespace headless_screen;

class DialogFiles : public ScreenTest {};

TEST_F(DialogFiles, LoadResults) {
  auto body = [&] {
    struct Case {
      const char* text;
      int result;
    } cases[] = {
        {"CAPTION(20, 6)\nBUTTON(OK, 1, 1, 1)\n", 0},
        {"TEXT(\"Hello\", 1, 1)\nCAPTION(20, 6)\n", 2},
        {"CAPTION(20, 6)\nCAPTION(10, 4)\n", 4},
        // Unknown keywords, lines short of an argument and comments are skipped.
        {"// a dialog\nCAPTION(20, 6)\nFROB(1, 2)\nBUTTON(OK, 1, 1)\nCHECK(x, 1)\n", 0},
        // An item line lacking an argument is skipped even before CAPTION.
        {"BUTTON(OK, 1)\nCAPTION(20, 6)\n", 0},
    };
    for (const Case& c : cases) {
      DIALOG d;
      EXPECT_EQ(load_dialog(d, write("T.DLG", c.text).c_str()), c.result) << c.text;
    }
    DIALOG d;
    EXPECT_EQ(load_dialog(d, dos_path((dir_ / "MISSING.DLG").string()).c_str()), 1);
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

TEST_F(DialogFiles, ItemBeforeCaptionDrawsNothing) {
  auto body = [&] {
    const auto before = screen_copy();
    {
      DIALOG d;
      EXPECT_EQ(load_dialog(d, write("T.DLG", "BUTTON(OK, 1, 1, 1)\nCAPTION(20, 6)\n").c_str()), 2);
      EXPECT_EQ(d.opened, 0);
      EXPECT_EQ(d.button_count, 0);
      EXPECT_TRUE(screen_copy() == before);
    }
    EXPECT_TRUE(screen_copy() == before);
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

TEST_F(DialogFiles, FrameIsCentredDrawnAndRestored) {
  auto body = [&] {
    const auto before = screen_copy();
    {
      DIALOG d;
      ASSERT_EQ(load_dialog(d, write("T.DLG",
                                     "CAPTION(20, 10)\nBUTTON(\" OK \", 2, 3, 1)\n"
                                     "CHECK(\"Snap\", 2, 5, 7)\nINPUT(2, 7, 10, 9)\n"
                                     "TEXTBOX(\"Size\", 13, 7, 9)\n")
                                .c_str()),
                0);
      // left = (79 + 1) / 2 - 10 - 1, top = (29 + 1) / 2 - 5 - 1
      EXPECT_EQ(d.left, 29);
      EXPECT_EQ(d.top, 9);
      EXPECT_EQ(d.right, 49);
      EXPECT_EQ(d.bottom, 19);
      const int L = 29 * 8, T = 9 * 16, R = 50 * 8, B = 20 * 16;
      EXPECT_EQ(getpixel(L, T), 7);               // trim
      EXPECT_EQ(getpixel(L + 20, T + 3), 14);      // background
      EXPECT_EQ(getpixel(R - 1, B - 1), 8);        // shadow corner
      EXPECT_EQ(getpixel(R - 4, T + 2), 3);        // above the shadow: untouched
      // Items in absolute cells, the button box around its text.
      ASSERT_EQ(d.button_count, 1);
      EXPECT_EQ(d.buttons[0].x, 31);
      EXPECT_EQ(d.buttons[0].y, 12);
      EXPECT_EQ(getpixel(31 * 8 - 1, 12 * 16 - 1), 0);
      EXPECT_EQ(getpixel(35 * 8 - 1, 13 * 16 - 1), 0);
      ASSERT_EQ(d.input_count, 1);
      EXPECT_EQ(d.inputs[0].width, 10);
      EXPECT_STREQ(d.inputs[0].text, "");
      EXPECT_EQ(get_dialog_check(d, 7), 0);
      EXPECT_EQ(get_dialog_check(d, 8), -1);
      set_dialog_check(d, 7, 1);
      EXPECT_EQ(get_dialog_check(d, 7), 1);
      set_dialog_check(d, 8, 1);  // no such check box: nothing
      EXPECT_FALSE(screen_copy() == before);
    }
    EXPECT_TRUE(screen_copy() == before);
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

// A frame larger than the screen stays on it, and what it saved and restores
// is the screen under it, nothing outside.
TEST_F(DialogFiles, OversizedFrameIsMovedOntoTheScreen) {
  auto body = [&] {
    const auto before = screen_copy();
    for (const char* caption : {"CAPTION(200, 100)\n", "CAPTION(79, 29)\n", "CAPTION(0, 0)\n"}) {
      {
        DIALOG d;
        ASSERT_EQ(load_dialog(d, write("T.DLG", std::string(caption)).c_str()), 0)
            << caption;
        EXPECT_GE(d.left, 0) << caption;
        EXPECT_GE(d.top, 0) << caption;
        EXPECT_LE((d.right + 1) * 8 - 1, getmaxx()) << caption;
        EXPECT_LE((d.bottom + 1) * 16 - 1, getmaxy()) << caption;
        EXPECT_GE(d.save_x1, 0);
        EXPECT_GE(d.save_y1, 0);
        EXPECT_LE(d.save_x2, getmaxx());
        EXPECT_LE(d.save_y2, getmaxy());
      }
      EXPECT_TRUE(screen_copy() == before) << caption;
    }
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

TEST_F(DialogFiles, SetInputKeepsWhatFitsTheField) {
  auto body = [&] {
    DIALOG d;
    ASSERT_EQ(load_dialog(d, write("T.DLG",
                                   "CAPTION(40, 10)\nINPUT(1, 1, 10, 2)\nINPUT(1, 3, 1, 3)\n"
                                   "INPUT(1, 5, 0, 4)\nINPUT(1, 7, 38, 5)\n")
                              .c_str()),
              0);
    struct Case {
      int value;
      std::string text;
      std::string kept;
    } cases[] = {
        {2, "12345678", "12345678"},      // 8 cells: below (10 - 1) cells
        {2, "123456789ABC", "12345678"},  // cut to what fits
        {3, "123", ""},                   // a field of one cell keeps nothing
        {4, "123", ""},
        {5, std::string(300, 'x'), std::string(36, 'x')},
    };
    for (const Case& c : cases) {
      set_dialog_input(d, c.value, c.text.c_str());
      for (int i = 0; i < d.input_count; ++i) {
        if (d.inputs[i].value == c.value) {
          EXPECT_EQ(d.inputs[i].text, c.kept) << c.value;
        }
      }
    }
    set_dialog_input(d, 99, "no such input");  // nothing happens
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

// The number rules the option and light dialogs read their inputs with:
// whole numbers held at the ends of the int range (an absolute value that
// does not fit is the top), reals that are no finite number read as 0.
TEST(DialogNumbers, WholeAndRealRules) {
  struct Whole {
    const char* text;
    int whole, abs_whole;
  } wholes[] = {
      {"12abc", 12, 12},
      {"  -7", -7, 7},
      {"", 0, 0},
      {"x5", 0, 0},
      {"2147483647", INT_MAX, INT_MAX},
      {"-2147483648", INT_MIN, INT_MAX},
      {"99999999999", INT_MAX, INT_MAX},
      {"-99999999999", INT_MIN, INT_MAX},
      {"-99999999999999999999999", INT_MIN, INT_MAX},  // beyond long long too
  };
  for (const Whole& w : wholes) {
    EXPECT_EQ(dialog_whole(w.text), w.whole) << w.text;
    EXPECT_EQ(dialog_abs_whole(w.text), w.abs_whole) << w.text;
  }
  struct Real {
    const char* text;
    double real, abs_real;
  } reals[] = {
      {"-2.5", -2.5, 2.5}, {"1e3x", 1000.0, 1000.0}, {"", 0.0, 0.0},      {"abc", 0.0, 0.0},
      {"1e999", 0.0, 0.0}, {"-1e999", 0.0, 0.0},     {"nan", 0.0, 0.0}, {"inf", 0.0, 0.0},
  };
  for (const Real& r : reals) {
    EXPECT_EQ(dialog_real(r.text), r.real) << r.text;
    EXPECT_EQ(dialog_abs_real(r.text), r.abs_real) << r.text;
  }
}

TEST_F(DialogFiles, NumbersAreShownInTheirInputs) {
  auto body = [&] {
    DIALOG d;
    ASSERT_EQ(load_dialog(d, write("T.DLG", "CAPTION(40, 10)\nINPUT(1, 1, 20, 2)\nINPUT(1, 3, 20, 3)\n").c_str()), 0);
    ASSERT_EQ(d.input_count, 2);
    show_dialog_int(d, 2, -2147483647 - 1);
    show_dialog_real(d, 3, 2.0 / 3.0);
    EXPECT_STREQ(d.inputs[0].text, "-2147483648");
    EXPECT_STREQ(d.inputs[1].text, "0.6667");
    show_dialog_real(d, 3, -12345.5);
    EXPECT_STREQ(d.inputs[1].text, "-12345.5000");
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

void put_le32(std::string& s, int v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
}

TEST_F(DialogFiles, ShapePictureRunsAreDrawnFromTheOrigin) {
  auto body = [&] {
    std::string shp;
    for (int v : {0, 0, 12, 3}) put_le32(shp, v);   // (0,0)..(3,0) in 12
    for (int v : {5, 2, 10, 0}) put_le32(shp, v);   // one pixel at (5,2) in 10
    shp += "abc";                                  // a trailing partial record
    const std::string path = write("PIC.SHP", shp);
    draw_shape_file(path.c_str(), 100, 50);
    for (int x = 100; x <= 103; ++x) EXPECT_EQ(getpixel(x, 50), 12);
    EXPECT_EQ(getpixel(104, 50), 3);
    EXPECT_EQ(getpixel(105, 52), 10);
    const auto before = screen_copy();
    draw_shape_file(dos_path((dir_ / "NONE.SHP").string()).c_str(), 100, 50);
    EXPECT_TRUE(screen_copy() == before);

    // A SHAPE item draws its picture from the support directory.
    DIALOG d;
    ASSERT_EQ(load_dialog(d, write("T.DLG", "CAPTION(40, 12)\nSHAPE(\"\", PIC.SHP, 2, 6, 3)\n").c_str()), 0);
    ASSERT_EQ(d.shape_count, 1);
    const int X0 = (d.shapes[0].x + 2) * 8 + 3, Y0 = (d.shapes[0].y - 2) * 16 - 8;
    EXPECT_EQ(getpixel(X0 + 1, Y0), 12);
    EXPECT_EQ(getpixel(X0 + 5, Y0 + 2), 10);
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

// ---- the modal loop and input editing, driven by the input script ----
// Numbers at and beyond the ends of the int range are held there: positions
// far off the screen, values saturated, and no overflow on the way.
TEST_F(DialogFiles, NumbersBeyondTheIntRangeAreHeld) {
  auto body = [&] {
    const std::string low = "-2147483648", huge = "99999999999999999999";
    std::string text = "CAPTION(" + low + ", " + huge + ")\nTEXT(t, " + low + ", " + low + ")\n";
    for (const char* key : {"BUTTON", "CHECK", "TEXTBOX"})
      text += std::string(key) + "(x, " + low + ", " + low + ", " + low + ")\n";
    text += "INPUT(" + low + ", " + low + ", " + low + ", " + huge + ")\n";
    text += "SHAPE(s, , " + huge + ", " + huge + ", " + huge + ")\n";
    DIALOG d;
    ASSERT_EQ(load_dialog(d, write("T.DLG", text.c_str()).c_str()), 0);
    EXPECT_EQ(d.buttons[0].value, -2147483647);
    EXPECT_EQ(d.inputs[0].value, 2147483647);
    EXPECT_EQ(d.shapes[0].value, 2147483647);
    EXPECT_LT(d.buttons[0].x, -1000);
    EXPECT_GT(d.shapes[0].x, 1000);
    // A click anywhere meets no item; Ctrl-C ends the run.
    DIALOG_RESULT r;
    run_dialog(d, r);
    EXPECT_EQ(r.value, -1);
    EXPECT_EQ(edit_dialog_input(d, 2147483647), 0);  // a press ends the edit
    EXPECT_EQ(dialog_has_item(d, 2147483647), 1);
    EXPECT_EQ(dialog_has_item(d, 1), 0);
  };
  EXPECT_CHILD_PASSES("move 5 5\nmove 300 200\ndown left\nup left\nkey Ctrl-C\ndown right\nup right\n" +
                          std::string(kNoInput),
                      body);
}

class DialogLoop : public DialogFiles {
 protected:
  void SetUp() override {
    DialogFiles::SetUp();
    // Frame CAPTION(30, 10): left 24, top 9. The button " OK " spans cells
    // 26..29 of row 11 (pixels 208..239, 176..191); the input cells 26..35 of
    // row 13; the empty button is at cell 26 of row 15, the check box at
    // cells 26..29 of row 17 with its text from cell 31.
    path_ = write("T.DLG",
                  "CAPTION(30, 10)\nBUTTON(\" OK \", 2, 2, 1)\nINPUT(2, 4, 10, 2)\n"
                  "TEXTBOX(\"Size\", 14, 4, 2)\nBUTTON(\"\", 2, 6, 5)\nCHECK(\"Grid\", 2, 8, 6)\n");
  }
  std::string path_;
};

TEST_F(DialogLoop, PressMustBeginOverTheItem) {
  auto body = [&] {
    DIALOG d;
    ASSERT_EQ(load_dialog(d, path_.c_str()), 0);
    DIALOG_RESULT r;
    // Pressed off every item and dragged onto OK: no click; Ctrl-C ends the run.
    EXPECT_EQ(run_dialog(d, r), 1);
    EXPECT_EQ(r.value, -1);
    EXPECT_EQ(run_dialog(d, r), 1);
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(d.buttons[0].highlighted, 1);  // lit until the mouse leaves it
  };
  EXPECT_CHILD_PASSES(
      "move 100 100\ndown left\nmove 220 180\nup left\nkey Ctrl-C\n"
      "move 100 100\nmove 220 180\ndown left\nup left\n" + std::string(kNoInput),
      body);
}

TEST_F(DialogLoop, CtrlCCancelsOverAnItemAndOtherKeysAreSwallowed) {
  auto body = [&] {
    DIALOG d;
    ASSERT_EQ(load_dialog(d, path_.c_str()), 0);
    DIALOG_RESULT r;
    run_dialog(d, r);
    EXPECT_EQ(r.value, -1);
    // Presses on the empty button and on the check box's text click nothing.
    run_dialog(d, r);
    EXPECT_EQ(r.value, 6);
    EXPECT_EQ(get_dialog_check(d, 6), 0);  // the run toggles nothing
  };
  EXPECT_CHILD_PASSES(
      "move 220 180\ntype xy\nkey Enter\nkey Ctrl-C\n"
      "move 209 244\ndown left\nup left\nmove 260 276\ndown left\nup left\n"
      "move 210 276\ndown left\nup left\n" + std::string(kNoInput),
      body);
}

TEST_F(DialogLoop, InputEditingLimits) {
  auto body = [&] {
    DIALOG d;
    ASSERT_EQ(load_dialog(d, path_.c_str()), 0);
    EXPECT_EQ(edit_dialog_input(d, 3), 0);  // no such input
    // Only 8 characters fit a 10-cell field; Backspace on an empty one does
    // nothing; control characters (Ctrl-Y, Tab) are not taken.
    EXPECT_EQ(edit_dialog_input(d, 2), 1);
    EXPECT_STREQ(d.edit_buffer, "ABCDEFGZ");
    EXPECT_STREQ(d.inputs[0].text, "");  // the opener shows the new value
    EXPECT_EQ(edit_dialog_input(d, 2), 0);  // Esc
    EXPECT_EQ(edit_dialog_input(d, 2), 1);  // a left press accepts
    EXPECT_STREQ(d.edit_buffer, "7");
    EXPECT_EQ(edit_dialog_input(d, 2), 0);  // a right press cancels
    // The run hands back the field's text as it was cut to fit.
    set_dialog_input(d, 2, "0123456789");
    DIALOG_RESULT r;
    run_dialog(d, r);
    EXPECT_EQ(r.value, 2);
    EXPECT_STREQ(r.text, "01234567");
  };
  EXPECT_CHILD_PASSES(
      "key Backspace\nkey Ctrl-Y\ntype ABC\nkey Tab\ntype DEFGHIJK\nkey Backspace\ntype Z\nkey Enter\n"
      "type 12\nkey Esc\n"
      "type 7\ndown left\nup left\n"
      "type 9\ndown right\nup right\n"
      "move 220 212\ndown left\nup left\n" + std::string(kNoInput),
      body);
}

}  // namespace
