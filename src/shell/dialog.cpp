// Dialog boxes from .DLG files: the frame and items are drawn while the file
// is read; run_dialog is a modal mouse loop reporting the clicked item.
#include "shell/dialog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/input.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"
#include "core/tokenizer.h"

namespace {

int cw() { return screen_settings.cell_width > 0 ? screen_settings.cell_width : 8; }
int ch() { return screen_settings.cell_height > 0 ? screen_settings.cell_height : 16; }

void fill(int colour, int x1, int y1, int x2, int y2) {
  setfillstyle(1, colour);
  bar(x1, y1, x2, y2);
}

void draw_cell_box(int x, int y, int w, int highlighted) {
  const int c = cw(), h = ch();
  const int x1 = x * c - 1, y1 = y * h - 1, x2 = (x + w) * c - 1, y2 = (y + 1) * h - 1;
  if (highlighted) {
    fill(screen_settings.DIALOG_FOREGROUND, x1, y1, x2, y2);
    return;
  }
  setcolor(screen_settings.DIALOG_FOREGROUND);
  rectangle(x1, y1, x2, y2);
  fill(screen_settings.DIALOG_BACKGROUND, x * c, y * h, (x + w) * c - 2, (y + 1) * h - 2);
}

void draw_cell_text(int x, int y, const char* text, int colour) {
  setcolor(colour);
  outtextxy(x * cw(), y * ch() + text_offset, text);
}

void draw_tick(int x, int y) {
  const int c = cw(), h = ch();
  const int X = x * c, Y = y * h;
  setwritemode(1);
  setcolor(screen_settings.DIALOG_BACKGROUND);
  line(X + c, Y + h / 2, X + c + 5, Y + h - 4);
  line(X + c + 5, Y + h - 4, X + 3 * c - 2, Y + 3);
  setwritemode(0);
}

int shape_picture_y(int y) { return (y - 2) * ch() - ch() / 2; }

void draw_shape_frame(const DIALOG_SHAPE& s) {
  const int P = shape_picture_y(s.y);
  setwritemode(1);
  setcolor(screen_settings.DIALOG_BACKGROUND);
  rectangle((s.x + 2) * cw() + 1, P - 2, (s.x + 2) * cw() + 118, P + 73);
  setwritemode(0);
}

int text_colour(int highlighted) {
  return highlighted ? screen_settings.DIALOG_BACKGROUND : screen_settings.DIALOG_FOREGROUND;
}

void draw_button(const DIALOG_BUTTON& b) {
  draw_cell_box(b.x, b.y, static_cast<int>(std::strlen(b.text)), b.highlighted);
  draw_cell_text(b.x, b.y, b.text, text_colour(b.highlighted));
}

void draw_input(const DIALOG_INPUT& in) {
  draw_cell_box(in.x, in.y, in.width, in.highlighted);
  draw_cell_text(in.x + 1, in.y, in.text, text_colour(in.highlighted));
}

void draw_check_box(const DIALOG_CHECK& c) {
  draw_cell_box(c.x, c.y, 4, c.highlighted);
  if (c.checked) draw_tick(c.x, c.y);
}

// Grows a heap array by one element; false (array untouched) when out of memory.
template <typename T>
bool grow(T*& array, int count) {
  void* p = std::realloc(array, sizeof(T) * static_cast<std::size_t>(count + 1));
  if (p == nullptr) return false;
  array = static_cast<T*>(p);
  std::memset(&array[count], 0, sizeof(T));
  return true;
}

// The new last element of an item array, zeroed; null when out of memory.
template <typename T>
T* add_item(T*& array, int& count) {
  if (!grow(array, count)) return nullptr;
  return &array[count++];
}

// Items with a text, a cell position and a value (all but inputs).
template <typename T>
T* add_text_item(T*& array, int& count, const char* text, int x, int y, int value) {
  T* item = add_item(array, count);
  if (item == nullptr) return nullptr;
  copy_text(item->text, static_cast<int>(sizeof item->text), text);
  item->x = x;
  item->y = y;
  item->value = value;
  return item;
}

int read_int(const char* text) { return atol_int(text); }

// Cell positions and sizes are held far beyond any screen, so that the
// pixel arithmetic on them cannot overflow.
const int CELL_LIMIT = 10000;
int read_cell(const char* text) {
  const int v = atol_int(text);
  return v > CELL_LIMIT ? CELL_LIMIT : v < -CELL_LIMIT ? -CELL_LIMIT : v;
}

// Frame placement. The frame is centred; one that would reach past the
// screen is moved onto it and cut to the screen's cells.
int open_dialog_frame(DIALOG& d, int width, int height) {
  if (d.opened) return DIALOG_SECOND_CAPTION;
  const int c = cw(), h = ch();
  const int max_right = (screen_settings.screen_maxx + 1) / c - 1;
  const int max_bottom = (screen_settings.screen_maxy + 1) / h - 1;
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  d.left = (screen_settings.text_cols + 1) / 2 - width / 2 - 1;
  d.top = (screen_settings.text_rows + 1) / 2 - height / 2 - 1;
  if (d.left + width > max_right) d.left = max_right - width;
  if (d.top + height > max_bottom) d.top = max_bottom - height;
  if (d.left < 0) d.left = 0;
  if (d.top < 0) d.top = 0;
  d.right = d.left + width;
  d.bottom = d.top + height;
  if (d.right > max_right) d.right = max_right;
  if (d.bottom > max_bottom) d.bottom = max_bottom;

  const int L = d.left * c, T = d.top * h, R = (d.right + 1) * c, B = (d.bottom + 1) * h;
  d.save_x1 = L;
  d.save_y1 = T;
  d.save_x2 = R - 1;
  d.save_y2 = B - 1;
  if (d.save_x2 <= d.save_x1) d.save_x2 = d.save_x1 + 1;
  if (d.save_y2 < d.save_y1) d.save_y2 = d.save_y1;
  if (!save_screen_rect(d.saved_screen, d.save_x1, d.save_y1, d.save_x2, d.save_y2))
    return DIALOG_OUT_OF_MEMORY;
  d.screen_saved = 1;

  fill(screen_settings.DIALOG_BACKGROUND, L, T, R - 5, B - 5);
  setcolor(screen_settings.DIALOG_TRIM);
  rectangle(L, T, R - 5, B - 5);
  fill(screen_settings.DIALOG_SHADOW, R - 4, T + 4, R - 1, B - 1);
  fill(screen_settings.DIALOG_SHADOW, L + 4, B - 4, R - 1, B - 1);
  d.opened = 1;
  return DIALOG_LOADED;
}

int hits(int cx, int cy, int x, int y, int w) { return cy == y && cx >= x && cx < x + w; }

// One line of a .DLG file.
int handle_dialog_line(DIALOG& d, const char* line) {
  char key[40];
  char a1[256], a2[256], a3[40], a4[40], a5[40];
  if (!get_token(key, sizeof key, line, 0)) return 0;
  if (is_same_name(key, "CAPTION")) {
    if (!get_token(a1, sizeof a1, line, 1) || !get_token(a2, sizeof a2, line, 2)) return 0;
    return open_dialog_frame(d, read_cell(a1), read_cell(a2));
  }
  const bool is_text = is_same_name(key, "TEXT"), is_textbox = is_same_name(key, "TEXTBOX"),
             is_input = is_same_name(key, "INPUT"), is_check = is_same_name(key, "CHECK"),
             is_button = is_same_name(key, "BUTTON"), is_shape = is_same_name(key, "SHAPE");
  if (!(is_text || is_textbox || is_input || is_check || is_button || is_shape)) return 0;
  const int args = is_text ? 3 : is_shape ? 5 : 4;
  char* dest[5] = {a1, a2, a3, a4, a5};
  const int sizes[5] = {sizeof a1, sizeof a2, sizeof a3, sizeof a4, sizeof a5};
  for (int i = 0; i < args; ++i)
    if (!get_token(dest[i], sizes[i], line, i + 1)) return 0;
  if (!d.opened) return DIALOG_ITEM_BEFORE_CAPTION;

  if (is_text) {
    a1[39] = '\0';
    draw_cell_text(read_cell(a2) + d.left, read_cell(a3) + d.top, a1,
                   screen_settings.DIALOG_FOREGROUND);
    return 0;
  }
  if (is_input) {
    DIALOG_INPUT* in = add_item(d.inputs, d.input_count);
    if (in == nullptr) return DIALOG_OUT_OF_MEMORY;
    in->x = read_cell(a1) + d.left;
    in->y = read_cell(a2) + d.top;
    in->width = read_cell(a3);
    in->value = read_int(a4);
    draw_input(*in);
    return 0;
  }
  if (is_shape) {
    DIALOG_SHAPE* s = add_text_item(d.shapes, d.shape_count, a1, read_cell(a3) + d.left,
                                    read_cell(a4) + d.top, read_int(a5));
    if (s == nullptr) return DIALOG_OUT_OF_MEMORY;
    draw_cell_box(s->x, s->y, 2, 0);
    if (a2[0] != '\0') {
      char path[400];
      std::snprintf(path, sizeof path, "%s\\%s", support_dir, a2);
      draw_shape_file(path, (s->x + 2) * cw() + 3, shape_picture_y(s->y));
    }
    draw_cell_text(s->x + 3, s->y, s->text, screen_settings.DIALOG_FOREGROUND);
    return 0;
  }
  const int x = read_cell(a2) + d.left, y = read_cell(a3) + d.top, value = read_int(a4);
  if (is_textbox) {
    DIALOG_TEXTBOX* t = add_text_item(d.textboxes, d.textbox_count, a1, x, y, value);
    if (t == nullptr) return DIALOG_OUT_OF_MEMORY;
    draw_cell_box(t->x, t->y, static_cast<int>(std::strlen(t->text)), 0);
    draw_cell_text(t->x, t->y, t->text, screen_settings.DIALOG_FOREGROUND);
  } else if (is_check) {
    DIALOG_CHECK* c = add_text_item(d.checks, d.check_count, a1, x, y, value);
    if (c == nullptr) return DIALOG_OUT_OF_MEMORY;
    draw_check_box(*c);
    draw_cell_text(c->x + 5, c->y, c->text, screen_settings.DIALOG_FOREGROUND);
  } else {
    DIALOG_BUTTON* b = add_text_item(d.buttons, d.button_count, a1, x, y, value);
    if (b == nullptr) return DIALOG_OUT_OF_MEMORY;
    draw_button(*b);
  }
  return 0;
}

DIALOG_INPUT* find_input(DIALOG& d, int value) {
  for (int i = 0; i < d.input_count; ++i)
    if (d.inputs[i].value == value) return &d.inputs[i];
  return nullptr;
}

DIALOG_CHECK* find_check(DIALOG& d, int value) {
  for (int i = 0; i < d.check_count; ++i)
    if (d.checks[i].value == value) return &d.checks[i];
  return nullptr;
}

void read_dialog_mouse(DIALOG& d) {
  read_mouse(&d.mouse_x, &d.mouse_y, &d.mouse_buttons);
}

// Sets an item's highlight; hides the cursor while the item is redrawn.
template <typename T, typename Draw>
void set_highlight(DIALOG& d, T& item, int under, Draw draw) {
  if ((under != 0) == (item.highlighted != 0)) return;
  draw_dialog_cursor(d.cursor_x, d.cursor_y);
  item.highlighted = under;
  draw(item);
  draw_dialog_cursor(d.cursor_x, d.cursor_y);
}

}  // namespace

DIALOG::DIALOG()
    : edit_buffer{},
      buttons(nullptr),
      checks(nullptr),
      textboxes(nullptr),
      inputs(nullptr),
      shapes(nullptr),
      saved_screen{},
      mouse_buttons(0),
      mouse_x(0),
      mouse_y(0),
      cursor_x(0),
      cursor_y(0),
      left(0),
      top(0),
      right(0),
      bottom(0),
      button_was_down(0),
      opened(0),
      clicked(0),
      textbox_count(0),
      button_count(0),
      check_count(0),
      input_count(0),
      shape_count(0),
      save_x1(0),
      save_y1(0),
      save_x2(0),
      save_y2(0),
      screen_saved(0) {
  read_dialog_mouse(*this);
  button_was_down = mouse_buttons != 0;
  cursor_x = mouse_x;
  cursor_y = mouse_y;
  button_was_down = 0;
}

DIALOG::~DIALOG() {
  if (opened && screen_saved)
    restore_screen_rect(saved_screen, save_x1, save_y1, save_x2, save_y2);
  std::free(buttons);
  std::free(checks);
  std::free(textboxes);
  std::free(inputs);
  std::free(shapes);
  // Swallow the release of the closing click.
  do {
    read_dialog_mouse(*this);
  } while (mouse_buttons != 0);
}

int load_dialog(DIALOG& dialog, const char* path) {
  FILE* f = dos_fopen(path, "rt");
  if (f == nullptr) return DIALOG_CANT_OPEN;
  char line[256];
  int result = 0;
  while (result == 0 && read_data_line(line, 255, f)) {
    std::size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    result = handle_dialog_line(dialog, line);
  }
  std::fclose(f);
  return result;
}

int load_support_dialog(DIALOG& dialog, const char* name) {
  char path[400];
  std::snprintf(path, sizeof path, "%s\\%s", support_dir, name);
  const int result = load_dialog(dialog, path);
  if (result != 0) show_message("Can't find %s, or Out of Memory!", name);
  return result;
}

void draw_dialog_cursor(int x, int y) {
  setwritemode(1);
  setcolor(screen_settings.DIALOG_BACKGROUND);
  line(x, y, x, y + 14);
  line(x + 1, y + 1, x + 10, y + 10);
  line(x + 1, y + 2, x + 8, y + 20);
  setwritemode(0);
}

int run_dialog(DIALOG& d, DIALOG_RESULT& result) {
  result.value = 0;
  result.text[0] = '\0';
  draw_dialog_cursor(d.cursor_x, d.cursor_y);
  read_dialog_mouse(d);
  d.button_was_down = d.mouse_buttons != 0;
  for (;;) {
    // Closing the window cancels the dialog; the close itself is left for
    // the command loop, which runs EXIT.
    const bool closing = host_close_pending();
    if (closing || bios_key_waiting()) {
      const unsigned key = closing ? 3 : bios_read_key();
      if ((key & 0xFF) == 3) {
        draw_dialog_cursor(d.cursor_x, d.cursor_y);
        result.value = -1;
        return 1;
      }
    }
    d.clicked = 0;
    read_dialog_mouse(d);
    if (d.mouse_x == d.cursor_x && d.mouse_y == d.cursor_y &&
        (d.mouse_buttons != 0) == (d.button_was_down != 0))
      continue;
    draw_dialog_cursor(d.cursor_x, d.cursor_y);
    d.cursor_x = d.mouse_x;
    d.cursor_y = d.mouse_y;
    draw_dialog_cursor(d.cursor_x, d.cursor_y);
    if (d.mouse_buttons != 0 && !d.button_was_down) {
      d.button_was_down = 1;
      d.clicked = 1;
    }
    if (d.mouse_buttons == 0) d.button_was_down = 0;

    const int cx = d.mouse_x / cw(), cy = d.mouse_y / ch();
    // Pixels left of or above the screen's first cell are on no cell.
    const bool on_cells = d.mouse_x >= 0 && d.mouse_y >= 0;
    int chosen = 0;
    const DIALOG_INPUT* chosen_input = nullptr;
    bool found = false;
    for (int i = 0; i < d.shape_count; ++i) {
      DIALOG_SHAPE& s = d.shapes[i];
      const int under = on_cells && hits(cx, cy, s.x, s.y, 2);
      set_highlight(d, s, under, [](const DIALOG_SHAPE& it) {
        draw_cell_box(it.x, it.y, 2, it.highlighted);
        draw_shape_frame(it);
      });
      if (under && !found) found = true, chosen = s.value;
    }
    for (int i = 0; i < d.button_count; ++i) {
      DIALOG_BUTTON& b = d.buttons[i];
      const int under = on_cells && hits(cx, cy, b.x, b.y, static_cast<int>(std::strlen(b.text)));
      set_highlight(d, b, under, [](const DIALOG_BUTTON& it) { draw_button(it); });
      if (under && !found) found = true, chosen = b.value;
    }
    for (int i = 0; i < d.check_count; ++i) {
      DIALOG_CHECK& c = d.checks[i];
      const int under = on_cells && hits(cx, cy, c.x, c.y, 4);
      set_highlight(d, c, under, [](const DIALOG_CHECK& it) { draw_check_box(it); });
      if (under && !found) found = true, chosen = c.value;
    }
    for (int i = 0; i < d.input_count; ++i) {
      DIALOG_INPUT& in = d.inputs[i];
      const int under = on_cells && hits(cx, cy, in.x, in.y, in.width);
      set_highlight(d, in, under, [](const DIALOG_INPUT& it) { draw_input(it); });
      if (under && !found) found = true, chosen = in.value, chosen_input = &in;
    }
    if (d.clicked && found) {
      result.value = chosen;
      if (chosen_input != nullptr) copy_text(result.text, static_cast<int>(sizeof result.text), chosen_input->text);
      draw_dialog_cursor(d.cursor_x, d.cursor_y);
      return 1;
    }
  }
}

int dialog_has_item(const DIALOG& d, int value) {
  for (int i = 0; i < d.shape_count; ++i)
    if (d.shapes[i].value == value) return 1;
  for (int i = 0; i < d.button_count; ++i)
    if (d.buttons[i].value == value) return 1;
  for (int i = 0; i < d.check_count; ++i)
    if (d.checks[i].value == value) return 1;
  for (int i = 0; i < d.input_count; ++i)
    if (d.inputs[i].value == value) return 1;
  return 0;
}

int dialog_value_can_be_clicked(const DIALOG& d, int value) {
  // The cells the mouse reaches, and the value run_dialog gives each of them
  // (the first item in its order that covers the cell).
  const int last_cx = getmaxx() / cw(), last_cy = getmaxy() / ch();
  const auto value_at = [&d](int cx, int cy) {
    for (int i = 0; i < d.shape_count; ++i)
      if (hits(cx, cy, d.shapes[i].x, d.shapes[i].y, 2)) return d.shapes[i].value;
    for (int i = 0; i < d.button_count; ++i)
      if (hits(cx, cy, d.buttons[i].x, d.buttons[i].y, static_cast<int>(std::strlen(d.buttons[i].text))))
        return d.buttons[i].value;
    for (int i = 0; i < d.check_count; ++i)
      if (hits(cx, cy, d.checks[i].x, d.checks[i].y, 4)) return d.checks[i].value;
    for (int i = 0; i < d.input_count; ++i)
      if (hits(cx, cy, d.inputs[i].x, d.inputs[i].y, d.inputs[i].width)) return d.inputs[i].value;
    return INT_MIN;
  };
  const auto reachable = [&](int x, int y, int width) {
    if (y < 0 || y > last_cy) return false;
    const long from = x < 0 ? 0 : x, to = std::min<long>(static_cast<long>(x) + width - 1, last_cx);
    for (long cx = from; cx <= to; ++cx)
      if (value_at(static_cast<int>(cx), y) == value) return true;
    return false;
  };
  for (int i = 0; i < d.shape_count; ++i)
    if (d.shapes[i].value == value && reachable(d.shapes[i].x, d.shapes[i].y, 2)) return 1;
  for (int i = 0; i < d.button_count; ++i)
    if (d.buttons[i].value == value &&
        reachable(d.buttons[i].x, d.buttons[i].y, static_cast<int>(std::strlen(d.buttons[i].text))))
      return 1;
  for (int i = 0; i < d.check_count; ++i)
    if (d.checks[i].value == value && reachable(d.checks[i].x, d.checks[i].y, 4)) return 1;
  for (int i = 0; i < d.input_count; ++i)
    if (d.inputs[i].value == value && reachable(d.inputs[i].x, d.inputs[i].y, d.inputs[i].width)) return 1;
  return 0;
}

int edit_dialog_input(DIALOG& d, int value) {
  DIALOG_INPUT* in = find_input(d, value);
  if (in == nullptr) return 0;
  DIALOG_TEXTBOX* label = nullptr;
  for (int i = 0; i < d.textbox_count; ++i)
    if (d.textboxes[i].value == value) {
      label = &d.textboxes[i];
      break;
    }
  const int label_width = label ? static_cast<int>(std::strlen(label->text)) : 0;
  if (label) {
    draw_cell_box(label->x, label->y, label_width, 1);
    draw_cell_text(label->x, label->y, label->text, screen_settings.DIALOG_BACKGROUND);
  }
  draw_cell_box(in->x, in->y, in->width, 0);
  d.edit_buffer[0] = '\0';
  std::size_t length = 0;
  const int limit = (in->width - 2) * cw();
  int accepted = -1;
  read_dialog_mouse(d);
  d.button_was_down = d.mouse_buttons != 0;
  while (accepted < 0) {
    read_dialog_mouse(d);
    if (d.mouse_buttons == 0) {
      d.button_was_down = 0;
    } else if (!d.button_was_down) {
      d.button_was_down = 1;
      accepted = (d.mouse_buttons & 1) ? 1 : 0;
      break;
    }
    if (host_close_pending()) {
      accepted = 0;  // as Esc
      break;
    }
    if (!bios_key_waiting()) continue;
    const int c = static_cast<int>(bios_read_key() & 0xFF);
    if (c == 0) continue;
    if (c == 8) {
      if (length > 0) {
        draw_cell_text(in->x + 1, in->y, d.edit_buffer, screen_settings.DIALOG_BACKGROUND);
        d.edit_buffer[--length] = '\0';
        draw_cell_text(in->x + 1, in->y, d.edit_buffer, screen_settings.DIALOG_FOREGROUND);
      }
    } else if (c == 13) {
      accepted = 1;
    } else if (c == 27) {
      accepted = 0;
    } else if (is_control_character(c)) {
      // Not a character of any field (a Ctrl letter would end up in a file name).
    } else if (textwidth(d.edit_buffer) < limit && length < 250) {
      d.edit_buffer[length++] = static_cast<char>(c);
      d.edit_buffer[length] = '\0';
      draw_cell_text(in->x + 1, in->y, d.edit_buffer, screen_settings.DIALOG_FOREGROUND);
    }
  }
  if (label) {
    draw_cell_box(label->x, label->y, label_width, 0);
    draw_cell_text(label->x, label->y, label->text, screen_settings.DIALOG_FOREGROUND);
  }
  draw_cell_box(in->x, in->y, in->width, 1);
  return accepted;
}

int get_dialog_check(DIALOG& d, int value) {
  const DIALOG_CHECK* c = find_check(d, value);
  return c ? c->checked : -1;
}

void set_dialog_check(DIALOG& d, int value, int state) {
  DIALOG_CHECK* c = find_check(d, value);
  if (c == nullptr) return;
  draw_cell_box(c->x, c->y, 4, c->highlighted);
  c->checked = state;
  if (state) draw_tick(c->x, c->y);
}

void set_dialog_input(DIALOG& d, int value, const char* text) {
  DIALOG_INPUT* in = find_input(d, value);
  if (in == nullptr) return;
  draw_cell_box(in->x, in->y, in->width, in->highlighted);
  copy_text(in->text, static_cast<int>(sizeof in->text), text);
  // A field of one cell or less keeps nothing.
  std::size_t n = std::strlen(in->text);
  const int limit = (in->width - 1) * cw();
  while (n > 0 && textwidth(in->text) >= limit) in->text[--n] = '\0';
  draw_cell_text(in->x + 1, in->y, in->text, text_colour(in->highlighted));
}

void draw_shape_file(const char* path, int x, int y) {
  FILE* f = dos_fopen(path, "rb");
  if (f == nullptr) return;
  const int saved_colour = getcolor();
  RUN_RECORD r;
  while (read_run_record(f, r)) {
    // Keep the sums inside int; a run this far off is off the screen anyway.
    if (r.x < -100000 || r.x > 100000 || r.y < -100000 || r.y > 100000 || r.length < -100000 ||
        r.length > 100000)
      continue;
    setcolor(r.colour);
    line(x + r.x, y + r.y, x + r.x + r.length, y + r.y);
  }
  setcolor(saved_colour);
  std::fclose(f);
}

// The number rules of the option and light dialogs.

int dialog_whole(const char* text) {
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int dialog_abs_whole(const char* text) {
  errno = 0;
  // Compared before it is negated: strtoll holds a long number at LLONG_MIN,
  // whose negation overflows.
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT_MAX || v < -static_cast<long long>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v < 0 ? -v : v);
}

double dialog_real(const char* text) {
  double v = std::strtod(text, nullptr);
  return std::isfinite(v) ? v : 0.0;
}

double dialog_abs_real(const char* text) { return std::fabs(dialog_real(text)); }

void show_dialog_int(DIALOG& d, int value, int v) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", v);
  set_dialog_input(d, value, text);
}

void show_dialog_real(DIALOG& d, int value, double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%3.4f", v);
  set_dialog_input(d, value, text);
}
