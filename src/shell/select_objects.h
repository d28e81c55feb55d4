#pragma once
// The "Select Objects" loop and the SELECT commands by pick and by window.

int cmd_select_object(int by_layer, int remove);
int cmd_select_window(int by_layer, int remove);
// Asks for objects until E (with single_select, until one is selected); the
// number selected, 0 when another command came in (the selection is dropped).
int select_objects();
