#pragma once
// A DOS view of the host's files: drive C: is the host's root, backslashes
// separate, names are found without regard to case. Also the Ctrl-Break flag,
// free memory and child programs.
#include <cstdio>
#include <string>
#include <vector>

// Ctrl-Break: SIGINT only calls the handler (which sets the program's flag).
void setcbrk(int on);
void ctrlbrk(int (*handler)());

// Path mapping. A path on a drive other than C: has no host form (false).
bool dos_path_to_host(const char* dos_path, std::string& host_path);
// A host path (or an already DOS one) in DOS form: "/a/b" -> "C:\a\b".
std::string host_path_to_dos(const char* path);

FILE* dos_fopen(const char* path, const char* mode);
// Replaces the file at `path` with `size` bytes in one step: they are written
// to a new file beside it (the name with the extension ".$$$"), flushed to
// disk and renamed over the old file, which is never deleted first; then the
// directory is flushed. At every instant the name holds the whole old or the
// whole new contents. A symbolic link is followed: its target is replaced and
// the link stays. The new file keeps the old one's permission bits. Refused,
// with the old file untouched: a name without a file name, a target that is
// not a plain file or cannot be opened for writing, and a file without write
// permission (the DOS read-only attribute), for the superuser too. 0 when done.
// Test hook: KVX_TEST_STOP_AT=before-replace (or after-replace) stops the
// process with SIGSTOP just before (after) the rename.
int dos_replace_file(const char* path, const void* data, size_t size);
// Creates an empty file at `path` for binary update ("w+b") without following
// what the name holds: a symbolic link or a second name of another file there
// is replaced by a new plain file of the program's own, so no other file is
// ever truncated. Null when it cannot be made.
FILE* dos_create_fresh(const char* path);
int dos_remove(const char* path);                  // 0 when done
int dos_rename(const char* from, const char* to);  // 0 when done
int dos_chdir(const char* path);                   // 0 when done
int dos_getdisk();                                 // 0 = A:, 2 = C:
// Current directory as "C:\dir\dir" (no trailing backslash but for the root).
std::string dos_getcwd();
bool dos_file_exists(const char* path);
unsigned long dos_free_memory();                   // bytes, clamped to 32 bits

enum { FA_DIREC = 0x10 };
struct DOS_FIND_ENTRY {
  std::string name;       // as the host spells it
  unsigned char attrib;   // FA_DIREC for directories
  unsigned long size;
};
// Lists a directory by a DOS wildcard pattern ("C:\KVX\WORK\*.KVX").
// Directories are included when attrib has FA_DIREC. Sorted by name.
std::vector<DOS_FIND_ENTRY> dos_find_files(const char* pattern, int attrib);

// Runs a host program with an argument list (no shell), waits, and returns
// its exit code; -1 when it could not be started.
//
// With own_group the program runs in a process group of its own, which
// nothing of it outlives: what is left in the group when the program ends
// is killed. Ctrl-C (SIGINT), SIGTERM or SIGHUP while it runs stop the
// waiting: the group gets SIGTERM and, when it has not ended 2 s later,
// SIGKILL; then -1 is returned for Ctrl-C, and for the other two the program
// ends by that signal as it would have.
int dos_spawn(const std::string& program, const std::vector<std::string>& args, bool own_group = false);
// Ends the process group of a program that dos_spawn runs with own_group, as
// a stop does (nothing when none runs). Safe in a signal handler: the
// watchdog calls it before it ends the program.
void dos_end_child_group();
// The user's command interpreter ($SHELL, else /bin/sh) in the terminal.
int dos_run_shell();

// Makes a file executable by its owner, group and others (mode 755);
// 0 when done.
int dos_set_executable(const char* path);
// The host path of the running program itself; empty when it is unknown.
std::string dos_own_program_path();
