// A small program on the platform layer alone: opens graphics, draws a
// screen, echoes typed lines to the console and follows the mouse with an
// XOR cross. The platform tests drive it with either host; "EXIT" ends it.
// Usage: platform_demo [DRIVER MODE] | --wait
// --wait: the text-mode key waits only (before any graphics), then ends.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/input.h"

namespace {

bool close_requested = false;
void on_close() { close_requested = true; }

void draw_cross(int x, int y) {
  setwritemode(1);
  setcolor(15);
  line(x - 6, y, x + 6, y);
  line(x, y - 6, x, y + 6);
  setwritemode(0);
}

void show_line(const std::string& text, int y) {
  setfillstyle(1, 1);
  bar(0, y, getmaxx(), y + 15);
  setcolor(15);
  outtextxy(0, y + 2, ("Command: " + text).c_str());
}

// Opens graphics and draws the screen; 0 when done, else the exit code.
int open_screen(int driver, int mode) {
  detectgraph(&driver, &mode);
  initgraph(&driver, &mode, dos_getcwd().c_str());
  if (int r = graphresult(); r != grOk) {
    console_printf("Graphics Error: %s\n", grapherrormsg(r));
    return 1;
  }
  int font = installuserfont("TERMINUS.OTB");
  if (font < 0) {
    outtextxy(10, 16, "can't install font!");
    closegraph();
    console_printf("can't install font!\n");
    return 2;
  }
  settextstyle(font, 0, 1);
  const int maxx = getmaxx(), maxy = getmaxy();
  setfillstyle(1, 1);
  bar(0, 0, maxx, 16);
  setcolor(15);
  outtextxy(4, 2, "KVX platform demo");
  setcolor(7);
  rectangle(0, 17, maxx, maxy - 17);
  setcolor(14);
  line(20, 40, maxx - 20, maxy - 40);
  setlinestyle(1, 0, 1);
  setcolor(12);
  line(20, maxy - 40, maxx - 20, 40);
  setlinestyle(0, 0, 1);
  for (int c = 0; c <= 15; ++c) {
    setfillstyle(1, c);
    bar(20 + c * 24, 60, 40 + c * 24, 80);
  }
  setcolor(10);
  outtextxy(20, 100, "abcdefghijklmnopqrstuvwxyz 0123456789");
  mouse_driver_set_range_x(0, maxx);
  mouse_driver_set_range_y(0, maxy - 18);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  console_printf("platform demo\n");
  if (argc == 2 && std::strcmp(argv[1], "--wait") == 0) {
    console_printf("Press any key...\n");
    console_printf("key %04X\n", static_cast<unsigned>(console_wait_key()));
    console_printf("waiting %d\n", bios_key_waiting());
    console_printf("bios key %04X\n", bios_read_key());
    return 0;
  }
  int driver = argc > 2 ? std::atoi(argv[1]) : 9;
  int mode = argc > 2 ? std::atoi(argv[2]) : 2;
  mouse_driver_reset();
  if (int code = open_screen(driver, mode)) return code;
  host_set_close_handler(on_close);
  std::string typed;
  show_line(typed, getmaxy() - 16);
  int mx = -1, my = -1, old_buttons = 0;
  while (!close_requested) {
    int x, y, buttons;
    mouse_driver_read(&x, &y, &buttons);
    if (x != mx || y != my) {
      if (mx >= 0) draw_cross(mx, my);
      draw_cross(x, y);
      mx = x;
      my = y;
    }
    if (buttons != old_buttons) {
      if (buttons & ~old_buttons)
        console_printf("press %d %d buttons %d shift %d\n", x, y, buttons, bios_shift_flags());
      old_buttons = buttons;
    }
    if (!bios_key_waiting()) continue;
    unsigned key = bios_read_key();
    int c = static_cast<int>(key & 0xFF);
    if (c == 13) {
      console_printf("typed <%s>\n", typed.c_str());
      if (typed == "EXIT") break;
      if (typed == "WAIT") {
        console_printf("Press any key...\n");
        console_printf("key %04X\n", static_cast<unsigned>(console_wait_key()));
      }
      if (typed == "CHILD") {
        // Around a child program graphics are closed and opened again.
        closegraph();
        console_printf("child %d\n", dos_spawn("/bin/sh", {"-c", "exit 3"}));
        if (int code = open_screen(driver, mode)) return code;
        mx = my = -1;
      }
      typed.clear();
    } else if (c == 8) {
      if (!typed.empty()) typed.pop_back();
    } else if (c >= 32 && c < 127) {
      typed += static_cast<char>(c);
    } else {
      console_printf("key %04X\n", key);
    }
    show_line(typed, getmaxy() - 16);
  }
  if (close_requested) console_printf("window closed\n");
  closegraph();
  return 0;
}
