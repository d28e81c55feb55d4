// The command reader and the transparent commands that run inside whatever
// prompt is waiting.
#include "shell/command_loop.h"

#include "shell/choosers.h"
#include "shell/coordinates.h"
#include "shell/cursor.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/view_settings.h"
#include "shell/viewport.h"

int pending_command = 0;
int active_command = 0;
int last_command = 0;
int in_transparent = 0;

int get_command(const char* prompt) {
  const bool was_pending = pending_command > 0;
  char* end = prompt_text;
  for (const char* p = prompt ? prompt : ""; *p && end < prompt_text + PROMPT_TEXT_MAX; ++p) *end++ = *p;
  *end = '\0';
  if (!was_pending) {
    int r;
    do {
      // Options a handler declared but never asked must not turn typed
      // command names into keywords or texts here.
      reset_input_options();
      set_input_mode(INPUT_NO_POINT | INPUT_EMPTY_AS_COMMAND);
      r = read_input();
    } while (r != INPUT_COMMAND);
  }
  // The mode was for this read only: the command declares its own.
  set_input_mode(0);
  // A transparent command ended with 0 and nothing pending gives 0; that is
  // no command, so the repeat keeps the last real one.
  if (pending_command > CANCEL_CODE) last_command = pending_command;
  return pending_command;
}

int is_transparent_code(int code) {
  switch (code) {
    case CODE_REDRAW: case CODE_ZOOM: case CODE_UNZOOM: case CODE_NOOP: case CODE_ZOOMALL: case CODE_PAN:
    case CODE_REDRAWALL:
    case CODE_3D: case CODE_WORLD: case CODE_TOP: case CODE_BOTTOM: case CODE_RIGHT: case CODE_LEFT:
    case CODE_FRONT: case CODE_BACK:
    case CODE_AREA: case CODE_ELEVATION: case CODE_VPOINT:
    case CODE_ABOUT:
      return 1;
    default:
      return 0;
  }
}

int run_transparent_code(int code) {
  switch (code) {
    case CODE_REDRAW: return cmd_redraw();
    case CODE_ZOOM: return cmd_zoomin();
    case CODE_UNZOOM: return cmd_unzoom();
    case CODE_NOOP: return cmd_view_noop();
    case CODE_ZOOMALL: return cmd_zoomall();
    case CODE_PAN: return cmd_pan();
    case CODE_REDRAWALL: return cmd_redraw_all();
    case CODE_3D: return cmd_view_3d();
    case CODE_WORLD: return cmd_toggle_world();
    case CODE_TOP: case CODE_BOTTOM: case CODE_RIGHT: case CODE_LEFT: case CODE_FRONT: case CODE_BACK:
      return cmd_view_type(code - CODE_TOP + VIEW_TOP);
    case CODE_AREA: return cmd_area();
    case CODE_ELEVATION: return cmd_elevation();
    case CODE_VPOINT: return cmd_vpoint();
    case CODE_ABOUT: return cmd_about();
    default: return 1;
  }
}

void reset_point_filter(int code) {
  point_filter_state = code;
  pending_command = 0;
  have_x = have_y = have_z = 0;
}

int cmd_transparent(int result) {
  if (result != INPUT_COMMAND) return 0;

  if (active_command != 0) {
    switch (pending_command) {
      case CODE_OSNAP_END:
        show_message("(End point of) ");
        cursor_shape = CURSOR_PICKBOX;
        osnap_mode = CODE_OSNAP_END;
        pending_command = 0;
        return 1;
      case CODE_OSNAP_MID:
        show_message("(Mid point of) ");
        cursor_shape = CURSOR_PICKBOX;
        osnap_mode = CODE_OSNAP_MID;
        pending_command = 0;
        return 1;
      case CODE_OSNAP_BASE:
        show_message("(Click Screen now!) ");
        osnap_mode = CODE_OSNAP_BASE;
        pending_command = 0;
        return 1;
      case CODE_FILTER_X: show_message("(X point of) "); reset_point_filter(CODE_FILTER_X); return 1;
      case CODE_FILTER_Y: show_message("(Y point of) "); reset_point_filter(CODE_FILTER_Y); return 1;
      case CODE_FILTER_Z: show_message("(Z point of) "); reset_point_filter(CODE_FILTER_Z); return 1;
      case CODE_FILTER_XY: show_message("(X,Y point of) "); reset_point_filter(CODE_FILTER_XY); return 1;
      case CODE_FILTER_XZ: show_message("(X,Z point of) "); reset_point_filter(CODE_FILTER_XZ); return 1;
      case CODE_FILTER_YZ: show_message("(Y,Z point of) "); reset_point_filter(CODE_FILTER_YZ); return 1;
      default: break;
    }
  }

  if (in_transparent) return 0;

  save_restore_prompt_state(0);
  in_transparent = 1;
  int r = 0;
  for (;;) {
    const int c = active_command;
    active_command = pending_command;
    const int code = pending_command;
    if (!is_transparent_code(code)) break;
    pending_command = 0;
    r = run_transparent_code(code);
    if (r == 0) show_message("*cancel* ");
    if (c == 0) last_command = code;
    if (pending_command == CANCEL_CODE) {
      r = 1;
      break;
    }
  }
  in_transparent = 0;
  save_restore_prompt_state(1);
  return r;
}
