// SPHERE, TORUS, DISC, CUBE, CONE, CYLINDER, HEIGHTFIELD and PLANE: each asks
// for a first point and its distances, fills a primitive record, stores it on
// the current layer and draws it.
#include "modelling/primitive_commands.h"

#include <cmath>
#include <cstdio>

#include "model/layers.h"
#include "model/primitive.h"
#include "model/workfile.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "core/message.h"
#include "core/vector.h"

// Input modes of the questions.
static constexpr int MODE_FIRST_POINT = 16;   // a point; an empty answer repeats the last command
static constexpr int MODE_DISTANCE = 20;      // point or number, no default
static constexpr int MODE_WITH_DEFAULT = 4;   // point, number or empty (the default)
static constexpr int MODE_SEGMENTS = 5;       // number or empty, no point

static constexpr int SIDE_PAGE_POINT_ENTRY = 1027;

// What a distance question got.
enum { ANSWER_CANCEL = 0, ANSWER_NUMBER = 1, ANSWER_POINT = 2, ANSWER_EMPTY = 3 };

// Step 1 of every command: the start values of the record (all 0, segments
// 8) and the side-menu page of point entry.
static PRIMITIVE_RECORD start_primitive_command() {
  PRIMITIVE_RECORD r{};
  r.segments = 8;
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  return r;
}

static double bounded_distance(double d) {
  if (std::isnan(d)) return 0.0;
  if (d > PRIMITIVE_MAX_DISTANCE) return PRIMITIVE_MAX_DISTANCE;
  if (d < -PRIMITIVE_MAX_DISTANCE) return -PRIMITIVE_MAX_DISTANCE;
  return d;
}

static int ask_first_point(const char* prompt, VEC3& point) {
  for (;;) {
    set_input_mode(MODE_FIRST_POINT);
    VEC3 p{};
    if (!prompt_input(prompt, p)) return 0;
    if (input_result == 0) {
      point = p;
      return 1;
    }
  }
}

// A distance from `anchor`: a typed number (read like atof), or the length
// from the anchor to a point (left in `point`). With mode 4 an empty answer
// is ANSWER_EMPTY and the caller keeps its default.
static int ask_distance(const char* prompt, const VEC3& anchor, int mode, double& value, VEC3& point) {
  for (;;) {
    set_input_mode(mode);
    set_input_choices(nullptr, 1, 0);
    set_rubber_band(anchor, "LINE", nullptr);
    VEC3 p{};
    if (!prompt_input(prompt, p)) return ANSWER_CANCEL;
    if (input_result == -3) {
      value = bounded_distance(input_double_value());
      return ANSWER_NUMBER;
    }
    if (input_result == 0) {
      VEC3 d;
      value = bounded_distance(get_vec3_length(subtract_vec3(d, p, anchor)));
      point = p;
      return ANSWER_POINT;
    }
    if (input_result == -1 && mode == MODE_WITH_DEFAULT) return ANSWER_EMPTY;
  }
}

// A distance prompt of a round kind: a point given there goes to `size`.
static int ask_round_distance(const char* prompt, const VEC3& anchor, PRIMITIVE_RECORD& r, double& value) {
  VEC3 p{};
  const int answer = ask_distance(prompt, anchor, MODE_DISTANCE, value, p);
  if (answer == ANSWER_POINT) r.size = p;
  return answer;
}

// A segment count of at least 2 as the tessellation can build it.
static int held_segments(int n) { return held_count(n < 2 ? 2 : n, PRIMITIVE_MAX_SEGMENTS, "Segments"); }

int ask_segments(const char* word) {
  if (auto_seg) return held_segments(seg_value);
  char question[PROMPT_TEXT_MAX + 1];
  for (;;) {
    std::snprintf(question, sizeof question, "%s Set Segments <%d>: ", word, seg_value);
    set_input_mode(MODE_SEGMENTS);
    set_input_choices(nullptr, 1, 0);
    if (!prompt_input(question)) return 0;
    if (input_result == -3) {
      const int n = input_int_value();
      if (n < 2) {
        show_message("\nMust be greater that 1.");
        continue;
      }
      return held_segments(n);
    }
    return held_segments(seg_value);
  }
}

// Stores the record and shows it: all viewports redrawn when
// regen_after_create is set, else the new primitive drawn in the current
// viewport in the colour add_object_node set. 1 in every case.
static int store_new_primitive(PRIMITIVE_RECORD& r) {
  OBJ_NODE* node = create_primitive_node(r);
  if (!node) {
    show_message("Out Of Memory!");
    return 1;
  }
  if (regen_after_create)
    redraw_all_viewports();
  else
    visit_primitive(*static_cast<PRIMITIVE_RECORD*>(node->record));
  return 1;
}

// The end of SPHERE, TORUS, DISC, CONE and CYLINDER: the segment count, the
// kind, unit scale, and the record stored. 0 when the question was cancelled.
static int finish_round_primitive(PRIMITIVE_RECORD& r, const char* word, int kind) {
  r.segments = ask_segments(word);
  if (!r.segments) return 0;
  r.kind = kind;
  r.scale = VEC3{1.0, 1.0, 1.0};
  return store_new_primitive(r);
}

int cmd_sphere() {
  PRIMITIVE_RECORD r = start_primitive_command();
  if (!ask_first_point("\nSPHERE> Center point: ", r.position)) return 0;
  if (!ask_round_distance("\nSPHERE> Radius: ", r.position, r, r.radius1)) return 0;
  return finish_round_primitive(r, "\nSPHERE> ", PRIM_SPHERE);
}

int cmd_torus() {
  PRIMITIVE_RECORD r = start_primitive_command();
  if (!ask_first_point("\nTORUS> Center point: ", r.position)) return 0;
  if (!ask_round_distance("\nTORUS> Inner Radius: ", r.position, r, r.radius1)) return 0;
  if (!ask_round_distance("\nTORUS> Set Donut Radius: ", r.position, r, r.radius2)) return 0;
  return finish_round_primitive(r, "\nTORUS> ", PRIM_TORUS);
}

int cmd_disc() {
  PRIMITIVE_RECORD r = start_primitive_command();
  if (!ask_first_point("\nDISC> Center point: ", r.position)) return 0;
  if (!ask_round_distance("\nDISC> Outer Radius: ", r.position, r, r.radius2)) return 0;
  r.radius1 = 0.0;
  return finish_round_primitive(r, "\nDISC> ", PRIM_DISC);
}

// CUBE and HEIGHTFIELD: the lower-left corner, then Y, then X (default Y) and
// Z (default X), each measured from the corner.
static int ask_box_lengths(const char* word, VEC3& corner, VEC3& lengths) {
  char question[PROMPT_TEXT_MAX + 1];
  VEC3 p{};
  std::snprintf(question, sizeof question, "\n%s> Lower left corner: ", word);
  if (!ask_first_point(question, corner)) return 0;
  std::snprintf(question, sizeof question, "\n%s> Y Length: ", word);
  if (!ask_distance(question, corner, MODE_DISTANCE, lengths.y, p)) return 0;
  std::snprintf(question, sizeof question, "\n%s> X Length <%3.4f>: ", word, lengths.y);
  int answer = ask_distance(question, corner, MODE_WITH_DEFAULT, lengths.x, p);
  if (!answer) return 0;
  if (answer == ANSWER_EMPTY) lengths.x = lengths.y;
  std::snprintf(question, sizeof question, "\n%s> Z Length <%3.4f>: ", word, lengths.x);
  answer = ask_distance(question, corner, MODE_WITH_DEFAULT, lengths.z, p);
  if (!answer) return 0;
  if (answer == ANSWER_EMPTY) lengths.z = lengths.x;
  return 1;
}

int cmd_cube() {
  PRIMITIVE_RECORD r = start_primitive_command();
  if (!ask_box_lengths("CUBE", r.position, r.size)) return 0;
  r.kind = PRIM_CUBE;
  r.segments = 8;
  r.scale = VEC3{1.0, 1.0, 1.0};
  return store_new_primitive(r);
}

int cmd_heightfield() {
  PRIMITIVE_RECORD r = start_primitive_command();
  if (!ask_box_lengths("HEIGHTFIELD", r.position, r.scale)) return 0;
  r.kind = PRIM_HEIGHTFIELD;
  r.size = VEC3{1.0, 1.0, 1.0};
  r.file_name[0] = '\0';
  r.image_type = PRIM_IMAGE_GIF;
  r.radius1 = 0.0;
  r.segments = 8;
  return store_new_primitive(r);
}

// CONE and CYLINDER lie along the local x axis from the start point; only the
// length of the second answer counts. The radius questions are measured from
// the length point when the length was picked, else from the start point.
static int ask_axis_length(const char* prompt, PRIMITIVE_RECORD& r, VEC3& radius_anchor) {
  radius_anchor = r.position;
  VEC3 p{};
  const int answer = ask_distance(prompt, r.position, MODE_DISTANCE, r.length, p);
  if (answer == ANSWER_POINT) {
    r.size = p;
    radius_anchor = p;
  }
  return answer;
}

int cmd_cone() {
  PRIMITIVE_RECORD r = start_primitive_command();
  if (!ask_first_point("\nCONE> Start point: ", r.position)) return 0;
  VEC3 anchor;
  if (!ask_axis_length("\nCONE> Length of Cone: ", r, anchor)) return 0;
  if (!ask_round_distance("\nCONE> Radius #1: ", anchor, r, r.radius1)) return 0;
  char question[PROMPT_TEXT_MAX + 1];
  std::snprintf(question, sizeof question, "\nCONE> Radius #2 <%3.4f>: ", r.radius1);
  VEC3 p{};
  const int answer = ask_distance(question, anchor, MODE_WITH_DEFAULT, r.radius2, p);
  if (!answer) return 0;
  if (answer == ANSWER_POINT) r.size = p;
  if (answer == ANSWER_EMPTY) r.radius2 = r.radius1;
  return finish_round_primitive(r, "\nCONE> ", PRIM_CONE);
}

int cmd_cylinder() {
  PRIMITIVE_RECORD r = start_primitive_command();
  if (!ask_first_point("\nCYLINDER> Start point: ", r.position)) return 0;
  VEC3 anchor;
  if (!ask_axis_length("\nCYLINDER> Length of Cylinder: ", r, anchor)) return 0;
  if (!ask_round_distance("\nCYLINDER> Set Radius: ", anchor, r, r.radius1)) return 0;
  r.radius2 = r.radius1;
  return finish_round_primitive(r, "\nCYLINDER> ", PRIM_CONE);
}

int cmd_plane() {
  PRIMITIVE_RECORD r = start_primitive_command();
  if (!ask_first_point("\nPLANE> Center point: ", r.position)) return 0;
  double s = 0.0;
  if (!ask_round_distance("\nPLANE> Scale (for visual refrence): ", r.position, r, s)) return 0;
  r.kind = PRIM_PLANE;
  r.scale = VEC3{s, s, s};
  r.segments = 1;
  return store_new_primitive(r);
}
