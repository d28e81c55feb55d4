// The input reader: polls the mouse and the keyboard until the prompt in
// prompt_text has an answer, serving the cursor, the menus, the input line,
// the function keys, hot keys and the transparent commands on the way.
#include "shell/input_reader.h"

#include <cstdio>
#include <cstring>

#include "model/selection.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/input.h"
#include "shell/command_loop.h"
#include "shell/coordinates.h"
#include "shell/cursor.h"
#include "shell/layouts.h"
#include "shell/main_menu.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "core/tokenizer.h"
#include "shell/command_table.h"
#include "shell/view_settings.h"
#include "shell/viewport.h"

// Polls the mouse, then the keyboard, then the host's close request, until one of them yields a
// nonzero answer for read_input to return. handle_mouse_event and handle_key return 0 to keep the
// polling going, and both hand a finished line to accept_input_line, which tries it as
// coordinates, keyword, text and command name in that order. The answer code is the return value
// and its details sit in globals: a command in pending_command, a keyword number in input_result,
// typed text in input_text. An answer leaves with the cursor off the screen; while polling goes on
// it is put back.
char input_text[INPUT_TEXT_MAX + 1] = "";
int input_length = 0;
int input_result = 0;
int mouse_x = 0, mouse_y = 0;
int cursor_in_view = 0;
int cursor_not_drawn = 1;

namespace {

constexpr int KEY_CTRL_C = 3;
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;

// cursor_not_drawn doubles as "the cursor is not on the screen now": the
// reader erases before every action and draws again when nothing answered.
void erase_cursor() {
  if (!cursor_not_drawn) {
    // Erases at mouse_x and mouse_y, so these must still hold the position the cursor was drawn
    // at.
    draw_cursor(mouse_x, mouse_y, 0);
    cursor_not_drawn = 1;
  }
}

void show_cursor() {
  if (cursor_not_drawn) {
    draw_cursor(mouse_x, mouse_y, 1);
    cursor_not_drawn = 0;
  }
}

void show_prompt_again() { show_message("%s", prompt_text); }

// The x just right of the typed text. handle_key asks for it before adding a character and after
// removing one, and both times gets that character's left edge.
int input_line_x() { return textwidth("INPUT: ") + textwidth(input_text); }

// Writes one character of the input line at x in colour.
void write_input_char(int x, char c, int colour) {
  char s[2] = {c, '\0'};
  int old = getcolor();
  setcolor(colour);
  outtextxy(x, command_area_top + text_offset, s);
  setcolor(old);
}

void close_open_popup() {
  if (popup_open) close_popup(main_menu);
}

int in_current_view(int x, int y) {
  return x >= saturate_to_int(current_view.screen_xmin) && x <= saturate_to_int(current_view.screen_xmax) &&
         y >= saturate_to_int(current_view.screen_ymin) && y <= saturate_to_int(current_view.screen_ymax);
}

const char* on_off(int v) { return v ? "ON" : "OFF"; }

// The function keys F1 to F10. Returns nothing: they never answer.
void handle_function_key(int scan) {
  // Cases that erase the cursor leave it off: handle_key shows it again, since its answer stays 0
  // for a function key.
  switch (scan) {
    case SCAN_F1:
      show_message("\nFree RAM: %u bytes", static_cast<unsigned>(dos_free_memory()));
      break;
    case SCAN_F2:
      coords_mode = 1;
      show_message("\nSwitching to ACTUAL coordinates");
      show_prompt_again();
      status_coords_shown = -1;
      break;
    case SCAN_F3:
      coords_mode = 3;
      show_message("\nSwitching to POLAR coordinates");
      show_prompt_again();
      status_coords_shown = -1;
      break;
    case SCAN_F4:
      coords_mode = 2;
      show_message("\nSwitching to RELATIVE coordinates");
      show_prompt_again();
      status_coords_shown = -1;
      break;
    case SCAN_F5:
      erase_cursor();
      current_view.GRID = !current_view.GRID;
      redraw_viewport();
      show_message("\nGRID = %s", on_off(current_view.GRID));
      show_prompt_again();
      break;
    case SCAN_F6:
      erase_cursor();
      current_view.CENTER = !current_view.CENTER;
      redraw_viewport();
      show_message("\nCENTER = %s", on_off(current_view.CENTER));
      show_prompt_again();
      break;
    case SCAN_F7:
      erase_cursor();
      current_view.AXIS = !current_view.AXIS;
      redraw_viewport();
      show_message("\nAXIS = %s", on_off(current_view.AXIS));
      show_prompt_again();
      break;
    case SCAN_F8:
      // The cursor's figure depends on ortho: take it off first.
      erase_cursor();
      ortho_mode = !ortho_mode;
      status_coords_shown = -1;
      break;
    case SCAN_F9:
      erase_cursor();
      if (snap_suspended) {
        show_message("Unable to set SNAP in Select Mode");
      } else {
        current_view.SNAP = !current_view.SNAP;
      }
      status_coords_shown = -1;
      break;
    case SCAN_F10:
      erase_cursor();
      current_view.TEXT = !current_view.TEXT;
      // With several viewports this first stores current_view in its slot, so the new TEXT value
      // survives the reload from the slots.
      redraw_all_viewports();
      show_message("\nTEXT = %s", on_off(current_view.TEXT));
      show_prompt_again();
      break;
    default:
      break;
  }
}

}  // namespace

void set_input_text(const char* text) {
  if (!text) text = "";
  std::size_t n = std::strlen(text);
  if (n > INPUT_TEXT_MAX) n = INPUT_TEXT_MAX;
  // memmove, because text may point into input_text itself.
  std::memmove(input_text, text, n);
  input_text[n] = '\0';
  input_length = static_cast<int>(n);
}

void clear_input_line() {
  int old = getcolor();
  setfillstyle(1, screen_settings.BACKGROUND);
  // Starts right of the label, so "INPUT: " stays on the screen.
  bar(textwidth("INPUT: "), command_area_top, screen_settings.screen_maxx,
      command_area_top + line_height - 1);
  setcolor(old);
  input_text[0] = '\0';
  input_length = 0;
}

// The inner loop polls for one answer; the outer loop starts the prompt afresh after a transparent
// command. osnap_mode and point_filter_state are reset before both, so a value set during a
// transparent command still holds when the prompt returns.
int read_input() {
  osnap_mode = 0;
  point_filter_state = 0;
  for (;;) {
    clear_input_line();
    pending_command = 0;
    input_result = 0;
    show_message("%s", prompt_text);
    // Makes the first handle_mouse_event draw the cursor even if the mouse has not moved; its
    // early return needs a drawn cursor.
    cursor_not_drawn = 1;
    int answer = 0;
    for (;;) {
      int x = 0, y = 0, buttons = 0;
      read_mouse(&x, &y, &buttons);
      answer = handle_mouse_event(x, y, buttons);
      if (answer == 0) answer = handle_key();
      if (answer == 0 && host_take_close_request()) {
        // Closing the window is EXIT chosen from the menu.
        erase_cursor();
        pending_command = CODE_EXIT;
        answer = INPUT_COMMAND;
      }
      if (answer == INPUT_COMMAND && pending_command == CANCEL_CODE && active_command == 0) {
        // Ctrl-C at "Command: " is nothing to cancel.
        pending_command = 0;
        // handle_key took the cursor off for the cancel, and polling continues, so it has to come
        // back here.
        show_cursor();
        answer = 0;
      }
      if (answer != 0) break;
    }
    // Nonzero means the answer was used up by a transparent command: ask again with an empty line.
    if (cmd_transparent(answer)) continue;
    // A shape chosen for this prompt must not carry over to the next one. The repeat above skips
    // this, so the same prompt keeps its shape.
    cursor_shape = CURSOR_CROSSHAIR;
    return answer;
  }
}

// Finds the area under the mouse, which is all that happens without a button. Button bit 0 acts on
// that area; another button accepts the input line as Enter does. A side menu row is carried out
// after the button is released.
int handle_mouse_event(int x, int y, int buttons) {
  if (x == mouse_x && y == mouse_y && buttons == 0 && !cursor_not_drawn) return 0;
  // Must come before mouse_x and mouse_y change, or the old cursor figure would stay on the
  // screen.
  erase_cursor();
  mouse_x = x;
  mouse_y = y;

  enum { AREA_MAIN_MENU, AREA_SIDE_MENU, AREA_VIEW, AREA_REST } area;
  // The main menu is asked first and passes the point on with -1, the side menu with -10. What
  // neither claims is tested against the view.
  int menu_result = handle_main_menu_mouse(main_menu, x, y, buttons);
  int side_result = -10;
  if (menu_result != -1) {
    area = AREA_MAIN_MENU;
  } else {
    side_result = handle_side_menu_mouse(x, y, buttons);
    if (side_result != -10) area = AREA_SIDE_MENU;
    else if (in_current_view(x, y)) area = AREA_VIEW;
    else area = AREA_REST;
  }
  cursor_in_view = area == AREA_VIEW;

  if (buttons == 0) {
    show_cursor();
    return 0;
  }

  int answer = 0;
  if (buttons & 1) {
    switch (area) {
      case AREA_REST:
        close_open_popup();
        activate_viewport_at(x, y);
        break;
      case AREA_VIEW:
        close_open_popup();
        // The low four BIOS shift bits are the Shift, Ctrl and Alt keys; the mask drops the lock
        // states above them.
        if (bios_shift_flags() & 0x0F) {
          answer = drag_view_with_modifiers();
        } else {
          // The point under the click, as the cursor would show it.
          update_cursor_point(x, y);
          answer = pick_point();
        }
        break;
      case AREA_MAIN_MENU:
        pending_command = menu_result;
        if (in_current_view(x, y)) cursor_in_view = 1;
        break;
      case AREA_SIDE_MENU:
        break;
    }
  } else {
    close_open_popup();
    answer = accept_input_line();
  }

  // Wait for every button to be released.
  for (;;) {
    int bx = 0, by = 0, b = 0;
    read_mouse(&bx, &by, &b);
    if (b == 0) break;
  }
  // The mouse may have moved during the wait: put it back where the button was pressed.
  mouse_set_position(mouse_x, mouse_y);

  if (area == AREA_SIDE_MENU) {
    // For -4, -3 and -2 the row's text is tried as just one kind of answer: keyword, coordinates
    // or string. It never falls through to a command name as a typed line can.
    switch (side_result) {
      case -10:
      case -9:
        break;
      case -4:
        if (active_command != 0) {
          answer = match_keyword();
          if (answer == 0) {
            show_message("\nCan't accept a KEYWORD, or Input value must match KEYWORD");
            show_prompt_again();
          }
        }
        break;
      case -3:
        answer = parse_coordinates();
        if (answer == 1) answer = 0;  // a relative entry at a prompt without a band
        if (answer == INPUT_POINT) answer = pick_point();
        break;
      case -2:
        if (active_command != 0) {
          answer = accept_text_input();
          if (answer == 0) {
            show_message("\nCan't accept a STRING value");
            show_prompt_again();
          }
        }
        break;
      default:
        pending_command = side_result;
        break;
    }
    // A row's text that gave no answer is not left behind on the line, where
    // typed characters would be appended to it unseen.
    if (answer == 0 && side_result >= -4 && side_result <= -2) clear_input_line();
  }

  // A positive code wins over the answer found so far. This is also how accept_input_line's repeat
  // of last_command on an empty line, which returns 0, becomes INPUT_COMMAND. Other values are
  // cleared, since handle_key throws keys away while pending_command is nonzero.
  if (pending_command > 0) answer = INPUT_COMMAND;
  else pending_command = 0;

  if (answer != 0) return answer;
  show_cursor();
  return 0;
}

// Never waits for a key. The low byte is the character and the high byte the scan code: 0x1C0D
// gives ch 13, Enter. A low byte of 0 marks a key without a character, which goes to
// handle_function_key.
int handle_key() {
  if (!bios_key_waiting()) return 0;
  if (pending_command != 0) {
    bios_read_key();
    return 0;
  }
  if (popup_open) {
    erase_cursor();
    close_popup(main_menu);
  }
  const unsigned key = bios_read_key();
  const int ch = static_cast<int>(key & 0xFF);
  int answer = 0;
  if (ch != 0) {
    // Looked up before the switch, so a hot key takes precedence over the key's usual meaning,
    // Ctrl-C and Enter included.
    int code = find_hotkey_command(static_cast<int>(key));
    if (code > 0) {
      pending_command = code;
      erase_cursor();
      return INPUT_COMMAND;
    }
    switch (ch) {
      case KEY_CTRL_C:
        erase_cursor();
        pending_command = CANCEL_CODE;
        answer = INPUT_COMMAND;
        break;
      case KEY_BACKSPACE:
        if (input_length > 0) {
          // A cursor inside the view cannot touch the input line; elsewhere it may lie over it and
          // must go before the line is drawn on.
          if (!cursor_in_view) erase_cursor();
          char removed = input_text[input_length - 1];
          input_text[--input_length] = '\0';
          // The text is already shortened, so x is the left edge of the removed character. After
          // "12" becomes "1", the "2" is overdrawn in the background colour.
          write_input_char(input_line_x(), removed, screen_settings.BACKGROUND);
        }
        break;
      case KEY_ENTER:
        erase_cursor();
        answer = accept_input_line();
        // An empty line returns 0 but may have left a command to repeat, or a cancel, in
        // pending_command.
        if (answer == 0 && pending_command > 0) answer = INPUT_COMMAND;
        break;
      case KEY_ESCAPE:
        // An open popup was already closed above; the typed text stays.
        break;
      case KEY_SPACE:
        erase_cursor();
        // Space is not added to the line: it repeats the last command whatever has been typed.
        pending_command = last_command;
        answer = INPUT_COMMAND;
        // Nothing to repeat yet: Space does nothing.
        if (pending_command <= 0) {
          pending_command = 0;
          answer = 0;
        }
        break;
      default: {
        char s[2] = {static_cast<char>(ch), '\0'};
        // Ctrl letters that are no hot key are not text.
        if (is_control_character(ch)) break;
        // Room for a "W" is required whatever the character is. One that does not fit is dropped
        // without a message.
        if (input_line_x() + textwidth("W") <= screen_settings.screen_maxx &&
            input_length < INPUT_TEXT_MAX) {
          if (!cursor_in_view) erase_cursor();
          // Taken before the append; afterwards it would point past the new character.
          int x = input_line_x();
          input_text[input_length++] = s[0];
          input_text[input_length] = '\0';
          write_input_char(x, s[0], screen_settings.FOREGROUND);
        }
        break;
      }
    }
  } else {
    handle_function_key(static_cast<int>((key >> 8) & 0xFF));
  }
  if (answer == 0) show_cursor();
  return answer;
}

// Turns the typed line into an answer. parse_coordinates gives 0 for text that is no coordinate, 1
// for one that cannot be used here and INPUT_POINT for a point; any other result counts as a
// number.
int accept_input_line() {
  if (input_length > 0) {
    int r = parse_coordinates();
    if (r == 0) return interpret_input_word();
    // The 1 must not be passed on: it equals INPUT_COMMAND and the caller would look for a
    // command.
    if (r == 1) {
      show_message("\nInvalid coordinates");
      show_prompt_again();
      return 0;
    }
    if (r == INPUT_POINT) {
      // A typed point that is refused, or that only fed a snap or a filter
      // step, is used up: the next answer starts on an empty line.
      const int answer = pick_point();
      if (answer == 0) clear_input_line();
      return answer;
    }
    return INPUT_VALUE;
  }
  // Inside a command an empty line is an answer of its own, unless input_mode asks for the command
  // meaning below.
  if (active_command != 0 && !(input_mode & INPUT_EMPTY_AS_COMMAND)) {
    input_result = -1;
    return INPUT_EMPTY;
  }
  // Returns 0 with the code pending; both callers turn a positive code into INPUT_COMMAND. If
  // last_command is 0, nothing happens.
  pending_command = in_transparent ? CANCEL_CODE : last_command;
  return 0;
}

// The order decides: a prompt that accepts text takes any word that is not one of its keywords, so
// "OPEN" typed there is text and not the command.
int interpret_input_word() {
  int r = match_keyword();
  if (r != 0) return r;
  r = accept_text_input();
  if (r != 0) return r;
  return lookup_typed_command();
}

int match_keyword() {
  if (!accept_keyword) return 0;
  // Three more than the list: two parentheses and the terminator.
  char line[KEYWORD_LIST_MAX + 3];
  std::snprintf(line, sizeof line, "(%s)", keyword_list);
  char token[KEYWORD_LIST_MAX + 1];
  for (int n = 1; get_token(token, line, n); ++n) {
    if (is_same_name(token, input_text)) {
      // Counted from 1, so the order of the words in keyword_list is what the asking command
      // relies on.
      input_result = n;
      return INPUT_KEYWORD;
    }
  }
  return 0;
}

int accept_text_input() {
  // The content is not checked: a prompt that accepts text accepts whatever is on the line.
  if (!accept_text) return 0;
  input_result = -2;
  return INPUT_TEXT;
}

int lookup_typed_command() {
  int code = lookup_command_code(input_text);
  if (code > 0) {
    pending_command = code;
    return INPUT_COMMAND;
  }
  show_message("\nUnknown Command");
  show_prompt_again();
  clear_input_line();
  return 0;
}
