// The virtual mouse driver and the BIOS keyboard. The hosts feed keys, the
// pointer and the shift state in; the program reads them out as it would
// from interrupts 33h and 16h.
#include "platform/input.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <strings.h>

#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/host_internal.h"

namespace {

const size_t key_buffer_size = 64;

struct MouseState {
  int x = 0, y = 0;
  int buttons = 0;
  int min_x = 0, max_x = 639, min_y = 0, max_y = 479;
  int speed_x = 8, speed_y = 8;
  bool have_host = false;
  int host_x = 0, host_y = 0;  // the last absolute position the host gave
  long rest_x = 0, rest_y = 0; // remainders of scaled moves (in 1/speed of 1/8 pixel)
  bool changed = false;        // since the last read
};

MouseState mouse;
// Button states not yet read: each read takes one, so a press and release
// between two reads are both seen.
std::deque<int> button_states;
std::deque<unsigned> keys;
int shift_flags = 0;

void clamp_mouse() {
  mouse.x = std::clamp(mouse.x, mouse.min_x, mouse.max_x);
  mouse.y = std::clamp(mouse.y, mouse.min_y, mouse.max_y);
}

// Scan codes of the US keyboard for the printable characters 32..126.
const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
const char* const shifted_rows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
const unsigned char row_start[] = {0x02, 0x10, 0x1E, 0x2B};

unsigned scan_of_char(int c) {
  if (c == ' ') return 0x39;
  for (int r = 0; r < 4; ++r) {
    const char* p = std::strchr(rows[r], c);
    const char* q = std::strchr(shifted_rows[r], c);
    if (c && p) return row_start[r] + static_cast<unsigned>(p - rows[r]);
    if (c && q) return row_start[r] + static_cast<unsigned>(q - shifted_rows[r]);
  }
  return 0;
}

struct NamedKey {
  const char* name;
  unsigned code;
};
const NamedKey named_keys[] = {
    {"Enter", 0x1C0D}, {"Space", 0x3920}, {"Backspace", 0x0E08}, {"Esc", 0x011B}, {"Tab", 0x0F09},
    {"Up", SCAN_UP << 8}, {"Down", SCAN_DOWN << 8}, {"Left", SCAN_LEFT << 8}, {"Right", SCAN_RIGHT << 8},
    {"Home", SCAN_HOME << 8}, {"End", SCAN_END << 8}, {"PgUp", SCAN_PGUP << 8}, {"PgDn", SCAN_PGDN << 8},
    {"Ins", SCAN_INSERT << 8}, {"Del", SCAN_DELETE << 8},
};

}  // namespace

unsigned bios_key_from_char(int c) {
  if (c < 32 || c > 126) return 0;
  return (scan_of_char(c) << 8) | static_cast<unsigned>(c);
}

unsigned bios_key_ctrl_letter(int letter) {
  if (!std::isalpha(letter)) return 0;
  int lower = std::tolower(letter);
  return (scan_of_char(lower) << 8) | static_cast<unsigned>(lower - 'a' + 1);
}

unsigned bios_key_alt_letter(int letter) {
  if (!std::isalpha(letter)) return 0;
  return scan_of_char(std::tolower(letter)) << 8;
}

unsigned bios_key_function(int n) {
  if (n < 1 || n > 10) return 0;
  return static_cast<unsigned>(SCAN_F1 + n - 1) << 8;
}

unsigned bios_key_from_name(const char* name) {
  if (!name) return 0;
  for (const NamedKey& k : named_keys)
    if (strcasecmp(name, k.name) == 0) return k.code;
  size_t n = std::strlen(name);
  if ((name[0] == 'F' || name[0] == 'f') && n >= 2 && n <= 3) {
    int v = 0;
    for (size_t i = 1; i < n; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
      v = v * 10 + (name[i] - '0');
    }
    if (name[1] == '0') return 0;
    return bios_key_function(v);
  }
  if (n == 6 && name[4] == '-' && std::isalpha(static_cast<unsigned char>(name[5]))) {
    if (strncasecmp(name, "Ctrl", 4) == 0) return bios_key_ctrl_letter(name[5]);
  }
  if (n == 5 && name[3] == '-' && std::isalpha(static_cast<unsigned char>(name[4]))) {
    if (strncasecmp(name, "Alt", 3) == 0) return bios_key_alt_letter(name[4]);
  }
  return 0;
}

// --- fed by the hosts ---

void input_host_key(unsigned code) {
  if (code == 0) return;
  if (keys.size() < key_buffer_size) keys.push_back(code);
}

void input_host_mouse_to(int x, int y) {
  const bool scaled = mouse.have_host && (mouse.speed_x != 8 || mouse.speed_y != 8);
  if (!scaled) {
    mouse.x = x;
    mouse.y = y;
  } else {
    // Pixels are taken as mickeys; the speed scales them.
    // Kept exact: a slow speed moves the cursor after several small moves.
    mouse.rest_x += static_cast<long>(x - mouse.host_x) * 8;
    mouse.rest_y += static_cast<long>(y - mouse.host_y) * 8;
    mouse.x += static_cast<int>(mouse.rest_x / mouse.speed_x);
    mouse.y += static_cast<int>(mouse.rest_y / mouse.speed_y);
    mouse.rest_x %= mouse.speed_x;
    mouse.rest_y %= mouse.speed_y;
  }
  mouse.have_host = true;
  mouse.host_x = x;
  mouse.host_y = y;
  clamp_mouse();
  mouse.changed = true;
  if (scaled && (mouse.x != x || mouse.y != y)) {
    // The host pointer goes back under the cursor: otherwise it reaches the
    // window's edge while a slowed cursor is still far from the screen's.
    mouse.host_x = mouse.x;
    mouse.host_y = mouse.y;
    host_warp_mouse(mouse.x, mouse.y);
  }
}

void input_host_buttons(int buttons) {
  buttons &= 7;
  if (buttons == input_buttons_now()) return;
  if (button_states.size() < 64) button_states.push_back(buttons);
  mouse.changed = true;
}

void input_host_shift(int flags) { shift_flags = flags & 0x0F; }

int input_buttons_now() { return button_states.empty() ? mouse.buttons : button_states.back(); }

int input_keys_buffered() { return static_cast<int>(keys.size()); }

void input_reset_state() {
  keys.clear();
  button_states.clear();
  mouse = MouseState{};
  shift_flags = 0;
}

// --- interrupt 33h ---

int mouse_driver_reset() {
  mouse.min_x = 0;
  mouse.min_y = 0;
  mouse.max_x = graphics_is_open() ? getmaxx() : 639;
  mouse.max_y = graphics_is_open() ? getmaxy() : 479;
  mouse.speed_x = 8;
  mouse.speed_y = 8;
  if (!mouse.have_host) {
    mouse.x = (mouse.max_x + 1) / 2;
    mouse.y = (mouse.max_y + 1) / 2;
  }
  clamp_mouse();
  return -1;
}

void mouse_driver_read(int* x, int* y, int* buttons) {
  host_poll(POLL_MOUSE, !mouse.changed);
  mouse.changed = false;
  if (!button_states.empty()) {
    mouse.buttons = button_states.front();
    button_states.pop_front();
    if (!button_states.empty()) mouse.changed = true;
  }
  if (x) *x = mouse.x;
  if (y) *y = mouse.y;
  if (buttons) *buttons = mouse.buttons;
}

void mouse_driver_set_position(int x, int y) {
  mouse.x = x;
  mouse.y = y;
  clamp_mouse();
  mouse.rest_x = mouse.rest_y = 0;
  if (mouse.have_host) {
    mouse.host_x = mouse.x;
    mouse.host_y = mouse.y;
  }
  host_warp_mouse(mouse.x, mouse.y);
}

void mouse_driver_set_range_x(int a, int b) {
  mouse.min_x = std::min(a, b);
  mouse.max_x = std::max(a, b);
  clamp_mouse();
}

void mouse_driver_set_range_y(int a, int b) {
  mouse.min_y = std::min(a, b);
  mouse.max_y = std::max(a, b);
  clamp_mouse();
}

void mouse_driver_set_speed(int mickeys_x, int mickeys_y) {
  mouse.speed_x = mickeys_x > 0 ? mickeys_x : 1;
  mouse.speed_y = mickeys_y > 0 ? mickeys_y : 1;
}

// --- interrupt 16h ---

int bios_key_waiting() {
  host_poll(POLL_KEY, keys.empty());
  return keys.empty() ? 0 : 1;
}

unsigned bios_read_key() {
  while (keys.empty()) {
    host_poll(POLL_KEY, true);
    if (keys.empty()) host_idle(10);
  }
  unsigned k = keys.front();
  keys.pop_front();
  return k;
}

int bios_shift_flags() { return shift_flags; }

void video_bios_set_cursor(int /*row*/, int /*column*/) {
  // The text cursor is not visible over the graphics screen.
}
