// BGI-style graphics over an 8-bit indexed framebuffer.
//
// Pinned behaviour (tests/platform/graphics_test.cpp checks each point):
// - lines include both end points, and a line covers the same pixels whichever
//   end it is drawn from (it is always walked from its lower-left end), so a
//   figure drawn twice by XOR restores the screen;
// - setwritemode(1) XORs line and rectangle only; a rectangle touches each
//   corner once; bar, putpixel, text and putimage ignore the write mode;
// - the dotted style is the fixed 16-pixel pattern 0xCCCC (two on, two off),
//   counted from the first pixel of each line;
// - every operation clips to the screen; getpixel off-screen gives 0 and
//   getimage stores 0 for off-screen pixels;
// - image buffers: width and height as two little-endian 16-bit words, then
//   one byte a pixel, row by row;
// - text is drawn transparently in the current colour, its top-left at the
//   point; textheight is the font's ascent and textwidth the advance times the
//   number of characters (the font is monospaced).
#include "platform/graphics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host_internal.h"

namespace {

struct Font {
  std::string host_path;
  std::vector<unsigned char> data;  // the whole file: the face reads from it
  FT_Face face = nullptr;
  // Glyph cache for the current strike: one bitmap per byte value.
  int strike = -1;
  int strike_wanted = -1;  // the text height the strike was picked for
  int ascent = 0;
  int advance = 0;
  struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> bits;  // one byte a pixel, 0 or 1
    std::vector<uint64_t> row_bits;   // the same as a bit a column, for glyphs up to 64 wide
  };
  std::vector<Glyph> glyphs;
};

struct State {
  bool open = false;
  int width = 640, height = 480;
  int max_colour = 15;
  std::vector<unsigned char> pixels;
  unsigned char palette[256][3] = {};
  int colour = 15;
  int bk_colour = 0;
  int fill_pattern = 1;
  int fill_colour = 15;
  int line_style = 0;
  unsigned line_pattern = 0xFFFF;
  int thickness = 1;
  int write_mode = 0;
  int result = grOk;
  std::string driver_path;  // the path given to initgraph (DOS form or host form)
  FT_Library library = nullptr;
  std::vector<Font> fonts;  // font numbers from 1 on (font 0 is the first one)
  int text_font = 0;
  int text_size = 1;
  unsigned long generation = 0;
};

State g;

void touch() { ++g.generation; }

bool inside(int x, int y) { return x >= 0 && y >= 0 && x < g.width && y < g.height; }

void plot_copy(int x, int y, int colour) {
  if (inside(x, y)) g.pixels[static_cast<size_t>(y) * g.width + x] = static_cast<unsigned char>(colour & g.max_colour);
}

void plot_mode(int x, int y, int colour) {
  if (!inside(x, y)) return;
  unsigned char& p = g.pixels[static_cast<size_t>(y) * g.width + x];
  if (g.write_mode == 1)
    p = static_cast<unsigned char>((p ^ colour) & g.max_colour);
  else
    p = static_cast<unsigned char>(colour & g.max_colour);
}

const char* const error_texts[] = {
    "No error",                                  // 0
    "Graphics not initialized",                  // -1
    "Graphics hardware not detected",            // -2
    "Device driver file not found",              // -3
    "Invalid device driver",                     // -4
    "Not enough memory to load driver",          // -5
    "Out of memory in scan fill",                // -6
    "Out of memory in flood fill",               // -7
    "Font file not found",                       // -8
    "Not enough memory to load font",            // -9
    "Invalid graphics mode for selected driver", // -10
    "Graphics error",                            // -11
    "Graphics I/O error",                        // -12
    "Invalid font file",                         // -13
    "Invalid font number",                       // -14
};

// The standard 16-colour palette on the 0..63 scale; 256-colour modes follow
// it with a grey ramp and a 6x6x6 colour cube.
const unsigned char ega_palette[16][3] = {
    {0, 0, 0},   {0, 0, 42},  {0, 42, 0},  {0, 42, 42},  {42, 0, 0},  {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

void default_palette() {
  for (int i = 0; i < 256; ++i) {
    if (i < 16) {
      std::memcpy(g.palette[i], ega_palette[i], 3);
    } else if (i < 40) {
      unsigned char v = static_cast<unsigned char>((i - 16) * 63 / 23);
      g.palette[i][0] = g.palette[i][1] = g.palette[i][2] = v;
    } else {
      int c = (i - 40) % 216;
      g.palette[i][0] = static_cast<unsigned char>((c / 36) * 63 / 5);
      g.palette[i][1] = static_cast<unsigned char>(((c / 6) % 6) * 63 / 5);
      g.palette[i][2] = static_cast<unsigned char>((c % 6) * 63 / 5);
    }
  }
}

// Code page 437 upper half, for text bytes 128..255.
const char16_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The strike a font size picks: 8-pixel cells up to 1024x768, 10-pixel ones
// at 1280x1024; the size multiplies. Both strikes fit their glyphs, descent
// included, in the program's line of textheight + 2 * (textheight / 5).
int wanted_strike_height() {
  const long long base = g.height <= 768 ? 14 : 18;
  return static_cast<int>(std::min<long long>(INT_MAX, base * std::max(1, g.text_size)));
}

// Limits on what a damaged font may claim: a glyph cell, a bearing and the
// line metrics past them are taken as no glyph (or the strike's height).
constexpr int GLYPH_MAX_PIXELS = 512;
constexpr int GLYPH_MAX_OFFSET = 4096;

bool plausible(long v, long limit) { return v >= -limit && v <= limit; }

// Pixel x of a bitmap row in any of the grey or mono layouts FreeType gives;
// -1 for a layout this code does not read.
int bitmap_pixel(const FT_Bitmap& b, const unsigned char* row, int x) {
  switch (b.pixel_mode) {
    case FT_PIXEL_MODE_MONO: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case FT_PIXEL_MODE_GRAY2: return ((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) >= 2;
    case FT_PIXEL_MODE_GRAY4: return ((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) >= 8;
    case FT_PIXEL_MODE_GRAY: return row[x] >= 128;
  }
  return -1;
}

// Bytes a row of `width` pixels takes in the bitmap's layout; 0 when unknown.
long row_bytes(const FT_Bitmap& b, long width) {
  switch (b.pixel_mode) {
    case FT_PIXEL_MODE_MONO: return (width + 7) / 8;
    case FT_PIXEL_MODE_GRAY2: return (width + 3) / 4;
    case FT_PIXEL_MODE_GRAY4: return (width + 1) / 2;
    case FT_PIXEL_MODE_GRAY: return width;
  }
  return 0;
}

// The rendered glyph in the slot, or an empty glyph when its bitmap is
// missing, of a layout not read here, or of a size no text cell has.
Font::Glyph take_glyph(FT_GlyphSlot slot) {
  Font::Glyph gl;
  const FT_Bitmap& b = slot->bitmap;
  const long width = b.width, rows = b.rows;
  if (width <= 0 || rows <= 0 || width > GLYPH_MAX_PIXELS || rows > GLYPH_MAX_PIXELS || !b.buffer ||
      row_bytes(b, width) == 0 || b.pitch < row_bytes(b, width) || !plausible(slot->bitmap_left, GLYPH_MAX_OFFSET) ||
      !plausible(slot->bitmap_top, GLYPH_MAX_OFFSET))
    return gl;
  gl.left = slot->bitmap_left;
  gl.top = slot->bitmap_top;
  gl.width = static_cast<int>(width);
  gl.rows = static_cast<int>(rows);
  gl.bits.assign(static_cast<size_t>(gl.width) * gl.rows, 0);
  for (int r = 0; r < gl.rows; ++r) {
    const unsigned char* row = b.buffer + static_cast<long>(r) * b.pitch;
    for (int x = 0; x < gl.width; ++x) gl.bits[static_cast<size_t>(r) * gl.width + x] = bitmap_pixel(b, row, x) == 1;
  }
  if (gl.width <= 64) {
    gl.row_bits.assign(static_cast<size_t>(gl.rows), 0);
    for (int r = 0; r < gl.rows; ++r)
      for (int x = 0; x < gl.width; ++x)
        if (gl.bits[static_cast<size_t>(r) * gl.width + x]) gl.row_bits[static_cast<size_t>(r)] |= uint64_t{1} << x;
  }
  return gl;
}

// Picks and renders the strike for the text size. Whatever the face holds,
// the font is left with 256 glyphs (empty where one cannot be drawn) and a
// positive ascent and advance.
void load_strike(Font& f) {
  if (!f.face || f.face->num_fixed_sizes <= 0 || !f.face->available_sizes) return;
  int want = wanted_strike_height();
  if (want == f.strike_wanted) return;  // text is measured a character at a time
  f.strike_wanted = want;
  int best = 0;
  for (int i = 0; i < f.face->num_fixed_sizes; ++i) {
    int h = f.face->available_sizes[i].height;
    int bh = f.face->available_sizes[best].height;
    if (h <= want && (bh > want || h > bh)) best = i;
    if (bh > want && h < bh) best = i;
  }
  if (best == f.strike) return;
  f.strike = best;
  f.glyphs.assign(256, Font::Glyph{});
  const int strike_height = std::clamp<int>(f.face->available_sizes[best].height, 1, GLYPH_MAX_PIXELS);
  f.ascent = strike_height;
  f.advance = 0;
  if (FT_Select_Size(f.face, best) != 0 || !f.face->size) {
    f.advance = std::max(1, strike_height / 2);
    return;
  }
  const long ascender = f.face->size->metrics.ascender >> 6;
  if (ascender > 0 && ascender <= GLYPH_MAX_PIXELS) f.ascent = static_cast<int>(ascender);
  for (int c = 0; c < 256; ++c) {
    unsigned long code = c < 128 ? static_cast<unsigned long>(c) : cp437_high[c - 128];
    if (c < 32) continue;
    if (FT_Load_Char(f.face, code, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) continue;
    FT_GlyphSlot slot = f.face->glyph;
    if (!slot) continue;
    const long advance = slot->advance.x >> 6;
    if (c == 'H' && advance > 0 && advance <= GLYPH_MAX_PIXELS) f.advance = static_cast<int>(advance);
    f.glyphs[c] = take_glyph(slot);
  }
  const long max_advance = f.face->size->metrics.max_advance >> 6;
  if (f.advance == 0 && max_advance > 0 && max_advance <= GLYPH_MAX_PIXELS) f.advance = static_cast<int>(max_advance);
  if (f.advance == 0) f.advance = std::max(1, strike_height / 2);
}

// A strike with at least one printable glyph to draw.
bool strike_draws(const Font& f) {
  for (size_t c = 33; c < f.glyphs.size() && c < 127; ++c)
    if (!f.glyphs[c].bits.empty()) return true;
  return false;
}

// The font file's bytes; grFontNotFound when it cannot be read, grNoFontMem
// when it is larger than any font.
int read_font_file(const char* dos_name, std::vector<unsigned char>& data) {
  constexpr size_t FONT_MAX_BYTES = size_t{64} << 20;
  switch (dos_read_file(dos_name, data, FONT_MAX_BYTES)) {
    case DOS_READ_OK: return grOk;
    case DOS_READ_TOO_LARGE: return grNoFontMem;
    default: return grFontNotFound;
  }
}

Font* current_font() {
  if (g.fonts.empty()) return nullptr;
  size_t index = g.text_font <= 0 ? 0 : static_cast<size_t>(g.text_font - 1);
  if (index >= g.fonts.size()) return nullptr;
  Font& f = g.fonts[index];
  load_strike(f);
  return f.face ? &f : nullptr;
}

void free_fonts() {
  for (Font& f : g.fonts)
    if (f.face) FT_Done_Face(f.face);
  g.fonts.clear();
  if (g.library) FT_Done_FreeType(g.library);
  g.library = nullptr;
}

// Line pixels, walked from the end with the smaller x (then smaller y) so
// that both directions cover the same pixels with the same pattern phase.
template <typename Plot>
void walk_line(long x1, long y1, long x2, long y2, Plot plot) {
  if (x2 < x1 || (x2 == x1 && y2 < y1)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  long dx = x2 - x1, dy = std::labs(y2 - y1);
  long sy = y1 < y2 ? 1 : -1;
  long err = dx - dy;
  long x = x1, y = y1;
  for (long n = 0;; ++n) {
    plot(x, y, n);
    if (x == x2 && y == y2) break;
    long e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += 1;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

unsigned style_pattern() {
  switch (g.line_style) {
    case 1: return 0xCCCC;  // dotted
    case 2: return 0xFC78;  // centre
    case 3: return 0xF8F8;  // dashed
    case 4: return g.line_pattern & 0xFFFF;
    default: return 0xFFFF;
  }
}

// Clips a far-away line to a box just outside the screen so that the walk
// stays short; lines within reach are walked exactly as given.
bool reach_line(long& x1, long& y1, long& x2, long& y2) {
  const long limit = 1L << 15;
  if (std::labs(x1) < limit && std::labs(y1) < limit && std::labs(x2) < limit && std::labs(y2) < limit) return true;
  double t0 = 0, t1 = 1;
  double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
  double p[4] = {-dx, dx, -dy, dy};
  double q[4] = {static_cast<double>(x1) + 2, static_cast<double>(g.width + 1 - x1), static_cast<double>(y1) + 2,
                 static_cast<double>(g.height + 1 - y1)};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
    } else {
      double t = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  long nx1 = std::lround(x1 + t0 * dx), ny1 = std::lround(y1 + t0 * dy);
  long nx2 = std::lround(x1 + t1 * dx), ny2 = std::lround(y1 + t1 * dy);
  x1 = nx1; y1 = ny1; x2 = nx2; y2 = ny2;
  return true;
}

// A solid one-pixel line with both ends on the screen: the walk of
// walk_line straight on the framebuffer rows. That walk steps along the
// major axis at every pixel (for every line a screen holds), so a line is
// major + 1 pixels long; with e starting at major - minor and losing minor
// a step, a step is also a minor one when 2e < major before it, and then e
// gains major. Both slopes come to this one form.
struct SolidWalk {
  long start;  // the first pixel's index in the framebuffer
  long major, minor, straight, diagonal;
  bool x_major, up;
};

SolidWalk solid_walk(long a1, long b1, long a2, long b2) {
  // From the end with the smaller x (then smaller y), chosen without a jump.
  const bool flip = a2 < a1 || (a2 == a1 && b2 < b1);
  const long x1 = flip ? a2 : a1, y1 = flip ? b2 : b1, x2 = flip ? a1 : a2, y2 = flip ? b1 : b2;
  const long dx = x2 - x1, dy = y1 < y2 ? y2 - y1 : y1 - y2;
  const bool up = y2 < y1;
  const long step = up ? -static_cast<long>(g.width) : g.width;
  const bool x_major = dx >= dy;
  return SolidWalk{y1 * g.width + x1, x_major ? dx : dy, x_major ? dy : dx, x_major ? 1 : step, step + 1,
                   x_major, up};
}

// op(index) for each pixel of the walk, from the first.
template <typename Op>
void walk_solid_line(const SolidWalk& w, Op op) {
  long at = w.start;
  long e = w.major - w.minor;
  for (long n = w.major;; --n) {
    op(at);
    if (n == 0) break;
    const bool minor = 2 * e < w.major;
    e += minor ? w.major - w.minor : -w.minor;
    at += minor ? w.diagonal : w.straight;
  }
}

// Copy-mode lines of at most SHORT_LINE pixels, the most common by far, are
// stored from a table of their pixels' offsets from the first, made by the
// walk above for every length, slope and direction: SHORT_LINE stores
// whatever the line's length, the entries past its last pixel naming that
// pixel again (storing the same colour twice changes nothing), so no jump
// depends on the line.
constexpr long SHORT_LINE = 8;

// Made by initgraph for the screen's width.
struct ShortLineTable {
  // [x major][up][major][minor][pixel]
  int32_t offset[2][2][SHORT_LINE][SHORT_LINE][SHORT_LINE];
};
ShortLineTable short_lines;

void make_short_line_table() {
  for (int x_major = 0; x_major < 2; ++x_major)
    for (int up = 0; up < 2; ++up) {
      const long step = up ? -static_cast<long>(g.width) : g.width;
      for (long major = 0; major < SHORT_LINE; ++major)
        for (long minor = 0; minor <= major; ++minor) {
          int32_t* o = short_lines.offset[x_major][up][major][minor];
          const SolidWalk w{0, major, minor, x_major ? 1 : step, step + 1, x_major != 0, up != 0};
          long k = 0;
          walk_solid_line(w, [&](long at) { o[k++] = static_cast<int32_t>(at); });
          for (; k < SHORT_LINE; ++k) o[k] = o[major];
        }
    }
}

// The same pixels by the line's deltas dx, dy (each -SHORT_LINE + 1 to
// SHORT_LINE - 1) as offsets from its first end, whichever end the walk
// starts from: a list of lines is copied with no walk to set up.
struct ShortDeltaTable {
  int32_t offset[2 * SHORT_LINE - 1][2 * SHORT_LINE - 1][SHORT_LINE];  // [dy][dx][pixel]
};
ShortDeltaTable short_deltas;

void make_short_delta_table() {
  for (long dy = -SHORT_LINE + 1; dy < SHORT_LINE; ++dy)
    for (long dx = -SHORT_LINE + 1; dx < SHORT_LINE; ++dx) {
      int32_t* o = short_deltas.offset[dy + SHORT_LINE - 1][dx + SHORT_LINE - 1];
      const SolidWalk w = solid_walk(0, 0, dx, dy);
      long k = 0;
      walk_solid_line(w, [&](long at) { o[k++] = static_cast<int32_t>(at); });
      for (; k < SHORT_LINE; ++k) o[k] = o[w.major];
    }
}

void copy_short_line(const SolidWalk& w, unsigned char colour) {
  unsigned char* p = g.pixels.data() + w.start;
  const int32_t* o = short_lines.offset[w.x_major][w.up][w.major][w.minor];
  for (long k = 0; k < SHORT_LINE; ++k) p[o[k]] = colour;
}

bool solid_style() { return g.thickness < 3 && style_pattern() == 0xFFFF; }

bool on_screen(long x1, long y1, long x2, long y2) {
  return x1 >= 0 && x2 >= 0 && y1 >= 0 && y2 >= 0 && x1 < g.width && x2 < g.width && y1 < g.height &&
         y2 < g.height;
}

// XORs count pixels from p on, step apart; a level run eight at a time.
void xor_straight_line(unsigned char* p, long count, long step, unsigned char colour, unsigned char mask) {
  long k = 0;
  if (step == 1) {
    const uint64_t colour8 = uint64_t{colour} * 0x0101010101010101u, mask8 = uint64_t{mask} * 0x0101010101010101u;
    for (; k + 8 <= count; k += 8) {
      uint64_t v;
      std::memcpy(&v, p + k, 8);
      v = (v ^ colour8) & mask8;
      std::memcpy(p + k, &v, 8);
    }
  }
  for (; k < count; ++k) p[k * step] = static_cast<unsigned char>((p[k * step] ^ colour) & mask);
}

// A solid line (solid_style) with both ends on the screen.
[[gnu::always_inline]] inline void draw_solid_line(long x1, long y1, long x2, long y2) {
  const unsigned char colour = static_cast<unsigned char>(g.colour & g.max_colour);
  const unsigned char mask = static_cast<unsigned char>(g.max_colour);
  const SolidWalk w = solid_walk(x1, y1, x2, y2);
  unsigned char* p = g.pixels.data();
  if (g.write_mode == 1 && w.minor == 0) {
    // A level or upright line (the crosshair's), the same pixels with no walk.
    xor_straight_line(p + w.start, w.major + 1, w.straight, colour, mask);
  } else if (g.write_mode == 1) {
    walk_solid_line(w, [p, colour, mask](long at) { p[at] = static_cast<unsigned char>((p[at] ^ colour) & mask); });
  } else if (w.major < SHORT_LINE) {
    copy_short_line(w, colour);
  } else {
    walk_solid_line(w, [p, colour](long at) { p[at] = colour; });
  }
}

void draw_line(long x1, long y1, long x2, long y2) {
  if (!g.open) return;
  if (solid_style() && on_screen(x1, y1, x2, y2)) {
    draw_solid_line(x1, y1, x2, y2);
    touch();
    return;
  }
  if (!reach_line(x1, y1, x2, y2)) return;
  unsigned pattern = style_pattern();
  int colour = g.colour;
  bool steep = std::labs(y2 - y1) > std::labs(x2 - x1);
  walk_line(x1, y1, x2, y2, [&](long x, long y, long n) {
    if (!((pattern >> (15 - (n & 15))) & 1)) return;
    if (g.thickness >= 3) {
      // Thick lines widen across their minor direction.
      for (int d = -1; d <= 1; ++d) {
        if (steep)
          plot_mode(static_cast<int>(x + d), static_cast<int>(y), colour);
        else
          plot_mode(static_cast<int>(x), static_cast<int>(y + d), colour);
      }
    } else {
      if (x >= 0 && y >= 0 && x < g.width && y < g.height) plot_mode(static_cast<int>(x), static_cast<int>(y), colour);
    }
  });
  touch();
}

void put_u16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
unsigned get_u16(const unsigned char* p) { return p[0] | (p[1] << 8); }

void normalise(int& a, int& b) {
  if (a > b) std::swap(a, b);
}

struct ModeInfo {
  int width, height, colours;
};

const ModeInfo resolutions[5] = {{640, 350, 0}, {640, 480, 0}, {800, 600, 0}, {1024, 768, 0}, {1280, 1024, 0}};

}  // namespace

bool graphics_mode_info(int driver, int mode, int* width, int* height, int* colours) {
  int w = 0, h = 0, c = 0;
  if (driver == 9) {  // VGA: 0 and 1 are the 350-line modes, 2 is 640x480
    if (mode < 0 || mode > 2) return false;
    w = 640; h = mode == 2 ? 480 : 350; c = 16;
  } else if (driver == 6) {  // IBM8514: 640x480 and 1024x768, 256 colours
    if (mode < 0 || mode > 1) return false;
    w = mode == 0 ? 640 : 1024; h = mode == 0 ? 480 : 768; c = 256;
  } else if (driver >= 11 && driver <= 43 && driver != 22) {
    if (mode < 0 || mode > 4) return false;
    w = resolutions[mode].width; h = resolutions[mode].height;
    // The 16-colour cards; every other (256, 32K, 64K) gets 256 colours.
    static const int sixteen[] = {14, 18, 23, 27, 29, 35, 38};
    c = std::find(std::begin(sixteen), std::end(sixteen), driver) != std::end(sixteen) ? 16 : 256;
  } else {
    return false;
  }
  if (width) *width = w;
  if (height) *height = h;
  if (colours) *colours = c;
  return true;
}

void detectgraph(int* driver, int* mode) {
  g.result = grOk;
  if (!driver || !mode) {
    g.result = grError;
    return;
  }
  if (*driver == 0 || *driver == 256) {
    *driver = 9;
    *mode = 2;
  }
}

void initgraph(int* driver, int* mode, const char* path) {
  g.result = grOk;
  if (!driver || !mode) {
    g.result = grError;
    return;
  }
  if (*driver == 0 || *driver == 256) detectgraph(driver, mode);
  int w, h, c;
  int d = *driver;
  if (!graphics_mode_info(d, 0, nullptr, nullptr, nullptr)) {
    g.result = grInvalidDriver;
    return;
  }
  if (!graphics_mode_info(d, *mode, &w, &h, &c)) {
    g.result = grInvalidMode;
    return;
  }
  if (!host_open_screen(w, h)) {
    g.result = grNotDetected;
    return;
  }
  g.open = true;
  g.width = w;
  g.height = h;
  g.max_colour = c - 1;
  g.pixels.assign(static_cast<size_t>(w) * h, 0);
  make_short_line_table();
  make_short_delta_table();
  default_palette();
  g.colour = g.max_colour;
  g.bk_colour = 0;
  g.fill_pattern = 1;
  g.fill_colour = g.max_colour;
  g.line_style = 0;
  g.line_pattern = 0xFFFF;
  g.thickness = 1;
  g.write_mode = 0;
  g.driver_path = path ? path : "";
  g.text_font = 0;
  g.text_size = 1;
  touch();
}

int graphresult() {
  int r = g.result;
  g.result = grOk;
  return r;
}

const char* grapherrormsg(int code) {
  if (code > 0 || code < -14) return "Unknown graphics error";
  return error_texts[-code];
}

void closegraph() {
  if (!g.open) return;
  g.open = false;
  free_fonts();
  g.pixels.clear();
  host_close_screen();
}

int installuserfont(const char* file) {
  if (!g.open) {
    g.result = grNoInitGraph;
    return grNoInitGraph;
  }
  if (!file || !*file) {
    g.result = grFontNotFound;
    return grFontNotFound;
  }
  // The font is looked up in the driver path first, then as given.
  std::string dos_name;
  if (!g.driver_path.empty()) {
    std::string dir = g.driver_path;
    std::string joined = dir + ((dir.back() == '\\' || dir.back() == '/') ? "" : "\\") + file;
    if (dos_file_exists(joined.c_str())) dos_name = joined;
  }
  if (dos_name.empty() && dos_file_exists(file)) dos_name = file;
  if (dos_name.empty()) {
    g.result = grFontNotFound;
    return grFontNotFound;
  }
  Font f;
  dos_path_to_host(dos_name.c_str(), f.host_path);
  // Read whole (and only from a plain file): the face keeps no file open.
  const int read = read_font_file(dos_name.c_str(), f.data);
  if (read != grOk) {
    g.result = read;
    return read;
  }
  if (!g.library && FT_Init_FreeType(&g.library) != 0) {
    g.result = grNoFontMem;
    return grNoFontMem;
  }
  if (FT_New_Memory_Face(g.library, f.data.data(), static_cast<FT_Long>(f.data.size()), 0, &f.face) != 0 ||
      !FT_IS_FIXED_WIDTH(f.face)) {
    if (f.face) FT_Done_Face(f.face);
    g.result = grInvalidFont;
    return grInvalidFont;
  }
  // A font whose strike for the text size draws nothing is no font.
  load_strike(f);
  if (!strike_draws(f)) {
    FT_Done_Face(f.face);
    g.result = grInvalidFont;
    return grInvalidFont;
  }
  g.fonts.push_back(std::move(f));
  return static_cast<int>(g.fonts.size());
}

void settextstyle(int font, int /*direction*/, int size) {
  if (font < 0 || font > static_cast<int>(g.fonts.size())) {
    g.result = grInvalidFontNum;
    return;
  }
  if (font == 0 && g.fonts.empty()) {
    g.result = grFontNotFound;
    return;
  }
  g.text_font = font;
  g.text_size = size < 1 ? 1 : size;
}

int textwidth(const char* text) {
  if (!text) return 0;
  Font* f = current_font();
  int advance = f ? f->advance : 8;
  return static_cast<int>(std::strlen(text)) * advance;
}

int textheight(const char* /*text*/) {
  Font* f = current_font();
  return f ? f->ascent : 8;
}

void outtextxy(int x, int y, const char* text) {
  if (!g.open || !text) return;
  Font* f = current_font();
  if (!f || f->glyphs.size() < 256) return;
  const unsigned char colour = static_cast<unsigned char>(g.colour & g.max_colour);
  const long width = g.width, height = g.height;
  unsigned char* pixels = g.pixels.data();
  long pen = x;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const Font::Glyph& gl = f->glyphs[*p];
    const long gx = pen + gl.left, gy = static_cast<long>(y) + f->ascent - gl.top;
    // The glyph's cells on the screen, clipped once.
    const long c0 = std::max(0L, -gx), c1 = std::min<long>(gl.width, width - gx);
    const long r0 = std::max(0L, -gy), r1 = std::min<long>(gl.rows, height - gy);
    if (c0 < c1 && !gl.row_bits.empty()) {
      // Only the set pixels are visited (most of a cell is blank).
      const uint64_t below_c1 = c1 >= 64 ? ~uint64_t{0} : (uint64_t{1} << c1) - 1;
      const uint64_t columns = below_c1 & ~((uint64_t{1} << c0) - 1);
      for (long r = r0; r < r1; ++r) {
        unsigned char* row = pixels + (gy + r) * width + gx;
        for (uint64_t m = gl.row_bits[static_cast<size_t>(r)] & columns; m != 0; m &= m - 1)
          row[std::countr_zero(m)] = colour;
      }
    } else {
      for (long r = r0; r < r1; ++r) {
        const unsigned char* bits = gl.bits.data() + r * gl.width;
        unsigned char* row = pixels + (gy + r) * width + gx;
        for (long c = c0; c < c1; ++c)
          if (bits[c]) row[c] = colour;
      }
    }
    pen += f->advance;
  }
  touch();
}

int getmaxx() { return g.width - 1; }
int getmaxy() { return g.height - 1; }
int getmaxcolor() { return g.max_colour; }

void setrgbpalette(int index, int red, int green, int blue) {
  if (index < 0 || index > g.max_colour) return;
  g.palette[index][0] = static_cast<unsigned char>(std::clamp(red, 0, 63));
  g.palette[index][1] = static_cast<unsigned char>(std::clamp(green, 0, 63));
  g.palette[index][2] = static_cast<unsigned char>(std::clamp(blue, 0, 63));
  touch();
}

void setbkcolor(int colour) { g.bk_colour = colour & g.max_colour; }
int getbkcolor() { return g.bk_colour; }
void setcolor(int colour) { g.colour = colour & g.max_colour; }
int getcolor() { return g.colour; }

void setfillstyle(int pattern, int colour) {
  g.fill_pattern = pattern;
  g.fill_colour = colour & g.max_colour;
}

void bar(int left, int top, int right, int bottom) {
  if (!g.open) return;
  normalise(left, right);
  normalise(top, bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, g.width - 1);
  bottom = std::min(bottom, g.height - 1);
  int colour = g.fill_pattern == 0 ? g.bk_colour : g.fill_colour;
  for (int y = top; y <= bottom; ++y)
    std::memset(&g.pixels[static_cast<size_t>(y) * g.width + left], colour & g.max_colour,
                static_cast<size_t>(std::max(0, right - left + 1)));
  touch();
}

void cleardevice() {
  if (!g.open) return;
  std::fill(g.pixels.begin(), g.pixels.end(), static_cast<unsigned char>(g.bk_colour));
  touch();
}

void rectangle(int left, int top, int right, int bottom) {
  normalise(left, right);
  normalise(top, bottom);
  // Each corner belongs to one side only, so XOR touches it once.
  draw_line(left, top, right, top);
  if (bottom != top) draw_line(left, bottom, right, bottom);
  if (bottom - top >= 2) {
    draw_line(left, top + 1, left, bottom - 1);
    if (right != left) draw_line(right, top + 1, right, bottom - 1);
  }
}

void line(int x1, int y1, int x2, int y2) { draw_line(x1, y1, x2, y2); }

// Copy-mode solid lines of a list: the short ones on the screen from the
// table by their deltas, with the screen's values read once (a pixel store
// may alias anything), the others as draw_line has them.
static void copy_solid_lines(const int (*ends)[4], int count) {
  unsigned char* const pixels = g.pixels.data();
  const long width = g.width, height = g.height;
  const unsigned char colour = static_cast<unsigned char>(g.colour & g.max_colour);
  const auto on = [width, height](long x, long y) {
    return static_cast<unsigned long>(x) < static_cast<unsigned long>(width) &&
           static_cast<unsigned long>(y) < static_cast<unsigned long>(height);
  };
  constexpr unsigned long reach = 2 * SHORT_LINE - 1;
  for (int n = 0; n < count; ++n) {
    const long x1 = ends[n][0], y1 = ends[n][1], x2 = ends[n][2], y2 = ends[n][3];
    const unsigned long dx = static_cast<unsigned long>(x2 - x1 + SHORT_LINE - 1);
    const unsigned long dy = static_cast<unsigned long>(y2 - y1 + SHORT_LINE - 1);
    if (!on(x1, y1) || !on(x2, y2)) {
      draw_line(x1, y1, x2, y2);
    } else if (dx < reach && dy < reach) {
      unsigned char* const p = pixels + y1 * width + x1;
      const int32_t* o = short_deltas.offset[dy][dx];
      for (long k = 0; k < SHORT_LINE; ++k) p[o[k]] = colour;
    } else {
      walk_solid_line(solid_walk(x1, y1, x2, y2), [pixels, colour](long at) { pixels[at] = colour; });
    }
  }
}

void lines(const int (*ends)[4], int count) {
  if (!g.open || count <= 0) return;
  const bool solid = solid_style();
  if (solid && g.write_mode != 1) {
    copy_solid_lines(ends, count);
    touch();
    return;
  }
  for (int n = 0; n < count; ++n) {
    const int* e = ends[n];
    if (solid && on_screen(e[0], e[1], e[2], e[3]))
      draw_solid_line(e[0], e[1], e[2], e[3]);
    else
      draw_line(e[0], e[1], e[2], e[3]);
  }
  touch();
}

void setlinestyle(int style, unsigned pattern, int thickness) {
  if (style < 0 || style > 4) {
    g.result = grError;
    return;
  }
  g.line_style = style;
  g.line_pattern = pattern;
  g.thickness = thickness >= 3 ? 3 : 1;
}

void setwritemode(int mode) { g.write_mode = mode == 1 ? 1 : 0; }

void putpixel(int x, int y, int colour) {
  if (!g.open) return;
  plot_copy(x, y, colour);
  touch();
}

int getpixel(int x, int y) {
  if (!g.open || !inside(x, y)) return 0;
  return g.pixels[static_cast<size_t>(y) * g.width + x];
}

unsigned imagesize(int left, int top, int right, int bottom) {
  normalise(left, right);
  normalise(top, bottom);
  long w = static_cast<long>(right) - left + 1, h = static_cast<long>(bottom) - top + 1;
  if (w > 0xFFFF || h > 0xFFFF) return 0;
  return static_cast<unsigned>(4 + w * h);
}

void getimage(int left, int top, int right, int bottom, void* buffer) {
  if (!buffer) return;
  normalise(left, right);
  normalise(top, bottom);
  long w = static_cast<long>(right) - left + 1, h = static_cast<long>(bottom) - top + 1;
  if (w > 0xFFFF || h > 0xFFFF) return;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  put_u16(out, static_cast<unsigned>(w));
  put_u16(out + 2, static_cast<unsigned>(h));
  unsigned char* p = out + 4;
  // Row by row: the part on the screen copied, the rest 0.
  const long x0 = std::max(0L, static_cast<long>(left)), x1 = std::min(static_cast<long>(g.width), left + w);
  for (long y = 0; y < h; ++y, p += w) {
    const long sy = top + y;
    if (!g.open || sy < 0 || sy >= g.height || x0 >= x1) {
      std::memset(p, 0, static_cast<size_t>(w));
      continue;
    }
    std::memset(p, 0, static_cast<size_t>(x0 - left));
    std::memcpy(p + (x0 - left), &g.pixels[static_cast<size_t>(sy) * g.width + x0], static_cast<size_t>(x1 - x0));
    std::memset(p + (x1 - left), 0, static_cast<size_t>(left + w - x1));
  }
}

void putimage(int left, int top, const void* buffer, int op) {
  if (!g.open || !buffer) return;
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  int w = static_cast<int>(get_u16(in)), h = static_cast<int>(get_u16(in + 2));
  const unsigned char* p = in + 4;
  if (op == 0) {
    // Copy: the rows' parts on the screen at once (colours masked as ever;
    // the mask held in a local, as the stores could alias the state).
    const unsigned char mask = static_cast<unsigned char>(g.max_colour);
    const long x0 = std::max(0L, static_cast<long>(left)), x1 = std::min(static_cast<long>(g.width), static_cast<long>(left) + w);
    for (int y = 0; y < h && x0 < x1; ++y) {
      const long sy = static_cast<long>(top) + y;
      if (sy < 0 || sy >= g.height) continue;
      const unsigned char* from = p + static_cast<size_t>(y) * w + (x0 - left);
      unsigned char* to = &g.pixels[static_cast<size_t>(sy) * g.width + x0];
      const long n = x1 - x0;
      long x = 0;
      if (mask == 0xff) {
        std::memcpy(to, from, static_cast<size_t>(n));
        x = n;
      }
      // Eight pixels at a time; the bytes may overlap nowhere (the buffer is the caller's).
      const uint64_t mask8 = uint64_t{mask} * 0x0101010101010101u;
      for (; x + 8 <= n; x += 8) {
        uint64_t v;
        std::memcpy(&v, from + x, 8);
        v &= mask8;
        std::memcpy(to + x, &v, 8);
      }
      for (; x < n; ++x) to[x] = static_cast<unsigned char>(from[x] & mask);
    }
    touch();
    return;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned char v = p[static_cast<size_t>(y) * w + x];
      int sx = left + x, sy = top + y;
      if (!inside(sx, sy)) continue;
      unsigned char& d = g.pixels[static_cast<size_t>(sy) * g.width + sx];
      switch (op) {
        case 1: d = static_cast<unsigned char>((d ^ v) & g.max_colour); break;
        case 2: d = static_cast<unsigned char>((d | v) & g.max_colour); break;
        case 3: d = static_cast<unsigned char>(d & v); break;
        case 4: d = static_cast<unsigned char>(~v & g.max_colour); break;
        default: d = static_cast<unsigned char>(v & g.max_colour); break;
      }
    }
  }
  touch();
}

bool graphics_is_open() { return g.open; }
int graphics_width() { return g.width; }
int graphics_height() { return g.height; }
const unsigned char* graphics_pixels() { return g.open ? g.pixels.data() : nullptr; }
unsigned char* graphics_pixels_to_draw() {
  if (!g.open) return nullptr;
  touch();
  return g.pixels.data();
}
unsigned long graphics_generation() { return g.generation; }

void graphics_palette_entry(int index, int* red, int* green, int* blue) {
  index &= 255;
  if (red) *red = g.palette[index][0];
  if (green) *green = g.palette[index][1];
  if (blue) *blue = g.palette[index][2];
}
