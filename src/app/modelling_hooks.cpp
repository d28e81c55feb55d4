// The rendering setup's functions the modelling commands call.
#include "modelling/modelling_hooks.h"

#include "render/texture_maker.h"

const MODELLING_HOOKS modelling_hooks = {choose_texture};
