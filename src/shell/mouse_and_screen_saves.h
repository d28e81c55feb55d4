#pragma once
// The mouse (over the platform's virtual driver) and saving and restoring
// screen areas; the two-line message area is core/message.h.
#include <cstdint>
#include <cstdio>

#include "core/message.h"

int mouse_reset();  // nonzero when a mouse is present
void read_mouse(int* x, int* y, int* buttons);  // bit 0 left, 1 right, 2 middle
void mouse_set_position(int x, int y);
void mouse_set_range(int x_a, int x_b, int y_a, int y_b);  // either order
void mouse_set_speed(int h, int v);  // mickeys per 8 pixels
void bios_set_cursor(int row, int column);

// One horizontal run of one colour: x .. x + length inclusive. Stored as four
// little-endian int32 (16 bytes); also the record of .SHP shape pictures.
struct RUN_RECORD {
  int32_t x;
  int32_t y;
  int32_t colour;
  int32_t length;
};
enum { RUN_RECORD_SIZE = 16 };
int write_run_record(FILE* f, const RUN_RECORD& r);  // 1 when written
int read_run_record(FILE* f, RUN_RECORD& r);         // 1 when a whole record was read

// Saves the rectangle in four strips; what cannot be allocated goes to
// SCRN<n>.TMP. Returns 0 when that file cannot be created. Requires x2 > x1.
int save_screen_rect(void* strips[4], int x1, int y1, int x2, int y2);
// Puts it back, frees the strips, reads back and deletes the overflow file.
void restore_screen_rect(void* strips[4], int x1, int y1, int x2, int y2);
extern int screen_save_counter;
// Test hook: the strip (0..3) whose allocation fails, -1 for none.
extern int screen_save_fail_strip;
