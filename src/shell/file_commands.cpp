// The file commands and the file browser.
#include "shell/file_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/layers.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "shell/command_loop.h"
#include "shell/dialog.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "core/tokenizer.h"

// The browser's drive, folder and mask are globals, so a later opening starts in the drive and
// folder the last one left; the mask is set anew at each opening.
char browser_drive[3] = "C:";
char browser_dir[256] = "";
char browser_mask[16] = "*.*";
// While nonzero, the browser accepts a path without test-reading it. cmd_save_as sets it around
// its call and puts it back to 0.
int browser_save_mode = 0;
int browser_first_use = 1;
// Outcome of the latest save. cmd_new, cmd_open and cmd_exit read it after cmd_save, whose return
// value does not tell whether the file was written.
int work_file_saved = 0;

// The index is both the filter argument of browse_file_dialog and the check box value less 13, so
// the order must match the dialog's boxes 13 to 17.
static const char* const browser_filters[5] = {"*.*", "*.EXE", "*.DXF", "*.RAW", "*.KVX"};

// The current listing: what each row stands for, by entry number.
static std::vector<std::string> browser_entries;
int browser_entry_count = 0;

// An index outside the listing gives "", which blanks the rows below a short listing. The pointer
// lasts only until the listing is built again.
const char* browser_entry(int index) {
  if (index < 0 || index >= static_cast<int>(browser_entries.size())) return "";
  return browser_entries[static_cast<size_t>(index)].c_str();
}

// drive + "\" + (dir + "\" when not empty) + name
static std::string browser_path(const char* drive, const char* dir, const char* name) {
  std::string p(drive);
  p += "\\";
  if (dir[0]) {
    p += dir;
    p += "\\";
  }
  p += name;
  return p;
}

// Names with control characters (a newline, say) are not listed: a name
// chosen from the list becomes the work name the option file is written with.
int build_browser_listing(const char* drive, const char* dir, const char* mask) {
  browser_entries.clear();
  // The root gets a "[.]" row; choosing it does nothing.
  if (!dir[0]) browser_entries.push_back("[.]");
  // Folders are searched with "*.*" rather than the mask, so a narrow mask such as "*.KVX" still
  // leaves them to walk through. The brackets put round their names are what the browser later
  // tells them by.
  const std::string all = browser_path(drive, dir, "*.*");
  for (const DOS_FIND_ENTRY& e : dos_find_files(all.c_str(), FA_DIREC))
    if (e.attrib == FA_DIREC && !has_control_character(e.name.c_str())) browser_entries.push_back("[" + e.name + "]");
  // An empty mask lists folders only.
  if (mask[0]) {
    const std::string files = browser_path(drive, dir, mask);
    for (const DOS_FIND_ENTRY& e : dos_find_files(files.c_str(), 0))
      if (e.attrib != FA_DIREC && !has_control_character(e.name.c_str())) browser_entries.push_back(e.name);
  }
  browser_entry_count = static_cast<int>(browser_entries.size());
  return browser_entry_count;
}

// Shows ten entries from first on in inputs 20 to 29. The count returned is that of the whole
// listing, which the scrolling limits need.
int fill_browser_list(DIALOG& dialog, const char* drive, const char* dir, const char* mask,
                      int first) {
  int count = build_browser_listing(drive, dir, mask);
  for (int row = 0; row < 10; ++row) set_dialog_input(dialog, 20 + row, browser_entry(first + row));
  return count;
}

// The first opening starts in WORK_DIR.
static void split_work_dir() {
  // The drive and folder are kept apart, the folder without outer backslashes because browser_path
  // adds its own: "D:\WORK\" becomes "D:" and "WORK".
  std::string w(work_dir);
  if (w.size() >= 2 && w[1] == ':') {
    char d[3] = {w[0], ':', '\0'};
    copy_text(browser_drive, sizeof browser_drive, d);
    w = w.substr(2);
  } else {
    // Without a drive letter in work_dir, the current directory's is taken, or C when that is
    // empty.
    std::string cwd = dos_getcwd();
    char d[3] = {cwd.empty() ? 'C' : cwd[0], ':', '\0'};
    copy_text(browser_drive, sizeof browser_drive, d);
  }
  while (!w.empty() && w.front() == '\\') w.erase(w.begin());
  while (!w.empty() && w.back() == '\\') w.pop_back();
  copy_text(browser_dir, sizeof browser_dir, w.c_str());
  copy_text(browser_mask, sizeof browser_mask, "*.*");
}

// Opening alone is not enough: a byte is read too, so a path that opens but gives a read error is
// refused. An empty file passes, since end of file is not an error.
bool can_open_for_reading(const char* path) {
  FILE* f = dos_fopen(path, "rb");
  if (!f) return false;
  std::fgetc(f);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Returns 1 with the full path in path_buffer, or 0 when cancelled or when the dialog cannot be
// loaded. A filter outside 0 to 4 starts the mask as the work name with .KVX.
int browse_file_dialog(int filter) {
  DIALOG dialog;
  if (load_support_dialog(dialog, "BROWSER.DLG") != 0) return 0;
  if (browser_first_use) {
    split_work_dir();
    browser_first_use = 0;
  }
  if (filter >= 0 && filter <= 4) {
    copy_text(browser_mask, sizeof browser_mask, browser_filters[filter]);
  } else {
    std::string m = std::string(work_name) + ".KVX";
    copy_text(browser_mask, sizeof browser_mask, m.c_str());
  }
  char letter[2] = {browser_drive[0], '\0'};
  set_dialog_input(dialog, 10, letter);
  set_dialog_input(dialog, 11, browser_mask);
  set_dialog_input(dialog, 12, browser_dir);
  if (filter >= 0 && filter <= 4) set_dialog_check(dialog, 13 + filter, 1);
  int top = 0;
  int count = fill_browser_list(dialog, browser_drive, browser_dir, browser_mask, top);

  DIALOG_RESULT result;
  // -2 means still browsing; 0 and 1 end the loop and are returned.
  int chosen = -2;
  while (chosen == -2) {
    run_dialog(dialog, result);
    const int value = result.value;
    switch (value) {
      case 1: {
        // The mask field doubles as the file name. When opening, a path that cannot be read leaves
        // the dialog up, though path_buffer has already been overwritten.
        std::string p = browser_path(browser_drive, browser_dir, browser_mask);
        copy_text(path_buffer, sizeof path_buffer, p.c_str());
        if (browser_save_mode || can_open_for_reading(path_buffer)) chosen = 1;
        break;
      }
      case -1:
        chosen = 0;
        break;
      case 3:
        if (top > 0) {
          // A page up stops at the first entry: from top 4 it goes to 0, not -6.
          top = top - 10 < 0 ? 0 : top - 10;
          count = fill_browser_list(dialog, browser_drive, browser_dir, browser_mask, top);
        }
        break;
      case 4:
        if (top > 0) {
          top -= 1;
          count = fill_browser_list(dialog, browser_drive, browser_dir, browser_mask, top);
        }
        break;
      case 5:
        // count - 10 is the last top that fills all ten rows. With 25 entries, a page down from 10
        // stops at 15; with ten or fewer nothing scrolls.
        if (top < count - 10) {
          top = top + 10 > count - 10 ? count - 10 : top + 10;
          count = fill_browser_list(dialog, browser_drive, browser_dir, browser_mask, top);
        }
        break;
      case 6:
        if (top < count - 10) {
          top += 1;
          count = fill_browser_list(dialog, browser_drive, browser_dir, browser_mask, top);
        }
        break;
      case 10:
        // An empty entry keeps the old drive. A new one goes to its root, as the old folder
        // belongs to the other drive.
        if (edit_dialog_input(dialog, 10) && dialog.edit_buffer[0]) {
          browser_drive[0] = dialog.edit_buffer[0];
          browser_drive[1] = ':';
          browser_drive[2] = '\0';
          browser_dir[0] = '\0';
          set_dialog_input(dialog, 12, browser_dir);
          top = 0;
          count = fill_browser_list(dialog, browser_drive, browser_dir, browser_mask, top);
        }
        // Written back even after a refused edit, so the field again shows the one letter in use.
        letter[0] = browser_drive[0];
        set_dialog_input(dialog, 10, letter);
        break;
      case 11:
        if (edit_dialog_input(dialog, 11)) {
          copy_text(browser_mask, sizeof browser_mask, dialog.edit_buffer);
          top = 0;
          count = fill_browser_list(dialog, browser_drive, browser_dir, browser_mask, top);
        }
        set_dialog_input(dialog, 11, browser_mask);
        break;
      case 12:
        if (edit_dialog_input(dialog, 12)) {
          std::string d(dialog.edit_buffer);
          while (!d.empty() && d.front() == '\\') d.erase(d.begin());
          while (!d.empty() && d.back() == '\\') d.pop_back();
          copy_text(browser_dir, sizeof browser_dir, d.c_str());
          top = 0;
          count = fill_browser_list(dialog, browser_drive, browser_dir, browser_mask, top);
        }
        set_dialog_input(dialog, 12, browser_dir);
        break;
      default:
        if (value >= 13 && value <= 17) {
          // The five boxes act as one choice: all are cleared before the clicked one is set.
          for (int k = 13; k <= 17; ++k) set_dialog_check(dialog, k, 0);
          set_dialog_check(dialog, value, 1);
          copy_text(browser_mask, sizeof browser_mask, browser_filters[value - 13]);
          set_dialog_input(dialog, 11, browser_mask);
          top = 0;
          count = fill_browser_list(dialog, browser_drive, browser_dir, browser_mask, top);
        } else if (value >= 20 && value <= 29) {
          // The row's entry of the listing, whole (the shown text may be cut
          // to the width of the row).
          const std::string text = browser_entry(top + value - 20);
          // Brackets mark a folder to enter; other text is taken as a file name. With top 10, a
          // click on value 23 picks entry 13.
          if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            const std::string name = text.substr(1, text.size() - 2);
            if (name == ".") break;
            std::string d(browser_dir);
            if (name == "..") {
              // Going up drops the last part: "GAMES\MAPS" becomes "GAMES", and "GAMES" becomes
              // "", the root.
              size_t cut = d.rfind('\\');
              d = cut == std::string::npos ? "" : d.substr(0, cut);
            } else {
              d = d.empty() ? name : d + "\\" + name;
            }
            copy_text(browser_dir, sizeof browser_dir, d.c_str());
            set_dialog_input(dialog, 12, browser_dir);
            top = 0;
            count = fill_browser_list(dialog, browser_drive, browser_dir, browser_mask, top);
          } else {
            // Picking a file only fills in the name; the listing stays and the dialog waits for
            // value 1 to accept it.
            copy_text(browser_mask, sizeof browser_mask, text.c_str());
            set_dialog_input(dialog, 11, browser_mask);
          }
        }
        break;
    }
  }
  return chosen;
}

// "Y,N" question with work_name in the text: -1 cancelled, 1 yes, 0 no.
static int ask_save_changes(const char* format) {
  set_input_choices("Y,N", 0, 0);
  set_input_mode(INPUT_NO_POINT);
  format_prompt(format, work_name);
  // A cancelled prompt must stay distinct from No: callers give up the command on -1 but go on
  // without saving on 0.
  if (!prompt_input(input_text)) return -1;
  return input_result == 1 ? 1 : 0;
}

int cmd_save_as() {
  pending_command = 0;
  // Cleared first, so that cancelling the browser counts as not saved for the callers that check
  // the flag.
  work_file_saved = 0;
  browser_save_mode = 1;
  // 5 lies outside the filters, so the browser proposes the work name with .KVX.
  if (browse_file_dialog(5)) {
    if (save_work_file(path_buffer))
      work_file_saved = 1;
    else
      show_message("\nUnable to Save File!");
  }
  browser_save_mode = 0;
  return 1;
}

int cmd_save() {
  pending_command = 0;
  if (is_same_name(work_name, "UNTITLED")) return cmd_save_as();
  // scene_name and output_name are copied here and put back after the save, whether it succeeded
  // or not, so nothing save_work_file does to them lasts.
  char scene[sizeof scene_name], output[sizeof output_name];
  copy_text(scene, sizeof scene, scene_name);
  copy_text(output, sizeof output, output_name);
  show_message("\nSaving <%s>...", work_name);
  work_file_saved = save_work_file(work_file_path);
  if (!work_file_saved) show_message("\nUnable to Save File!");
  copy_text(scene_name, sizeof scene_name, scene);
  copy_text(output_name, sizeof output_name, output);
  return 1;
}

// Only settles the save question: 1 lets the caller go on, 0 stops it. For an UNTITLED work, Yes
// leads to the browser, and cancelling there also gives 0.
int cmd_new() {
  const int answer = ask_save_changes("NEW> Save changes to <%s>? <Yes,No> <N>: ");
  if (answer < 0) return 0;
  if (answer == 1) {
    cmd_save();
    if (!work_file_saved) return 0;  // not saved: the model stays
  }
  return 1;
}

int cmd_open() {
  pending_command = 0;
  if (!browse_file_dialog(4)) return 1;
  char chosen[sizeof path_buffer];
  // Copied out because path_buffer is shared and a save may run before the chosen file is opened.
  copy_text(chosen, sizeof chosen, path_buffer);
  if (!is_same_name(work_name, "UNTITLED")) {
    const int answer = ask_save_changes("\nOPEN> Save changes to <%s>? <Yes,No> <N>: ");
    if (answer < 0) return 0;
    if (answer == 1) {
      cmd_save();
      if (!work_file_saved) return 1;  // not saved: the model stays
    }
  }
  if (!open_work_file(chosen)) show_message("...Can't Open or Import File!");
  return 1;
}

// Asks no save question before merging, unlike cmd_open.
int cmd_merge() {
  pending_command = 0;
  if (browse_file_dialog(4)) {
    if (!merge_work_file(path_buffer)) show_message("...Can't Open or Merge File!");
  }
  return 1;
}

int cmd_clear() {
  pending_command = 0;
  const int answer =
      ask_save_changes("\nCLEAR> Are you Sure you want to start from scratch? <Y/N> <N>: ");
  if (answer < 0) return 0;
  if (answer == 1) {
    // The order matters: the layer is appended after the clearing, and the redraw comes last so
    // that the viewports show the finished state.
    clear_scene();
    append_layer();
    redraw_all_viewports();
  }
  return 1;
}

// Returns 1 to leave and 0 to stay. Answering No leaves without saving.
int cmd_exit() {
  pending_command = 0;
  show_side_menu_page(1512);
  const int answer = ask_save_changes("\nEXIT> Save changes to <%s>? <Yes,No> <N>: ");
  if (answer < 0) return 0;
  if (answer == 1) {
    cmd_save();
    if (!work_file_saved) return 0;  // not saved: the program goes on
  }
  return 1;
}
