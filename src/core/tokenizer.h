#pragma once
// The line syntax of every text data file, KEYWORD(argument, argument, ...),
// and the name comparison they use.
#include <cstddef>
#include <cstdio>

// Token 0 is the keyword, token n >= 1 the n-th argument, without blanks and
// double quotes, cut to size - 1 characters. Returns 1 when found, else 0.
int get_token(char* dest, std::size_t size, const char* line, int n);
template <std::size_t N>
int get_token(char (&dest)[N], const char* line, int n) {
  return get_token(dest, N, line, n);
}

// A number as atol reads it (blanks, sign, digits up to the first other
// character; none gives 0), held at the ends of the int range.
int atol_int(const char* text);

// fgets for data files: reads at most size - 1 characters of one line; the
// rest of a longer line is skipped, not read as a line of its own. Returns
// false at the end of the file.
bool read_data_line(char* buf, int size, FILE* f);

// 1 for the characters never taken into names and typed text: codes below
// 32 and 127 (c as an unsigned char value or a negative char).
int is_control_character(int c);
// 1 when the text holds such a character.
int has_control_character(const char* text);

// 1 when a and b have the same length and are equal with case ignored.
int is_same_name(const char* a, const char* b);
