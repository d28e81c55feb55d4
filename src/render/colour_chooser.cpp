// The colour chooser: named colours of COLORS.DAT, eight a page, with a
// search field; OK takes the chosen line's components.
#include "render/colour_chooser.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "shell/dialog.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"
#include "core/tokenizer.h"

FILE* colors_file = nullptr;

namespace {

enum { LINE_SIZE = 256, ROWS = 8 };

// One line without its line end (only the line end: a last line without one
// keeps all of its text).
bool read_color_line(char line[LINE_SIZE]) {
  if (!read_data_line(line, 255, colors_file)) return false;
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
  return true;
}

void color_name(char (&name)[COLOR_NAME_LENGTH + 1], const char* line) {
  if (!get_token(name, line, 0)) name[0] = '\0';
}

// A component as written; a missing or unreadable one is 0.
float color_argument(const char* line, int n, bool* present = nullptr) {
  char text[64];
  bool got = get_token(text, line, n) == 1 && text[0] != '\0';
  if (present) *present = got;
  if (!got) return 0.0f;
  double v = std::strtod(text, nullptr);
  return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

}  // namespace

int fill_color_list(DIALOG& dialog, int top) {
  std::rewind(colors_file);
  char line[LINE_SIZE];
  int count = 0;
  int next_row = 10;
  while (read_color_line(line)) {
    int r = count - top;
    if (r >= 0 && r < ROWS) {
      char name[COLOR_NAME_LENGTH + 1];
      color_name(name, line);
      set_dialog_input(dialog, 10 + r, name);
      next_row = 11 + r;
    }
    ++count;
  }
  for (int row = next_row; row <= 17; ++row) set_dialog_input(dialog, row, " ");
  return count;
}

RGBF_COLOR choose_color(RGBF_COLOR& colour) {
  RGBF_COLOR work = colour;
  DIALOG dialog;
  if (load_support_dialog(dialog, "CCOLOR.DLG") != 0) return colour;
  char path[DIR_LENGTH + 20];
  std::snprintf(path, sizeof path, "%s\\COLORS.DAT", support_dir);
  colors_file = dos_fopen(path, "r");
  if (colors_file == nullptr) {
    show_message("Can't open COLORS.DAT");
    return colour;
  }
  int top = 0;
  const int count = fill_color_list(dialog, 0);
  char selected[LINE_SIZE] = "";
  char name[COLOR_NAME_LENGTH + 1] = "";
  set_dialog_input(dialog, 20, "");
  DIALOG_RESULT r;
  char line[LINE_SIZE];
  for (bool done = false; !done;) {
    run_dialog(dialog, r);
    const int v = r.value;
    switch (v) {
      case 1:
        if (selected[0] == '\0') break;
        work.red = color_argument(selected, 1);
        work.green = color_argument(selected, 2);
        work.blue = color_argument(selected, 3);
        {
          bool has_filter = false;
          float filter = color_argument(selected, 4, &has_filter);
          if (has_filter) work.filter = filter;
        }
        colour = work;
        done = true;
        break;
      case -1:
        done = true;
        break;
      case 6:
        if (top > 0) {
          top = top - ROWS < 0 ? 0 : top - ROWS;
          fill_color_list(dialog, top);
        }
        break;
      case 7:
        if (top > 0) fill_color_list(dialog, --top);
        break;
      case 8:
        if (count - ROWS > top) {
          top = top + ROWS > count - ROWS ? count - ROWS : top + ROWS;
          fill_color_list(dialog, top);
        }
        break;
      case 9:
        if (count - ROWS > top) fill_color_list(dialog, ++top);
        break;
      case 20:
        if (edit_dialog_input(dialog, 20) == 1) {
          char typed[COLOR_NAME_LENGTH + 1];
          std::snprintf(typed, sizeof typed, "%.*s", COLOR_NAME_LENGTH, dialog.edit_buffer);
          std::rewind(colors_file);
          while (read_color_line(line)) {
            char candidate[COLOR_NAME_LENGTH + 1];
            color_name(candidate, line);
            if (is_same_name(candidate, typed)) {
              std::memcpy(selected, line, sizeof selected);
              break;
            }
          }
        }
        color_name(name, selected);
        set_dialog_input(dialog, 20, name);
        break;
      default:
        if (v >= 10 && v <= 17) {
          std::rewind(colors_file);
          int p = 0;
          while (read_color_line(line)) {
            if (p == top + v - 10) {
              std::memcpy(selected, line, sizeof selected);
              color_name(name, selected);
              set_dialog_input(dialog, 20, name);
              break;
            }
            ++p;
          }
        }
        break;
    }
  }
  std::fclose(colors_file);
  colors_file = nullptr;
  return work;
}
