#pragma once
// The side menu: one page at a time of the side menu file (SIDE.MNU) in the
// column at the right edge of the screen.

enum {
  SIDE_COMMAND = 2,
  SIDE_TEXT = 3,
  SIDE_MENU = 4,
  SIDE_STRING = 5,
  SIDE_NUMBER = 6,
  SIDE_KEYWORD = 7
};

struct SIDE_MENU_ITEM {
  int kind;
  int code;  // command code (COMMAND) or page (MENU)
  int highlighted;
  char label[81];
  char text[83];
};

enum { SIDE_MENU_MAX_ROWS = 100 };

extern SIDE_MENU_ITEM side_menu_items[SIDE_MENU_MAX_ROWS];
extern int side_menu_rows;    // index of the last row
extern int side_menu_left;
extern int side_menu_bottom;
extern int side_menu_page;    // page shown, 0 for none

int load_side_menu(const char* file_name);
int side_menu_error();
void copy_side_menu_error(char* dest, int size);
int show_side_menu_page(int page);
int handle_side_menu_mouse(int x, int y, int buttons);
void unhighlight_side_menu();
void close_side_menu();  // closes the file (shutdown)
