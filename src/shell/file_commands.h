#pragma once
// The file commands (NEW, OPEN, SAVE, SAVE AS, MERGE, CLEAR, EXIT) and the
// file browser over BROWSER.DLG.
#include <cstdint>

class DIALOG;

extern char browser_drive[3];    // "X:"
extern char browser_dir[256];    // below the root, no leading/trailing backslash
extern char browser_mask[16];
extern int browser_save_mode;
extern int browser_first_use;

// 1 after the last cmd_save / cmd_save_as wrote the work file, 0 when it was
// cancelled or failed. NEW, OPEN, EXIT and the render command look at it so
// that a model that was to be saved is never thrown away unsaved.
extern int work_file_saved;

// An existing, readable ordinary file (a directory does not count).
bool can_open_for_reading(const char* path);

int browse_file_dialog(int filter);
int fill_browser_list(DIALOG& dialog, const char* drive, const char* dir, const char* mask,
                      int first);
// The listing fill_browser_list shows, entry by entry ("[.]", "[SUB]", "A.KVX").
int build_browser_listing(const char* drive, const char* dir, const char* mask);
extern int browser_entry_count;
const char* browser_entry(int index);

int cmd_new();      // 102
int cmd_open();     // 103
int cmd_save();     // 104
int cmd_save_as();  // 105
int cmd_merge();    // 106
int cmd_clear();    // 150
int cmd_exit();     // 101
