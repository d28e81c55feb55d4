#pragma once
// What the model asks of the screen above it; src/app/model_hooks.cpp fills it.
struct MODEL_HOOKS {
  void (*redraw_all_viewports)();         // regen after an edit, auto redraw after a load
  int (*set_viewport_layout)(int layout); // a loaded file's layout, before its views are read
  void (*views_loaded)();                 // after the views: camera to the system variables,
                                          // zoom histories reset, all viewports redrawn
};
extern const MODEL_HOOKS model_hooks;
