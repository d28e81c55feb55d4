// The side menu and the pull-down main menu on a headless screen, with
// mouse samples handed in as the input reader hands them, and hot keys.
#include <gtest/gtest.h>

#include <string>

#include "headless_screen.h"
#include "shell/dialog.h"
#include "shell/input_reader.h"
#include "shell/main_menu.h"
#include "shell/side_menu.h"
#include "core/tokenizer.h"
#include "shell/command_table.h"

namespace {

using namespace headless_screen;

const char* kCommands =
    "COMMAND(SPHERE, 220)\nCOMMAND(ZOOM, 402, 23)\nCOMMAND(PAN, 407, 23)\n"
    "COMMAND(EXIT, 101)\nCOMMAND(ABOUT, 901)\n";

class Menus : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_NE(read_command_table(write("COMMAND.DAT", kCommands).c_str()), 0);
  }
};

// Row i of the side menu covers y = 16 i .. 16 i + 15; the column starts at x 553.
int row_y(int i) { return i * 16 + 8; }
constexpr int kColumnX = 580;

TEST_F(Menus, SideMenuLoadFailures) {
  auto body = [&] {
    char text[100];
    EXPECT_EQ(load_side_menu(dos_path((dir_ / "NONE.MNU").string()).c_str()), 0);
    EXPECT_TRUE(side_menu_error());
    copy_side_menu_error(text, sizeof text);
    EXPECT_STREQ(text, "Can't load SIDEMENU");
    EXPECT_EQ(load_side_menu(write("S.MNU", "SIDEMENU(1001)\nTEXT(x)\n").c_str()), 0);
    copy_side_menu_error(text, sizeof text);
    EXPECT_STREQ(text, "Main Menu <1000> is not present!");
    EXPECT_EQ(show_side_menu_page(1001), 0);  // the file was closed again
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(1), 1), -10);
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

TEST_F(Menus, SideMenuRowsAndClicks) {
  auto body = [&] {
    ASSERT_EQ(load_side_menu(write("S.MNU",
                                   "SIDEMENU(1000)\nTEXT(\" MAIN\")\nSPACE()\n"
                                   "COMMAND(\"SPHERE\", SPHERE)\nCOMMAND(\"NOSUCH\", FROB)\n"
                                   "MENU(\"MORE\", 1001)\nMENU(\"NOWHERE\", 4711)\n"
                                   "STRING(\"NAME\", \"BALL\")\nNUMBER(\"HALF\", 0.5)\n"
                                   "KEYWORD(\"YES\", Y)\nCOMMAND(\"NO LABEL\")\nBOGUS(\"x\", 1)\n"
                                   "SIDEMENU(1001)\nTEXT(\" MORE\")\nCOMMAND(\"ZOOM\", ZOOM)\n")
                                 .c_str()),
              1);
    EXPECT_FALSE(side_menu_error());
    EXPECT_EQ(side_menu_page, 1000);
    EXPECT_EQ(side_menu_rows, 27);
    EXPECT_STREQ(side_menu_items[0].label, " KVX v2.0");
    EXPECT_EQ(side_menu_items[2].kind, SIDE_TEXT);  // SPACE
    // A COMMAND row without its command name has code 0, like an unknown name.
    EXPECT_EQ(side_menu_items[10].kind, SIDE_COMMAND);
    EXPECT_EQ(side_menu_items[10].code, 0);
    EXPECT_EQ(side_menu_items[11].kind, SIDE_TEXT);  // the bogus line is no row

    // Off the column: not involved.
    EXPECT_EQ(handle_side_menu_mouse(kColumnX - 40, row_y(3), 1), -10);
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, command_area_top + 2, 1), -10);
    // Hovering lights a row; a TEXT row is never lit; a press hands the code over.
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(3), 0), -9);
    EXPECT_EQ(side_menu_items[3].highlighted, 1);
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(1), 0), -9);
    EXPECT_EQ(side_menu_items[1].highlighted, 0);
    EXPECT_EQ(side_menu_items[3].highlighted, 0);
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(1), 1), -9);
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(3), 1), 220);
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(4), 1), 0);
    // Answer rows copy their text into the input line.
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(7), 1), -2);
    EXPECT_STREQ(input_text, "BALL");
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(8), 1), -3);
    EXPECT_STREQ(input_text, "0.5");
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(9), 1), -4);
    EXPECT_STREQ(input_text, "Y");

    // Asking for the page shown draws nothing: the lit row stays lit.
    handle_side_menu_mouse(kColumnX, row_y(3), 0);
    EXPECT_EQ(show_side_menu_page(1000), 1);
    EXPECT_EQ(side_menu_items[3].highlighted, 1);

    // A MENU row shows its page; the row under the mouse there is lit.
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(5), 1), -9);
    EXPECT_EQ(side_menu_page, 1001);
    EXPECT_EQ(side_menu_items[2].code, 402);
    // The title row cancels, brings page 1000 back and stays lit.
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(0), 1), 1);
    EXPECT_EQ(side_menu_page, 1000);
    EXPECT_EQ(side_menu_items[0].highlighted, 1);
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(0), 1), 1);  // already shown
    EXPECT_EQ(side_menu_items[0].highlighted, 1);
    unhighlight_side_menu();
    EXPECT_EQ(side_menu_items[0].highlighted, 0);
    // A page that does not exist leaves the title row alone.
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(6), 1), -9);
    EXPECT_EQ(side_menu_page, 4711);
    for (int i = 1; i <= side_menu_rows; ++i) EXPECT_EQ(side_menu_items[i].kind, SIDE_TEXT) << i;
    close_side_menu();
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

// A page longer than the column fills rows 1 to side_menu_rows - 1 only;
// the rest is neither stored nor drawn nor clickable.
TEST_F(Menus, SideMenuPageLongerThanTheColumn) {
  auto body = [&] {
    std::string file = "SIDEMENU(1000)\n";
    for (int i = 1; i <= 150; ++i) file += "COMMAND(\"S" + std::to_string(i) + "\", SPHERE)\n";
    ASSERT_EQ(load_side_menu(write("S.MNU", file).c_str()), 1);
    ASSERT_EQ(side_menu_rows, 27);
    EXPECT_STREQ(side_menu_items[26].label, "S26");
    EXPECT_EQ(side_menu_items[27].kind, SIDE_TEXT);
    EXPECT_STREQ(side_menu_items[27].label, "");
    for (int i = 28; i < SIDE_MENU_MAX_ROWS; ++i) EXPECT_STREQ(side_menu_items[i].label, "") << i;
    // The command area below the column is untouched.
    EXPECT_EQ(getpixel(kColumnX, command_area_top + 4), 3);
    EXPECT_EQ(handle_side_menu_mouse(kColumnX, row_y(26), 1), 220);
    close_side_menu();
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

std::string menu_file(int items_in_second) {
  std::string s = "ITEM(\"orphan\", SPHERE)\nPOPUP(\" File \")\nITEM(\"Sphere\", SPHERE)\n"
                  "ITEM(\"Unknown\", FROB)\nITEM(\"Exit\", EXIT)\nPOPUP(\" View \")\n";
  for (int i = 0; i < items_in_second; ++i) s += "ITEM(\"Zoom " + std::to_string(i) + "\", ZOOM)\n";
  return s;
}

TEST_F(Menus, MainMenuLayout) {
  auto body = [&] {
    MAINMENU m;
    EXPECT_EQ(load_main_menu(m, dos_path((dir_ / "NONE.MNU").string()).c_str()), 0);
    EXPECT_EQ(handle_main_menu_mouse(m, 10, 5, 0), -1);  // not loaded
    ASSERT_EQ(load_main_menu(m, write("M.MNU", menu_file(30) + "POPUP(\" Help \")\n").c_str()), 1);
    EXPECT_EQ(menu_bar_right, screen_settings.side_menu_x - 1);
    ASSERT_EQ(m.popup_count, 3);
    EXPECT_EQ(m.popups[0].title_x1, 0);
    EXPECT_EQ(m.popups[0].title_x2, 6 * 8 - 1);
    EXPECT_EQ(m.popups[1].title_x1, m.popups[0].title_x2 + 1);  // no gap
    ASSERT_EQ(m.popups[0].item_count, 3);
    EXPECT_STREQ(m.popups[0].items[0].text, "Sphere ");
    EXPECT_EQ(m.popups[0].items[0].code, 220);
    EXPECT_EQ(m.popups[0].items[1].code, 0);
    // Items that would reach the command area are dropped.
    EXPECT_EQ(m.popups[1].item_count, 25);
    EXPECT_LT(m.popups[1].box_y2 + 3, command_area_top);

    // A title that does not fit the bar ends the reading.
    std::string wide = "POPUP(\"" + std::string(29, 'A') + "\")\nPOPUP(\"" + std::string(29, 'B') +
                       "\")\nPOPUP(\"" + std::string(29, 'C') + "\")\n";
    ASSERT_EQ(load_main_menu(m, write("M.MNU", wide).c_str()), 1);
    EXPECT_EQ(m.popup_count, 2);
    free_main_menu(m);
    EXPECT_EQ(m.loaded, 0);
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

// Lines are read up to 254 characters; the rest of a longer line is dropped,
// never read as a line of its own (here it would be an item of each file).
TEST_F(Menus, RestOfAnOverlongLineIsNoLineOfItsOwn) {
  auto body = [&] {
    const std::string pad(260, ' ');
    MAINMENU m;
    ASSERT_EQ(load_main_menu(m, write("M.MNU", "POPUP(\" File \")\nITEM(Sphere, SPHERE)" + pad +
                                                   "ITEM(Zoom, ZOOM)\nITEM(Exit, EXIT)\n")
                                    .c_str()),
              1);
    ASSERT_EQ(m.popup_count, 1);
    ASSERT_EQ(m.popups[0].item_count, 2);
    EXPECT_EQ(m.popups[0].items[0].code, 220);
    EXPECT_EQ(m.popups[0].items[1].code, 101);
    ASSERT_EQ(load_side_menu(write("S.MNU", "SIDEMENU(1000)\nTEXT(\" MAIN\")" + pad +
                                                "COMMAND(\"ZOOM\", ZOOM)\nCOMMAND(\"EXIT\", EXIT)\n")
                                  .c_str()),
              1);
    EXPECT_EQ(side_menu_items[1].kind, SIDE_TEXT);
    EXPECT_EQ(side_menu_items[2].kind, SIDE_COMMAND);
    EXPECT_EQ(side_menu_items[2].code, 101);
    DIALOG d;
    EXPECT_EQ(load_dialog(d, write("T.DLG", "CAPTION(20, 6)\nTEXT(x, 1, 1)" + pad + "BUTTON(X, 1, 2, 9)\n" +
                                                "BUTTON(OK, 1, 3, 1)\n")
                                 .c_str()),
              0);
    ASSERT_EQ(d.button_count, 1);
    EXPECT_EQ(d.buttons[0].value, 1);
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

// A pull-down reaching past the right edge moves left until it fits; one
// wider than the screen stops at the left edge and is cut, and the area it
// saves stays on the screen.
TEST_F(Menus, PullDownsStayOnTheScreen) {
  auto body = [&] {
    MAINMENU m;
    const std::string blanks = "POPUP(\"" + std::string(29, ' ') + "\")\n";
    const std::string file =
        blanks + blanks + "POPUP(\"Z\")\nITEM(\"" + std::string(28, 'w') + "\", SPHERE)\n";
    ASSERT_EQ(load_main_menu(m, write("M.MNU", file).c_str()), 1);
    ASSERT_EQ(m.popup_count, 3);
    const MENU_POPUP& p = m.popups[2];
    EXPECT_EQ(p.title_x1, 58 * 8);
    EXPECT_EQ(p.box_x2 + 3, screen_settings.screen_maxx);
    EXPECT_EQ(p.box_x2 - p.box_x1, 8 + 29 * 8);

    screen_settings.screen_maxx = 199;  // a screen narrower than the item
    ASSERT_EQ(load_main_menu(m, write("M.MNU", "POPUP(\"Z\")\nITEM(\"" + std::string(28, 'w') +
                                                   "\", SPHERE)\n")
                                     .c_str()),
              1);
    EXPECT_EQ(m.popups[0].box_x1, 0);
    EXPECT_EQ(m.popups[0].box_x2 + 3, 199);
    handle_main_menu_mouse(m, 2, 5, 0);
    handle_main_menu_mouse(m, 2, 5, 1);
    ASSERT_EQ(m.open_popup, 0);
    EXPECT_GE(m.save_x1, 0);
    EXPECT_LE(m.save_x2, 199);
    close_popup(m);
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

TEST_F(Menus, MainMenuMouse) {
  auto body = [&] {
    MAINMENU m;
    ASSERT_EQ(load_main_menu(m, write("M.MNU", menu_file(3)).c_str()), 1);
    handle_main_menu_mouse(m, 10, 5, 0);
    handle_main_menu_mouse(m, 20, 300, 0);  // the bar gives way to the status line
    const auto before = screen_copy();
    // Hovering the bar draws it and lights the title under the mouse.
    EXPECT_EQ(handle_main_menu_mouse(m, 10, 5, 0), -2);
    EXPECT_EQ(m.bar_drawn, 1);
    EXPECT_EQ(m.popups[0].highlighted, 1);
    // A press opens that title's pull-down; a press on another title swaps.
    EXPECT_EQ(handle_main_menu_mouse(m, 10, 5, 1), -2);
    EXPECT_EQ(m.open_popup, 0);
    EXPECT_EQ(popup_open, 1);
    EXPECT_EQ(handle_main_menu_mouse(m, 60, 5, 1), -2);
    EXPECT_EQ(m.open_popup, 1);
    EXPECT_EQ(m.popups[0].highlighted, 0);
    // A click on the open title closes it.
    EXPECT_EQ(handle_main_menu_mouse(m, 60, 5, 1), -2);
    EXPECT_EQ(m.open_popup, -1);
    EXPECT_EQ(popup_open, 0);
    // Leaving the top line hides the bar; an open pull-down stays.
    handle_main_menu_mouse(m, 10, 5, 1);
    EXPECT_EQ(handle_main_menu_mouse(m, 20, 100, 0), -1);  // below its items
    EXPECT_EQ(m.bar_drawn, 0);
    EXPECT_EQ(m.open_popup, 0);
    // Over the items: hovering lights one, a press chooses it and closes.
    EXPECT_EQ(handle_main_menu_mouse(m, 20, 16 + 16 + 8, 0), -2);
    EXPECT_EQ(m.popups[0].items[1].highlighted, 1);
    EXPECT_EQ(handle_main_menu_mouse(m, 20, 16 + 8, 0), -2);
    EXPECT_EQ(m.popups[0].items[1].highlighted, 0);
    EXPECT_EQ(handle_main_menu_mouse(m, 20, 16 + 2 * 16 + 8, 1), 101);
    EXPECT_EQ(m.open_popup, -1);
    // Bar hidden and pull-down closed: the screen under them is back.
    EXPECT_TRUE(screen_copy() == before);
    // The unknown item gives 0.
    handle_main_menu_mouse(m, 10, 5, 1);
    EXPECT_EQ(handle_main_menu_mouse(m, 20, 16 + 16 + 8, 1), 0);
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

TEST_F(Menus, HotKeysTakeTheFirstEntry) {
  EXPECT_EQ(find_hotkey_command(23), 402);             // ZOOM before PAN
  EXPECT_EQ(find_hotkey_command(0x1100 | 23), 402);    // with its scan code
  EXPECT_EQ(find_hotkey_command('q'), 0);
  EXPECT_EQ(find_hotkey_command(0x3B00), 0);           // F1: no character
}

}  // namespace
