#pragma once
// Running the real kvx headless, as a user meets it, and comparing what it
// leaves with golden files.
#include <string>
#include <vector>

struct KvxRun {
  int exit_code = -1;
  std::string transcript;   // every console and message-area text, in order
  std::string program_dir;  // where it ran
  std::string console;      // what it wrote to stdout
  std::string errors;       // what it wrote to stderr (host and sanitizer messages)
};

// Exit codes of the headless host (also in platform/host.h).
enum { KVX_EXIT_SCRIPT_EXHAUSTED = 3, KVX_EXIT_WATCHDOG = 4, KVX_EXIT_SCRIPT_ERROR = 5 };

// A fresh program directory of its own (tools/prepare-program-dir.sh) under
// the build tree, named after the test; returns its absolute host path.
std::string make_program_dir(const std::string& name);

// Runs kvx in program_dir with `script` as its input script (written to
// program_dir/test.script), the transcript in program_dir/transcript.txt and
// the given command-line arguments; a watchdog ends it after timeout_s.
// stdin is /dev/null; stdout and stderr go to stdout.txt and stderr.txt
// there. A screenshot `shot NAME.png` lands in program_dir.
KvxRun run_kvx(const std::string& program_dir, const std::string& script,
               const std::vector<std::string>& args = {}, int timeout_s = 60);

// The same for another program of the build (the platform demo).
KvxRun run_headless(const std::string& exe, const std::string& program_dir, const std::string& script,
                    const std::vector<std::string>& args = {}, int timeout_s = 60);

// Starts kvx as run_kvx does, with extra environment entries ("NAME=value"),
// and returns at once with its process id (-1 when it could not be started);
// the caller waits for it (waitpid) and may stop or kill it.
int start_kvx(const std::string& program_dir, const std::string& script, const std::vector<std::string>& args,
              const std::vector<std::string>& extra_env, int timeout_s = 60);

std::string read_text_file(const std::string& path);
void write_text_file(const std::string& path, const std::string& text);

// Goldens are given by path, e.g. KVX_SOURCE_DIR "/tests/shell/golden/x.png".
// Compares a PNG the run wrote with the golden beside the test. On a mismatch
// writes NAME.out.png and NAME.diff.png next to the golden and returns false
// with a message naming both. KVX_ACCEPT_GOLDEN=1 copies the output over the
// golden instead (after a person has looked at it).
bool compare_golden_png(const std::string& got_png, const std::string& golden_png,
                        std::string* message);
// The same for text files (scenes, work files as bytes): NAME.out on mismatch.
bool compare_golden_file(const std::string& got, const std::string& golden,
                         std::string* message);
