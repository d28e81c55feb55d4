#pragma once
// A DOS view of the host's files: drive C: is the host's root, backslashes
// separate, names are found without regard to case. Also the Ctrl-Break flag,
// free memory and child programs.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Ctrl-Break: SIGINT only calls the handler (which sets the program's flag).
void setcbrk(int on);
void ctrlbrk(int (*handler)());
// A write past the file size limit (ulimit -f) fails (EFBIG) as on a full
// disk, and is reported as such, instead of ending the program with SIGXFSZ.
void dos_ignore_file_size_signal();

// Path mapping. A path on a drive other than C: has no host form (false).
bool dos_path_to_host(const char* dos_path, std::string& host_path);
// A host path (or an already DOS one) in DOS form: "/a/b" -> "C:\a\b".
std::string host_path_to_dos(const char* path);

// Opens a plain file as std::fopen would ("r", "w", "a", with "+", "b" or
// "t"); a directory, FIFO, device or socket of that name is refused at once
// (null), never waited on nor truncated.
FILE* dos_fopen(const char* path, const char* mode);
// Reads the whole plain file at `path` (opened as dos_fopen opens it) into
// `data`, at most `limit` bytes: DOS_READ_OK; DOS_READ_NOT_OPENED when it
// does not open; DOS_READ_TOO_LARGE when it holds more than `limit` (data
// has its first `limit` bytes); DOS_READ_FAILED when a read fails (data has
// what was read before).
enum { DOS_READ_OK, DOS_READ_NOT_OPENED, DOS_READ_TOO_LARGE, DOS_READ_FAILED };
int dos_read_file(const char* path, std::vector<unsigned char>& data, size_t limit = SIZE_MAX);
// Closes a stream that was written: what it buffers is flushed, a write that
// failed on the way is found, the data is synced to disk when `sync` is set,
// and the close itself is checked. The stream is closed in every case; 0 when
// everything written is in the file.
int dos_fclose_checked(FILE* fp, int sync);

// A file written beside its target and put in its place in one step, only
// when it is whole: dos_replace_begin opens the new file, the caller writes
// to `fp`, dos_replace_commit flushes it to disk and renames it over the old
// file, which is never deleted or truncated first; then the directory is
// flushed. At every instant the name holds the whole old or the whole new
// contents. The new file keeps the old one's permission bits.
// Refused, with the old file untouched: a name without a file name, a target
// that is not a plain file or cannot be opened for writing, and a file
// without write permission (the DOS read-only attribute), for the superuser
// too.
// Test hook: KVX_TEST_STOP_AT=before-replace (or after-replace) stops the
// process with SIGSTOP just before (after) the rename.
struct DOS_REPLACEMENT {
  FILE* fp = nullptr;   // the new contents go here
  std::string temp;     // host path of the file being written
  std::string target;   // host path it will replace
};
enum {
  // A symbolic link at the name is followed: its target is replaced and the
  // link stays (the user's own files). Without it the name itself is
  // replaced: whatever it holds is never written through.
  DOS_REPLACE_FOLLOW_LINK = 1,
  // The new file is executable (mode 755).
  DOS_REPLACE_EXECUTABLE = 2,
};
// `temp_name` is the file name of the new file beside the target; without
// it the name with the extension ".$$$" (NAME.$$T beside a NAME.$$$) when
// links are followed, else a fresh private name. A file left at that name by
// a write cut short is removed first (never opened); the new file is made
// with O_EXCL and follows no link. Null when refused or not made.
FILE* dos_replace_begin(DOS_REPLACEMENT& r, const char* path, int flags, const char* temp_name = nullptr);
// 0 when the whole new file is in place; otherwise the new file is removed
// and the old one stays as it was. The stream is closed either way.
int dos_replace_commit(DOS_REPLACEMENT& r);
// Gives the new file up: closed and removed, the old file untouched.
void dos_replace_abandon(DOS_REPLACEMENT& r);
// The same in one call for `size` bytes, links followed; 0 when done.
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

// The host path of the running program itself; empty when it is unknown.
std::string dos_own_program_path();
