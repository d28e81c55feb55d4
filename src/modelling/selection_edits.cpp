// EXPLODE, ARRAY, MOVE, MIRROR, COPY, SCALE, ROTATE, ASSIGN, the change of
// layer, ERASE and GRAVITY: the dialogue of each; the selection walk and the
// type edit handlers do the work.
#include "modelling/selection_edits.h"
#include "modelling/modelling_hooks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "model/layers.h"
#include "model/poly.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "shell/command_loop.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "core/message.h"
#include "core/vector.h"
#include "shell/viewport.h"
#include "shell/select_objects.h"

// Input modes of the questions.
static constexpr int MODE_YES_NO = 1;        // no point; an empty answer takes the default
static constexpr int MODE_NUMBER = 5;        // a number or empty, no point
static constexpr int MODE_POINT = 16;        // a point; an empty answer repeats the last command
static constexpr int MODE_CHOICE = 17;       // keywords or a number; no point, no empty answer
static constexpr int MODE_SCALE = 20;        // a point or a number; no empty answer
static constexpr int MODE_COUNT = 23;        // a number; no point, no empty answer

static constexpr int SIDE_PAGE_SELECT = 1010;
static constexpr int SIDE_PAGE_SCALE = 1021;
static constexpr int SIDE_PAGE_POINTS = 1027;
static constexpr int SIDE_PAGE_ARRAY = 1510;
static constexpr int SIDE_PAGE_ASSIGN = 1511;


// Something selected, asked for when nothing is. 0 when the selection was
// left with a new command.
static int ensure_selection() {
  if (selected_count != 0) return 1;
  show_side_menu_page(SIDE_PAGE_SELECT);
  return select_objects() != 0;
}

// A typed number as a double; only finite values are answers, so that
// "1e999" cannot put infinities or NaNs into the coordinates.
static bool typed_finite(double& value) {
  const double v = input_double_value();
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

// A yes/no question with keywords "Y,N": 1 for Y, 0 for N, `empty` for an
// empty answer; -1 when a command code arrived.
static int ask_yes_no(const char* prompt, int empty) {
  for (;;) {
    set_input_mode(MODE_YES_NO);
    set_input_choices("Y,N", 0, 0);
    if (!prompt_input(prompt)) return -1;
    if (input_result == 1) return 1;
    if (input_result == 2) return 0;
    if (input_result == -1) return empty;
  }
}

// A formatted question lives in input_text, which the answer overwrites:
// kept here for the questions asked again.
static void copy_prompt(char (&dest)[PROMPT_TEXT_MAX + 1], const char* text) {
  size_t i = 0;
  for (; text[i] && i < PROMPT_TEXT_MAX; ++i) dest[i] = text[i];
  dest[i] = '\0';
}

// A value with its default in the question (already formatted): a typed
// finite number replaces `value`, an empty answer keeps it. 0 when a
// command code arrived.
static int ask_value(const char* formatted, double& value) {
  char question[PROMPT_TEXT_MAX + 1];
  copy_prompt(question, formatted);
  for (;;) {
    set_input_mode(MODE_YES_NO);
    set_input_choices(nullptr, 1, 0);
    if (!prompt_input(question)) return 0;
    if (input_result == -1) return 1;
    if (input_result == -3 && typed_finite(value)) return 1;
  }
}

// The scale loop of SCALE and ARRAY Scale: R, X, Y and Z set the axis mask,
// a typed number f gives B + (f, 0, 0), a point is taken as it is.
static int scale_loop(const char* prompt, const VEC3& base, VEC3& point) {
  for (;;) {
    set_input_mode(MODE_SCALE);
    set_input_choices("R,X,Y,Z", 1, 0);
    set_rubber_band(base, "OBJECT", "SCALE");
    VEC3 p{};
    if (!prompt_input(prompt, p)) return 0;
    switch (input_result) {
      case 0:
        point = p;
        return 1;
      case -3: {
        double f;
        if (!typed_finite(f)) break;
        point = VEC3{base.x + f, base.y, base.z};
        return 1;
      }
      case 1:
        scale_axis_mask = 0;
        show_message("\nX, Y and Z scaling = ON");
        break;
      case 2:
        scale_axis_mask ^= 0x1;
        show_message((scale_axis_mask & 0x1) ? "\nX scaling = OFF" : "\nX scaling = ON");
        break;
      case 3:
        scale_axis_mask ^= 0x2;
        show_message((scale_axis_mask & 0x2) ? "\nY scaling = OFF" : "\nY scaling = ON");
        break;
      case 4:
        scale_axis_mask ^= 0x4;
        show_message((scale_axis_mask & 0x4) ? "\nZ scaling = OFF" : "\nZ scaling = ON");
        break;
      default:
        break;
    }
  }
}

// Base point and second point with the object drag between them, then the
// operation. MOVE, COPY and MIRROR begin alike.
static int two_point_edit(const char* base_prompt, const char* second_prompt, const char* band, VEC3& b,
                          VEC3& p) {
  if (!ensure_selection()) return 0;
  show_side_menu_page(SIDE_PAGE_POINTS);
  if (!ask_for_point(base_prompt, b)) return 0;
  return ask_for_point(second_prompt, p, &b, "OBJECT", band);
}

int cmd_move() {
  VEC3 b{}, p{};
  if (!two_point_edit("\nMOVE> Set Base point: ", "\nMOVE> Set Offset point: ", "MOVE", b, p)) return 0;
  run_edit_operation(b, p, EDIT_MOVE);
  return 1;
}

int cmd_copy() {
  VEC3 b{}, p{};
  if (!two_point_edit("\nCOPY> Set Base point: ", "\nCOPY> Set Copy point: ", "MOVE", b, p)) return 0;
  run_edit_operation(b, p, EDIT_COPY);
  return 1;
}

int cmd_mirror() {
  VEC3 b{}, p{};
  if (!two_point_edit("\nMIRROR> Set Base point: ", "\nMIRROR> Set Mirror point: ", "MIRROR", b, p)) return 0;
  const int erase = ask_yes_no("\nMIRROR> Erase Original objects <Yes,No>? <N>:", 0);
  if (erase < 0) return 0;
  mirror_erase_originals = erase;
  run_edit_operation(b, p, EDIT_MIRROR);
  return 1;
}

int cmd_scale() {
  if (!ensure_selection()) return 0;
  show_side_menu_page(SIDE_PAGE_POINTS);
  VEC3 b{}, p{};
  if (!ask_for_point("\nSCALE> Set Base point: ", b)) return 0;
  show_side_menu_page(SIDE_PAGE_SCALE);
  scale_axis_mask = 0;
  if (!scale_loop("\nSCALE> Set Scale <Reset,Xstatus,Ystatus,Zstatus>: ", b, p)) return 0;
  run_edit_operation(b, p, EDIT_SCALE);
  return 1;
}

int cmd_rotate() {
  if (!ensure_selection()) return 0;
  show_side_menu_page(SIDE_PAGE_POINTS);
  VEC3 b{}, p{};
  if (!ask_for_point("\nROTATE> Set Base point: ", b)) return 0;
  for (;;) {
    set_input_mode(MODE_POINT);
    set_input_choices(nullptr, 1, 0);
    set_rubber_band(b, "OBJECT", "ZROT");
    VEC3 q{};
    if (!prompt_input("\nROTATE> Set Angle: ", q)) return 0;
    if (input_result == 0) {
      p = q;
      break;
    }
    double a;
    if (input_result == -3 && typed_finite(a)) {
      // B plus the view's right axis, turned by the angle: the angle is
      // counted from the screen's right, counter-clockwise, as a picked
      // point's is.
      p = view_plane_point(view_plane_axes(current_view), 1.0, 0.0, 0.0, b);
      rotate_in_view_plane(b, p, convert_deg_to_rad(normalize_degrees(a)));
      break;
    }
  }
  run_edit_operation(b, p, EDIT_ZROT);
  return 1;
}

int cmd_gravity() {
  if (!ensure_selection()) return 0;
  if (!ask_value(format_prompt("\nSet Gravity value <%3.4f> (+/- = Attract/Repell): ", gravity_value),
                 gravity_value))
    return 0;
  if (!ask_value(format_prompt("\nSet Power value <%3.4f>: ", gravity_power), gravity_power)) return 0;
  show_side_menu_page(SIDE_PAGE_POINTS);
  for (;;) {
    set_input_mode(MODE_POINT);
    set_input_choices("G,S", 0, 0);
    set_rubber_band(base_point, "OBJECT", "GRAVITY");
    VEC3 p{};
    if (!prompt_input("\nGRAVITY> Set point <Gravity/Scale>: ", p)) return 0;
    if (input_result == 0) {
      run_edit_operation(p, p, EDIT_GRAVITY);
      return 1;
    }
    if (input_result == 1) {
      if (!ask_value(format_prompt("\nGRAVITY> Set Gravity value <%3.4f> (+/- = Attract/Repell): ",
                                   gravity_value),
                     gravity_value))
        return 0;
    } else if (input_result == 2) {
      if (!ask_value(format_prompt("\nGRAVITY> Set Power value <%3.4f>: ", gravity_power), gravity_power))
        return 0;
    }
  }
}

// Vertices of the selected objects of the visible layers (a primitive, a
// light counted as one), for the array budget.
static int64_t selected_vertex_count() {
  int64_t total = 0;
  for (int layer = 0; layer < layer_count; ++layer) {
    const LAYER_RECORD& lr = layer_table[layer];
    if (!(lr.flags & LAYER_ON)) continue;
    for (const OBJ_NODE* n = lr.head; n; n = n->next) {
      if (!n->selected) continue;
      int64_t v = 1;
      if (n->type == OBJ_POLY && n->record) v = static_cast<const POLY_RECORD*>(n->record)->count;
      else if (n->type == OBJ_FACE) v = 4;
      else if (n->type == OBJ_TRIANGLE) v = 3;
      total += v < 1 ? 1 : v;
    }
  }
  return total;
}

int32_t bounded_array_count(int typed) {
  int64_t limit = ARRAY_MAX_COPIES;
  const int64_t per_copy = selected_vertex_count();
  if (per_copy > 0 && ARRAY_VERTEX_BUDGET / per_copy < limit) limit = ARRAY_VERTEX_BUDGET / per_copy;
  if (limit < 1) limit = 1;
  if (typed < 0) return 0;
  return held_count(typed, static_cast<int>(limit), "Number of Copies");
}

int cmd_array() {
  if (!ensure_selection()) return 0;
  show_side_menu_page(SIDE_PAGE_ARRAY);
  for (;;) {
    set_input_mode(MODE_CHOICE);
    set_input_choices("R,P,S", 0, 0);
    if (!prompt_input("\nARRAY> Set Array type <Polar/Rectangular/Scale>: ")) return 0;
    if (input_result >= 1 && input_result <= 3) {
      array_type = input_result - 1;
      break;
    }
  }
  for (;;) {
    set_input_mode(MODE_COUNT);
    set_input_choices(nullptr, 1, 0);
    if (!prompt_input("\nARRAY> Set Number of Copies: ")) return 0;
    if (input_result == -3) {
      array_count = bounded_array_count(input_int_value());
      break;
    }
  }
  show_side_menu_page(SIDE_PAGE_POINTS);
  VEC3 b{}, p{};
  if (!ask_for_point("\nARRAY> Set Base point: ", b)) return 0;
  if (array_type == 1) {
    for (;;) {
      set_input_mode(MODE_CHOICE);
      set_input_choices("F,H", 1, 0);
      if (!prompt_input("\nARRAY> Set circle angle <Full/Half>: ")) return 0;
      if (input_result == 1) {
        array_angle = 360.0;
        break;
      }
      if (input_result == 2) {
        array_angle = 180.0;
        break;
      }
      double a;
      if (input_result == -3 && typed_finite(a)) {
        array_angle = a;
        break;
      }
    }
  } else if (array_type == 0) {
    if (!ask_for_point("\nARRAY> Set Offset point: ", p, &b, "OBJECT", "MOVE")) return 0;
  } else {
    show_side_menu_page(SIDE_PAGE_SCALE);
    scale_axis_mask = 0;
    if (!scale_loop("\nARRAY> Set Scale <Reset,Xstatus,Ystatus,Zstatus>: ", b, p)) return 0;
  }
  run_edit_operation(b, p, EDIT_ARRAY);
  return 1;
}

// ASSIGN N and S: the flag's default for the selection and for new objects.
static int assign_flag(const char* format, int& setting, int op) {
  char question[PROMPT_TEXT_MAX + 1];
  copy_prompt(question, format_prompt(format, setting));
  for (;;) {
    set_input_mode(MODE_NUMBER);
    set_input_choices(nullptr, 1, 0);
    if (!prompt_input(question)) return 0;
    if (input_result == -3) {
      setting = input_int_value();
      break;
    }
    if (input_result == -1) break;
  }
  const VEC3 origin{};
  run_edit_operation(origin, origin, op);
  return 1;
}

int cmd_assign() {
  if (!ensure_selection()) return 0;
  show_side_menu_page(SIDE_PAGE_ASSIGN);
  int choice = 0;
  for (;;) {
    set_input_mode(MODE_CHOICE);
    set_input_choices("T,N,S", 0, 0);
    if (!prompt_input("\nASSIGN> Change what properties <Texture/No_shadow/Smooth_triangle>?: ")) return 0;
    if (input_result >= 1 && input_result <= 3) {
      choice = input_result;
      break;
    }
  }
  const VEC3 origin{};
  switch (choice) {
    case 1:
      if (modelling_hooks.choose_texture() == 1) run_edit_operation(origin, origin, EDIT_ASSIGN_TEXTURE);
      return 1;
    case 2:
      return assign_flag("\nASSIGN> Set No_Shadow value for the selected objects (1=ON;0=OFF) <%d>: ",
                         default_no_shadow, EDIT_ASSIGN_NO_SHADOW);
    default:
      return assign_flag(
          "\nASSIGN> Set Smooth_Triangle value for the selected objects (1=ON;0=OFF) <%d>: ",
          default_smooth_triangle, EDIT_ASSIGN_SMOOTH);
  }
}

int cmd_change_layer() {
  if (!ensure_selection()) return 0;
  pending_command = 0;
  const VEC3 origin{};
  run_edit_operation(origin, origin, EDIT_CHANGE_LAYER);
  return 1;
}

int cmd_erase() {
  if (!ensure_selection()) return 0;
  pending_command = 0;
  if (!no_erase_confirm) {
    const int yes = ask_yes_no("\nERASE> Erase Objects <Yes,No>? <Y>:", 1);
    if (yes < 0) return 0;
    if (yes == 0) {
      if (deselect_after_edit) deselect_all();
      return 1;
    }
  }
  show_message("\nErasing...");
  const VEC3 origin{};
  run_edit_operation(origin, origin, EDIT_ERASE);
  return 1;
}

int cmd_explode() {
  if (!ensure_selection()) return 0;
  const int erase = ask_yes_no("\nEXPLODE> Erase orignal Objects <Yes,No>? (Y): ", 1);
  if (erase < 0) return 0;
  explode_erase_originals = erase;
  explode_selection();
  return 1;
}
