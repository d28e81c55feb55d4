#pragma once
// What the modelling commands ask of the rendering setup beside them;
// src/app/modelling_hooks.cpp fills it.
struct MODELLING_HOOKS {
  int (*choose_texture)();  // TEXTURE.DLG; 1 when current_texture_name holds the choice
};
extern const MODELLING_HOOKS modelling_hooks;
