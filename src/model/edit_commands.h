#pragma once
#include "modelling/edit_commands.h"
