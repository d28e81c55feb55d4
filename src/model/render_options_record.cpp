// Render options: the record, its start-up defaults and its stored image.
#include "model/render_options_record.h"

#include <cstring>

#include "core/byte_codec.h"

// Fills the shared render options record with start-up values and converts any such record to and
// from a 248-byte image. Both conversions use the same fixed offsets and reach the 24 consecutive
// ints through one pointer table, so a layout change has to be made in both directions together.
RENDER_OPTIONS render_options;

void set_default_render_options(RENDER_OPTIONS& o) {
  // Also gives the fields not assigned below their values: extra_options becomes an empty string
  // and background_color black.
  std::memset(&o, 0, sizeof o);
  o.max_trace_level = 5;
  o.max_intersections = 100;
  o.fog_on = 0;
  o.background_on = 0;
  o.fog_color[0] = o.fog_color[1] = o.fog_color[2] = 0.5;
  o.fog_distance = 100.0;
  o.palette = 4;
  o.display_type = 16;
  o.quality = 9;
  o.antialias_depth = 1;
  o.x_switch = 1;
  o.p_switch = 1;
  o.c_switch = 0;
  o.output_type = 2;
  o.display_on = 1;
  o.width = 320;
  o.height = 200;
  o.partial_on = 0;
  o.start_row = 1;
  o.start_column = 1;
  o.end_row = 1;
  o.end_column = 1;
  o.buffer_size = 20;
  o.max_symbols = 1000;
  o.spare_1 = 0;
  o.verbose = 0;
  o.bounding_threshold = 1;
  o.bounding_on = 1;
  o.antialias_on = 0;
  o.spare_2 = 1;
  o.antialias_threshold = 0.3;
  o.jitter = 1.0;
  o.spare_3 = 0.0;
}

// The 24 ints at offset 128, in stored order.
static int32_t* render_option_ints(RENDER_OPTIONS& o, int i) {
  // The order here fixes the stored position of each int. Swapping two entries would still
  // round-trip, but images saved earlier would load with those two values exchanged. The index
  // must be 0 to 23.
  int32_t* fields[24] = {&o.palette,     &o.display_type,      &o.quality,      &o.antialias_depth,
                         &o.x_switch,    &o.p_switch,          &o.c_switch,     &o.output_type,
                         &o.display_on,  &o.width,             &o.height,       &o.partial_on,
                         &o.start_row,   &o.start_column,      &o.end_row,      &o.end_column,
                         &o.buffer_size, &o.max_symbols,       &o.spare_1,      &o.verbose,
                         &o.bounding_threshold, &o.bounding_on, &o.antialias_on, &o.spare_2};
  return fields[i];
}

void render_options_to_bytes(const RENDER_OPTIONS& in, unsigned char out[RENDER_OPTIONS_BYTES]) {
  // The copy lets the terminator be forced without touching the caller's record, and gives
  // render_option_ints the non-const reference it takes.
  RENDER_OPTIONS o = in;
  std::memset(out, 0, RENDER_OPTIONS_BYTES);
  o.extra_options[sizeof o.extra_options - 1] = '\0';
  std::memcpy(out, o.extra_options, 56);
  put_le_i32(out + 56, o.max_trace_level);
  put_le_i32(out + 60, o.max_intersections);
  put_le_i32(out + 64, o.fog_on);
  put_le_i32(out + 68, o.background_on);
  for (int i = 0; i < 3; ++i) put_le_f64(out + 72 + 8 * i, o.background_color[i]);
  for (int i = 0; i < 3; ++i) put_le_f64(out + 96 + 8 * i, o.fog_color[i]);
  put_le_f64(out + 120, o.fog_distance);
  // For example, width is entry 9, so it lands at 128 + 4 * 9 = 164; the last int ends at 224,
  // where the doubles resume.
  for (int i = 0; i < 24; ++i) put_le_i32(out + 128 + 4 * i, *render_option_ints(o, i));
  put_le_f64(out + 224, o.antialias_threshold);
  put_le_f64(out + 232, o.jitter);
  put_le_f64(out + 240, o.spare_3);
}

// Overwrites every field of o, so the defaults need not be set first.
void render_options_from_bytes(const unsigned char in[RENDER_OPTIONS_BYTES], RENDER_OPTIONS& o) {
  std::memcpy(o.extra_options, in, 56);
  // Text filling all 56 bytes loses its last one and keeps 55 characters.
  o.extra_options[55] = '\0';
  o.max_trace_level = get_le_i32(in + 56);
  o.max_intersections = get_le_i32(in + 60);
  o.fog_on = get_le_i32(in + 64);
  o.background_on = get_le_i32(in + 68);
  for (int i = 0; i < 3; ++i) o.background_color[i] = get_le_f64(in + 72 + 8 * i);
  for (int i = 0; i < 3; ++i) o.fog_color[i] = get_le_f64(in + 96 + 8 * i);
  o.fog_distance = get_le_f64(in + 120);
  for (int i = 0; i < 24; ++i) *render_option_ints(o, i) = get_le_i32(in + 128 + 4 * i);
  o.antialias_threshold = get_le_f64(in + 224);
  o.jitter = get_le_f64(in + 232);
  o.spare_3 = get_le_f64(in + 240);
}
