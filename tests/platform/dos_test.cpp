// The DOS view of the host's files, and child programs.
#include "platform/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_size_limit.h"

namespace fs = std::filesystem;

namespace {

std::string dos_form(const fs::path& p) { return host_path_to_dos(p.string().c_str()); }

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory per test: tests run in parallel.
    root = fs::absolute(fs::path(KVX_SCRATCH_DIR) / "testdirs" /
                        (std::string("dos_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root / "Work" / "Sub");
    for (const char* name : {"Work/Scene.KVX", "Work/other.kvx", "Work/README", "Work/notes.txt", "Work/A1.KVX"})
      std::ofstream(root / name) << name;
    saved_cwd = fs::current_path();
  }
  void TearDown() override { fs::current_path(saved_cwd); }
  fs::path root, saved_cwd;
};

TEST_F(DosFiles, PathMappingTable) {
  const std::string r = root.string();
  const std::string d = dos_form(root);  // C:\...\dos_files
  ASSERT_EQ(d.substr(0, 3), "C:\\");
  fs::current_path(root);
  struct Case {
    std::string dos;
    bool ok;
    std::string host;
  };
  const Case cases[] = {
      {d + "\\WORK\\SCENE.KVX", true, r + "/Work/Scene.KVX"},         // drive, backslashes, case
      {"c:" + d.substr(2) + "\\work\\scene.kvx", true, r + "/Work/Scene.KVX"},
      {r + "/WORK/Other.KVX", true, r + "/Work/other.kvx"},           // host form is accepted too
      {d + "\\WORK\\NEW.KVX", true, r + "/Work/NEW.KVX"},             // a new name keeps its spelling
      {d + "\\NEWDIR\\SUB\\X.KVX", true, r + "/NEWDIR/SUB/X.KVX"},
      {"WORK\\SCENE.KVX", true, "Work/Scene.KVX"},                    // relative stays relative
      {"C:WORK\\sub", true, "Work/Sub"},
      {".\\work\\..\\WORK\\readme", true, "./Work/../Work/README"},
      {"C:\\", true, "/"},
      {"D:\\WORK\\SCENE.KVX", false, ""},                             // no other drive
      {"a:scene.kvx", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(dos_path_to_host(c.dos.c_str(), host), c.ok) << c.dos;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.dos;
    }
  }
  EXPECT_EQ(host_path_to_dos("/home/ann/kvx/WORK"), "C:\\home\\ann\\kvx\\WORK");
  EXPECT_EQ(host_path_to_dos("/"), "C:\\");
  EXPECT_EQ(host_path_to_dos("c:\\kvx/work"), "C:\\kvx\\work");
  EXPECT_EQ(host_path_to_dos("work/a.kvx"), "work\\a.kvx");
}

TEST_F(DosFiles, FilesOpenRenameAndDeleteWithoutRegardToCase) {
  const std::string d = dos_form(root);
  FILE* f = dos_fopen((d + "\\work\\SCENE.kvx").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buffer[32] = {};
  EXPECT_GT(std::fread(buffer, 1, sizeof buffer - 1, f), 0u);
  std::fclose(f);
  EXPECT_STREQ(buffer, "Work/Scene.KVX");
  EXPECT_EQ(dos_fopen("D:\\WORK\\SCENE.KVX", "rb"), nullptr);
  EXPECT_EQ(dos_fopen((d + "\\WORK").c_str(), "rb"), nullptr);  // a directory is not a file

  f = dos_fopen((d + "\\WORK\\NEW.KVX").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(root / "Work" / "NEW.KVX"));
  EXPECT_TRUE(dos_file_exists((d + "\\work\\new.kvx").c_str()));

  // Rename keeps DOS rules: an existing target is not replaced.
  EXPECT_NE(dos_rename((d + "\\WORK\\NEW.KVX").c_str(), (d + "\\WORK\\OTHER.KVX").c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "Work" / "other.kvx"));
  EXPECT_EQ(dos_rename((d + "\\WORK\\new.kvx").c_str(), (d + "\\WORK\\RENAMED.KVX").c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "Work" / "RENAMED.KVX"));
  EXPECT_NE(dos_rename((d + "\\WORK\\MISSING.KVX").c_str(), (d + "\\WORK\\X.KVX").c_str()), 0);

  EXPECT_EQ(dos_remove((d + "\\work\\renamed.kvx").c_str()), 0);
  EXPECT_FALSE(fs::exists(root / "Work" / "RENAMED.KVX"));
  EXPECT_NE(dos_remove((d + "\\work\\renamed.kvx").c_str()), 0);
  EXPECT_NE(dos_remove((d + "\\work\\sub").c_str()), 0);  // not a directory
  EXPECT_TRUE(fs::exists(root / "Work" / "Sub"));
}

// Only plain files open, in every mode: a FIFO (with no other end), a
// directory and a device are refused at once, never waited on or truncated.
// A plain file opens in each mode as std::fopen opens it.
TEST_F(DosFiles, OnlyPlainFilesOpenAndNothingElseBlocks) {
  const std::string d = dos_form(root);
  ASSERT_EQ(::mkfifo((root / "Work" / "F.KVX").c_str(), 0644), 0);
  const char* const modes[] = {"rb", "r", "rt", "r+b", "w", "wb", "w+b", "a", "ab"};
  for (const std::string& name : {d + "\\WORK\\F.KVX", d + "\\WORK\\SUB", std::string("C:\\dev\\null")})
    for (const char* mode : modes) EXPECT_EQ(dos_fopen(name.c_str(), mode), nullptr) << name << " " << mode;
  EXPECT_TRUE(fs::is_fifo(root / "Work" / "F.KVX"));

  const std::string plain = d + "\\WORK\\NOTES.TXT";
  FILE* f = dos_fopen(plain.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("+more", f);
  std::fclose(f);
  f = dos_fopen(plain.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  char buffer[64] = {};
  EXPECT_GT(std::fread(buffer, 1, sizeof buffer - 1, f), 0u);
  std::fclose(f);
  EXPECT_STREQ(buffer, "Work/notes.txt+more");
  f = dos_fopen(plain.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(fs::file_size(root / "Work" / "notes.txt"), 0u);
  EXPECT_EQ(dos_fopen((d + "\\WORK\\MISSING.KVX").c_str(), "rb"), nullptr);
}

// A whole file read by name, without regard to case; at most the limit
// (what fits is kept), and nothing but a plain file.
TEST_F(DosFiles, ReadFileWholeOrUpToItsLimit) {
  const std::string d = dos_form(root);
  const std::string big(200000, 'b');  // more than one read's chunk
  std::ofstream(root / "Work" / "big.bin") << big;
  std::vector<unsigned char> data{'x'};
  EXPECT_EQ(dos_read_file((d + "\\WORK\\SCENE.KVX").c_str(), data), DOS_READ_OK);
  EXPECT_EQ(std::string(data.begin(), data.end()), "Work/Scene.KVX");
  EXPECT_EQ(dos_read_file((d + "\\WORK\\BIG.BIN").c_str(), data, big.size()), DOS_READ_OK);
  EXPECT_EQ(data.size(), big.size());
  EXPECT_EQ(dos_read_file((d + "\\WORK\\BIG.BIN").c_str(), data, 70000), DOS_READ_TOO_LARGE);
  EXPECT_EQ(std::string(data.begin(), data.end()), big.substr(0, 70000));
  for (const char* name : {"\\WORK\\MISSING.BIN", "\\WORK\\SUB"}) {
    EXPECT_EQ(dos_read_file((d + name).c_str(), data), DOS_READ_NOT_OPENED) << name;
    EXPECT_TRUE(data.empty()) << name;
  }
}

std::string contents(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

fs::perms mode_of(const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::mask; }

TEST_F(DosFiles, ReplaceWritesTheWholeFileAndKeepsItsPermissions) {
  const fs::path scene = root / "Work" / "Scene.KVX";
  fs::permissions(scene, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A temporary file left by a save that was cut short is no obstacle.
  std::ofstream(root / "Work" / "Scene.$$$") << "left over";
  const std::string bytes("new\0model", 9);
  ASSERT_EQ(dos_replace_file((dos_form(root) + "\\WORK\\SCENE.KVX").c_str(), bytes.data(), bytes.size()), 0);
  EXPECT_EQ(contents(scene), bytes);
  EXPECT_EQ(mode_of(scene), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(fs::exists(root / "Work" / "Scene.$$$"));
  // A new name is created with the spelling given.
  ASSERT_EQ(dos_replace_file((dos_form(root) + "\\WORK\\FRESH.KVX").c_str(), "x", 1), 0);
  EXPECT_EQ(contents(root / "Work" / "FRESH.KVX"), "x");
  EXPECT_EQ(dos_replace_file((dos_form(root) + "\\WORK\\EMPTY.KVX").c_str(), nullptr, 0), 0);
  EXPECT_EQ(fs::file_size(root / "Work" / "EMPTY.KVX"), 0u);
}

TEST_F(DosFiles, ReplaceFollowsLinksAndTheLinkStays) {
  fs::create_directories(root / "Real");
  std::ofstream(root / "Real" / "target.kvx") << "old";
  fs::create_symlink("../Real/target.kvx", root / "Work" / "Link.KVX");  // relative to the link
  fs::create_symlink(root / "Work" / "Link.KVX", root / "Work" / "Chain.KVX");
  ASSERT_EQ(dos_replace_file((dos_form(root) + "\\WORK\\LINK.KVX").c_str(), "one", 3), 0);
  EXPECT_TRUE(fs::is_symlink(root / "Work" / "Link.KVX"));
  EXPECT_EQ(contents(root / "Real" / "target.kvx"), "one");
  ASSERT_EQ(dos_replace_file((dos_form(root) + "\\WORK\\CHAIN.KVX").c_str(), "two", 3), 0);
  EXPECT_TRUE(fs::is_symlink(root / "Work" / "Chain.KVX"));
  EXPECT_EQ(contents(root / "Real" / "target.kvx"), "two");
  // The temporary file went beside the target, and is gone.
  EXPECT_FALSE(fs::exists(root / "Real" / "target.$$$"));
  EXPECT_FALSE(fs::exists(root / "Work" / "Link.$$$"));
}

TEST_F(DosFiles, ReplaceRefusesWhatCannotBeWrittenAndLeavesIt) {
  const fs::path w = root / "Work";
  std::ofstream(w / "ro.kvx") << "read only";
  fs::permissions(w / "ro.kvx", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink("ro.kvx", w / "ToRo.KVX");
  fs::create_symlink("Loop.KVX", w / "Loop.KVX");
  fs::create_directories(w / "Blocked.$$$");  // where the temporary file must go
  std::ofstream(w / "Blocked.KVX") << "blocked";
  const std::string d = dos_form(root) + "\\WORK\\";
  struct Case {
    std::string dos;
    fs::path keeps;  // a file that must keep its contents
  };
  const Case cases[] = {
      {d + "RO.KVX", w / "ro.kvx"},            // without write permission, for the superuser too
      {d + "TORO.KVX", w / "ro.kvx"},          // a link to it
      {d + "BLOCKED.KVX", w / "Blocked.KVX"},  // the temporary name is a directory
      {d + "SUB", w / "README"},               // a directory
      {d + "SUB\\", w / "README"},             // no file name
      {d + "LOOP.KVX", w / "README"},          // a link to itself
      {"D:\\WORK\\SCENE.KVX", w / "Scene.KVX"},
  };
  for (const Case& c : cases) {
    const std::string before = contents(c.keeps);
    EXPECT_NE(dos_replace_file(c.dos.c_str(), "new", 3), 0) << c.dos;
    EXPECT_EQ(contents(c.keeps), before) << c.dos;
  }
  EXPECT_EQ(mode_of(w / "ro.kvx"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(fs::is_directory(w / "Sub"));
  EXPECT_FALSE(fs::exists(w / "ro.$$$"));
}

// Temporary files and RENDER.BAT are put in place without following what
// the name holds: a link planted at the name, or at the name of the file
// being written beside it, is replaced, never written through.
TEST_F(DosFiles, ReplaceWithoutFollowingNeverWritesThroughAPlantedLink) {
  const fs::path w = root / "Work";
  std::ofstream(root / "victim.txt") << "precious";
  struct Case {
    const char* what;
    const char* name;       // the target, under WORK
    const char* link_at;    // where the link is planted
    int flags;
    const char* temp_name;
  };
  const Case cases[] = {
      {"link at the name", "RENDER.BAT", "RENDER.BAT", DOS_REPLACE_EXECUTABLE, nullptr},
      {"link at the new file's name", "TEXTURES.WRK", "WORK.TMP", DOS_REPLACE_FOLLOW_LINK, "WORK.TMP"},
      {"link at NAME.$$$", "SCENE.POV", "SCENE.$$$", DOS_REPLACE_FOLLOW_LINK, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_symlink(root / "victim.txt", w / c.link_at);
    DOS_REPLACEMENT r;
    FILE* f = dos_replace_begin(r, (dos_form(root) + "\\WORK\\" + c.name).c_str(), c.flags, c.temp_name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fputs("#!/bin/sh\n", f), 1);
    std::fflush(f);
    EXPECT_NE(contents(w / c.name), "#!/bin/sh\n") << "nothing is in place before the commit";
    ASSERT_EQ(dos_replace_commit(r), 0);
    EXPECT_EQ(contents(root / "victim.txt"), "precious");
    EXPECT_EQ(contents(w / c.name), "#!/bin/sh\n");
    EXPECT_FALSE(fs::is_symlink(w / c.name));
    if (std::string(c.link_at) != c.name) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(w / c.link_at)));
    }
  }
  EXPECT_EQ(mode_of(w / "RENDER.BAT"), static_cast<fs::perms>(0755));
  // Nothing of the private names is left behind.
  for (const auto& e : fs::directory_iterator(w)) EXPECT_NE(e.path().filename().string().rfind(".kvx-", 0), 0u);
}

// A disk that fills up: the write is found at the close (where a buffered
// write fails) and the old file stays whole; an abandoned file leaves it too.
TEST_F(DosFiles, ReplaceOnAFullDiskLeavesTheOldFile) {
  const fs::path scene = root / "Work" / "Scene.KVX";
  const std::string before = contents(scene);
  const std::string dos = dos_form(root) + "\\WORK\\SCENE.KVX";
  const std::string big(5000, 'n');
  FileSizeLimit limit;
  ASSERT_NO_FATAL_FAILURE(limit_file_size(limit, 4096));
  DOS_REPLACEMENT r;
  FILE* f = dos_replace_begin(r, dos.c_str(), DOS_REPLACE_FOLLOW_LINK);
  const bool begun = f != nullptr;
  const size_t buffered = begun ? std::fwrite(big.data(), 1, 3000, f) : 0;  // still in the buffer
  if (begun) std::fwrite(big.data(), 1, 3000, f);
  const int committed = begun ? dos_replace_commit(r) : 0;
  const int whole = dos_replace_file(dos.c_str(), big.data(), big.size());
  lift_file_size_limit(limit);
  ASSERT_TRUE(begun);
  EXPECT_EQ(buffered, 3000u);
  EXPECT_NE(committed, 0);
  EXPECT_NE(whole, 0);
  EXPECT_EQ(contents(scene), before);
  EXPECT_FALSE(fs::exists(root / "Work" / "Scene.$$$"));

  f = dos_replace_begin(r, dos.c_str(), DOS_REPLACE_FOLLOW_LINK);
  ASSERT_NE(f, nullptr);
  std::fputs("half", f);
  dos_replace_abandon(r);
  EXPECT_EQ(contents(scene), before);
  EXPECT_FALSE(fs::exists(root / "Work" / "SCENE.$$$"));

  // The checked close of any stream says what became of its writes.
  f = std::fopen((root / "Work" / "notes.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("fits", f);
  EXPECT_EQ(dos_fclose_checked(f, 1), 0);
  f = std::fopen("/dev/full", "w");
  ASSERT_NE(f, nullptr);
  std::fputs("never fits", f);
  EXPECT_NE(dos_fclose_checked(f, 0), 0);
}

TEST_F(DosFiles, FreshFileReplacesAPlantedLinkAndTruncatesNothing) {
  const fs::path w = root / "Work";
  std::ofstream(w / "victim.txt") << "precious";
  std::ofstream(w / "other.txt") << "also precious";
  fs::create_symlink(w / "victim.txt", w / "ZOOM1.TMP");
  fs::create_hard_link(w / "other.txt", w / "zoom2.tmp");  // found without regard to case
  const std::string d = dos_form(root) + "\\WORK\\";
  for (const char* name : {"ZOOM1.TMP", "ZOOM2.TMP", "ZOOM3.TMP"}) {
    FILE* f = dos_create_fresh((d + name).c_str());
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(std::fputs("zoom", f), 1);
    std::rewind(f);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 4, f), 4u);  // open for update
    EXPECT_STREQ(buf, "zoom");
    std::fclose(f);
  }
  EXPECT_FALSE(fs::is_symlink(w / "ZOOM1.TMP"));
  EXPECT_EQ(contents(w / "ZOOM1.TMP"), "zoom");
  EXPECT_EQ(contents(w / "zoom2.tmp"), "zoom");
  EXPECT_EQ(contents(w / "ZOOM3.TMP"), "zoom");
  EXPECT_EQ(contents(w / "victim.txt"), "precious");
  EXPECT_EQ(contents(w / "other.txt"), "also precious");
  EXPECT_EQ(dos_create_fresh((d + "SUB").c_str()), nullptr);  // a directory stays
  EXPECT_TRUE(fs::is_directory(w / "Sub"));
  // Nothing of the working names is left behind.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(w)) entries += e.path().filename().string().rfind(".kvx-", 0) == 0;
  EXPECT_EQ(entries, 0);
}

TEST_F(DosFiles, CurrentDirectoryWithDrive) {
  const std::string d = dos_form(root);
  EXPECT_EQ(dos_chdir((d + "\\work").c_str()), 0);
  EXPECT_EQ(dos_getcwd(), d + "\\Work");
  EXPECT_EQ(dos_getdisk(), 2);
  EXPECT_EQ(dos_chdir("SUB"), 0);
  EXPECT_EQ(dos_getcwd(), d + "\\Work\\Sub");
  EXPECT_NE(dos_chdir("D:\\"), 0);
  EXPECT_NE(dos_chdir((d + "\\NOWHERE").c_str()), 0);
  EXPECT_EQ(dos_getcwd(), d + "\\Work\\Sub");
  EXPECT_EQ(dos_chdir("C:\\"), 0);
  EXPECT_EQ(dos_getcwd(), "C:\\");
}

TEST_F(DosFiles, WildcardListings) {
  const std::string d = dos_form(root);
  auto names = [](const std::vector<DOS_FIND_ENTRY>& entries) {
    std::string s;
    for (const DOS_FIND_ENTRY& e : entries) s += (e.attrib & FA_DIREC ? "[" + e.name + "]" : e.name) + " ";
    return s;
  };
  struct Case {
    std::string pattern;
    int attrib;
    std::string listed;
  };
  const Case cases[] = {
      {d + "\\WORK\\*.KVX", 0, "A1.KVX Scene.KVX other.kvx "},
      {d + "\\work\\*.kvx", 0, "A1.KVX Scene.KVX other.kvx "},
      {d + "\\WORK\\?1.*", 0, "A1.KVX "},
      {d + "\\WORK\\*.*", 0, "A1.KVX README Scene.KVX notes.txt other.kvx "},
      {d + "\\WORK\\*.*", FA_DIREC, "[.] [..] A1.KVX README Scene.KVX [Sub] notes.txt other.kvx "},
      {d + "\\WORK\\README.*", 0, "README "},
      {d + "\\WORK\\S*", FA_DIREC, "Scene.KVX [Sub] "},
      {d + "\\WORK\\*.TXT", 0, "notes.txt "},
      {d + "\\NOWHERE\\*.*", FA_DIREC, ""},
      {"D:\\WORK\\*.*", FA_DIREC, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(names(dos_find_files(c.pattern.c_str(), c.attrib)), c.listed) << c.pattern;
  std::vector<DOS_FIND_ENTRY> one = dos_find_files((d + "\\WORK\\SCENE.KVX").c_str(), 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].size, std::string("Work/Scene.KVX").size());
  // The root has no "." or "..".
  for (const DOS_FIND_ENTRY& e : dos_find_files("C:\\*.*", FA_DIREC)) EXPECT_NE(e.name, "..");
}

TEST(DosServices, FreeMemoryFitsItsField) {
  unsigned long free = dos_free_memory();
  EXPECT_GT(free, 0ul);
  EXPECT_LE(free, 0xFFFFFFFFul);
}

TEST(DosServices, ChildProgramsGetAnArgumentListNoShell) {
  fs::path dir = fs::absolute(fs::path(KVX_SCRATCH_DIR) / "testdirs" / "dos_spawn");
  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_EQ(dos_spawn("/bin/sh", {"-c", "exit 7"}), 7);
  EXPECT_EQ(dos_spawn("C:\\BIN\\SH", {"-c", "exit 5"}), 5);  // a DOS path, found without regard to case
  EXPECT_EQ(dos_spawn("sh", {"-c", "exit 0"}), 0);           // a bare name is looked up in PATH
  EXPECT_EQ(dos_spawn((dir / "missing-program").string(), {}), -1);
  // Arguments reach the child as they are, never through a shell.
  std::string marker = (dir / "ran").string();
  std::string nasty = "$(touch " + marker + "); touch " + marker;
  EXPECT_EQ(dos_spawn("/bin/sh", {"-c", "test \"$1\" = \"$2\"", "sh", nasty, nasty}), 0);
  EXPECT_EQ(dos_spawn("/bin/echo", {nasty, "`touch " + marker + "`"}), 0);
  EXPECT_FALSE(fs::exists(marker));
}

TEST(DosServices, CtrlBreakOnlyCallsTheHandler) {
  static int calls;
  calls = 0;
  setcbrk(1);
  ctrlbrk([]() { return ++calls; });
  raise(SIGINT);
  raise(SIGINT);
  EXPECT_EQ(calls, 2);  // and the test is still running
  signal(SIGINT, SIG_DFL);
}

}  // namespace
