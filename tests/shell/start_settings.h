#pragma once
// For whole-program tests that write the work file a run starts from: the
// DOS form of a host path, and the stored settings as a program start gives
// them (other tests in the same program change them).
#include <string>

#include "model/layers.h"
#include "model/workfile.h"
#include "modelling/primitive_commands.h"
#include "shell/coordinates.h"
#include "shell/input_reader.h"
#include "render/render_option_dialogs.h"
#include "shell/startup.h"

// "C:" and the host path with backslashes.
inline std::string dos_form(const std::string& host) {
  std::string p = "C:" + host;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// The 22 stored settings and the render options of a fresh start, and an
// empty scene of one layer.
inline void reset_start_settings() {
  int* const settings[22] = {
      &overwrite_without_asking, &write_scene_before_render, &ortho_mode, &blips_mode,
      &spare_setting_a, &no_erase_confirm, &auto_seg, &seg_value, &spare_setting_b,
      &regen_after_create, &restart_after_render, &shade_type, &shade_diffuse, &shade_spare,
      &coords_mode, &drag_preview, &auto_redraw, &default_no_shadow, &default_smooth_triangle,
      &batch_render, &deselect_after_edit, &shade_edges_edge_color};
  const int initial[22] = {0, 1, 0, 1, 0, 0, 1, 8, 14, 0, 0, 2, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0};
  for (int i = 0; i < 22; ++i) *settings[i] = initial[i];
  set_default_render_options(render_options);
  clear_scene();
  append_layer();
}
