#pragma once
// COMPLEX.DLG (surface command chooser), VIEWPORT.DLG (layout chooser) and
// the about box.

int cmd_complex();           // 219
int choose_complex_dialog();
int cmd_viewport();          // 420
int choose_layout_dialog();
int cmd_about();             // 901
