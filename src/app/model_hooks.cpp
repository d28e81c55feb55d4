// The screen's side of the model's hooks.
#include "model/model_hooks.h"

#include "shell/layouts.h"

const MODEL_HOOKS model_hooks = {redraw_all_viewports, set_viewport_layout, apply_loaded_views};
