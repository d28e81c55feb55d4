#pragma once
// The configured screen colours (KVX.INI), the crosshair, and the screen
// metrics set when graphics start.

extern int crosshair_color;   // 15 or 7
extern int crosshair_type;    // 0 full-viewport lines, 1 small cross
extern int crosshair_size;    // half size of the small cross

// Screen metrics, set when graphics start.
extern int text_offset;       // textheight("H") / 5
extern int line_height;       // textheight("H") + 2 * text_offset
extern int command_area_top;  // screen_maxy - 3 * line_height

struct SCREEN_SETTINGS {
  int BACKGROUND;
  int FOREGROUND;
  int GENERAL_COLOR;
  int VIEWPORT_BLIPS;
  int VIEWPORT_BKCOLOR;
  int VIEWPORT_FGCOLOR;
  int VIEWPORT_BOARDER;
  int VIEWPORT_TEXT;
  int VIEWPORT_CENTER;
  int VIEWPORT_X_AXIS;
  int VIEWPORT_Y_AXIS;
  int VIEWPORT_Z_AXIS;
  int VIEWPORT_CAMERA;
  int VIEWPORT_GRID;
  int DIALOG_BACKGROUND;
  int DIALOG_FOREGROUND;
  int DIALOG_TRIM;
  int DIALOG_SHADOW;
  int MENU_BKCOLOR;
  int MENU_FGCOLOR;
  int MENU_SELECTBK;
  int MENU_SELECTFG;
  int MENU_SHADOW;
  int MENUSUB_BKCOLOR;
  int MENUSUB_FGCOLOR;
  int MENUSUB_SELECTBK;
  int MENUSUB_SELECTFG;
  int SIDEMENU_SELECTBK;
  int SIDEMENU_SELECTFG;
  // metrics
  int screen_maxx;
  int screen_maxy;
  int screen_centre_x;
  int screen_centre_y;
  int max_colour;
  int text_rows;
  int text_cols;
  int cell_height;
  int cell_width;
  int side_menu_x;
};
extern SCREEN_SETTINGS screen_settings;

// Back to the start values (the colours before KVX.INI is read).
void init_screen_globals();
