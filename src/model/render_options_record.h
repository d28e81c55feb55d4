#pragma once
// Render options: what the scene writer and the option-file writer need that
// is not geometry, its start-up defaults and its work-file image.
#include <cstdint>

struct RENDER_OPTIONS {
  char extra_options[56];   // at most 53 characters
  int32_t max_trace_level;
  int32_t max_intersections;
  int32_t fog_on;
  int32_t background_on;
  double background_color[3];
  double fog_color[3];
  double fog_distance;
  int32_t palette;          // 0..4
  int32_t display_type;     // 0..18
  int32_t quality;          // 9 writes no switch
  int32_t antialias_depth;
  int32_t x_switch;
  int32_t p_switch;
  int32_t c_switch;
  int32_t output_type;      // 0..4 NONE DEFAULT RAW DUMP TARGE24
  int32_t display_on;
  int32_t width;
  int32_t height;
  int32_t partial_on;
  int32_t start_row;
  int32_t start_column;
  int32_t end_row;
  int32_t end_column;
  int32_t buffer_size;
  int32_t max_symbols;
  int32_t spare_1;
  int32_t verbose;
  int32_t bounding_threshold;
  int32_t bounding_on;
  int32_t antialias_on;
  int32_t spare_2;
  double antialias_threshold;
  double jitter;
  double spare_3;
};

enum { RENDER_OPTIONS_BYTES = 248 };

extern RENDER_OPTIONS render_options;

// The start-up defaults.
void set_default_render_options(RENDER_OPTIONS& o);

// The 248-byte work-file image, field by field, little-endian.
// From bytes: extra_options is NUL-terminated within its 56 bytes.
void render_options_to_bytes(const RENDER_OPTIONS& o, unsigned char out[RENDER_OPTIONS_BYTES]);
void render_options_from_bytes(const unsigned char in[RENDER_OPTIONS_BYTES], RENDER_OPTIONS& o);
