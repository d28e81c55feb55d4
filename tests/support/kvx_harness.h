#pragma once
// Running the real kvx headless, as a user meets it, and comparing what it
// leaves with golden files.
#include <functional>
#include <string>
#include <vector>

struct KvxRun {
  int exit_code = -1;
  std::string transcript;   // every console and message-area text, in order
  std::string program_dir;  // where it ran
  std::string console;      // what it wrote to stdout
  std::string errors;       // what it wrote to stderr (host and sanitizer messages)
  bool ray_tracer_failed = false;  // run_kvx_rendering ended it at the ray tracer's failure
};

// Exit codes of the headless host (also in platform/host.h).
enum { KVX_EXIT_SCRIPT_EXHAUSTED = 3, KVX_EXIT_WATCHDOG = 4, KVX_EXIT_SCRIPT_ERROR = 5 };

// A fresh program directory of its own (tools/prepare-program-dir.sh) under
// the build tree, named after the test; returns its absolute host path.
std::string make_program_dir(const std::string& name);
// The same at an absolute directory of the caller's choice (any characters
// but a double quote); it is emptied first.
std::string make_program_dir_at(const std::string& dir);
// A KVX.INI line naming a directory, quoted as the prepared KVX.INI is:
// KEY("DIR"), so that blanks, commas and parentheses in DIR stay.
std::string ini_directory_line(const std::string& key, const std::string& dir);

// Every program these functions start gets this process's environment
// without its KVX_ variables and without DISPLAY and WAYLAND_DISPLAY (no
// window on the developer's screen, neither kvx's nor the ray tracer's); a
// run that wants a window asks for it through start_kvx's extra_env. Each
// runs in a process group of its own, and however a run ends (by itself, its
// watchdog or a kill) nothing it started outlives it: its group and every
// process that inherited its environment are killed.

// Runs kvx in program_dir with `script` as its input script (written to
// program_dir/test.script), the transcript in program_dir/transcript.txt and
// the given command-line arguments; a watchdog ends it after timeout_s.
// stdin is /dev/null; stdout and stderr go to stdout.txt and stderr.txt
// there. A screenshot `shot NAME.png` lands in program_dir.
KvxRun run_kvx(const std::string& program_dir, const std::string& script,
               const std::vector<std::string>& args = {}, int timeout_s = 60);

// The same for a script that renders through RENDER and expects the ray
// tracer to succeed. When it fails (the program then waits at "Press any key
// to return to KVX..."), the run is ended at once, ray_tracer_failed is set
// and the test fails naming the ray tracer's first error line.
KvxRun run_kvx_rendering(const std::string& program_dir, const std::string& script,
                         const std::vector<std::string>& args = {}, int timeout_s = 60);

// The first line of a ray tracer's output that reports an error (POV-Ray's
// "Parse Error: ...", "Fatal error ...", the bridge's "povbridge: ..."), with
// the lines POV-Ray wraps joined again; else the output's last lines.
std::string first_render_error(const std::string& output);

// Runs args (args[0] a path) in dir with this process's environment but its
// KVX_ variables, stdin /dev/null, stdout and stderr both into log_file; kills
// it after timeout_s. The exit code, 128 + signal when killed, -1 when it could
// not be started.
int run_logged(const std::vector<std::string>& args, const std::string& dir, const std::string& log_file,
               int timeout_s);

// The same for another program of the build (the platform demo).
KvxRun run_headless(const std::string& exe, const std::string& program_dir, const std::string& script,
                    const std::vector<std::string>& args = {}, int timeout_s = 60);

// Starts kvx as run_kvx does, with extra environment entries ("NAME=value"),
// and returns at once with its process id (-1 when it could not be started);
// the caller waits for it (waitpid) and may stop or kill it (its process
// group has the same number).
int start_kvx(const std::string& program_dir, const std::string& script, const std::vector<std::string>& args,
              const std::vector<std::string>& extra_env, int timeout_s = 60);

// Waits until a process started by start_kvx stops (a KVX_TEST_STOP_AT point
// raises SIGSTOP) or ends; true when it stopped within timeout_s.
bool wait_until_stopped(int pid, int timeout_s);
// Kills it (kill -9) and collects it.
void kill_and_reap(int pid);
// Waits until a process started by start_kvx ends, running `meanwhile` (when
// given) every 20 ms while it runs; *status gets its wait status. False when
// it had not ended within timeout_s: its process group is killed then.
bool wait_until_ended(int pid, int timeout_s, int* status, const std::function<void()>& meanwhile = {});

// What tests/render/dxf_reader.py (the independent DXF reader, ezdxf) prints
// of the file at host_path, its error output included; *exit_code gets the
// reader's exit code (-1 when it did not end normally).
std::string read_dxf_with_ezdxf(const std::string& host_path, const std::string& options = "",
                                int* exit_code = nullptr);

// A process with this id exists and has not ended (a zombie has ended).
bool process_running(int pid);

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
