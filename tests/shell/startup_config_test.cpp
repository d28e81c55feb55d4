// KVX.INI lines, the video driver and mode tables, the palette and the
// shading ramps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/graphics.h"
#include "shell/startup.h"
#include "shell/viewport.h"

namespace {

class Config : public ::testing::Test {
 protected:
  void SetUp() override {
    init_screen_globals();
    copy_text(start_dir, sizeof start_dir, "C:\\home\\ann\\kvx");
    set_default_settings();
  }
};

TEST_F(Config, VideoModeLines) {
  const struct {
    const char* line;
    int driver, mode;
  } cases[] = {
      {"VIDEO_MODE(VGA, 800x600)", 9, 2},       {"VIDEO_MODE(VGA, 640x350)", 9, 1},
      {"VIDEO_MODE(VGA, 640x480)", 9, 2},       {"VIDEO_MODE(IBM8514, 1024x768)", 6, 1},
      {"VIDEO_MODE(IBM8514, 800x600)", 6, 0},   {"VIDEO_MODE(VGA256, 640x480)", 11, 1},
      {"VIDEO_MODE(svga256, 1280X1024)", 15, 4}, {"VIDEO_MODE(VGA, foo)", 9, 2},
      {"VIDEO_MODE(IBM8514, foo)", 6, 0},       {"VIDEO_MODE(ATIGUP, foo)", 43, 1},
      {"VIDEO_MODE(NOSUCH, 640x480)", 9, 2},    {"VIDEO_MODE(VGA256)", 11, 2},
  };
  for (const auto& c : cases) {
    graph_driver = 9;
    graph_mode = 2;
    apply_config_line(c.line);
    EXPECT_EQ(graph_driver, c.driver) << c.line;
    EXPECT_EQ(graph_mode, c.mode) << c.line;
  }
  graph_driver = 11;
  apply_config_line("VIDEO_MODE()");  // empty driver name: unknown, VGA
  EXPECT_EQ(graph_driver, 9);
  graph_driver = 11;
  apply_config_line("VIDEO_MODE(VGA");  // no argument: unchanged
  EXPECT_EQ(graph_driver, 11);
}

TEST_F(Config, EveryDriverOfTheTableIsFound) {
  for (int i = 0; i < VIDEO_DRIVER_COUNT; ++i)
    EXPECT_EQ(parse_video_driver(video_driver_names[i]), video_driver_numbers[i]);
}

TEST_F(Config, CrosshairKeys) {
  const struct {
    const char* line;
    int color, type, size;
  } cases[] = {
      {"CROSSHAIR_COLOR(-1)", 15, 0, 10}, {"CROSSHAIR_COLOR(1)", 15, 0, 10},
      {"CROSSHAIR_COLOR(2)", 7, 0, 10},   {"CROSSHAIR_COLOR(0)", 7, 0, 10},
      {"CROSSHAIR_COLOR()", 7, 0, 10},    {"CROSSHAIR_TYPE(0, 20)", 7, 0, 10},
      {"CROSSHAIR_TYPE(-3, -20)", 7, 1, 20}, {"CROSSHAIR_TYPE(1)", 7, 1, 10},
      {"CROSSHAIR_TYPE", 7, 0, 10},
  };
  for (const auto& c : cases) {
    crosshair_color = 7;
    crosshair_type = 0;
    crosshair_size = 10;
    apply_config_line(c.line);
    EXPECT_EQ(crosshair_color, c.color) << c.line;
    EXPECT_EQ(crosshair_type, c.type) << c.line;
    EXPECT_EQ(crosshair_size, c.size) << c.line;
  }
  crosshair_color = 15;
  apply_config_line("CROSSHAIR_COLOR(");  // no argument: unchanged
  EXPECT_EQ(crosshair_color, 15);
}

TEST_F(Config, ColourNames) {
  const struct {
    const char* line;
    int colour;
  } cases[] = {
      {"BACKGROUND(LRED)", 12},     {"BACKGROUND( white )", 15}, {"BACKGROUND(\"Cyan\")", 3},
      {"BACKGROUND(PINK)", 16},     {"BACKGROUND()", 16},        {"BACKGROUND(BLUE", 0},
      {"BACKGROUND", 0},            {"BACKGROUND(LBLUEX)", 16},
  };
  for (const auto& c : cases) {
    screen_settings.BACKGROUND = 5;
    apply_config_line(c.line);
    EXPECT_EQ(screen_settings.BACKGROUND, c.colour) << c.line;
  }
  for (int i = 0; i < 16; ++i) {
    const std::string line = std::string("X(") + color_names[i] + ")";
    EXPECT_EQ(parse_colour_name(line.c_str()), i);
  }
  // Every colour key reaches its own field and no other.
  for (int i = 0; i < COLOUR_KEY_COUNT; ++i) {
    init_screen_globals();
    SCREEN_SETTINGS before = screen_settings;
    const std::string line = std::string(colour_key_names[i]) + "(LMAGENTA)";
    apply_config_line(line.c_str());
    for (int j = 0; j < COLOUR_KEY_COUNT; ++j)
      EXPECT_EQ(*colour_field(screen_settings, j), j == i ? 13 : *colour_field(before, j))
          << colour_key_names[i] << " field " << j;
  }
}

TEST_F(Config, NamesAndDirectoriesAreCutAndTurnedIntoDosForm) {
  apply_config_line("POV_EXE(ABCDEFGHIJKLMNOP.EXE)");
  EXPECT_STREQ(pov_exe, "ABCDEFGHIJKL");
  apply_config_line("SIDEMENU(\"S M.MNU\")");
  EXPECT_STREQ(sidemenu_file, "S M.MNU");
  apply_config_line("MAINMENU(M.MNU)");
  EXPECT_STREQ(mainmenu_file, "M.MNU");
  apply_config_line("WORK_DIR(/srv/kvx/work)");
  EXPECT_STREQ(work_dir, "C:\\srv\\kvx\\work");
  apply_config_line("SUPPORT_DIR(C:\\KVX\\SUP)");
  EXPECT_STREQ(support_dir, "C:\\KVX\\SUP");
  // Relative directories come from the start directory, whatever was
  // configured or checked before them.
  apply_config_line("KVX_DIR(/other)");
  apply_config_line("SCENE_DIR(scene)");
  EXPECT_STREQ(scene_dir, "C:\\home\\ann\\kvx\\scene");
  apply_config_line("OUT_DIR(\\images)");
  EXPECT_STREQ(out_dir, "C:\\images");
  const std::string long_dir = "LIB_DIR(/" + std::string(150, 'd') + ")";
  apply_config_line(long_dir.c_str());
  EXPECT_EQ(std::string(lib_dir), "C:\\" + std::string(96, 'd'));
  apply_config_line("POV_DIR(/pov)");
  apply_config_line("POV_DIR");  // no argument: kept
  EXPECT_STREQ(pov_dir, "C:\\pov");
}

TEST_F(Config, NumbersFontAndIgnoredLines) {
  const struct {
    const char* line;
    int* value;
    int expected;
  } cases[] = {
      {"FONT(F.OTB, 3)", &font_size, 3},   {"FONT(F.OTB, 0)", &font_size, 1},
      {"FONT(F.OTB, -4)", &font_size, 1},  {"FONT(F.OTB)", &font_size, 1},
      {"DECIMALS(-2)", &decimals, -2},     {"DECIMALS(4x)", &decimals, 4},
      {"MOUSESPEED(3, 5)", &mouse_speed_y, 5}, {"MOUSESPEED(2)", &mouse_speed_x, 2},
      {"// DECIMALS(9)", &decimals, 6},    {"decimals(9)", &decimals, 9},
      {"DECIMAL(9)", &decimals, 6},        {"DECIMALS(99999999999)", &decimals, INT_MAX},
  };
  for (const auto& c : cases) {
    set_default_settings();
    apply_config_line(c.line);
    EXPECT_EQ(*c.value, c.expected) << c.line;
  }
  set_default_settings();
  apply_config_line("MOUSESPEED(2)");
  EXPECT_EQ(mouse_speed_y, 8);
  apply_config_line("FONT(VERYLONGFONTNAME.OTB, 2)");
  EXPECT_STREQ(font_file, "VERYLONGFONT");
}

TEST_F(Config, FileLinesAndTheRestOfAnOverlongLine) {
  const std::string host = ::testing::TempDir() + "kvx_config_" + std::to_string(getpid()) + ".ini";
  std::string dos = "C:" + host;
  for (char& c : dos)
    if (c == '/') c = '\\';
  FILE* f = std::fopen(host.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string text = "DECIMALS(3)\r\n// " + std::string(250, '-') + "DECIMALS(9)\n" +
                           "  CROSSHAIR_TYPE(1, 4)\nFONT(A.OTB, 2)";  // last line without a newline
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  ASSERT_EQ(read_config_from(dos.c_str()), 1);
  std::remove(host.c_str());
  EXPECT_EQ(decimals, 3);
  EXPECT_EQ(crosshair_type, 1);
  EXPECT_EQ(crosshair_size, 4);
  EXPECT_STREQ(font_file, "A.OTB");
  EXPECT_EQ(font_size, 2);
  EXPECT_EQ(read_config_from(dos.c_str()), 0);
}

TEST_F(Config, DefaultsLeaveGridAndAxisOffInEveryViewport) {
  current_view.GRID = 1;
  current_view.AXIS = 1;
  viewport_slot(3).GRID = 1;
  set_default_settings();
  EXPECT_STREQ(program_dir, "C:\\KVX");
  EXPECT_STREQ(work_dir, "C:\\KVX\\WORK");
  EXPECT_STREQ(font_file, "BGIN__01.FNT");
  EXPECT_STREQ(work_name, "KVX");
  EXPECT_EQ(graph_driver, 9);
  EXPECT_EQ(graph_mode, 2);
  EXPECT_EQ(current_view.GRID, 0);
  EXPECT_EQ(current_view.AXIS, 0);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(viewport_slot(i).GRID, 0) << i;
    EXPECT_EQ(viewport_slot(i).AXIS, 0) << i;
  }
}

TEST(Palette, RampsInA256ColourMode) {
  int driver = 11, mode = 1;  // VGA256 640x480
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  screen_settings.max_colour = getmaxcolor();
  ASSERT_EQ(screen_settings.max_colour, 255);
  load_palette();
  const struct {
    int index, r, g, b;
  } cases[] = {
      {12, 63, 0, 0},  {207, 63, 0, 0}, {206, 59, 0, 0}, {192, 10, 0, 0},
      {255, 63, 63, 63}, {240, 10, 10, 10}, {31, 0, 0, 37}, {16, 0, 0, 6},
      {15, 56, 56, 63}, {127, 40, 40, 40}, {119, 22, 22, 22},
  };
  for (const auto& c : cases) {
    int r, g, b;
    graphics_palette_entry(c.index, &r, &g, &b);
    EXPECT_EQ(r, c.r) << c.index;
    EXPECT_EQ(g, c.g) << c.index;
    EXPECT_EQ(b, c.b) << c.index;
  }
  closegraph();
}

TEST(Palette, SixteenColourModeLoadsNoRamps) {
  int driver = 9, mode = 2;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  screen_settings.max_colour = getmaxcolor();
  int r0, g0, b0, r, g, b;
  graphics_palette_entry(207, &r0, &g0, &b0);
  load_palette();
  graphics_palette_entry(207, &r, &g, &b);
  EXPECT_EQ(r * 10000 + g * 100 + b, r0 * 10000 + g0 * 100 + b0);
  graphics_palette_entry(7, &r, &g, &b);
  EXPECT_EQ(r * 10000 + g * 100 + b, 404040);
  closegraph();
}

}  // namespace
