#pragma once
// For tests that call a modelling command as the command switch calls it,
// answered by a script on the headless screen.
#include <string>
#include <vector>

#include "model/layers.h"
#include "model/poly.h"
#include "model/workfile.h"
#include "shell/command_loop.h"
#include "shell/viewport.h"

namespace command_script {

// Answers, one a line: typed text and Enter; "" Enter alone; "^C" a cancel;
// "click X Y" a click at that pixel.
inline std::string answers(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& a : lines) {
    if (a.rfind("click ", 0) == 0)
      s += a + "\n";
    else if (a.empty())
      s += "key Enter\n";
    else if (a == "^C")
      s += "key Ctrl-C\n";
    else
      s += "type " + a + "\nkey Enter\n";
  }
  return s;
}

// One layer and one view of the given type in every slot, as the current
// view, without blips or a redraw after creation, inside command `code`.
inline void set_up(int code, int view_type) {
  clear_scene();
  append_layer();
  current_view = Graph_Win();
  set_view_type(current_view, view_type);
  set_screen_rect(current_view, 0, 17, 550, 430);
  set_area(current_view, 10.0);
  active_viewport = 1;
  for (Graph_Win& slot : viewport_slots) slot = current_view;
  regen_after_create = 0;
  blips_mode = 0;
  deselect_after_edit = 0;
  active_command = code;
  last_command = code;
}

// The objects of the current layer, oldest first.
inline std::vector<OBJ_NODE*> made() {
  std::vector<OBJ_NODE*> out;
  for (OBJ_NODE* n = layer_table[current_layer].head; n; n = n->next) out.insert(out.begin(), n);
  return out;
}

// The polyline-family records among them.
inline std::vector<POLY_RECORD*> polys() {
  std::vector<POLY_RECORD*> out;
  for (OBJ_NODE* n : made())
    if (n->type == OBJ_POLY) out.push_back(static_cast<POLY_RECORD*>(n->record));
  return out;
}

}  // namespace command_script
