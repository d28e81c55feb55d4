#pragma once
// The light record and visitor (model) and the light commands (modelling).
#include "model/light.h"
#include "modelling/light_commands.h"
