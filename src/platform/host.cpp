// The host under the program: the window (host_window.cpp) or headless with
// the input script; the transcript and the console for both.
#include "platform/host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host_internal.h"
#include "platform/input.h"
#include "platform/png_file.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Host {
  bool ready = false;
  bool headless = false;
  int transcript_fd = -1;
  std::string start_dir;
  // The script.
  std::string script_name;
  std::vector<ScriptLine> script;
  size_t next = 0;
  size_t type_pos = 0;
  bool gate_open = false;    // a quiet poll has come since the last event
  bool sleeping = false;
  Clock::time_point sleep_until;
  std::string seen;          // the transcript so far (for wait)
  size_t wait_from = 0;
  bool blocked = false;      // the script waits for text or time
  bool exit_when_exhausted = true;
  // Idle pacing.
  unsigned long last_generation = 0;
  Clock::time_point last_change = Clock::now();
  Clock::time_point last_present = Clock::now();
  // Window close.
  void (*close_handler)() = nullptr;
  int close_requests = 0;
};

Host h;

// Set before the watchdog can fire; the handler may only use these.
char watchdog_message[512] = "kvx: watchdog: the run took too long\n";

void write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w <= 0) return;
    data += w;
    n -= static_cast<size_t>(w);
  }
}

void on_watchdog(int) {
  write_all(2, watchdog_message, std::strlen(watchdog_message));
  // A child program being waited for (the ray tracer) ends with the run.
  dos_end_child_group();
  _exit(EXIT_WATCHDOG);
}

[[noreturn]] void host_fail(int code, const std::string& message) {
  std::fflush(stdout);
  std::string text = "kvx: " + message + "\n";
  write_all(2, text.data(), text.size());
  _exit(code);
}

void host_ready() {
  if (h.ready) return;
  h.ready = true;
  std::error_code ec;
  h.start_dir = std::filesystem::current_path(ec).string();
  if (const char* t = std::getenv("KVX_TRANSCRIPT"); t && *t)
    h.transcript_fd = ::open(t, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const char* script = std::getenv("KVX_SCRIPT");
  int watchdog = 0;
  if (script && *script) {
    h.headless = true;
    h.script_name = script;
    watchdog = 60;
    std::ifstream in(script, std::ios::binary);
    if (!in) host_fail(EXIT_SCRIPT_ERROR, std::string("cannot read the script ") + script);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string error;
    if (!script_parse(buffer.str(), script, h.script, error)) host_fail(EXIT_SCRIPT_ERROR, "bad script line: " + error);
  }
  if (const char* w = std::getenv("KVX_WATCHDOG"); w && *w) {
    char* end = nullptr;
    long v = std::strtol(w, &end, 10);
    if (*end != '\0' || v < 0 || v > 86400) host_fail(EXIT_SCRIPT_ERROR, std::string("bad KVX_WATCHDOG: ") + w);
    watchdog = static_cast<int>(v);
  }
  if (watchdog > 0) {
    std::snprintf(watchdog_message, sizeof watchdog_message,
                  "kvx: watchdog: no end after %d s (KVX_WATCHDOG)\n", watchdog);
    struct sigaction sa{};
    sa.sa_handler = on_watchdog;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    alarm(static_cast<unsigned>(watchdog));
  }
}

long ms_since(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// --- the terminal, for key waits in text mode ---

unsigned terminal_key(int timeout_ms) {
  if (!isatty(0)) return 0;
  termios saved{};
  if (tcgetattr(0, &saved) != 0) return 0;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &raw);
  unsigned key = 0;
  pollfd p{0, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) > 0) {
    unsigned char c = 0;
    if (::read(0, &c, 1) == 1) {
      if (c == '\n' || c == '\r') key = bios_key_from_name("Enter");
      else if (c == 127 || c == 8) key = bios_key_from_name("Backspace");
      else if (c == 27) {
        key = bios_key_from_name("Esc");
        unsigned char rest[16];
        while (::poll(&p, 1, 5) > 0 && ::read(0, rest, sizeof rest) > 0) {
        }
      } else if (c == 9) key = bios_key_from_name("Tab");
      else if (c >= 1 && c <= 26) key = bios_key_ctrl_letter('a' + c - 1);
      else key = bios_key_from_char(c);
    }
  }
  tcsetattr(0, TCSANOW, &saved);
  return key;
}

// --- the script ---

void take_shot(const ScriptLine& line) {
  std::filesystem::path p(line.text);
  if (p.is_relative()) p = std::filesystem::path(h.start_dir) / p;
  if (!graphics_is_open())
    host_fail(EXIT_SCRIPT_ERROR, h.script_name + " line " + std::to_string(line.number) + ": no screen to shoot");
  if (!graphics_save_png(p.string()))
    host_fail(EXIT_SCRIPT_ERROR, h.script_name + " line " + std::to_string(line.number) + ": cannot write " + p.string());
}

// Runs script lines up to the next input event; sets `blocked` when a wait or
// a sleep holds the script.
void advance_script() {
  h.blocked = false;
  while (true) {
    if (h.next >= h.script.size()) {
      if (!h.exit_when_exhausted) return;
      std::fflush(stdout);
      const char* text = "kvx: the input script is exhausted while the program waits for input\n";
      write_all(2, text, std::strlen(text));
      _exit(EXIT_SCRIPT_EXHAUSTED);
    }
    const ScriptLine& line = h.script[h.next];
    switch (line.op) {
      case SCRIPT_SHOT:
        take_shot(line);
        ++h.next;
        continue;
      case SCRIPT_WAIT: {
        size_t at = h.seen.find(line.text, h.wait_from);
        if (at == std::string::npos) {
          h.blocked = true;
          std::snprintf(watchdog_message, sizeof watchdog_message,
                        "kvx: watchdog: %s line %d: the text never appeared\n", h.script_name.c_str(), line.number);
          return;
        }
        h.wait_from = at + line.text.size();
        ++h.next;
        continue;
      }
      case SCRIPT_SLEEP:
        if (!h.sleeping) {
          h.sleeping = true;
          h.sleep_until = Clock::now() + std::chrono::milliseconds(line.value);
        }
        if (Clock::now() < h.sleep_until) {
          h.blocked = true;
          return;
        }
        h.sleeping = false;
        ++h.next;
        continue;
      case SCRIPT_HOLD:
        input_host_shift(bios_shift_flags() | line.value);
        ++h.next;
        continue;
      case SCRIPT_RELEASE:
        input_host_shift(bios_shift_flags() & ~line.value);
        ++h.next;
        continue;
      case SCRIPT_TYPE:
        input_host_key(bios_key_from_char(static_cast<unsigned char>(line.text[h.type_pos])));
        if (++h.type_pos >= line.text.size()) {
          h.type_pos = 0;
          ++h.next;
        }
        break;
      case SCRIPT_KEY:
        input_host_key(line.key);
        ++h.next;
        break;
      case SCRIPT_MOVE:
        input_host_mouse_to(line.x, line.y);
        ++h.next;
        break;
      case SCRIPT_CLOSE:
        host_window_closed();  // as the window's close button
        ++h.next;
        break;
      case SCRIPT_DOWN:
      case SCRIPT_UP: {
        int b = input_buttons_now();
        input_host_buttons(line.op == SCRIPT_DOWN ? (b | line.value) : (b & ~line.value));
        ++h.next;
        break;
      }
    }
    h.gate_open = false;
    return;
  }
}

}  // namespace

bool host_start_headless(const std::string& script_text, std::string* error) {
  h = Host{};
  h.ready = true;
  h.headless = true;
  h.script_name = "test script";
  h.exit_when_exhausted = false;
  std::error_code ec;
  h.start_dir = std::filesystem::current_path(ec).string();
  input_reset_state();
  std::string message;
  if (!script_parse(script_text, h.script_name, h.script, message)) {
    if (error) *error = message;
    return false;
  }
  return true;
}

bool host_is_headless() {
  host_ready();
  return h.headless;
}

bool host_open_screen(int width, int height) {
  host_ready();
  if (h.headless) return true;
  return window_open(width, height);
}

void host_close_screen() {
  host_ready();
  if (!h.headless) window_shutdown();
}

void host_warp_mouse(int x, int y) {
  if (h.ready && !h.headless && window_is_open()) window_warp(x, y);
}

void host_poll(HostPollKind kind, bool quiet) {
  host_ready();
  unsigned long gen = graphics_generation();
  if (gen != h.last_generation || !quiet) {
    h.last_generation = gen;
    h.last_change = Clock::now();
  }
  if (h.headless) {
    if (!quiet) return;
    if (!h.gate_open) {
      h.gate_open = true;
      return;
    }
    advance_script();
    if (h.blocked && ms_since(h.last_change) >= 50) host_idle(25);
    return;
  }
  if (window_is_open()) {
    window_pump();
    // A changed frame is shown at most about 60 times a second.
    if (ms_since(h.last_present) >= 16) {
      window_present(false);
      h.last_present = Clock::now();
    }
    // Every input wakes the wait at once, so a program that has long been
    // idle can wait longer between its polls and wake less often.
    if (quiet && ms_since(h.last_change) >= 50) host_idle(ms_since(h.last_change) >= 1000 ? 100 : 25);
    return;
  }
  // Text mode: keys from the terminal; without one a key wait goes on at once.
  if (kind == POLL_KEY && quiet) {
    if (isatty(0)) {
      unsigned k = terminal_key(ms_since(h.last_change) >= 50 ? 10 : 0);
      if (k) input_host_key(k);
    } else {
      input_host_key(bios_key_from_name("Enter"));
    }
  }
}

void host_idle(int ms) {
  host_ready();
  if (ms <= 0) return;
  if (h.headless) {
    if (!h.blocked) return;
    long wait = ms;
    if (h.sleeping) {
      long left = static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(h.sleep_until - Clock::now()).count());
      wait = std::max(0L, std::min(wait, left));
    }
    if (wait > 0) usleep(static_cast<useconds_t>(wait * 1000));
    return;
  }
  if (window_is_open()) {
    window_present(false);
    h.last_present = Clock::now();
    window_wait(ms);
    return;
  }
  if (isatty(0)) {
    pollfd p{0, POLLIN, 0};
    ::poll(&p, 1, ms);
  }
}

void transcript_write(const char* text) {
  host_ready();
  if (!text) return;
  size_t n = std::strlen(text);
  if (h.transcript_fd >= 0) write_all(h.transcript_fd, text, n);
  if (h.headless) h.seen.append(text, n);
}

void console_printf(const char* format, ...) {
  char small[1024];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string text;
  if (n < 0) {
    va_end(copy);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    text.assign(small, static_cast<size_t>(n));
  } else {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, copy);
    text.resize(static_cast<size_t>(n));
  }
  va_end(copy);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  transcript_write(text.c_str());
}

int console_wait_key() {
  host_ready();
  if (h.headless || window_is_open()) {
    while (!bios_key_waiting()) host_idle(10);
    return static_cast<int>(bios_read_key());
  }
  if (!isatty(0)) return 0;
  unsigned k = 0;
  while ((k = terminal_key(1000)) == 0) {
  }
  return static_cast<int>(k);
}

void host_set_close_handler(void (*handler)()) { h.close_handler = handler; }

int host_take_close_request() {
  int n = h.close_requests;
  h.close_requests = 0;
  return n > 0 ? 1 : 0;
}

int host_close_pending() { return h.close_requests > 0 ? 1 : 0; }

void host_window_closed() {
  ++h.close_requests;
  if (h.close_handler) h.close_handler();
}
