// The stored images of the light record (128 bytes) and the render options
// (248 bytes): every field at its offset, little-endian, and back.
#include <gtest/gtest.h>

#include <cstring>

#include "core/byte_codec.h"
#include "model/light.h"
#include "render/render_option_dialogs.h"

namespace {

double f64_at(const unsigned char* b, int offset) { return get_le_f64(b + offset); }
int i32_at(const unsigned char* b, int offset) { return get_le_i32(b + offset); }

TEST(LightRecord, FieldsAtTheirOffsets) {
  LIGHT_RECORD r;
  init_light_record(r);
  r.flags = LIGHT_AREA | LIGHT_SPOT;
  r.position = VEC3{1.5, -2.5, 3.5};
  r.color = VEC3{0.25, 0.5, 0.75};
  r.symbol_segments = 17;
  r.area_n1 = 3;
  r.area_n2 = -5;
  r.adaptive = 2;
  r.area_height = 4.25;
  r.area_width = 8.5;
  r.point_at = VEC3{-1, -2, -3};
  r.radius = 33.0;
  r.falloff = 44.0;
  r.tightness = 99;
  unsigned char b[LIGHT_RECORD_BYTES];
  light_record_to_bytes(r, b);
  EXPECT_EQ(b[0], 0x05);
  EXPECT_EQ(b[1] | b[2] | b[3], 0);
  EXPECT_EQ(f64_at(b, 4), 1.5);
  EXPECT_EQ(f64_at(b, 12), -2.5);
  EXPECT_EQ(f64_at(b, 20), 3.5);
  EXPECT_EQ(f64_at(b, 28), 0.25);
  EXPECT_EQ(f64_at(b, 44), 0.75);
  EXPECT_EQ(i32_at(b, 52), 17);
  EXPECT_EQ(i32_at(b, 56), 3);
  EXPECT_EQ(i32_at(b, 60), -5);
  EXPECT_EQ(i32_at(b, 64), 2);
  EXPECT_EQ(f64_at(b, 68), 4.25);
  EXPECT_EQ(f64_at(b, 76), 8.5);
  EXPECT_EQ(f64_at(b, 84), -1.0);
  EXPECT_EQ(f64_at(b, 100), -3.0);
  EXPECT_EQ(f64_at(b, 108), 33.0);
  EXPECT_EQ(f64_at(b, 116), 44.0);
  EXPECT_EQ(i32_at(b, 124), 99);
  LIGHT_RECORD back;
  light_record_from_bytes(b, back);
  unsigned char again[LIGHT_RECORD_BYTES];
  light_record_to_bytes(back, again);
  EXPECT_EQ(std::memcmp(b, again, sizeof b), 0);
}

TEST(LightRecord, CommandDefaults) {
  LIGHT_RECORD r;
  init_light_record(r);
  EXPECT_EQ(r.flags, 0);
  EXPECT_EQ(r.symbol_segments, 16);
  EXPECT_EQ(r.area_n1, 4);
  EXPECT_EQ(r.area_n2, 4);
  EXPECT_EQ(r.adaptive, 1);
  EXPECT_EQ(r.radius, 35.0);
  EXPECT_EQ(r.falloff, 40.0);
  EXPECT_EQ(r.tightness, 10);
  EXPECT_EQ(r.color.x + r.color.y + r.color.z, 3.0);
}

TEST(RenderOptions, DefaultsAndLayout) {
  RENDER_OPTIONS o;
  set_default_render_options(o);
  unsigned char b[RENDER_OPTIONS_BYTES];
  render_options_to_bytes(o, b);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(i32_at(b, 56), 5);     // max_trace_level
  EXPECT_EQ(i32_at(b, 60), 100);   // max_intersections
  EXPECT_EQ(f64_at(b, 96), 0.5);   // fog red
  EXPECT_EQ(f64_at(b, 120), 100.0);
  const int ints[24] = {4, 16, 9, 1, 1, 1, 0, 2, 1, 320, 200, 0, 1, 1, 1, 1, 20, 1000, 0, 0, 1, 1, 0, 1};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(i32_at(b, 128 + 4 * i), ints[i]) << "int " << i;
  EXPECT_EQ(f64_at(b, 224), 0.3);
  EXPECT_EQ(f64_at(b, 232), 1.0);
  EXPECT_EQ(f64_at(b, 240), 0.0);
}

TEST(RenderOptions, ForeignImageIsReadSafely) {
  unsigned char b[RENDER_OPTIONS_BYTES];
  std::memset(b, 'A', sizeof b);  // no NUL in the text field
  put_le_i32(b + 128, 77);        // palette out of range
  put_le_i32(b + 132, -3);        // display type out of range
  RENDER_OPTIONS o;
  render_options_from_bytes(b, o);
  EXPECT_EQ(std::strlen(o.extra_options), 55u);
  EXPECT_STREQ(palette_name(o.palette), "");
  EXPECT_STREQ(display_name(o.display_type), "");
  EXPECT_STREQ(display_name(12), "Chips & Tech");
  EXPECT_STREQ(palette_name(0), "Defualt");
  EXPECT_STREQ(output_type_name(4), "TARGE24");
}

}  // namespace
