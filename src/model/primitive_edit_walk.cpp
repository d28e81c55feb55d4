// The pending edit of the selection walk on one primitive node.
#include "model/primitive.h"

#include "model/edit_walk.h"
#include "model/layers.h"
#include "model/visitors.h"

namespace {

// A primitive to the edit walk: its position is its one point; SCALE and
// the turns change its scale and rotation as well. (COPY and MIRROR leave
// those alone, so a mirrored copy keeps its size and rotation.)
struct PrimitiveKind : EDIT_KIND<PRIMITIVE_RECORD, OBJ_PRIMITIVE, visit_primitive, create_primitive_node,
                                  EDIT_NODE | EDIT_MARKS_SELECTION> {
  template <typename F>
  static void each_point(PRIMITIVE_RECORD& r, F f) {
    f(r.position);
  }
  static void edit_record(PRIMITIVE_RECORD& r) { apply_edit_to_primitive_record(r); }
};

}  // namespace

int apply_edit_to_primitive_object(OBJ_NODE* node, int layer) {
  return apply_edit_walk<PrimitiveKind>(node, layer);
}
