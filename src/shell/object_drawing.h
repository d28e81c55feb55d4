#pragma once
// The screen walks over the objects and the markers drawn over them.
#include <cstdint>

struct VEC3;
struct OBJ_NODE;
struct POLY_RECORD;

extern int32_t drag_count_reset;
extern int32_t drag_poll_count;
extern int32_t drag_drawn_count;
extern int32_t layer_draw_color;
extern VEC3 cross_marker_point;
extern int32_t cross_marker_shown;
extern int32_t* mesh_vertex_flags;
extern OBJ_NODE* edited_object;

void redraw_all_objects();
void redraw_objects_interruptible();
int poll_drawing_interrupt();
int pick_at_cursor();
void toggle_cross_marker(const VEC3& point);
void draw_square_marker(const VEC3& point, int color);
void draw_selected_vertex_markers(const POLY_RECORD* record, int color);
