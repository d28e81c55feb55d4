#pragma once
// Changing an existing primitive: the parameter-editing loop of each kind
// (EDIT). The pending edit on a primitive node is in model/primitive.h.
#include "model/primitive.h"

// The loop of the record's kind; a PLANE has none and gives 1.
// 1 after Exit, 0 when a prompt was cancelled.
int edit_primitive(PRIMITIVE_RECORD& record);
int edit_sphere(PRIMITIVE_RECORD& record);
int edit_cone(PRIMITIVE_RECORD& record);
int edit_torus(PRIMITIVE_RECORD& record);
int edit_disc(PRIMITIVE_RECORD& record);
int edit_cube(PRIMITIVE_RECORD& record);
int edit_heightfield(PRIMITIVE_RECORD& record);

// Draws the primitive over in VIEWPORT_BKCOLOR.
void erase_primitive(const PRIMITIVE_RECORD& record);
// Draws it in selected_layer_color, dotted unless deselect_after_edit is set.
void redraw_primitive(const PRIMITIVE_RECORD& record);
