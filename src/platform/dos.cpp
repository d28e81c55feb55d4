// The DOS view of the host's files: drive C: is the root, backslashes
// separate, names are found without regard to case component by component;
// a name that does not exist yet keeps the spelling the program gives it.
#include "platform/dos.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <strings.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

int break_checking = 1;
int (*break_handler)() = nullptr;

// The process group of a program run with dos_spawn's own_group while it is
// waited for (0 when none), and the signal that stopped the waiting.
volatile sig_atomic_t child_group = 0;
volatile sig_atomic_t stop_signal = 0;

void on_sigint(int) {
  // Ctrl-C while a child program runs is for the child, as it was in DOS.
  if (child_group != 0) {
    stop_signal = SIGINT;
    return;
  }
  if (break_handler) break_handler();
}

void on_stop_signal(int sig) { stop_signal = sig; }

void sleep_ms(long ms) {
  struct timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

bool group_empty(pid_t group) { return kill(-group, 0) != 0 && errno == ESRCH; }

// SIGTERM to the group of `child` (its leader), then SIGKILL to what is left
// 2 s later; the leader is reaped into *status. Async-signal-safe.
void end_group(pid_t child, int* status) {
  constexpr long GRACE_MS = 2000, POLL_MS = 10;
  kill(-child, SIGTERM);
  bool reaped = false;
  for (long waited = 0; waited < GRACE_MS; waited += POLL_MS) {
    if (!reaped) reaped = waitpid(child, status, WNOHANG) == child;
    if (reaped && group_empty(child)) return;
    sleep_ms(POLL_MS);
  }
  kill(-child, SIGKILL);
  while (!reaped) {
    const pid_t r = waitpid(child, status, 0);
    reaped = r == child || (r < 0 && errno != EINTR);
  }
}

bool same_name(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The entry of `dir` whose name equals `name` without regard to case; the
// exact spelling wins when it exists.
bool find_entry(const std::string& dir, const std::string& name, std::string& found) {
  std::error_code ec;
  fs::path d = dir.empty() ? fs::path(".") : fs::path(dir);
  if (fs::exists(d / name, ec)) {
    found = name;
    return true;
  }
  for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (same_name(entry, name)) {
      found = entry;
      return true;
    }
  }
  return false;
}

bool has_drive(const char* p) { return std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':'; }

// DOS wildcard match without regard to case: * any run, ? one character;
// "*.*" matches every name and "NAME.*" also a name without extension.
bool wild_match(const char* pattern, const char* name) {
  if (std::strcmp(pattern, "*.*") == 0) return true;
  const char* p = pattern;
  const char* n = name;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '?' || (*p && std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (*p == '*') {
      star = p++;
      resume = n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  if (*p == '.' && p[1] == '*' && p[2] == '\0' && !std::strchr(name, '.')) return true;
  return *p == '\0';
}

std::string resolve_program(const std::string& program) {
  if (program.find('/') == std::string::npos && program.find('\\') == std::string::npos && !has_drive(program.c_str()))
    return program;  // looked up in PATH
  std::string host;
  if (!dos_path_to_host(program.c_str(), host)) return std::string();
  std::error_code ec;
  if (fs::exists(host, ec)) return host;
  // A DOS program name with its extension: the host program has none.
  size_t dot = program.find_last_of('.');
  if (dot != std::string::npos && dot > program.find_last_of("\\/:") + 0 &&
      (same_name(program.substr(dot), ".EXE") || same_name(program.substr(dot), ".COM"))) {
    std::string bare;
    if (dos_path_to_host(program.substr(0, dot).c_str(), bare) && fs::exists(bare, ec)) return bare;
  }
  return host;
}

// Test hook: stops the process at a named point when the environment asks.
void test_stop_point(const char* name) {
  const char* want = std::getenv("KVX_TEST_STOP_AT");
  if (want && std::strcmp(want, name) == 0) ::raise(SIGSTOP);
}

// Follows symbolic links at `path` to the name that is none (it may not
// exist yet); false on a loop or an unreadable link.
bool follow_links(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::error_code ec;
    fs::path target = fs::read_symlink(path, ec);
    if (ec) return false;
    if (target.is_relative()) target = fs::path(path).parent_path() / target;
    path = target.string();
  }
  return false;
}

std::string parent_dir(const std::string& path) {
  fs::path dir = fs::path(path).parent_path();
  return dir.empty() ? std::string(".") : dir.string();
}

void sync_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// NAME.$$$ beside the file (NAME.$$T beside a NAME.$$$).
std::string temp_beside(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find('.', name_at);
  std::string stem = path.substr(0, dot == std::string::npos ? path.size() : dot);
  std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  return stem + (ext == ".$$$" ? ".$$T" : ".$$$");
}

// The target of a replacement may be written: a plain file with write
// permission that opens for writing (not truncated here).
bool may_replace(const std::string& target, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return false;
  int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A new file of the program's own in `dir` under a fresh name (mkstemp
// follows nothing); its descriptor, or -1. `name` gets its host path.
int private_file_in(const std::string& dir, std::string& name) {
  std::string pattern = dir + "/.kvx-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd >= 0) name = buf.data();
  return fd;
}

}  // namespace

void setcbrk(int on) { break_checking = on ? 1 : 0; }

void ctrlbrk(int (*handler)()) {
  break_handler = handler;
  struct sigaction sa{};
  sa.sa_handler = on_sigint;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
}

void dos_ignore_file_size_signal() {
  struct sigaction sa{};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGXFSZ, &sa, nullptr);
}

bool dos_path_to_host(const char* dos_path, std::string& host_path) {
  host_path.clear();
  if (!dos_path || !*dos_path) return false;
  const char* p = dos_path;
  if (has_drive(p)) {
    if (std::toupper(static_cast<unsigned char>(p[0])) != 'C') return false;
    p += 2;
  }
  std::string path(p);
  std::replace(path.begin(), path.end(), '\\', '/');
  bool absolute = !path.empty() && path[0] == '/';
  // Resolve each component against what exists.
  std::string built = absolute ? "/" : "";
  bool exists_so_far = true;
  size_t i = absolute ? 1 : 0;
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(i, slash - i);
    i = slash + 1;
    if (part.empty()) continue;
    std::string name = part;
    if (exists_so_far && part != "." && part != "..") {
      std::string found;
      if (find_entry(built, part, found))
        name = found;
      else
        exists_so_far = false;
    }
    if (!built.empty() && built.back() != '/') built += '/';
    built += name;
  }
  if (built.empty()) built = absolute ? "/" : ".";
  host_path = built;
  return true;
}

std::string host_path_to_dos(const char* path) {
  if (!path) return std::string();
  std::string s(path);
  if (has_drive(path)) {
    std::replace(s.begin(), s.end(), '/', '\\');
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
  }
  std::replace(s.begin(), s.end(), '/', '\\');
  if (!s.empty() && s[0] == '\\') return "C:" + s;
  return s;
}

FILE* dos_fopen(const char* path, const char* mode) {
  std::string host;
  if (!mode || !dos_path_to_host(path, host)) return nullptr;
  const bool update = std::strchr(mode, '+') != nullptr;
  int flags = O_CLOEXEC | O_NONBLOCK;
  bool truncate = false;
  switch (mode[0]) {
    case 'r': flags |= update ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT; truncate = true; break;
    case 'a': flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return nullptr;
  }
  // Only a plain file is opened: the open does not wait (a FIFO without its
  // other end, a device), and whatever else the name holds is refused before
  // it is truncated or read.
  int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st{};
  const int plain_flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || plain_flags < 0 ||
      ::fcntl(fd, F_SETFL, plain_flags & ~O_NONBLOCK) != 0 || (truncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return nullptr;
  }
  FILE* fp = ::fdopen(fd, mode);
  if (!fp) ::close(fd);
  return fp;
}

int dos_read_file(const char* path, std::vector<unsigned char>& data, size_t limit) {
  data.clear();
  FILE* fp = dos_fopen(path, "rb");
  if (!fp) return DOS_READ_NOT_OPENED;
  unsigned char chunk[65536];
  int result = DOS_READ_OK;
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0) {
    if (n > limit - data.size()) {
      data.insert(data.end(), chunk, chunk + (limit - data.size()));
      result = DOS_READ_TOO_LARGE;
      break;
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  if (result == DOS_READ_OK && std::ferror(fp)) result = DOS_READ_FAILED;
  std::fclose(fp);
  return result;
}

int dos_fclose_checked(FILE* fp, int sync) {
  if (!fp) return -1;
  bool ok = std::fflush(fp) == 0 && std::ferror(fp) == 0;
  if (ok && sync) ok = ::fsync(fileno(fp)) == 0;
  ok = std::fclose(fp) == 0 && ok;
  return ok ? 0 : -1;
}

FILE* dos_replace_begin(DOS_REPLACEMENT& r, const char* path, int flags, const char* temp_name) {
  r = DOS_REPLACEMENT{};
  if (!path || !*path) return nullptr;
  const char last = path[std::strlen(path) - 1];
  if (last == '\\' || last == '/' || last == ':') return nullptr;  // no file name
  std::string target;
  if (!dos_path_to_host(path, target)) return nullptr;
  const bool follow = (flags & DOS_REPLACE_FOLLOW_LINK) != 0;
  if (follow && !follow_links(target)) return nullptr;
  struct stat old{};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  // Without following, a link at the name is replaced as it is.
  const bool keeps_old = exists && !S_ISLNK(old.st_mode);
  if (keeps_old && !may_replace(target, old)) return nullptr;

  int fd = -1;
  std::string temp;
  if (temp_name || follow) {
    temp = temp_name ? parent_dir(target) + "/" + temp_name : temp_beside(target);
    // A temporary file left by a write that was cut short goes; anything
    // else of that name (a directory) stops the write.
    struct stat st{};
    if (::lstat(temp.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(temp.c_str());
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } else {
    fd = private_file_in(parent_dir(target), temp);
  }
  if (fd < 0) return nullptr;
  bool ok = true;
  if (flags & DOS_REPLACE_EXECUTABLE) {
    ok = ::fchmod(fd, 0755) == 0;
  } else if (keeps_old) {
    // The owner where the system allows it, then the old permission bits.
    [[maybe_unused]] int owned = ::fchown(fd, old.st_uid, old.st_gid);
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  }
  FILE* fp = ok ? ::fdopen(fd, "w+b") : nullptr;
  if (!fp) {
    ::close(fd);
    ::unlink(temp.c_str());
    return nullptr;
  }
  r.fp = fp;
  r.temp = temp;
  r.target = target;
  return fp;
}

void dos_replace_abandon(DOS_REPLACEMENT& r) {
  if (r.fp) std::fclose(r.fp);
  if (!r.temp.empty()) ::unlink(r.temp.c_str());
  r = DOS_REPLACEMENT{};
}

int dos_replace_commit(DOS_REPLACEMENT& r) {
  if (!r.fp) return -1;
  FILE* fp = r.fp;
  r.fp = nullptr;
  if (dos_fclose_checked(fp, 1) != 0) {
    dos_replace_abandon(r);
    return -1;
  }
  test_stop_point("before-replace");
  if (::rename(r.temp.c_str(), r.target.c_str()) != 0) {
    dos_replace_abandon(r);
    return -1;
  }
  test_stop_point("after-replace");
  sync_directory(parent_dir(r.target));
  r = DOS_REPLACEMENT{};
  return 0;
}

int dos_replace_file(const char* path, const void* data, size_t size) {
  DOS_REPLACEMENT r;
  FILE* fp = dos_replace_begin(r, path, DOS_REPLACE_FOLLOW_LINK);
  if (!fp) return -1;
  if (size > 0 && std::fwrite(data, 1, size, fp) != size) {
    dos_replace_abandon(r);
    return -1;
  }
  return dos_replace_commit(r);
}

FILE* dos_create_fresh(const char* path) {
  std::string host;
  if (!dos_path_to_host(path, host)) return nullptr;
  // Made under a name of its own, then renamed over whatever the name holds:
  // a link there is replaced, never followed.
  std::string name;
  int fd = private_file_in(parent_dir(host), name);
  if (fd < 0) return nullptr;
  if (::rename(name.c_str(), host.c_str()) != 0) {
    ::unlink(name.c_str());
    ::close(fd);
    return nullptr;
  }
  FILE* fp = ::fdopen(fd, "w+b");
  if (!fp) ::close(fd);
  return fp;
}

int dos_remove(const char* path) {
  std::string host;
  if (!dos_path_to_host(path, host)) return -1;
  std::error_code ec;
  if (fs::is_directory(host, ec)) return -1;
  return ::unlink(host.c_str()) == 0 ? 0 : -1;
}

int dos_rename(const char* from, const char* to) {
  std::string a, b;
  if (!dos_path_to_host(from, a) || !dos_path_to_host(to, b)) return -1;
  std::error_code ec;
  if (!fs::exists(a, ec)) return -1;
  // As under DOS, an existing name is not replaced (unless it is the same
  // file under another case).
  if (fs::exists(b, ec) && !fs::equivalent(a, b, ec)) return -1;
  return std::rename(a.c_str(), b.c_str()) == 0 ? 0 : -1;
}

int dos_chdir(const char* path) {
  std::string host;
  if (!dos_path_to_host(path, host)) return -1;
  return ::chdir(host.c_str()) == 0 ? 0 : -1;
}

int dos_getdisk() { return 2; }

std::string dos_getcwd() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) return "C:\\";
  return host_path_to_dos(cwd.string().c_str());
}

bool dos_file_exists(const char* path) {
  std::string host;
  if (!dos_path_to_host(path, host)) return false;
  std::error_code ec;
  return fs::exists(host, ec);
}

unsigned long dos_free_memory() {
  struct sysinfo info{};
  if (sysinfo(&info) != 0) return 0;
  unsigned long long bytes = static_cast<unsigned long long>(info.freeram) * info.mem_unit;
  return static_cast<unsigned long>(std::min<unsigned long long>(bytes, 0xFFFFFFFFull));
}

std::vector<DOS_FIND_ENTRY> dos_find_files(const char* pattern, int attrib) {
  std::vector<DOS_FIND_ENTRY> result;
  if (!pattern || !*pattern) return result;
  std::string pat(pattern);
  size_t cut = pat.find_last_of("\\/");
  std::string dir, mask;
  if (cut == std::string::npos) {
    if (has_drive(pattern)) {
      dir = pat.substr(0, 2);
      mask = pat.substr(2);
    } else {
      mask = pat;
    }
  } else {
    dir = pat.substr(0, cut + 1);
    mask = pat.substr(cut + 1);
  }
  if (mask.empty()) return result;
  std::string host;
  if (!dos_path_to_host(dir.empty() ? "." : dir.c_str(), host)) return result;
  std::error_code ec;
  if (!fs::is_directory(host, ec)) return result;
  bool want_dirs = (attrib & FA_DIREC) != 0;
  bool root = fs::weakly_canonical(host, ec) == fs::path("/");
  if (want_dirs && !root) {
    for (const char* dot : {".", ".."})
      if (wild_match(mask.c_str(), dot)) result.push_back({dot, FA_DIREC, 0});
  }
  std::vector<DOS_FIND_ENTRY> found;
  for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!wild_match(mask.c_str(), name.c_str())) continue;
    std::error_code e2;
    bool is_dir = it->is_directory(e2);
    if (is_dir && !want_dirs) continue;
    unsigned long size = 0;
    if (!is_dir) {
      uintmax_t s = it->file_size(e2);
      size = e2 ? 0 : static_cast<unsigned long>(std::min<uintmax_t>(s, 0xFFFFFFFFu));
    }
    found.push_back({name, static_cast<unsigned char>(is_dir ? FA_DIREC : 0), size});
  }
  std::sort(found.begin(), found.end(),
            [](const DOS_FIND_ENTRY& a, const DOS_FIND_ENTRY& b) { return a.name < b.name; });
  result.insert(result.end(), found.begin(), found.end());
  return result;
}

int dos_spawn(const std::string& program, const std::vector<std::string>& args, bool own_group) {
  std::string exe = resolve_program(program);
  if (exe.empty()) return -1;
  std::vector<std::string> storage;
  storage.push_back(exe);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  // The child gets the default SIGINT and SIGALRM behaviour.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGALRM);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  short flags = POSIX_SPAWN_SETSIGDEF;
  struct sigaction old_ttou{}, old_term{}, old_hup{};
  if (own_group) {
    // A group of its own is not the terminal's foreground: with SIGTTOU
    // ignored (which the child inherits) it may still write there.
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &old_ttou);
    stop_signal = 0;
    struct sigaction stop{};
    stop.sa_handler = on_stop_signal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, &old_term);
    sigaction(SIGHUP, &stop, &old_hup);
  }
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = 0;
  bool path_search = exe.find('/') == std::string::npos;
  int rc = path_search ? posix_spawnp(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ)
                       : posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (own_group) sigaction(SIGTTOU, &old_ttou, nullptr);
  int status = 0;
  bool waited = rc == 0;
  if (rc == 0 && !own_group) {
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
  } else if (rc == 0) {
    child_group = pid;
    while (true) {
      // Seen ended but not yet reaped, so that its number can't be reused
      // while what it left in its group is killed.
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
        kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      if (stop_signal != 0) {
        end_group(pid, &status);
        break;
      }
      sleep_ms(20);
    }
    child_group = 0;
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGHUP, &old_hup, nullptr);
    const int stopped_by = stop_signal;
    stop_signal = 0;
    if (stopped_by == SIGTERM || stopped_by == SIGHUP) raise(stopped_by);
    if (stopped_by != 0) return -1;
  }
  if (!waited) return -1;
  if (WIFEXITED(status)) {
    // posix_spawn reports a program that could not be run as exit code 127.
    return WEXITSTATUS(status);
  }
  return -1;
}

void dos_end_child_group() {
  const pid_t group = static_cast<pid_t>(child_group);
  if (group == 0) return;
  child_group = 0;
  int status = 0;
  end_group(group, &status);
}

int dos_run_shell() {
  const char* shell = std::getenv("SHELL");
  std::string program = shell && *shell ? shell : "/bin/sh";
  return dos_spawn(program, {});
}

std::string dos_own_program_path() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}
