// The side menu: the file stays open and is read again for every page shown;
// only the rows of the shown page are kept.
#include "shell/side_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/graphics.h"
#include "shell/input_reader.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "core/tokenizer.h"
#include "shell/command_table.h"

SIDE_MENU_ITEM side_menu_items[SIDE_MENU_MAX_ROWS];
int side_menu_rows = 0;
int side_menu_left = 0;
int side_menu_bottom = 0;
int side_menu_page = 0;

namespace {

FILE* side_menu_file = nullptr;
char side_menu_buffer[4096];
char side_menu_error_text[81];
int side_menu_failed = 0;

int lh() { return line_height > 0 ? line_height : 16; }

bool row_valid(int i) { return i >= 0 && i <= side_menu_rows && i < SIDE_MENU_MAX_ROWS; }

void draw_row(int i) {
  if (!row_valid(i)) return;
  const SIDE_MENU_ITEM& row = side_menu_items[i];
  const int h = lh();
  const bool hl = row.highlighted != 0;
  setfillstyle(1, hl ? screen_settings.SIDEMENU_SELECTBK : screen_settings.BACKGROUND);
  bar(side_menu_left, i * h, screen_settings.screen_maxx, i * h + h - 1);
  setcolor(hl ? screen_settings.SIDEMENU_SELECTFG : screen_settings.FOREGROUND);
  outtextxy(side_menu_left, i * h + text_offset, row.label);
}

void set_row_highlight(int i, int on) {
  if (!row_valid(i) || (side_menu_items[i].highlighted != 0) == (on != 0)) return;
  side_menu_items[i].highlighted = on;
  draw_row(i);
}

void clear_rows() {
  for (int i = 0; i < SIDE_MENU_MAX_ROWS; ++i) {
    side_menu_items[i] = SIDE_MENU_ITEM{};
    side_menu_items[i].kind = SIDE_TEXT;
  }
}

void compute_geometry() {
  side_menu_rows = (screen_settings.screen_maxy + 1) / lh() - 3;
  if (side_menu_rows > SIDE_MENU_MAX_ROWS - 1) side_menu_rows = SIDE_MENU_MAX_ROWS - 1;
  if (side_menu_rows < 0) side_menu_rows = 0;
  side_menu_left = screen_settings.side_menu_x + 2;
  side_menu_bottom = command_area_top - 1;
}

void strip_newline(char* line) {
  std::size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

// Fills the row from one line of the wanted page; false when the line is
// not a row line (or lacks its label).
bool fill_row(SIDE_MENU_ITEM& row, const char* line, const char* key) {
  struct Kind {
    const char* name;
    int kind;
  };
  static const Kind kinds[] = {{"COMMAND", SIDE_COMMAND}, {"TEXT", SIDE_TEXT},
                               {"MENU", SIDE_MENU},       {"STRING", SIDE_STRING},
                               {"NUMBER", SIDE_NUMBER},   {"KEYWORD", SIDE_KEYWORD}};
  int kind = 0;
  for (const Kind& k : kinds)
    if (is_same_name(key, k.name)) kind = k.kind;
  if (kind == 0) return false;
  char label[256], arg[256];
  if (!get_token(label, sizeof label, line, 1)) return false;
  row = SIDE_MENU_ITEM{};
  row.kind = kind;
  copy_text(row.label, 81, label);
  const bool has_arg = get_token(arg, sizeof arg, line, 2) != 0;
  if (!has_arg) arg[0] = '\0';
  arg[80] = '\0';
  if (kind == SIDE_COMMAND) row.code = has_arg ? lookup_command_code(arg) : 0;
  else if (kind == SIDE_MENU) row.code = atol_int(arg);
  else if (kind != SIDE_TEXT) copy_text(row.text, static_cast<int>(sizeof row.text), arg);
  return true;
}

}  // namespace

void close_side_menu() {
  if (side_menu_file != nullptr) std::fclose(side_menu_file);
  side_menu_file = nullptr;
  side_menu_page = 0;
}

int load_side_menu(const char* file_name) {
  close_side_menu();
  side_menu_failed = 0;
  side_menu_error_text[0] = '\0';
  compute_geometry();
  side_menu_file = dos_fopen(file_name, "rt");
  if (side_menu_file == nullptr) {
    side_menu_failed = 1;
    copy_text(side_menu_error_text, static_cast<int>(sizeof side_menu_error_text), "Can't load SIDEMENU");
    return 0;
  }
  std::setvbuf(side_menu_file, side_menu_buffer, _IOFBF, sizeof side_menu_buffer);
  if (!show_side_menu_page(1000)) {
    close_side_menu();
    side_menu_failed = 1;
    copy_text(side_menu_error_text, static_cast<int>(sizeof side_menu_error_text),
              "Main Menu <1000> is not present!");
    return 0;
  }
  return 1;
}

int side_menu_error() { return side_menu_failed; }

void copy_side_menu_error(char* dest, int size) {
  if (dest == nullptr || size <= 0) return;
  std::snprintf(dest, static_cast<std::size_t>(size), "%s", side_menu_error_text);
}

int show_side_menu_page(int page) {
  if (side_menu_file == nullptr) return 0;
  if (page == side_menu_page) return 1;
  compute_geometry();
  side_menu_page = page;
  setfillstyle(1, screen_settings.BACKGROUND);
  bar(side_menu_left, 0, screen_settings.screen_maxx, side_menu_bottom);
  clear_rows();
  side_menu_items[0].kind = SIDE_COMMAND;
  side_menu_items[0].code = 1;
  copy_text(side_menu_items[0].label, 81, " KVX v2.0");
  draw_row(0);

  std::rewind(side_menu_file);
  char line[256], key[40], number[40];
  bool found = false;
  int row = 1;
  while (read_data_line(line, 255, side_menu_file)) {
    strip_newline(line);
    if (!get_token(key, sizeof key, line, 0)) continue;
    if (is_same_name(key, "SIDEMENU")) {
      if (found) break;
      if (get_token(number, sizeof number, line, 1) && atol_int(number) == page) found = true;
      continue;
    }
    if (!found) continue;
    if (row >= side_menu_rows) break;  // the last row of the column stays empty
    if (is_same_name(key, "SPACE")) {
      ++row;
    } else if (fill_row(side_menu_items[row], line, key)) {
      draw_row(row);
      ++row;
    }
  }
  return found ? 1 : 0;
}

void unhighlight_side_menu() {
  for (int i = 0; i <= side_menu_rows && i < SIDE_MENU_MAX_ROWS; ++i) set_row_highlight(i, 0);
}

int handle_side_menu_mouse(int x, int y, int buttons) {
  if (side_menu_file == nullptr) return -10;
  if (x < side_menu_left || x > screen_settings.screen_maxx || y > side_menu_bottom || y < 0) {
    unhighlight_side_menu();
    return -10;
  }
  close_popup(main_menu);
  const int c = y / lh();
  for (int i = 0; i <= side_menu_rows && i < SIDE_MENU_MAX_ROWS; ++i)
    if (i != c) set_row_highlight(i, 0);
  if (!row_valid(c)) return -9;
  SIDE_MENU_ITEM& row = side_menu_items[c];
  if (row.kind != SIDE_TEXT) set_row_highlight(c, 1);
  if (buttons == 0) return -9;
  switch (row.kind) {
    case SIDE_COMMAND: {
      const int code = row.code;
      set_row_highlight(c, 0);
      if (c == 0) {
        show_side_menu_page(1000);
        set_row_highlight(0, 1);
      }
      return code;
    }
    case SIDE_MENU:
      set_row_highlight(c, 0);
      show_side_menu_page(row.code);
      if (side_menu_items[c].kind != SIDE_TEXT) set_row_highlight(c, 1);
      return -9;
    case SIDE_STRING:
    case SIDE_NUMBER:
    case SIDE_KEYWORD: {
      set_row_highlight(c, 0);
      set_input_text(row.text);
      return row.kind == SIDE_STRING ? -2 : row.kind == SIDE_NUMBER ? -3 : -4;
    }
    default:
      return -9;
  }
}
