#pragma once
// Prompt helpers: what the next answer may be (input mode, keywords, values,
// texts, rubber band), one question through prompt_input, and the saving of
// the whole prompt state around a transparent command.
#include "core/vector.h"
#include "model/visitors.h"

enum {
  PROMPT_TEXT_MAX = 83,   // characters of prompt_text
  KEYWORD_LIST_MAX = 81   // usable characters of keyword_list
};

// input_mode bits.
enum {
  INPUT_NO_POINT = 0x01,       // a point is refused ("Can't Accept a Point")
  INPUT_EMPTY_AS_COMMAND = 0x10 // an empty answer acts as at "\nCommand: "
};

// rubber_band_mode values.
enum { BAND_NONE = 0, BAND_LINE = 1, BAND_RECT = 2, BAND_OBJECT = 5 };

extern int input_mode;
extern int accept_keyword;
extern char keyword_list[KEYWORD_LIST_MAX + 1];
extern int accept_value;
extern int accept_text;
extern int rubber_band_mode;
extern char prompt_text[PROMPT_TEXT_MAX + 1];

void set_input_mode(int flags);
// list may be null (the keyword list is then left as it is).
void set_input_choices(const char* list, int value, int text);
// kind "LINE", "RECT" or "OBJECT"; transform (may be null) names the edit of
// an object drag: "XROT", "YROT", "ZROT", "SCALE", "MOVE", "GRAVITY", "MIRROR".
void set_rubber_band(const VEC3& base, const char* kind, const char* transform);
// Shows the question and reads one answer. Returns 0 when a command code
// arrived (the command must return 0 at once), else 1 with input_result set:
// 0 a point (copied to point), -1 empty, -2 text, -3 number, k >= 1 keyword k.
int prompt_input(const char* prompt, VEC3& point);
int prompt_input(const char* prompt);
// Asks until a point is given (an empty answer acts as at "\nCommand: ");
// with band_from, each question draws a rubber band of band_kind from it
// (transform as for set_rubber_band). 0 when a command code arrived.
int ask_for_point(const char* prompt, VEC3& point, const VEC3* band_from = nullptr,
                  const char* band_kind = "LINE", const char* transform = nullptr);
void reset_input_options();
// 0 saves and clears the prompt state for a transparent command, 1 restores it.
void save_restore_prompt_state(int restore);

// Formats a question into input_text, always cut to its size; returns it.
char* format_prompt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A typed answer as a number: input_text read like atol / atof. The int form
// saturates at INT_MIN / INT_MAX instead of overflowing.
int input_int_value();
double input_double_value();
// Truncates toward zero; NaN gives 0 and values beyond the int range saturate.
int saturate_to_int(double v);
