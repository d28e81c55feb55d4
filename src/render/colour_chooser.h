#pragma once
// The colour chooser CCOLOR.DLG over the named colours of COLORS.DAT.
#include <cstdio>

#include "render/texture_maker.h"

class DIALOG;

enum { COLOR_NAME_LENGTH = 23 };

extern FILE* colors_file;

// On OK with a line chosen the colour is overwritten in place; returns it.
RGBF_COLOR choose_color(RGBF_COLOR& colour);
int fill_color_list(DIALOG& dialog, int top);
