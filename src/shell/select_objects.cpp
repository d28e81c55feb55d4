// The "Select Objects" loop and the SELECT commands by pick and by window:
// the prompts and the screen positions of the entered points, over the
// model's selection state.
#include "shell/select_objects.h"

#include <cmath>

#include "model/layers.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "shell/command_loop.h"
#include "shell/cursor.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/viewport.h"

// The screen position of an entered point.
static void screen_position(const VEC3& p, int& x, int& y) {
  project_point(current_view, p);
  // Held near the screen: a far point must not wrap round onto it.
  x = screen_coordinate(std::round(current_view.last_screen_x));
  y = screen_coordinate(std::round(current_view.last_screen_y));
}

// Tests the +-3 pixel rectangle around an entered point.
static int pick_around(SELECT_QUERY& q, const VEC3& p) {
  int x, y;
  screen_position(p, x, y);
  q.x1 = x - 3;
  q.y1 = y - 3;
  q.x2 = x + 3;
  q.y2 = y + 3;
  return select_in_rectangle(q);
}

enum { WINDOW_CANCELLED = -1, WINDOW_KEYWORD = 0, WINDOW_GOT = 1 };

// The two corners of a selection window, the second with the rectangle
// rubber band; the corners' screen positions go into the query.
// WINDOW_CANCELLED when a command code arrived, WINDOW_KEYWORD for C.
static int ask_window_corners(const char* first_prompt, SELECT_QUERY& q, bool pick_cursor) {
  VEC3 c1, c2;
  set_input_choices("C", 0, 0);
  set_input_mode(INPUT_EMPTY_AS_COMMAND);
  if (!pick_cursor) cursor_shape = CURSOR_CROSSHAIR;
  if (!prompt_input(first_prompt, c1)) return WINDOW_CANCELLED;
  if (input_result != 0) return WINDOW_KEYWORD;
  int x1, y1;
  screen_position(c1, x1, y1);
  set_input_choices("C", 0, 0);
  set_input_mode(INPUT_EMPTY_AS_COMMAND);
  set_rubber_band(c1, "RECT", nullptr);
  const int answered = prompt_input("\nWindow> Lower/Right corner <Cancle>: ", c2);
  if (!pick_cursor) cursor_shape = CURSOR_PICKBOX;
  if (!answered) return WINDOW_CANCELLED;
  if (input_result != 0) return WINDOW_KEYWORD;
  int x2, y2;
  screen_position(c2, x2, y2);
  q.x1 = x1;
  q.y1 = y1;
  q.x2 = x2;
  q.y2 = y2;
  return WINDOW_GOT;
}

static SELECT_QUERY make_query(int remove, int first_only, int by_layer, int total) {
  SELECT_QUERY q{};
  q.remove = remove;
  q.first_only = first_only;
  q.by_layer = by_layer;
  q.total = total;
  return q;
}

int cmd_select_object(int by_layer, int remove) {
  pending_command = 0;
  suspend_snap(1);
  SELECT_QUERY q = make_query(remove, 1, by_layer, selected_count);
  VEC3 p;
  for (;;) {
    cursor_shape = CURSOR_PICKBOX;
    set_input_mode(INPUT_EMPTY_AS_COMMAND);
    if (!prompt_input("\nSelect an Object> ", p)) break;
    if (input_result != 0) continue;
    if (pick_around(q, p) == 0) {
      show_message("\nNo Objects found");
      continue;
    }
    break;
  }
  cursor_shape = CURSOR_CROSSHAIR;
  suspend_snap(0);
  show_message("Status <Found: %d, Total: %d> ", q.hits, selected_count);
  return 1;
}

int cmd_select_window(int by_layer, int remove) {
  pending_command = 0;
  suspend_snap(1);
  SELECT_QUERY q = make_query(remove, 0, by_layer, selected_count);
  if (ask_window_corners("\nSELECT> Upper/Left corner of Window <Cancel>: ", q, true) == WINDOW_GOT)
    select_in_rectangle(q);
  suspend_snap(0);
  if (q.hits == 0)
    show_message("\nNo Objects found");
  else
    show_message("\nStatus <Found: %d, Total: %d> ", q.hits, q.total);
  return 1;
}

int select_objects() {
  const int remembered = pending_command;
  deselect_all();
  SELECT_QUERY q = make_query(0, 1, 0, 0);
  const char* prompt = "\nSelect Objects> ";
  suspend_snap(1);
  bool done = false;
  VEC3 p;
  while (!done) {
    cursor_shape = CURSOR_PICKBOX;
    set_input_choices("W,A,R,E,B", 0, 0);
    set_input_mode(INPUT_EMPTY_AS_COMMAND);
    if (!prompt_input(prompt, p)) break;
    if (input_result == 0) {
      pick_around(q, p);
      if (single_select && q.total == 1) break;
      show_message("\nStatus <Found: %d, Total: %d> ", q.hits, q.total);
      continue;
    }
    switch (input_result) {
      case 1: {  // W
        const int got = ask_window_corners("\nWindow> Upper/Left corner <Cancel>: ", q, false);
        if (got == WINDOW_CANCELLED) {
          done = true;
          break;
        }
        if (got == WINDOW_KEYWORD) {
          cursor_shape = CURSOR_PICKBOX;
          show_message("*Cancle*");
          break;
        }
        if (!single_select) q.first_only = 0;
        select_in_rectangle(q);
        if (single_select && q.total == 1) {
          done = true;
          break;
        }
        show_message("\nStatus <Found: %d, Total: %d> ", q.hits, q.total);
        q.first_only = 1;
        break;
      }
      case 2:  // A
        q.remove = 0;
        prompt = "\nSelect Objects> ";
        break;
      case 3:  // R
        if (q.total > 0) {
          q.remove = 1;
          prompt = "\nRemove Objects> ";
        } else {
          show_message("Nothing to Remove!");
        }
        break;
      case 4:  // E
        if (q.total > 0) {
          show_message("Done!");
          done = true;
        } else {
          show_message("Must Select an Object First!");
        }
        break;
      case 5:  // B
        if (single_select) {
          show_message("Can only select ONE object!");
        } else {
          q.by_layer = !q.by_layer;
          show_message(q.by_layer ? "Select by LAYER = ON" : "Select by LAYER = OFF");
        }
        break;
      default:
        break;
    }
  }
  cursor_shape = CURSOR_CROSSHAIR;
  rubber_band_mode = BAND_NONE;
  single_select = 0;
  if (pending_command != 0 && pending_command != remembered) {
    suspend_snap(0);
    deselect_all();
    return 0;
  }
  suspend_snap(0);
  return q.total;
}
