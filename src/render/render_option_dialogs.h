#pragma once
// Render options: the names of the chosen indices and the option dialogs
// that edit the record (model/render_options_record.h).
#include "model/render_options_record.h"

// Names shown for the indices; an index out of range gives "".
extern const char* const PALETTE_NAMES[5];
extern const char* const DISPLAY_NAMES[19];
extern const char* const OUTPUT_TYPE_NAMES[5];
const char* palette_name(int index);
const char* display_name(int index);
const char* output_type_name(int index);

int cmd_options();  // 802
int cmd_dirs();     // 803
int cmd_fog();      // 804
int edit_render_options();
int edit_fog_options();
int edit_directories();
int choose_display_type();
int choose_palette();
