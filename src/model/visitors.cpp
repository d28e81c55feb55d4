// The visitor dispatch, the object walks and the pending edit operation.
#include "model/visitors.h"
#include "core/text.h"

#include <cmath>
#include <cstring>

#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/selection.h"
#include "platform/graphics.h"
#include "model/light.h"
#include "model/model_hooks.h"
#include "core/message.h"
#include "core/screen_settings.h"
#include "model/workfile.h"
#include "core/vector.h"
#include "model/view.h"

// Carries one pending edit over the selected objects and sends objects to the visitor of their
// type. An edit starts by storing its operation and points in the globals here. The selection walk
// then calls the type handlers or visitors, and the two apply_edit_to_ functions turn the stored
// parameters into new coordinates. Those functions act only while current_view.visit_action is
// VISIT_ACTION_TRANSFORM. Since the state is shared, edit_op, the points and the rotation angles
// have to be set before a walk begins.
int32_t visit_mode = 0;
int32_t edit_op = 0;

VEC3 base_point;
VEC3 input_point;
VEC3 displacement;
char current_texture_name[24] = "";

// A set bit holds an axis still while scaling: 1 for x, 2 for y, 4 for z. With mask 4 a scale
// changes x and y and leaves z.
int32_t scale_axis_mask = 0;
// In radians, for turning points; rotation_complement is the same turn in degrees, counted the
// other way, for the angles in a primitive's record.
double rotation_angle = 0.0;
double rotation_complement = 0.0;
// 0 moves the copies, 1 turns them, 2 scales them, 3 sends them along path_polyline. Another value
// makes no copies.
int32_t array_type = 0;
int32_t array_count = 0;
// The whole turn of a polar array in degrees, shared out between the copies by run_array_copies.
double array_angle = 0.0;
POLY_RECORD* path_polyline = nullptr;
// The distance a vertex is pulled when it lies 1 unit from input_point; gravity_power sets how
// fast the pull fades with distance.
double gravity_value = 1.0;
double gravity_power = 2.0;
int32_t mirror_erase_originals = 0;
int32_t explode_erase_originals = 0;

// The casts rely on node->type matching the struct behind record. A null node, an empty record or
// an unknown type gives 0, which lets a walk go on; a visitor's 1 is what stops a drag preview.
int visit_object(OBJ_NODE* node) {
  if (!node || !node->record) return 0;
  switch (node->type) {
    case OBJ_POLY:
      return visit_poly(*static_cast<POLY_RECORD*>(node->record));
    case OBJ_TRIANGLE:
      return visit_triangle(*static_cast<TRIANGLE_RECORD*>(node->record));
    case OBJ_FACE:
      return visit_face(*static_cast<FACE_RECORD*>(node->record));
    case OBJ_PRIMITIVE:
      return visit_primitive(*static_cast<PRIMITIVE_RECORD*>(node->record));
    case OBJ_LIGHT:
      return visit_light(*static_cast<LIGHT_RECORD*>(node->record));
  }
  return 0;
}

// Takes the farthest reach of the unscaled shape from its position, then multiplies by the largest
// scale factor, so no turn can carry a corner outside. A sphere of radius 2 with scale (1, 3, 1)
// gives 2 * 3 = 6. The absolute values keep mirrored (negative) sizes from shrinking the bound.
double primitive_bound_radius(const PRIMITIVE_RECORD& r) {
  double local;
  switch (r.kind) {
    case PRIM_SPHERE: local = std::fabs(r.radius1); break;
    case PRIM_CONE: local = std::fabs(r.length) + std::fmax(std::fabs(r.radius1), std::fabs(r.radius2)); break;
    case PRIM_TORUS: local = std::fabs(r.radius1) + std::fabs(r.radius2); break;
    case PRIM_DISC: local = std::fmax(std::fabs(r.radius1), std::fabs(r.radius2)); break;
    // A corner of that square lies sqrt(2), about 1.415, from the centre, so 1.5 covers it.
    case PRIM_PLANE: local = 1.5; break;  // the square of half side 1
    case PRIM_CUBE:
    case PRIM_HEIGHTFIELD: local = std::fabs(r.size.x) + std::fabs(r.size.y) + std::fabs(r.size.z); break;
    default: return -1.0;
  }
  return local * std::fmax(std::fabs(r.scale.x), std::fmax(std::fabs(r.scale.y), std::fabs(r.scale.z)));
}

// Style 1 is the dotted line and style 0 the solid one, both at normal width.
void set_selected_line_style() { setlinestyle(1, 0, 1); }
void set_normal_line_style() { setlinestyle(0, 0, 1); }

// A quarter turn gives rotation_angle = pi / 2 and rotation_complement = 360 - 90 = 270. Modulo
// 360, adding 270 is the same as subtracting 90. For other operations both values keep what they
// held.
void prepare_rotation_angle() {
  if (edit_op == EDIT_XROT || edit_op == EDIT_YROT || edit_op == EDIT_ZROT) {
    rotation_angle = get_view_plane_angle(base_point, input_point);
    rotation_complement = 360.0 - rotation_angle * 57.29577951;
  }
}

void apply_edit_to_point(VEC3& p) {
  if (current_view.visit_action != VISIT_ACTION_TRANSFORM) return;
  switch (edit_op) {
    case EDIT_COPY:
    case EDIT_MOVE:
      p.x += displacement.x;
      p.y += displacement.y;
      p.z += displacement.z;
      break;
    case EDIT_SCALE: {
      VEC3 d;
      subtract_vec3(d, input_point, base_point);
      // The scale factor is the distance between the two points: base (0, 0, 0) and input (3, 4,
      // 0) give 5, so x = 2 becomes 10. Points closer than 1 unit shrink the object.
      const double s = get_vec3_length(d);
      if (!(scale_axis_mask & 0x1)) p.x = (p.x - base_point.x) * s + base_point.x;
      if (!(scale_axis_mask & 0x2)) p.y = (p.y - base_point.y) * s + base_point.y;
      if (!(scale_axis_mask & 0x4)) p.z = (p.z - base_point.z) * s + base_point.z;
      break;
    }
    case EDIT_GRAVITY: {
      VEC3 v;
      subtract_vec3(v, input_point, p);
      const double d = get_vec3_length(v);
      // A vertex lying on input_point has no direction to be pulled in, and v / d would divide by
      // zero.
      if (d != 0.0) {
        // With value 1 and power 2, a vertex 2 units away gets f = 1 / 4 and moves 0.25 towards
        // input_point. v / d below is the unit direction.
        const double f = gravity_value / std::pow(d, gravity_power);
        // A pull that overflows (a tiny distance to a large power) would put
        // infinities into the model: such a vertex stays where it is.
        if (!std::isfinite(f)) break;
        p.x += v.x / d * f;
        p.y += v.y / d * f;
        p.z += v.z / d * f;
      }
      break;
    }
    case EDIT_XROT:
    case EDIT_YROT:
    case EDIT_ZROT:
      rotate_in_view_plane(base_point, p, rotation_angle);
      break;
    case EDIT_MIRROR:
      // displacement serves as the direction of the mirror line, not as a distance, so it has to
      // hold input_point - base_point here too.
      mirror_in_view_plane(base_point, p, displacement);
      break;
    default:
      break;
  }
}

static double dot(const VEC3& a, const VEC3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Changes the scale and rotation kept in the record, which apply_edit_to_point can't reach. Moves,
// mirrors and gravity fall through to the default and leave the record as it is.
void apply_edit_to_primitive_record(PRIMITIVE_RECORD& r) {
  if (current_view.visit_action != VISIT_ACTION_TRANSFORM) return;
  switch (edit_op) {
    case EDIT_SCALE: {
      const double dx = input_point.x - base_point.x;
      const double dy = input_point.y - base_point.y;
      const double dz = input_point.z - base_point.z;
      const double s = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (!(scale_axis_mask & 0x1)) r.scale.x *= s;
      if (!(scale_axis_mask & 0x2)) r.scale.y *= s;
      if (!(scale_axis_mask & 0x4)) r.scale.z *= s;
      break;
    }
    case EDIT_XROT:
    case EDIT_YROT:
    case EDIT_ZROT: {
      const VIEW_PLANE plane = view_plane_axes(current_view);
      const VEC3& U = plane.U;
      const VEC3& V = plane.V;
      const VEC3& W = plane.W;
      // Splits the rotation into its parts along the view plane's axes, changes the part about W
      // and puts the three together again. That gives back the untouched parts only because U, V
      // and W are perpendicular unit vectors. With W along z, a rotation of (0, 0, 30) and a
      // quarter turn give w = 30 + 270 = 300.
      const double u = dot(r.rotation, U);
      const double v = dot(r.rotation, V);
      double w = dot(r.rotation, W);
      w = normalize_degrees(w + rotation_complement);
      r.rotation.x = U.x * u + V.x * v + W.x * w;
      r.rotation.y = U.y * u + V.y * v + W.y * w;
      r.rotation.z = U.z * u + V.z * v + W.z * w;
      break;
    }
    default:
      break;
  }
}

void apply_assignment_edit(OBJ_NODE* node) {
  int bit = 0, on = 0;
  switch (edit_op) {
    case EDIT_ASSIGN_TEXTURE:
      // Clears the whole field first, so nothing of a longer former name stays behind the new one.
      std::memset(node->texture, 0, sizeof node->texture);
      copy_text(node->texture, sizeof node->texture, current_texture_name);
      return;
    case EDIT_ASSIGN_NO_SHADOW:
      bit = OBJ_NO_SHADOW;
      on = default_no_shadow;
      break;
    case EDIT_ASSIGN_SMOOTH:
      bit = OBJ_SMOOTH_TRIANGLE;
      on = default_smooth_triangle;
      break;
    default:
      return;
  }
  // Sets or clears just this bit, so the node's other flag survives. Both cases follow the
  // setting's default, so the same operation can also take a flag away.
  node->flags = static_cast<char>(on ? (node->flags | bit) : (node->flags & ~bit));
}

int run_array_copies(const std::function<int(int polar, double angle)>& make_copy) {
  if (array_count < 1) return 1;
  // Divided by count + 1 because the original takes one place: 360 degrees and 3 copies give 90
  // degrees a step. The step is the same at each call, since a copy is made from the one before.
  const double polar_angle = array_angle * KVX_PI / 180.0 / (array_count + 1.0);
  double path_length = 0.0;
  if (array_type == 3) {
    if (!path_polyline || !path_polyline->vertices || path_polyline->count < 1) return 1;
    path_length = measure_poly_length(*path_polyline);
  }
  // A path array overwrites displacement at each step; the caller gets its own value back after
  // the loop.
  const VEC3 saved_displacement = displacement;
  int result = 1;
  for (int k = 1; k <= array_count && result; ++k) {
    switch (array_type) {
      case 0:
        edit_op = EDIT_MOVE;
        break;
      case 1:
        break;
      case 2:
        edit_op = EDIT_SCALE;
        break;
      case 3:
        displacement = path_array_step(*path_polyline, path_length, k, array_count);
        edit_op = EDIT_MOVE;
        break;
      default:
        return 1;
    }
    result = make_copy(array_type == 1, polar_angle);
  }
  displacement = saved_displacement;
  return result;
}

// Type edit handler of the pending operation; 0 when out of memory.
static int apply_edit_to_object(OBJ_NODE* node, int layer) {
  // An unknown type counts as done (1), so it doesn't turn the rest of the walk into a
  // deselection.
  switch (node->type) {
    case OBJ_POLY:
      return apply_edit_to_poly(node, layer);
    case OBJ_TRIANGLE:
      return apply_edit_to_triangle(node, layer);
    case OBJ_FACE:
      return apply_edit_to_face(node, layer);
    case OBJ_PRIMITIVE:
      return apply_edit_to_primitive_object(node, layer);
    case OBJ_LIGHT:
      return apply_edit_to_light(node, layer);
  }
  return 1;
}

// Clears a node's selection before it is counted out by hand.
static void uncount_selected(OBJ_NODE* node) {
  // Testing the flag first makes a second call on the same node harmless, so the erase and explode
  // branches may call it after deselect_after_edit already did.
  if (node->selected) {
    node->selected = 0;
    if (selected_count > 0) selected_count -= 1;
  }
}

// The walk action on one selected node of a layer; 1 when a drag preview
// stops. failed is set when an edit could not be stored: the rest of the
// walk only deselects.
static int walk_selected_node(OBJ_NODE* node, int layer, int action, bool& failed) {
  LAYER_RECORD& lr = layer_table[layer];
  // Once an edit has failed, the remaining objects are deselected instead of being half edited
  // under the same operation.
  const int act = failed ? WALK_DESELECT : action;
  switch (act) {
    case WALK_DESELECT:
      set_object_selected(node, 0, layer);
      break;
    case WALK_DRAG_PREVIEW:
      if (visit_object(node) == 1) {
        set_normal_line_style();
        return 1;
      }
      break;
    case WALK_APPLY: {
      setcolor(get_visible_color(lr.color));
      set_selected_line_style();
      if (deselect_after_edit) {
        set_normal_line_style();
        uncount_selected(node);
      }
      if (edit_op == EDIT_ERASE) {
        // The order matters: the object is counted out and painted over in the background colour
        // while its record still exists, and deleted last.
        uncount_selected(node);
        setcolor(screen_settings.VIEWPORT_BKCOLOR);
        set_normal_line_style();
        visit_object(node);
        delete_object_node(node, layer);
      } else if (edit_op == EDIT_CHANGE_LAYER) {
        set_normal_line_style();
        // An object already on the current layer has nowhere to move, so it is just redrawn.
        if (layer == current_layer) {
          visit_object(node);
        } else {
          OBJ_NODE* moved = add_object_node(node->record, node->type);
          if (moved) {
            for (size_t i = 0; i < sizeof moved->texture; ++i) moved->texture[i] = node->texture[i];
            moved->flags = node->flags;
            if (node->selected) {
              // The selection moves with the object: the count stays.
              node->selected = 0;
              moved->selected = 1;
            }
            visit_object(moved);
            // Without this both nodes would point to one record while the old node is being
            // unlinked.
            node->record = nullptr;  // the record now belongs to the new node
            unlink_object_node(node, layer);
          } else {
            show_message("\nUnable to Change");
            failed = true;
          }
        }
      } else {
        if (!apply_edit_to_object(node, layer)) failed = true;
        set_normal_line_style();
      }
      break;
    }
    case WALK_EXPLODE: {
      setcolor(get_visible_color(lr.color));
      if (deselect_after_edit) uncount_selected(node);
      // The pieces are linked at the head of the current layer.
      const OBJ_NODE* head_before = layer_table[current_layer].head;
      visit_mode = VISIT_EXPLODE;
      visit_object(node);
      // Back to drawing at once: left in explode mode, the next visit would break up an object
      // instead of drawing it.
      visit_mode = VISIT_DRAW;
      // A changed head shows that pieces were linked in. If none were, the original is kept even
      // when erasing was asked for, so nothing is lost. Triangles and lights are kept in either
      // case.
      const bool made_pieces = layer_table[current_layer].head != head_before;
      if (made_pieces && explode_erase_originals && node->type != OBJ_TRIANGLE && node->type != OBJ_LIGHT) {
        uncount_selected(node);
        delete_object_node(node, layer);
      } else if (!node->selected) {
        // Kept and no longer selected: drawn solid over its dotted self.
        setcolor(get_visible_color(lr.color));
        set_normal_line_style();
        visit_object(node);
      }
      break;
    }
  }
  return 0;
}

static void begin_selection_walk(int action) {
  if (action == WALK_DRAG_PREVIEW || action == WALK_APPLY) prepare_rotation_angle();
  if (action == WALK_DRAG_PREVIEW) setcolor(crosshair_color);
}

static void end_selection_walk(int action) {
  set_normal_line_style();
  if (regen_after_create && action != WALK_DRAG_PREVIEW) model_hooks.redraw_all_viewports();
}

int for_each_selected_object(int action) {
  // With nothing selected the walk ends before any colour, line style or redraw is touched.
  if (selected_count == 0) return 0;
  begin_selection_walk(action);
  bool failed = false;
  // The drag preview, drawn at every cursor move, changes no selection: it
  // ends once it has met every selected object (a new selection is at the
  // head of its layer) rather than passing over the rest of the model.
  int32_t preview_left = selected_count;
  for (int layer = 0; layer < layer_count; ++layer) {
    if (!(layer_table[layer].flags & LAYER_ON)) continue;
    OBJ_NODE* node = layer_table[layer].head;
    while (node) {
      // Read before the action, because erasing, exploding or changing layer may remove the node.
      OBJ_NODE* next = node->next;
      if (node->selected) {
        // No end_selection_walk here: the stopped preview has already put the solid line style
        // back.
        if (walk_selected_node(node, layer, action, failed)) return 1;
        if (action == WALK_DRAG_PREVIEW && --preview_left == 0) {
          end_selection_walk(action);
          return 0;
        }
      }
      node = next;
    }
  }
  end_selection_walk(action);
  return 0;
}

int deselect_all() { return for_each_selected_object(WALK_DESELECT); }

// Turns the walk's result round: 1 when the preview was drawn to its end, 0 when it was stopped.
int draw_drag_preview() { return for_each_selected_object(WALK_DRAG_PREVIEW) == 1 ? 0 : 1; }

int explode_selection() {
  int result = for_each_selected_object(WALK_EXPLODE);
  // The wish to erase originals holds for one explode and has to be set again for the next.
  explode_erase_originals = 0;
  return result;
}

// The pending edit's operation and points.
static void set_pending_edit(const VEC3& base, const VEC3& second, int op) {
  show_message("\nPlease wait...");
  // Without the copies, a second that refers to base_point would already hold the new base when it
  // is read below.
  const VEC3 b = base, s = second;  // the arguments may be the globals themselves
  edit_op = op;
  base_point = b;
  input_point = s;
  subtract_vec3(displacement, s, b);
  // Has to follow the assignments, since it tests edit_op and measures the angle between the two
  // stored points.
  prepare_rotation_angle();
}

int run_edit_operation(const VEC3& base, const VEC3& second, int op) {
  set_pending_edit(base, second, op);
  return for_each_selected_object(WALK_APPLY);
}

int run_edit_operation_on_objects(OBJ_NODE* const* nodes, size_t count, int layer, const VEC3& base,
                                  const VEC3& second, int op) {
  // The pending edit is stored even when the layer number is then refused and nothing is walked.
  set_pending_edit(base, second, op);
  if (layer < 0 || layer >= layer_count) return 0;
  begin_selection_walk(WALK_APPLY);
  bool failed = false;
  // Objects that are null or not selected are passed over. The flag is read from the node itself,
  // so a list must not name an object again after an erase has freed it.
  for (size_t i = 0; i < count; ++i)
    if (nodes[i] && nodes[i]->selected) walk_selected_node(nodes[i], layer, WALK_APPLY, failed);
  end_selection_walk(WALK_APPLY);
  return 0;
}
