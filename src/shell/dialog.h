#pragma once
// Dialog boxes built from .DLG description files: frame, buttons, check boxes,
// labelled inputs and picture buttons, each addressed by the value the file
// gives it. The opener keeps the meaning of every value; this class only
// draws, reports clicks and lets inputs be typed into.

struct DIALOG_BUTTON {
  char text[40];
  int x, y;  // absolute cells
  int highlighted;
  int value;
};

struct DIALOG_CHECK {
  char text[40];
  int x, y;
  int checked;
  int highlighted;
  int value;
};

struct DIALOG_TEXTBOX {
  char text[40];
  int x, y;
  int value;
};

struct DIALOG_INPUT {
  char text[256];
  int x, y;
  int width;  // cells
  int highlighted;
  int value;
};

struct DIALOG_SHAPE {
  char text[40];
  int x, y;
  int highlighted;
  int value;
};

struct DIALOG_RESULT {
  int value;       // the clicked item's value, -1 for Ctrl-C
  char text[256];  // the clicked input's text (inputs only)
};

class DIALOG {
 public:
  DIALOG();
  ~DIALOG();
  DIALOG(const DIALOG&) = delete;
  DIALOG& operator=(const DIALOG&) = delete;

  char edit_buffer[256];
  DIALOG_BUTTON* buttons;
  DIALOG_CHECK* checks;
  DIALOG_TEXTBOX* textboxes;
  DIALOG_INPUT* inputs;
  DIALOG_SHAPE* shapes;
  void* saved_screen[4];  // strips of save_screen_rect
  int mouse_buttons, mouse_x, mouse_y;
  int cursor_x, cursor_y;
  int left, top, right, bottom;  // frame, cells
  int button_was_down;
  int opened;
  int clicked;
  int textbox_count, button_count, check_count, input_count, shape_count;
  // Pixel rectangle actually saved under the frame (kept on the screen).
  int save_x1, save_y1, save_x2, save_y2;
  int screen_saved;
};

// load_dialog results
enum {
  DIALOG_LOADED = 0,
  DIALOG_CANT_OPEN = 1,
  DIALOG_ITEM_BEFORE_CAPTION = 2,
  DIALOG_OUT_OF_MEMORY = 3,
  DIALOG_SECOND_CAPTION = 4
};

int load_dialog(DIALOG& dialog, const char* path);
int run_dialog(DIALOG& dialog, DIALOG_RESULT& result);
int edit_dialog_input(DIALOG& dialog, int value);
int get_dialog_check(DIALOG& dialog, int value);
// 1 when an item that can be clicked (shape, button, check box, input) has
// the value.
int dialog_has_item(const DIALOG& dialog, int value);
// 1 when a click can choose the value: an item of it has a cell on the
// screen that no item before it in the order of the hit test covers (an
// empty button, one off the screen or under another item cannot be clicked).
int dialog_value_can_be_clicked(const DIALOG& dialog, int value);
void set_dialog_check(DIALOG& dialog, int value, int state);
void set_dialog_input(DIALOG& dialog, int value, const char* text);

// Loads SUPPORT_DIR + "\" + name; on a
// nonzero result shows "Can't find NAME, or Out of Memory!".
int load_support_dialog(DIALOG& dialog, const char* name);

// A shape picture (.SHP, run records) with its origin at pixel (x, y).
void draw_shape_file(const char* path, int x, int y);
void draw_dialog_cursor(int x, int y);

// Number rules of the option and light dialogs: whole is the text's leading
// integer (saturated to the int range), |whole| its absolute value; real is
// the text read as a decimal number (0 for no number, NaN or infinity).
int dialog_whole(const char* text);
int dialog_abs_whole(const char* text);
double dialog_real(const char* text);
double dialog_abs_real(const char* text);
void show_dialog_int(DIALOG& d, int value, int v);    // "%d"
void show_dialog_real(DIALOG& d, int value, double v);  // "%3.4f"
