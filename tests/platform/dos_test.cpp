// The DOS view of the host's files, and child programs.
#include "platform/dos.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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
