// The data-file tokenizer, name comparison and the COMMAND.DAT reader.
#include "core/tokenizer.h"
#include "shell/command_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/startup.h"

namespace {

namespace fs = std::filesystem;

struct TokenCase {
  const char* line;
  int n;
  int found;
  const char* token;
};

TEST(GetToken, KeywordArgumentsQuotesBlanksAndComments) {
  const TokenCase cases[] = {
      // keyword and blank removal; quotes keep blanks, commas and parentheses
      {" KEY ( a b , \"x, y\" )\n", 0, 1, "KEY"},
      {" KEY ( a b , \"x, y\" )\n", 1, 1, "ab"},
      {" KEY ( a b , \"x, y\" )\n", 2, 1, "x, y"},
      {" KEY ( a b , \"x, y\" )\n", 3, 0, ""},
      {"T(\"(a)\")", 1, 1, "(a)"},
      // tabs are not blanks
      {"K(\ta)", 1, 1, "\ta"},
      // empty list, empty arguments
      {"K()", 1, 1, ""},
      {"K()", 2, 0, ""},
      {"K(a,,b)", 2, 1, ""},
      {"K(a,,b)", 3, 1, "b"},
      // an unclosed list loses its last argument (the ones a comma ended stay)
      {"K(a, b\n", 0, 1, "K"},
      {"K(a, b\n", 1, 1, "a"},
      {"K(a, b\n", 2, 0, ""},
      {"K(a\n", 1, 0, ""},
      // a bare keyword keeps its newline, so it matches no keyword
      {"EXIT\n", 0, 1, "EXIT\n"},
      {"EXIT\n", 1, 0, ""},
      // a later "(" starts the list again
      {"K(f(b))", 1, 1, "b"},
      {"K(a, f(b), c)", 1, 1, "a"},
      {"K(a, f(b), c)", 2, 0, ""},
      // "," and ")" before the list are text
      {"A,B)C(d)", 1, 1, "d"},
      // comment lines and comments after the list
      {"// K(a)", 0, 0, ""},
      {"   // K(a)", 1, 0, ""},
      {"K(a) // note", 1, 1, "a"},
      {"K(a//b)", 1, 1, "a//b"},
      {"K(a // b)", 1, 1, "a// b"},
      {"K(\"//\")", 1, 1, "//"},
      // a line ending inside quotes gives nothing at all
      {"K(\"abc)", 0, 0, ""},
      {"K(\"abc)", 1, 0, ""},
      // quotes are never part of a result, also in the keyword
      {"\"K\"(a)", 0, 1, "K"},
      {"", 0, 1, ""},
      {"", 1, 0, ""},
  };
  for (const TokenCase& c : cases) {
    char dest[64] = "unchanged";
    const int found = get_token(dest, c.line, c.n);
    EXPECT_EQ(found, c.found) << "line [" << c.line << "] token " << c.n;
    if (c.found) {
      EXPECT_STREQ(dest, c.token) << "line [" << c.line << "] token " << c.n;
    }
  }
}

TEST(GetToken, CutsToTheDestinationAndLeavesTheLine) {
  const char line[] = "NAME(abcdefghij, k)";
  char small[5];
  ASSERT_EQ(get_token(small, line, 1), 1);
  EXPECT_STREQ(small, "abcd");
  char one[1];
  ASSERT_EQ(get_token(one, line, 0), 1);
  EXPECT_STREQ(one, "");
  EXPECT_STREQ(line, "NAME(abcdefghij, k)");
  std::string long_line = "K(" + std::string(400, 'x') + ")";
  char dest[300];
  ASSERT_EQ(get_token(dest, long_line.c_str(), 1), 1);
  EXPECT_EQ(std::string(dest), std::string(299, 'x'));
}

TEST(IsSameName, FullLengthCaseIgnored) {
  EXPECT_EQ(is_same_name("zoom", "ZOOM"), 1);
  EXPECT_EQ(is_same_name("zoo", "ZOOM"), 0);
  EXPECT_EQ(is_same_name("ZOOMALL", "ZOOM"), 0);
  EXPECT_EQ(is_same_name("", ""), 1);
  EXPECT_EQ(is_same_name("kvx", "KVX"), 1);
}

TEST(AtolInt, ReadsLikeAtolAndHoldsAtTheEnds) {
  EXPECT_EQ(atol_int("  -12abc"), -12);
  EXPECT_EQ(atol_int("+7"), 7);
  EXPECT_EQ(atol_int("x1"), 0);
  EXPECT_EQ(atol_int(""), 0);
  EXPECT_EQ(atol_int("99999999999999999999"), INT_MAX);
  EXPECT_EQ(atol_int("-99999999999999999999"), -INT_MAX);
}

class CommandTable : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kvx_cmdtable_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    std::string dos = "C:" + dir_.string();
    for (char& c : dos)
      if (c == '/') c = '\\';
    copy_text(support_dir, sizeof support_dir, dos.c_str());
    command_table_unloaded = 1;
    command_count = 0;
  }
  void TearDown() override {
    command_table_unloaded = 1;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void write(const std::string& text) {
    std::ofstream(dir_ / "COMMAND.DAT", std::ios::binary) << text;
  }
  fs::path dir_;
};

TEST_F(CommandTable, ReadsNamesCodesAndHotKeys) {
  write(
      "// comment\n"
      "\n"
      "COMMAND(SPHERE, 220)\r\n"
      "COMMAND(\"ZOOM\", 402, 23)\n"
      "COMMAND(NOCODE)\n"
      "COMMAND(SPHERE, 999)\n"
      "COMMAND(EMPTYKEY, 5, )\n"
      "COMMAND(UNZOOM, 403, 26)");  // last line without a newline
  EXPECT_EQ(lookup_command_code("sphere"), 220);  // the first of two wins
  EXPECT_EQ(command_table_unloaded, 0);
  ASSERT_EQ(command_count, 5);
  EXPECT_EQ(lookup_command_code("Zoom"), 402);
  EXPECT_EQ(lookup_command_code("zoo"), 0);
  EXPECT_EQ(lookup_command_code("NOCODE"), 0);
  EXPECT_EQ(lookup_command_code("UNZOOM"), 403);
  EXPECT_EQ(command_table[0].hotkey, -1);
  EXPECT_EQ(command_table[1].hotkey, 23);
  EXPECT_STREQ(command_table[2].name, "SPHERE");
  EXPECT_STREQ(command_table[3].name, "EMPTYKEY");
  EXPECT_EQ(command_table[3].hotkey, -1);
  EXPECT_EQ(command_table[4].hotkey, 26);
}

TEST_F(CommandTable, LastLineWithoutNewlineKeepsItsCodeAndHotKey) {
  write("COMMAND(SPHERE, 220)\nCOMMAND(TORUS, 221)");
  EXPECT_EQ(lookup_command_code("TORUS"), 221);
  command_table_unloaded = 1;
  write("COMMAND(TORUS, 221, 20)");
  EXPECT_EQ(lookup_command_code("TORUS"), 221);
  EXPECT_EQ(command_table[0].hotkey, 20);
}

TEST_F(CommandTable, UnclosedLinesLoseTheirLastArgument) {
  write("COMMAND(SPHERE, 220\nCOMMAND(TORUS, 221, 20\nCOMMAND(\"DISC, 222)\n");
  EXPECT_EQ(lookup_command_code("SPHERE"), 0);
  EXPECT_EQ(lookup_command_code("TORUS"), 221);
  ASSERT_EQ(command_count, 1);
  EXPECT_EQ(command_table[0].hotkey, -1);
}

TEST_F(CommandTable, RestOfAnOverlongLineIsNotALineOfItsOwn) {
  write("// " + std::string(251, '-') + "COMMAND(GHOST, 9)\nCOMMAND(SPHERE, 220)\n");
  EXPECT_EQ(lookup_command_code("SPHERE"), 220);
  EXPECT_EQ(lookup_command_code("GHOST"), 0);
  EXPECT_EQ(command_count, 1);
}

TEST_F(CommandTable, MissingFileIsTriedAgainAtTheNextLookup) {
  EXPECT_EQ(lookup_command_code("SPHERE"), 0);
  EXPECT_EQ(command_table_unloaded, 1);
  write("COMMAND(SPHERE, 220)\n");
  EXPECT_EQ(lookup_command_code("SPHERE"), 220);
}

TEST_F(CommandTable, StopsAtTwoHundredEntriesAndCutsLongNames) {
  std::string text = "COMMAND(" + std::string(60, 'N') + ", 7)\n";
  for (int i = 1; i < 205; ++i) text += "COMMAND(C" + std::to_string(i) + ", " + std::to_string(i) + ")\n";
  write(text);
  EXPECT_EQ(lookup_command_code(std::string(39, 'N').c_str()), 7);
  EXPECT_EQ(command_count, COMMAND_TABLE_SIZE);
  EXPECT_EQ(lookup_command_code("C199"), 199);
  EXPECT_EQ(lookup_command_code("C200"), 0);
}

// The shipped table: every name the side menu uses, and no hot key that
// would take Ctrl-C, Backspace, Tab or Enter.
TEST(ShippedCommandTable, CoversTheSideMenuAndKeepsEditingKeys) {
  const std::string support = std::string(KVX_SOURCE_DIR) + "/support/";
  std::string dos = "C:" + support;
  for (char& c : dos)
    if (c == '/') c = '\\';
  ASSERT_EQ(read_command_table((dos + "COMMAND.DAT").c_str()), 1);
  const struct {
    const char* name;
    int code;
  } known[] = {{"EXIT", 101}, {"SPHERE", 220}, {"ZOOM", 402}, {"PAN", 407}, {"END", 701},
               {".XY", 713}, {"RENDER", 801}, {"UNSELWINDOW", 957}, {"CONE-SWEEP", 218}};
  for (const auto& k : known) EXPECT_EQ(lookup_command_code(k.name), k.code) << k.name;
  for (int i = 0; i < command_count; ++i) {
    const int h = command_table[i].hotkey;
    EXPECT_TRUE(h == -1 || (h >= 1 && h <= 26 && h != 3 && h != 8 && h != 9 && h != 13))
        << command_table[i].name << " hot key " << h;
    for (int j = 0; j < i; ++j) {
      EXPECT_FALSE(is_same_name(command_table[i].name, command_table[j].name)) << command_table[i].name;
      if (h != -1) {
        EXPECT_NE(h, command_table[j].hotkey) << command_table[i].name;
      }
    }
  }
  std::ifstream side(support + "SIDE.MNU");
  std::string line;
  int rows = 0;
  while (std::getline(side, line)) {
    char key[32], name[64];
    if (!get_token(key, line.c_str(), 0) || !is_same_name(key, "COMMAND")) continue;
    if (!get_token(name, line.c_str(), 2)) continue;
    ++rows;
    EXPECT_NE(lookup_command_code(name), 0) << "side menu names " << name;
  }
  EXPECT_GT(rows, 0);
  command_table_unloaded = 1;
}

}  // namespace
