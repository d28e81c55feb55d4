// The mouse, screen-area saves and the message area.
#include "shell/message.h"

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/input.h"
#include "shell/startup.h"

int screen_save_counter = 0;
int screen_save_fail_strip = -1;
int message_x = 0;

int mouse_reset() { return mouse_driver_reset(); }

void read_mouse(int* x, int* y, int* buttons) { mouse_driver_read(x, y, buttons); }

void mouse_set_position(int x, int y) { mouse_driver_set_position(x, y); }

void mouse_set_range(int x_a, int x_b, int y_a, int y_b) {
  mouse_driver_set_range_x(x_a, x_b);
  mouse_driver_set_range_y(y_a, y_b);
}

void mouse_set_speed(int h, int v) { mouse_driver_set_speed(h, v); }

void bios_set_cursor(int row, int column) { video_bios_set_cursor(row, column); }

static void put_i32(unsigned char* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

static int32_t get_i32(const unsigned char* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

int write_run_record(FILE* f, const RUN_RECORD& r) {
  unsigned char b[RUN_RECORD_SIZE];
  put_i32(b, r.x);
  put_i32(b + 4, r.y);
  put_i32(b + 8, r.colour);
  put_i32(b + 12, r.length);
  return std::fwrite(b, 1, sizeof b, f) == sizeof b;
}

int read_run_record(FILE* f, RUN_RECORD& r) {
  unsigned char b[RUN_RECORD_SIZE];
  if (std::fread(b, 1, sizeof b, f) != sizeof b) return 0;
  r.x = get_i32(b);
  r.y = get_i32(b + 4);
  r.colour = get_i32(b + 8);
  r.length = get_i32(b + 12);
  return 1;
}

static void screen_file_name(char* name, std::size_t size, int n) {
  std::snprintf(name, size, "SCRN%d.TMP", n);
}

static void* allocate_strip(int i, unsigned size) {
  if (i == screen_save_fail_strip || size == 0) return nullptr;
  return std::malloc(size);
}

// One row as runs of one colour; x2 always starts a run of its own.
static void write_row_runs(FILE* f, int x1, int x2, int y) {
  RUN_RECORD run{x1, y, getpixel(x1, y), 0};
  for (int x = x1 + 1; x <= x2; ++x) {
    const int c = getpixel(x, y);
    if (c != run.colour || x == x2) {
      run.length = x - 1 - run.x;
      write_run_record(f, run);
      run = RUN_RECORD{x, y, c, 0};
    }
  }
  write_run_record(f, run);
}

int save_screen_rect(void* strips[4], int x1, int y1, int x2, int y2) {
  const int h = (y2 - y1 + 9) / 4;
  int k = 0;
  for (; k < 4; ++k) {
    strips[k] = allocate_strip(k, imagesize(x1, 0, x2, h));
    if (strips[k] == nullptr) break;
    getimage(x1, y1 + k * h, x2, y1 + (k + 1) * h, strips[k]);
  }
  for (int i = k + 1; i < 4; ++i) strips[i] = nullptr;
  if (k == 4) return 1;

  ++screen_save_counter;
  char name[32];
  screen_file_name(name, sizeof name, screen_save_counter);
  FILE* f = dos_fopen(name, "wb");
  if (f == nullptr) {
    // Nothing is saved: give back what was taken, so no restore is owed.
    --screen_save_counter;
    for (int i = 0; i < k; ++i) {
      std::free(strips[i]);
      strips[i] = nullptr;
    }
    return 0;
  }
  for (int y = y1 + k * h; y <= y1 + 4 * h; ++y) {
    write_row_runs(f, x1, x2, y);
    setcolor(1);
    line(x1, y, x2, y);
  }
  std::fclose(f);
  return 1;
}

void restore_screen_rect(void* strips[4], int x1, int y1, int x2, int y2) {
  (void)x2;
  const int h = (y2 - y1 + 9) / 4;
  int i = 0;
  for (; i < 4 && strips[i] != nullptr; ++i) {
    putimage(x1, y1 + i * h, strips[i], 0);
    std::free(strips[i]);
    strips[i] = nullptr;
  }
  if (i == 4) return;

  char name[32];
  screen_file_name(name, sizeof name, screen_save_counter);
  if (screen_save_counter > 0) --screen_save_counter;
  FILE* f = dos_fopen(name, "rb");
  if (f == nullptr) return;
  RUN_RECORD r;
  while (read_run_record(f, r)) {
    if (r.length < 0 || r.length > 0xFFFF) continue;  // not one of ours
    setcolor(r.colour);
    line(r.x, r.y, r.x + r.length, r.y);
  }
  std::fclose(f);
  dos_remove(name);
}

void init_message_area() {
  const SCREEN_SETTINGS& s = screen_settings;
  setfillstyle(1, s.BACKGROUND);
  bar(0, command_area_top + line_height, s.screen_maxx, s.screen_maxy);
  message_x = 0;
}

enum { MESSAGE_MAX = 255 };

static void draw_message_piece(const char* piece) {
  const SCREEN_SETTINGS& s = screen_settings;
  const int top = s.screen_maxy - line_height;
  setfillstyle(1, s.BACKGROUND);
  bar(message_x, top, message_x + textwidth(piece) + 2, s.screen_maxy);
  setcolor(s.FOREGROUND);
  outtextxy(message_x, top + text_offset, piece);
}

static void scroll_message_lines() {
  const SCREEN_SETTINGS& s = screen_settings;
  const int top = s.screen_maxy - line_height;
  const unsigned size = imagesize(0, top, s.screen_maxx, s.screen_maxy);
  void* block = size != 0 ? std::malloc(size) : nullptr;
  if (block != nullptr) {
    getimage(0, top, s.screen_maxx, s.screen_maxy, block);
    putimage(0, s.screen_maxy - 2 * line_height, block, 0);
    std::free(block);
    setfillstyle(1, s.BACKGROUND);
    bar(0, top, s.screen_maxx, s.screen_maxy);
  }
  message_x = 0;
}

// Draws text from the message position on: a line end scrolls the two lines
// up, and a character that would start beyond the right edge starts a new
// line. At most `limit` characters are placed, the added line ends counted.
static void draw_message_text(const char* text, std::size_t limit) {
  const int caller_colour = getcolor();
  std::string piece;
  std::size_t n = 0;
  int x = message_x;
  char one[2] = {0, 0};
  int one_width = 0;
  for (const char* p = text; *p != '\0' && n < limit; ++p) {
    if (*p == '\n') {
      draw_message_piece(piece.c_str());
      scroll_message_lines();
      piece.clear();
      x = 0;
      ++n;
      continue;
    }
    if (x > screen_settings.screen_maxx && n + 1 < limit) {
      draw_message_piece(piece.c_str());
      scroll_message_lines();
      piece.clear();
      x = 0;
      ++n;
    }
    if (*p != one[0]) {  // a run of one character (progress dots) is measured once
      one[0] = *p;
      one_width = textwidth(one);
    }
    x += one_width;
    piece += *p;
    ++n;
  }
  draw_message_piece(piece.c_str());
  message_x += textwidth(piece.c_str());
  setcolor(caller_colour);
}

namespace {

// Progress marks not yet shown, and when marks were last drawn.
std::string progress_text;
std::chrono::steady_clock::time_point progress_drawn;
constexpr std::chrono::milliseconds SCREEN_REFRESH{16};

}  // namespace

// Where the last line but one of text drawn from the message position would
// begin; 0 when the text does not reach two lines past the current one. The
// lines before it would be scrolled off the two message lines.
std::size_t start_of_visible_lines(const std::string& text) {
  std::size_t line_start[2] = {0, 0};
  int lines = 0;
  int x = message_x;
  char one[2] = {0, 0};
  int one_width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || x > screen_settings.screen_maxx) {
      line_start[0] = line_start[1];
      line_start[1] = c == '\n' ? i + 1 : i;
      ++lines;
      x = 0;
      if (c == '\n') continue;
    }
    if (c != one[0]) {
      one[0] = c;
      one_width = textwidth(one);
    }
    x += one_width;
  }
  return lines >= 2 ? line_start[0] : 0;
}

void flush_progress() {
  if (progress_text.empty()) return;
  std::string text;
  text.swap(progress_text);
  transcript_write(text.c_str());
  const std::size_t start = start_of_visible_lines(text);
  if (start > 0) {
    // The screen as if the earlier lines had been drawn and scrolled away:
    // the last line but one starts on a cleared bottom line.
    const SCREEN_SETTINGS& s = screen_settings;
    setfillstyle(1, s.BACKGROUND);
    bar(0, s.screen_maxy - line_height, s.screen_maxx, s.screen_maxy);
    message_x = 0;
  }
  draw_message_text(text.c_str() + start, static_cast<std::size_t>(-1));
  progress_drawn = std::chrono::steady_clock::now();
}

void show_progress(const char* text) {
  try {
    progress_text += text;
  } catch (const std::bad_alloc&) {
    flush_progress();
    transcript_write(text);
    draw_message_text(text, MESSAGE_MAX);
    return;
  }
  if (std::chrono::steady_clock::now() - progress_drawn >= SCREEN_REFRESH) flush_progress();
}

void show_message(const char* format, ...) {
  flush_progress();
  char text[MESSAGE_MAX + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  transcript_write(text);
  draw_message_text(text, MESSAGE_MAX);
}
