#pragma once
// Pieces of KVX_SCRIPT text for whole-program tests, and a check that texts
// stand in a transcript in a given order.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace script_steps {

// Waits for `prompt`, then types `text` (nothing when empty) and Enter.
inline std::string answer(const std::string& prompt, const std::string& text) {
  std::string s = "wait " + prompt + "\n";
  if (!text.empty()) s += "type " + text + "\n";
  return s + "key Enter\n";
}

// Every piece found in `text`, each after the one before.
inline ::testing::AssertionResult in_order(const std::string& text, const std::vector<std::string>& pieces) {
  std::size_t at = 0;
  for (const std::string& p : pieces) {
    const std::size_t found = text.find(p, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing after offset " << at << ": [" << p << "]\nin:\n" << text;
    at = found + p.size();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace script_steps
