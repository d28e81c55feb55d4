#pragma once
// The host under the program: a real window (SDL2), or headless, driven by
// the script that KVX_SCRIPT names. KVX_TRANSCRIPT names a file that gets
// every console text and every message-area text, with either host.
//
// Headless, each script event is delivered at a poll of the keyboard or the
// mouse (bios_key_waiting, bios_read_key, mouse_driver_read) once the
// program has found nothing new at an earlier poll; `shot`, `wait`, `sleep`,
// `hold` and `release` run on the way to the next event. The watchdog is
// KVX_WATCHDOG seconds (60 when headless; off in a window unless set).
// Polls that find nothing for a while wait for the next event for a few
// milliseconds, so a program that polls in a loop stays idle.

bool host_is_headless();
// Called by the input calls while the program waits: presents a changed frame
// (at most about 60 a second) and waits up to `ms` for the next event.
void host_idle(int ms);
// Appends text to the transcript (when one is configured), exactly as given.
void transcript_write(const char* text);
// printf to the console (stdout), copied to the transcript.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "Press any key": a key from the terminal when there is one, from the script
// when headless, else returns at once. Returns the key (0 when none).
int console_wait_key();
// The window's close button. The command loop runs EXIT when it sees a
// request: either it polls host_take_close_request() (1 once per close, then
// 0), or it installs a handler, which the input calls run when the close
// arrives (the handler should only set a pending command; it runs inside
// mouse_driver_read or bios_key_waiting).
void host_set_close_handler(void (*handler)());
int host_take_close_request();
// 1 while a close waits to be taken (a dialog ends as cancelled, leaving
// the request to the command loop's EXIT).
int host_close_pending();
// Exit codes of the headless host itself.
enum { EXIT_SCRIPT_EXHAUSTED = 3, EXIT_WATCHDOG = 4, EXIT_SCRIPT_ERROR = 5 };
