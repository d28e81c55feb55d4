#pragma once
// The command reader and the transparent dispatcher.
#include "shell/command_table.h"

extern int pending_command;  // code waiting to be taken; 0 none, 1 cancel
extern int active_command;   // code of the running command; 0 at "Command: "
extern int last_command;     // repeated by Space / an empty answer
extern int in_transparent;   // 1 while a transparent command runs

enum { CANCEL_CODE = 1 };

int get_command(const char* prompt);
int cmd_transparent(int result);
int is_transparent_code(int code);
// The loop's own transparent view actions (codes 421 to 428).
int run_transparent_code(int code);
void reset_point_filter(int code);
