#pragma once
// The input reader: one answer at the prompt in prompt_text, from the mouse,
// the keyboard, the menus and the transparent commands.
#include "core/vector.h"
#include "model/workfile.h"  // coords_mode, ortho_mode

enum { INPUT_TEXT_MAX = 126 };  // typed characters the input line holds

// Results of read_input (never 0).
enum {
  INPUT_COMMAND = 1,   // a code is pending in pending_command (1 = cancel)
  INPUT_POINT = -5,    // input_point
  INPUT_KEYWORD = -4,  // input_result = keyword number
  INPUT_VALUE = -3,    // number in input_text
  INPUT_TEXT = -2,     // text in input_text
  INPUT_EMPTY = -1
};

extern char input_text[INPUT_TEXT_MAX + 1];
extern int input_length;
extern int input_result;
extern int mouse_x, mouse_y;
extern int cursor_in_view;
extern int cursor_not_drawn;

int read_input();
int handle_mouse_event(int x, int y, int buttons);
int handle_key();
int accept_input_line();
int interpret_input_word();
int match_keyword();
int accept_text_input();
int lookup_typed_command();
void clear_input_line();
// Copies text into input_text (cut to INPUT_TEXT_MAX) and sets input_length.
void set_input_text(const char* text);
