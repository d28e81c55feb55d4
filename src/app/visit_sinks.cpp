// The sink of each visit mode, in mode order.
#include "model/geometry_sink.h"

#include "model/visitors.h"
#include "modelling/explode_sink.h"
#include "render/exchange_export.h"
#include "render/pov_objects.h"
#include "shell/shade.h"
#include "shell/viewport_draw.h"

static_assert(VISIT_DRAW == 0 && VISIT_TRIANGLE_FILE == 1 && VISIT_DXF == 2 && VISIT_RAW == 3 &&
              VISIT_EXPLODE == 4 && VISIT_SHADE == 5 && VISIT_MODE_COUNT == 6);

const GEOMETRY_SINK* const visit_sinks[VISIT_MODE_COUNT] = {&screen_sink, &scene_sink,   &dxf_sink,
                                                            &raw_sink,    &explode_sink, &shade_sink};
