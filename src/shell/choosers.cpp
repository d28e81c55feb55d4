// The surface-command chooser, the layout chooser and the about box.
#include "shell/choosers.h"

#include "platform/host.h"
#include "shell/command_loop.h"
#include "shell/dialog.h"
#include "shell/layouts.h"

int choose_complex_dialog() {
  DIALOG dialog;
  if (load_support_dialog(dialog, "COMPLEX.DLG") != 0) return 0;
  // Buttons 1 to 5 queue COONS, RULSURF, EXTRUDE, REVOLUTION, CONE-SWEEP.
  static const int codes[5] = {CODE_COONS, CODE_RULSURF, CODE_EXTRUDE, CODE_REVOLUTION, CODE_CONE_SWEEP};
  DIALOG_RESULT result;
  for (;;) {
    run_dialog(dialog, result);
    if (result.value == -1) return 0;
    if (result.value >= 1 && result.value <= 5) {
      pending_command = codes[result.value - 1];
      return 1;
    }
  }
}

int cmd_complex() {
  pending_command = 0;
  return choose_complex_dialog();
}

int choose_layout_dialog() {
  DIALOG dialog;
  if (load_support_dialog(dialog, "VIEWPORT.DLG") != 0) return 0;
  DIALOG_RESULT result;
  for (;;) {
    run_dialog(dialog, result);
    if (result.value == -1) return 0;
    if (result.value >= 1 && result.value <= 7) return result.value;
  }
}

int cmd_viewport() {
  pending_command = 0;
  const int layout = choose_layout_dialog();
  if (layout == 0) return 0;
  set_viewport_layout(layout);
  return 1;
}

int cmd_about() {
  DIALOG dialog;
  if (load_support_dialog(dialog, "ABOUT.DLG") != 0) return 0;
  DIALOG_RESULT result;
  // A box whose closing item cannot be clicked (none, empty, off the screen)
  // must not trap the user: Ctrl-C then closes it. Closing the window always
  // does.
  const int ctrl_c_closes = !dialog_value_can_be_clicked(dialog, 1);
  do {
    run_dialog(dialog, result);
  } while (result.value != 1 && !(result.value == -1 && (ctrl_c_closes || host_close_pending())));
  return 1;
}
