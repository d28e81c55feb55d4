#pragma once
// The pull-down main menu (MAIN.MNU) on the top text line, and hot keys.

struct MENU_ITEM {
  char text[40];
  int code;  // 0 when the command name is unknown
  int highlighted;
};

struct MENU_POPUP {
  char title[40];
  int title_x1, title_x2;
  int box_x1, box_x2, box_y1, box_y2;
  int highlighted;
  int item_count;
  int item_highlighted;
  MENU_ITEM* items;
};

class MAINMENU {
 public:
  MAINMENU();
  ~MAINMENU();
  MAINMENU(const MAINMENU&) = delete;
  MAINMENU& operator=(const MAINMENU&) = delete;

  MENU_POPUP* popups;
  void* saved_screen[4];  // strips of save_screen_rect
  int bar_drawn;
  int open_popup;  // -1 for none
  int popup_count;
  int loaded;
  // Pixel rectangle saved under the open pull-down (kept on the screen).
  int save_x1, save_y1, save_x2, save_y2;
  int screen_saved;
};

extern MAINMENU main_menu;
extern int menu_bar_right;
extern int popup_open;

int load_main_menu(MAINMENU& menu, const char* path);
int handle_main_menu_mouse(MAINMENU& menu, int x, int y, int buttons);
void close_popup(MAINMENU& menu);
void free_main_menu(MAINMENU& menu);
int find_hotkey_command(int key);
