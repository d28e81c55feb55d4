// The forwarders to the sink of the current visit mode.
#include "model/geometry_sink.h"

#include "model/visitors.h"

// Each forwarder looks the table up afresh, so a change of visit_mode redirects the very next
// call; the range test must come first because the mode is the index.
const GEOMETRY_SINK* visit_sink() {
  return visit_mode >= 0 && visit_mode < VISIT_MODE_COUNT ? visit_sinks[visit_mode] : nullptr;
}

void sink_move_to(const VEC3& p) {
  const GEOMETRY_SINK* s = visit_sink();
  if (s && s->move_to) s->move_to(p);
}

int sink_line_to(const VEC3& p) {
  const GEOMETRY_SINK* s = visit_sink();
  // && binds tighter than ?:, so both null tests guard the call; the fallback 0 lets draw_outline
  // go on to its next corner.
  return s && s->line_to ? s->line_to(p) : 0;
}

int sink_triangle(const VEC3& a, const VEC3& b, const VEC3& c) {
  const GEOMETRY_SINK* s = visit_sink();
  return s && s->triangle ? s->triangle(a, b, c) : 0;
}

int sink_quad(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d) {
  const GEOMETRY_SINK* s = visit_sink();
  return s && s->quad ? s->quad(a, b, c, d) : 0;
}

int sink_mesh(const POLY_RECORD& grid) {
  const GEOMETRY_SINK* s = visit_sink();
  return s && s->mesh ? s->mesh(grid) : 0;
}

int sink_light(const LIGHT_RECORD& light) {
  const GEOMETRY_SINK* s = visit_sink();
  // visit_light returns this result unchanged, so 0 reads as no stop.
  return s && s->light ? s->light(light) : 0;
}
