#pragma once
// The work file (.KVX): save, open and merge.
#include <cstdint>

extern const char WORK_FILE_HEADER[];  // "Quorvantessilarium 2.0A work file!"

// Sizes of the stored items, in bytes.
enum {
  WF_HEADER_SIZE = 35,
  WF_VIEW_SIZE = 668,
  WF_RENDER_OPTIONS_SIZE = 248,
  WF_SETTINGS_COUNT = 22,
  WF_LAYER_SIZE = 72,
  WF_POLY_SIZE = 84,
  WF_TRIANGLE_SIZE = 72,
  WF_FACE_SIZE = 96,
  WF_PRIMITIVE_SIZE = 152,
  WF_LIGHT_SIZE = 128,
  WF_OBJECT_NAME_SIZE = 40
};

int save_work_file(const char* path);
int open_work_file(const char* path);
int merge_work_file(const char* path);
// Tests the header of the open work file; closes it when it does not match.
int check_work_file_header();

// Set when the last open or merge met a damaged or cut-off file.
extern int32_t work_file_damaged;
