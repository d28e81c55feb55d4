#pragma once
// A 640x480 16-colour screen for the viewport tests, with the screen
// metrics and the viewport colours of a fresh start (x axis 1, y axis 14,
// z axis 12, centre, text and grid 15, camera 4, borders 7 and 12).
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "shell/startup.h"

inline void open_viewport_screen() {
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  screen_settings.screen_maxx = getmaxx();
  screen_settings.screen_maxy = getmaxy();
  screen_settings.VIEWPORT_BKCOLOR = 0;
  screen_settings.VIEWPORT_FGCOLOR = 7;
  screen_settings.VIEWPORT_BOARDER = 12;
  screen_settings.VIEWPORT_GRID = 15;
  screen_settings.VIEWPORT_X_AXIS = 1;
  screen_settings.VIEWPORT_Y_AXIS = 14;
  screen_settings.VIEWPORT_Z_AXIS = 12;
  screen_settings.VIEWPORT_CENTER = 15;
  screen_settings.VIEWPORT_CAMERA = 4;
  screen_settings.VIEWPORT_TEXT = 15;
  setfillstyle(1, 0);
  bar(0, 0, getmaxx(), getmaxy());
}
