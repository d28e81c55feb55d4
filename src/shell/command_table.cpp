// The command table and the lookup of command codes by name.
#include "shell/command_table.h"

#include <cstdio>
#include <cstring>

#include "core/tokenizer.h"
#include "platform/dos.h"
#include "shell/startup.h"

COMMAND_ENTRY command_table[COMMAND_TABLE_SIZE];
int command_count = 0;
int command_table_unloaded = 1;

int read_command_table(const char* path) {
  FILE* f = dos_fopen(path, "r");
  if (f == nullptr) return 0;
  char line[256], name[COMMAND_NAME_LENGTH + 1], number[64];
  int count = 0;
  while (count < COMMAND_TABLE_SIZE && read_data_line(line, 255, f)) {
    // Only a line end is dropped: a last line without one keeps its ")".
    std::size_t len = std::strlen(line);
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
    if (!get_token(name, line, 1)) continue;
    if (!get_token(number, line, 2)) continue;
    COMMAND_ENTRY& e = command_table[count];
    copy_text(e.name, sizeof e.name, name);
    e.code = atol_int(number);
    e.hotkey = -1;
    // An empty hot key is none (0 would match every extended key).
    if (get_token(number, line, 3) && number[0] != '\0') e.hotkey = atol_int(number);
    ++count;
  }
  std::fclose(f);
  command_count = count;
  command_table_unloaded = 0;
  return 1;
}

int lookup_command_code(const char* name) {
  if (command_table_unloaded) {
    char path[PATH_LENGTH + 1];
    std::snprintf(path, sizeof path, "%s\\COMMAND.DAT", support_dir);
    if (!read_command_table(path)) return 0;
  }
  for (int i = 0; i < command_count; ++i)
    if (is_same_name(command_table[i].name, name)) return command_table[i].code;
  return 0;
}
