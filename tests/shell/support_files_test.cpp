// The data files of support/ as the program reads them: every dialog loads
// and has the item values its opener relies on; every menu entry names a
// command of COMMAND.DAT; every side-menu page that code asks for exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "headless_screen.h"
#include "kvx_harness.h"
#include "shell/dialog.h"
#include "core/tokenizer.h"
#include "shell/command_table.h"

namespace {

using namespace headless_screen;

// Built from KVX_SOURCE_DIR, a path fixed at compile time, so the checks read the files in the
// source tree whatever the working directory is.
const fs::path kSupport = fs::path(KVX_SOURCE_DIR) / "support";

// Opens in binary mode and drops one trailing CR itself, so CRLF and LF files give the same lines.
// A file that cannot be opened gives an empty vector and no failure here, so callers need a check
// that fails on no lines, as the popup count does for MAIN.MNU.
std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Returns empty text when get_token reports that token n is absent. An empty result alone does not
// say whether the token was missing, so callers that care pass found, which is set in both cases.
std::string token(const std::string& line, int n, bool* found = nullptr) {
  char buffer[256];
  const int ok = get_token(buffer, line.c_str(), n);
  if (found) *found = ok != 0;
  return ok ? buffer : "";
}

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper has undefined behaviour for negative
  // values, which a plain char can hold for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The values each opener relies on, by kind: B button, C check box, I input,
// S shape.
struct Expected {
  // Compared with the upper-cased file name, so an entry must be written in capitals or it matches
  // nothing.
  const char* file;
  // A list of pairs and not a map, so one kind may come up more than once: BROWSER.DLG has two
  // separate 'I' runs, 10 to 12 and 20 to 29.
  std::vector<std::pair<char, std::vector<int>>> items;
};

// Both ends are included: range(1, 7) gives seven values. If from is greater than to, the result
// is empty.
std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// An entry takes effect when a file of that name is found in support/. A dialog without an entry
// is still loaded and checked against its frame, but its item values are not compared.
std::vector<Expected> expected_dialogs() {
  return {
      {"ABOUT.DLG", {{'B', {1}}}},
      {"COMPLEX.DLG", {{'B', {1, 2, 3, 4, 5, -1}}}},
      {"VIEWPORT.DLG", {{'S', range(1, 7)}, {'B', {-1}}}},
      {"BROWSER.DLG", {{'B', {1, 3, 4, 5, 6}}, {'I', {10, 11, 12}}, {'C', range(13, 17)},
                       {'I', range(20, 29)}}},
      {"LAYERS.DLG", {{'B', range(1, 6)}, {'I', {7}}, {'C', range(15, 19)}, {'I', range(20, 24)},
                      {'C', range(25, 29)}, {'I', range(30, 44)}}},
      {"EDITLGHT.DLG", {{'B', {1}}, {'C', {2, 3, 4}}, {'I', range(5, 21)}}},
      {"OPTIONS.DLG", {{'B', {1, 2, 3}}, {'C', range(4, 10)}, {'I', range(11, 21)}}},
      {"FOG.DLG", {{'B', {1, 2, 8}}, {'C', {3, 9, 13}}, {'I', {4, 5, 6, 7, 10, 11, 12}},
                   {'I', range(14, 19)}}},
      {"DIRS.DLG", {{'B', {1}}, {'C', {2, 3, 13, 15}}, {'I', range(4, 12)}, {'I', {14}}}},
      {"DISPLAY.DLG", {{'B', range(1, 19)}}},
      {"PALETTE.DLG", {{'B', range(1, 5)}}},
      {"VARIABLE.DLG", {{'B', {1}}, {'I', range(2, 13)}, {'C', range(14, 28)}}},
      {"CAMERA.DLG", {{'B', {1}}, {'I', range(2, 10)}, {'C', {11}}, {'I', {12, 13}}}},
  };
}

class SupportFiles : public ScreenTest {};

TEST_F(SupportFiles, EveryDialogLoadsWithTheValuesItsOpenerUses) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(kSupport))
    if (upper(e.path().extension().string()) == ".DLG") files.push_back(e.path().filename().string());
  // directory_iterator gives entries in no specified order; sorting makes the dialogs load, and
  // failures appear, in the same order on each run.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  // The choosers and the about box are always there; the others are checked
  // as they arrive.
  for (const char* mine : {"ABOUT.DLG", "COMPLEX.DLG", "VIEWPORT.DLG"})
    EXPECT_NE(std::find(files.begin(), files.end(), mine), files.end()) << mine;

  // Every dialog file the code opens is shipped.
  const std::regex opened(R"re("([A-Za-z0-9_]+\.DLG)")re");
  for (const auto& e : fs::recursive_directory_iterator(fs::path(KVX_SOURCE_DIR) / "src")) {
    // Names that appear in headers are not looked at. The pattern wants a quoted name with .DLG in
    // capitals, while the part before the dot may be in either case, since it is upper-cased
    // before the search.
    if (e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    // The text needs a named string: sregex_iterator keeps iterators into it and would be left
    // dangling by a temporary.
    const std::string s = text.str();
    for (std::sregex_iterator m(s.begin(), s.end(), opened), end; m != end; ++m)
      EXPECT_NE(std::find(files.begin(), files.end(), upper((*m)[1])), files.end())
          << e.path().filename().string() << " opens " << (*m)[1] << ", which support/ lacks";
  }

  // Every picture a SHAPE item names is there.
  std::set<std::string> present;
  // All names are stored in capitals, so the lookup of a picture below ignores how the dialog file
  // spells it.
  for (const auto& e : fs::directory_iterator(kSupport)) present.insert(upper(e.path().filename().string()));
  for (const std::string& name : files)
    for (const std::string& line : read_lines(kSupport / name)) {
      if (!is_same_name(token(line, 0).c_str(), "SHAPE")) continue;
      const std::string picture = token(line, 2);
      // A SHAPE line may leave out its picture; such an item has no run records to check.
      if (picture.empty()) continue;
      EXPECT_TRUE(present.count(upper(picture))) << name << ": " << line;
      // Whole run records inside the 114 x 72 picture area.
      std::ifstream in(kSupport / picture, std::ios::binary);
      // The extra parentheses around the first iterator keep this from being parsed as a function
      // declaration.
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes.size() % 16, 0u) << picture;
      // The size check above does not stop the test, so the loop bound must itself keep an
      // incomplete last record from being read past the end. With 40 bytes, the records at 0 and
      // 16 are read and the last 8 bytes are left.
      for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
        int f[4];
        for (int i = 0; i < 4; ++i) {
          unsigned v = 0;
          // Puts together a little-endian 32-bit value from its highest byte down: bytes 2C 01 00
          // 00 give 0x12C, which is 300. The shifts are done unsigned, and the conversion to int
          // afterwards lets a set top bit show up as a negative number.
          for (int b = 3; b >= 0; --b) v = v << 8 | static_cast<unsigned char>(bytes[at + 4 * i + b]);
          f[i] = static_cast<int>(v);
        }
        // Field 0 is held to the columns and field 1 to the rows, and field 3 is added to the
        // starting column. A start of 100 with 13 in field 3 reaches 113 and passes; with 14 it
        // reaches 114 and fails. Field 2 is not checked.
        EXPECT_TRUE(f[0] >= 0 && f[3] >= 0 && f[0] + f[3] < 114 && f[1] >= 0 && f[1] < 72)
            << picture << " record " << at / 16;
      }
    }

  // Nothing runs here yet; the lambda is handed to EXPECT_CHILD_PASSES at the end. It returns
  // void, as ASSERT_EQ requires, and a dialog that fails to load leaves the lambda at once, so the
  // dialogs after it are not checked.
  auto body = [&] {
    for (const std::string& name : files) {
      DIALOG d;
      const std::string path = dos_path((kSupport / name).string());
      // Zero means success here, the reverse of read_command_table, where zero means failure.
      ASSERT_EQ(load_dialog(d, path.c_str()), 0) << name;
      for (const Expected& e : expected_dialogs()) {
        if (upper(name) != e.file) continue;
        for (const auto& [kind, values] : e.items)
          for (int v : values) {
            bool found = false;
            if (kind == 'B')
              for (int i = 0; i < d.button_count; ++i) found = found || d.buttons[i].value == v;
            // Check boxes are looked up through get_dialog_check, where a negative result counts
            // as not found. The other kinds are searched directly in the arrays of the dialog.
            if (kind == 'C') found = get_dialog_check(d, v) >= 0;
            if (kind == 'I')
              for (int i = 0; i < d.input_count; ++i) found = found || d.inputs[i].value == v;
            if (kind == 'S')
              for (int i = 0; i < d.shape_count; ++i) found = found || d.shapes[i].value == v;
            EXPECT_TRUE(found) << name << ": no " << kind << " item of value " << v;
          }
      }
      // Everything a user clicks lies inside the frame.
      for (int i = 0; i < d.button_count; ++i) {
        EXPECT_GE(d.buttons[i].x, d.left) << name << " " << d.buttons[i].text;
        // Text of n characters at x ends in column x + n - 1, so allowing x + n up to right + 1
        // lets the last character stand on the right edge. With right = 40, "OK" at 39 gives 41
        // and passes; at 40 it gives 42 and fails.
        EXPECT_LE(d.buttons[i].x + static_cast<int>(std::strlen(d.buttons[i].text)), d.right + 1)
            << name << " " << d.buttons[i].text;
        // The comparison is strict: an item may reach the right edge, but not the bottom row.
        EXPECT_LT(d.buttons[i].y, d.bottom) << name << " " << d.buttons[i].text;
      }
      for (int i = 0; i < d.shape_count; ++i) {
        // Two columns from x on must fit, whatever the picture's own width: with right = 40, x =
        // 39 passes and x = 40 fails.
        EXPECT_LE(d.shapes[i].x + 2, d.right + 1) << name << " shape " << d.shapes[i].value;
        EXPECT_LT(d.shapes[i].y, d.bottom) << name << " shape " << d.shapes[i].value;
      }
      for (int i = 0; i < d.input_count; ++i) {
        EXPECT_LE(d.inputs[i].x + d.inputs[i].width, d.right + 1) << name << " input " << d.inputs[i].value;
        EXPECT_LT(d.inputs[i].y, d.bottom) << name << " input " << d.inputs[i].value;
      }
    }
  };
  EXPECT_CHILD_PASSES(kNoInput, body);
}

// Loads the command table before each test, because lookup_command_code, command_table and
// command_count are global and depend on it. If an ASSERT in SetUp fails, GoogleTest skips the
// test body, so no menu is checked against an unloaded table.
class MenuFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(read_command_table(dos_path((kSupport / "COMMAND.DAT").string()).c_str()), 0);
    ASSERT_GT(command_count, 0);
  }
};

TEST_F(MenuFiles, MainMenuNamesCommandsAndReachesEveryOne) {
  std::set<std::string> reached;
  int popups = 0, items_in_popup = 0, bar_chars = 0;
  for (const std::string& line : read_lines(kSupport / "MAIN.MNU")) {
    const std::string key = token(line, 0);
    if (is_same_name(key.c_str(), "POPUP")) {
      ++popups;
      // The limit of 25 holds for one popup, so the count starts again at each title.
      items_in_popup = 0;
      // A title counts for at most 29 characters: one of 40 adds 29 to the width of the bar. The
      // explicit size_t is needed because size() and the literal 29 have different types.
      bar_chars += static_cast<int>(std::min<size_t>(token(line, 1).size(), 29));
    } else if (is_same_name(key.c_str(), "ITEM")) {
      const std::string text = token(line, 1), name = token(line, 2);
      EXPECT_GT(lookup_command_code(name.c_str()), 0) << "MAIN.MNU: " << line;
      EXPECT_LE(text.size(), 28u) << line;
      // 25 items fit between the bar and the command area at 640x480.
      EXPECT_LE(++items_in_popup, 25) << line;
      // Stored in capitals to match the upper-cased table names in the last loop, since the menu
      // may spell a command differently.
      reached.insert(upper(name));
    }
  }
  // This also fails when MAIN.MNU cannot be read, as there are then no lines and no popups.
  EXPECT_EQ(popups, 8);
  // The titles fit the bar left of the side menu (68 cells at 640x480).
  EXPECT_LE(bar_chars, 68);
  // The opposite direction to the loop above: that one finds menu entries without a command, this
  // one finds commands without a menu entry.
  for (int i = 0; i < command_count; ++i) {
    const std::string name = upper(command_table[i].name);
    if (name == "NOOP") continue;  // does nothing
    EXPECT_TRUE(reached.count(name)) << name << " is not in MAIN.MNU";
  }
}

struct SidePage {
  // Counts SPACE lines and lines that have a label; other lines take up no row.
  int rows = 0;
  // Page numbers that MENU lines lead to. They are kept for later because a link may point to a
  // page further down the file.
  std::vector<int> links;
};

// A line belongs to the page opened by the last SIDEMENU line before it. The checks inside must
// stay EXPECT: the function returns a value, and the ASSERT macros compile only in functions
// returning void.
std::map<int, SidePage> read_side_menu() {
  std::map<int, SidePage> pages;
  SidePage* page = nullptr;
  for (const std::string& line : read_lines(kSupport / "SIDE.MNU")) {
    const std::string key = token(line, 0);
    if (is_same_name(key.c_str(), "SIDEMENU")) {
      const int n = std::atoi(token(line, 1).c_str());
      EXPECT_EQ(pages.count(n), 0u) << "page " << n << " twice";
      // The pointer stays valid while more pages are added, because std::map does not move its
      // elements. If a number comes twice, this returns the existing page, and the rows of both
      // are added together.
      page = &pages[n];
      continue;
    }
    if (page == nullptr) continue;
    bool has_label = false;
    const std::string label = token(line, 1, &has_label);
    // Tested before has_label, so a SPACE line takes a row even without a label.
    if (is_same_name(key.c_str(), "SPACE")) {
      ++page->rows;
      continue;
    }
    if (!has_label) continue;
    ++page->rows;
    // Ten characters fit the column at 640x480.
    EXPECT_LE(label.size(), 10u) << line;
    if (is_same_name(key.c_str(), "COMMAND")) {
      EXPECT_GT(lookup_command_code(token(line, 2).c_str()), 0) << "SIDE.MNU: " << line;
    }
    // atoi gives 0 for a missing or non-numeric target, which is then checked as a link to page 0.
    if (is_same_name(key.c_str(), "MENU")) page->links.push_back(std::atoi(token(line, 2).c_str()));
    if (is_same_name(key.c_str(), "KEYWORD") || is_same_name(key.c_str(), "NUMBER") ||
        is_same_name(key.c_str(), "STRING")) {
      bool has_text = false;
      EXPECT_FALSE(token(line, 2, &has_text).empty()) << line;
    }
  }
  return pages;
}

TEST_F(MenuFiles, SideMenuHasEveryPageAskedFor) {
  const std::map<int, SidePage> pages = read_side_menu();
  std::set<int> wanted = {1000, 1010, 1021, 1022, 1027, 1028, 1030, 1031, 1032, 1033, 1045,
                          1046, 1081, 1082, 1090, 1091, 1092, 1093, 1094, 1095, 1510, 1511, 1512};
  // And every page that the code shows, by number or through a named page
  // constant.
  const std::regex call(R"(show_side_menu_page\(\s*(\d+)\s*\)|SIDE_PAGE_\w+\s*=\s*(\d+))");
  for (const auto& e : fs::recursive_directory_iterator(fs::path(KVX_SOURCE_DIR) / "src")) {
    if (e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator m(s.begin(), s.end(), call), end; m != end; ++m) {
      // Each alternative of the pattern has its own group, and one match fills just one of them:
      // show_side_menu_page(1021) fills group 1, a SIDE_PAGE_ constant set to 1510 fills group 2.
      const int n = std::stoi((*m)[(*m)[1].matched ? 1 : 2]);
      // A call with page 0 does not require a page 0 in SIDE.MNU.
      if (n != 0) wanted.insert(n);
    }
  }
  for (int n : wanted) EXPECT_EQ(pages.count(n), 1u) << "page " << n << " is missing";
  for (const auto& [n, page] : pages) {
    // Rows 1 to 26 show at 640x480; the last row of the column stays empty.
    EXPECT_LE(page.rows, 26) << "page " << n;
    // Links can be checked only now, when the whole file has been read and forward links have
    // their pages.
    for (int link : page.links) EXPECT_EQ(pages.count(link), 1u) << "page " << n << " leads to " << link;
  }
}

// The program tests command codes by the names of shell/command_table.h:
// each keeps the code COMMAND.DAT gives its command, and every command of
// COMMAND.DAT has one.
TEST_F(MenuFiles, EveryCommandHasTheCodeItsNameGives) {
  const struct {
    const char* name;
    int code;
  } named[] = {
      {"EXIT", CODE_EXIT}, {"NEW", CODE_NEW}, {"OPEN", CODE_OPEN}, {"SAVE", CODE_SAVE},
      {"SAVEAS", CODE_SAVEAS}, {"MERGE", CODE_MERGE}, {"IMPDXF", CODE_IMPDXF}, {"EXPORTPOV", CODE_EXPORTPOV},
      {"IMPORTRAW", CODE_IMPORTRAW}, {"EXPORTRAW", CODE_EXPORTRAW}, {"EXPORTDXF", CODE_EXPORTDXF},
      {"SHELL", CODE_SHELL}, {"CLEAR", CODE_CLEAR}, {"POLYLINE", CODE_POLYLINE}, {"PCUBE", CODE_PCUBE},
      {"PYRAMID", CODE_PYRAMID}, {"WEDGE", CODE_WEDGE}, {"TRIANGLE", CODE_TRIANGLE}, {"FACE", CODE_FACE},
      {"MESH", CODE_MESH}, {"BEZIER", CODE_BEZIER}, {"STAIRCASE", CODE_STAIRCASE},
      {"SCREWTHREAD", CODE_SCREWTHREAD}, {"SPRING", CODE_SPRING}, {"ARC", CODE_ARC}, {"CIRCLE", CODE_CIRCLE},
      {"COONS", CODE_COONS}, {"RULSURF", CODE_RULSURF}, {"EXTRUDE", CODE_EXTRUDE},
      {"REVOLUTION", CODE_REVOLUTION}, {"CONE-SWEEP", CODE_CONE_SWEEP}, {"COMPLEX", CODE_COMPLEX},
      {"SPHERE", CODE_SPHERE}, {"TORUS", CODE_TORUS}, {"DISC", CODE_DISC}, {"CUBE", CODE_CUBE},
      {"CONE", CODE_CONE}, {"CYLINDER", CODE_CYLINDER}, {"HEIGHTFIELD", CODE_HEIGHTFIELD},
      {"PLANE", CODE_PLANE}, {"SPOTLIGHT", CODE_SPOTLIGHT}, {"POINTLIGHT", CODE_POINTLIGHT},
      {"AREALIGHT", CODE_AREALIGHT}, {"CAMERA", CODE_CAMERA}, {"ERASE", CODE_ERASE}, {"EDIT", CODE_EDIT},
      {"MOVE", CODE_MOVE}, {"COPY", CODE_COPY}, {"ROTATE", CODE_ROTATE}, {"SCALE", CODE_SCALE},
      {"CHANGE", CODE_CHANGE}, {"ASSIGN", CODE_ASSIGN}, {"GRAVITY", CODE_GRAVITY}, {"ARRAY", CODE_ARRAY},
      {"EXPLODE", CODE_EXPLODE}, {"PARRAY", CODE_PARRAY}, {"TRANS", CODE_TRANS}, {"GENERAL", CODE_GENERAL},
      {"JOIN", CODE_JOIN}, {"THICKEN", CODE_THICKEN}, {"MIRROR", CODE_MIRROR}, {"REDRAW", CODE_REDRAW},
      {"ZOOM", CODE_ZOOM}, {"UNZOOM", CODE_UNZOOM}, {"NOOP", CODE_NOOP}, {"ZOOMALL", CODE_ZOOMALL},
      {"PAN", CODE_PAN}, {"REDRAWALL", CODE_REDRAWALL}, {"VIEWPORT", CODE_VIEWPORT}, {"3D", CODE_3D},
      {"WORLD", CODE_WORLD}, {"TOP", CODE_TOP}, {"BOTTOM", CODE_BOTTOM}, {"RIGHT", CODE_RIGHT},
      {"LEFT", CODE_LEFT}, {"FRONT", CODE_FRONT}, {"BACK", CODE_BACK}, {"AREA", CODE_AREA},
      {"ELEVATION", CODE_ELEVATION}, {"VPOINT", CODE_VPOINT}, {"LAYERS", CODE_LAYERS},
      {"VARIABLE", CODE_VARIABLE}, {"TEXTURE", CODE_TEXTURE}, {"CAMERADLG", CODE_CAMERADLG},
      {"END", CODE_OSNAP_END}, {"MID", CODE_OSNAP_MID}, {"CLICK", CODE_OSNAP_BASE}, {".X", CODE_FILTER_X},
      {".Y", CODE_FILTER_Y}, {".Z", CODE_FILTER_Z}, {".XY", CODE_FILTER_XY}, {".XZ", CODE_FILTER_XZ},
      {".YZ", CODE_FILTER_YZ}, {"RENDER", CODE_RENDER}, {"OPTIONS", CODE_OPTIONS}, {"DIRS", CODE_DIRS},
      {"FOG", CODE_FOG}, {"SHADE", CODE_SHADE}, {"CML", CODE_CML}, {"ABOUT", CODE_ABOUT},
      {"DESELECT", CODE_DESELECT}, {"SELLAYER", CODE_SELLAYER}, {"UNSELLAYER", CODE_UNSELLAYER},
      {"SELECT", CODE_SELECT}, {"UNSELECT", CODE_UNSELECT}, {"SELWINDOW", CODE_SELWINDOW},
      {"UNSELWINDOW", CODE_UNSELWINDOW},
  };
  // Serves both checks after the loop: its size shows up repeated codes, and its contents are
  // compared with the loaded table.
  std::set<int> codes;
  for (const auto& c : named) {
    EXPECT_EQ(lookup_command_code(c.name), c.code) << c.name;
    codes.insert(c.code);
  }
  // A set drops duplicates, so two rows with the same code leave it smaller than the array.
  EXPECT_EQ(std::size(named), codes.size()) << "a code named twice";
  for (int i = 0; i < command_count; ++i)
    EXPECT_TRUE(codes.count(command_table[i].code)) << command_table[i].name << " has no named code";
}

// Runs the preparation again over a program directory, as every ./run.sh does.
int prepare_again(const std::string& dir, const std::string& log) {
  // The script is passed to /bin/sh as an argument, so it needs no execute permission. The callers
  // treat a result of 0 as success.
  return run_logged({"/bin/sh", std::string(KVX_SOURCE_DIR) + "/tools/prepare-program-dir.sh", dir, KVX_BINARY_DIR},
                    dir, log, 60);
}

// Preparing the program directory again (every ./run.sh) keeps what the user
// edited there, puts the newly installed file beside it, and still updates a
// file the user left alone.
TEST(ProgramDirectory, PreparingAgainKeepsTheUsersEdits) {
  const std::string dir = make_program_dir("PreparingAgainKeepsTheUsersEdits");
  const std::string include_dat = dir + "/SUPPORT/INCLUDE.DAT";
  const std::string ini = dir + "/KVX.INI";
  const std::string shipped_include = read_text_file((kSupport / "INCLUDE.DAT").string());
  // Taken from the program directory and not from support/, and it must be read before the edited
  // text is written over it.
  const std::string shipped_ini = read_text_file(ini);
  const std::string edited_include = shipped_include + "#default { finish { ambient 0.3 } }\n";
  const std::string edited_ini = shipped_ini + "CROSSHAIR_TYPE(1)\n";
  write_text_file(include_dat, edited_include);
  write_text_file(ini, edited_ini);
  // COLORS.DAT as an older install left it, unedited since.
  const std::string old_colors = "COLOR(\"OLD\", 1, 2, 3)\n";
  write_text_file(dir + "/SUPPORT/COLORS.DAT", old_colors);
  // The same text goes into SUPPORT and .installed: the two copies being equal is what marks the
  // file as unedited. If they differed, it would stand for a user's edit and be kept.
  write_text_file(dir + "/.installed/COLORS.DAT", old_colors);
  // A program file (a menu) is always the one of this version.
  write_text_file(dir + "/SUPPORT/MAIN.MNU", "edited\n");

  const std::string log = dir + "/prepare-again.log";
  ASSERT_EQ(prepare_again(dir, log), 0) << read_text_file(log);

  EXPECT_EQ(read_text_file(include_dat), edited_include);
  EXPECT_EQ(read_text_file(include_dat + ".new"), shipped_include);
  EXPECT_EQ(read_text_file(ini), edited_ini);
  EXPECT_EQ(read_text_file(ini + ".new"), shipped_ini);
  EXPECT_NE(read_text_file(log).find("kept your edited " + include_dat), std::string::npos) << read_text_file(log);
  EXPECT_EQ(read_text_file(dir + "/SUPPORT/COLORS.DAT"), read_text_file((kSupport / "COLORS.DAT").string()));
  // An unedited file is replaced in place, so no second copy may appear beside it.
  EXPECT_FALSE(fs::exists(dir + "/SUPPORT/COLORS.DAT.new"));
  EXPECT_EQ(read_text_file(dir + "/SUPPORT/MAIN.MNU"), read_text_file((kSupport / "MAIN.MNU").string()));

  // The user takes the new INCLUDE.DAT back: the next preparation updates it again.
  write_text_file(include_dat, shipped_include);
  ASSERT_EQ(prepare_again(dir, log), 0) << read_text_file(log);
  // The first preparation left this .new file, as checked above, so its absence shows that the
  // second run removed it.
  EXPECT_FALSE(fs::exists(include_dat + ".new"));
}

// A KVX.INI naming another directory (a moved checkout) is set aside, so the
// program does not start on directories that are gone.
TEST(ProgramDirectory, KvxIniOfAMovedDirectoryIsMadeAgain) {
  const std::string dir = make_program_dir("KvxIniOfAMovedDirectoryIsMadeAgain");
  // Must be read before the file is overwritten; the remade file is compared with it byte for
  // byte.
  const std::string made = read_text_file(dir + "/KVX.INI");
  const std::string elsewhere = "KVX_DIR(\"/elsewhere\")\nWORK_DIR(\"/elsewhere/WORK\")\n";
  write_text_file(dir + "/KVX.INI", elsewhere);
  const std::string log = dir + "/prepare-again.log";
  ASSERT_EQ(prepare_again(dir, log), 0) << read_text_file(log);
  EXPECT_EQ(read_text_file(dir + "/KVX.INI"), made);
  // Unlike an edited KVX.INI, which stays in place and gets a .new beside it, this one is replaced
  // and its text is kept under .old.
  EXPECT_EQ(read_text_file(dir + "/KVX.INI.old"), elsewhere);
}

}  // namespace
