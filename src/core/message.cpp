// The message area: text drawn from the message position, scrolled up a line
// at each line end, and the progress marks held between screen refreshes.
#include "core/message.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "core/screen_settings.h"
#include "platform/graphics.h"
#include "platform/host.h"

int message_x = 0;

int held_count(int value, int limit, const char* what) {
  if (value <= limit) return value;
  show_message("\n%s held to %d", what, limit);
  return limit;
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
