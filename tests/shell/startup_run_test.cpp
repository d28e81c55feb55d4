// The whole program from start to end, run headless: KVX.INI and its
// absence, the directory checks, the missing font, the zoom-history files and
// the exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kvx_harness.h"
#include "model/layers.h"
#include "model/workfile.h"
#include "platform/png_file.h"
#include "shell/startup.h"
#include "start_settings.h"
#include "shell/viewport.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest returns the name without its suite, and current_test_info() is null outside a running
// test, so call this from inside a test body. Tests that make one directory per case append a
// suffix to keep the names apart.
std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// The program's KVX.INI with every line whose key is `key` replaced.
void set_ini_line(const std::string& dir, const std::string& key, const std::string& line) {
  // The whole file is read first and written back at the end, so the other lines keep their text
  // and order. `line` comes without a newline; one is added here.
  const std::string ini = read_text_file(dir + "/KVX.INI");
  std::string out;
  std::size_t start = 0;
  bool replaced = false;
  while (start < ini.size()) {
    std::size_t end = ini.find('\n', start);
    // A last line without a newline still counts as a line: its end is then the end of the text.
    if (end == std::string::npos) end = ini.size();
    const std::string l = ini.substr(start, end - start);
    // rfind with position 0 matches at the start of the line alone, so an indented key is not
    // found, and case counts. The added "(" keeps a key from matching a longer one that begins
    // alike: "FONT(" does not match a line starting "FONT_X(".
    if (l.rfind(key + "(", 0) == 0) {
      out += line + "\n";
      replaced = true;
    } else {
      out += l + "\n";
    }
    // If the last line had no newline, end equals ini.size(), so start lands one past it and the
    // loop stops.
    start = end + 1;
  }
  // A key that the file lacks is appended, so a test can set it without knowing whether the
  // standard file has it.
  if (!replaced) out += line + "\n";
  write_text_file(dir + "/KVX.INI", out);
}

// True as soon as one of ZOOM1.TMP to ZOOM4.TMP exists in the program directory. Tests expect
// false after an orderly end, with or without an error code.
bool zoom_files_left(const std::string& dir) {
  for (int n = 1; n <= 4; ++n)
    if (fs::exists(dir + "/ZOOM" + std::to_string(n) + ".TMP")) return true;
  return false;
}

// Leaves the program from its prompt. The bare Enter at the end takes the <N> default of the save
// question, so nothing is saved. Some tests insert a step directly after the first line, and
// others put their own steps in front, which must lead back to a "Command: " prompt.
const char* const kExit = "wait Command: \ntype EXIT\nkey Enter\nwait Save changes\nkey Enter\n";

TEST(StartUp, WithoutWorkFileTheModelIsUntitledAndExitEndsWithZero) {
  const std::string dir = make_program_dir(test_name());
  const KvxRun run = run_kvx(dir, kExit);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  // Compared with the very start of the transcript, so the order of the start-up messages and each
  // line break count. A stray message before the first prompt fails the test.
  const std::string expected = "\"Quorvantessilarium\" version 2.0ALoading...\n"
                               "\nLoading-> MAIN.MNU\nLoading-> SIDE.MNU"
                               "\nCan't Find File <" + dos_form(dir) + "\\WORK\\KVX.KVX>."
                               "\nCommand: ";
  EXPECT_EQ(run.transcript.substr(0, expected.size()), expected);
  // With no work file loaded, the save question names the model <UNTITLED>.
  EXPECT_NE(run.transcript.find("\nEXIT> Save changes to <UNTITLED>? <Yes,No> <N>: "), std::string::npos)
      << run.transcript;
  EXPECT_FALSE(zoom_files_left(dir));
}

TEST(StartUp, ZoomHistoryFilesExistWhileTheProgramRuns) {
  const std::string dir = make_program_dir(test_name());
  // The script ends at the prompt: the host stops the program there, before
  // any clean-up.
  const KvxRun run = run_kvx(dir, "wait Command: \n");
  // Code 3 marks a run whose script ran out, as distinct from the 0, 1 and 2 with which the
  // program ends by itself in the other tests.
  EXPECT_EQ(run.exit_code, 3) << run.transcript;
  // The counterpart of the zoom_files_left checks: without it, those would also pass if the files
  // were never created.
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(fs::exists(dir + "/ZOOM" + std::to_string(n) + ".TMP")) << n;
}

TEST(StartUp, WithoutKvxIniTheTwoWarningsAndTheDefaults) {
  const std::string dir = make_program_dir(test_name());
  fs::remove(dir + "/KVX.INI");
  // The default directories (C:\KVX...) do not exist here: the KVX_DIR
  // warning waits for a key, then the default WORK_DIR is fatal.
  const KvxRun run = run_kvx(dir, "key Space\n");
  // Here the warning follows the version directly, whereas a normal start prints "Loading..." in
  // that place.
  const std::string warnings = "\"Quorvantessilarium\" version 2.0A"
                               "\nWARNING: Can't open KVX.INI"
                               "\nPlease read KVX.DOC for help on installing KVX\n";
  EXPECT_EQ(run.transcript.substr(0, warnings.size()), warnings);
  // C:\KVX\WORK stands for /KVX/WORK on the host. On a machine that has this directory the start
  // is not fatal in the same way, so the exit code and message are checked only where it is
  // absent.
  if (!fs::exists("/KVX/WORK")) {
    EXPECT_EQ(run.exit_code, 1) << run.transcript;
    EXPECT_NE(run.transcript.find("\nDirectory in question: C:\\KVX\\WORK"), std::string::npos) << run.transcript;
  }
  EXPECT_FALSE(zoom_files_left(dir));
}

TEST(StartUp, BadWorkOrSupportDirectoryIsFatal) {
  // Each key gets a directory of its own, so that just one entry is bad in each run.
  for (const char* key : {"WORK_DIR", "SUPPORT_DIR"}) {
    const std::string dir = make_program_dir(test_name() + "_" + key);
    set_ini_line(dir, key, ini_directory_line(key, dir + "/NO_SUCH"));
    const KvxRun run = run_kvx(dir, kExit);
    EXPECT_EQ(run.exit_code, 1) << key;
    // Matched letter for letter, spelling included, so a change to the program's text has to be
    // made here too. The directory is expected in its DOS form, although the file was given a host
    // path.
    const std::string message = std::string("\nFAITAL ERROR: KVX.INI contains an invalid directory!") +
                                "\nDirectory in question: " + dos_form(dir) + "\\NO_SUCH" +
                                "\nPlease modify the \"" + key + "\" statment in KVX.INI!" +
                                "\nand read KVX.DOC for more information on" + "\nInstalling KVX!\n";
    EXPECT_NE(run.transcript.find(message), std::string::npos) << run.transcript;
    // The directory check comes before loading begins, so a fatal directory must leave no trace of
    // "Loading..." in the transcript.
    EXPECT_EQ(run.transcript.find("Loading..."), std::string::npos);
    EXPECT_FALSE(zoom_files_left(dir)) << key;
  }
}

TEST(StartUp, BadOtherDirectoriesWarnAndWaitForAKey) {
  const struct {
    const char* key;
    // Whether the warning includes the line that names the key to modify. For SCENE_DIR and
    // OUT_DIR the program prints the directory alone.
    bool names_key;
  } cases[] = {{"KVX_DIR", true}, {"POV_DIR", true}, {"SCENE_DIR", false}, {"OUT_DIR", false}};
  for (const auto& c : cases) {
    const std::string dir = make_program_dir(test_name() + "_" + c.key);
    set_ini_line(dir, c.key, ini_directory_line(c.key, dir + "/NO_SUCH"));
    // The Space answers "Press any key to continue!". Without it the exit script would start while
    // the program still waits at the warning.
    const KvxRun run = run_kvx(dir, std::string("key Space\n") + kExit);
    EXPECT_EQ(run.exit_code, 0) << c.key << run.transcript;
    std::string warning = "\nWarning: KVX.INI contains an invalid directory!\nDirectory in question: " +
                          dos_form(dir) + "\\NO_SUCH";
    if (c.names_key) warning += std::string("\nPlease modify the \"") + c.key + "\" statment in KVX.INI!";
    warning += "\nand read KVX.DOC for more information on\nInstalling KVX before proceeding!"
               "\n\nPress any key to continue!\n";
    EXPECT_NE(run.transcript.find(warning), std::string::npos) << c.key << run.transcript;
    // The prompt shows that the program went on after the warning, unlike with a bad WORK_DIR or
    // SUPPORT_DIR.
    EXPECT_NE(run.transcript.find("\nCommand: "), std::string::npos) << c.key;
  }
}

TEST(StartUp, MissingFontEndsWithTwo) {
  const std::string dir = make_program_dir(test_name());
  // The key FONT stays valid and only the file name is wrong, so the run gets through the
  // directory checks and fails when the font is loaded.
  set_ini_line(dir, "FONT", "FONT(NOFONT.OTB, 1)");
  const KvxRun run = run_kvx(dir, kExit);
  EXPECT_EQ(run.exit_code, 2) << run.transcript;
  EXPECT_NE(run.transcript.find("Loading...\ncan't install font!"), std::string::npos) << run.transcript;
  // The exit script is passed but never used: the program ends before it shows a prompt.
  EXPECT_EQ(run.transcript.find("Command: "), std::string::npos);
  EXPECT_FALSE(zoom_files_left(dir));
}

// A damaged font (cut to half, NULs or a long line put in) is refused as a
// missing one is: the message, exit code 2, no crash.
TEST(StartUp, DamagedFontEndsWithTwo) {
  const std::string dir = make_program_dir(test_name());
  const std::string font = read_text_file(dir + "/TERMINUS.OTB");
  // Makes sure the font was really read. With an empty string the cuts below would not give three
  // different kinds of damage.
  ASSERT_GT(font.size(), 1000u);
  // In order: the first half alone, 4096 NULs inserted after the first third, and a line of 100000
  // letters inserted after the first quarter. The last two keep all the original bytes, merely
  // moved apart.
  const std::string damaged[] = {
      font.substr(0, font.size() / 2),
      font.substr(0, font.size() / 3) + std::string(4096, '\0') + font.substr(font.size() / 3),
      font.substr(0, font.size() / 4) + std::string(100000, 'A') + "\n" + font.substr(font.size() / 4)};
  // The directory is shared, but each copy is made from the intact font and replaces the whole
  // file, so the damage does not add up from run to run.
  for (const std::string& copy : damaged) {
    write_text_file(dir + "/TERMINUS.OTB", copy);
    const KvxRun run = run_kvx(dir, kExit);
    EXPECT_EQ(run.exit_code, 2) << run.transcript << run.errors;
    EXPECT_NE(run.transcript.find("Loading...\ncan't install font!"), std::string::npos) << run.transcript;
    EXPECT_FALSE(zoom_files_left(dir));
  }
}

// A menu file that cannot be loaded ends the program in order (code 0) with
// its message on the console after graphics are closed.
// A menu file that does not load is fatal: graphics close, the message is
// printed, the zoom files go, and the exit code says it failed.
TEST(StartUp, MissingMenuFileEndsWithItsMessageAndExitCodeOne) {
  const struct {
    const char* file;
    const char* message;
    bool without_main_page;  // SIDE.MNU is there, but not its page 1000
  } cases[] = {{"MAIN.MNU", "Error: Unable to load Menu File\n", false},
               {"SIDE.MNU", "Can't load SIDEMENU\n", false},
               {"SIDE.MNU", "Main Menu <1000> is not present!\n", true}};
  for (const auto& c : cases) {
    // Two cases use SIDE.MNU; the "_1000" suffix gives the second one a directory of its own.
    const std::string dir = make_program_dir(test_name() + "_" + c.file + (c.without_main_page ? "_1000" : ""));
    if (c.without_main_page)
      write_text_file(dir + "/SUPPORT/SIDE.MNU", "SIDEMENU(1001)\nTEXT(\"   MAIN\")\n");
    else
      fs::remove(dir + "/SUPPORT/" + c.file);
    const KvxRun run = run_kvx(dir, kExit);
    EXPECT_EQ(run.exit_code, 1) << c.file << run.transcript;
    // The message follows the file name without a line break, as in "Loading-> SIDE.MNUCan't load
    // SIDEMENU". As it is compared with the end of the transcript, nothing may be printed after
    // it.
    const std::string tail = std::string("\nLoading-> ") + c.file + c.message;
    // Must be an ASSERT: with a shorter transcript the unsigned subtraction below would wrap
    // round, and substr would throw instead of the test failing with its text.
    ASSERT_GE(run.transcript.size(), tail.size()) << run.transcript;
    EXPECT_EQ(run.transcript.substr(run.transcript.size() - tail.size()), tail) << run.transcript;
    EXPECT_FALSE(zoom_files_left(dir)) << c.file;
  }
}

// A file that is there but is no work file has said so: "Can't Find File"
// would only mislead.
TEST(StartUp, BadWorkFileHeaderIsReportedOnce) {
  const std::string dir = make_program_dir(test_name());
  write_text_file(dir + "/WORK/BAD.KVX", "Not a model at all, but long enough to be read as a header.");
  const KvxRun run = run_kvx(dir, kExit, {"BAD.KVX"});
  // A bad header is not fatal. The program still reaches the prompt, where the exit script ends it
  // normally.
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_NE(run.transcript.find("\nNot a Quorvantessilarium 2.0A work file!"), std::string::npos) << run.transcript;
  EXPECT_EQ(run.transcript.find("Can't Find File"), std::string::npos) << run.transcript;
}

// Numbers of KVX.INI at the ends of the int range and beyond start the
// program without an overflow anywhere (the sanitizers would report it).
TEST(StartUp, HugeConfigurationNumbersStartInOrder) {
  const struct {
    const char* key;
    const char* line;
  } cases[] = {{"FONT", "FONT(TERMINUS.OTB, 99999999999999999999)"},
               {"FONT", "FONT(TERMINUS.OTB, -2147483648)"},
               {"CROSSHAIR_TYPE", "CROSSHAIR_TYPE(1, -2147483648)"},
               {"MOUSESPEED", "MOUSESPEED(2147483647, -2147483648)"},
               {"DECIMALS", "DECIMALS(99999999999)"}};
  // Numbers the directories, since the key FONT occurs twice and could not tell them apart.
  int n = 0;
  for (const auto& c : cases) {
    const std::string dir = make_program_dir(test_name() + std::to_string(++n));
    set_ini_line(dir, c.key, c.line);
    // The pointer moves make the program use the mouse speed and crosshair values, which merely
    // starting might not do. The sleeps give it time to handle each move.
    const KvxRun run = run_kvx(dir, "wait Command: \nmove 100 100\nsleep 20\nmove 300 200\nsleep 20\n"
                                    "type EXIT\nkey Enter\nwait Save changes\nkey Enter\n");
    EXPECT_EQ(run.exit_code, 0) << c.line << run.transcript << run.errors;
    // "runtime error" is how the undefined-behaviour sanitizer begins its reports. In a build
    // without it, this check has nothing to find and the exit code carries the test.
    EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << c.line << run.errors;
  }
}

TEST(StartUp, RelativeDirectoriesAreTakenFromTheStartDirectory) {
  const std::string dir = make_program_dir(test_name());
  // Replaces the whole file, so that no absolute path from the standard one remains.
  write_text_file(dir + "/KVX.INI",
                  "KVX_DIR(.)\nWORK_DIR(WORK)\nSUPPORT_DIR(SUPPORT)\nSCENE_DIR(SCENE)\n"
                  "OUT_DIR(SCENE)\nPOV_DIR(.)\nFONT(TERMINUS.OTB, 1)\n");
  const KvxRun run = run_kvx(dir, kExit);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_EQ(run.transcript.find("Warning"), std::string::npos) << run.transcript;
  // WORK was given as a relative name, yet the message must show the full path below the start
  // directory.
  EXPECT_NE(run.transcript.find("\nCan't Find File <" + dos_form(dir) + "\\WORK\\KVX.KVX>."), std::string::npos)
      << run.transcript;
}

TEST(StartUp, CommandLineNameIsCutToTwelveCharacters) {
  const std::string dir = make_program_dir(test_name());
  const KvxRun run = run_kvx(dir, kExit, {"ABCDEFGHIJKLMNOPQRST"});
  EXPECT_EQ(run.exit_code, 0);
  // The first 12 of the 20 letters, A to L, remain. That is the length of a DOS name with its dot
  // and extension (8+1+3). No extension is added to a name without one.
  EXPECT_NE(run.transcript.find("\nCan't Find File <" + dos_form(dir) + "\\WORK\\ABCDEFGHIJKL>."), std::string::npos)
      << run.transcript;
  // A name that could not be loaded does not become the model's name.
  EXPECT_NE(run.transcript.find("<UNTITLED>"), std::string::npos);
}

TEST(StartUp, NewWithoutDefaultWorkFileGoesOnUntitled) {
  const std::string dir = make_program_dir(test_name());
  // The Enter after NEW declines to save. kExit then waits for the next prompt, so EXIT is typed
  // only after NEW has finished.
  const std::string script = std::string("wait Command: \ntype NEW\nkey Enter\nwait Save changes\nkey Enter\n") + kExit;
  const KvxRun run = run_kvx(dir, script);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const std::string missing = "\nCan't Find File <" + dos_form(dir) + "\\WORK\\KVX.KVX>.";
  const std::size_t first = run.transcript.find(missing);
  ASSERT_NE(first, std::string::npos) << run.transcript;
  // The message must come twice, once from the start and once from NEW. Searching from first + 1
  // keeps the first one from being found again.
  const std::size_t second = run.transcript.find(missing, first + 1);
  ASSERT_NE(second, std::string::npos) << run.transcript;
  // Searched from the second message on, to show that the model is still untitled after NEW.
  EXPECT_NE(run.transcript.find("\nEXIT> Save changes to <UNTITLED>?", second), std::string::npos) << run.transcript;
  EXPECT_FALSE(zoom_files_left(dir));
}

// A work file with one empty layer, written by the program's own writer.
void write_work_file(const std::string& host_path, bool defaults = true) {
  // The settings and the scene are globals of the test program itself, which other tests may have
  // changed. Pass false to store settings the caller has just made, as render_work_dir does; true
  // would overwrite them.
  if (defaults) set_default_settings();
  clear_scene();
  // A failed ASSERT leaves this function alone, not the calling test, which goes on without the
  // file but is still marked as failed.
  ASSERT_TRUE(append_layer());
  ASSERT_TRUE(save_work_file(dos_form(host_path).c_str())) << host_path;
  clear_scene();
}

TEST(StartUp, TheDefaultWorkFileIsATemplateUnderAnyCase) {
  // `loaded` is the name in the load message, which keeps the case that was typed; `name` is what
  // the save question shows. Typing kvx.kvx finds KVX.KVX and reports <kvx>, but the model stays
  // UNTITLED. SCENE1 keeps its own name.
  const struct {
    const char* file;
    std::vector<std::string> args;
    const char* loaded;
    const char* name;
  } cases[] = {
      {"KVX.KVX", {}, "KVX", "UNTITLED"},
      {"KVX.KVX", {"kvx.kvx"}, "kvx", "UNTITLED"},
      {"SCENE1.KVX", {"SCENE1.KVX"}, "SCENE1", "SCENE1"},
  };
  for (const auto& c : cases) {
    const std::string dir = make_program_dir(test_name() + "_" + c.loaded);
    write_work_file(dir + "/WORK/" + c.file);
    const KvxRun run = run_kvx(dir, kExit, c.args);
    EXPECT_EQ(run.exit_code, 0) << run.transcript;
    EXPECT_NE(run.transcript.find(std::string("\n<") + c.loaded + "> File Loaded!\nCommand: "), std::string::npos)
        << run.transcript;
    EXPECT_NE(run.transcript.find(std::string("\nEXIT> Save changes to <") + c.name + ">?"), std::string::npos)
        << run.transcript;
  }
}

// The screen frame in the configured colours: status strip, side-menu
// column and command area in BACKGROUND, "INPUT:" in FOREGROUND.
TEST(StartUp, ScreenFrameInTheConfiguredColours) {
  const std::string dir = make_program_dir(test_name());
  set_ini_line(dir, "BACKGROUND", "BACKGROUND(GREEN)");
  set_ini_line(dir, "FOREGROUND", "FOREGROUND(YELLOW)");
  // Inserted after the first line of kExit, so the picture is taken once the prompt is up and
  // before EXIT is typed.
  const KvxRun run = run_kvx(dir, std::string(kExit).insert(std::string("wait Command: \n").size(), "shot frame.png\n"));
  ASSERT_EQ(run.exit_code, 0) << run.transcript;
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  std::string error;
  ASSERT_TRUE(png_read_rgb(dir + "/frame.png", w, h, rgb, &error)) << error;
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // Packs a pixel as 0xRRGGBB. Rows lie one after another from the top at three bytes a pixel, so
  // (100, 100) at width 640 begins at byte (100 * 640 + 100) * 3 = 192300.
  auto at = [&](int x, int y) {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  // The bottom right corner is the reference for the other samples. Just its hue is checked, with
  // red and blue zero and some green, so the exact shade may change.
  const int green = at(639, 479);
  EXPECT_EQ(green >> 16, 0);
  EXPECT_GT((green >> 8) & 0xFF, 0);
  EXPECT_EQ(green & 0xFF, 0);
  EXPECT_EQ(at(639, 240), green);  // side-menu column
  EXPECT_EQ(at(2, 470), green);    // command area
  EXPECT_EQ(at(100, 100), 0);      // viewport background, black
  // Counts pure yellow pixels in a box at the lower left where "INPUT:" stands. A threshold
  // instead of an exact count keeps the test independent of the letter shapes.
  int yellow = 0;
  for (int y = 400; y < 460; ++y)
    for (int x = 0; x < 48; ++x) yellow += at(x, y) == 0xFFFF00;
  EXPECT_GT(yellow, 20) << "INPUT: in yellow";
}

TEST(StartUp, VideoModeChoosesTheScreen) {
  const struct {
    const char* line;
    int width, height;
  } cases[] = {{"VIDEO_MODE(SVGA256, 1024x768)", 1024, 768}, {"VIDEO_MODE(VGA, 640x350)", 640, 350}};
  // The size of the screenshot is taken as the screen size, for one mode larger and one lower than
  // the usual 640x480.
  for (const auto& c : cases) {
    const std::string dir = make_program_dir(test_name() + "_" + std::to_string(c.width));
    set_ini_line(dir, "VIDEO_MODE", c.line);
    const KvxRun run = run_kvx(dir, std::string(kExit).insert(std::string("wait Command: \n").size(), "shot s.png\n"));
    EXPECT_EQ(run.exit_code, 0) << c.line << run.transcript;
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(png_read_rgb(dir + "/s.png", w, h, rgb)) << c.line;
    EXPECT_EQ(w, c.width) << c.line;
    EXPECT_EQ(h, c.height) << c.line;
  }
}

// The shipped command table's hot keys work at the prompt: Ctrl-N is NEW.
TEST(StartUp, ShippedHotKeyRunsItsCommand) {
  const std::string dir = make_program_dir(test_name());
  // Waiting for "NEW>" shows that the key alone started the command, as no name is typed. Enter
  // declines to save, and kExit then ends the run from the next prompt.
  const KvxRun run = run_kvx(dir, std::string("wait Command: \nkey Ctrl-N\nwait NEW> Save changes\nkey Enter\n") + kExit);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_NE(run.transcript.find("NEW> Save changes to <UNTITLED>? <Yes,No> <N>: "), std::string::npos)
      << run.transcript;
}

// A named work file whose settings ask for a batch render or a render that
// comes back; overwrites without asking.
std::string render_work_dir(const std::string& name, int batch) {
  const std::string dir = make_program_dir(name);
  // Must come first, as it would undo the two settings that follow. For the same reason
  // write_work_file is called with false below.
  set_default_settings();
  // The render script has no answer to an overwrite question, so none may be asked.
  overwrite_without_asking = 1;
  batch_render = batch;
  // The camera of the start-up view, as a user's work file has it.
  current_view.UP = VEC3{0.0, 1.0, 0.0};
  set_camera(current_view, VEC3{0.0, 4.0, -10.0}, VEC3{0.0, 0.0, 0.0});
  // Copied after the camera is set, so that all four viewports hold the same finished view. Slots
  // count from 1.
  for (int n = 1; n <= 4; ++n) viewport_slot(n) = current_view;
  write_work_file(dir + "/WORK/SCENE1.KVX", false);
  return dir;
}

TEST(StartUp, BatchRenderEndsTheProgramWithItsHint) {
  const std::string dir = render_work_dir(test_name(), 1);
  const KvxRun run = run_kvx(dir, "wait Command: \ntype RENDER\nkey Enter\n", {"SCENE1.KVX"});
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  // The script has no EXIT, so the render itself must end the program, and the hint must be its
  // last output. The directory appears in host form here, since the user types the command in a
  // host shell.
  const std::string hint = "To Ray-Trace type: ./RENDER.BAT (or sh RENDER.BAT) in '" + dir + "'";
  ASSERT_GE(run.transcript.size(), hint.size());
  EXPECT_EQ(run.transcript.substr(run.transcript.size() - hint.size()), hint) << run.transcript;
  EXPECT_FALSE(zoom_files_left(dir));
}

// After the ray tracer the screen is built again and the work file is loaded
// again from where the render saved it.
TEST(StartUp, RenderComesBackToTheReloadedWork) {
  const std::string dir = render_work_dir(test_name(), 0);
  // The wait for "File Loaded!" holds the script until the program is back from the ray tracer.
  // The two pictures show the same prompt before and after, for the comparison at the end.
  const KvxRun run = run_kvx_rendering(dir,
                             "wait Command: \nshot before.png\ntype RENDER\nkey Enter\nwait <SCENE1> File Loaded!\n"
                             "wait Command: \nshot back.png\ntype EXIT\nkey Enter\nwait Save changes\nkey Enter\n",
                             {"SCENE1.KVX"}, 60);
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  const std::size_t first = run.transcript.find("\n<SCENE1> File Loaded!");
  ASSERT_NE(first, std::string::npos) << run.transcript;
  // The second load message, after the one from the start, proves that the work file was read
  // again.
  EXPECT_NE(run.transcript.find("\n<SCENE1> File Loaded!", first + 1), std::string::npos) << run.transcript;
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(png_read_rgb(dir + "/back.png", w, h, rgb));
  ASSERT_EQ(w, 640);
  // The command area is back in BACKGROUND (blue) and the viewport black.
  const unsigned char* corner = &rgb[(static_cast<std::size_t>(479) * w + 639) * 3];
  EXPECT_EQ(corner[0], 0);
  EXPECT_EQ(corner[1], 0);
  EXPECT_GT(corner[2], 0);
  const unsigned char* inside = &rgb[(static_cast<std::size_t>(100) * w + 100) * 3];
  EXPECT_EQ(inside[0] + inside[1] + inside[2], 0);
  // The palette is the program's own again, not the library's.
  int bw = 0, bh = 0;
  // Three points outside the viewport must match channel by channel. Checking for blue alone would
  // let a slightly different palette pass.
  std::vector<unsigned char> before;
  ASSERT_TRUE(png_read_rgb(dir + "/before.png", bw, bh, before));
  for (const auto& xy : {std::pair{639, 479}, std::pair{600, 300}, std::pair{2, 470}})
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(rgb[(static_cast<std::size_t>(xy.second) * w + xy.first) * 3 + k],
                before[(static_cast<std::size_t>(xy.second) * bw + xy.first) * 3 + k])
          << xy.first << "," << xy.second;
  EXPECT_FALSE(zoom_files_left(dir));
}

}  // namespace
