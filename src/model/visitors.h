#pragma once
// Visit modes, the dispatch of a node to its type's visitor, the selection
// walk with the pending edit and its parameters.
#include <cstdint>
#include <cstdio>
#include <functional>
#include "core/vector.h"
#include "model/layers.h"

struct POLY_RECORD;
struct PRIMITIVE_RECORD;

enum VISIT_MODE {
  VISIT_DRAW = 0,
  VISIT_TRIANGLE_FILE = 1,
  VISIT_DXF = 2,
  VISIT_RAW = 3,
  VISIT_EXPLODE = 4,
  VISIT_SHADE = 5
};

// Current view's visit_action values.
enum { VISIT_ACTION_DRAW = 0, VISIT_ACTION_TRANSFORM = 1, VISIT_ACTION_PICK = 2 };

enum EDIT_OP {
  EDIT_COPY = 1,
  EDIT_MOVE = 2,
  EDIT_SCALE = 3,
  EDIT_GRAVITY = 5,
  EDIT_ASSIGN_TEXTURE = 6,
  EDIT_CHANGE_LAYER = 7,
  EDIT_ERASE = 8,
  EDIT_XROT = 9,
  EDIT_YROT = 10,
  EDIT_ZROT = 11,
  EDIT_ARRAY = 12,
  EDIT_ASSIGN_NO_SHADOW = 14,
  EDIT_ASSIGN_SMOOTH = 15,
  EDIT_MIRROR = 16,
  EDIT_MIRROR_COPY = 80,
  EDIT_MIRROR_MOVE = 81
};

// Selection walk actions.
enum { WALK_DESELECT = 1, WALK_DRAG_PREVIEW = 2, WALK_APPLY = 3, WALK_EXPLODE = 4 };

extern int32_t visit_mode;
extern int32_t edit_op;

// The points of the pending edit, set by the prompts as well:
extern VEC3 base_point;    // rubber band anchor; origin of relative and polar input
extern VEC3 input_point;   // the point of a -5 answer / the cursor's 3D point
extern VEC3 displacement;  // input_point - base_point while a band is set
// The texture EDIT_ASSIGN_TEXTURE puts on objects; the texture chooser sets it.
extern char current_texture_name[24];
extern int32_t scale_axis_mask;
extern double rotation_angle;
extern double rotation_complement;
extern int32_t array_type;
extern int32_t array_count;
extern double array_angle;
extern POLY_RECORD* path_polyline;
extern double gravity_value;
extern double gravity_power;
extern int32_t mirror_erase_originals;
extern int32_t explode_erase_originals;

int visit_object(OBJ_NODE* node);
int for_each_selected_object(int action);
int deselect_all();
int draw_drag_preview();
int explode_selection();
int run_edit_operation(const VEC3& base, const VEC3& second, int op);
// The same edit on the listed objects of one layer alone (those of them that
// are selected), without walking the rest of the model; an erased object is
// freed, so its pointer in the list is no longer valid.
int run_edit_operation_on_objects(OBJ_NODE* const* nodes, size_t count, int layer, const VEC3& base,
                                  const VEC3& second, int op);
void prepare_rotation_angle();
// The assignments of the pending edit to one node: EDIT_ASSIGN_TEXTURE puts
// the current texture name on it, EDIT_ASSIGN_NO_SHADOW and
// EDIT_ASSIGN_SMOOTH set its flag as the setting's default says.
void apply_assignment_edit(OBJ_NODE* node);
// The pending array on one object, copy by copy (array_count of them; none
// when a path array has no path): make_copy makes the next copy from the one
// before and stores it. With polar 1 it turns the copy by angle about
// base_point in the view plane; otherwise it sends the copy through the
// pending edit, set here to the array's move, its scale, or (along a path)
// the move between the path's points of the copy before and this one.
// make_copy returns 0 when a copy could not be stored: the array ends there
// and returns 0. The caller restores edit_op.
int run_array_copies(const std::function<int(int polar, double angle)>& make_copy);
// A radius about the record's position within which every corner of its
// grid lies (scale and turn included, before rounding); negative for a kind
// outside PRIM_SPHERE .. PRIM_HEIGHTFIELD.
double primitive_bound_radius(const PRIMITIVE_RECORD& r);
void apply_edit_to_point(VEC3& p);
void apply_edit_to_primitive_record(PRIMITIVE_RECORD& r);
void set_selected_line_style();
void set_normal_line_style();
