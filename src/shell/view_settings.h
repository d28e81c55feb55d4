#pragma once
// The transparent view-setting commands AREA, ELEVATION and VPOINT.

int cmd_area();       // 602
int cmd_elevation();  // 603
int cmd_vpoint();     // 604
