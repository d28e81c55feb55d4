// The view-type commands.
#include "shell/viewport.h"

#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"

int cmd_view_3d() {
  // Without a camera this leaves the view type and zoom history untouched, yet still returns 1, as
  // on success.
  if (!current_view.camera_defined) {
    show_message("Camera Not Defined!");
    return 1;
  }
  show_message("\nSwitching to 3D perspective view");
  set_view_type(current_view, VIEW_3D);
  push_zoom_history();
  redraw_viewport();
  return 1;
}

int cmd_toggle_world() {
  // Any nonzero value becomes 0. flat_screen_of reads this flag to choose the rotated projection,
  // so the redraw has to come after it.
  current_view.WORLD = current_view.WORLD ? 0 : 1;
  push_zoom_history();
  redraw_viewport();
  return 1;
}

int cmd_view_type(int type) {
  set_view_type(current_view, type);
  push_zoom_history();
  redraw_viewport();
  return 1;
}
