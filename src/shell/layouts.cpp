// Viewport layouts, the redraw of one or all viewports, zoom window, zoom
// all, pan and the zoom history files.
#include "shell/layouts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/visitors.h"
#include "platform/graphics.h"
#include "shell/command_loop.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "shell/sysvars.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "shell/object_drawing.h"

// Keeps up to four viewports, with current_view as the working copy of the active one and the
// slots as storage, and a zoom history file for each. Zooming and panning change current_view,
// append a fixed-size record to the active viewport's history and then redraw; unzooming reads the
// record below the top one back into current_view. Changes made in current_view reach its slot
// when redraw_all_viewports stores them, which it does before loading the slots one after another
// for drawing.
int32_t zoom_depth[4] = {0, 0, 0, 0};
ZOOM_RECORD zoom_record;

// Writes the low byte first whatever the machine's byte order: 258 becomes 02 01 00 00. p is a
// reference and moves on, so successive calls lay the fields end to end.
static void put_i32(unsigned char*& p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) *p++ = static_cast<unsigned char>(u >> (8 * i));
}

static void put_f64(unsigned char*& p, double v) {
  uint64_t u;
  // Copies the bit pattern, so the value comes back exactly, without rounding.
  std::memcpy(&u, &v, sizeof u);
  for (int i = 0; i < 8; ++i) *p++ = static_cast<unsigned char>(u >> (8 * i));
}

static int32_t get_i32(const unsigned char*& p) {
  uint32_t u = 0;
  // Widened to unsigned before the shift: a byte of 128 or more shifted by 24 would not fit a
  // signed int.
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(*p++) << (8 * i);
  return static_cast<int32_t>(u);
}

static double get_f64(const unsigned char*& p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(*p++) << (8 * i);
  double v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// Goes field by field so that struct padding never reaches the file: five int32 make 20 bytes and
// six doubles 48, together 68. decode_zoom_record must read in the same order.
void encode_zoom_record(const ZOOM_RECORD& r, unsigned char out[ZOOM_RECORD_SIZE]) {
  unsigned char* p = out;
  put_i32(p, r.VIEW);
  for (int32_t a : r.axis_numbers) put_i32(p, a);
  put_i32(p, r.WORLD);
  put_f64(p, r.AREA);
  put_f64(p, r.ELEVATION.x);
  put_f64(p, r.ELEVATION.y);
  put_f64(p, r.ELEVATION.z);
  put_f64(p, r.PITCH);
  put_f64(p, r.HEADING);
}

void decode_zoom_record(const unsigned char in[ZOOM_RECORD_SIZE], ZOOM_RECORD& r) {
  const unsigned char* p = in;
  r.VIEW = get_i32(p);
  for (int32_t& a : r.axis_numbers) a = get_i32(p);
  r.WORLD = get_i32(p);
  r.AREA = get_f64(p);
  r.ELEVATION.x = get_f64(p);
  r.ELEVATION.y = get_f64(p);
  r.ELEVATION.z = get_f64(p);
  r.PITCH = get_f64(p);
  r.HEADING = get_f64(p);
}

void get_drawing_area(int& left, int& top, int& right, int& bottom) {
  left = 0;
  top = line_height;
  // Edges are inclusive pixels, hence the - 1 here and at the bottom.
  right = screen_settings.side_menu_x - 1;
  bottom = command_area_top - 1;
}

void redraw_viewport() {
  draw_view_background(current_view);
  // Copy mode: if XOR were still set, overlapping lines would cancel each other out.
  setwritemode(0);
  redraw_all_objects();
}

static int layout_viewport_count(int layout) {
  switch (layout) {
    case 1: return 1;
    case 2: case 3: return 2;
    case 4: case 5: return 3;
    default: return 4;
  }
}

void redraw_all_viewports() {
  // Stores the working view first; the loop below overwrites current_view from the slots and would
  // lose its changes.
  if (active_viewport >= 1 && active_viewport <= 4) viewport_slot(active_viewport) = current_view;
  int L, T, R, B;
  get_drawing_area(L, T, R, B);
  setfillstyle(1, screen_settings.VIEWPORT_BKCOLOR);
  bar(L, T, R, B);
  // Undivided layout: current_view is drawn without a frame and no slot is loaded.
  if (viewport_layout <= 1 || viewport_layout > 7) {
    redraw_viewport();
    return;
  }
  // Counts down so that viewport 1 is loaded last. If it is the active one, current_view is
  // already right when the loop ends; the line after the loop reloads the others.
  for (int n = layout_viewport_count(viewport_layout); n >= 1; --n) {
    current_view = viewport_slot(n);
    redraw_viewport();
    setcolor(n == active_viewport ? screen_settings.VIEWPORT_BOARDER
                                  : screen_settings.VIEWPORT_FGCOLOR);
    rectangle(saturate_to_int(current_view.screen_xmin) - 1,
              saturate_to_int(current_view.screen_ymin) - 1,
              saturate_to_int(current_view.screen_xmax) + 1,
              saturate_to_int(current_view.screen_ymax) + 1);
  }
  if (active_viewport >= 2 && active_viewport <= 4) current_view = viewport_slot(active_viewport);
}

// Clamps layout to 1 to 7 and gives every slot the current camera, so the viewports differ just in
// their screen rectangles. Viewport 1 becomes active and the zoom histories start over.
int set_viewport_layout(int layout) {
  if (layout < 1) layout = 1;
  if (layout > 7) layout = 7;
  for (Graph_Win& slot : viewport_slots) slot = current_view;
  viewport_layout = layout;
  int L, T, R, B;
  get_drawing_area(L, T, R, B);
  const int mx = (R - L) / 2;
  const int my = T + (B - T) / 2;
  const int tx = static_cast<int>((R - L) / 3.5);
  // ty1 and ty2 cut layout 7's left column into three equal parts: with T = 10 and B = 400 they
  // are 140 and 270, 130 pixels apart.
  const int ty1 = T + (B - T) / 3;
  const int ty2 = ty1 + (B - ty1) / 2;
  struct Rect {
    int x1, y1, x2, y2;
  };
  // x1 = -1 marks a viewport the layout does not use; its slot keeps the copied rectangle.
  const Rect none{-1, -1, -1, -1};
  Rect r[4] = {none, none, none, none};
  switch (layout) {
    case 1:
      r[0] = {L, T, R, B};
      break;
    case 2:
      // The margins leave room for frames, drawn one pixel outside each view. Here the frames meet
      // at mx + 1 and mx - 1 with column mx free between them, and the outer ones fall on the
      // edges of the drawing area.
      r[0] = {mx + 2, T + 1, R - 1, B - 1};
      r[1] = {1, T + 1, mx - 2, B - 1};
      break;
    case 3:
      r[0] = {1, my + 2, R - 1, B - 1};
      r[1] = {1, T + 1, R - 1, my - 2};
      break;
    case 4:
      r[0] = {mx + 2, T + 1, R - 1, B - 1};
      r[1] = {1, T + 1, mx - 2, my - 2};
      r[2] = {1, my + 2, mx - 2, B - 1};
      break;
    case 5:
      r[0] = {1, my + 2, R - 1, B - 1};
      r[1] = {1, T + 1, mx - 2, my - 2};
      r[2] = {mx + 2, T + 1, R - 1, my - 2};
      break;
    case 6:
      r[0] = {mx + 2, my + 2, R - 1, B - 1};
      r[1] = {1, T + 1, mx - 2, my - 2};
      r[2] = {mx + 2, T + 1, R - 1, my - 2};
      r[3] = {1, my + 2, mx - 2, B - 1};
      break;
    default:
      r[0] = {1, T + 1, tx - 2, ty1 - 2};
      r[1] = {1, ty1 + 2, tx - 2, ty2 - 2};
      r[2] = {1, ty2 + 2, tx - 2, B - 1};
      r[3] = {tx + 2, T + 1, R - 1, B - 1};
      break;
  }
  for (int i = 0; i < 4; ++i)
    if (r[i].x1 != -1) set_screen_rect(viewport_slots[i], r[i].x1, r[i].y1, r[i].x2, r[i].y2);
  current_view = viewport_slots[0];
  active_viewport = 1;
  // Needs current_view in place, as it is what gets recorded. One state serves all four histories
  // because a record holds no screen rectangle.
  restart_zoom_histories();
  redraw_all_viewports();
  return 1;
}

// Sets AREA and ELEVATION so that the window between the two corners fits the viewport, and
// records the result. It does not redraw. For view types 7 and VIEW_3D nothing changes and nothing
// is recorded.
void zoom_to_window(const VEC3& a, const VEC3& b) {
  Graph_Win& v = current_view;
  VEC3 p1 = a, p2 = b;
  VEC3 centre, half;
  subtract_vec3(half, p2, p1);
  scale_vec3_in_place(half, 0.5);
  add_vec3(centre, p1, half);
  // Keeps the division below defined for a viewport without height.
  const int hh_px = v.half_height_px > 0 ? v.half_height_px : 1;
  const double aspect = static_cast<double>(v.half_width_px) / hh_px;
  if (v.VIEW == 7 || v.VIEW == VIEW_3D) return;
  if (v.WORLD) {
    // Corners on the unrotated view plane: through the screen and back.
    project_point(v, p1);
    // Copied at once: projecting the second corner overwrites last_screen_x and last_screen_y.
    const int x1 = saturate_to_int(v.last_screen_x), y1 = saturate_to_int(v.last_screen_y);
    project_point(v, p2);
    const int x2 = saturate_to_int(v.last_screen_x), y2 = saturate_to_int(v.last_screen_y);
    // Off just for the two conversions back, then restored, so the view keeps its mode.
    v.WORLD = 0;
    unproject_screen_point(v, x1, y1);
    p1 = v.last_unprojected_point;
    unproject_screen_point(v, x2, y2);
    p2 = v.last_unprojected_point;
    v.WORLD = 1;
  }
  // Half the window's size along the view's own axes. fabs lets the corners come in any order.
  const double hw = std::fabs(view_dot(p1, v.right_axis) - view_dot(p2, v.right_axis)) / 2.0;
  const double hh = std::fabs(view_dot(p1, v.up_axis) - view_dot(p2, v.up_axis)) / 2.0;
  // AREA works as half the visible height, so a window too wide for the viewport is fitted by its
  // width. With aspect 1.5, hw 30 and hh 10, the ratio 3 is larger and AREA becomes 20, which
  // shows a half width of 30. Testing hh for 0 first avoids dividing by it.
  if (hh == 0.0 || hw / hh > aspect)
    set_area(v, aspect > 0.0 ? hw / aspect : hw);
  else
    set_area(v, hh);
  v.ELEVATION = centre;
  // Comes after both fields are set, so the top record describes the view now in force.
  push_zoom_history();
}

static FILE* zoom_file_of(int n) {
  if (n < 1 || n > 4) return nullptr;
  return zoom_files[n - 1];
}

// Writes current_view's state as the next record of viewport n's history.
// A record that cannot be written is not counted.
static void push_zoom_history_of(int n) {
  FILE* f = zoom_file_of(n);
  if (!f) return;
  const Graph_Win& v = current_view;
  zoom_record.VIEW = v.VIEW;
  for (int i = 0; i < 3; ++i) zoom_record.axis_numbers[i] = v.axis_numbers[i];
  zoom_record.WORLD = v.WORLD;
  zoom_record.AREA = v.AREA;
  zoom_record.ELEVATION = v.ELEVATION;
  zoom_record.PITCH = v.PITCH;
  zoom_record.HEADING = v.HEADING;
  unsigned char bytes[ZOOM_RECORD_SIZE];
  encode_zoom_record(zoom_record, bytes);
  // Position explicitly: the stream may have been read last.
  const long at = static_cast<long>(zoom_depth[n - 1]) * ZOOM_RECORD_SIZE;
  if (std::fseek(f, at, SEEK_SET) != 0) return;
  if (std::fwrite(bytes, 1, ZOOM_RECORD_SIZE, f) != ZOOM_RECORD_SIZE) return;
  // Flushed before counting, so that a write error held back by buffering also leaves the depth
  // alone.
  if (std::fflush(f) != 0) return;
  ++zoom_depth[n - 1];
}

void push_zoom_history() { push_zoom_history_of(active_viewport); }

// The top record is the present view, so going back means loading the one below it; the first
// record is never removed. At depth 3 two records are read from the start, the second stays in
// bytes, and the depth becomes 2.
void pop_zoom_history() {
  const int n = active_viewport;
  FILE* f = zoom_file_of(n);
  if (!f || zoom_depth[n - 1] <= 1) {
    show_message("\nNo previous Zoom settings!");
    return;
  }
  show_message("\nUnzooming...");
  const int depth = zoom_depth[n - 1] - 1;
  std::rewind(f);
  unsigned char bytes[ZOOM_RECORD_SIZE];
  // depth is at least 1 here, so bytes is filled before it is decoded. The view and zoom_depth
  // change after the loop, when reading has succeeded.
  for (int i = 0; i < depth; ++i) {
    if (std::fread(bytes, 1, ZOOM_RECORD_SIZE, f) != ZOOM_RECORD_SIZE) {
      // The history cannot be read back: keep the view as it is.
      std::clearerr(f);
      return;
    }
  }
  const long after = std::ftell(f);
  decode_zoom_record(bytes, zoom_record);
  zoom_depth[n - 1] = depth;
  Graph_Win& v = current_view;
  set_view_type(v, zoom_record.VIEW);
  set_area(v, zoom_record.AREA);
  set_pitch(v, zoom_record.PITCH);
  set_heading(v, zoom_record.HEADING);
  set_view_axes(v, zoom_record.axis_numbers[0], zoom_record.axis_numbers[1],
                zoom_record.axis_numbers[2]);
  // Assigned after the setters, so the recorded values stand whatever the setters touch.
  v.WORLD = zoom_record.WORLD;
  v.ELEVATION = zoom_record.ELEVATION;
  std::fseek(f, after, SEEK_SET);
  redraw_viewport();
}

// Starts each history with its own slot's view. The push records current_view, so each slot is
// loaded there in turn; at the end the working view comes back from its slot, not from what it
// held on entry.
void reset_all_zoom_histories() {
  for (int n = 1; n <= 4; ++n) {
    current_view = viewport_slot(n);
    // With depth 0 the push writes at the start of the file and the depth becomes 1, the base that
    // unzooming stops at. Older records further on are no longer counted.
    zoom_depth[n - 1] = 0;
    if (FILE* f = zoom_file_of(n)) std::rewind(f);
    push_zoom_history_of(n);
  }
  current_view = viewport_slot(active_viewport);
}

// Unlike reset_all_zoom_histories, gives all four histories the same first record, taken from
// current_view, and loads no slot.
void restart_zoom_histories() {
  for (int n = 1; n <= 4; ++n) {
    zoom_depth[n - 1] = 0;
    if (FILE* f = zoom_file_of(n)) std::rewind(f);
    push_zoom_history_of(n);
  }
}

void apply_loaded_views() {
  // The working view's camera goes through the system variables.
  VEC3 tar = current_view.TAR, up = current_view.UP, cam = current_view.CAM;
  double fov = current_view.FOV;
  set_var_vector("TAR", tar);
  set_var_vector("UP", up);
  set_var_double("FOV", fov);
  set_var_vector("CAM", cam);
  reset_all_zoom_histories();
  redraw_all_viewports();
}

int cmd_redraw() {
  pending_command = 0;
  show_message("\nRedrawing...");
  redraw_viewport();
  return 1;
}

int cmd_redraw_all() {
  pending_command = 0;
  show_message("\nRedrawing...");
  redraw_all_viewports();
  return 1;
}

// If either corner is not given, returns 0 with the view and its history untouched.
int cmd_zoomin() {
  VEC3 p1, p2;
  if (!ask_for_point("\nZOOMIN>> Upper/Left Corner: ", p1)) return 0;
  if (!ask_for_point("\nZOOMIN>> Lower/Right Corner: ", p2, &p1, "RECT")) return 0;
  zoom_to_window(p1, p2);
  redraw_viewport();
  return 1;
}

int cmd_unzoom() {
  pending_command = 0;
  // With no earlier record this shows a message and leaves the view alone; the command still
  // returns 1.
  pop_zoom_history();
  return 1;
}

int cmd_view_noop() { return 1; }

// Draws once with extent_gathering set to find the screen box around the objects, turns the box's
// corners into points, zooms to them and draws again.
int cmd_zoomall() {
  pending_command = 0;
  Graph_Win& v = current_view;
  if (v.VIEW == VIEW_3D) {
    show_message("\nCan't ZoomAll in 3D view!");
    return 0;
  }
  show_message("\nPlease Wait!...");
  reset_view_extents(v);
  v.extent_gathering = 1;
  redraw_viewport();
  // Cleared before anything else is drawn, so later redraws do not gather.
  v.extent_gathering = 0;
  if (!v.extents_valid) {
    show_message("\nUnable to ZoomAll");
    redraw_viewport();
    return 0;
  }
  const int32_t snap = v.SNAP;
  // Snapping must not shift the corners of the box; the user's setting is put back below.
  v.SNAP = 0;
  unproject_screen_point(v, saturate_to_int(v.extent_min_x), saturate_to_int(v.extent_min_y));
  const VEC3 p1 = v.last_unprojected_point;
  unproject_screen_point(v, saturate_to_int(v.extent_max_x), saturate_to_int(v.extent_max_y));
  const VEC3 p2 = v.last_unprojected_point;
  v.SNAP = snap;
  zoom_to_window(p1, p2);
  // Leaves a margin: a box needing an AREA of 95 gets 100 and so fills 95 percent of the view.
  double area = v.AREA / 0.95;
  set_var_double("AREA", area);
  redraw_viewport();
  return 1;
}

int cmd_pan() {
  VEC3 base, offset;
  if (!ask_for_point("\nPAN>> Set Base Point: ", base)) return 0;
  if (!ask_for_point("\nPAN>> Set offset Point: ", offset, &base)) return 0;
  VEC3 d;
  subtract_vec3(d, offset, base);
  // ELEVATION is the view's centre, so it moves against the drag. From base x 0 to offset x 10 the
  // centre's x drops by 10, and the base point appears where the offset point was.
  subtract_from_vec3(current_view.ELEVATION, d);
  push_zoom_history();
  redraw_viewport();
  return 1;
}
