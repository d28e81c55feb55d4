// Explode's sink: a triangle becomes a TRIANGLE, a quad a FACE, a round
// primitive's grid a mesh. Each is made and drawn in the screen mode; a
// triangle or face that cannot be stored is skipped.
#include "modelling/explode_sink.h"
#include "model/geometry_sink.h"

#include "model/face.h"
#include "model/poly.h"
#include "model/visitors.h"
#include "shell/mouse_and_screen_saves.h"

static int explode_triangle(const VEC3& a, const VEC3& b, const VEC3& c) {
  visit_mode = VISIT_DRAW;
  if (OBJ_NODE* node = create_triangle_node(TRIANGLE_RECORD{a, b, c}))
    visit_triangle(*static_cast<TRIANGLE_RECORD*>(node->record));
  visit_mode = VISIT_EXPLODE;
  return 0;
}

static int explode_quad(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d) {
  visit_mode = VISIT_DRAW;
  if (OBJ_NODE* node = create_face_node(FACE_RECORD{a, b, c, d}))
    visit_face(*static_cast<FACE_RECORD*>(node->record));
  visit_mode = VISIT_EXPLODE;
  return 0;
}

static int explode_grid(const POLY_RECORD& grid) {
  visit_mode = VISIT_DRAW;
  if (OBJ_NODE* node = create_poly_node(grid))
    visit_poly(*static_cast<POLY_RECORD*>(node->record));
  else
    show_message("\nOut of Memory!");
  visit_mode = VISIT_EXPLODE;
  return 0;
}

const GEOMETRY_SINK explode_sink = {.triangle = explode_triangle, .quad = explode_quad, .mesh = explode_grid};
