// The data-file tokenizer and name comparison.
#include "core/tokenizer.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Blanks outside quotes removed up to the first ")" or "//" outside quotes.
// False for a comment line and for a line that ends inside quotes.
static bool strip_blanks(const char* line, std::string& out) {
  out.clear();
  bool quoted = false;
  for (const char* p = line; *p != '\0'; ++p) {
    const char c = *p;
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '/' && p[1] == '/') {
      if (out.empty()) return false;  // comment line
      out.append(p);
      return true;
    } else if (!quoted && c == ')') {
      out.append(p);
      return true;
    } else if (!quoted && c == ' ') {
      continue;
    }
    out.push_back(c);
  }
  return !quoted;
}

static void copy_unquoted(char* dest, std::size_t size, const std::string& token) {
  std::size_t n = 0;
  for (const char c : token) {
    if (c == '"') continue;
    if (n + 1 >= size) break;
    dest[n++] = c;
  }
  dest[n] = '\0';
}

int get_token(char* dest, std::size_t size, const char* line, int n) {
  if (dest == nullptr || size == 0 || line == nullptr || n < 0) return 0;
  std::string text;
  if (!strip_blanks(line, text)) return 0;
  if (n == 0) {
    const std::size_t open = text.find('(');
    copy_unquoted(dest, size, text.substr(0, open));
    return 1;
  }
  bool quoted = false, in_list = false;
  int argument = 0;
  std::string token;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '(') {
      in_list = true;  // a later "(" starts the list again
      argument = 1;
      token.clear();
      continue;
    } else if (in_list && !quoted && (c == ',' || c == ')')) {
      if (argument == n) {
        copy_unquoted(dest, size, token);
        return 1;
      }
      if (c == ')') return 0;
      ++argument;
      token.clear();
      continue;
    }
    if (in_list) token.push_back(c);
  }
  return 0;
}

int is_same_name(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return 0;
  for (;; ++a, ++b) {
    const int ca = std::tolower(static_cast<unsigned char>(*a));
    const int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb) return 0;
    if (ca == 0) return 1;
  }
}

int is_control_character(int c) {
  const int u = c & 0xFF;
  return u < 32 || u == 127;
}

int has_control_character(const char* text) {
  if (text == nullptr) return 0;
  for (; *text; ++text)
    if (is_control_character(static_cast<unsigned char>(*text))) return 1;
  return 0;
}

int atol_int(const char* text) {
  if (text == nullptr) return 0;
  const long long v = std::strtoll(text, nullptr, 10);  // ERANGE holds at the ends
  if (v > INT_MAX) return INT_MAX;
  if (v < -INT_MAX) return -INT_MAX;  // so that the absolute value exists
  return static_cast<int>(v);
}

bool read_data_line(char* buf, int size, FILE* f) {
  if (std::fgets(buf, size, f) == nullptr) return false;
  const std::size_t len = std::strlen(buf);
  if (len > 0 && buf[len - 1] != '\n') {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
  }
  return true;
}
