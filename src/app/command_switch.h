#pragma once
// The command loop and its switch over the command codes.

// The command switch: calls the handler of one code; returns its result
// (1 for codes whose result the loop does not look at).
int run_command(int code);
// Reads and runs commands at "Command: " until EXIT, NEW or a render ends
// the loop (see reload_after_loop and render_restart); returns 1.
int run_command_loop();
