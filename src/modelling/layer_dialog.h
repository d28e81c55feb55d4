#pragma once
// The layers dialog (LAYERS.DLG).
class DIALOG;

int cmd_layers();
// Rows top to top + 4 of the layer table into the dialog; rows past the last
// layer are blank.
void fill_layer_rows(int top, DIALOG& dialog);
