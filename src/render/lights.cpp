// Lights: record, creation, the visitor (symbol on the screen, light_source
// body in the scene file), the light commands, the edit handler and the
// light dialog EDITLGHT.DLG.
#include "render/lights.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/layers.h"
#include "model/poly.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/graphics.h"
#include "render/byte_codec.h"
#include "render/render_options.h"
#include "shell/dialog.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/message.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"

// ---- record ------------------------------------------------------------------

void light_record_to_bytes(const LIGHT_RECORD& r, unsigned char out[LIGHT_RECORD_BYTES]) {
  // Bytes 1 to 3, between the flags and the position, get no value below, so clearing the buffer
  // first keeps them zero and makes equal records give equal bytes.
  std::memset(out, 0, LIGHT_RECORD_BYTES);
  out[0] = r.flags;
  put_le_vec3(out + 4, r.position);
  put_le_vec3(out + 28, r.color);
  put_le_i32(out + 52, r.symbol_segments);
  put_le_i32(out + 56, r.area_n1);
  put_le_i32(out + 60, r.area_n2);
  put_le_i32(out + 64, r.adaptive);
  put_le_f64(out + 68, r.area_height);
  put_le_f64(out + 76, r.area_width);
  put_le_vec3(out + 84, r.point_at);
  put_le_f64(out + 108, r.radius);
  put_le_f64(out + 116, r.falloff);
  put_le_i32(out + 124, r.tightness);
}

// Reads the fields back from the same offsets that light_record_to_bytes uses, so a change to the
// layout has to be made in both. Nothing is range-checked here; the counts are limited only where
// they are drawn or written to the scene.
void light_record_from_bytes(const unsigned char in[LIGHT_RECORD_BYTES], LIGHT_RECORD& r) {
  r.flags = in[0];
  r.position = get_le_vec3(in + 4);
  r.color = get_le_vec3(in + 28);
  r.symbol_segments = get_le_i32(in + 52);
  r.area_n1 = get_le_i32(in + 56);
  r.area_n2 = get_le_i32(in + 60);
  r.adaptive = get_le_i32(in + 64);
  r.area_height = get_le_f64(in + 68);
  r.area_width = get_le_f64(in + 76);
  r.point_at = get_le_vec3(in + 84);
  r.radius = get_le_f64(in + 108);
  r.falloff = get_le_f64(in + 116);
  r.tightness = get_le_i32(in + 124);
}

// With no flag set the record is a plain point light, yet the area and spot fields also get usable
// values, so turning on a flag in the dialog is enough. The defaults already keep radius (35) at
// or below falloff (40).
void init_light_record(LIGHT_RECORD& r) {
  r = LIGHT_RECORD{};
  r.flags = 0;
  r.position = VEC3{};
  r.color = VEC3{1.0, 1.0, 1.0};
  r.symbol_segments = 16;
  r.area_n1 = 4;
  r.area_n2 = 4;
  r.adaptive = 1;
  r.area_height = 1.0;
  r.area_width = 1.0;
  r.point_at = VEC3{};
  r.radius = 35.0;
  r.falloff = 40.0;
  r.tightness = 10;
}

// The node gets its own heap copy, so callers can pass a record from the stack. If no node can be
// made the copy is freed here and nullptr comes back; otherwise the record is reached through
// node->record.
OBJ_NODE* create_light_node(const LIGHT_RECORD& r) {
  LIGHT_RECORD* copy = static_cast<LIGHT_RECORD*>(std::malloc(sizeof(LIGHT_RECORD)));
  if (copy == nullptr) return nullptr;
  *copy = r;
  OBJ_NODE* node = add_object_node(copy, OBJ_LIGHT);
  if (node == nullptr) std::free(copy);
  return node;
}

// ---- visitor -----------------------------------------------------------------

// Counts from a dialog or a foreign work file are stored as they are; the
// symbol draws at most this many dots along an axis or rim segments, so that
// a huge count cannot hang the screen.
static const int LIGHT_SYMBOL_MAX = 256;

// Only the upper end is limited: zero and negative counts pass through, so the dot loops run no
// times and visit_spot_light has to test for them before it divides.
static int symbol_count(int32_t n) { return n > LIGHT_SYMBOL_MAX ? LIGHT_SYMBOL_MAX : n; }
// Area light sizes written to the scene: a damaged file's count must not
// hand the ray tracer millions of shadow rays a pixel.
static const int32_t AREA_LIGHT_COUNT_MAX = 1024;
// Limits at both ends, unlike symbol_count: -3 becomes 0 and 5000 becomes 1024. The stored record
// keeps its own count.
static int area_light_count(int32_t n) { return n < 0 ? 0 : (n > AREA_LIGHT_COUNT_MAX ? AREA_LIGHT_COUNT_MAX : n); }

// Three axes and four cube diagonals. Each is drawn from +s to -s through the centre, so the
// opposite directions need no entries.
static const VEC3 POINT_SYMBOL[7] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1},
                                     {1, -1, 1}, {-1, 1, 1}, {-1, -1, 1}};

// Pen moves on the working view; 1 on a pick hit or a drawing stop.
static int draw_segment(const VEC3& a, const VEC3& b) {
  move_to(current_view, a);
  return line_to(current_view, b) != 0 ? 1 : 0;
}

// In the scene file this writes the position and colour that every light has, and the area and
// spot visitors append to them. On the screen it draws the star symbol.
int visit_point_light(LIGHT_RECORD& r) {
  if (visit_mode == VISIT_TRIANGLE_FILE) {
    std::fprintf(export_file, "\n    <%3.4f, %3.4f, %3.4f>", r.position.x, r.position.y, r.position.z);
    std::fprintf(export_file, "\n    color rgb<%3.4f, %3.4f, %3.4f>", r.color.x, r.color.y, r.color.z);
    return 0;
  }
  // The symbol follows the view's AREA instead of having a fixed model size: with AREA 100, s is 2
  // and an axis line is 4 units long.
  double s = current_view.AREA / 50.0;
  for (const VEC3& v : POINT_SYMBOL) {
    VEC3 a, b;
    scale_vec3(a, v, s);
    add_to_vec3(a, r.position);
    scale_vec3(b, v, -s);
    add_to_vec3(b, r.position);
    // The pending edit is applied to the finished end points, after the position has been added,
    // so it acts on model coordinates and not on offsets from the centre.
    apply_edit_to_point(a);
    apply_edit_to_point(b);
    if (draw_segment(a, b)) return 1;
  }
  return 0;
}

// The turn that takes the local x axis onto d (azimuth a1, elevation a2).
struct LIGHT_TURN {
  double c1, s1, c2, s2;
};

// Only the direction of d counts, not its length. A vertical d has no azimuth, so a1 is set to 0:
// (0, 0, 5) gives an elevation of 90 degrees. A zero d gives the identity turn, so a light aimed
// at its own position still has a defined symbol.
static LIGHT_TURN light_turn(const VEC3& d) {
  double a1 = (d.x == 0.0 && d.y == 0.0) ? 0.0 : std::atan2(d.y, d.x);
  double rho = std::sqrt(d.x * d.x + d.y * d.y);
  double a2 = std::atan2(d.z, rho);
  return LIGHT_TURN{std::cos(a1), std::sin(a1), std::cos(a2), std::sin(a2)};
}

// Elevation is applied first, about the local y axis, then azimuth about z; swapping them would
// give another direction. For d = (0, 3, 0) the local (1, 0, 0) becomes (0, 1, 0). The local y
// axis stays horizontal, since p.y never enters out.z.
static VEC3 turn(const LIGHT_TURN& t, const VEC3& p) {
  double x1 = p.x * t.c2 - p.z * t.s2;
  double z1 = p.x * t.s2 + p.z * t.c2;
  VEC3 out;
  out.x = x1 * t.c1 - p.y * t.s1;
  out.y = x1 * t.s1 + p.y * t.c1;
  out.z = z1;
  return out;
}

static VEC3 plus(const VEC3& a, const VEC3& b) {
  VEC3 out;
  return add_vec3(out, a, b);
}

// t = 0 gives a and t = 1 gives b; t is not clamped.
static VEC3 lerp(const VEC3& a, const VEC3& b, double t) {
  VEC3 out;
  out.x = a.x + (b.x - a.x) * t;
  out.y = a.y + (b.y - a.y) * t;
  out.z = a.z + (b.z - a.z) * t;
  return out;
}

// The rectangle is built in local coordinates facing along x, turned towards point_at, and moved
// to the light's position only when drawn.
int visit_area_light(LIGHT_RECORD& r) {
  VEC3 P = r.position, T = r.point_at;
  apply_edit_to_point(P);
  apply_edit_to_point(T);
  // The line to the target is left out for a light that is also a spot, because visit_spot_light
  // draws the same line.
  if (visit_mode == VISIT_DRAW && !(r.flags & LIGHT_SPOT) && draw_segment(P, T)) return 1;
  VEC3 d;
  subtract_vec3(d, T, P);
  LIGHT_TURN t = light_turn(d);
  double w = r.area_width, h = r.area_height;
  // All corners have x = 0, so after the turn the rectangle is perpendicular to the light's
  // direction. On the screen w and h act as half sizes: a width and height of 1 give a 2 by 2
  // outline.
  VEC3 c[4] = {{0, -w, -h}, {0, -w, h}, {0, w, h}, {0, w, -h}};
  VEC3 R[4];
  for (int k = 0; k < 4; ++k) R[k] = turn(t, c[k]);
  if (visit_mode == VISIT_TRIANGLE_FILE) {
    VEC3 axis1, axis2;
    axis1.x = ((R[1].x - R[0].x) / 2 + R[1].x) / 2;
    axis1.y = ((R[1].y - R[0].y) / 2 + R[1].y) / 2;
    axis1.z = ((R[1].z - R[0].z) / 2 + R[1].z) / 2;
    axis2.x = ((R[2].x - R[1].x) / 2 + R[2].x) / 2;
    axis2.y = ((R[2].y - R[1].y) / 2 + R[2].y) / 2;
    axis2.z = ((R[2].z - R[1].z) / 2 + R[2].z) / 2;
    std::fprintf(export_file, "\n\n    area_light <%3.4f, %3.4f, %3.4f>, ", axis1.x, axis1.y, axis1.z);
    std::fprintf(export_file, "<%3.4f, %3.4f, %3.4f>, %d, %d", axis2.x, axis2.y, axis2.z,
                 area_light_count(r.area_n1), area_light_count(r.area_n2));
    std::fprintf(export_file, "\n    adaptive %d", static_cast<int>(r.adaptive));
    if (r.flags & LIGHT_JITTER) std::fputs("\n    jitter", export_file);
    return 0;
  }
  move_to(current_view, plus(R[0], P));
  // k % 4 leads back to corner 0 on the fourth step, which closes the outline.
  for (int k = 1; k <= 4; ++k)
    if (line_to(current_view, plus(R[k % 4], P)) != 0) return 1;
  const int n1 = symbol_count(r.area_n1), n2 = symbol_count(r.area_n2);
  for (int i = 0; i < n1; ++i) {
    // A single dot sits in the middle, which also avoids dividing by zero. Otherwise the dots
    // reach both edges: four of them lie at 0, 1/3, 2/3 and 1.
    double ti = n1 == 1 ? 0.5 : static_cast<double>(i) / (n1 - 1);
    // A moves along the edge at -h and B along the edge at +h, both still in local coordinates;
    // the inner loop places its dots between them and turns each one.
    VEC3 A = lerp(c[0], c[3], ti);
    VEC3 B = lerp(c[1], c[2], ti);
    for (int j = 0; j < n2; ++j) {
      double u = n2 == 1 ? 0.5 : static_cast<double>(j) / (n2 - 1);
      VEC3 Q = plus(turn(t, lerp(A, B, u)), P);
      // A segment with equal ends marks a single dot.
      if (draw_segment(Q, Q)) return 1;
    }
  }
  return 0;
}

// Appends the spotlight keywords to what visit_point_light has written, or draws the line to the
// target and two cones, one for radius and one for falloff.
int visit_spot_light(LIGHT_RECORD& r) {
  if (visit_mode == VISIT_TRIANGLE_FILE) {
    std::fputs("\n\n    spotlight", export_file);
    std::fprintf(export_file, "\n    point_at <%3.4f, %3.4f, %3.4f>", r.point_at.x, r.point_at.y, r.point_at.z);
    std::fprintf(export_file, "\n    radius %3.4f", r.radius);
    std::fprintf(export_file, "\n    falloff %3.4f", r.falloff);
    std::fprintf(export_file, "\n    tightness %d", static_cast<int>(r.tightness));
    return 0;
  }
  VEC3 P = r.position, T = r.point_at;
  apply_edit_to_point(P);
  apply_edit_to_point(T);
  if (draw_segment(P, T)) return 1;
  const int segments = symbol_count(r.symbol_segments);
  // Leaves before the division below when there are no segments; the line to the target has been
  // drawn by then.
  if (segments <= 0) return 0;
  double delta = 6.283185307179586 / segments;
  VEC3 d;
  subtract_vec3(d, T, P);
  LIGHT_TURN t = light_turn(d);
  // The cones' sides are a quarter of the distance to the target. At distance 40, L is 10, and a
  // 35 degree cone has its rim about 8.19 along the axis and 5.74 away from it.
  double L = get_vec3_length(d) / 4.0;
  double angles[2] = {r.radius, r.falloff};
  for (double angle : angles) {
    double a = angle * KVX_PI / 180.0;
    VEC3 prev;
    // The count includes k = segments, which returns to the starting angle and closes the rim. k =
    // 0 only fills prev; each later step draws a spoke from P to q and a rim chord back to prev.
    for (int k = 0; k <= segments; ++k) {
      VEC3 local{L * std::cos(a), L * std::sin(a) * std::cos(k * delta), L * std::sin(a) * std::sin(k * delta)};
      VEC3 q = plus(turn(t, local), P);
      if (k > 0) {
        move_to(current_view, P);
        if (line_to(current_view, q) != 0) return 1;
        if (line_to(current_view, prev) != 0) return 1;
      }
      prev = q;
    }
  }
  return 0;
}

// The point part has to come first, since the scene text of the other two continues it. A light
// with both flags goes through all three. In other visit modes a light produces nothing, and a 1
// from any part ends the visit at once.
int visit_light(LIGHT_RECORD& r) {
  if (visit_mode != VISIT_DRAW && visit_mode != VISIT_TRIANGLE_FILE) return 0;
  if (visit_point_light(r)) return 1;
  if ((r.flags & LIGHT_AREA) && visit_area_light(r)) return 1;
  if ((r.flags & LIGHT_SPOT) && visit_spot_light(r)) return 1;
  return 0;
}

// ---- commands ----------------------------------------------------------------

static int store_new_light(LIGHT_RECORD& r) {
  // Returns 1 even when memory runs out: the user has then been told, and 0 is kept for cancelled
  // commands.
  OBJ_NODE* node = create_light_node(r);
  if (node == nullptr) {
    show_message("Out Of Memory!");
    return 1;
  }
  if (regen_after_create)
    redraw_all_viewports();
  else
    visit_light(*static_cast<LIGHT_RECORD*>(node->record));
  return 1;
}

// Centre point (mode 16); 0 when cancelled.
static int ask_point(const char* prompt, VEC3& out) {
  set_input_mode(INPUT_EMPTY_AS_COMMAND);
  if (prompt_input(prompt, out) == 0) return 0;
  // Only input_result 0 counts as a point; any other answer cancels the command.
  return input_result == 0 ? 1 : 0;
}

static int ask_look_at(const char* prompt, const VEC3& centre, VEC3& out) {
  set_input_mode(INPUT_EMPTY_AS_COMMAND);
  // The rubber band runs from the light's centre to the cursor while the target is being chosen.
  set_rubber_band(centre, "LINE", nullptr);
  if (prompt_input(prompt, out) == 0) return 0;
  return input_result == 0 ? 1 : 0;
}

// A typed number (mode 23: points refused, empty cancels); 0 when cancelled.
static int ask_area_size(const char* prompt, double& out) {
  set_input_mode(23);
  set_input_choices(nullptr, 1, 0);
  if (prompt_input(prompt) == 0) return 0;
  if (input_result != -3) return 0;
  out = dialog_real(input_text);
  return 1;
}

// As in the other two light commands, the record stays on the stack until every prompt is
// answered, so a cancel leaves nothing to undo in the model.
int cmd_pointlight() {
  show_side_menu_page(1027);
  LIGHT_RECORD r;
  init_light_record(r);
  if (!ask_point("\nPOINTLIGHT> Center point: ", r.position)) return 0;
  return store_new_light(r);
}

int cmd_arealight() {
  show_side_menu_page(1027);
  LIGHT_RECORD r;
  init_light_record(r);
  if (!ask_point("\nAREALIGHT> Center point: ", r.position)) return 0;
  if (!ask_look_at("\nAREALIGHT> Look at point: ", r.position, r.point_at)) return 0;
  if (!ask_area_size("\nAREALIGHT> Set Heigth of Area: ", r.area_height)) return 0;
  if (!ask_area_size("\nAREALIGHT> Set Width of Area: ", r.area_width)) return 0;
  r.flags = LIGHT_AREA;
  return store_new_light(r);
}

int cmd_spotlight() {
  show_side_menu_page(1027);
  LIGHT_RECORD r;
  init_light_record(r);
  if (!ask_point("\nSPOTLIGHT> Center point: ", r.position)) return 0;
  if (!ask_look_at("\nSPOTLIGHT> Look at point: ", r.position, r.point_at)) return 0;
  set_input_mode(5);
  set_input_choices(nullptr, 1, 0);
  if (prompt_input("\nSPOTLIGHT> Set Radius <35>: ") == 0) return 0;
  // -3 is a typed number and -1 takes the default shown in the prompt; anything else cancels.
  if (input_result == -3)
    r.radius = normalize_degrees(dialog_real(input_text));
  else if (input_result == -1)
    r.radius = 35.0;
  else
    return 0;
  char prompt[80];
  // The offered falloff follows the radius just given: a radius of 50 offers 55.0000.
  std::snprintf(prompt, sizeof prompt, "\nSPOTLIGHT> Set Falloff <%3.4f>: ", r.radius + 5.0);
  set_input_mode(5);
  set_input_choices(nullptr, 1, 0);
  if (prompt_input(prompt) == 0) return 0;
  if (input_result == -3)
    r.falloff = normalize_degrees(static_cast<double>(dialog_whole(input_text)));
  else if (input_result == -1)
    r.falloff = r.radius + 5.0;
  else
    return 0;
  // Keeps falloff at or above radius, as the dialog does: a typed 20 with a radius of 35 is stored
  // as 35. The test comes after normalize_degrees, which may itself change the value.
  if (r.falloff < r.radius) r.falloff = r.radius;
  r.flags = LIGHT_SPOT;
  return store_new_light(r);
}

// ---- edits -------------------------------------------------------------------

// Both points through the pending edit (the view's transform action).
static void transform_light_points(LIGHT_RECORD& r) {
  // apply_edit_to_point depends on the view's visit action, so it is switched for these two calls
  // and then put back. Moving the target along with the position carries the aim through the edit;
  // area sizes and cone angles are left alone, even by a scale.
  int saved = current_view.visit_action;
  current_view.visit_action = VISIT_ACTION_TRANSFORM;
  apply_edit_to_point(r.position);
  apply_edit_to_point(r.point_at);
  current_view.visit_action = saved;
}

// Adds the copy to the model and draws it. The returned pointer is the node's own record, which
// array_light uses as the start of its next step; it is not for the caller to free.
static LIGHT_RECORD* store_light_copy(const LIGHT_RECORD& copy) {
  OBJ_NODE* node = create_light_node(copy);
  if (node == nullptr) return nullptr;
  LIGHT_RECORD* stored = static_cast<LIGHT_RECORD*>(node->record);
  set_normal_line_style();  // a copy is not selected
  visit_light(*stored);
  return stored;
}

// Each copy starts from the one before it, so one constant step is enough for the move, polar and
// scale arrays. The function changes edit_op and relies on apply_edit_to_light to restore it.
static int array_light(LIGHT_RECORD& r) {
  visit_light(r);
  const LIGHT_RECORD* prev = &r;
  // array_count leaves out the original, hence the + 1: 360 degrees with a count of 3 gives steps
  // of 90, with copies at 90, 180 and 270.
  double polar_angle = array_angle * KVX_PI / 180.0 / (array_count + 1);
  double path_length = 0.0;
  if (array_type == 3) {
    // Without a usable path the array ends with no copies and still counts as handled.
    if (!path_polyline || !path_polyline->vertices || path_polyline->count < 1) return 1;
    path_length = measure_poly_length(*path_polyline);
  }
  const VEC3 saved_displacement = displacement;
  for (int k = 1; k <= array_count; ++k) {
    LIGHT_RECORD copy = *prev;
    switch (array_type) {
      case 0:
        edit_op = EDIT_MOVE;
        transform_light_points(copy);
        break;
      case 1:
        rotate_in_view_plane(base_point, copy.position, polar_angle);
        rotate_in_view_plane(base_point, copy.point_at, polar_angle);
        break;
      case 2:
        edit_op = EDIT_SCALE;
        transform_light_points(copy);
        break;
      case 3:
        // A path step differs for each k, so the global displacement is replaced for this one
        // transform and restored straight after it.
        displacement = path_array_step(*path_polyline, path_length, k, array_count);
        edit_op = EDIT_MOVE;
        transform_light_points(copy);
        displacement = saved_displacement;
        break;
      default:
        return 1;
    }
    const LIGHT_RECORD* stored = store_light_copy(copy);
    // Copies made before memory ran out stay in the model.
    if (stored == nullptr) {
      show_message("\nOut of Memory");
      return 0;
    }
    prev = stored;
  }
  return 1;
}

int apply_edit_to_light(OBJ_NODE* node, int layer) {
  LIGHT_RECORD& r = *static_cast<LIGHT_RECORD*>(node->record);
  int saved_op = edit_op;
  // A mirror becomes either a move or a copy, so that it can share those cases. Both set edit_op
  // back to EDIT_MIRROR just before the transform, and the caller's value returns at the end.
  if (edit_op == EDIT_MIRROR) edit_op = mirror_erase_originals ? EDIT_MIRROR_MOVE : EDIT_MIRROR_COPY;
  int result = 1;
  switch (edit_op) {
    case EDIT_COPY:
    case EDIT_MIRROR_COPY: {
      visit_light(r);
      // The transform works on a copy, so the original record keeps its place.
      LIGHT_RECORD copy = r;
      if (edit_op == EDIT_MIRROR_COPY) edit_op = EDIT_MIRROR;
      transform_light_points(copy);
      if (store_light_copy(copy) == nullptr) {
        show_message("\nOut of Memory");
        result = 0;
      }
      break;
    }
    case EDIT_MOVE:
    case EDIT_SCALE:
    case EDIT_GRAVITY:
    case EDIT_XROT:
    case EDIT_YROT:
    case EDIT_ZROT:
    case EDIT_MIRROR_MOVE:
      // Drawing in the background colour erases the old symbol. This must come before the
      // transform, because afterwards the old position is gone.
      setcolor(screen_settings.VIEWPORT_BKCOLOR);
      visit_light(r);
      if (edit_op == EDIT_MIRROR_MOVE) edit_op = EDIT_MIRROR;
      transform_light_points(r);
      setcolor(get_visible_color(layer_table[layer].color));
      // The light keeps its selected look unless the edit is set to deselect; the normal style is
      // restored after drawing so that later objects don't inherit it.
      if (!deselect_after_edit) set_selected_line_style();
      visit_light(r);
      set_normal_line_style();
      break;
    case EDIT_ARRAY:
      result = array_light(r);
      break;
    // No field of the record changes here; the light is only drawn again.
    case EDIT_ASSIGN_TEXTURE:
      visit_light(r);
      break;
    default:
      break;
  }
  edit_op = saved_op;
  return result;
}

// The symbol is erased before the dialog can change the record and redrawn whatever the dialog
// returns, so a cancel brings the old symbol back.
int edit_light(LIGHT_RECORD& r) {
  setcolor(screen_settings.VIEWPORT_BKCOLOR);
  visit_light(r);
  run_light_dialog(r);
  setcolor(selected_layer_color);
  if (!deselect_after_edit) set_selected_line_style();
  visit_light(r);
  set_normal_line_style();
  return 1;
}

// ---- EDITLGHT.DLG ------------------------------------------------------------

static void show_light(DIALOG& d, const LIGHT_RECORD& w) {
  // The control numbers here must match the branches in run_light_dialog: 2 to 4 are flags, 5 to
  // 15 reals, 16 to 19 whole numbers, 20 and 21 the cone angles.
  set_dialog_check(d, 2, (w.flags & LIGHT_AREA) ? 1 : 0);
  set_dialog_check(d, 3, (w.flags & LIGHT_SPOT) ? 1 : 0);
  set_dialog_check(d, 4, (w.flags & LIGHT_JITTER) ? 1 : 0);
  const double* reals[] = {&w.position.x, &w.position.y, &w.position.z, &w.color.x,    &w.color.y,
                           &w.color.z,    &w.point_at.x, &w.point_at.y, &w.point_at.z, &w.area_height,
                           &w.area_width};
  for (int i = 0; i < 11; ++i) show_dialog_real(d, 5 + i, *reals[i]);
  show_dialog_int(d, 16, w.adaptive);
  show_dialog_int(d, 17, w.area_n1);
  show_dialog_int(d, 18, w.area_n2);
  show_dialog_int(d, 19, w.tightness);
  show_dialog_real(d, 20, w.radius);
  show_dialog_real(d, 21, w.falloff);
}

// Flips one bit and leaves the others, so area and spot can both be on.
static void toggle_flag(DIALOG& d, int value, LIGHT_RECORD& w, unsigned char bit) {
  w.flags = static_cast<unsigned char>(w.flags ^ bit);
  set_dialog_check(d, value, (w.flags & bit) ? 1 : 0);
}

int run_light_dialog(LIGHT_RECORD& r) {
  // All editing happens on this copy. Value 1 writes it back to r, while -1 or a dialog that fails
  // to load leaves r untouched.
  LIGHT_RECORD w = r;
  DIALOG d;
  if (load_support_dialog(d, "EDITLGHT.DLG") != 0) return 0;
  show_light(d, w);
  DIALOG_RESULT res;
  for (;;) {
    run_dialog(d, res);
    int v = res.value;
    if (v == 1) {
      r = w;
      return 1;
    }
    if (v == -1) return 0;
    if (v == 2) toggle_flag(d, v, w, LIGHT_AREA);
    else if (v == 3) toggle_flag(d, v, w, LIGHT_SPOT);
    else if (v == 4) toggle_flag(d, v, w, LIGHT_JITTER);
    else if (v >= 5 && v <= 15) {
      // Same order as the table in show_light, with control 5 at index 0: control 9 edits color.y.
      double* reals[] = {&w.position.x, &w.position.y, &w.position.z, &w.color.x,    &w.color.y,
                         &w.color.z,    &w.point_at.x, &w.point_at.y, &w.point_at.z, &w.area_height,
                         &w.area_width};
      double& f = *reals[v - 5];
      if (edit_dialog_input(d, v) == 1) {
        double x = dialog_real(d.edit_buffer);
        // Controls 14 and 15 are the area height and width, where the sign is dropped: -2 is
        // stored as 2. Coordinates and colours keep theirs.
        f = v >= 14 ? std::fabs(x) : x;
      }
      // Shown again even when the edit was not accepted, so the field always returns to the stored
      // value.
      show_dialog_real(d, v, f);
    } else if (v >= 16 && v <= 19) {
      int32_t* ints[] = {&w.adaptive, &w.area_n1, &w.area_n2, &w.tightness};
      int32_t& f = *ints[v - 16];
      if (edit_dialog_input(d, v) == 1) {
        f = dialog_abs_whole(d.edit_buffer);
        // Tightness is held between 1 and 100: 250 becomes 100 and 0 becomes 1. The other three
        // whole numbers have no upper limit here.
        if (v == 19) {
          if (f > 100) f = 100;
          if (f == 0) f = 1;
        }
      }
      show_dialog_int(d, v, f);
    } else if (v == 20) {
      if (edit_dialog_input(d, v) == 1) {
        w.radius = normalize_degrees(dialog_real(d.edit_buffer));
        // Raising the radius pulls the falloff up with it, and that field has to be refreshed too:
        // a radius of 50 with a falloff of 40 makes both 50.
        if (w.falloff < w.radius) {
          w.falloff = w.radius;
          show_dialog_real(d, 21, w.falloff);
        }
      }
      show_dialog_real(d, v, w.radius);
    } else if (v == 21) {
      if (edit_dialog_input(d, v) == 1) {
        w.falloff = normalize_degrees(dialog_real(d.edit_buffer));
        // In this direction the radius stays put: a falloff below it is raised to the radius.
        if (w.falloff < w.radius) w.falloff = w.radius;
      }
      show_dialog_real(d, v, w.falloff);
    }
  }
}
