// The headless host's input script: one command a line (see host.h).
#include <cctype>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/host_internal.h"
#include "platform/input.h"

namespace {

bool parse_int(const std::string& word, int& value) {
  if (word.empty()) return false;
  size_t i = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  if (i == word.size()) return false;
  long v = 0;
  for (; i < word.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    v = v * 10 + (word[i] - '0');
    if (v > 1000000000L) return false;
  }
  value = static_cast<int>(word[0] == '-' ? -v : v);
  return true;
}

std::vector<std::string> split_words(const std::string& s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

int button_bit(const std::string& name) {
  if (strcasecmp(name.c_str(), "left") == 0) return 1;
  if (strcasecmp(name.c_str(), "right") == 0) return 2;
  if (strcasecmp(name.c_str(), "middle") == 0) return 4;
  return 0;
}

int modifier_bit(const std::string& name) {
  if (strcasecmp(name.c_str(), "Shift") == 0) return SHIFT_LEFT;
  if (strcasecmp(name.c_str(), "Ctrl") == 0) return SHIFT_CTRL;
  if (strcasecmp(name.c_str(), "Alt") == 0) return SHIFT_ALT;
  return 0;
}

}  // namespace

bool script_parse(const std::string& text, const std::string& file_name, std::vector<ScriptLine>& lines,
                  std::string& error) {
  lines.clear();
  size_t pos = 0;
  int number = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;

    size_t blank = raw.find(' ', first);
    std::string command = raw.substr(first, blank == std::string::npos ? std::string::npos : blank - first);
    std::string rest = blank == std::string::npos ? std::string() : raw.substr(blank + 1);
    std::vector<std::string> args = split_words(rest);
    auto fail = [&](const std::string& why) {
      error = file_name + " line " + std::to_string(number) + ": " + why + ": " + raw;
      return false;
    };
    ScriptLine line;
    line.number = number;
    if (command == "type") {
      if (rest.empty()) return fail("nothing to type");
      for (unsigned char c : rest)
        if (c < 32 || c > 126) return fail("a character that cannot be typed");
      line.op = SCRIPT_TYPE;
      line.text = rest;
    } else if (command == "key") {
      if (args.size() != 1) return fail("key needs one key name");
      line.op = SCRIPT_KEY;
      line.key = bios_key_from_name(args[0].c_str());
      if (line.key == 0) return fail("unknown key name");
    } else if (command == "hold" || command == "release") {
      if (args.size() != 1 || modifier_bit(args[0]) == 0) return fail("expected Shift, Ctrl or Alt");
      line.op = command == "hold" ? SCRIPT_HOLD : SCRIPT_RELEASE;
      line.value = modifier_bit(args[0]);
    } else if (command == "move") {
      if (args.size() != 2 || !parse_int(args[0], line.x) || !parse_int(args[1], line.y))
        return fail("move needs X and Y");
      line.op = SCRIPT_MOVE;
    } else if (command == "down" || command == "up") {
      if (args.size() != 1 || button_bit(args[0]) == 0) return fail("expected left, right or middle");
      line.op = command == "down" ? SCRIPT_DOWN : SCRIPT_UP;
      line.value = button_bit(args[0]);
    } else if (command == "click") {
      int button = 1;
      if (args.size() < 2 || args.size() > 3 || !parse_int(args[0], line.x) || !parse_int(args[1], line.y))
        return fail("click needs X Y [BUTTON]");
      if (args.size() == 3 && (button = button_bit(args[2])) == 0) return fail("expected left, right or middle");
      line.op = SCRIPT_MOVE;
      lines.push_back(line);
      line.op = SCRIPT_DOWN;
      line.value = button;
      lines.push_back(line);
      line.op = SCRIPT_UP;
    } else if (command == "shot") {
      if (rest.empty()) return fail("shot needs a file name");
      line.op = SCRIPT_SHOT;
      line.text = rest;
    } else if (command == "wait") {
      if (rest.empty()) return fail("wait needs a text");
      line.op = SCRIPT_WAIT;
      for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 'n') {
          line.text += '\n';
          ++i;
        } else {
          line.text += rest[i];
        }
      }
    } else if (command == "close") {
      if (!args.empty()) return fail("close takes nothing");
      line.op = SCRIPT_CLOSE;
    } else if (command == "sleep") {
      if (args.size() != 1 || !parse_int(args[0], line.value) || line.value < 0) return fail("sleep needs MS");
      line.op = SCRIPT_SLEEP;
    } else {
      return fail("unknown command");
    }
    lines.push_back(line);
  }
  return true;
}
