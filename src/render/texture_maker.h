#pragma once
// The texture record with its parts and defaults, its stored 960-byte image,
// the texture maker (MAKETEXT.DLG) and the texture chooser (TEXTURE.DLG).
#include <cstdint>
#include <cstdio>

#include "core/vector.h"
#include "model/visitors.h"

class DIALOG;

struct RGBF_COLOR {
  float red, green, blue, filter;
};

struct TEX_TRANSFORM {
  VEC3 translate;
  VEC3 rotate;  // degrees about X, Y and Z
  VEC3 scale;
};

enum { TEX_MAP_ENTRIES = 20, TEX_FILE_NAME = 13, TEX_NAME = 20 };

// Flag bits of the pigment and the normal.
enum { TEX_FLAG_FREQUENCY = 0x02, TEX_FLAG_PHASE = 0x04, TEX_FLAG_TURBULENCE = 0x10 };

struct TEX_PIGMENT {
  RGBF_COLOR colors[3];
  int8_t kind;  // 0 colour, 1 checker of 2, 2 checker of 3, 3 colour map, else image map
  int32_t pattern;
  int8_t gradient_axis;
  int32_t mandel_iterations;
  float agate_turbulence;
  RGBF_COLOR map_colors[TEX_MAP_ENTRIES];
  float map_positions[TEX_MAP_ENTRIES];
  int8_t map_used[TEX_MAP_ENTRIES];
  uint8_t flags;
  int32_t frequency;
  int32_t octaves;
  float phase;
  float turbulence;
  float omega;
  float lambda;
  char image_file[TEX_FILE_NAME];
  int8_t image_type;
  int8_t map_type;
  int8_t interpolate;
  int8_t interpolate_on;
  int8_t once;
  TEX_TRANSFORM transform;
};

struct TEX_NORMAL {
  int8_t kind;  // 0 none, 1 ripples, 2 waves, 3 bumps, 4 dents, 5 wrinkles, 6 bump map
  float bumps, dents, ripples, waves, wrinkles;
  uint8_t flags;
  float turbulence;
  float omega;
  float lambda;
  float phase;
  int32_t octaves;
  int32_t frequency;
  char bump_file[TEX_FILE_NAME];
  int8_t interpolate;
  int8_t map_type;
  int8_t image_type;
  int8_t once;
  int8_t use_index;
  int8_t interpolate_on;
  float bump_size;
  TEX_TRANSFORM transform;
};

// Finish switches.
enum {
  FINISH_DIFFUSE = 0x1,
  FINISH_BRILLIANCE = 0x2,
  FINISH_CRAND = 0x4,
  FINISH_AMBIENT = 0x8,
  FINISH_REFLECTION = 0x10,
  FINISH_PHONG = 0x20,
  FINISH_SPECULAR = 0x40,
  FINISH_REFRACTION = 0x80,
  FINISH_METALLIC = 0x100
};

struct TEX_FINISH {
  float diffuse, brilliance, crand, ambient, reflection, phong, phong_size, specular, roughness, refraction,
      refraction_value_2;
  uint32_t switches;
};

struct TEXTURE_RECORD {
  char name[TEX_NAME];  // at most 19 characters
  TEX_PIGMENT pigment;
  TEX_NORMAL normal;
  TEX_FINISH finish;
  int8_t kind;  // 0 plain, 1 tiles, 2 layered
  char texture_name_1[TEX_NAME];
  char texture_name_2[TEX_NAME];
  char texture_name_3[TEX_NAME];
  TEX_TRANSFORM transform;
};

enum { TEXTURE_RECORD_SIZE = 960 };

extern TEXTURE_RECORD texture_buffer;
extern TEXTURE_RECORD edited_texture;
extern FILE* texture_list_file;
extern int texture_list_open;

void set_default_texture(TEXTURE_RECORD& record);
void set_default_tex_transform(TEX_TRANSFORM& transform);
void init_texture_buffer();
RGBF_COLOR& init_color_map_entry(RGBF_COLOR& entry);

// The stored image, field by field (padding and bytes after a NUL zero).
void encode_texture_record(const TEXTURE_RECORD& record, unsigned char image[TEXTURE_RECORD_SIZE]);
// Every text comes back NUL-terminated within its field.
void decode_texture_record(TEXTURE_RECORD& record, const unsigned char image[TEXTURE_RECORD_SIZE]);

int cmd_texture();     // 503
int choose_texture();  // 1 OK (current_texture_name holds the choice), 0 otherwise
int fill_texture_list(DIALOG& dialog, int top);
int edit_texture(const TEXTURE_RECORD& source, int is_new);
