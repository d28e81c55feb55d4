#pragma once
// The command table read from COMMAND.DAT: command names to command codes.

enum { COMMAND_TABLE_SIZE = 200, COMMAND_NAME_LENGTH = 39 };

struct COMMAND_ENTRY {
  char name[COMMAND_NAME_LENGTH + 1];
  int code;
  int hotkey;  // character code, -1 for none
};

extern COMMAND_ENTRY command_table[COMMAND_TABLE_SIZE];
extern int command_count;
extern int command_table_unloaded;  // 1 until COMMAND.DAT has been read

// The code of the first entry named name; 0 when none is (or no COMMAND.DAT).
// Reads support_dir\COMMAND.DAT at the first call.
int lookup_command_code(const char* name);
// Reads the table from a file (the first lookup does this for
// support_dir\COMMAND.DAT). Returns 0 when the file cannot be opened.
int read_command_table(const char* path);
