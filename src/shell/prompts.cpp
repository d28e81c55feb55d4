// Prompt helpers: the options of the next answer, one question, and the
// prompt state saved around a transparent command.
#include "shell/prompts.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "model/visitors.h"
#include "shell/command_loop.h"
#include "shell/coordinates.h"
#include "shell/cursor.h"
#include "shell/input_reader.h"

int input_mode = 0;
int accept_keyword = 0;
char keyword_list[KEYWORD_LIST_MAX + 1] = "";
int accept_value = 0;
int accept_text = 0;
int rubber_band_mode = BAND_NONE;
char prompt_text[PROMPT_TEXT_MAX + 1] = "";

namespace {

void copy_bounded(char* dest, std::size_t size, const char* src) {
  if (!src) src = "";
  std::size_t n = std::strlen(src);
  if (n >= size) n = size - 1;
  std::memmove(dest, src, n);  // src may be dest itself (a question asked again)
  dest[n] = '\0';
}

// True when text begins with word (case ignored).
bool starts_with_word(const char* text, const char* word) {
  return text && strncasecmp(text, word, std::strlen(word)) == 0;
}

struct SAVED_PROMPT_STATE {
  VEC3 base_point;
  int active_command;
  int input_mode;
  int edit_op;
  int rubber_band_mode;
  int cursor_shape;
  int accept_value;
  int accept_keyword;
  int accept_text;
  char prompt_text[PROMPT_TEXT_MAX + 1];
  char keyword_list[KEYWORD_LIST_MAX + 1];
  int osnap_mode;
  int point_filter_state;
  int have_x, have_y, have_z;
};

SAVED_PROMPT_STATE saved_state;

}  // namespace

void set_input_mode(int flags) { input_mode = flags; }

void set_input_choices(const char* list, int value, int text) {
  if (list) {
    copy_bounded(keyword_list, sizeof keyword_list, list);
    accept_keyword = 1;
  }
  accept_value = value;
  accept_text = text;
}

void set_rubber_band(const VEC3& base, const char* kind, const char* transform) {
  base_point = base;
  if (kind && strncasecmp(kind, "LINE", 4) == 0) {
    rubber_band_mode = BAND_LINE;
  } else if (kind && strncasecmp(kind, "RECT", 4) == 0) {
    rubber_band_mode = BAND_RECT;
  } else {
    rubber_band_mode = BAND_OBJECT;
    if (starts_with_word(transform, "XROT")) edit_op = EDIT_XROT;
    else if (starts_with_word(transform, "YROT")) edit_op = EDIT_YROT;
    else if (starts_with_word(transform, "ZROT")) edit_op = EDIT_ZROT;
    else if (starts_with_word(transform, "SCALE")) edit_op = EDIT_SCALE;
    else if (starts_with_word(transform, "MOVE")) edit_op = EDIT_MOVE;
    else if (starts_with_word(transform, "GRAVITY")) edit_op = EDIT_GRAVITY;
    else if (starts_with_word(transform, "MIRROR")) edit_op = EDIT_MIRROR;
    else edit_op = EDIT_MOVE;
  }
}

int prompt_input(const char* prompt, VEC3& point) {
  copy_bounded(prompt_text, sizeof prompt_text, prompt);
  int r = read_input();
  if (r == INPUT_POINT) point = input_point;
  reset_input_options();
  return r == INPUT_COMMAND ? 0 : 1;
}

int prompt_input(const char* prompt) {
  VEC3 unused;
  return prompt_input(prompt, unused);
}

int ask_for_point(const char* prompt, VEC3& point, const VEC3* band_from, const char* band_kind,
                  const char* transform) {
  for (;;) {
    set_input_mode(INPUT_EMPTY_AS_COMMAND);
    if (band_from) set_rubber_band(*band_from, band_kind, transform);
    VEC3 p{};
    if (!prompt_input(prompt, p)) return 0;
    if (input_result == 0) {
      point = p;
      return 1;
    }
  }
}

void reset_input_options() {
  input_mode = 0;
  rubber_band_mode = BAND_NONE;
  accept_value = 0;
  accept_keyword = 0;
  accept_text = 0;
  edit_op = 0;
  keyword_list[0] = '\0';
}

void save_restore_prompt_state(int restore) {
  SAVED_PROMPT_STATE& s = saved_state;
  if (!restore) {
    s.base_point = base_point;
    s.active_command = active_command;
    s.input_mode = input_mode;
    s.edit_op = edit_op;
    s.rubber_band_mode = rubber_band_mode;
    s.cursor_shape = cursor_shape;
    s.accept_value = accept_value;
    s.accept_keyword = accept_keyword;
    s.accept_text = accept_text;
    copy_bounded(s.prompt_text, sizeof s.prompt_text, prompt_text);
    copy_bounded(s.keyword_list, sizeof s.keyword_list, keyword_list);
    s.osnap_mode = osnap_mode;
    s.point_filter_state = point_filter_state;
    s.have_x = have_x;
    s.have_y = have_y;
    s.have_z = have_z;
    // A clean slate for the transparent command.
    reset_input_options();
    cursor_shape = CURSOR_CROSSHAIR;
    prompt_text[0] = '\0';
    osnap_mode = 0;
    point_filter_state = 0;
    have_x = have_y = have_z = 0;
  } else {
    base_point = s.base_point;
    active_command = s.active_command;
    input_mode = s.input_mode;
    edit_op = s.edit_op;
    rubber_band_mode = s.rubber_band_mode;
    cursor_shape = s.cursor_shape;
    accept_value = s.accept_value;
    accept_keyword = s.accept_keyword;
    accept_text = s.accept_text;
    copy_bounded(prompt_text, sizeof prompt_text, s.prompt_text);
    copy_bounded(keyword_list, sizeof keyword_list, s.keyword_list);
    osnap_mode = s.osnap_mode;
    point_filter_state = s.point_filter_state;
    have_x = s.have_x;
    have_y = s.have_y;
    have_z = s.have_z;
  }
}

char* format_prompt(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  set_input_text(buffer);
  return input_text;
}

int saturate_to_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

int input_int_value() {
  // atol's grammar (leading blanks, sign, digits), without its overflow.
  const char* p = input_text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  long long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double input_double_value() { return std::atof(input_text); }
