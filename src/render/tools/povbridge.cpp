// povbridge: stands between KVX and the installed POV-Ray 3.7.
//
//   povbridge OPTIONFILE
//
// KVX writes its option file (.CML) for a POV-Ray of the 2.x series, with
// DOS paths. This program reads it, translates every switch to its 3.7 form
// (or drops the ones 3.7 has no use for), turns the paths into host paths,
// switches the display off when there is nothing to show it on, runs
// `povray` with an argument list (never through a shell) and ends with its
// exit code. Switches it does not know pass through unchanged; POV-Ray's own
// I/O and shell-out restrictions stay in force.
//
// The image size and the partial window are handed over in a form 3.7
// renders (it hangs on a start after an end and refuses a size of 0, a
// start or end of 0 and an end beyond the picture), and so is the antialias
// threshold (3.7 takes "+A" with a value below 1 only). Told to stop
// (SIGTERM, SIGINT, SIGHUP), it passes the signal on to POV-Ray and kills
// it when it has not ended a while later.
//
// This is a program of its own and talks to the host directly.
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One component looked up without regard to case (as DOS names are).
std::string find_component(const std::string& dir, const std::string& name) {
  std::string base = dir.empty() ? "." : dir;
  if (exists(base + "/" + name)) return name;
  DIR* d = opendir(base.c_str());
  if (d == nullptr) return name;
  std::string found = name;
  while (struct dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

// "C:\a\b" or "a\b" or "/a/b" -> a host path, each component matched
// without regard to case against what exists. Other drives stay as given.
std::string to_host_path(std::string p) {
  bool absolute = false;
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(p[0])) != 'C') return p;
    p.erase(0, 2);
    absolute = true;
  }
  for (char& c : p)
    if (c == '\\') c = '/';
  if (!p.empty() && p[0] == '/') absolute = true;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    if (slash == std::string::npos) slash = p.size();
    if (slash > start) parts.push_back(p.substr(start, slash - start));
    start = slash + 1;
  }
  std::string dir = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string lookup = dir.empty() ? "." : dir;
    std::string comp = (parts[i] == "." || parts[i] == "..") ? parts[i] : find_component(lookup, parts[i]);
    if (dir.empty() || dir == "/")
      dir += comp;
    else
      dir += "/" + comp;
  }
  if (dir.empty()) dir = absolute ? "/" : ".";
  return dir;
}

std::string absolute_path(const std::string& p) {
  if (!p.empty() && p[0] == '/') return p;
  char buf[4096];
  if (getcwd(buf, sizeof buf) == nullptr) return p;
  return std::string(buf) + "/" + p;
}

std::string directory_of(const std::string& p) {
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

bool starts_with_ci(const std::string& s, const char* prefix) {
  return strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

bool display_available() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

// One of the size and window switches: +W +H +SR +SC +ER +EC (+S and +E
// are the old forms of +SR and +ER). POV-Ray takes the last of each.
enum { SW_WIDTH, SW_HEIGHT, SW_START_ROW, SW_START_COLUMN, SW_END_ROW, SW_END_COLUMN, SW_COUNT };

struct SIZE_SWITCH {
  bool given = false;
  double value = 0.0;
  size_t slot = 0;  // its place among the switches passed on
};

struct BRIDGE_STATE {
  std::vector<std::string> lib_dirs;   // host form
  std::string input;                   // as written
  std::string output;                  // host form, empty when none
  char format = 0;                     // 3.7 format letter, 0 none asked
  bool output_off = false;
  int display = -1;                    // -1 not said, 0 off, 1 on
  std::vector<std::string> passed;     // switches passed through
  SIZE_SWITCH size[SW_COUNT];
};

// The whole text as a number; false when it is not one.
bool read_number(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end != nullptr && *end == '\0' && value == value;
}

// Which size or window switch `rest` (a switch without its sign) is, with
// its value; -1 when it is none.
int size_switch(const std::string& rest, double& value) {
  const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
  const char k2 = rest.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(rest[1]))) : 0;
  int which = -1;
  size_t at = 1;
  if (k == 'W') which = SW_WIDTH;
  if (k == 'H') which = SW_HEIGHT;
  if (k == 'S') which = k2 == 'C' ? SW_START_COLUMN : SW_START_ROW;
  if (k == 'E') which = k2 == 'C' ? SW_END_COLUMN : SW_END_ROW;
  if ((k == 'S' || k == 'E') && (k2 == 'R' || k2 == 'C')) at = 2;
  if (which < 0 || !read_number(rest.substr(at), value)) return -1;
  return which;
}

void take_size_switch(BRIDGE_STATE& s, int which, double value) {
  SIZE_SWITCH& sw = s.size[which];
  if (!sw.given) {
    sw.slot = s.passed.size();
    s.passed.emplace_back();  // filled in once every switch is read
  }
  sw.given = true;
  sw.value = value;
}

// A size as a whole number of at least 1 pixel.
long pixels_of(double value) {
  if (!(value >= 1.0)) return 1;
  return value >= 1e9 ? 1000000000L : static_cast<long>(value);
}

// A start or end row or column (from 1) held to the picture of `size`
// pixels. A value strictly between 0 and 1 is a part of the picture, as
// POV-Ray reads it; other values are pixel numbers.
long window_pixel(double value, long size, bool end) {
  long p;
  if (value > 0.0 && value < 1.0)
    p = static_cast<long>(static_cast<double>(size) * value) + (end ? 0 : 1);
  else
    p = value >= static_cast<double>(size) ? size : static_cast<long>(value);
  return p < 1 ? 1 : p > size ? size : p;
}

// The window of one axis, ordered: the two values given become its first
// and last pixel whichever way round they came.
void order_window(BRIDGE_STATE& s, int start, int end, long size, long& first, long& last) {
  first = s.size[start].given ? window_pixel(s.size[start].value, size, false) : 1;
  last = s.size[end].given ? window_pixel(s.size[end].value, size, true) : size;
  if (first > last) std::swap(first, last);
}

// 3.7 numbers starts from 1 and reads a value below 1 as a part of the
// picture; an end of 1 would be all of it, so the first pixel alone is
// asked as the part that ends inside it.
std::string window_end_text(long last, long size) {
  if (last >= 2 || size == 1) return std::to_string(last);
  char text[64];
  std::snprintf(text, sizeof text, "%.12f", 1.5 / static_cast<double>(size));
  return text;
}

// The size and window switches in the places they were given, in 3.7's form.
void fill_size_switches(BRIDGE_STATE& s) {
  static const char* const names[SW_COUNT] = {"+W", "+H", "+SR", "+SC", "+ER", "+EC"};
  long width = s.size[SW_WIDTH].given ? pixels_of(s.size[SW_WIDTH].value) : 0;
  long height = s.size[SW_HEIGHT].given ? pixels_of(s.size[SW_HEIGHT].value) : 0;
  long pixel[SW_COUNT] = {width, height, 0, 0, 0, 0};
  // Without the size the window can't be held to the picture: POV-Ray's
  // defaults then decide, and the window passes as it came.
  const bool sized = width > 0 && height > 0;
  if (sized) {
    order_window(s, SW_START_ROW, SW_END_ROW, height, pixel[SW_START_ROW], pixel[SW_END_ROW]);
    order_window(s, SW_START_COLUMN, SW_END_COLUMN, width, pixel[SW_START_COLUMN], pixel[SW_END_COLUMN]);
  }
  for (int i = 0; i < SW_COUNT; ++i) {
    const SIZE_SWITCH& sw = s.size[i];
    if (!sw.given) continue;
    std::string value;
    if (i == SW_WIDTH || i == SW_HEIGHT || sized) {
      const long size = i == SW_END_ROW ? height : width;
      value = (i == SW_END_ROW || i == SW_END_COLUMN) ? window_end_text(pixel[i], size) : std::to_string(pixel[i]);
    } else {
      char number[64];
      std::snprintf(number, sizeof number, "%g", sw.value);
      value = number;
    }
    s.passed[sw.slot] = names[i] + value;
  }
}

// Translates one switch of the option file.
void take_switch(BRIDGE_STATE& s, const std::string& t) {
  if (t.size() < 2 || (t[0] != '+' && t[0] != '-')) {
    s.passed.push_back(t);  // an INI-style setting, passed through
    return;
  }
  char sign = t[0];
  std::string rest = t.substr(1);
  char key = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
  if (key == 'L' && sign == '+') {
    s.lib_dirs.push_back(to_host_path(rest.substr(1)));
    return;
  }
  if (key == 'I' && sign == '+') {
    s.input = rest.substr(1);
    return;
  }
  if (key == 'O' && sign == '+') {
    s.output = to_host_path(rest.substr(1));
    return;
  }
  if (key == 'O' && sign == '-') {
    s.output_off = true;
    return;
  }
  if (key == 'F') {
    if (sign == '-') {
      s.output_off = true;
      return;
    }
    char f = rest.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(rest[1]))) : 0;
    switch (f) {
      case 0: s.format = 'N'; break;          // the ray tracer's own default
      case 'T': s.format = 'T'; break;        // Targa 24
      case 'C': s.format = 'C'; break;
      case 'R': case 'D': s.format = 'P'; break;  // raw and dump: nearest plain format
      default: s.format = f; break;           // 3.7 letters pass
    }
    return;
  }
  if (key == 'D') {
    // "+D", "+D0h", "+DCh", "-D": the display card and palette mean nothing here.
    s.display = sign == '+' ? 1 : 0;
    return;
  }
  if (key == 'B' && (rest.size() == 1 || std::isdigit(static_cast<unsigned char>(rest[1])))) return;
  double value = 0.0;
  if (sign == '+') {
    const int which = size_switch(rest, value);
    if (which >= 0) {
      take_size_switch(s, which, value);
      return;
    }
  }
  if (key == 'A' && sign == '+' && read_number(rest.substr(1), value)) {
    // 3.7 reads "+A" with a value of 1 or more as no switch at all; the
    // setting takes any value and holds it to 3.7's range (0 to 1).
    s.passed.push_back("+A");
    s.passed.push_back("Antialias_Threshold=" + rest.substr(1));
    return;
  }
  if (starts_with_ci(rest, "MS")) return;  // symbol table size: gone
  s.passed.push_back(t);
}

std::string find_scene(const BRIDGE_STATE& s) {
  std::string in = to_host_path(s.input);
  if (exists(in)) return absolute_path(in);
  if (!s.input.empty() && s.input[0] != '/' && s.input.find(':') == std::string::npos) {
    for (const std::string& dir : s.lib_dirs) {
      std::string p = to_host_path(dir + "/" + s.input);
      if (exists(p)) return absolute_path(p);
    }
  }
  return absolute_path(in);
}

// A path as POV-Ray's option parser takes it: in double quotes, so that
// blanks and other characters stay part of it. A path with a double quote
// of its own is given relative to run_dir when it lies there; else "".
std::string pov_path(const std::string& path, const std::string& run_dir) {
  if (path.find('"') == std::string::npos) return "\"" + path + "\"";
  if (directory_of(path) == run_dir) {
    std::string base = path.substr(path.rfind('/') + 1);
    if (base.find('"') == std::string::npos) return "\"" + base + "\"";
  }
  return "";
}

volatile sig_atomic_t stop_signal = 0;

void on_stop_signal(int sig) { stop_signal = sig; }

// SIGTERM, SIGINT and SIGHUP are noted (those not ignored: under nohup a
// hang-up stays without effect) and passed on to POV-Ray.
void catch_stop_signals() {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old{};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

void sleep_ms(long ms) {
  struct timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// Waits for POV-Ray. Told to stop, it passes the signal on; what has not
// ended 2 s later is killed. false when POV-Ray can't be waited for.
bool wait_for_ray_tracer(pid_t pid, int& status) {
  constexpr long STOP_GRACE_MS = 2000, POLL_MS = 20;
  long stopping_ms = -1;  // since the stop was passed on
  while (true) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    if (stop_signal != 0 && stopping_ms < 0) {
      kill(pid, stop_signal);
      stopping_ms = 0;
    }
    if (stopping_ms >= STOP_GRACE_MS) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
      return true;
    }
    sleep_ms(POLL_MS);
    if (stopping_ms >= 0) stopping_ms += POLL_MS;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: povbridge OPTIONFILE\n");
    return 2;
  }
  std::string option_path = to_host_path(argv[1]);
  FILE* f = std::fopen(option_path.c_str(), "r");
  if (f == nullptr) {
    std::fprintf(stderr, "povbridge: can't open option file %s\n", option_path.c_str());
    return 2;
  }
  BRIDGE_STATE s;
  char line[4096];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    // The path switches take their whole line (a path may hold blanks);
    // the output line ends in its format switch.
    if (starts_with_ci(l, "+L") || starts_with_ci(l, "+I")) {
      take_switch(s, l);
      continue;
    }
    if (starts_with_ci(l, "+O")) {
      size_t fmt = l.rfind(" +F");
      if (fmt == std::string::npos) fmt = l.rfind(" +f");
      take_switch(s, l.substr(0, fmt));
      l = fmt == std::string::npos ? std::string() : l.substr(fmt);
    }
    size_t i = 0;
    while (i < l.size()) {
      while (i < l.size() && std::isspace(static_cast<unsigned char>(l[i]))) ++i;
      size_t j = i;
      while (j < l.size() && !std::isspace(static_cast<unsigned char>(l[j]))) ++j;
      if (j > i) take_switch(s, l.substr(i, j - i));
      i = j;
    }
  }
  std::fclose(f);
  fill_size_switches(s);

  if (s.input.empty()) {
    std::fprintf(stderr, "povbridge: the option file names no scene (+I)\n");
    return 2;
  }
  std::string run_dir;
  std::string out;
  if (!s.output_off && !s.output.empty()) {
    out = absolute_path(s.output);
    // POV-Ray may write in its current directory: run it where the image goes.
    run_dir = directory_of(out);
  }
  std::vector<std::string> args;
  args.push_back("povray");
  bool bad_path = false;
  auto add_path = [&](const char* sw, const std::string& path) {
    std::string p = pov_path(path, run_dir);
    if (p.empty()) {
      std::fprintf(stderr, "povbridge: POV-Ray can't take the path %s\n", path.c_str());
      bad_path = true;
    }
    args.push_back(sw + p);
  };
  for (const std::string& dir : s.lib_dirs) add_path("+L", absolute_path(dir));
  add_path("+I", find_scene(s));
  if (out.empty()) {
    args.push_back("-F");
  } else {
    add_path("+O", out);
    args.push_back(std::string("+F") + (s.format != 0 ? s.format : 'N'));
  }
  if (bad_path) return 2;
  bool show = s.display == 1 && display_available();
  args.push_back(show ? "+D" : "-D");
  for (const std::string& p : s.passed) {
    // Without a display there is nothing to pause on.
    if (!show && (p == "+P" || p == "+p")) continue;
    args.push_back(p);
  }

  // POV-Ray adds its format's extension to a name that lacks it (K.TGA
  // becomes K.TGA.tga); the image is moved to the asked name afterwards.
  // What lies under POV-Ray's name now is an older picture: gone, unless the
  // render continues (+C), which reads the picture so far from that name.
  const char* ext = s.format == 'P' ? ".ppm" : (s.format == 'T' || s.format == 'C') ? ".tga" : ".png";
  const size_t ext_len = std::strlen(ext);
  const bool has_ext = out.size() > ext_len && out.compare(out.size() - ext_len, ext_len, ext) == 0;
  const std::string written = out.empty() || has_ext ? std::string() : out + ext;
  if (!written.empty()) {
    bool resume = false;
    for (const std::string& p : s.passed) resume = resume || p == "+C" || p == "+c";
    if (resume && exists(out))
      std::rename(out.c_str(), written.c_str());
    else if (exists(written))
      std::remove(written.c_str());
  }

  if (!run_dir.empty() && is_dir(run_dir) && chdir(run_dir.c_str()) != 0) {
    std::fprintf(stderr, "povbridge: can't change into %s\n", run_dir.c_str());
  }

  const char* povray = "povray";
  std::vector<char*> argv2;
  for (std::string& a : args) argv2.push_back(a.data());
  argv2.push_back(nullptr);
  catch_stop_signals();
  pid_t pid;
  int rc = posix_spawnp(&pid, povray, nullptr, nullptr, argv2.data(), environ);
  if (rc != 0) {
    std::fprintf(stderr, "povbridge: can't start %s: %s\n", povray, std::strerror(rc));
    return 127;
  }
  int status = 0;
  if (!wait_for_ray_tracer(pid, status)) return 1;
  // The picture this run wrote replaces the one under the asked name in one
  // step (also after a failed or stopped render: what it drew so far).
  if (!written.empty() && exists(written) && std::rename(written.c_str(), out.c_str()) != 0)
    std::fprintf(stderr, "povbridge: can't rename %s to %s: %s\n", written.c_str(), out.c_str(), std::strerror(errno));
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}
