#pragma once
// Viewport layouts, redraw of one or all viewports, zoom, pan and the
// per-viewport zoom history in ZOOM1.TMP to ZOOM4.TMP.
#include <cstdint>
#include "core/vector.h"
#include "model/workfile.h"  // viewport_layout

// One zoom-history record: 68 bytes in the file, little-endian, field by
// field: VIEW, axis_numbers[3], WORLD (int32), AREA, ELEVATION x y z,
// PITCH, HEADING (binary64).
struct ZOOM_RECORD {
  int32_t VIEW;
  int32_t axis_numbers[3];
  int32_t WORLD;
  double AREA;
  VEC3 ELEVATION;
  double PITCH;
  double HEADING;
};
constexpr int ZOOM_RECORD_SIZE = 68;

extern int32_t zoom_depth[4];    // valid records in each zoom file
extern ZOOM_RECORD zoom_record;

// Encoding of one record into its 68 bytes and back.
void encode_zoom_record(const ZOOM_RECORD& r, unsigned char out[ZOOM_RECORD_SIZE]);
void decode_zoom_record(const unsigned char in[ZOOM_RECORD_SIZE], ZOOM_RECORD& r);

// The drawing area between the menu bar, the side menu and the command area.
void get_drawing_area(int& left, int& top, int& right, int& bottom);

void redraw_viewport();
void redraw_all_viewports();
int set_viewport_layout(int layout);
void zoom_to_window(const VEC3& p1, const VEC3& p2);
void push_zoom_history();
void pop_zoom_history();
void reset_all_zoom_histories();
// After a work file's views are read: the working view's camera to the
// system variables, the zoom histories reset, every viewport redrawn.
void apply_loaded_views();
void restart_zoom_histories();

int cmd_redraw();      // 401
int cmd_zoomin();      // 402
int cmd_unzoom();      // 403
int cmd_view_noop();   // 404
int cmd_zoomall();     // 405
int cmd_pan();         // 407
int cmd_redraw_all();  // 410
