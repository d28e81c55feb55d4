// The screen colours and metrics and their start values.
#include "core/screen_settings.h"

int crosshair_color = 7;
int crosshair_type = 0;
int crosshair_size = 10;

int text_offset = 0;
int line_height = 0;
int command_area_top = 0;

static const SCREEN_SETTINGS screen_start_values = {
    1, 15, 14, 15, 0, 7, 12, 15, 15, 1, 14, 12, 4, 15,  // screen and viewports
    14, 0, 7, 8,                                        // dialogs
    15, 1, 1, 15, 8,                                    // menu bar
    15, 1, 1, 15,                                       // pull-downs
    15, 1,                                              // side menu
    639, 479, 0, 0, 16, 29, 79, 16, 8, 12};             // metrics
SCREEN_SETTINGS screen_settings = screen_start_values;

void init_screen_globals() { screen_settings = screen_start_values; }
