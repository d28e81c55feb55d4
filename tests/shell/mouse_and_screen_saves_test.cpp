// The message area (wrapping and scrolling, checked on the screen) and the
// screen-area saves with their overflow file.
#include "shell/mouse_and_screen_saves.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "shell/startup.h"
#include "support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

// Every screen of this test program is headless: an empty script and no
// watchdog, set before the host first starts.
class HeadlessScreens : public ::testing::Environment {
 public:
  void SetUp() override {
    // The process id in the name keeps two test programs running at once from sharing, or
    // deleting, each other's script.
    const fs::path script = fs::temp_directory_path() / ("kvx_headless_" + std::to_string(getpid()) + ".script");
    FILE* f = std::fopen(script.c_str(), "w");
    if (f != nullptr) {
      std::fputs("# nothing\n", f);
      std::fclose(f);
    }
    // A script already named in the environment is kept, and so is a watchdog setting; the
    // defaults fill in only what is unset.
    if (std::getenv("KVX_SCRIPT") == nullptr) setenv("KVX_SCRIPT", script.c_str(), 1);
    if (std::getenv("KVX_WATCHDOG") == nullptr) setenv("KVX_WATCHDOG", "0", 1);
    // Remembers the file written here, so that TearDown never removes a script the caller
    // supplied.
    script_ = script;
  }
  void TearDown() override {
    // With an error_code, remove reports a failure there instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove(script_, ec);
  }
  fs::path script_;
};
::testing::Environment* const headless_screens = ::testing::AddGlobalTestEnvironment(new HeadlessScreens);

// The tests need this font installed: without it SetUp stops at its ASSERT_GE and no test body
// runs.
const char* const kFont = "C:\\usr\\share\\fonts\\opentype\\terminus\\terminus-normal.otb";

// Gives each test a freshly opened graphics screen filled with colour 3 and a newly cleared
// message area at the bottom. Sizes are kept in maxx_, maxy_ and lh_, so that the tests compute
// positions from the real font and not from fixed numbers.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    int driver = 9, mode = 2;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    const int font = installuserfont(kFont);
    ASSERT_GE(font, 0) << "the test font " << kFont;
    settextstyle(font, 0, 1);
    init_screen_globals();
    compute_screen_metrics();
    // Copied only after the metrics are computed; taken earlier, the sizes could be stale or zero.
    maxx_ = screen_settings.screen_maxx;
    maxy_ = screen_settings.screen_maxy;
    lh_ = line_height;
    ASSERT_GT(lh_, 4);
    // Fills the whole screen before init_message_area, so that the rows it clears can be told from
    // the rows it leaves alone.
    setfillstyle(1, 3);
    bar(0, 0, maxx_, maxy_);
    init_message_area();
  }
  void TearDown() override { closegraph(); }

  // The screen is one byte per pixel, row after row, and the byte is the colour number.
  int pixel(int x, int y) { return graphics_pixels()[y * graphics_width() + x]; }
  // Pixels of colour c in the rectangle.
  int count(int x1, int y1, int x2, int y2, int c) {
    // Both corners belong to the rectangle, so a fully covered one gives (x2 - x1 + 1) * (y2 - y1
    // + 1).
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += pixel(x, y) == c;
    return n;
  }
  // Returns a copy of rows y1 to y2, both included and at full width, so later drawing does not
  // change it.
  std::vector<unsigned char> rows(int y1, int y2) {
    const unsigned char* p = graphics_pixels();
    return std::vector<unsigned char>(p + y1 * graphics_width(), p + (y2 + 1) * graphics_width());
  }
  std::vector<unsigned char> screen() { return rows(0, maxy_); }
  // Top row of the bottom text line. That line has lh_ + 1 rows but lines are lh_ apart, so
  // neighbours share a row: with maxy_ 479 and lh_ 16 the bottom line is 463..479 and the one
  // above it 447..463.
  int bottom_top() { return maxy_ - lh_; }
  int upper_top() { return maxy_ - 2 * lh_; }
  int maxx_ = 0, maxy_ = 0, lh_ = 0;
};

TEST_F(Screen, MessageAreaIsClearedToTheBackground) {
  const int area = (maxx_ + 1) * (maxy_ - (command_area_top + lh_) + 1);
  EXPECT_EQ(count(0, command_area_top + lh_, maxx_, maxy_, screen_settings.BACKGROUND), area);
  // The row just above the cleared area must still be colour 3, which pins the upper edge exactly.
  EXPECT_EQ(count(0, command_area_top + lh_ - 1, maxx_, command_area_top + lh_ - 1, 3), maxx_ + 1);
  EXPECT_EQ(message_x, 0);
}

TEST_F(Screen, NewlineScrollsAndTextStandsAtTheLeftOfTheBottomLine) {
  const int fg = screen_settings.FOREGROUND;
  setcolor(9);
  show_message("\nA");
  EXPECT_EQ(getcolor(), 9);  // the caller's colour is kept
  // One character's width serves for every character; the position checks hold only for a font of
  // fixed width.
  const int cw = textwidth("A");
  EXPECT_EQ(message_x, cw);
  EXPECT_GT(count(0, bottom_top(), cw - 1, maxy_, fg), 0);
  EXPECT_EQ(count(cw, bottom_top(), maxx_, maxy_, fg), 0);
  EXPECT_EQ(count(0, upper_top(), maxx_, bottom_top() - 1, fg), 0);
}

TEST_F(Screen, MessagesContinueAndANewlinePushesTheLineUp) {
  const int fg = screen_settings.FOREGROUND;
  // Without a leading newline the text goes on at message_x, here 0 after the clearing; the second
  // call then starts at 2 * cw.
  show_message("AB");
  show_message("%s", "CD");
  const int cw = textwidth("A");
  EXPECT_EQ(message_x, 4 * cw);
  // Must be copied before the newline, which scrolls this line away.
  const std::vector<unsigned char> line = rows(bottom_top(), maxy_);
  EXPECT_GT(count(2 * cw, bottom_top(), 4 * cw - 1, maxy_, fg), 0);  // CD after AB
  show_message("\n");
  EXPECT_EQ(message_x, 0);
  // The whole bottom line (its lh + 1 rows) moved up by one line.
  const std::vector<unsigned char> moved = rows(upper_top(), upper_top() + lh_);
  EXPECT_TRUE(moved == line);
  EXPECT_EQ(count(0, bottom_top(), maxx_, maxy_, screen_settings.BACKGROUND), (maxx_ + 1) * (lh_ + 1));
}

TEST_F(Screen, TwoNewlinesScrollTwice) {
  const int fg = screen_settings.FOREGROUND;
  show_message("\nfirst");
  // The first newline moves the text to the upper line and the second moves it above that, so both
  // lines checked are empty.
  show_message("\n\n");
  EXPECT_EQ(count(0, upper_top(), maxx_, maxy_, fg), 0);
  EXPECT_EQ(message_x, 0);
}

TEST_F(Screen, WideMessageBreaksBeforeTheFirstCharacterBeyondTheEdge) {
  const int fg = screen_settings.FOREGROUND;
  const int cw = textwidth("W");
  // Characters start at 0, cw, 2 * cw and so on. With maxx_ 639 and cw 8 the last start is 632, so
  // 639 / 8 + 1 = 80 characters fit, and the other 20 go to the next line.
  const int per_line = maxx_ / cw + 1;  // characters that start at or before maxx
  const std::string text(per_line + 20, 'W');
  show_message("\n%s", text.c_str());
  EXPECT_EQ(message_x, 20 * cw);
  EXPECT_GT(count((per_line - 1) * cw, upper_top(), maxx_, bottom_top() - 1, fg), 0);
  EXPECT_GT(count(0, bottom_top(), 20 * cw - 1, maxy_, fg), 0);
  EXPECT_EQ(count(20 * cw, bottom_top(), maxx_, maxy_, fg), 0);
  // A message that goes on from the middle of the line breaks as early.
  show_message("\n%s", std::string(per_line - 3, 'W').c_str());
  // Three of the five characters still fit on the line, and the other two wrap, hence 2 * cw.
  show_message("WWWWW");
  EXPECT_EQ(message_x, 2 * cw);
}

TEST_F(Screen, OverlongMessageIsCutNotOverrun) {
  const std::string text(1000, 'x');
  // 2000 characters after formatting. How many are shown is left open; message_x may pass the edge
  // by one character at most, since a character may start at maxx_ itself.
  show_message("\n%s%s", text.c_str(), text.c_str());
  EXPECT_LE(message_x, maxx_ + textwidth("x"));
  const std::string lines(600, '\n');
  show_message("%s", lines.c_str());
  EXPECT_EQ(message_x, 0);
}

// Progress marks held and drawn in batches leave the screen as marks shown
// one by one do: runs shorter than a line, runs of many lines, runs broken
// by messages, and marks that end lines.
TEST_F(Screen, ProgressMarksLookLikeMarksShownOneByOne) {
  const int cw = textwidth(".");
  // One more than a full line holds, so a run of this length has to wrap wherever it starts.
  const int per_line = maxx_ / cw + 2;
  struct Case {
    const char* what;
    const char* mark;
    int before, after;  // marks before and after a message in the middle
  };
  const Case cases[] = {{"a few", ".", 5, 0},
                        {"a line and a half", ".", per_line * 3 / 2, 0},
                        {"many lines", ".", per_line * 40 + 7, 0},
                        {"broken by a message", ".", per_line * 3, per_line + 3},
                        {"marks that end lines", "ab\n", 9, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Plays one case and returns everything to compare as a single byte string: the screen after
    // the marks, the screen after one more message, and message_x.
    auto run = [&](bool batched) {
      // Repainting and clearing give both runs the same start; otherwise the second would begin on
      // the first one's text.
      setfillstyle(1, 3);
      bar(0, 0, maxx_, maxy_);
      init_message_area();
      auto mark = [&] {
        if (batched)
          show_progress(c.mark);
        else
          show_message("%s", c.mark);
      };
      show_message("\nPlease wait, reading the file");
      for (int i = 0; i < c.before; ++i) mark();
      // No flush comes before this message, so marks still held must be drawn ahead of it for the
      // two runs to match.
      show_message("\nIMPDXF> Mesh skipped");
      for (int i = 0; i < c.after; ++i) mark();
      // Marks may still be held here; they must be on the screen before it is copied.
      flush_progress();
      std::vector<unsigned char> both = screen();
      const int x = message_x;
      // A further message shows whether the text position after the marks is also the same, not
      // just the picture.
      show_message("\nCommand: ");
      const std::vector<unsigned char> after = screen();
      both.insert(both.end(), after.begin(), after.end());
      // message_x can exceed 255, so it is stored as two bytes, low one first.
      both.push_back(static_cast<unsigned char>(x & 0xff));
      both.push_back(static_cast<unsigned char>(x >> 8));
      return both;
    };
    const std::vector<unsigned char> one_by_one = run(false);
    EXPECT_TRUE(one_by_one == run(true));
  }
}

// Adds a patterned screen and a private working directory, since the overflow files SCRN1.TMP,
// SCRN2.TMP and so on appear in the current directory.
class ScreenSave : public Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    dir_ = fs::temp_directory_path() /
           ("kvx_scrn_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
    // Both are globals that outlive a test. The counter numbers the overflow files, so it must
    // start at 0 for the first to be SCRN1.TMP; -1 makes no strip fail.
    screen_save_counter = 0;
    screen_save_fail_strip = -1;
    // Stripes of colours with single odd pixels, so runs of every length.
    for (int y = 0; y <= maxy_; ++y)
      for (int x = 0; x <= maxx_; ++x) putpixel(x, y, ((x / 7) + (y / 3)) % 16);
    // For example, row 5 gets its odd pixel at x 65, and on a screen 640 wide row 50 gets it at
    // 650 % 640 = 10.
    for (int y = 0; y <= maxy_; y += 5) putpixel((y * 13) % (maxx_ + 1), y, 15);
  }
  void TearDown() override {
    screen_save_fail_strip = -1;
    // Leave the directory before deleting it, or the next test would start in one that no longer
    // exists.
    fs::current_path(old_dir_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    Screen::TearDown();
  }
  // Destroys an area in colour 4, so that only a real restore can bring the pattern back.
  void scribble(int x1, int y1, int x2, int y2) {
    setfillstyle(1, 4);
    bar(x1, y1, x2, y2);
  }
  // Reads records until read_run_record gives 0. A file that cannot be opened gives an empty list,
  // so callers must check for that.
  std::vector<RUN_RECORD> read_runs(const char* name) {
    std::vector<RUN_RECORD> runs;
    FILE* f = std::fopen(name, "rb");
    if (f == nullptr) return runs;
    RUN_RECORD r;
    while (read_run_record(f, r)) runs.push_back(r);
    std::fclose(f);
    return runs;
  }
  fs::path dir_, old_dir_;
};

TEST_F(ScreenSave, InMemoryRestoresExactly) {
  const std::vector<unsigned char> before = screen();
  void* strips[4];
  ASSERT_EQ(save_screen_rect(strips, 100, 50, 300, 250), 1);
  for (void* s : strips) EXPECT_NE(s, nullptr);
  // A save held wholly in memory leaves the screen untouched, unlike one that uses the run file.
  EXPECT_EQ(screen(), before);
  scribble(100, 50, 300, 250);
  restore_screen_rect(strips, 100, 50, 300, 250);
  // Restoring also clears the four pointers, so a set of strips can be restored only once.
  for (void* s : strips) EXPECT_EQ(s, nullptr);
  EXPECT_TRUE(screen() == before);
  EXPECT_FALSE(fs::exists(dir_ / "SCRN1.TMP"));
}

TEST_F(ScreenSave, ThirdStripFailingGoesToTheRunFile) {
  const int x1 = 37, y1 = 60, x2 = 411, y2 = 201;
  // Height of one strip: (201 - 60 + 9) / 4 = 37. The strips start at rows 60, 97, 134 and 171,
  // and the last reaches row 208, a little below y2.
  const int h = (y2 - y1 + 9) / 4;
  const std::vector<unsigned char> before = screen();
  void* strips[4];
  // Counted from 0: strips 0 and 1 stay in memory, while 2 and 3, rows 134 to 208, go to the file.
  screen_save_fail_strip = 2;
  ASSERT_EQ(save_screen_rect(strips, x1, y1, x2, y2), 1);
  EXPECT_NE(strips[0], nullptr);
  EXPECT_NE(strips[1], nullptr);
  EXPECT_EQ(strips[2], nullptr);
  EXPECT_EQ(strips[3], nullptr);
  EXPECT_EQ(screen_save_counter, 1);

  // Rows y1 + 2h to y1 + 4h, top to bottom, each covered once from x1 to x2,
  // x2 always a run of its own; each saved row is then drawn over in colour 1.
  const std::vector<RUN_RECORD> runs = read_runs("SCRN1.TMP");
  ASSERT_FALSE(runs.empty());
  // Walks the list once across all rows; ending at runs.size() proves that no record is left over
  // or out of order.
  std::size_t i = 0;
  for (int y = y1 + 2 * h; y <= y1 + 4 * h; ++y) {
    int x = x1;
    while (i < runs.size() && runs[i].y == y) {
      const RUN_RECORD& r = runs[i++];
      ASSERT_EQ(r.x, x) << "row " << y;
      ASSERT_GE(r.length, 0);
      // length is the number of pixels less one, so a run covers x to x + length and a single
      // pixel has length 0.
      for (int k = 0; k <= r.length; ++k) ASSERT_EQ(before[y * 640 + r.x + k], r.colour);
      x = r.x + r.length + 1;
    }
    ASSERT_EQ(x, x2 + 1) << "row " << y;
    EXPECT_EQ(runs[i - 1].x, x2);
    EXPECT_EQ(runs[i - 1].length, 0);
    EXPECT_EQ(count(x1, y, x2, y, 1), x2 - x1 + 1);
  }
  EXPECT_EQ(i, runs.size());

  scribble(x1, y1, x2, y2);
  // Each run carries its own colour, so the current drawing colour must not show in the restored
  // rows.
  setcolor(6);
  restore_screen_rect(strips, x1, y1, x2, y2);
  EXPECT_TRUE(screen() == before);
  EXPECT_FALSE(fs::exists(dir_ / "SCRN1.TMP"));
  EXPECT_EQ(screen_save_counter, 0);
}

TEST_F(ScreenSave, NestedOverflowFilesRestoreLastInFirstOut) {
  const std::vector<unsigned char> before = screen();
  void* outer[4];
  void* inner[4];
  // With strip 0 failing, both saves go wholly to files, and the two files exist at the same time.
  screen_save_fail_strip = 0;
  ASSERT_EQ(save_screen_rect(outer, 10, 10, 200, 120), 1);
  scribble(10, 10, 200, 120);
  // What the inner restore must bring back: the pattern with the outer area already scribbled
  // over.
  const std::vector<unsigned char> middle = screen();
  ASSERT_EQ(save_screen_rect(inner, 50, 40, 260, 160), 1);
  EXPECT_EQ(screen_save_counter, 2);
  EXPECT_TRUE(fs::exists(dir_ / "SCRN1.TMP"));
  EXPECT_TRUE(fs::exists(dir_ / "SCRN2.TMP"));
  scribble(0, 0, 300, 200);
  restore_screen_rect(inner, 50, 40, 260, 160);
  const std::vector<unsigned char> after_inner = screen();
  // Only the inner rectangle is compared, because the scribble also destroyed pixels that this
  // save did not cover.
  for (int y = 40; y <= 160; ++y)
    for (int x = 50; x <= 260; ++x) ASSERT_EQ(after_inner[y * 640 + x], middle[y * 640 + x]) << x << "," << y;
  EXPECT_FALSE(fs::exists(dir_ / "SCRN2.TMP"));
  scribble(0, 0, 300, 200);
  restore_screen_rect(outer, 10, 10, 200, 120);
  // Everything both saves covered is back as it was.
  const std::vector<unsigned char> now = screen();
  for (int y = 10; y <= 120; ++y)
    for (int x = 10; x <= 200; ++x) ASSERT_EQ(now[y * 640 + x], before[y * 640 + x]) << x << "," << y;
  EXPECT_EQ(screen_save_counter, 0);
}

TEST_F(ScreenSave, OverflowFileThatCannotBeCreatedGivesBackTheStrips) {
  fs::create_directory(dir_ / "SCRN1.TMP");  // the name is taken by a directory
  void* strips[4];
  // The first three strips are already held when the last one fails, so all of them have to be
  // given back.
  screen_save_fail_strip = 3;
  EXPECT_EQ(save_screen_rect(strips, 10, 10, 100, 100), 0);
  for (void* s : strips) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(screen_save_counter, 0);
}

// A link planted at SCRN1.TMP is replaced by the program's own file: its
// target keeps what it holds, and the area comes back whole.
TEST_F(ScreenSave, OverflowFileDoesNotFollowAPlantedLink) {
  std::ofstream(dir_ / "victim.txt") << "precious";
  fs::create_symlink(dir_ / "victim.txt", dir_ / "SCRN1.TMP");
  const std::vector<unsigned char> before = screen();
  void* strips[4];
  screen_save_fail_strip = 1;
  ASSERT_EQ(save_screen_rect(strips, 10, 10, 100, 100), 1);
  EXPECT_FALSE(fs::is_symlink(dir_ / "SCRN1.TMP"));
  scribble(10, 10, 100, 100);
  restore_screen_rect(strips, 10, 10, 100, 100);
  EXPECT_TRUE(screen() == before);
  std::ifstream in(dir_ / "victim.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  // symlink_status looks at the name itself, so even a link without a target would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "SCRN1.TMP")));
}

// A full disk while the runs are written: nothing is saved (0, no file, the
// strips given back) and the screen is left as it was, not drawn over.
TEST_F(ScreenSave, OverflowFileOnAFullDiskSavesNothing) {
  // Even in one colour each row needs at least two runs, as x2 stands alone. At 16 bytes a run,
  // rows 10 to 306 take 9504 bytes or more, well past the limit of 1000.
  scribble(10, 10, 400, 300);
  const std::vector<unsigned char> before = screen();
  void* strips[4];
  screen_save_fail_strip = 0;
  FileSizeLimit limit;
  ASSERT_NO_FATAL_FAILURE(limit_file_size(limit, 1000));
  const int saved = save_screen_rect(strips, 10, 10, 400, 300);
  // Lifted before any result is checked, so that a failing check cannot leave the limit on for the
  // rest of the program.
  lift_file_size_limit(limit);
  EXPECT_EQ(saved, 0);
  for (void* s : strips) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(screen_save_counter, 0);
  EXPECT_TRUE(screen() == before);
  EXPECT_FALSE(fs::exists(dir_ / "SCRN1.TMP"));
}

TEST_F(ScreenSave, MissingOverflowFileLeavesThatPart) {
  const std::vector<unsigned char> before = screen();
  void* strips[4];
  screen_save_fail_strip = 1;
  ASSERT_EQ(save_screen_rect(strips, 10, 10, 100, 100), 1);
  fs::remove(dir_ / "SCRN1.TMP");
  scribble(10, 10, 100, 100);
  restore_screen_rect(strips, 10, 10, 100, 100);
  // Here h is 24: the strip in memory covers rows 10 to 34 and must come back, while rows 58 to
  // 100 were only in the file and must keep the scribble's colour 4.
  const int h = (100 - 10 + 9) / 4;
  EXPECT_TRUE(rows(10, 10 + h) == std::vector<unsigned char>(before.begin() + 10 * 640,
                                                            before.begin() + (11 + h) * 640));
  EXPECT_EQ(count(10, 10 + 2 * h, 100, 100, 4), (100 - 10 + 1) * (100 - 10 - 2 * h + 1));
  // The counter goes down even though the file is gone, so the next save starts again at
  // SCRN1.TMP.
  EXPECT_EQ(screen_save_counter, 0);
}

TEST(RunRecord, SixteenBytesLittleEndian) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // The initialiser's order is x, y, colour, length, which is also the order in the file; -2
  // checks the sign and 300 (0x012C) the byte order.
  ASSERT_EQ(write_run_record(f, RUN_RECORD{0x01020304, -2, 15, 300}), 1);
  std::rewind(f);
  // One byte larger than a record: asking for 17 and getting 16 proves that nothing follows it.
  unsigned char b[17];
  ASSERT_EQ(std::fread(b, 1, 17, f), 16u);
  const unsigned char expected[16] = {4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 15, 0, 0, 0, 0x2C, 1, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], expected[i]) << i;
  // Goes back to the start and clears the end-of-file state left by the read of 17 bytes.
  std::rewind(f);
  RUN_RECORD r{};
  ASSERT_EQ(read_run_record(f, r), 1);
  EXPECT_EQ(r.x, 0x01020304);
  EXPECT_EQ(r.y, -2);
  EXPECT_EQ(r.length, 300);
  // The end of the file gives 0, which is what stops the loop in read_runs.
  EXPECT_EQ(read_run_record(f, r), 0);
  std::fclose(f);
}

}  // namespace
