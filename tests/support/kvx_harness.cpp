// Running the real kvx headless in a program directory of its own, and
// golden-file comparison.
#include "kvx_harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/png_file.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A file-system name for a test's directory: long names are cut and keep a
// hash of the whole, so every configured directory stays within 99 characters.
std::string safe_name(const std::string& name) {
  std::string out;
  for (char c : name) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
  if (out.empty() || out[0] == '.') out = "_" + out;
  if (out.size() > 40) {
    char hash[12];
    std::snprintf(hash, sizeof hash, "-%08zx", std::hash<std::string>{}(out) & 0xffffffffu);
    out = out.substr(0, 31) + hash;
  }
  return out;
}

// Every process of a run carries this mark in its environment (children
// inherit it), so that what the run left behind is found and ended even
// after it left the run's process group.
std::string run_mark() {
  static int runs = 0;
  return "KVX_HARNESS_RUN=" + std::to_string(getpid()) + "." + std::to_string(++runs);
}

bool has_mark(pid_t pid, const std::string& mark) {
  const std::string env = read_text_file("/proc/" + std::to_string(pid) + "/environ");
  const std::string entry = mark + '\0';
  return env.compare(0, entry.size(), entry) == 0 || env.find('\0' + entry) != std::string::npos;
}

// Kills every process that carries `mark` until none is left (bounded).
void kill_marked(const std::string& mark) {
  for (int round = 0; round < 50; ++round) {
    int found = 0;
    if (DIR* d = opendir("/proc")) {
      while (struct dirent* e = readdir(d)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 1 || *end != '\0' || pid == getpid() || !has_mark(static_cast<pid_t>(pid), mark)) continue;
        kill(static_cast<pid_t>(pid), SIGKILL);
        ++found;
      }
      closedir(d);
    }
    if (found == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Starts argv with the given environment, directory and output files, in a
// process group of its own and with `mark` (when given) added to its
// environment; its process id, or -1 when it could not be started.
pid_t spawn_program(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& dir,
                    const std::string& out_file, const std::string& err_file, const std::string& mark = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err_file == out_file)
    posix_spawn_file_actions_adddup2(&actions, 1, 2);  // one file, one offset: nothing is overwritten
  else
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  std::vector<std::string> a = args, e = env;
  if (!mark.empty()) e.push_back(mark);
  std::vector<char*> argv, envp;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Runs argv as spawn_program does; waits at most timeout_s seconds (then
// kills it), and ends it at once when `stop` (asked every 50 ms) says so.
// However it ends, nothing of it outlives it: its process group and every
// process that carries its mark are killed. Returns the exit code, 128 +
// signal when it was killed, -1 when it could not be started.
int run_program(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& dir,
                const std::string& out_file, const std::string& err_file, int timeout_s,
                const std::function<bool()>& stop = {}) {
  const std::string mark = run_mark();
  pid_t pid = spawn_program(args, env, dir, out_file, err_file, mark);
  if (pid < 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  auto next_stop_check = std::chrono::steady_clock::now();
  while (true) {
    // Seen ended but not reaped yet: its number stays its group's meanwhile.
    siginfo_t info{};
    const int r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if ((r == 0 && info.si_pid == pid) || (r < 0 && errno != EINTR)) break;
    bool stop_now = false;
    if (stop && std::chrono::steady_clock::now() >= next_stop_check) {
      stop_now = stop();
      next_stop_check = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    }
    if (stop_now || std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  kill_marked(mark);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The environment of this process without any KVX_ variables and without a
// display: a run shows nothing on the developer's screen (nor does the ray
// tracer it starts) unless it asks for a window itself.
std::vector<std::string> clean_environment() {
  std::vector<std::string> env;
  for (char** p = environ; *p; ++p)
    if (std::strncmp(*p, "KVX_", 4) != 0 && std::strncmp(*p, "DISPLAY=", 8) != 0 &&
        std::strncmp(*p, "WAYLAND_DISPLAY=", 16) != 0)
      env.emplace_back(*p);
  return env;
}

std::string with_suffix(const std::string& golden, const std::string& suffix) {
  fs::path p(golden);
  return (p.parent_path() / (p.stem().string() + suffix)).string();
}

bool accepting() {
  const char* a = std::getenv("KVX_ACCEPT_GOLDEN");
  return a && std::strcmp(a, "1") == 0;
}

}  // namespace

std::string make_program_dir(const std::string& name) {
  return make_program_dir_at((fs::path(KVX_SCRATCH_DIR) / "testdirs" / safe_name(name)).string());
}

std::string make_program_dir_at(const std::string& where) {
  fs::path dir(where);
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  std::string log = dir.string() + ".prepare.log";
  int rc = run_program({"/bin/sh", std::string(KVX_SOURCE_DIR) + "/tools/prepare-program-dir.sh", dir.string(),
                        KVX_BINARY_DIR},
                       clean_environment(), "", log, log, 60);
  if (rc != 0) ADD_FAILURE() << "prepare-program-dir.sh failed (" << rc << "): " << read_text_file(log);
  return fs::absolute(dir).string();
}

std::string ini_directory_line(const std::string& key, const std::string& dir) {
  return key + "(\"" + dir + "\")";
}

KvxRun run_kvx(const std::string& program_dir, const std::string& script, const std::vector<std::string>& args,
               int timeout_s) {
  return run_headless(KVX_EXE, program_dir, script, args, timeout_s);
}

namespace {

// The environment and arguments of a headless run in program_dir; writes the
// script and removes an old transcript.
void prepare_headless(const std::string& exe, const std::string& program_dir, const std::string& script,
                      const std::vector<std::string>& args, int timeout_s, std::vector<std::string>& argv,
                      std::vector<std::string>& env) {
  fs::path dir(program_dir);
  std::string script_file = (dir / "test.script").string();
  std::string transcript = (dir / "transcript.txt").string();
  write_text_file(script_file, script);
  std::error_code ec;
  fs::remove(transcript, ec);
  env = clean_environment();
  env.push_back("KVX_SCRIPT=" + script_file);
  env.push_back("KVX_TRANSCRIPT=" + transcript);
  env.push_back("KVX_WATCHDOG=" + std::to_string(timeout_s));
  argv = {exe};
  argv.insert(argv.end(), args.begin(), args.end());
}

KvxRun run_headless_until(const std::string& exe, const std::string& program_dir, const std::string& script,
                          const std::vector<std::string>& args, int timeout_s, const std::string& stop_text) {
  KvxRun run;
  run.program_dir = program_dir;
  fs::path dir(program_dir);
  const std::string transcript = (dir / "transcript.txt").string();
  std::vector<std::string> argv, env;
  prepare_headless(exe, program_dir, script, args, timeout_s, argv, env);
  std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
  std::function<bool()> stop;
  if (!stop_text.empty())
    stop = [&]() {
      if (read_text_file(transcript).find(stop_text) == std::string::npos) return false;
      run.ray_tracer_failed = true;
      return true;
    };
  run.exit_code = run_program(argv, env, program_dir, out, err, timeout_s + 15, stop);
  run.transcript = read_text_file(transcript);
  run.console = read_text_file(out);
  run.errors = read_text_file(err);
  return run;
}

}  // namespace

KvxRun run_headless(const std::string& exe, const std::string& program_dir, const std::string& script,
                    const std::vector<std::string>& args, int timeout_s) {
  return run_headless_until(exe, program_dir, script, args, timeout_s, "");
}

int start_kvx(const std::string& program_dir, const std::string& script, const std::vector<std::string>& args,
              const std::vector<std::string>& extra_env, int timeout_s) {
  fs::path dir(program_dir);
  std::vector<std::string> argv, env;
  prepare_headless(KVX_EXE, program_dir, script, args, timeout_s, argv, env);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  return spawn_program(argv, env, program_dir, (dir / "stdout.txt").string(), (dir / "stderr.txt").string());
}

bool wait_until_stopped(int pid, int timeout_s) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t got = waitpid(pid, &status, WUNTRACED | WNOHANG);
    if (got == pid) return WIFSTOPPED(status);
    if (got < 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void kill_and_reap(int pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool wait_until_ended(int pid, int timeout_s, int* status, const std::function<void()>& meanwhile) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  while (waitpid(pid, status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, status, 0);
      return false;
    }
    if (meanwhile) meanwhile();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

KvxRun run_kvx_rendering(const std::string& program_dir, const std::string& script,
                         const std::vector<std::string>& args, int timeout_s) {
  KvxRun run =
      run_headless_until(KVX_EXE, program_dir, script, args, timeout_s, "Press any key to return to KVX...");
  if (run.ray_tracer_failed)
    ADD_FAILURE() << "the ray tracer failed in " << program_dir << ": "
                  << first_render_error(run.console + "\n" + run.errors);
  return run;
}

std::string first_render_error(const std::string& output) {
  // Lines as POV-Ray meant them: it wraps at 80 columns, between words (the
  // continuation starts with a blank) or inside a long word (a full line).
  std::vector<std::string> lines;
  std::istringstream in(output);
  size_t last_length = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool continues = !lines.empty() && !line.empty() && (line[0] == ' ' || last_length >= 80);
    last_length = line.size();
    if (continues)
      lines.back() += line;
    else
      lines.push_back(line);
  }
  for (const std::string& line : lines) {
    if (line.find("Possible Parse Error") != std::string::npos) continue;  // a warning in POV-Ray's words
    if (line.find("Error") != std::string::npos || line.find("error") != std::string::npos ||
        line.rfind("povbridge: ", 0) == 0)
      return line;
  }
  std::string tail;
  size_t shown = 0;
  for (auto it = lines.rbegin(); it != lines.rend() && shown < 5; ++it) {
    if (it->empty()) continue;
    tail = *it + (tail.empty() ? "" : "\n") + tail;
    ++shown;
  }
  return tail.empty() ? "(no output)" : tail;
}

int run_logged(const std::vector<std::string>& args, const std::string& dir, const std::string& log_file,
               int timeout_s) {
  std::vector<std::string> env = clean_environment();
  return run_program(args, env, dir, log_file, log_file, timeout_s);
}

std::string read_dxf_with_ezdxf(const std::string& host_path, const std::string& options, int* exit_code) {
  const std::string cmd = "/usr/bin/python3 '" KVX_SOURCE_DIR "/tests/render/dxf_reader.py' '" + host_path + "' " +
                          options + " 2>&1";
  std::string text;
  if (exit_code) *exit_code = -1;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return text;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) text += buf;
  const int status = pclose(p);
  if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return text;
}

bool process_running(int pid) {
  const std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
  const size_t name_end = stat.rfind(')');  // the state follows the name in parentheses
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] != 'Z' &&
         stat[name_end + 2] != 'X';
}

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_text_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool compare_golden_png(const std::string& got_png, const std::string& golden_png, std::string* message) {
  std::string error;
  int gw = 0, gh = 0;
  std::vector<unsigned char> got;
  if (!png_read_rgb(got_png, gw, gh, got, &error)) {
    if (message) *message = error;
    return false;
  }
  std::string out = with_suffix(golden_png, ".out.png");
  std::string diff = with_suffix(golden_png, ".diff.png");
  if (accepting()) {
    std::error_code ec;
    fs::create_directories(fs::path(golden_png).parent_path(), ec);
    fs::copy_file(got_png, golden_png, fs::copy_options::overwrite_existing, ec);
    if (message) *message = "accepted " + got_png + " as " + golden_png;
    return !ec;
  }
  std::error_code dir_ec;
  fs::create_directories(fs::path(golden_png).parent_path(), dir_ec);
  int ww = 0, wh = 0;
  std::vector<unsigned char> want;
  if (!png_read_rgb(golden_png, ww, wh, want, &error)) {
    png_write_rgb(out, gw, gh, got);
    if (message)
      *message = "no golden " + golden_png + "; the run wrote " + out +
                 " (look at it, then accept it with KVX_ACCEPT_GOLDEN=1)";
    return false;
  }
  if (gw != ww || gh != wh) {
    png_write_rgb(out, gw, gh, got);
    if (message)
      *message = "size " + std::to_string(gw) + "x" + std::to_string(gh) + " differs from the golden's " +
                 std::to_string(ww) + "x" + std::to_string(wh) + "; got " + out + ", golden " + golden_png;
    return false;
  }
  if (got == want) {
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(diff, ec);
    return true;
  }
  // The difference: changed pixels in red over a dimmed golden.
  std::vector<unsigned char> picture(want.size());
  long changed = 0;
  int first_x = -1, first_y = -1;
  for (size_t i = 0; i < want.size(); i += 3) {
    bool same = want[i] == got[i] && want[i + 1] == got[i + 1] && want[i + 2] == got[i + 2];
    if (same) {
      for (int k = 0; k < 3; ++k) picture[i + k] = static_cast<unsigned char>(want[i + k] / 4);
    } else {
      picture[i] = 255;
      picture[i + 1] = 0;
      picture[i + 2] = 0;
      if (changed++ == 0) {
        first_x = static_cast<int>((i / 3) % static_cast<size_t>(ww));
        first_y = static_cast<int>((i / 3) / static_cast<size_t>(ww));
      }
    }
  }
  png_write_rgb(out, gw, gh, got);
  png_write_rgb(diff, gw, gh, picture);
  if (message)
    *message = std::to_string(changed) + " pixels differ from " + golden_png + " (first at " +
               std::to_string(first_x) + "," + std::to_string(first_y) + "); got " + out + ", difference " + diff +
               " (accept with KVX_ACCEPT_GOLDEN=1 after looking at it)";
  return false;
}

bool compare_golden_file(const std::string& got, const std::string& golden, std::string* message) {
  std::string text = read_text_file(got);
  std::error_code ec;
  if (!fs::exists(got, ec)) {
    if (message) *message = "no output file " + got;
    return false;
  }
  fs::path gp(golden);
  std::string out = (gp.parent_path() / (gp.filename().string() + ".out")).string();
  if (accepting()) {
    fs::create_directories(gp.parent_path(), ec);
    write_text_file(golden, text);
    if (message) *message = "accepted " + got + " as " + golden;
    return true;
  }
  if (!fs::exists(golden, ec)) {
    fs::create_directories(gp.parent_path(), ec);
    write_text_file(out, text);
    if (message) *message = "no golden " + golden + "; the run wrote " + out + " (accept with KVX_ACCEPT_GOLDEN=1)";
    return false;
  }
  std::string want = read_text_file(golden);
  if (text == want) {
    fs::remove(out, ec);
    return true;
  }
  size_t at = 0;
  while (at < text.size() && at < want.size() && text[at] == want[at]) ++at;
  size_t line = 1 + static_cast<size_t>(std::count(want.begin(), want.begin() + static_cast<long>(at), '\n'));
  write_text_file(out, text);
  if (message)
    *message = got + " differs from " + golden + " at byte " + std::to_string(at) + " (line " + std::to_string(line) +
               "); got " + out + " (accept with KVX_ACCEPT_GOLDEN=1 after looking at it)";
  return false;
}
