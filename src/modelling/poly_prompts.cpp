// Questions and the store step shared by the polyline-family creation
// commands.
#include "modelling/poly_prompts.h"

#include <cmath>
#include <cstdlib>

#include "model/layers.h"
#include "model/workfile.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/viewport.h"

namespace {
constexpr int MODE_LENGTH_OR_DEFAULT = 4;  // a point, a number or empty
}  // namespace

POLY_RECORD new_poly_record(int subtype) {
  POLY_RECORD r{};
  r.vertices = nullptr;
  r.subtype = subtype;
  return r;
}

int ask_poly_point(const char* prompt, VEC3& point) { return ask_for_point(prompt, point); }

int ask_poly_point(const char* prompt, const VEC3& band, VEC3& point) {
  return ask_for_point(prompt, point, &band);
}

static double bounded_value(double v) {
  if (std::isnan(v)) return 0.0;
  if (v > POLY_COMMAND_MAX_VALUE) return POLY_COMMAND_MAX_VALUE;
  if (v < -POLY_COMMAND_MAX_VALUE) return -POLY_COMMAND_MAX_VALUE;
  return v;
}

double typed_poly_value() { return bounded_value(input_double_value()); }

int ask_poly_length(const char* prompt, const VEC3& base, VEC3& last_point, double& length,
                    const char* keywords, int mode) {
  for (;;) {
    set_input_mode(mode);
    set_input_choices(keywords, 1, 0);
    set_rubber_band(base, "LINE", nullptr);
    VEC3 p = last_point;
    if (!prompt_input(prompt, p)) return 0;
    if (input_result == -3) {
      length = typed_poly_value();
      return 1;
    }
    if (input_result == 0) last_point = p;
    if (input_result == 0 || (keywords && input_result >= 1)) {
      VEC3 d;
      length = bounded_value(get_vec3_length(subtract_vec3(d, last_point, base)));
      return 1;
    }
  }
}

int ask_poly_length_or_default(const char* prompt, const VEC3& base, double& length) {
  for (;;) {
    set_input_mode(MODE_LENGTH_OR_DEFAULT);
    set_input_choices(nullptr, 1, 0);
    set_rubber_band(base, "LINE", nullptr);
    VEC3 p{};
    if (!prompt_input(prompt, p)) return 0;
    if (input_result == -1) return 1;
    if (input_result == -3) {
      length = typed_poly_value();
      return 1;
    }
    if (input_result == 0) {
      VEC3 d;
      length = bounded_value(get_vec3_length(subtract_vec3(d, p, base)));
      return 1;
    }
  }
}

int ask_poly_number(const char* prompt, int mode, const char* keywords) {
  for (;;) {
    set_input_mode(mode);
    set_input_choices(keywords, 1, 0);
    if (!prompt_input(prompt)) return POLY_ANSWER_CANCEL;
    if (input_result == -3) return POLY_ANSWER_NUMBER;
    if (input_result == -1) return POLY_ANSWER_EMPTY;
    if (keywords && input_result >= 1) return POLY_ANSWER_KEYWORD;
  }
}

int poly_vertex_budget(double rows, double columns) {
  if (!(rows >= 1.0) || !(columns >= 1.0)) return 0;
  return rows * columns <= static_cast<double>(POLY_COMMAND_MAX_VERTICES);
}

VEC3 view_point_to_world(double u, double v, double w, const VEC3& base) {
  return view_plane_point(view_plane_axes(current_view), u, v, w, base);
}

void free_poly_vertices(POLY_RECORD& record) {
  std::free(record.vertices);
  record.vertices = nullptr;
  record.count = 0;
}

int append_poly_vertex(POLY_RECORD& record, const VEC3& point, const char* message) {
  if (record.count < POLY_COMMAND_MAX_VERTICES && insert_vertex(record, point, record.count)) return 1;
  show_message(message);
  free_poly_vertices(record);
  return 0;
}

OBJ_NODE* store_poly_record(POLY_RECORD& record, const char* store_message) {
  OBJ_NODE* node = create_poly_node(record);
  if (!node) {
    show_message(store_message);
  } else if (regen_after_create) {
    redraw_all_viewports();
  } else {
    visit_poly(record);
  }
  free_poly_vertices(record);
  return node;
}
