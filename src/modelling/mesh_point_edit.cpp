// MESH Edit and PRIMPOLY Edit: mark vertices by window or pick and move,
// scale or rotate the marked ones together; MESH Edit also switches the
// closures and the Bezier patch of the grid and refills it as a Coons patch
// from its borders. Every change is drawn over in the background colour
// first and drawn again after it, with the markers.
#include "modelling/mesh_point_edit.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>

#include "core/message.h"
#include "model/visitors.h"
#include "modelling/coons.h"
#include "modelling/poly_edit.h"
#include "shell/command_loop.h"
#include "shell/cursor.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "shell/object_drawing.h"

int32_t selected_point_count = 0;
int32_t point_select_adding = 1;

namespace {

constexpr int SIDE_PAGE_MESH = 1032;
constexpr int SIDE_PAGE_PRIMPOLY = 1033;
constexpr int MODE_POINT = 16;   // a point; an empty answer ends the command
constexpr int MODE_VALUE = 3;    // a number or empty, no point

// What a step left the loop to do.
enum { GO_ON = 0, END_CANCEL = 1 };

const char* const NO_MARKS = "\nNot enouph memory for Modifying";

// After a sub-question that got a command code: EDIT itself goes back to the
// main prompt, any other code (a cancel included) ends the edit.
int after_command() {
  if (pending_command == CODE_EDIT) {
    pending_command = 0;
    return GO_ON;
  }
  return END_CANCEL;
}

int general_color() { return screen_settings.GENERAL_COLOR; }

void erase_with_markers(const POLY_RECORD& r) {
  erase_poly(r);
  draw_selected_vertex_markers(&r, 0);
}

void redraw_with_markers(const POLY_RECORD& r) {
  redraw_poly(r);
  draw_selected_vertex_markers(&r, general_color());
}

// The screen position of an entered point, truncated toward zero.
void screen_position(const VEC3& p, int& x, int& y) {
  project_point(current_view, p);
  x = screen_coordinate(current_view.last_screen_x);
  y = screen_coordinate(current_view.last_screen_y);
}

// Marks (adding) or unmarks (removing) vertex i; its marker follows.
void set_mark(const POLY_RECORD& r, int i) {
  const int saved = current_view.visit_action;
  current_view.visit_action = VISIT_ACTION_DRAW;
  if (point_select_adding && mesh_vertex_flags[i] != 1) {
    mesh_vertex_flags[i] = 1;
    draw_square_marker(r.vertices[i], general_color());
    selected_point_count += 1;
  } else if (!point_select_adding && mesh_vertex_flags[i] == 1) {
    mesh_vertex_flags[i] = 0;
    draw_square_marker(r.vertices[i], 0);
    selected_point_count -= 1;
  }
  current_view.visit_action = saved;
}

// Tests the vertices in index order against the box (x1 <= x2, y1 <= y2);
// every hit is marked or unmarked, or only the first with first_only.
void mark_in_box(const POLY_RECORD& r, int x1, int y1, int x2, int y2, bool first_only) {
  current_view.pick_box[0] = x1;
  current_view.pick_box[1] = y1;
  current_view.pick_box[2] = x2;
  current_view.pick_box[3] = y2;
  current_view.visit_action = VISIT_ACTION_PICK;
  for (int i = 0; i < r.count; ++i) {
    move_to(current_view, r.vertices[i]);
    if (line_to(current_view, r.vertices[i]) != 1) continue;
    set_mark(r, i);
    if (first_only) break;
  }
  current_view.visit_action = VISIT_ACTION_DRAW;
}

// "W": two corners, the second with a rectangle from the first.
int mark_by_window(const POLY_RECORD& r) {
  if (!mesh_vertex_flags) {
    show_message(NO_MARKS);
    return GO_ON;
  }
  VEC3 c1{}, c2{};
  set_input_choices("C", 0, 0);
  set_input_mode(MODE_POINT);
  if (!prompt_input("\nWindow> Upper/Left corner <Cancel>: ", c1)) return after_command();
  if (input_result != 0) {
    show_message("*Cancle*");
    return GO_ON;
  }
  int x1, y1, x2, y2;
  screen_position(c1, x1, y1);
  set_input_choices("C", 0, 0);
  set_input_mode(MODE_POINT);
  set_rubber_band(c1, "RECT", nullptr);
  if (!prompt_input("\nWindow> Lower/Right corner <Cancle>: ", c2)) return after_command();
  if (input_result != 0) {
    show_message("*Cancle*");
    return GO_ON;
  }
  screen_position(c2, x2, y2);
  mark_in_box(r, x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1, false);
  show_message("\nNumber of Selected Points: %d ", selected_point_count);
  return GO_ON;
}

// "P": the first vertex within 3 pixels of the picked point.
int mark_by_pick(const POLY_RECORD& r) {
  if (!mesh_vertex_flags) {
    show_message(NO_MARKS);
    return GO_ON;
  }
  VEC3 p{};
  cursor_shape = CURSOR_PICKBOX;
  set_input_mode(MODE_POINT);
  const int answered = prompt_input("\nSelect Point: ", p);
  cursor_shape = CURSOR_CROSSHAIR;
  if (!answered) return after_command();
  if (input_result != 0) return GO_ON;
  int x, y;
  screen_position(p, x, y);
  mark_in_box(r, x - 3, y - 3, x + 3, y + 3, true);
  return GO_ON;
}

// "D": every mark removed.
void unmark_all(const POLY_RECORD& r) {
  if (!mesh_vertex_flags) return;
  for (int i = 0; i < r.count; ++i) {
    if (mesh_vertex_flags[i] != 1) continue;
    mesh_vertex_flags[i] = 0;
    draw_square_marker(r.vertices[i], 0);
    selected_point_count -= 1;
  }
}

void switch_select_mode() {
  point_select_adding = !point_select_adding;
  show_message("\nSelection Mode now equals: %s Points", point_select_adding ? "ADDING" : "REMOVING");
}

// Move, Scale or Rotate of the marked vertices (op MOVE, SCALE or ZROT);
// `picked` is the base point when it was picked at the main prompt.
int transform_marked(POLY_RECORD& r, int op, const VEC3* picked) {
  if (!mesh_vertex_flags) {
    show_message(NO_MARKS);
    return GO_ON;
  }
  if (selected_point_count == 0) {
    show_message("\nNo Points selected...use keyword \"W\"");
    return GO_ON;
  }
  VEC3 base{}, offset{};
  if (picked) {
    base = *picked;
  } else if (!ask_for_point("\nSet BASE Point: ", base)) {
    return after_command();
  }
  if (!ask_for_point("\nSet offset Point: ", offset, &base)) return after_command();
  erase_with_markers(r);
  edit_op = op;
  base_point = base;
  input_point = offset;
  subtract_vec3(displacement, offset, base);
  prepare_rotation_angle();
  current_view.visit_action = VISIT_ACTION_TRANSFORM;
  for (int i = 0; i < r.count; ++i)
    if (mesh_vertex_flags[i] == 1) apply_edit_to_point(r.vertices[i]);
  current_view.visit_action = VISIT_ACTION_DRAW;
  redraw_with_markers(r);
  return GO_ON;
}

// The point actions both editors share, by their own keyword: "M", "S", "R",
// "W", "P", "D" and "SM".
enum { ACT_MOVE, ACT_SCALE, ACT_ROTATE, ACT_WINDOW, ACT_PICK, ACT_UNMARK, ACT_MODE };

int point_action(POLY_RECORD& r, int action) {
  switch (action) {
    case ACT_MOVE: return transform_marked(r, EDIT_MOVE, nullptr);
    case ACT_SCALE: return transform_marked(r, EDIT_SCALE, nullptr);
    case ACT_ROTATE: return transform_marked(r, EDIT_ZROT, nullptr);
    case ACT_WINDOW: return mark_by_window(r);
    case ACT_PICK: return mark_by_pick(r);
    case ACT_UNMARK: unmark_all(r); return GO_ON;
    default: switch_select_mode(); return GO_ON;
  }
}

bool grid_matches(const POLY_RECORD& r) {
  return r.vertices && r.n >= 1 && r.m >= 1 &&
         (static_cast<int64_t>(r.n) + 1) * (static_cast<int64_t>(r.m) + 1) == r.count;
}

bool smoothing(const POLY_RECORD& r) {
  if (r.flags & POLY_SPLINE) return true;
  show_message("\nBezier smoothing is not selected");
  return false;
}

// "MC" and "NC": `flag` switched unless the other closure and smoothing are
// both on.
void switch_closure(POLY_RECORD& r, unsigned char flag, unsigned char other, const char* refusal,
                    const char* closed, const char* opened) {
  if ((r.flags & other) && (r.flags & POLY_SPLINE)) {
    show_message(refusal);
    return;
  }
  erase_with_markers(r);
  r.flags ^= flag;
  show_message((r.flags & flag) ? closed : opened);
  redraw_with_markers(r);
}

void switch_bezier(POLY_RECORD& r) {
  if (r.m < 3 || r.n < 3) {
    show_message("\nMesh size must be greater than 2x2 and of ODD values");
    return;
  }
  if (!(r.m % 2 == 1 && r.n % 2 == 1)) {
    show_message("\nMesh size must be of ODD values...currently it's <%dx%d>", r.n, r.m);
    return;
  }
  erase_with_markers(r);
  if ((r.flags & POLY_M_CLOSED) && (r.flags & POLY_N_CLOSED))
    r.flags &= static_cast<unsigned char>(~(POLY_M_CLOSED | POLY_N_CLOSED));
  r.flags ^= POLY_SPLINE;
  show_message((r.flags & POLY_SPLINE) ? "\nBezier_Patch = ON" : "\nBezier_Patch = OFF");
  r.resolution = 8;
  r.angle = 8.0;
  r.point_a.x = 0.02;
  redraw_with_markers(r);
}

void switch_frame(POLY_RECORD& r) {
  if (!smoothing(r)) return;
  erase_with_markers(r);
  r.flags ^= POLY_FRAME;
  show_message((r.flags & POLY_FRAME) ? "\nFrame = ON" : "\nFrame = OFF");
  redraw_with_markers(r);
}

// "U" and "V": a patch size of at least 1 and at most the steps the drawing
// builds (held to them with "\nU SIZE held to 1024"); an empty answer keeps
// it.
int ask_patch_size(POLY_RECORD& r, bool v_size) {
  if (!smoothing(r)) return GO_ON;
  char question[PROMPT_TEXT_MAX + 1];
  const int shown = v_size ? saturate_to_int(r.angle) : r.resolution;
  std::snprintf(question, sizeof question, v_size ? "\nSet V SIZE <%d>: " : "\nSet U SIZE <%d>: ", shown);
  for (;;) {
    set_input_mode(MODE_VALUE);
    set_input_choices(nullptr, 1, 0);
    if (!prompt_input(question)) return after_command();
    if (input_result == -1) return GO_ON;
    if (input_result == -3) break;
  }
  int v = held_count(input_int_value(), POLY_MAX_STEPS, v_size ? "V SIZE" : "U SIZE");
  if (v < 1) v = 1;
  erase_with_markers(r);
  if (v_size)
    r.angle = v;
  else
    r.resolution = v;
  redraw_with_markers(r);
  return GO_ON;
}

// "FL": the flatness of the patch; only a finite number is taken.
int ask_flatness(POLY_RECORD& r) {
  if (!smoothing(r)) return GO_ON;
  char question[PROMPT_TEXT_MAX + 1];
  std::snprintf(question, sizeof question, "\nSet Flatness value <%3.4f>: ", r.point_a.x);
  for (;;) {
    set_input_mode(MODE_VALUE);
    set_input_choices(nullptr, 1, 0);
    if (!prompt_input(question)) return after_command();
    if (input_result == -1) return GO_ON;
    if (input_result == -3) {
      const double v = input_double_value();
      if (!std::isfinite(v)) continue;
      r.point_a.x = v;
      return GO_ON;
    }
  }
}

// "C": the grid refilled from its four borders.
void coons_rebuild(POLY_RECORD& r) {
  if (!grid_matches(r)) return;
  const int cols = r.m + 1, rows = r.n + 1;
  VEC3* first_row = new (std::nothrow) VEC3[cols];
  VEC3* last_row = first_row ? new (std::nothrow) VEC3[cols] : nullptr;
  VEC3* first_col = last_row ? new (std::nothrow) VEC3[rows] : nullptr;
  VEC3* last_col = first_col ? new (std::nothrow) VEC3[rows] : nullptr;
  if (!last_col) {
    show_message("Not enouph memory");
    delete[] first_row;
    delete[] last_row;
    delete[] first_col;
    return;
  }
  for (int j = 0; j < cols; ++j) {
    first_row[j] = r.vertices[j];
    last_row[j] = r.vertices[r.n * cols + j];
  }
  for (int k = 0; k < rows; ++k) {
    const int row = r.n - k;  // from the last row up to the first
    first_col[k] = r.vertices[row * cols];
    last_col[k] = r.vertices[row * cols + r.m];
  }
  coons_first_row = first_row;
  coons_last_row = last_row;
  coons_first_column = first_col;
  coons_last_column = last_col;
  erase_with_markers(r);
  evaluate_coons_patch(r.vertices, cols, rows);
  redraw_with_markers(r);
  coons_first_row = coons_last_row = coons_first_column = coons_last_column = nullptr;
  delete[] first_row;
  delete[] last_row;
  delete[] first_col;
  delete[] last_col;
}

}  // namespace

int edit_mesh(POLY_RECORD& record) {
  if (record.subtype > POLY_MESH) return edit_primpoly(record);
  show_side_menu_page(SIDE_PAGE_MESH);
  point_select_adding = 1;
  selected_point_count = 0;  // the marks are all clear when an edit starts
  for (;;) {
    set_input_choices("E,MC,NC,B,F,U,V,M,S,R,W,P,D,SM,FL,C", 0, 0);
    set_input_mode(MODE_POINT);
    VEC3 p{};
    if (!prompt_input("\nMESH Edit <E,MC,NC,B,F,U,V,FL,M,S,R,W,P,D,SM,C>: ", p)) return 0;
    int step = GO_ON;
    switch (input_result) {
      case 0: step = transform_marked(record, EDIT_MOVE, &p); break;
      case 1: return 1;
      case 2:
        switch_closure(record, POLY_M_CLOSED, POLY_N_CLOSED,
                       "\nSorry, N and M can't both be closed while smoothing is ON", "\nM Closed",
                       "\nM Opened");
        break;
      case 3:
        switch_closure(record, POLY_N_CLOSED, POLY_M_CLOSED,
                       "\nSorry, M and N can't both be closed while smoothing is ON", "\nN Closed",
                       "\nN Opened");
        break;
      case 4: switch_bezier(record); break;
      case 5: switch_frame(record); break;
      case 6: step = ask_patch_size(record, false); break;
      case 7: step = ask_patch_size(record, true); break;
      case 8: case 9: case 10: case 11: case 12: case 13: case 14:
        step = point_action(record, ACT_MOVE + (input_result - 8));
        break;
      case 15: step = ask_flatness(record); break;
      case 16: coons_rebuild(record); break;
      default: break;
    }
    if (step == END_CANCEL) return 0;
  }
}

int edit_primpoly(POLY_RECORD& record) {
  show_side_menu_page(SIDE_PAGE_PRIMPOLY);
  point_select_adding = 1;
  selected_point_count = 0;
  for (;;) {
    set_input_choices("E,M,S,R,W,P,D,SM", 0, 0);
    set_input_mode(MODE_POINT);
    VEC3 p{};
    if (!prompt_input("\nPRIMPOLY Edit <E,M,S,R,W,P,D,SM>: ", p)) return 0;
    int step = GO_ON;
    if (input_result == 0)
      step = transform_marked(record, EDIT_MOVE, &p);
    else if (input_result == 1)
      return 1;
    else if (input_result >= 2 && input_result <= 8)
      step = point_action(record, ACT_MOVE + (input_result - 2));
    if (step == END_CANCEL) return 0;
  }
}
