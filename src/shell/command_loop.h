#pragma once
// The command reader and the transparent dispatcher.

extern int pending_command;  // code waiting to be taken; 0 none, 1 cancel
extern int active_command;   // code of the running command; 0 at "Command: "
extern int last_command;     // repeated by Space / an empty answer
extern int in_transparent;   // 1 while a transparent command runs

enum { CANCEL_CODE = 1 };

// In-command codes: object snaps and point filters.
enum {
  CODE_OSNAP_END = 701, CODE_OSNAP_MID = 702, CODE_OSNAP_BASE = 705,
  CODE_FILTER_X = 710, CODE_FILTER_Y = 711, CODE_FILTER_Z = 712,
  CODE_FILTER_XY = 713, CODE_FILTER_XZ = 714, CODE_FILTER_YZ = 715
};

int get_command(const char* prompt);
int cmd_transparent(int result);
int is_transparent_code(int code);
// The loop's own transparent view actions (codes 421 to 428).
int run_transparent_code(int code);
void reset_point_filter(int code);
