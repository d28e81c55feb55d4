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

// The viewport layout (1 to 7), the first item of the file.
extern int32_t viewport_layout;

// The 22 settings the work file stores, in their stored order, each used by
// the input reader, the coordinates, primitive creation, render setup or
// the edits; all defined with the work file.
extern int overwrite_without_asking;  // 1: initial 0
extern int write_scene_before_render; // 2: 1
extern int ortho_mode;                // 3: 0
extern int blips_mode;                // 4: 1
extern int spare_setting_a;           // 5: 0
extern int no_erase_confirm;          // 6: 0
extern int auto_seg;                  // 7: 1
extern int seg_value;                 // 8: 8
extern int spare_setting_b;           // 9: 14
extern int regen_after_create;        // 10: 0
extern int restart_after_render;      // 11: 0
extern int shade_type;                // 12: 2
extern int shade_diffuse;             // 13: 0
extern int shade_spare;               // 14: 0
extern int coords_mode;               // 15: 1 (1 absolute, 2 relative, 3 polar)
extern int drag_preview;              // 16: 1
extern int auto_redraw;               // 17: 1
extern int default_no_shadow;         // 18: 0
extern int default_smooth_triangle;   // 19: 1
extern int batch_render;              // 20: 0
extern int deselect_after_edit;       // 21: 0
extern int shade_edges_edge_color;    // 22: 0

// The 22 settings above, in their stored order.
extern int* const work_settings[WF_SETTINGS_COUNT];
