// The window host on SDL2: the indexed framebuffer through the palette into a
// texture, scaled by a whole factor that fits the desktop, presented when it
// has changed and the program polls for input.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"
#include "platform/host_internal.h"
#include "platform/input.h"

namespace {

struct Window {
  bool sdl_ready = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0, scale = 1;
  unsigned long presented = ~0UL;
  std::vector<uint32_t> argb;
  int buttons = 0;
  bool drop_text = false;
};

Window w;

bool sdl_start() {
  if (w.sdl_ready) return true;
  // Ctrl-C in the terminal stays the program's own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A click that focuses the window is a click too.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window's surface is a plain X image. SDL would back it with an OpenGL
  // texture: it then makes the window twice (a first one, mapped, is
  // destroyed at once) and Mesa's software GL keeps a pool of threads to the
  // end of the process, which LeakSanitizer's check at exit trips over.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Log("kvx: cannot start the display: %s", SDL_GetError());
    return false;
  }
  w.sdl_ready = true;
  return true;
}

int shift_flags_from(SDL_Keymod mod) {
  int f = 0;
  if (mod & KMOD_RSHIFT) f |= SHIFT_RIGHT;
  if (mod & KMOD_LSHIFT) f |= SHIFT_LEFT;
  if (mod & KMOD_CTRL) f |= SHIFT_CTRL;
  if (mod & KMOD_ALT) f |= SHIFT_ALT;
  return f;
}

int button_bit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

}  // namespace

unsigned window_translate_key(int sym, int mod) {
  bool ctrl = (mod & KMOD_CTRL) != 0;
  // AltGr (right Alt with the mode switch) types characters, not Alt keys.
  bool alt = (mod & KMOD_LALT) != 0 || ((mod & KMOD_RALT) != 0 && (mod & KMOD_MODE) == 0);
  if (sym >= SDLK_a && sym <= SDLK_z) {
    if (ctrl) return bios_key_ctrl_letter(sym);
    if (alt) return bios_key_alt_letter(sym);
    return 0;  // the text event brings the character
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return bios_key_function(sym - SDLK_F1 + 1);
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return bios_key_from_name("Enter");
    case SDLK_BACKSPACE: return bios_key_from_name("Backspace");
    case SDLK_ESCAPE: return bios_key_from_name("Esc");
    case SDLK_TAB: return bios_key_from_name("Tab");
    case SDLK_UP: return bios_key_from_name("Up");
    case SDLK_DOWN: return bios_key_from_name("Down");
    case SDLK_LEFT: return bios_key_from_name("Left");
    case SDLK_RIGHT: return bios_key_from_name("Right");
    case SDLK_HOME: return bios_key_from_name("Home");
    case SDLK_END: return bios_key_from_name("End");
    case SDLK_PAGEUP: return bios_key_from_name("PgUp");
    case SDLK_PAGEDOWN: return bios_key_from_name("PgDn");
    case SDLK_INSERT: return bios_key_from_name("Ins");
    case SDLK_DELETE: return bios_key_from_name("Del");
    default: return 0;
  }
}

unsigned window_translate_text(unsigned char c) { return bios_key_from_char(c); }

bool window_is_open() { return w.window != nullptr; }

bool window_open(int width, int height) {
  if (!sdl_start()) return false;
  window_close();
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  // Leave room for the window's frame.
  int scale = std::max(1, std::min((usable.w - 16) / width, (usable.h - 48) / height));
  w.window = SDL_CreateWindow("KVX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                              height * scale, SDL_WINDOW_SHOWN);
  if (!w.window) {
    SDL_Log("kvx: cannot open the window: %s", SDL_GetError());
    return false;
  }
  // The software renderer: a whole-factor scale of a small indexed screen
  // needs no GPU, and a GL context would be made and torn down around every
  // child program.
  w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (!w.renderer) {
    SDL_Log("kvx: cannot draw in the window: %s", SDL_GetError());
    window_close();
    return false;
  }
  SDL_RenderSetLogicalSize(w.renderer, width, height);
  SDL_RenderSetIntegerScale(w.renderer, SDL_TRUE);
  w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!w.texture) {
    window_close();
    return false;
  }
  w.width = width;
  w.height = height;
  w.scale = scale;
  w.argb.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  w.presented = ~0UL;
  w.buttons = 0;
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  SDL_RaiseWindow(w.window);
  return true;
}

void window_close() {
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w.texture = nullptr;
  w.renderer = nullptr;
  w.window = nullptr;
}

void window_shutdown() {
  // SDL stays initialised: graphics open again after a child program.
  window_close();
  if (w.sdl_ready) SDL_PumpEvents();
}

void window_present(bool force) {
  if (!w.window) return;
  unsigned long gen = graphics_generation();
  if (!force && gen == w.presented) return;
  const unsigned char* pixels = graphics_pixels();
  if (!pixels || graphics_width() != w.width || graphics_height() != w.height) return;
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) {
    int r, g, b;
    graphics_palette_entry(i, &r, &g, &b);
    table[i] = 0xFF000000u | static_cast<uint32_t>(r * 255 / 63) << 16 | static_cast<uint32_t>(g * 255 / 63) << 8 |
               static_cast<uint32_t>(b * 255 / 63);
  }
  size_t n = w.argb.size();
  for (size_t i = 0; i < n; ++i) w.argb[i] = table[pixels[i]];
  SDL_UpdateTexture(w.texture, nullptr, w.argb.data(), w.width * 4);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  SDL_RenderPresent(w.renderer);
  w.presented = gen;
}

void window_pump() {
  if (!w.window) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        host_window_closed();
        return;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          host_window_closed();
          // SDL posts a quit event behind the close of its last window: the
          // same close, so it is dropped.
          SDL_FlushEvent(SDL_QUIT);
          return;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          window_present(true);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        input_host_shift(shift_flags_from(static_cast<SDL_Keymod>(e.key.keysym.mod)));
        if (e.type == SDL_KEYDOWN) {
          unsigned code = window_translate_key(e.key.keysym.sym, e.key.keysym.mod);
          input_host_key(code);
          // A Ctrl or Alt letter is a key of its own: the text it may bring is dropped.
          w.drop_text = code != 0 && e.key.keysym.sym >= SDLK_a && e.key.keysym.sym <= SDLK_z;
        }
        break;
      }
      case SDL_TEXTINPUT: {
        if (w.drop_text) {
          w.drop_text = false;
          break;
        }
        for (const char* p = e.text.text; *p; ++p) input_host_key(window_translate_text(static_cast<unsigned char>(*p)));
        break;
      }
      case SDL_MOUSEMOTION:
        input_host_mouse_to(std::clamp(e.motion.x, 0, w.width - 1), std::clamp(e.motion.y, 0, w.height - 1));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int bit = button_bit(e.button.button);
        if (!bit) break;
        input_host_mouse_to(std::clamp(e.button.x, 0, w.width - 1), std::clamp(e.button.y, 0, w.height - 1));
        w.buttons = e.type == SDL_MOUSEBUTTONDOWN ? (w.buttons | bit) : (w.buttons & ~bit);
        input_host_buttons(w.buttons);
        // The program sees every press and release: the rest waits for the next poll.
        return;
      }
      default:
        break;
    }
  }
}

void window_wait(int ms) {
  if (!w.window) return;
  SDL_WaitEventTimeout(nullptr, ms);
}

void window_warp(int x, int y) {
  if (!w.window) return;
  SDL_WarpMouseInWindow(w.window, x * w.scale, y * w.scale);
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
}
