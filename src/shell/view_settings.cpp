// AREA, ELEVATION and VPOINT: one view value of the working view set by a
// typed number, run inside any prompt.
#include "shell/view_settings.h"

#include "model/workfile.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/sysvars.h"
#include "shell/viewport.h"

// One question that takes a typed number. 0 when a command code arrived;
// else 1, with have_number telling whether a number was typed.
static int ask_number(const char* question, double& number, int& have_number) {
  set_input_choices(nullptr, 1, 0);
  set_input_mode(INPUT_NO_POINT);
  have_number = 0;
  if (!prompt_input(question)) return 0;
  if (input_result == INPUT_VALUE) {
    number = input_double_value();
    have_number = 1;
  }
  return 1;
}

int cmd_area() {
  double area = current_view.AREA;
  int typed = 0;
  if (!ask_number(format_prompt("\nSet drawing Area <%3.4f>: ", area), area, typed)) return 0;
  if (typed) {
    set_var_double("AREA", area);
    push_zoom_history();
  }
  if (auto_redraw) redraw_viewport();
  return 1;
}

int cmd_elevation() {
  const Graph_Win& v = current_view;
  const VEC3 e = v.ELEVATION;
  double depth = view_dot(e, v.depth_axis);
  int typed = 0;
  if (!ask_number(format_prompt("\nSet Elevation value <%3.4f>: ", depth), depth, typed))
    return 0;
  if (!typed) return 1;
  // The same point in the view plane, moved along W to the new depth.
  VEC3 u, w, p;
  scale_vec3(u, v.right_axis, view_dot(e, v.right_axis));
  scale_vec3(w, v.up_axis, view_dot(e, v.up_axis));
  add_vec3(p, u, w);
  scale_vec3(u, v.depth_axis, depth);
  add_to_vec3(p, u);
  set_var_vector("ELEVATION", p);
  push_zoom_history();
  if (current_view.WORLD && auto_redraw) redraw_viewport();
  return 1;
}

int cmd_vpoint() {
  double value = current_view.PITCH;
  int typed = 0;
  show_side_menu_page(1081);
  if (!ask_number(format_prompt("\nVPOINT>> Set Pitch rotation value <%3.4f>: ", value), value,
                  typed))
    return 0;
  if (typed) set_var_double("PITCH", value);
  value = current_view.HEADING;
  show_side_menu_page(1082);
  if (!ask_number(format_prompt("\nVPOINT>> Set Heading rotation value <%3.4f>: ", value),
                  value, typed))
    return 0;
  if (typed) set_var_double("HEADING", value);
  int world = 1;
  set_var_int("WORLD", world);
  push_zoom_history();
  if (auto_redraw) redraw_viewport();
  return 1;
}
