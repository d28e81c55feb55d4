#pragma once
// BGI-style graphics over an 8-bit indexed framebuffer. Names and behaviour
// follow the Borland graphics calls the program was written against.
//
// What callers may rely on:
// - lines include both end points and cover the same pixels from either end;
// - setwritemode(1) XORs line and rectangle only (a rectangle touches each
//   corner once, so any figure drawn twice restores the screen); bar,
//   putpixel, text and putimage always copy (putimage's op still applies);
// - setlinestyle(1, ...) is dotted with the fixed pattern 0xCCCC (two pixels
//   on, two off) from the first pixel of each line or side;
// - everything clips to the screen; getpixel off-screen is 0 and getimage
//   stores 0 for the off-screen part of its block;
// - imagesize = 4 + width * height: a buffer starts with the width and the
//   height as little-endian 16-bit words, then one byte a pixel by rows;
// - text: transparent, in the current colour, top-left at the point; the
//   font (installuserfont: looked up in initgraph's path, then as given) is
//   monospaced: textwidth = characters * cell width, textheight = ascent
//   (8 and 12 at 640x480 with TERMINUS.OTB); bytes 128..255 are code page 437;
// - colours are masked to getmaxcolor(); palette components are 0..63;
// - graphresult() returns the last error and resets it to grOk.

enum graphics_errors {
  grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3,
  grInvalidDriver = -4, grNoLoadMem = -5, grFontNotFound = -8, grNoFontMem = -9,
  grInvalidMode = -10, grError = -11, grIOerror = -12, grInvalidFont = -13,
  grInvalidFontNum = -14
};

void detectgraph(int* driver, int* mode);
void initgraph(int* driver, int* mode, const char* path);
int graphresult();
const char* grapherrormsg(int code);
void closegraph();

int installuserfont(const char* file);
void settextstyle(int font, int direction, int size);
int textwidth(const char* text);
int textheight(const char* text);
void outtextxy(int x, int y, const char* text);

int getmaxx();
int getmaxy();
int getmaxcolor();
void setrgbpalette(int index, int red, int green, int blue);
void setbkcolor(int colour);
void setcolor(int colour);
int getcolor();
void setfillstyle(int pattern, int colour);
void bar(int left, int top, int right, int bottom);
void rectangle(int left, int top, int right, int bottom);
void line(int x1, int y1, int x2, int y2);
// line() for each of count segments (x1, y1, x2, y2), in order.
void lines(const int (*ends)[4], int count);
void setlinestyle(int style, unsigned pattern, int thickness);
void setwritemode(int mode);
void putpixel(int x, int y, int colour);
int getpixel(int x, int y);
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* buffer);
void putimage(int left, int top, const void* buffer, int op);

// The VGA input status register (port 3DAh); bit 3 is the vertical retrace.
// There is no retrace to wait for: the display is never reported in it.
inline int vga_input_status() { return 0; }

// For the hosts and for tests: the framebuffer, one byte a pixel, row by row.
bool graphics_is_open();
int graphics_width();
int graphics_height();
const unsigned char* graphics_pixels();
// For a renderer that sets many pixels of its own (the shader): the
// framebuffer to write, colours already within getmaxcolor(); counts as a
// change of the screen. Null while graphics are closed.
unsigned char* graphics_pixels_to_draw();
// Palette entry i as 0..63 components.
void graphics_palette_entry(int index, int* red, int* green, int* blue);

// Driver numbers: DETECTX (256) or 0 let detectgraph choose (VGA, mode 2).
// VGA (9): modes 0 and 1 are 640x350, 2 is 640x480, 16 colours. IBM8514 (6):
// mode 0 640x480, 1 1024x768, 256 colours. Every other driver of the
// configuration table (11 to 43): modes 0 to 4 are 640x350, 640x480, 800x600,
// 1024x768, 1280x1024, with 16 colours for the 16-colour cards (SVGA16,
// VESA16, ATI16, TSENG316, TSENG416, PARADIS16, TRIDENT16) and 256 for the
// rest. False for an unknown driver or mode.
bool graphics_mode_info(int driver, int mode, int* width, int* height, int* colours);
// Fills the screen with the background colour.
void cleardevice();
int getbkcolor();
// Counts every change of the framebuffer or palette (hosts present on change).
unsigned long graphics_generation();
