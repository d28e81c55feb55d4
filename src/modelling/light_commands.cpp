// The light commands (POINTLIGHT, AREALIGHT, SPOTLIGHT), the light's EDIT
// and the light dialog EDITLGHT.DLG.
#include "modelling/light_commands.h"

#include <cmath>
#include <cstdio>

#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/graphics.h"
#include "shell/dialog.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"

// ---- commands ----------------------------------------------------------------

static int store_new_light(LIGHT_RECORD& r) {
  OBJ_NODE* node = create_light_node(r);
  if (node == nullptr) {
    show_message("Out Of Memory!");
    return 1;
  }
  if (regen_after_create)
    redraw_all_viewports();
  else
    visit_light(*static_cast<LIGHT_RECORD*>(node->record));
  return 1;
}

// Centre point (mode 16); 0 when cancelled.
static int ask_point(const char* prompt, VEC3& out) {
  set_input_mode(INPUT_EMPTY_AS_COMMAND);
  if (prompt_input(prompt, out) == 0) return 0;
  return input_result == 0 ? 1 : 0;
}

static int ask_look_at(const char* prompt, const VEC3& centre, VEC3& out) {
  set_input_mode(INPUT_EMPTY_AS_COMMAND);
  set_rubber_band(centre, "LINE", nullptr);
  if (prompt_input(prompt, out) == 0) return 0;
  return input_result == 0 ? 1 : 0;
}

// A typed number (mode 23: points refused, empty cancels); 0 when cancelled.
static int ask_area_size(const char* prompt, double& out) {
  set_input_mode(23);
  set_input_choices(nullptr, 1, 0);
  if (prompt_input(prompt) == 0) return 0;
  if (input_result != -3) return 0;
  out = dialog_real(input_text);
  return 1;
}

int cmd_pointlight() {
  show_side_menu_page(1027);
  LIGHT_RECORD r;
  init_light_record(r);
  if (!ask_point("\nPOINTLIGHT> Center point: ", r.position)) return 0;
  return store_new_light(r);
}

int cmd_arealight() {
  show_side_menu_page(1027);
  LIGHT_RECORD r;
  init_light_record(r);
  if (!ask_point("\nAREALIGHT> Center point: ", r.position)) return 0;
  if (!ask_look_at("\nAREALIGHT> Look at point: ", r.position, r.point_at)) return 0;
  if (!ask_area_size("\nAREALIGHT> Set Heigth of Area: ", r.area_height)) return 0;
  if (!ask_area_size("\nAREALIGHT> Set Width of Area: ", r.area_width)) return 0;
  r.flags = LIGHT_AREA;
  return store_new_light(r);
}

int cmd_spotlight() {
  show_side_menu_page(1027);
  LIGHT_RECORD r;
  init_light_record(r);
  if (!ask_point("\nSPOTLIGHT> Center point: ", r.position)) return 0;
  if (!ask_look_at("\nSPOTLIGHT> Look at point: ", r.position, r.point_at)) return 0;
  set_input_mode(5);
  set_input_choices(nullptr, 1, 0);
  if (prompt_input("\nSPOTLIGHT> Set Radius <35>: ") == 0) return 0;
  if (input_result == -3)
    r.radius = normalize_degrees(dialog_real(input_text));
  else if (input_result == -1)
    r.radius = 35.0;
  else
    return 0;
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "\nSPOTLIGHT> Set Falloff <%3.4f>: ", r.radius + 5.0);
  set_input_mode(5);
  set_input_choices(nullptr, 1, 0);
  if (prompt_input(prompt) == 0) return 0;
  if (input_result == -3)
    r.falloff = normalize_degrees(static_cast<double>(dialog_whole(input_text)));
  else if (input_result == -1)
    r.falloff = r.radius + 5.0;
  else
    return 0;
  if (r.falloff < r.radius) r.falloff = r.radius;
  r.flags = LIGHT_SPOT;
  return store_new_light(r);
}

int edit_light(LIGHT_RECORD& r) {
  setcolor(screen_settings.VIEWPORT_BKCOLOR);
  visit_light(r);
  run_light_dialog(r);
  setcolor(selected_layer_color);
  if (!deselect_after_edit) set_selected_line_style();
  visit_light(r);
  set_normal_line_style();
  return 1;
}

// ---- EDITLGHT.DLG ------------------------------------------------------------

static void show_light(DIALOG& d, const LIGHT_RECORD& w) {
  set_dialog_check(d, 2, (w.flags & LIGHT_AREA) ? 1 : 0);
  set_dialog_check(d, 3, (w.flags & LIGHT_SPOT) ? 1 : 0);
  set_dialog_check(d, 4, (w.flags & LIGHT_JITTER) ? 1 : 0);
  const double* reals[] = {&w.position.x, &w.position.y, &w.position.z, &w.color.x,    &w.color.y,
                           &w.color.z,    &w.point_at.x, &w.point_at.y, &w.point_at.z, &w.area_height,
                           &w.area_width};
  for (int i = 0; i < 11; ++i) show_dialog_real(d, 5 + i, *reals[i]);
  show_dialog_int(d, 16, w.adaptive);
  show_dialog_int(d, 17, w.area_n1);
  show_dialog_int(d, 18, w.area_n2);
  show_dialog_int(d, 19, w.tightness);
  show_dialog_real(d, 20, w.radius);
  show_dialog_real(d, 21, w.falloff);
}

static void toggle_flag(DIALOG& d, int value, LIGHT_RECORD& w, unsigned char bit) {
  w.flags = static_cast<unsigned char>(w.flags ^ bit);
  set_dialog_check(d, value, (w.flags & bit) ? 1 : 0);
}

int run_light_dialog(LIGHT_RECORD& r) {
  LIGHT_RECORD w = r;
  DIALOG d;
  if (load_support_dialog(d, "EDITLGHT.DLG") != 0) return 0;
  show_light(d, w);
  DIALOG_RESULT res;
  for (;;) {
    run_dialog(d, res);
    int v = res.value;
    if (v == 1) {
      r = w;
      return 1;
    }
    if (v == -1) return 0;
    if (v == 2) toggle_flag(d, v, w, LIGHT_AREA);
    else if (v == 3) toggle_flag(d, v, w, LIGHT_SPOT);
    else if (v == 4) toggle_flag(d, v, w, LIGHT_JITTER);
    else if (v >= 5 && v <= 15) {
      double* reals[] = {&w.position.x, &w.position.y, &w.position.z, &w.color.x,    &w.color.y,
                         &w.color.z,    &w.point_at.x, &w.point_at.y, &w.point_at.z, &w.area_height,
                         &w.area_width};
      double& f = *reals[v - 5];
      if (edit_dialog_input(d, v) == 1) {
        double x = dialog_real(d.edit_buffer);
        f = v >= 14 ? std::fabs(x) : x;
      }
      show_dialog_real(d, v, f);
    } else if (v >= 16 && v <= 19) {
      int32_t* ints[] = {&w.adaptive, &w.area_n1, &w.area_n2, &w.tightness};
      int32_t& f = *ints[v - 16];
      if (edit_dialog_input(d, v) == 1) {
        f = dialog_abs_whole(d.edit_buffer);
        if (v == 19) {
          if (f > 100) f = 100;
          if (f == 0) f = 1;
        }
      }
      show_dialog_int(d, v, f);
    } else if (v == 20) {
      if (edit_dialog_input(d, v) == 1) {
        w.radius = normalize_degrees(dialog_real(d.edit_buffer));
        if (w.falloff < w.radius) {
          w.falloff = w.radius;
          show_dialog_real(d, 21, w.falloff);
        }
      }
      show_dialog_real(d, v, w.radius);
    } else if (v == 21) {
      if (edit_dialog_input(d, v) == 1) {
        w.falloff = normalize_degrees(dialog_real(d.edit_buffer));
        if (w.falloff < w.radius) w.falloff = w.radius;
      }
      show_dialog_real(d, v, w.falloff);
    }
  }
}
