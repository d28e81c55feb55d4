#pragma once
// The light commands, the light's EDIT (its dialog between two redraws) and
// the light dialog EDITLGHT.DLG.
#include "model/light.h"

int cmd_pointlight();  // 229
int cmd_arealight();   // 230
int cmd_spotlight();   // 228

int edit_light(LIGHT_RECORD& r);
int run_light_dialog(LIGHT_RECORD& r);
