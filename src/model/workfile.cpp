// The work file: every item encoded field by field, little-endian.
#include "model/workfile.h"

#include "model/model_hooks.h"
#include "model/render_options_record.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "platform/dos.h"
#include "model/light.h"
#include "core/message.h"
#include "core/text.h"
#include "core/screen_settings.h"
#include "model/work_names.h"
#include "core/tokenizer.h"
#include "model/view.h"

// Saves the whole model to one binary file and reads it back, either in place of the current model
// or merged into it. Saving builds the complete image in BYTES and then replaces the file. Loading
// goes through READER, which counts the bytes left, and FIELDS, which decodes a block, in the same
// order as the put_ functions wrote it: header, layout, views, render options, settings, layers,
// objects, end mark. Decoded values are checked or passed through setters, unsound objects are
// dropped, and an open that runs out of memory restores the replaced model.
const char WORK_FILE_HEADER[] = "Quorvantessilarium 2.0A work file!";
// Set when the file ends inside an item or an object had to be dropped; a new read clears it
// first.
int32_t work_file_damaged = 0;
// The file last opened damaged: the first SAVE over it keeps its bytes as
// NAME.BAK, since what could not be read would otherwise be gone for good.
static char damaged_work_path[sizeof work_file_path] = "";
int32_t viewport_layout = 1;

// The stored settings, in their stored order.
int overwrite_without_asking = 0;
int write_scene_before_render = 1;
int ortho_mode = 0;
int blips_mode = 1;
int spare_setting_a = 0;
int no_erase_confirm = 0;
int auto_seg = 1;
int seg_value = 8;
int spare_setting_b = 14;
// Makes a selection walk end with a redraw of all viewports, except for a drag preview.
int regen_after_create = 0;
int restart_after_render = 0;
int shade_type = 2;
int shade_diffuse = 0;
int shade_spare = 0;
int coords_mode = 1;
int drag_preview = 1;
int auto_redraw = 1;
// This and default_smooth_triangle decide whether the matching assignment edit sets or clears an
// object's flag.
int default_no_shadow = 0;
int default_smooth_triangle = 1;
int batch_render = 0;
// Makes edits and explodes take the object out of the selection before they work on it.
int deselect_after_edit = 0;
int shade_edges_edge_color = 0;

// The order of this table is the file format: save and load go through it by position, so swapping
// two entries would swap their values in files already written. It needs exactly WF_SETTINGS_COUNT
// entries, since a missing one would be a null pointer that the loops follow.
int* const work_settings[WF_SETTINGS_COUNT] = {
    &overwrite_without_asking, &write_scene_before_render, &ortho_mode, &blips_mode,
    &spare_setting_a, &no_erase_confirm, &auto_seg, &seg_value, &spare_setting_b,
    &regen_after_create, &restart_after_render, &shade_type, &shade_diffuse, &shade_spare,
    &coords_mode, &drag_preview, &auto_redraw, &default_no_shadow, &default_smooth_triangle,
    &batch_render, &deselect_after_edit, &shade_edges_edge_color};

// Open only during a read. check_work_file_header reads through it and, on a mismatch, closes it
// and sets it back to null.
static FILE* work_fp = nullptr;

// ---------------------------------------------------------------------------
// Little-endian encoding.

namespace {

struct BYTES {
  std::vector<unsigned char> data;
  void zeros(size_t n) { data.insert(data.end(), n, 0); }
  void i32(int32_t v) {
    // Shifting an unsigned copy gives the same bytes on any machine, negative values included: 258
    // becomes 02 01 00 00 and -1 becomes FF FF FF FF.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<unsigned char>(u >> (8 * i)));
  }
  void u8(unsigned v) { data.push_back(static_cast<unsigned char>(v)); }
  void f64(double v) {
    uint64_t u;
    // Takes the bit pattern of the double as it stands, so a value comes back exactly, with no
    // rounding through text.
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<unsigned char>(u >> (8 * i)));
  }
  void vec(const VEC3& v) { f64(v.x); f64(v.y); f64(v.z); }
  // A text field of `size` bytes: the text, then NULs.
  void text(const char* s, size_t size) {
    size_t n = strnlen(s, size);
    // Leaves room for at least one NUL: in a 40 byte field a text keeps at most 39 characters.
    if (n >= size) n = size - 1;
    data.insert(data.end(), s, s + n);
    zeros(size - n);
  }
};

// Reads from a block already in memory; every read is bounds-checked.
struct FIELDS {
  // Points into the caller's buffer without owning it, so the buffer must outlive the FIELDS.
  const unsigned char* p;
  size_t size;
  // Moves on with each read, so the order of the calls is the layout: one read too few or too many
  // shifts all the fields behind it.
  size_t at = 0;
  int32_t i32() {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[at + i]) << (8 * i);
    at += 4;
    return static_cast<int32_t>(u);
  }
  unsigned u8() { return p[at++]; }
  double f64() {
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p[at + i]) << (8 * i);
    at += 8;
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }
  VEC3 vec() {
    VEC3 v;
    v.x = f64();
    v.y = f64();
    v.z = f64();
    return v;
  }
  // Copies a text field of `size` bytes into dest[dest_size], cut so that it
  // always ends with a NUL whatever the file holds.
  void text(char* dest, size_t dest_size, size_t size) {
    size_t n = 0;
    while (n < size && p[at + n] != 0) ++n;
    // Cuts to what the destination can hold, but the position still moves by the full field size.
    // A 15 character text in a 16 byte field read into 13 bytes keeps 12 characters, and the next
    // field starts where it should.
    if (n > dest_size - 1) n = dest_size - 1;
    std::memcpy(dest, p + at, n);
    dest[n] = '\0';
    at += size;
  }
  void skip(size_t n) { at += n; }
};

bool finite(double v) { return std::isfinite(v); }
bool finite(const VEC3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }


// --- records ----------------------------------------------------------------

void put_view(BYTES& b, const Graph_Win& v) {
  // The sequence here and in get_view is the stored layout, 668 bytes in all. A field added,
  // dropped or moved in one has to change in the other and in WF_VIEW_SIZE, or the values behind
  // it are read from the wrong place.
  b.vec(v.CAM); b.vec(v.TAR); b.vec(v.UP); b.vec(v.camera_space_point);
  b.vec(v.right_axis); b.vec(v.up_axis); b.vec(v.depth_axis);
  b.i32(v.CENTER); b.i32(v.GRID); b.i32(v.SNAP); b.i32(v.AXIS); b.i32(v.TEXT); b.i32(v.CAMERA);
  b.i32(v.extent_gathering); b.i32(v.extents_valid); b.i32(v.visit_action);
  for (int i = 0; i < 4; ++i) b.i32(v.pick_box[i]);
  b.i32(v.camera_defined);
  b.f64(v.last_screen_x); b.f64(v.last_screen_y);
  b.vec(v.last_unprojected_point);
  b.f64(v.FOV);
  b.f64(v.extent_max_x); b.f64(v.extent_min_x); b.f64(v.extent_max_y); b.f64(v.extent_min_y);
  // Filler with no field behind it; get_view skips the same number of bytes at the same places.
  b.zeros(12);
  b.i32(v.COORDINATES);
  b.zeros(12);
  b.i32(v.WORLD);
  b.vec(v.ELEVATION);
  b.i32(v.VIEW); b.i32(v.visible);
  for (int i = 0; i < 3; ++i) b.i32(v.axis_numbers[i]);
  b.f64(v.GRIDX); b.f64(v.GRIDY); b.f64(v.GRIDZ); b.f64(v.SNAPX); b.f64(v.SNAPY); b.f64(v.SNAPZ);
  b.f64(v.scale);
  b.f64(v.PITCH); b.f64(v.HEADING);
  b.f64(v.cos_pitch); b.f64(v.sin_pitch); b.f64(v.cos_heading); b.f64(v.sin_heading);
  b.f64(v.AREA); b.f64(v.half_width); b.f64(v.perspective_factor);
  b.zeros(8);
  b.f64(v.CAM_PITCH); b.f64(v.CAM_HEADING); b.f64(v.CAM_TWIST);
  for (int i = 0; i < 6; ++i) b.f64(v.camera_angle_terms[i]);
  b.zeros(8);
  b.i32(v.half_width_px); b.i32(v.half_height_px);
  b.f64(v.screen_xmin); b.f64(v.screen_xmax); b.f64(v.screen_ymin); b.f64(v.screen_ymax);
  b.f64(v.centre_y); b.f64(v.centre_x);
  b.f64(v.pen_screen_x); b.f64(v.pen_screen_y);
}

// A value read from a file that no setter could have left: back to `fallback`.
double sane(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
// One bad component replaces the whole vector, so stored and fallback coordinates are not mixed.
VEC3 sane(const VEC3& v, const VEC3& fallback) { return finite(v) ? v : fallback; }
// Angles go through the setters, whose normalisation steps by 360: bring a
// huge stored value near the range first.
double sane_angle(double v) {
  if (!std::isfinite(v)) return 0.0;
  // 1e9 becomes 280 here, where stepping down by 360 would take millions of rounds. Values within
  // 720 either way pass unchanged to the setter.
  if (v > 720.0 || v < -720.0) v = std::fmod(v, 360.0);
  return v;
}
// Any non-zero number counts as on, so the flags hold only 0 or 1 afterwards.
int32_t as_switch(int32_t v) { return v ? 1 : 0; }

// Decodes a stored view into `v`; every value passes the checks of its setter
// so a damaged file cannot leave a view that draws nonsense or divides by 0.
void get_view(FIELDS& f, Graph_Win& v) {
  const Graph_Win fresh;  // constructor values stand in for unreadable ones
  v.CAM = sane(f.vec(), fresh.CAM);
  v.TAR = sane(f.vec(), fresh.TAR);
  v.UP = sane(f.vec(), fresh.UP);
  v.camera_space_point = sane(f.vec(), fresh.camera_space_point);
  v.right_axis = sane(f.vec(), fresh.right_axis);
  v.up_axis = sane(f.vec(), fresh.up_axis);
  v.depth_axis = sane(f.vec(), fresh.depth_axis);
  v.CENTER = as_switch(f.i32()); v.GRID = as_switch(f.i32()); v.SNAP = as_switch(f.i32());
  v.AXIS = as_switch(f.i32()); v.TEXT = as_switch(f.i32()); v.CAMERA = as_switch(f.i32());
  // The stored value is read to keep the position but not used: a loaded view starts with no
  // extent gathering and, below, with the draw action, whatever it was doing when saved.
  f.i32(); v.extent_gathering = 0;
  v.extents_valid = as_switch(f.i32());
  f.i32(); v.visit_action = 0;
  for (int i = 0; i < 4; ++i) v.pick_box[i] = f.i32();
  v.camera_defined = as_switch(f.i32());
  v.last_screen_x = sane(f.f64(), 0.0);
  v.last_screen_y = sane(f.f64(), 0.0);
  v.last_unprojected_point = sane(f.vec(), fresh.last_unprojected_point);
  // Held in a local, like the view type, spacings, angles and area below, until all fields are
  // read; the setters at the end then put them into the view.
  double fov = sane_angle(f.f64());
  v.extent_max_x = sane(f.f64(), fresh.extent_max_x);
  v.extent_min_x = sane(f.f64(), fresh.extent_min_x);
  v.extent_max_y = sane(f.f64(), fresh.extent_max_y);
  v.extent_min_y = sane(f.f64(), fresh.extent_min_y);
  f.skip(12);
  v.COORDINATES = as_switch(f.i32());
  f.skip(12);
  v.WORLD = as_switch(f.i32());
  v.ELEVATION = sane(f.vec(), fresh.ELEVATION);
  int32_t view = f.i32();
  f.i32();  // visible: renewed by set_screen_rect
  for (int i = 0; i < 3; ++i) v.axis_numbers[i] = f.i32();
  double grid[6];
  // An unreadable spacing becomes 1; the setters below still apply their lower limit to what was
  // read.
  for (double& g : grid) g = sane(f.f64(), 1.0);
  f.f64();  // scale: derived
  double pitch = sane_angle(f.f64());
  double heading = sane_angle(f.f64());
  for (int i = 0; i < 4; ++i) f.f64();  // cosines and sines: derived
  double area = sane(f.f64(), 10.0);
  f.f64();  // half_width: derived
  f.f64();  // perspective_factor: derived
  f.skip(8);
  double cam_pitch = sane_angle(f.f64());
  double cam_heading = sane_angle(f.f64());
  double cam_twist = sane_angle(f.f64());
  for (int i = 0; i < 6; ++i) f.f64();  // camera_angle_terms: derived
  f.skip(8);
  f.i32(); f.i32();                       // screen rectangle: renewed on open
  for (int i = 0; i < 6; ++i) f.f64();
  v.pen_screen_x = sane(f.f64(), 0.0);
  v.pen_screen_y = sane(f.f64(), 0.0);

  // The plain views 1 to 6 and the 3D view, 8, are accepted; 7, 9 and anything else become the top
  // view.
  if ((view < 1 || view > 6) && view != 8) view = 1;
  // A 3D view is of no use without a camera, so it falls back to the top view as well.
  if (view == 8 && !v.camera_defined) view = 1;
  // The setters run on a view that already holds its camera points and axes. They bring back the
  // derived values skipped above and keep the limits of view.h, so a stored field of view of 0
  // ends up at MIN_FOV or above.
  set_view_type(v, view);
  set_grid_x(v, grid[0]); set_grid_y(v, grid[1]); set_grid_z(v, grid[2]);
  set_snap_x(v, grid[3]); set_snap_y(v, grid[4]); set_snap_z(v, grid[5]);
  set_pitch(v, pitch);
  set_heading(v, heading);
  set_cam_pitch(v, cam_pitch);
  set_cam_heading(v, cam_heading);
  set_cam_twist(v, cam_twist);
  set_fov(v, fov);
  set_area(v, area);
}

void put_render_options(BYTES& b, const RENDER_OPTIONS& r) {
  unsigned char bytes[RENDER_OPTIONS_BYTES];
  render_options_to_bytes(r, bytes);
  b.data.insert(b.data.end(), bytes, bytes + RENDER_OPTIONS_BYTES);
}

// Reads the stored options; indexes into the name tables must name an entry
// and numbers must be numbers, else the value in force stays.
void get_render_options(const unsigned char* bytes, RENDER_OPTIONS& r) {
  // Decoded into a separate record, so the options in force stay available as fallbacks for the
  // entries that fail.
  RENDER_OPTIONS o;
  render_options_from_bytes(bytes, o);
  // The stored text may fill its field without an end; this has to come before anything uses it as
  // a string.
  o.extra_options[sizeof o.extra_options - 1] = '\0';
  // A stored palette of 7 names no entry, so the present one is kept, and the same goes for the
  // two types below.
  if (o.palette < 0 || o.palette > 4) o.palette = r.palette;
  if (o.display_type < 0 || o.display_type > 18) o.display_type = r.display_type;
  if (o.output_type < 0 || o.output_type > 4) o.output_type = r.output_type;
  for (int i = 0; i < 3; ++i) {
    o.background_color[i] = sane(o.background_color[i], r.background_color[i]);
    o.fog_color[i] = sane(o.fog_color[i], r.fog_color[i]);
  }
  o.fog_distance = sane(o.fog_distance, r.fog_distance);
  o.antialias_threshold = sane(o.antialias_threshold, r.antialias_threshold);
  o.jitter = sane(o.jitter, r.jitter);
  o.spare_3 = sane(o.spare_3, r.spare_3);
  r = o;
}

void put_layer(BYTES& b, const LAYER_RECORD& l) {
  // A layer takes 40 + 21 + 1 + 2 + 4 + 4 = 72 bytes. Its objects are not part of it; they follow
  // after all the layers.
  b.text(l.name, 40);
  b.text(l.texture, 21);
  b.u8(l.flags);
  b.zeros(2);
  b.i32(l.color);
  b.zeros(4);
}

// The flags byte and the colour come back as stored: drawing maps the colour
// to one of the screen's.
void get_layer(FIELDS& f, LAYER_RECORD& l) {
  f.text(l.name, sizeof l.name, 40);
  f.text(l.texture, sizeof l.texture, 21);
  l.flags = static_cast<unsigned char>(f.u8());
  f.skip(2);
  l.color = f.i32();
  f.skip(4);
  // The layer starts empty and the objects read later are linked into it. Calling this on a layer
  // that has objects would lose them.
  l.head = nullptr;
}

void put_poly(BYTES& b, const POLY_RECORD& p) {
  // Four zero bytes stand where get_poly skips. The vertices are written by put_object, behind the
  // record.
  b.zeros(4);
  b.vec(p.point_a); b.vec(p.point_b); b.f64(p.angle);
  b.i32(p.subtype); b.u8(p.flags); b.zeros(3);
  b.i32(p.resolution); b.i32(p.n); b.i32(p.m); b.i32(p.count);
}

void get_poly(FIELDS& f, POLY_RECORD& p) {
  f.skip(4);
  // No vertices yet, although count already holds the file's number: the caller must check the
  // count and attach the array before anything reads it.
  p.vertices = nullptr;
  p.point_a = f.vec(); p.point_b = f.vec(); p.angle = f.f64();
  p.subtype = f.i32(); p.flags = static_cast<unsigned char>(f.u8()); f.skip(3);
  p.resolution = f.i32(); p.n = f.i32(); p.m = f.i32(); p.count = f.i32();
}

void put_primitive(BYTES& b, const PRIMITIVE_RECORD& r) {
  b.text(r.file_name, 16);
  b.vec(r.position); b.vec(r.size); b.vec(r.scale); b.vec(r.rotation);
  b.i32(r.segments); b.i32(r.image_type); b.i32(r.kind);
  b.f64(r.radius1); b.f64(r.radius2); b.f64(r.length);
  b.u8(r.flags); b.zeros(3);
}

void get_primitive(FIELDS& f, PRIMITIVE_RECORD& r) {
  // Starts from an empty record, so no member is left undefined whatever the file fills in.
  r = PRIMITIVE_RECORD{};
  f.text(r.file_name, 13, 16);  // a DOS file name, at most 12 characters
  r.position = f.vec(); r.size = f.vec(); r.scale = f.vec(); r.rotation = f.vec();
  r.segments = f.i32(); r.image_type = f.i32(); r.kind = f.i32();
  r.radius1 = f.f64(); r.radius2 = f.f64(); r.length = f.f64();
  r.flags = static_cast<unsigned char>(f.u8());
  f.skip(3);
}

void put_light(BYTES& b, const LIGHT_RECORD& l) {
  unsigned char bytes[LIGHT_RECORD_BYTES];
  light_record_to_bytes(l, bytes);
  b.data.insert(b.data.end(), bytes, bytes + LIGHT_RECORD_BYTES);
}

// The size of the fixed part only: a polygon's vertices come on top, 24 bytes each. For an unknown
// type the result is 0, and the reader then has to stop.
int record_size(int type) {
  switch (type) {
    case OBJ_POLY: return WF_POLY_SIZE;
    case OBJ_TRIANGLE: return WF_TRIANGLE_SIZE;
    case OBJ_FACE: return WF_FACE_SIZE;
    case OBJ_PRIMITIVE: return WF_PRIMITIVE_SIZE;
    case OBJ_LIGHT: return WF_LIGHT_SIZE;
  }
  return 0;
}

void put_object(BYTES& b, int layer, const OBJ_NODE& node) {
  b.i32(layer);
  b.i32(node.type);
  b.text(node.texture, WF_OBJECT_NAME_SIZE);
  b.u8(static_cast<unsigned char>(node.flags));
  switch (node.type) {
    case OBJ_POLY: {
      const POLY_RECORD& p = *static_cast<const POLY_RECORD*>(node.record);
      // A polygon without a vertex array is stored with count 0; otherwise the reader would take
      // the next object's bytes for its vertices.
      int32_t count = p.vertices ? p.count : 0;
      // The corrected count goes into a copy, so that saving doesn't alter the model.
      POLY_RECORD copy = p;
      copy.count = count;
      put_poly(b, copy);
      for (int32_t i = 0; i < count; ++i) b.vec(p.vertices[i]);
      break;
    }
    case OBJ_TRIANGLE: {
      const TRIANGLE_RECORD& t = *static_cast<const TRIANGLE_RECORD*>(node.record);
      b.vec(t.corner1); b.vec(t.corner2); b.vec(t.corner3);
      break;
    }
    case OBJ_FACE: {
      const FACE_RECORD& q = *static_cast<const FACE_RECORD*>(node.record);
      b.vec(q.corner1); b.vec(q.corner2); b.vec(q.corner3); b.vec(q.corner4);
      break;
    }
    case OBJ_PRIMITIVE:
      put_primitive(b, *static_cast<const PRIMITIVE_RECORD*>(node.record));
      break;
    case OBJ_LIGHT:
      put_light(b, *static_cast<const LIGHT_RECORD*>(node.record));
      break;
  }
}

// The vertex count a polygon solid's drawing code reads without a test.
int solid_corners(int subtype) {
  switch (subtype) {
    case POLY_PCUBE: return 8;
    case POLY_WEDGE: return 6;
    case POLY_PYRAMID: return 5;
  }
  return 0;
}

// A record no command could have made (non-finite numbers, too few corners
// for a solid, a mesh whose grid does not match its vertices) is dropped.
bool poly_is_sound(const POLY_RECORD& p) {
  if (!finite(p.point_a) || !finite(p.point_b) || !finite(p.angle)) return false;
  // Needs the vertex array in place whenever count is above 0.
  for (int32_t i = 0; i < p.count; ++i)
    if (!finite(p.vertices[i])) return false;
  if (p.count < solid_corners(p.subtype)) return false;
  if (p.subtype == POLY_MESH && p.count > 0) {
    if (p.n < 0 || p.m < 0) return false;
    // A mesh with n = 2 and m = 3 needs 3 * 4 = 12 vertices. The 64-bit product can't overflow, so
    // a huge n and m can't wrap round to a matching count.
    if (static_cast<int64_t>(p.n + 1LL) * (p.m + 1LL) != p.count) return false;
  }
  return true;
}

bool primitive_is_sound(const PRIMITIVE_RECORD& r) {
  // Tests only that the numbers are finite; a size of zero or below passes.
  return finite(r.position) && finite(r.size) && finite(r.scale) && finite(r.rotation) &&
         finite(r.radius1) && finite(r.radius2) && finite(r.length);
}

bool light_is_sound(const LIGHT_RECORD& l) {
  return finite(l.position) && finite(l.color) && finite(l.point_at) && finite(l.area_height) &&
         finite(l.area_width) && finite(l.radius) && finite(l.falloff);
}

// Reads the open work file, every read checked against what is left of it.
struct READER {
  FILE* fp;
  // Bytes between the read position and the end of the file. Counts found in the file are checked
  // against it before memory is asked for.
  long remaining;
  bool cut = false;  // the file ended inside an item
  bool read(void* buf, size_t n) {
    // Once a read has failed, the later ones fail too, so a caller may test cut after several
    // reads instead of after each.
    if (cut) return false;
    if (static_cast<unsigned long>(remaining) < n ||
        std::fread(buf, 1, n, fp) != n) {
      cut = true;
      return false;
    }
    remaining -= static_cast<long>(n);
    return true;
  }
  // Sizes the buffer before it reads, so n must be a fixed size or one already checked against
  // remaining. After a failure the contents are not to be used.
  bool block(std::vector<unsigned char>& buf, size_t n) {
    buf.resize(n);
    return read(buf.data(), n);
  }
  bool i32(int32_t& v) {
    unsigned char b[4];
    if (!read(b, 4)) return false;
    FIELDS f{b, 4};
    v = f.i32();
    return true;
  }
};

void set_names_from_path(const char* path) {
  char buf[sizeof work_file_path];
  // Goes through a local copy, since the path handed in may be work_file_path itself.
  copy_text(buf, sizeof buf, path);
  copy_text(work_file_path, sizeof work_file_path, buf);
  const char* name = buf;
  for (const char* c = buf; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
  std::string base(name);
  // Cuts at the first dot of the file name, so C:\WORK\HOUSE.OLD.X gives HOUSE for the work, the
  // scene and the output alike. Dots in directory names don't count, because the directories are
  // already off.
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  copy_text(work_name, sizeof work_name, base.c_str());
  copy_text(scene_name, sizeof scene_name, work_name);
  copy_text(output_name, sizeof output_name, work_name);
}

enum { READ_DONE = 1, READ_NO_MEMORY = 0 };

// Layers and objects, for open (base = 0) and merge (base = layer count
// before the merge). Returns READ_DONE or READ_NO_MEMORY.
int read_layers_and_objects(READER& r, int merging) {
  // File layer i becomes layer base + i: merging into a model of 3 layers puts the file's layer 1
  // at index 4.
  const int base = merging ? layer_count : 0;
  int32_t count = 0, file_current = 0;
  if (!r.i32(count) || !r.i32(file_current)) return READ_DONE;
  // Dividing what is left, rather than multiplying the count, avoids an overflow with a huge
  // count.
  if (count < 1 || static_cast<unsigned long>(count) > static_cast<unsigned long>(r.remaining) / WF_LAYER_SIZE) {
    r.cut = true;  // more layers than the file holds: no table to hang objects on
    return READ_DONE;
  }
  std::vector<unsigned char> buf;
  int32_t read_layers = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!r.block(buf, WF_LAYER_SIZE)) break;
    // On open, the first layer exists already, added by read_work_file, so layers are appended
    // from the second on. A merge appends them all.
    if (i > 0 || merging) {
      if (base + i >= MAX_LAYERS || !append_layer()) {
        show_message("Out of Memory for Layers!");
        return READ_NO_MEMORY;
      }
    }
    FIELDS f{buf.data(), buf.size()};
    get_layer(f, layer_table[base + i]);
    read_layers += 1;
  }

  while (!r.cut) {
    int32_t layer = 0, type = 0;
    if (!r.i32(layer)) break;
    // A whole file ends here with cut still false. One that just stops, without the mark, fails
    // the next read and counts as damaged.
    if (layer == -1) break;  // the end mark
    if (!r.i32(type)) break;
    int size = record_size(type);
    if (size == 0) {
      r.cut = true;  // unknown size: nothing after it can be read
      break;
    }
    unsigned char head[WF_OBJECT_NAME_SIZE + 1];
    if (!r.read(head, sizeof head)) break;
    // The record is read even if the object will be dropped, so that the next object starts at the
    // right place.
    if (!r.block(buf, static_cast<size_t>(size))) break;
    FIELDS f{buf.data(), buf.size()};
    // An object of a layer that wasn't read has nowhere to go: it is read past, not created.
    bool keep = layer >= 0 && layer < read_layers;
    const size_t name_len = strnlen(reinterpret_cast<const char*>(head), WF_OBJECT_NAME_SIZE);
    char name[24];
    copy_text(name, sizeof name,
              std::string(reinterpret_cast<const char*>(head), name_len).c_str());
    // Just these two bits are taken over from the file; any others are cleared.
    const char flags = static_cast<char>(head[WF_OBJECT_NAME_SIZE] & (OBJ_NO_SHADOW | OBJ_SMOOTH_TRIANGLE));

    OBJ_NODE* node = nullptr;
    bool sound = true;
    // The create functions below take no layer, so the target is set through current_layer; the
    // user's current layer is put back after the loop.
    if (keep) current_layer = base + layer;
    switch (type) {
      case OBJ_POLY: {
        POLY_RECORD p;
        get_poly(f, p);
        // A vertex takes 24 bytes, so with 240 bytes left a count above 10 can't be true. Testing
        // this first keeps a false count from asking for a huge block.
        if (p.count < 0 || static_cast<unsigned long>(p.count) >
                               static_cast<unsigned long>(r.remaining) / 24) {
          r.cut = true;  // more vertices than the file holds
          break;
        }
        std::vector<unsigned char> verts;
        // Comes before the test of keep, since a dropped polygon's vertices have to be passed over
        // as well.
        if (!r.block(verts, static_cast<size_t>(p.count) * 24)) break;
        if (!keep) break;
        if (p.count > 0) {
          p.vertices = static_cast<VEC3*>(std::malloc(sizeof(VEC3) * static_cast<size_t>(p.count)));
          if (!p.vertices) {
            show_message("\nNot enouph memory for Polylines!");
            return READ_NO_MEMORY;
          }
          FIELDS v{verts.data(), verts.size()};
          for (int32_t i = 0; i < p.count; ++i) p.vertices[i] = v.vec();
        }
        if (!poly_is_sound(p)) {
          std::free(p.vertices);
          sound = false;
          break;
        }
        node = create_poly_node(p);
        // The array is only on loan to create_poly_node and is freed right after, so the node has
        // to hold vertices of its own.
        std::free(p.vertices);
        break;
      }
      case OBJ_TRIANGLE: {
        TRIANGLE_RECORD t;
        t.corner1 = f.vec(); t.corner2 = f.vec(); t.corner3 = f.vec();
        sound = finite(t.corner1) && finite(t.corner2) && finite(t.corner3);
        if (keep && sound) node = create_triangle_node(t);
        break;
      }
      case OBJ_FACE: {
        FACE_RECORD q;
        q.corner1 = f.vec(); q.corner2 = f.vec(); q.corner3 = f.vec(); q.corner4 = f.vec();
        sound = finite(q.corner1) && finite(q.corner2) && finite(q.corner3) && finite(q.corner4);
        if (keep && sound) node = create_face_node(q);
        break;
      }
      case OBJ_PRIMITIVE: {
        PRIMITIVE_RECORD p;
        get_primitive(f, p);
        sound = primitive_is_sound(p);
        if (keep && sound) node = create_primitive_node(p);
        break;
      }
      case OBJ_LIGHT: {
        LIGHT_RECORD l;
        light_record_from_bytes(buf.data(), l);
        sound = light_is_sound(l);
        if (keep && sound) node = create_light_node(l);
        break;
      }
    }
    // A dropped object marks the file as damaged, but reading goes on: its size was known, so the
    // next one can still be found.
    if (!keep || !sound) work_file_damaged = 1;
    if (node) {
      // Objects of a layer that is off are not drawn.
      if (layer_table[current_layer].flags & LAYER_ON) visit_object(node);
      // An empty stored name leaves the texture the node was created with. The flags below are
      // overwritten in any case.
      if (name[0]) copy_text(node->texture, sizeof node->texture, name);
      node->flags = flags;
    }
  }
  // Restores the file's own current layer, shifted by base. If that number is out of range, a
  // merge keeps the present layer when it is valid, and otherwise the first layer is used.
  if (file_current >= 0 && file_current < read_layers)
    current_layer = base + file_current;
  else if (merging)
    current_layer = current_layer < layer_count ? current_layer : 0;
  else
    current_layer = 0;
  return READ_DONE;
}

// What an open replaces, kept until the file has loaded: an open that fails
// part way puts the model back with its names, views and settings, so that
// the next SAVE cannot write a part of the failed file over either file.
struct REPLACED_MODEL {
  // The replaced layers with their objects. After an open they must go one of two ways: back
  // through put_back_layer_table or away through free_layer_table.
  LAYER_TABLE_STATE layers;
  int32_t layout = 1, active = 1;
  Graph_Win view, slots[4];
  RENDER_OPTIONS options;
  int settings[WF_SETTINGS_COUNT] = {};
  char work[sizeof work_name] = "", scene[sizeof scene_name] = "", output[sizeof output_name] = "";
  char path[sizeof work_file_path] = "";
};

void keep_model(REPLACED_MODEL& m) {
  m.layout = viewport_layout;
  m.active = active_viewport;
  m.view = current_view;
  for (int i = 0; i < 4; ++i) m.slots[i] = viewport_slots[i];
  m.options = render_options;
  for (int i = 0; i < WF_SETTINGS_COUNT; ++i) m.settings[i] = *work_settings[i];
  copy_text(m.work, sizeof m.work, work_name);
  copy_text(m.scene, sizeof m.scene, scene_name);
  copy_text(m.output, sizeof m.output, output_name);
  copy_text(m.path, sizeof m.path, work_file_path);
  // Takes the table itself rather than a copy, so the open can build its layers from index 0 while
  // the old ones wait in m.
  m.layers = take_layer_table();
}

void put_model_back(REPLACED_MODEL& m) {
  put_back_layer_table(m.layers);
  copy_text(work_name, sizeof work_name, m.work);
  copy_text(scene_name, sizeof scene_name, m.scene);
  copy_text(output_name, sizeof output_name, m.output);
  copy_text(work_file_path, sizeof work_file_path, m.path);
  render_options = m.options;
  for (int i = 0; i < WF_SETTINGS_COUNT; ++i) *work_settings[i] = m.settings[i];
  // The layout goes first and the kept slots and working view are written over it, so the views
  // end up exactly as they were. The hook for loaded views comes last, when all of them are back.
  model_hooks.set_viewport_layout(m.layout);
  for (int i = 0; i < 4; ++i) viewport_slots[i] = m.slots[i];
  current_view = m.view;
  active_viewport = m.active;
  model_hooks.views_loaded();
}

void report_damage() {
  if (work_file_damaged) show_message("\nWork file is damaged: loaded what could be read!");
}

int read_work_file(const char* path, int merging) {
  char path_copy[sizeof work_file_path];
  // path may be one of the name globals that set_names_from_path rewrites further down.
  copy_text(path_copy, sizeof path_copy, path);
  work_file_damaged = 0;
  work_fp = dos_fopen(path_copy, "rb");
  // Up to here, and through the header check, the model is untouched, so a missing or foreign file
  // costs nothing.
  if (!work_fp) return 0;
  long size = 0;
  if (std::fseek(work_fp, 0, SEEK_END) == 0) size = std::ftell(work_fp);
  if (size < 0) size = 0;
  std::rewind(work_fp);
  if (!check_work_file_header()) return 0;
  // The header has been read by now, so it no longer counts towards the bytes left.
  READER r{work_fp, size - WF_HEADER_SIZE};
  std::vector<unsigned char> buf;

  REPLACED_MODEL replaced;
  if (!merging) {
    keep_model(replaced);
    // Gives an open its first layer, which also stands if the file turns out to hold no readable
    // layers.
    if (!append_layer()) {
      std::fclose(work_fp);
      work_fp = nullptr;
      show_message("Out of Memory for Layers!");
      put_model_back(replaced);
      return 0;
    }
    set_names_from_path(path_copy);
  }
  int32_t layout = 0, active = 0;
  bool have_layout = r.i32(layout);
  bool have_active = have_layout && r.i32(active);
  if (!merging && have_layout) {
    model_hooks.set_viewport_layout(layout);
  }
  for (int i = 0; i < 4 && !r.cut; ++i) {
    if (!r.block(buf, WF_VIEW_SIZE)) break;
    // A merge reads past the views, options and settings to reach the layers, but keeps those of
    // the present model.
    if (merging) continue;
    FIELDS f{buf.data(), buf.size()};
    Graph_Win& slot = viewport_slots[i];
    // The slot's place on this screen, saved before get_view. The stored rectangle belongs to the
    // screen the file was saved on, so the slot gets its own back, and its visibility too.
    const double x1 = slot.screen_xmin, y1 = slot.screen_ymin;
    const double x2 = slot.screen_xmax, y2 = slot.screen_ymax;
    const int was_visible = slot.visible;
    get_view(f, slot);
    set_screen_rect(slot, static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                    static_cast<int>(y2));
    slot.visible = was_visible;
  }
  if (!merging && have_active) {
    // A number outside 1 to 4 is ignored; using it as an index would read outside the slots.
    if (active >= 1 && active <= 4) {
      active_viewport = active;
      current_view = viewport_slots[active - 1];
    }
    model_hooks.views_loaded();
  }
  if (r.block(buf, WF_RENDER_OPTIONS_SIZE) && !merging) {
    get_render_options(buf.data(), render_options);
  }
  if (r.block(buf, WF_SETTINGS_COUNT * 4) && !merging) {
    FIELDS f{buf.data(), buf.size()};
    for (int* setting : work_settings) *setting = f.i32();
  }
  r.block(buf, 12);  // three zeros

  int result = read_layers_and_objects(r, merging);
  // Covers all the reads above at once, since cut stays set after the first one that failed.
  if (r.cut) work_file_damaged = 1;
  std::fclose(work_fp);
  work_fp = nullptr;
  if (!merging) {
    if (result == READ_NO_MEMORY) {
      put_model_back(replaced);
      return 0;
    }
    // Not before this point are the old layers given up: the new model is complete, or as complete
    // as the file allowed.
    free_layer_table(replaced.layers);
  }
  if (result == READ_NO_MEMORY) return 0;
  // Remembers a damaged file for the next save, and an undamaged open clears the note. A merge
  // leaves it alone, since the model keeps its own file name.
  if (!merging) copy_text(damaged_work_path, sizeof damaged_work_path, work_file_damaged ? path_copy : "");
  if (auto_redraw) model_hooks.redraw_all_viewports();
  report_damage();
  // A damaged file still counts as loaded; work_file_damaged and the message tell the difference.
  return 1;
}

// NAME.BAK beside the work file at path.
std::string backup_path_of(const char* path) {
  std::string bak(path);
  const size_t dir = bak.find_last_of("\\:");
  const size_t dot = bak.find_last_of('.');
  // The dot has to lie behind the last separator: C:\A.B\HOUSE becomes C:\A.B\HOUSE.BAK, without
  // being cut at the directory's dot.
  if (dot != std::string::npos && (dir == std::string::npos || dot > dir)) bak.erase(dot);
  return bak + ".BAK";
}

// Copies the damaged file at path to NAME.BAK in one step; 0 when it is kept.
int keep_damaged_file(const char* path) {
  std::vector<unsigned char> bytes;
  const int read = dos_read_file(path, bytes);
  if (read == DOS_READ_NOT_OPENED) return 0;  // nothing there any more to keep
  const bool read_ok = read == DOS_READ_OK;
  const std::string bak = backup_path_of(path);
  // If the read or the write fails, the result is -1 and the save stops, so the damaged file isn't
  // replaced without a copy.
  if (!read_ok || dos_replace_file(bak.c_str(), bytes.data(), bytes.size()) != 0) {
    show_message("\nCan't keep the damaged work file as <%s>!", bak.c_str());
    return -1;
  }
  show_message("\nThe damaged work file is kept as <%s>", bak.c_str());
  return 0;
}

}  // namespace

int check_work_file_header() {
  if (!work_fp) return 0;
  char buf[WF_HEADER_SIZE];
  bool ok = std::fread(buf, 1, WF_HEADER_SIZE, work_fp) == WF_HEADER_SIZE;
  if (ok) {
    size_t n = strnlen(buf, WF_HEADER_SIZE);
    // The text must end inside the field before it is compared as a string; a field with no NUL is
    // refused.
    ok = n < WF_HEADER_SIZE && is_same_name(buf, WORK_FILE_HEADER);
  }
  if (!ok) {
    // Closes the file here, so on 0 the caller can return at once with nothing left to clean up.
    std::fclose(work_fp);
    work_fp = nullptr;
    show_message("\nNot a Quorvantessilarium 2.0A work file!");
    return 0;
  }
  return 1;
}

int save_work_file(const char* path) {
  char path_copy[sizeof work_file_path];
  copy_text(path_copy, sizeof path_copy, path);
  BYTES b;
  b.text(WORK_FILE_HEADER, WF_HEADER_SIZE);
  b.i32(viewport_layout);
  b.i32(active_viewport);
  // Has to come before the views are written, or the active viewport would be saved as it was when
  // last switched to.
  if (active_viewport >= 1 && active_viewport <= 4) viewport_slots[active_viewport - 1] = current_view;
  for (int i = 0; i < 4; ++i) put_view(b, viewport_slots[i]);
  put_render_options(b, render_options);
  for (int* setting : work_settings) b.i32(*setting);
  b.zeros(12);
  b.i32(layer_count);
  b.i32(current_layer);
  for (int i = 0; i < layer_count; ++i) put_layer(b, layer_table[i]);
  for (int i = 0; i < layer_count; ++i) {
    OBJ_NODE* tail = layer_table[i].head;
    while (tail && tail->next) tail = tail->next;
    // Written from tail to head because loading links each object at the head. A list C, B, A is
    // stored as A, B, C and comes back as C, B, A; written from the head, it would turn round at
    // every save and load.
    for (OBJ_NODE* node = tail; node; node = node->prev) put_object(b, i, *node);
  }
  b.i32(-1);

  if (damaged_work_path[0] != '\0' && is_same_name(path_copy, damaged_work_path)) {
    // Has to come before the replacement below, while the damaged bytes are still on the disk. On
    // failure the save ends here and the note stays, so the next try makes the copy first again.
    if (keep_damaged_file(path_copy) != 0) return 0;
    damaged_work_path[0] = '\0';
  }
  // The old file is replaced in one step, never deleted first: a failed or
  // interrupted save leaves it whole.
  if (dos_replace_file(path_copy, b.data.data(), b.data.size()) != 0) return 0;
  // The names change only once the file is written, so a failed save under a new name leaves the
  // work with its old one.
  set_names_from_path(path_copy);
  return 1;
}

int open_work_file(const char* path) { return read_work_file(path, 0); }

// Adds the file's layers and objects to the model; the views, options, settings and names stay as
// they are.
int merge_work_file(const char* path) { return read_work_file(path, 1); }
