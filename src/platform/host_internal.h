#pragma once
// Inside the platform layer: what the graphics, input and hosts say to each
// other. Nothing outside src/platform (and its tests) includes this.
#include <string>
#include <vector>

// --- the host (host.cpp chooses headless or window) ---
// The screen opens at initgraph and closes at closegraph. False: no display.
bool host_open_screen(int width, int height);
void host_close_screen();
enum HostPollKind { POLL_KEY, POLL_MOUSE };
// One poll by the program; `quiet` is true when the poll found nothing new
// (no key in the buffer, or no mouse change since the last read).
void host_poll(HostPollKind kind, bool quiet);
// Moves the system pointer to match the virtual mouse (window host).
void host_warp_mouse(int x, int y);
// The window's close button (counted, and the close handler called).
void host_window_closed();

// For tests: the headless host with this script, no transcript file and no
// watchdog, and an exhausted script only stops delivering; false (with the
// message) for a bad script.
bool host_start_headless(const std::string& script_text, std::string* error = nullptr);

// --- the window host (host_window.cpp) ---
bool window_open(int width, int height);
void window_close();
void window_shutdown();       // closes the window (back to the terminal)
bool window_is_open();
void window_pump();           // takes the pending events (a button change ends a pump)
void window_present(bool force);
void window_wait(int ms);     // waits up to ms for an event
void window_warp(int x, int y);
// Key translation of the window host: an SDL key code and modifier state in
// BIOS form (0 when the key gives none, or waits for its text event).
unsigned window_translate_key(int sdl_keycode, int sdl_mod);
// A character of a text event in BIOS form (0 for none).
unsigned window_translate_text(unsigned char c);

// --- the headless host's script (script.cpp) ---
enum ScriptOp {
  SCRIPT_TYPE, SCRIPT_KEY, SCRIPT_HOLD, SCRIPT_RELEASE, SCRIPT_MOVE, SCRIPT_DOWN, SCRIPT_UP,
  SCRIPT_SHOT, SCRIPT_WAIT, SCRIPT_SLEEP, SCRIPT_CLOSE
};
struct ScriptLine {
  int number = 0;       // line number in the file, from 1
  ScriptOp op = SCRIPT_KEY;
  std::string text;     // TYPE, SHOT, WAIT (with \n turned into a newline)
  unsigned key = 0;     // KEY
  int value = 0;        // HOLD/RELEASE shift bit, DOWN/UP button bit, SLEEP ms
  int x = 0, y = 0;     // MOVE
};
// Parses a script; on a bad line returns false with a message naming it.
bool script_parse(const std::string& text, const std::string& file_name, std::vector<ScriptLine>& lines,
                  std::string& error);

// --- input state (input.cpp), fed by the hosts ---
void input_host_key(unsigned code);
void input_host_mouse_to(int x, int y);   // absolute screen pixel
void input_host_buttons(int buttons);
void input_host_shift(int flags);
int input_keys_buffered();
int input_buttons_now();                  // without a poll
void input_reset_state();                 // for tests: empties everything
