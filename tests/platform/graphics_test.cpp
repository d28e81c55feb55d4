// Pixel-level checks of the graphics operations.
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host_internal.h"

namespace {

const char* const font_dir = "/usr/share/fonts/opentype/terminus";

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { open_mode(9, 2); }
  void TearDown() override { closegraph(); }

  void open_mode(int driver, int mode) {
    closegraph();
    ASSERT_TRUE(host_start_headless(""));
    int d = driver, m = mode;
    initgraph(&d, &m, font_dir);
    ASSERT_EQ(graphresult(), grOk);
  }
  std::vector<unsigned char> screen() const {
    return std::vector<unsigned char>(graphics_pixels(),
                                      graphics_pixels() + static_cast<size_t>(graphics_width()) * graphics_height());
  }
  // Fills the screen with a pattern of every colour so XOR and copy differ.
  void noise() {
    for (int y = 0; y <= getmaxy(); ++y)
      for (int x = 0; x <= getmaxx(); ++x) putpixel(x, y, (x * 7 + y * 13) % (getmaxcolor() + 1));
  }
  int count_colour(int colour) const {
    int n = 0;
    for (unsigned char p : screen()) n += p == colour;
    return n;
  }
};

TEST(GraphicsModes, EveryDriverAndModeOfTheTableOpens) {
  struct Case {
    int driver, mode, maxx, maxy, maxcolor;
  };
  const Case cases[] = {
      {9, 0, 639, 349, 15},    {9, 1, 639, 349, 15},     {9, 2, 639, 479, 15},     {6, 0, 639, 479, 255},
      {6, 1, 1023, 767, 255},  {11, 0, 639, 349, 255},   {11, 1, 639, 479, 255},   {15, 2, 799, 599, 255},
      {14, 3, 1023, 767, 15},  {19, 4, 1279, 1023, 255}, {18, 2, 799, 599, 15},    {43, 4, 1279, 1023, 255},
      {38, 1, 639, 479, 15},   {21, 3, 1023, 767, 255},  {256, 0, 639, 479, 15},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(host_start_headless(""));
    int d = c.driver, m = c.mode;
    detectgraph(&d, &m);
    EXPECT_EQ(graphresult(), grOk);
    initgraph(&d, &m, font_dir);
    EXPECT_EQ(graphresult(), grOk) << c.driver << "/" << c.mode;
    EXPECT_EQ(getmaxx(), c.maxx) << c.driver << "/" << c.mode;
    EXPECT_EQ(getmaxy(), c.maxy) << c.driver << "/" << c.mode;
    EXPECT_EQ(getmaxcolor(), c.maxcolor) << c.driver << "/" << c.mode;
    closegraph();
  }
  // Every driver number of the configuration table has at least mode 0.
  const int drivers[] = {9, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27,
                         28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
  for (int d : drivers) EXPECT_TRUE(graphics_mode_info(d, 0, nullptr, nullptr, nullptr)) << d;
}

TEST(GraphicsModes, DetectPicksVga640x480) {
  int d = 256, m = 7;
  detectgraph(&d, &m);
  EXPECT_EQ(d, 9);
  EXPECT_EQ(m, 2);
  d = 15;
  m = 3;
  detectgraph(&d, &m);  // a configured driver stays as it is
  EXPECT_EQ(d, 15);
  EXPECT_EQ(m, 3);
}

TEST(GraphicsModes, UnknownDriverOrModeIsAnErrorWithItsText) {
  struct Case {
    int driver, mode, error;
  };
  const Case cases[] = {{5, 0, grInvalidDriver}, {22, 0, grInvalidDriver}, {44, 1, grInvalidDriver},
                        {9, 3, grInvalidMode},   {6, 2, grInvalidMode},    {15, 5, grInvalidMode},
                        {9, -1, grInvalidMode}};
  for (const Case& c : cases) {
    ASSERT_TRUE(host_start_headless(""));
    int d = c.driver, m = c.mode;
    initgraph(&d, &m, font_dir);
    int r = graphresult();
    EXPECT_EQ(r, c.error) << c.driver << "/" << c.mode;
    EXPECT_FALSE(graphics_is_open());
    EXPECT_EQ(graphresult(), grOk) << "graphresult resets";
    EXPECT_STRNE(grapherrormsg(r), grapherrormsg(grOk));
  }
  EXPECT_STREQ(grapherrormsg(grInvalidDriver), "Invalid device driver");
  EXPECT_STREQ(grapherrormsg(grInvalidMode), "Invalid graphics mode for selected driver");
  EXPECT_STREQ(grapherrormsg(grFontNotFound), "Font file not found");
}

TEST_F(Graphics, LinesIncludeBothEndsInEveryDirection) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{10, 10, 50, 10}, {50, 20, 10, 20}, {30, 5, 30, 60}, {40, 60, 40, 5},
                        {5, 5, 45, 25},   {45, 95, 5, 70},  {100, 100, 100, 100}, {60, 10, 70, 80}};
  setcolor(12);
  for (const Case& c : cases) {
    bar(0, 0, getmaxx(), getmaxy());
    setfillstyle(1, 0);
    bar(0, 0, getmaxx(), getmaxy());
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(getpixel(c.x1, c.y1), 12);
    EXPECT_EQ(getpixel(c.x2, c.y2), 12);
    int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    EXPECT_EQ(count_colour(12), std::max(dx, dy) + 1) << "one pixel a step";
    // The same pixels from the other end.
    std::vector<unsigned char> forward = screen();
    bar(0, 0, getmaxx(), getmaxy());
    line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(screen(), forward);
  }
}

// A line wholly on the screen and the same line moved so that it starts off
// the left or the top edge are drawn by different paths; the walk must not
// depend on which: the cells left on the screen are the same, moved.
TEST_F(Graphics, LineOnTheScreenTakesTheCellsOfTheSameLineLeavingIt) {
  struct Case {
    int dx, dy;
  };
  const Case cases[] = {{0, 0},  {7, 0},   {0, 9},   {9, 9},   {-9, 9},  {12, 5},  {5, 12},
                        {-12, 5}, {-5, -12}, {40, 3},  {3, 40},  {17, -11}, {1, 2},   {2, -1},
                        {63, 64}, {64, 63}, {-100, 37}, {37, -100}};
  std::vector<std::pair<int, int>> on_screen, moved;
  auto cells = [&](std::vector<std::pair<int, int>>& out, int ox, int oy) {
    out.clear();
    for (int y = 0; y <= getmaxy(); ++y)
      for (int x = 0; x <= getmaxx(); ++x)
        if (getpixel(x, y) == 12) out.emplace_back(x + ox, y + oy);
  };
  for (int mode = 0; mode <= 1; ++mode) {
    setwritemode(mode);
    for (const Case& c : cases) {
      for (int shift : {0, 1}) {
        // Start at (200, 200); the moved copy starts 3 cells beyond the left
        // (shift 0) or the top (shift 1) edge.
        const int x1 = 200, y1 = 200;
        const int mx = shift == 0 ? -3 - x1 : 0, my = shift == 1 ? -3 - y1 : 0;
        setfillstyle(1, 0);
        bar(0, 0, getmaxx(), getmaxy());
        setcolor(12);
        line(x1, y1, x1 + c.dx, y1 + c.dy);
        cells(on_screen, mx, my);
        on_screen.erase(std::remove_if(on_screen.begin(), on_screen.end(),
                                       [](const std::pair<int, int>& p) { return p.first < 0 || p.second < 0; }),
                        on_screen.end());
        bar(0, 0, getmaxx(), getmaxy());
        line(x1 + mx, y1 + my, x1 + mx + c.dx, y1 + my + c.dy);
        cells(moved, 0, 0);
        EXPECT_EQ(moved, on_screen) << "line of " << c.dx << ", " << c.dy << " moved off edge " << shift
                                    << " in write mode " << mode;
      }
    }
  }
  setwritemode(0);
}

// Every short line (every length, slope and direction up to nine cells
// along and across) in both write modes, on screens of two widths: drawn
// wholly on the screen, by line and by lines, it takes the cells of the
// same line drawn from one cell beyond the left edge (the top edge for an
// upright line), moved back.
TEST_F(Graphics, EveryShortLineTakesTheCellsOfTheSameLineLeavingTheScreen) {
  const int x0 = 20, y0 = 20, window = 40;
  auto cells = [&](int ox, int oy) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y <= window; ++y)
      for (int x = 0; x <= window; ++x)
        if (getpixel(x, y) == 12 && x + ox >= 0 && y + oy >= 0) out.emplace_back(x + ox, y + oy);
    return out;
  };
  const struct {
    int driver, mode;
  } screens[] = {{9, 2}, {11, 2}};  // 640 and 800 pixels wide
  for (const auto& sc : screens) {
    open_mode(sc.driver, sc.mode);
    for (int mode = 0; mode <= 1; ++mode) {
      setwritemode(mode);
      setfillstyle(1, 0);
      setcolor(12);
      for (int dx = -9; dx <= 9; ++dx)
        for (int dy = -9; dy <= 9; ++dy) {
          const int mx = dx != 0 ? -(std::min(x0, x0 + dx) + 1) : 0;
          const int my = dx != 0 ? 0 : -(std::min(y0, y0 + dy) + 1);
          const std::string name = std::to_string(dx) + ", " + std::to_string(dy) + " in write mode " +
                                   std::to_string(mode) + ", width " + std::to_string(getmaxx() + 1);
          bar(0, 0, window, window);
          line(x0, y0, x0 + dx, y0 + dy);
          const std::vector<std::pair<int, int>> on_screen = cells(mx, my);
          bar(0, 0, window, window);
          const int ends[1][4] = {{x0, y0, x0 + dx, y0 + dy}};
          lines(ends, 1);
          EXPECT_EQ(cells(mx, my), on_screen) << "lines(): " << name;
          bar(0, 0, window, window);
          line(x0 + mx, y0 + my, x0 + mx + dx, y0 + my + dy);
          EXPECT_EQ(cells(0, 0), on_screen) << name;
          EXPECT_TRUE(!on_screen.empty() || (dx == 0 && dy == 0)) << name;
        }
    }
    setwritemode(0);
  }
}

TEST_F(Graphics, XorFigureDrawnTwiceRestoresTheScreen) {
  noise();
  std::vector<unsigned char> before = screen();
  setwritemode(1);
  setcolor(15);
  line(3, 7, 200, 101);
  line(200, 101, 3, 7);  // the other direction undoes it as well
  rectangle(20, 30, 120, 90);
  rectangle(20, 30, 120, 90);
  rectangle(50, 50, 50, 80);   // degenerate: a vertical line
  rectangle(50, 50, 50, 80);
  rectangle(60, 60, 61, 61);   // two by two
  rectangle(60, 60, 61, 61);
  setlinestyle(1, 0, 1);
  rectangle(-5, -5, 700, 500);  // dotted and off every edge
  rectangle(-5, -5, 700, 500);
  EXPECT_EQ(screen(), before);

  // Once drawn, each corner is XORed exactly once.
  setlinestyle(0, 0, 1);
  setfillstyle(1, 5);
  bar(0, 0, 300, 300);
  rectangle(10, 10, 100, 100);
  for (auto [x, y] : {std::pair{10, 10}, {100, 10}, {10, 100}, {100, 100}, {55, 10}, {10, 55}})
    EXPECT_EQ(getpixel(x, y), 5 ^ 15) << x << "," << y;
  EXPECT_EQ(getpixel(55, 55), 5);
}

TEST_F(Graphics, BarPutpixelTextAndPutimageIgnoreTheWriteMode) {
  ASSERT_GT(installuserfont("TERMINUS-NORMAL.OTB"), 0);
  settextstyle(1, 0, 1);
  noise();
  setwritemode(1);
  setfillstyle(1, 9);
  bar(10, 10, 40, 30);
  for (int y = 10; y <= 30; ++y)
    for (int x = 10; x <= 40; ++x) ASSERT_EQ(getpixel(x, y), 9);
  EXPECT_NE(getpixel(41, 10), 9);  // both corners included, no further
  putpixel(50, 50, 3);
  EXPECT_EQ(getpixel(50, 50), 3);
  setcolor(14);
  setfillstyle(1, 0);
  bar(100, 100, 140, 130);
  outtextxy(100, 100, "HH");
  outtextxy(100, 100, "HH");  // copying twice leaves the text
  EXPECT_GT(count_colour(14), 10);
  std::vector<unsigned char> buffer(imagesize(100, 100, 140, 130));
  getimage(100, 100, 140, 130, buffer.data());
  putimage(200, 200, buffer.data(), 0);
  putimage(200, 200, buffer.data(), 0);
  for (int y = 0; y <= 30; ++y)
    for (int x = 0; x <= 40; ++x) ASSERT_EQ(getpixel(200 + x, 200 + y), getpixel(100 + x, 100 + y));
}

TEST_F(Graphics, DottedStyleHasItsFixedPattern) {
  setcolor(7);
  setlinestyle(1, 0, 1);
  line(0, 0, 31, 0);
  std::string got;
  for (int x = 0; x < 32; ++x) got += getpixel(x, 0) == 7 ? '#' : '.';
  EXPECT_EQ(got, "##..##..##..##..##..##..##..##..");
  // Vertical lines count from their first pixel too, and both directions agree.
  line(5, 10, 5, 17);
  line(9, 17, 9, 10);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(getpixel(5, 10 + i) == 7, (i % 4) < 2) << i;
    EXPECT_EQ(getpixel(9, 10 + i) == 7, (i % 4) < 2) << i;
  }
  setlinestyle(0, 0, 1);
  line(0, 40, 31, 40);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(getpixel(x, 40), 7);
}

TEST_F(Graphics, EveryOperationClipsAtAllFourEdges) {
  ASSERT_GT(installuserfont("TERMINUS-NORMAL.OTB"), 0);
  settextstyle(1, 0, 1);
  const int maxx = getmaxx(), maxy = getmaxy();
  setcolor(10);
  // Lines through each edge, and far away ones.
  line(-20, 5, 20, 5);
  line(maxx - 20, 6, maxx + 20, 6);
  line(7, -20, 7, 20);
  line(8, maxy - 20, 8, maxy + 20);
  line(-100000, -100000, 100000, 100000);
  line(-2000000000, 300, 2000000000, 300);
  EXPECT_EQ(getpixel(0, 5), 10);
  EXPECT_EQ(getpixel(maxx, 6), 10);
  EXPECT_EQ(getpixel(7, 0), 10);
  EXPECT_EQ(getpixel(8, maxy), 10);
  EXPECT_EQ(getpixel(0, 300), 10);
  EXPECT_EQ(getpixel(maxx, 300), 10);
  EXPECT_EQ(getpixel(200, 200), 10);
  // Bars, rectangles, pixels and text over each edge.
  setfillstyle(1, 11);
  bar(-10, 100, 5, 110);
  bar(maxx - 5, 100, maxx + 10, 110);
  bar(100, -10, 110, 5);
  bar(100, maxy - 5, 110, maxy + 10);
  bar(-50, -50, -10, -10);  // entirely off
  EXPECT_EQ(getpixel(0, 105), 11);
  EXPECT_EQ(getpixel(maxx, 105), 11);
  EXPECT_EQ(getpixel(105, 0), 11);
  EXPECT_EQ(getpixel(105, maxy), 11);
  rectangle(-10, -10, maxx + 10, maxy + 10);
  rectangle(maxx - 3, maxy - 3, maxx + 3, maxy + 3);
  EXPECT_EQ(getpixel(maxx - 3, maxy - 1), 10);
  putpixel(-1, 0, 4);
  putpixel(0, -1, 4);
  putpixel(maxx + 1, 0, 4);
  putpixel(0, maxy + 1, 4);
  EXPECT_EQ(count_colour(4), 0);
  // Text cut by the edges keeps its visible part.
  setfillstyle(1, 0);
  bar(0, 0, 20, 20);
  bar(maxx - 20, maxy - 20, maxx, maxy);
  outtextxy(-4, -6, "HH");
  outtextxy(maxx - 4, maxy - 7, "HH");
  outtextxy(-3000, 4000, "clip");
  auto drawn_in = [&](int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += getpixel(x, y) == 10;
    return n;
  };
  EXPECT_GT(drawn_in(0, 0, 12, 8), 3);
  EXPECT_GT(drawn_in(maxx - 4, maxy - 7, maxx, maxy), 3);
  // Reading off the screen gives 0.
  EXPECT_EQ(getpixel(-1, 0), 0);
  EXPECT_EQ(getpixel(maxx + 1, 0), 0);
  EXPECT_EQ(getpixel(0, -1), 0);
  EXPECT_EQ(getpixel(0, maxy + 1), 0);
  // Images taken over the edges store 0 outside and put back only inside.
  putpixel(0, 0, 13);
  std::vector<unsigned char> corner(imagesize(-2, -2, 1, 1));
  getimage(-2, -2, 1, 1, corner.data());
  EXPECT_EQ(corner[4 + 0], 0);       // (-2, -2)
  EXPECT_EQ(corner[4 + 2 * 4 + 2], 13);  // (0, 0)
  putimage(maxx - 1, maxy - 1, corner.data(), 0);
  putimage(-3, -3, corner.data(), 0);
  EXPECT_EQ(getpixel(maxx - 1, maxy - 1), 0);
  EXPECT_EQ(getpixel(maxx, maxy), 0);
}

TEST_F(Graphics, GetimagePutimageRoundTrip) {
  noise();
  const unsigned size = imagesize(30, 40, 129, 89);
  EXPECT_EQ(size, 4u + 100u * 50u);
  std::vector<unsigned char> buffer(size);
  getimage(30, 40, 129, 89, buffer.data());
  EXPECT_EQ(buffer[0] | buffer[1] << 8, 100);
  EXPECT_EQ(buffer[2] | buffer[3] << 8, 50);
  std::vector<unsigned char> before = screen();
  setfillstyle(1, 0);
  bar(30, 40, 129, 89);
  putimage(30, 40, buffer.data(), 0);
  EXPECT_EQ(screen(), before);
  // XOR put twice is undone.
  putimage(300, 300, buffer.data(), 1);
  putimage(300, 300, buffer.data(), 1);
  EXPECT_EQ(screen(), before);
}

TEST_F(Graphics, PaletteAndColoursPerMode) {
  EXPECT_EQ(getmaxcolor(), 15);
  setrgbpalette(3, 10, 20, 63);
  int r, g, b;
  graphics_palette_entry(3, &r, &g, &b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 63);
  setrgbpalette(3, 70, -1, 30);  // components stay within 0..63
  graphics_palette_entry(3, &r, &g, &b);
  EXPECT_EQ(r, 63);
  EXPECT_EQ(g, 0);
  setrgbpalette(200, 1, 2, 3);  // no such entry with 16 colours
  graphics_palette_entry(200, &r, &g, &b);
  EXPECT_NE(r * 10000 + g * 100 + b, 10203);
  setcolor(9);
  EXPECT_EQ(getcolor(), 9);
  putpixel(1, 1, 0x1A);  // colours beyond the mode wrap into it
  EXPECT_EQ(getpixel(1, 1), 0x0A);

  open_mode(11, 1);
  EXPECT_EQ(getmaxcolor(), 255);
  setrgbpalette(207, 63, 0, 0);
  graphics_palette_entry(207, &r, &g, &b);
  EXPECT_EQ(r, 63);
  putpixel(1, 1, 207);
  EXPECT_EQ(getpixel(1, 1), 207);
}

// Text, level and upright XOR lines and copied images have quick paths; each
// sets the very pixels of the plain pixel-by-pixel rule, at every clip.
TEST_F(Graphics, QuickPathsSetThePixelsOfThePlainRule) {
  ASSERT_GT(installuserfont("TERMINUS-NORMAL.OTB"), 0);
  settextstyle(1, 0, 1);
  const int maxx = getmaxx(), maxy = getmaxy();
  // Text: the pixels of "Hg|" drawn well inside, moved to each clipped place.
  setfillstyle(1, 0);
  bar(0, 0, maxx, maxy);
  setcolor(11);
  outtextxy(100, 100, "Hg|");
  std::vector<std::pair<int, int>> set_pixels;
  for (int y = 0; y <= maxy; ++y)
    for (int x = 0; x <= maxx; ++x)
      if (getpixel(x, y) == 11) set_pixels.push_back({x - 100, y - 100});
  ASSERT_GT(set_pixels.size(), 10u);
  for (auto [tx, ty] : {std::pair{-5, -7}, {-13, 3}, {maxx - 9, maxy - 6}, {maxx - 2, 20}, {30, maxy - 1}, {-3000, 50}}) {
    noise();
    std::vector<unsigned char> want = screen();
    for (auto [dx, dy] : set_pixels) {
      const int x = tx + dx, y = ty + dy;
      if (x >= 0 && y >= 0 && x <= maxx && y <= maxy) want[static_cast<size_t>(y) * (maxx + 1) + x] = 11;
    }
    setcolor(11);
    outtextxy(tx, ty, "Hg|");
    EXPECT_EQ(screen(), want) << "text at " << tx << "," << ty;
  }
  // XOR lines, level and upright, of every length up to 20 and both directions.
  noise();
  setwritemode(1);
  setcolor(9);
  for (int length = 0; length <= 20; ++length) {
    std::vector<unsigned char> want = screen();
    auto flip = [&](int x, int y) {
      unsigned char& p = want[static_cast<size_t>(y) * (maxx + 1) + x];
      p = static_cast<unsigned char>((p ^ 9) & getmaxcolor());
    };
    for (int k = 0; k <= length; ++k) {
      flip(3 + k, 40 + length);     // level, drawn left to right
      flip(300 + k, 200 + length);  // level, drawn right to left
      flip(10 + length, 100 + k);   // upright, downwards
      flip(500 + length, 300 + k);  // upright, upwards
    }
    line(3, 40 + length, 3 + length, 40 + length);
    line(300 + length, 200 + length, 300, 200 + length);
    line(10 + length, 100, 10 + length, 100 + length);
    line(500 + length, 300 + length, 500 + length, 300);
    EXPECT_EQ(screen(), want) << "length " << length;
  }
  setwritemode(0);
  // A copied image keeps every colour within the palette, whatever its width.
  for (int width : {1, 7, 8, 9, 17, 64}) {
    std::vector<unsigned char> image(4 + static_cast<size_t>(width) * 3);
    image[0] = static_cast<unsigned char>(width);
    image[2] = 3;
    for (size_t i = 4; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 37);
    noise();
    std::vector<unsigned char> want = screen();
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x)
        want[static_cast<size_t>(50 + y) * (maxx + 1) + 20 + x] =
            static_cast<unsigned char>(image[4 + static_cast<size_t>(y) * width + x] & getmaxcolor());
    putimage(20, 50, image.data(), 0);
    EXPECT_EQ(screen(), want) << "width " << width;
  }
}

TEST_F(Graphics, TextMetricsAndTransparentDrawing) {
  EXPECT_LT(installuserfont("NOSUCH.OTB"), 0);
  EXPECT_EQ(graphresult(), grFontNotFound);
  int font = installuserfont("TERMINUS-NORMAL.OTB");
  ASSERT_GT(font, 0);
  settextstyle(font, 0, 1);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(textheight("H"), 12);
  EXPECT_EQ(textwidth("h"), 8);
  EXPECT_EQ(textwidth("aaaaaaaaaaa"), 88);
  EXPECT_EQ(textwidth(""), 0);
  settextstyle(font + 5, 0, 1);
  EXPECT_NE(graphresult(), grOk);

  noise();
  std::vector<unsigned char> before = screen();
  setcolor(14);
  outtextxy(50, 60, "H");
  int changed = 0;
  for (int y = 0; y <= getmaxy(); ++y)
    for (int x = 0; x <= getmaxx(); ++x) {
      unsigned char now = graphics_pixels()[y * graphics_width() + x];
      unsigned char old = before[y * graphics_width() + x];
      if (now != old) {
        ++changed;
        EXPECT_EQ(now, 14);
        EXPECT_GE(x, 50);
        EXPECT_LT(x, 58);
        EXPECT_GE(y, 60);
        EXPECT_LT(y, 60 + 14);
      }
    }
  EXPECT_GT(changed, 10);
  // The cross bar and both stems of the H are there; the middle above the bar is not.
  setfillstyle(1, 0);
  bar(0, 0, 100, 100);
  outtextxy(0, 0, "H");
  int stem_rows = 0;
  for (int y = 0; y < 12; ++y) stem_rows += getpixel(1, y) == 14 && getpixel(6, y) == 14;
  EXPECT_GE(stem_rows, 8);
  EXPECT_EQ(getpixel(3, 3), 0);

  // The strike per screen: whole glyphs fit the program's line height.
  struct Mode {
    int driver, mode, cell_width;
  };
  for (Mode m : {Mode{9, 1, 8}, Mode{15, 2, 8}, Mode{15, 3, 8}, Mode{19, 4, 10}}) {
    open_mode(m.driver, m.mode);
    font = installuserfont("terminus-normal.otb");
    ASSERT_GT(font, 0);
    settextstyle(font, 0, 1);
    EXPECT_EQ(textwidth("h"), m.cell_width) << getmaxy();
    const int th = textheight("H"), offset = th / 5, line_height = th + 2 * offset;
    setfillstyle(1, 0);
    bar(0, 0, 100, 100);
    setcolor(15);
    outtextxy(0, offset, "gjpqy_|");
    for (int x = 0; x < 100; ++x) EXPECT_EQ(getpixel(x, line_height), 0) << "ink below the line at x " << x;
  }
}

// Damaged copies of the installed font, cut or with bytes inserted or
// overwritten at many places: each either is refused (the caller's "can't
// install font!") or draws every byte value at every size without reading
// outside a glyph, and draws ink.
TEST_F(Graphics, DamagedFontIsRefusedOrDraws) {
  std::ifstream in(std::string(font_dir) + "/terminus-normal.otb", std::ios::binary);
  const std::string font((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(font.size(), 1000u);
  const std::string path = std::string(KVX_SCRATCH_DIR) + "/damaged-font.otb";
  ASSERT_EQ(std::system(("mkdir -p '" + std::string(KVX_SCRATCH_DIR) + "'").c_str()), 0);
  std::vector<std::string> copies;
  for (int k = 0; k <= 16; ++k) {
    const size_t at = font.size() * static_cast<size_t>(k) / 16;
    copies.push_back(font.substr(0, at));  // cut
    copies.push_back(font.substr(0, at) + std::string(4096, '\0') + font.substr(at));
    copies.push_back(font.substr(0, at) + std::string(100000, 'A') + "\n" + font.substr(at));
    std::string over = font;
    std::fill_n(over.begin() + static_cast<long>(std::min(at, font.size() - 64)), 64, '\xff');
    copies.push_back(over);
  }
  std::string all(255, ' ');
  for (int c = 1; c < 256; ++c) all[static_cast<size_t>(c - 1)] = static_cast<char>(c);
  int refused = 0, drawn = 0;
  for (size_t i = 0; i < copies.size(); ++i) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << copies[i];
    open_mode(9, 2);
    const int font_number = installuserfont(path.c_str());
    if (font_number < 0) {
      ++refused;
      continue;
    }
    ++drawn;
    for (int size : {1, 2, 4, 100}) {
      settextstyle(font_number, 0, size);
      setfillstyle(1, 0);
      bar(0, 0, getmaxx(), getmaxy());
      setcolor(15);
      outtextxy(-3, 5, all.c_str());
      outtextxy(0, 40, "HELLO");
      EXPECT_GT(textheight("H"), 0) << "copy " << i;
      EXPECT_GT(textwidth("H"), 0) << "copy " << i;
      if (size == 1) {
        EXPECT_GT(count_colour(15), 0) << "copy " << i << " loads but draws nothing";
      }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(drawn, 0);  // the whole font and copies damaged past its glyphs
  std::remove(path.c_str());
}

TEST(GraphicsFont, NotOpenIsAnError) {
  closegraph();
  EXPECT_LT(installuserfont("TERMINUS-NORMAL.OTB"), 0);
  EXPECT_FALSE(graphics_is_open());
  EXPECT_EQ(graphics_pixels(), nullptr);
}

}  // namespace
