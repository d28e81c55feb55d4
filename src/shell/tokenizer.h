#pragma once
// The tokenizer lives in core/tokenizer.h, the command table in
// shell/command_table.h.
#include "core/tokenizer.h"
#include "shell/command_table.h"
