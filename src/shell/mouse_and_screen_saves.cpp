// The mouse and screen-area saves.
#include "shell/mouse_and_screen_saves.h"

#include <cstdlib>

#include "core/byte_codec.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/input.h"

int screen_save_counter = 0;
int screen_save_fail_strip = -1;

int mouse_reset() { return mouse_driver_reset(); }

void read_mouse(int* x, int* y, int* buttons) { mouse_driver_read(x, y, buttons); }

void mouse_set_position(int x, int y) { mouse_driver_set_position(x, y); }

void mouse_set_range(int x_a, int x_b, int y_a, int y_b) {
  mouse_driver_set_range_x(x_a, x_b);
  mouse_driver_set_range_y(y_a, y_b);
}

void mouse_set_speed(int h, int v) { mouse_driver_set_speed(h, v); }

void bios_set_cursor(int row, int column) { video_bios_set_cursor(row, column); }

int write_run_record(FILE* f, const RUN_RECORD& r) {
  unsigned char b[RUN_RECORD_SIZE];
  put_le_i32(b, r.x);
  put_le_i32(b + 4, r.y);
  put_le_i32(b + 8, r.colour);
  put_le_i32(b + 12, r.length);
  return std::fwrite(b, 1, sizeof b, f) == sizeof b;
}

int read_run_record(FILE* f, RUN_RECORD& r) {
  unsigned char b[RUN_RECORD_SIZE];
  if (std::fread(b, 1, sizeof b, f) != sizeof b) return 0;
  r.x = get_le_i32(b);
  r.y = get_le_i32(b + 4);
  r.colour = get_le_i32(b + 8);
  r.length = get_le_i32(b + 12);
  return 1;
}

static void screen_file_name(char* name, std::size_t size, int n) {
  std::snprintf(name, size, "SCRN%d.TMP", n);
}

static void* allocate_strip(int i, unsigned size) {
  if (i == screen_save_fail_strip || size == 0) return nullptr;
  return std::malloc(size);
}

// One row as runs of one colour; x2 always starts a run of its own.
static void write_row_runs(FILE* f, int x1, int x2, int y) {
  RUN_RECORD run{x1, y, getpixel(x1, y), 0};
  for (int x = x1 + 1; x <= x2; ++x) {
    const int c = getpixel(x, y);
    if (c != run.colour || x == x2) {
      run.length = x - 1 - run.x;
      write_run_record(f, run);
      run = RUN_RECORD{x, y, c, 0};
    }
  }
  write_run_record(f, run);
}

int save_screen_rect(void* strips[4], int x1, int y1, int x2, int y2) {
  const int h = (y2 - y1 + 9) / 4;
  int k = 0;
  for (; k < 4; ++k) {
    strips[k] = allocate_strip(k, imagesize(x1, 0, x2, h));
    if (strips[k] == nullptr) break;
    getimage(x1, y1 + k * h, x2, y1 + (k + 1) * h, strips[k]);
  }
  for (int i = k + 1; i < 4; ++i) strips[i] = nullptr;
  if (k == 4) return 1;

  ++screen_save_counter;
  char name[32];
  screen_file_name(name, sizeof name, screen_save_counter);
  // A fresh file of our own: a link planted under the name is not followed.
  FILE* f = dos_create_fresh(name);
  bool saved = f != nullptr;
  if (saved) {
    for (int y = y1 + k * h; y <= y1 + 4 * h; ++y) write_row_runs(f, x1, x2, y);
    saved = dos_fclose_checked(f, 0) == 0;
    if (!saved) dos_remove(name);
  }
  if (!saved) {
    // Nothing is saved: give back what was taken, so no restore is owed.
    --screen_save_counter;
    for (int i = 0; i < k; ++i) {
      std::free(strips[i]);
      strips[i] = nullptr;
    }
    return 0;
  }
  // The rows are covered only once they are all in the file.
  setcolor(1);
  for (int y = y1 + k * h; y <= y1 + 4 * h; ++y) line(x1, y, x2, y);
  return 1;
}

void restore_screen_rect(void* strips[4], int x1, int y1, int x2, int y2) {
  (void)x2;
  const int h = (y2 - y1 + 9) / 4;
  int i = 0;
  for (; i < 4 && strips[i] != nullptr; ++i) {
    putimage(x1, y1 + i * h, strips[i], 0);
    std::free(strips[i]);
    strips[i] = nullptr;
  }
  if (i == 4) return;

  char name[32];
  screen_file_name(name, sizeof name, screen_save_counter);
  if (screen_save_counter > 0) --screen_save_counter;
  FILE* f = dos_fopen(name, "rb");
  if (f == nullptr) return;
  RUN_RECORD r;
  while (read_run_record(f, r)) {
    if (r.length < 0 || r.length > 0xFFFF) continue;  // not one of ours
    setcolor(r.colour);
    line(r.x, r.y, r.x + r.length, r.y);
  }
  std::fclose(f);
  dos_remove(name);
}
