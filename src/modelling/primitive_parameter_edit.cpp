// The parameter-editing loops of EDIT for each kind of primitive.
#include "modelling/primitive_parameter_edit.h"
#include "core/text.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "model/poly.h"
#include "model/primitive.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "modelling/primitive_commands.h"
#include "modelling/property_dialogs.h"
#include "platform/graphics.h"
#include "shell/input_reader.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/object_drawing.h"

void erase_primitive(const PRIMITIVE_RECORD& record) {
  setcolor(screen_settings.VIEWPORT_BKCOLOR);
  visit_primitive(record);
}

void redraw_primitive(const PRIMITIVE_RECORD& record) {
  setcolor(selected_layer_color);
  if (!deselect_after_edit) set_selected_line_style();
  visit_primitive(record);
  set_normal_line_style();
}

// ---- the edit loops

namespace {

// What a value question got.
enum { VALUE_CANCEL = 0, VALUE_TYPED = 1, VALUE_NONE = 2 };

// A typed number at `prompt` (already formatted); 0 cancel, 2 empty.
int ask_value(const char* prompt, int mode, double& value) {
  char question[PROMPT_TEXT_MAX + 1];  // the prompt may lie in input_text
  std::strncpy(question, prompt, sizeof question - 1);
  question[sizeof question - 1] = '\0';
  for (;;) {
    set_input_mode(mode);
    set_input_choices(nullptr, 1, 0);
    if (!prompt_input(question)) return VALUE_CANCEL;
    if (input_result == INPUT_VALUE) {
      value = input_double_value();
      if (std::isnan(value)) value = 0.0;
      return VALUE_TYPED;
    }
    if (input_result == INPUT_EMPTY) return VALUE_NONE;
  }
}

// Typed lengths and radii are kept as their absolute values, within the
// distance bound of the creation commands.
double length_value(double typed) {
  const double a = std::fabs(typed);
  return a > PRIMITIVE_MAX_DISTANCE ? PRIMITIVE_MAX_DISTANCE : a;
}

// A switch typed as a number: its absolute value cut to an integer, nonzero
// or not.
int switch_value(double typed) { return std::fabs(typed) >= 1.0 ? 1 : 0; }

// A length field: asked with its current value; erased, set and redrawn.
// 0 when cancelled.
int edit_length(PRIMITIVE_RECORD& r, const char* format, int mode, double& field, const double* at_most = nullptr) {
  double typed = 0.0;
  const int got = ask_value(format_prompt(format, field), mode, typed);
  if (got == VALUE_CANCEL) return 0;
  if (got == VALUE_NONE) return 1;
  erase_primitive(r);
  field = length_value(typed);
  if (at_most && field > *at_most) field = *at_most;
  redraw_primitive(r);
  return 1;
}

// OR: the rotation order switch.
int edit_order(PRIMITIVE_RECORD& r, const char* format) {
  double typed = 0.0;
  const int got = ask_value(format_prompt(format, (r.flags & PRIM_FLAG_ORDER_XYZ) ? 1 : 0), 7, typed);
  if (got == VALUE_CANCEL) return 0;
  if (got == VALUE_NONE) return 1;
  erase_primitive(r);
  if (switch_value(typed))
    r.flags = static_cast<unsigned char>(r.flags | PRIM_FLAG_ORDER_XYZ);
  else
    r.flags = static_cast<unsigned char>(r.flags & ~PRIM_FLAG_ORDER_XYZ);
  redraw_primitive(r);
  return 1;
}

void edit_transform(PRIMITIVE_RECORD& r) {
  erase_primitive(r);
  edit_transform_dialog(r);
  redraw_primitive(r);
}

void edit_general(PRIMITIVE_RECORD& r) {
  erase_primitive(r);
  edit_general_dialog(edited_object, r.segments, selected_layer_index);
  redraw_primitive(r);
}

// The menu question of a loop; the keyword number, 0 when cancelled.
int ask_menu(const char* keywords, const char* prompt) {
  for (;;) {
    set_input_choices(keywords, 0, 0);
    set_input_mode(17);
    if (!prompt_input(prompt)) return 0;
    if (input_result >= 1) return input_result;
  }
}

// The keywords every loop ends with, from position `first`: Transform,
// General, OR, Exit. -1 Exit, 0 cancelled, 1 go on.
int common_keyword(PRIMITIVE_RECORD& r, int k, int first, const char* order_prompt) {
  switch (k - first) {
    case 0: edit_transform(r); return 1;
    case 1: edit_general(r); return 1;
    case 2: return edit_order(r, order_prompt);
    case 3: return -1;
    default: return 1;
  }
}

}  // namespace

int edit_sphere(PRIMITIVE_RECORD& r) {
  show_side_menu_page(1090);
  for (;;) {
    const int k = ask_menu("R,T,G,OR,E", "\nSPHERE Edit <Radius,Transform,General,OR,Exit>: ");
    if (!k) return 0;
    int go = 1;
    if (k == 1)
      go = edit_length(r, "\nSPHERE> Set Radius <%3.4f>: ", 7, r.radius1);
    else
      go = common_keyword(r, k, 2, "\nSHPERE> Order of Rotation? (0=X-Z-Y, 1=X-Y-Z) <%d>: ");
    if (go == -1) return 1;
    if (!go) return 0;
  }
}

int edit_torus(PRIMITIVE_RECORD& r) {
  show_side_menu_page(1091);
  for (;;) {
    const int k = ask_menu("I,O,T,G,OR,E", "\nTORUS Edit <Inner,Outer,Transform,General,OR,Exit>: ");
    if (!k) return 0;
    int go = 1;
    if (k == 1)
      go = edit_length(r, "\nTORUS> Set Inner Radius <%3.4f>: ", 7, r.radius1);
    else if (k == 2)
      go = edit_length(r, "\nTORUS> Set Outer Radius <%3.4f>: ", 7, r.radius2);
    else
      go = common_keyword(r, k, 3, "\nTORUS> Order of Rotation? (0=X-Z-Y, 1=X-Y-Z) <%d>: ");
    if (go == -1) return 1;
    if (!go) return 0;
  }
}

int edit_disc(PRIMITIVE_RECORD& r) {
  show_side_menu_page(1092);
  for (;;) {
    const int k = ask_menu("I,O,T,G,OR,E", "\nDISC Edit <Inner,Outer,Transform,General,OR,Exit>: ");
    if (!k) return 0;
    int go = 1;
    if (k == 1)
      go = edit_length(r, "\nDISC> Set Inner Radius <%3.4f>: ", 5, r.radius1, &r.radius2);
    else if (k == 2)
      go = edit_length(r, "\nDISC> Set Outer Radius <%3.4f>: ", 7, r.radius2);
    else
      go = common_keyword(r, k, 3, "\nDISC> Order of Rotation? (0=X-Z-Y, 1=X-Y-Z) <%d>: ");
    if (go == -1) return 1;
    if (!go) return 0;
  }
}

int edit_cone(PRIMITIVE_RECORD& r) {
  show_side_menu_page(1093);
  for (;;) {
    const int k = ask_menu("R1,R2,L,C,T,G,OR,E",
                           "\nCONE Edit <Radius1,Radius2,Length,Close,Transform,General,OR,Exit>: ");
    if (!k) return 0;
    int go = 1;
    if (k == 1) {
      go = edit_length(r, "\nCONE> Set Radius #1 <%3.4f>: ", 7, r.radius1);
    } else if (k == 2) {
      go = edit_length(r, "\nCONE> Set Radius #2 <%3.4f>: ", 7, r.radius2);
    } else if (k == 3) {
      go = edit_length(r, "\nCONE> Set Length of cone <%3.4f>: ", 7, r.length);
    } else if (k == 4) {
      double typed = 0.0;
      const int got = ask_value(format_prompt("\nCONE> Opened or Closed? (0=Closed, 1=Opened) <%s>: ",
                                              (r.flags & PRIM_FLAG_OPEN) ? "Opened" : "Closed"),
                                7, typed);
      if (got == VALUE_CANCEL) return 0;
      if (got == VALUE_TYPED) {
        erase_primitive(r);
        if (switch_value(typed))
          r.flags = static_cast<unsigned char>(r.flags | PRIM_FLAG_OPEN);
        else
          r.flags = static_cast<unsigned char>(r.flags & ~PRIM_FLAG_OPEN);
        redraw_primitive(r);
      }
    } else {
      go = common_keyword(r, k, 5, "\nCONE> Order of Rotation? (0=X-Z-Y, 1=X-Y-Z) <%d>: ");
    }
    if (go == -1) return 1;
    if (!go) return 0;
  }
}

int edit_cube(PRIMITIVE_RECORD& r) {
  show_side_menu_page(1094);
  for (;;) {
    const int k = ask_menu("X,Y,Z,T,G,OR,E", "\nCUBE Edit <Xlength,Ylength,Zlength,Transform,General,OR,Exit>: ");
    if (!k) return 0;
    int go = 1;
    if (k == 1)
      go = edit_length(r, "\nCUBE> Set X Length <%3.4f>: ", 5, r.size.x);
    else if (k == 2)
      go = edit_length(r, "\nCUBE> Set Y Length <%3.4f>: ", 5, r.size.y);
    else if (k == 3)
      go = edit_length(r, "\nCUBE> Set Z Length <%3.4f>: ", 5, r.size.z);
    else
      go = common_keyword(r, k, 4, "\nCUBE> Order of Rotation? (0=X-Z-Y, 1=X-Y-Z) <%d>: ");
    if (go == -1) return 1;
    if (!go) return 0;
  }
}

// HEIGHTFIELD F: the image file name, cut to 12 characters; not redrawn.
static int edit_heightfield_name(PRIMITIVE_RECORD& r) {
  char name[sizeof r.file_name + 1];
  std::memcpy(name, r.file_name, sizeof r.file_name);
  name[sizeof r.file_name] = '\0';
  for (;;) {
    set_input_mode(1);
    set_input_choices(nullptr, 0, 1);
    if (!prompt_input(format_prompt("\nHEIGHTFIELD> Enter Filename (without DIR!) <%s>: ", name))) return 0;
    if (input_result == INPUT_EMPTY) return 1;
    if (input_result == INPUT_TEXT || input_result == INPUT_VALUE) {
      std::memset(r.file_name, 0, sizeof r.file_name);
      copy_text(r.file_name, 13, input_text);
      return 1;
    }
  }
}

// HEIGHTFIELD FT: 0 GIF, 1 TGA, 2 POT; the typed integer's absolute value,
// above 2 taken as 0; not redrawn.
static int edit_heightfield_type(PRIMITIVE_RECORD& r) {
  for (;;) {
    set_input_mode(5);
    set_input_choices(nullptr, 1, 0);
    if (!prompt_input(format_prompt("\nHEIGHTFIELD> Enter FileType (0=GIF,1=TGA,2=POT) <%d>: ", r.image_type)))
      return 0;
    if (input_result == INPUT_EMPTY) return 1;
    if (input_result == INPUT_VALUE) {
      int t = input_int_value();
      t = t == INT_MIN ? INT_MAX : (t < 0 ? -t : t);
      r.image_type = t > 2 ? 0 : t;
      return 1;
    }
  }
}

int edit_heightfield(PRIMITIVE_RECORD& r) {
  show_side_menu_page(1095);
  for (;;) {
    const int k = ask_menu("X,Y,Z,F,FT,W,T,G,OR,E",
                           "\nHEIGHTFIELD Edit <X,Y,Z,Filename,FileType,Water_level,Transform,General,OR,Exit>: ");
    if (!k) return 0;
    int go = 1;
    if (k == 1) {
      go = edit_length(r, "\nHEIGHTFIELD> Set X Length <%3.4f>: ", 5, r.scale.x);
    } else if (k == 2) {
      go = edit_length(r, "\nHEIGHTFIELD> Set Y Length <%3.4f>: ", 5, r.scale.y);
    } else if (k == 3) {
      go = edit_length(r, "\nHEIGHTFIELD> Set Z Length <%3.4f>: ", 5, r.scale.z);
    } else if (k == 4) {
      go = edit_heightfield_name(r);
    } else if (k == 5) {
      go = edit_heightfield_type(r);
    } else if (k == 6) {
      double typed = 0.0;
      const int got = ask_value(format_prompt("\nHEIGHTFIELD> Set \"water_level\" (0.0 to 1.0) <%3.4f>: ", r.radius1),
                                5, typed);
      if (got == VALUE_CANCEL) return 0;
      if (got == VALUE_TYPED) {
        r.radius1 = std::fabs(typed);
        if (r.radius1 > 1.0) r.radius1 = 1.0;
      }
    } else {
      go = common_keyword(r, k, 7, "\nHEIGHTFIELD> Order of Rotation? (0=X-Z-Y, 1=X-Y-Z) <%d>: ");
    }
    if (go == -1) return 1;
    if (!go) return 0;
  }
}

int edit_primitive(PRIMITIVE_RECORD& r) {
  switch (r.kind) {
    case PRIM_SPHERE: return edit_sphere(r);
    case PRIM_CONE: return edit_cone(r);
    case PRIM_TORUS: return edit_torus(r);
    case PRIM_DISC: return edit_disc(r);
    case PRIM_CUBE: return edit_cube(r);
    case PRIM_HEIGHTFIELD: return edit_heightfield(r);
    default: return 1;  // a plane has no parameters to edit
  }
}
