#pragma once
// The two-line message area at the bottom of the screen, and its text in the
// transcript.

void init_message_area();
void show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A count above `limit` (the most memory or drawing allows) is taken as
// `limit`, and the user is told: "\n<what> held to <limit>" ("\nNumber of
// Copies held to 1111"). Other counts are returned as they are.
int held_count(int value, int limit, const char* what);
// Progress marks (a "." per object a long run makes): held and drawn, with
// their transcript text, at most once per screen refresh, and always before
// the next message. The screen and the transcript end up as if each mark had
// been shown by itself.
void show_progress(const char* text);
// Shows the marks still held (call when the run is over).
void flush_progress();
extern int message_x;
