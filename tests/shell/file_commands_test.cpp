// The file commands and the browser, and selection, as a user meets them:
// the real kvx run headless with typed commands and clicks in BROWSER.DLG and
// LAYERS.DLG; checked on the work files it leaves and its transcript.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kvx_harness.h"
#include "platform/dos.h"
#include "shell/file_commands.h"
#include "script_steps.h"

namespace {

namespace fs = std::filesystem;

// BROWSER.DLG on the 640x480 screen (8x16 cells, frame at cell 9, 4).
std::string browser_row(int row) { return "click 150 " + std::to_string(184 + 16 * row) + "\n"; }
const char* const BROWSER_OK = "click 210 376\n";
const char* const BROWSER_PAGE_UP = "click 404 184\n";
const char* const BROWSER_ROW_UP = "click 404 216\n";
const char* const BROWSER_ROW_DOWN = "click 404 296\n";
const char* const BROWSER_PAGE_DOWN = "click 404 328\n";
const char* const BROWSER_KVX_FILTER = "click 445 312\n";
// LAYERS.DLG (frame at cell 1, 5): the new-layer input and OK.
const char* const LAYERS_NEW = "click 200 312\n";
const char* const LAYERS_OK = "click 24 360\n";

std::string command(const std::string& name) { return "wait Command: \ntype " + name + "\nkey Enter\n"; }
using script_steps::answer;
const std::string EXIT_NO = command("EXIT") + answer("Save changes to <", "N");

// A layer more in the dialog: the model differs from the file it came from.
const std::string ADD_LAYER = command("LAYERS") + "sleep 200\n" + LAYERS_NEW + "type EXTRA\nkey Enter\n" + LAYERS_OK;

// Writes a work file with the test writer (an independent script).
void write_scenario(const std::string& scenario, const std::string& host) {
  const std::string cmd = "python3 '" + std::string(KVX_SOURCE_DIR) + "/tests/model/workfile_writer.py' " +
                          scenario + " '" + host + "' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

int32_t stored_layer_count(const std::string& host) {
  const std::string b = read_text_file(host);
  if (b.size() < 3067) return -1;
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[3063 + static_cast<size_t>(k)]);
  return static_cast<int32_t>(v);
}

bool is_work_file(const std::string& host) {
  return read_text_file(host).rfind("Quorvantessilarium 2.0A work file!", 0) == 0;
}

// Each text of `want` appears in the transcript after the one before it.
void expect_in_order(const std::string& transcript, const std::vector<std::string>& want) {
  size_t at = 0;
  for (const std::string& w : want) {
    size_t found = transcript.find(w, at);
    ASSERT_NE(found, std::string::npos) << "missing, in order: \"" << w << "\"\n" << transcript;
    at = found + w.size();
  }
}

TEST(FileCommands, SaveOfAnUntitledModelGoesThroughSaveAs) {
  const std::string dir = make_program_dir("FileCommands.SaveUntitled");
  const std::string script = command("SAVE") + "sleep 200\n" + BROWSER_OK + EXIT_NO;
  KvxRun run = run_kvx(dir, script, {}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  // The browser's mask was "UNTITLED" + ".KVX": OK saved under that name.
  EXPECT_TRUE(is_work_file(dir + "/WORK/UNTITLED.KVX"));
  EXPECT_EQ(stored_layer_count(dir + "/WORK/UNTITLED.KVX"), 1);
  EXPECT_EQ(run.transcript.find("Saving <"), std::string::npos);  // SAVE AS shows nothing
  EXPECT_NE(run.transcript.find("EXIT> Save changes to <UNTITLED>? <Yes,No> <N>: "), std::string::npos);
}

struct OpenCase {
  const char* answer;  // to "Save changes to <A>?"
  int32_t a_layers;    // layers in A.KVX afterwards
  bool saved;
};

class OpenQuestion : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenQuestion, YesSavesTheModelBeforeLoadingTheChosenFile) {
  const OpenCase& c = GetParam();
  const std::string dir = make_program_dir(std::string("FileCommands.Open") + (c.saved ? "Yes" : "Empty"));
  write_scenario("cubes", dir + "/WORK/A.KVX");
  write_scenario("model", dir + "/WORK/B.KVX");
  // A fourth layer in the dialog, so that the model differs from A.KVX.
  std::string script = command("LAYERS") + "sleep 200\n" + LAYERS_NEW + "type EXTRA\nkey Enter\n" + LAYERS_OK;
  // Listing of *.KVX in WORK: [.], [..], A.KVX, B.KVX.
  script += command("OPEN") + "sleep 200\n" + browser_row(3) + BROWSER_OK;
  script += answer("OPEN> Save changes to <A>? <Yes,No> <N>: ", c.answer);
  // B is the model now: SAVE writes it under its own name.
  script += command("SAVE") + "wait Saving <B>...\n" + EXIT_NO;
  KvxRun run = run_kvx(dir, script, {"A.KVX"}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_EQ(stored_layer_count(dir + "/WORK/A.KVX"), c.a_layers);
  EXPECT_EQ(run.transcript.find("Saving <A>...") != std::string::npos, c.saved) << run.transcript;
  EXPECT_EQ(stored_layer_count(dir + "/WORK/B.KVX"), 3);
}

INSTANTIATE_TEST_SUITE_P(Answers, OpenQuestion,
                         ::testing::Values(OpenCase{"Y", 4, true}, OpenCase{"", 3, false}));

TEST(FileCommands, ClearKeepsTheNamesSoSaveWritesTheEmptyModelOverTheFile) {
  const std::string dir = make_program_dir("FileCommands.Clear");
  write_scenario("cubes", dir + "/WORK/A.KVX");
  const std::string script =
      command("CLEAR") + answer("CLEAR> Are you Sure you want to start from scratch? <Y/N> <N>: ", "Y") +
      command("SAVE") + "wait Saving <A>...\n" + EXIT_NO;
  KvxRun run = run_kvx(dir, script, {"A.KVX"}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const std::string a = read_text_file(dir + "/WORK/A.KVX");
  EXPECT_EQ(a.size(), 3071u + 72u + 4u);  // layer 0 alone and the end mark
  EXPECT_EQ(stored_layer_count(dir + "/WORK/A.KVX"), 1);
  EXPECT_NE(run.transcript.find("EXIT> Save changes to <A>?"), std::string::npos);
}

TEST(FileCommands, BrowserListsAndScrollsTheDirectory) {
  const std::string dir = make_program_dir("FileCommands.Browser");
  fs::create_directories(dir + "/WORK/SUB1");
  // 22 files: with [.], [..] and [SUB1] the *.KVX listing has 25 entries.
  for (int i = 0; i < 22; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/WORK/F%02d.KVX", i);
    write_text_file(dir + name, "");
  }
  std::string script = command("SAVEAS") + "sleep 200\n" + BROWSER_KVX_FILTER;
  // Page down: top 10, then 15 (count - 10), then no change; one row up: 14.
  script += std::string(BROWSER_PAGE_DOWN) + BROWSER_PAGE_DOWN + BROWSER_PAGE_DOWN + BROWSER_ROW_UP;
  // Row 0 is entry 14: [.], [..], [SUB1], F00 ... so F11.KVX; OK saves there.
  script += browser_row(0) + BROWSER_OK;
  // The next opening starts in the same directory with the new work name;
  // [SUB1] (row 2 at the top) enters the sub-directory.
  script += command("SAVEAS") + "sleep 200\n" + BROWSER_PAGE_UP + browser_row(2) + BROWSER_OK;
  // A listing of fewer than 10 entries does not scroll: row down then row 0
  // is still [.], which changes nothing, and OK saves F11.KVX in SUB1 again.
  script += command("SAVEAS") + "sleep 200\n" + BROWSER_ROW_DOWN + browser_row(0) + BROWSER_OK;
  script += EXIT_NO;
  KvxRun run = run_kvx(dir, script, {}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  for (int i = 0; i < 22; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/WORK/F%02d.KVX", i);
    EXPECT_EQ(is_work_file(dir + name), i == 11) << name;
  }
  EXPECT_TRUE(is_work_file(dir + "/WORK/SUB1/F11.KVX"));
  EXPECT_NE(run.transcript.find("EXIT> Save changes to <F11>?"), std::string::npos);
}

TEST(FileCommands, FailedSaveSaysSoAndExitKeepsTheModel) {
  const std::string dir = make_program_dir("FileCommands.FailedSave");
  write_scenario("cubes", dir + "/WORK/A.KVX");
  const std::string before = read_text_file(dir + "/WORK/A.KVX");
  // A directory where the temporary file must go: the save cannot be made.
  fs::create_directories(dir + "/WORK/A.$$$");
  const std::string script = command("EXIT") + answer("EXIT> Save changes to <A>? <Yes,No> <N>: ", "Y") +
                             "wait Unable to Save File!\n" + "wait *cancel* \n" + EXIT_NO;
  KvxRun run = run_kvx(dir, script, {"A.KVX"}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  expect_in_order(run.transcript, {"Saving <A>...", "\nUnable to Save File!", "*cancel* ", "\nCommand: ",
                                   "EXIT> Save changes to <A>?"});
  EXPECT_EQ(read_text_file(dir + "/WORK/A.KVX"), before);
}

// A Ctrl-Y typed into the browser's mask is no part of the name: SAVE AS
// writes BASE.KVX, and no file name in WORK holds a control character.
TEST(FileCommands, ControlCharactersNeverReachAFileName) {
  const std::string dir = make_program_dir("FileCommands.ControlCharacters");
  const std::string script = command("SAVE") + "sleep 200\nclick 270 120\nkey Ctrl-Y\ntype BASE\nkey Tab\n"
                             "type .KVX\nkey Enter\nsleep 50\n" + BROWSER_OK + EXIT_NO;
  KvxRun run = run_kvx(dir, script, {}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_TRUE(is_work_file(dir + "/WORK/BASE.KVX"));
  EXPECT_NE(run.transcript.find("EXIT> Save changes to <BASE>?"), std::string::npos) << run.transcript;
  for (const fs::directory_entry& e : fs::directory_iterator(dir + "/WORK"))
    for (char c : e.path().filename().string()) EXPECT_GE(static_cast<unsigned char>(c), 32) << e.path();
}

// A name on disk with a control character (a newline) is not offered by the
// browser, so it never becomes the work name; the other names are listed.
TEST(FileCommands, BrowserLeavesOutNamesWithControlCharacters) {
  const std::string dir = make_program_dir("FileCommands.BrowserControlNames");
  write_text_file(dir + "/WORK/A\nB.KVX", "x");
  write_text_file(dir + "/WORK/C.KVX", "x");
  fs::create_directories(dir + "/WORK/SUB\x7f");
  const std::string dos = host_path_to_dos((dir + "/WORK").c_str());
  ASSERT_EQ(dos.substr(0, 3), "C:\\");
  const int count = build_browser_listing("C:", dos.substr(3).c_str(), "*.KVX");
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(browser_entry(i));
  EXPECT_NE(std::find(names.begin(), names.end(), "C.KVX"), names.end());
  for (const std::string& n : names)
    for (char c : n) EXPECT_GE(static_cast<unsigned char>(c), 32) << n;
  EXPECT_EQ(count, 3);  // [.], [..] and C.KVX
}

// OPEN of a file with one layer more than the table holds: the reader says
// why and the open fails; nothing is called damaged. The model and its names
// are those of before, so SAVE writes A and never the file that failed.
TEST(FileCommands, OpenOfTooManyLayersFailsAndSaveKeepsToTheModelBefore) {
  const std::string dir = make_program_dir("FileCommands.TooManyLayers");
  write_scenario("cubes", dir + "/WORK/A.KVX");
  write_scenario("layers-32001", dir + "/WORK/T.KVX");
  const std::string t_before = read_text_file(dir + "/WORK/T.KVX");
  // Listing of *.KVX in WORK: [.], [..], A.KVX, T.KVX.
  const std::string script = ADD_LAYER + command("OPEN") + "sleep 200\n" + browser_row(3) + BROWSER_OK +
                             answer("OPEN> Save changes to <A>? <Yes,No> <N>: ", "N") +
                             "wait Can't Open or Import File!\n" + command("SAVE") + "wait Saving <A>...\n" +
                             EXIT_NO;
  KvxRun run = run_kvx(dir, script, {"A.KVX"}, 60);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  expect_in_order(run.transcript, {"Out of Memory for Layers!", "...Can't Open or Import File!", "Saving <A>...",
                                   "EXIT> Save changes to <A>?"});
  EXPECT_EQ(run.transcript.find("damaged"), std::string::npos) << run.transcript;
  EXPECT_EQ(stored_layer_count(dir + "/WORK/A.KVX"), 4);  // the model of A with its layer more
  EXPECT_EQ(read_text_file(dir + "/WORK/T.KVX"), t_before);
}

// Layer colours past the screen's (200 on 16 colours), negative ones and
// flag bits no command sets come back from open and SAVE as they were.
TEST(FileCommands, SaveKeepsLayerColoursAndFlagsAsOpened) {
  const std::string dir = make_program_dir("FileCommands.LayerColours");
  write_scenario("layer-colours", dir + "/WORK/A.KVX");
  const std::string before = read_text_file(dir + "/WORK/A.KVX");
  KvxRun run = run_kvx(dir, command("SAVE") + "wait Saving <A>...\n" + EXIT_NO, {"A.KVX"}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const std::string after = read_text_file(dir + "/WORK/A.KVX");
  ASSERT_EQ(stored_layer_count(dir + "/WORK/A.KVX"), 3);
  ASSERT_GE(after.size(), 3071u + 3 * 72u);
  // Each layer record after the work's views and settings, byte for byte.
  EXPECT_EQ(after.substr(3071, 3 * 72), before.substr(3071, 3 * 72));
  const auto color = [&](int i) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(after[3071 + 72 * i + 64 + k]);
    return static_cast<int32_t>(v);
  };
  EXPECT_EQ(color(1), 200);
  EXPECT_EQ(color(2), -255);
  EXPECT_EQ(static_cast<unsigned char>(after[3071 + 72 * 2 + 61]), 0xD0);
}

// A work file that loads damaged holds more than the model shows: the first
// SAVE over it keeps its bytes as NAME.BAK before replacing it; later saves
// and saves under other names keep no copy.
TEST(FileCommands, FirstSaveOverADamagedFileKeepsItAsBak) {
  const std::string dir = make_program_dir("FileCommands.DamagedBak");
  write_scenario("all-kinds", dir + "/WORK/D.KVX");
  std::string damaged = read_text_file(dir + "/WORK/D.KVX");
  damaged.resize(damaged.size() - 40);  // cut inside the last object
  write_text_file(dir + "/WORK/D.KVX", damaged);
  KvxRun run = run_kvx(dir,
                       command("SAVE") + "wait Saving <D>...\n" + command("SAVE") + "wait Saving <D>...\n" + EXIT_NO,
                       {"D.KVX"}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  expect_in_order(run.transcript, {"Work file is damaged: loaded what could be read!", "Saving <D>...",
                                   "The damaged work file is kept as <", "D.BAK>", "Saving <D>..."});
  EXPECT_EQ(run.transcript.find("kept as <", run.transcript.find("kept as <") + 1), std::string::npos)
      << "the second SAVE keeps no copy\n" << run.transcript;
  EXPECT_EQ(read_text_file(dir + "/WORK/D.BAK"), damaged);
  EXPECT_TRUE(is_work_file(dir + "/WORK/D.KVX"));
  EXPECT_NE(read_text_file(dir + "/WORK/D.KVX"), damaged);

  // A sound file keeps no copy.
  fs::remove(dir + "/WORK/D.BAK");
  run = run_kvx(dir, command("SAVE") + "wait Saving <D>...\n" + EXIT_NO, {"D.KVX"}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_FALSE(fs::exists(dir + "/WORK/D.BAK"));
  EXPECT_EQ(run.transcript.find("damaged"), std::string::npos) << run.transcript;
}

// A FIFO is no work file: named at start-up it gives "Can't Find File" at
// once; chosen in OPEN's browser the OK does nothing, as for any file that
// does not open, and Ctrl-C leaves the browser. Nothing waits for the FIFO's
// other end.
TEST(FileCommands, FifoIsNeverOpened) {
  const std::string dir = make_program_dir("FileCommands.Fifo");
  ASSERT_EQ(::mkfifo((dir + "/WORK/F.KVX").c_str(), 0644), 0);
  // Listing of *.KVX in WORK: [.], [..], F.KVX.
  const std::string script = command("OPEN") + "sleep 200\n" + browser_row(2) + BROWSER_OK + "sleep 100\n" +
                             "key Ctrl-C\n" + EXIT_NO;
  KvxRun run = run_kvx(dir, script, {"F.KVX"}, 20);
  EXPECT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  expect_in_order(run.transcript, {"Can't Find File <", "F.KVX>.", "\nCommand: ", "EXIT> Save changes to <UNTITLED>?"});
  EXPECT_EQ(run.transcript.find("Can't Open or Import File!"), std::string::npos) << run.transcript;
  EXPECT_TRUE(fs::is_fifo(dir + "/WORK/F.KVX"));
}

// The same file named at start-up: the work stays UNTITLED, so SAVE goes
// through SAVE AS and T.KVX keeps its 32,001 layers and objects.
TEST(FileCommands, StartUpOpenThatFailsLeavesTheWorkUntitled) {
  const std::string dir = make_program_dir("FileCommands.TooManyLayersAtStart");
  write_scenario("layers-32001", dir + "/WORK/T.KVX");
  const std::string t_before = read_text_file(dir + "/WORK/T.KVX");
  const std::string script = command("SAVE") + "sleep 200\n" + BROWSER_OK + EXIT_NO;
  KvxRun run = run_kvx(dir, script, {"T.KVX"}, 60);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  expect_in_order(run.transcript, {"Out of Memory for Layers!", "\nCommand: ", "EXIT> Save changes to <UNTITLED>?"});
  EXPECT_EQ(run.transcript.find("Saving <"), std::string::npos) << run.transcript;
  EXPECT_EQ(read_text_file(dir + "/WORK/T.KVX"), t_before);
  EXPECT_EQ(stored_layer_count(dir + "/WORK/UNTITLED.KVX"), 1);
}


struct SaveTargetCase {
  const char* name;
  bool through_link;  // WORK/A.KVX is a link to REAL/A.KVX
  bool read_only;
};

void PrintTo(const SaveTargetCase& c, std::ostream* os) { *os << c.name; }

class SaveTarget : public ::testing::TestWithParam<SaveTargetCase> {};

// SAVE writes through a link to its target and leaves the link; a read-only
// file is not written: "Unable to Save File!" and the file as it was.
TEST_P(SaveTarget, LinkIsFollowedAndReadOnlyIsRefused) {
  const SaveTargetCase& c = GetParam();
  const std::string dir = make_program_dir(std::string("FileCommands.SaveTarget.") + c.name);
  const std::string target = dir + (c.through_link ? "/REAL/A.KVX" : "/WORK/A.KVX");
  fs::create_directories(dir + "/REAL");
  write_scenario("cubes", target);
  if (c.through_link) fs::create_symlink("../REAL/A.KVX", dir + "/WORK/A.KVX");
  const fs::perms mode = c.read_only ? fs::perms::owner_read | fs::perms::group_read
                                     : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(target, mode);
  const std::string before = read_text_file(target);
  const std::string script = ADD_LAYER + command("SAVE") + "wait Saving <A>...\n" + EXIT_NO;
  KvxRun run = run_kvx(dir, script, {"A.KVX"}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_EQ(run.transcript.find("Unable to Save File!") != std::string::npos, c.read_only) << run.transcript;
  if (c.read_only) {
    EXPECT_EQ(read_text_file(target), before);
  } else {
    EXPECT_EQ(stored_layer_count(target), 4);
  }
  EXPECT_EQ(fs::symlink_status(target).permissions() & fs::perms::mask, mode);
  EXPECT_EQ(fs::is_symlink(dir + "/WORK/A.KVX"), c.through_link);
  EXPECT_FALSE(fs::exists(dir + "/WORK/A.$$$"));
  EXPECT_FALSE(fs::exists(dir + "/REAL/A.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Files, SaveTarget,
                         ::testing::Values(SaveTargetCase{"Plain", false, false},
                                           SaveTargetCase{"ReadOnly", false, true},
                                           SaveTargetCase{"Link", true, false},
                                           SaveTargetCase{"LinkToReadOnly", true, true}),
                         [](const ::testing::TestParamInfo<SaveTargetCase>& info) { return info.param.name; });

// ZOOM1.TMP .. ZOOM4.TMP planted in the start directory as links (and a
// second name of a file) are replaced by the program's own files: their
// targets keep what they hold, the zoom history works, and at the end the
// names are gone.
TEST(FileCommands, ZoomFilesDoNotFollowPlantedLinks) {
  const std::string dir = make_program_dir("FileCommands.ZoomLinks");
  write_text_file(dir + "/VICTIM.TXT", "precious");
  write_text_file(dir + "/OTHER.TXT", "also precious");
  fs::create_symlink(dir + "/VICTIM.TXT", dir + "/ZOOM1.TMP");
  fs::create_symlink("VICTIM.TXT", dir + "/zoom3.tmp");
  fs::create_hard_link(dir + "/OTHER.TXT", dir + "/ZOOM2.TMP");
  const std::string script = command("ZOOM") + "type -2,-1,0\nkey Enter\ntype 2,1,0\nkey Enter\n" +
                             command("UNZOOM") + "wait Unzooming...\n" + EXIT_NO;
  KvxRun run = run_kvx(dir, script, {}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_EQ(run.transcript.find("No previous Zoom settings!"), std::string::npos) << run.transcript;
  EXPECT_EQ(read_text_file(dir + "/VICTIM.TXT"), "precious");
  EXPECT_EQ(read_text_file(dir + "/OTHER.TXT"), "also precious");
  for (const char* name : {"ZOOM1.TMP", "ZOOM2.TMP", "zoom3.tmp", "ZOOM4.TMP"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/" + name))) << name;
}

// A SAVE of a model big enough that writing it takes a while, killed (kill -9).
class KilledSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_program_dir(std::string("FileCommands.") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    work = dir + "/WORK/BIG.KVX";
    write_scenario("big", work);
    old_bytes = read_text_file(work);
  }

  // Waits until the transcript holds `text` after position `from`; the
  // position after it, or npos when the program ended or time ran out.
  size_t wait_for(const std::string& text, size_t from, pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string t = read_text_file(dir + "/transcript.txt");
      const size_t at = t.find(text, from);
      if (at != std::string::npos) return at + text.size();
      if (kill(pid, 0) != 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return std::string::npos;
  }

  std::string dir, work, old_bytes;
  // Adds a layer and saves; the save is the last thing the program does.
  const std::string script = ADD_LAYER + command("SAVE") + "wait Saving <BIG>...\n" + EXIT_NO;
};

TEST_F(KilledSave, AtAnyMomentTheFileIsTheOldOrTheNewModel) {
  // A save that runs to its end: the new image, and how long saving takes.
  pid_t pid = start_kvx(dir, script, {"BIG.KVX"}, {});
  ASSERT_GT(pid, 0);
  const size_t saving = wait_for("Saving <BIG>...", 0, pid);
  ASSERT_NE(saving, std::string::npos);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_NE(wait_for("\nCommand: ", saving, pid), std::string::npos);
  const auto save_time = std::chrono::steady_clock::now() - start;
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string new_bytes = read_text_file(work);
  ASSERT_EQ(stored_layer_count(work), 2);
  ASSERT_EQ(new_bytes.size(), old_bytes.size() + 72);

  // Kills spread from the start of the save to a while after its end; each
  // run starts from the old file (and the leftovers of the run before).
  const int kills = 20;
  const auto test_end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int old_seen = 0, new_seen = 0;
  for (int k = 0; k < kills && std::chrono::steady_clock::now() < test_end; ++k) {
    write_text_file(work, old_bytes);
    pid = start_kvx(dir, script, {"BIG.KVX"}, {});
    ASSERT_GT(pid, 0);
    ASSERT_NE(wait_for("Saving <BIG>...", 0, pid), std::string::npos) << k;
    std::this_thread::sleep_for(save_time * 3 / 2 * k / (kills - 1));
    kill_and_reap(pid);
    const std::string got = read_text_file(work);
    EXPECT_TRUE(got == old_bytes || got == new_bytes) << "kill " << k << ": " << got.size() << " bytes";
    old_seen += got == old_bytes;
    new_seen += got == new_bytes;
  }
  RecordProperty("old_after_kill", old_seen);
  RecordProperty("new_after_kill", new_seen);
}

struct StopCase {
  const char* point;  // KVX_TEST_STOP_AT
  bool replaced;      // the name holds the new model there
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.point; }

class KilledAtReplace : public KilledSave, public ::testing::WithParamInterface<StopCase> {};

// Stopped just before and just after the rename and killed there: the name
// holds the whole old or the whole new model, and the next start loads it.
TEST_P(KilledAtReplace, TheNameHoldsAWholeModel) {
  const StopCase& c = GetParam();
  pid_t pid = start_kvx(dir, script, {"BIG.KVX"}, {std::string("KVX_TEST_STOP_AT=") + c.point});
  ASSERT_GT(pid, 0);
  const bool stopped = wait_until_stopped(pid, 60);
  if (!stopped) kill_and_reap(pid);
  ASSERT_TRUE(stopped) << read_text_file(dir + "/transcript.txt");
  const std::string temp = dir + "/WORK/BIG.$$$";
  if (c.replaced) {
    EXPECT_FALSE(fs::exists(temp));
  } else {
    EXPECT_EQ(read_text_file(work), old_bytes);
    EXPECT_EQ(stored_layer_count(temp), 2);  // the whole new model, beside it
    EXPECT_EQ(read_text_file(temp).size(), old_bytes.size() + 72);
  }
  kill_and_reap(pid);
  EXPECT_EQ(stored_layer_count(work), c.replaced ? 2 : 1);
  if (!c.replaced) {
    EXPECT_EQ(read_text_file(work), old_bytes);
  }

  KvxRun run = run_kvx(dir, EXIT_NO, {"BIG.KVX"}, 60);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_NE(run.transcript.find("<BIG> File Loaded!"), std::string::npos) << run.transcript;
  EXPECT_EQ(run.transcript.find("Can't Find File"), std::string::npos) << run.transcript;
  EXPECT_EQ(run.transcript.find("damaged"), std::string::npos) << run.transcript;
}

INSTANTIATE_TEST_SUITE_P(Points, KilledAtReplace,
                         ::testing::Values(StopCase{"before-replace", false}, StopCase{"after-replace", true}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.replaced ? "AfterRename" : "BeforeRename");
                         });

// The cubes file (one FRONT viewport): layer 0 holds A (size 2, the newest)
// and B (size 4) at the origin, layer 1 C at (5,0,0) and D at (5,3,0), and
// the layer that is off a cube of size 3 at the origin.
TEST(Selection, PicksWindowsLayersAndRemoveMode) {
  const std::string dir = make_program_dir("Selection.EdgeCases");
  write_scenario("cubes", dir + "/WORK/CUBES.KVX");
  std::string script;
  // Overlapping objects: only the first found (A).
  script += command("SELECT") + answer("Select an Object> ", "0,0,0") +
            "wait Status <Found: 1, Total: 1> \n";
  // Remove mode tests only selected objects: B selected, then a pick where
  // the unselected A lies in front of it still removes B.
  script += command("DESELECT") + command("SELECT") + answer("Select an Object> ", "4,0,0") +
            "wait Status <Found: 1, Total: 1> \n";
  script += command("UNSELECT") + answer("Select an Object> ", "0,0,0") +
            "wait Status <Found: 1, Total: 0> \n";
  // A window over everything takes the four objects of the visible layers.
  script += command("SELWINDOW") + answer("Upper/Left corner of Window <Cancel>: ", "-1,-1,0") +
            answer("Lower/Right corner <Cancle>: ", "7,5,0") + "wait Status <Found: 4, Total: 4> \n";
  // Deselect by window: only what the window hits.
  script += command("UNSELWINDOW") + answer("Upper/Left corner of Window <Cancel>: ", "4.5,-0.5,0") +
            answer("Lower/Right corner <Cancle>: ", "6.5,4.5,0") + "wait Status <Found: 2, Total: 2> \n";
  // By layer: one pick takes the whole layer; one layer found.
  script += command("DESELECT") + command("SELLAYER") + answer("Select an Object> ", "5,0,0") +
            "wait Status <Found: 1, Total: 2> \n";
  // The corner of the cube on the layer that is off is never hit.
  script += command("SELECT") + answer("Select an Object> ", "3,3,0") + "wait No Objects found\n" +
            "key Ctrl-C\n" + "wait Status <Found: 0, Total: 2> \n";
  script += EXIT_NO;
  KvxRun run = run_kvx(dir, script, {"CUBES.KVX"}, 30);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  expect_in_order(run.transcript,
                  {"Status <Found: 1, Total: 1> ", "Status <Found: 1, Total: 1> ", "Status <Found: 1, Total: 0> ",
                   "Status <Found: 4, Total: 4> ", "Status <Found: 2, Total: 2> ", "Status <Found: 1, Total: 2> ",
                   "\nNo Objects found", "Status <Found: 0, Total: 2> "});
}

}  // namespace
