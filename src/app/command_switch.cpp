// "Command: " and the command switch, the one place that knows every
// command of every subsystem.
#include "app/command_switch.h"

#include "modelling/edit_commands.h"
#include "model/layers.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "modelling/bezier_primitives.h"
#include "modelling/face_commands.h"
#include "modelling/polyline_commands.h"
#include "modelling/primitive_commands.h"
#include "modelling/selection_edits.h"
#include "modelling/solid_commands.h"
#include "modelling/spring_command.h"
#include "modelling/coons.h"
#include "modelling/surface_commands.h"
#include "modelling/thicken.h"
#include "render/dxf_import.h"
#include "render/exchange_export.h"
#include "model/light.h"
#include "modelling/light_commands.h"
#include "render/pov_writer.h"
#include "render/raw_import.h"
#include "render/render_launch.h"
#include "render/render_option_dialogs.h"
#include "render/texture_maker.h"
#include "shell/choosers.h"
#include "shell/command_loop.h"
#include "shell/file_commands.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/settings_dialogs.h"
#include "shell/shade.h"
#include "shell/startup.h"
#include "shell/select_objects.h"
#include "modelling/layer_dialog.h"

// The command switch. One case per code; a code without a handler (yet)
// falls to the default, which does what an unknown code does: nothing.
int run_command(int code) {
  int result = 1;
  switch (code) {
    case 101: result = cmd_exit(); break;
    case 102: result = cmd_new(); break;
    case 103: result = cmd_open(); break;
    case 104: result = cmd_save(); break;
    case 105: result = cmd_save_as(); break;
    case 106: result = cmd_merge(); break;
    case 107: result = cmd_impdxf(); break;
    case 108: result = cmd_exportpov(); break;
    case 120: result = cmd_importraw(); break;
    case 121: result = cmd_exportraw(); break;
    case 122: result = cmd_exportdxf(); break;
    case 130: result = cmd_shell(); break;
    case 150: result = cmd_clear(); break;
    case 201: result = cmd_polyline(); break;
    case 202: result = cmd_pcube(); break;
    case 203: result = cmd_pyramid(); break;
    case 204: result = cmd_wedge(); break;
    case 205: result = cmd_triangle(); break;
    case 206: result = cmd_face(); break;
    case 207: result = cmd_mesh(); break;
    case 208: result = cmd_bezier(); break;
    case 209: result = cmd_staircase(); break;
    case 210: result = cmd_screwthread(); break;
    case 211: result = cmd_spring(); break;
    case 212: result = cmd_arc(); break;
    case 213: result = cmd_circle(); break;
    case 214: result = cmd_coons(); break;
    case 215: result = cmd_rulsurf(); break;
    case 216: result = cmd_extrude(); break;
    case 217: result = cmd_revolution(); break;
    case 218: result = cmd_cone_sweep(); break;
    case 219: result = cmd_complex(); break;
    case 220: result = cmd_sphere(); break;
    case 221: result = cmd_torus(); break;
    case 222: result = cmd_disc(); break;
    case 223: result = cmd_cube(); break;
    case 224: result = cmd_cone(); break;
    case 225: result = cmd_cylinder(); break;
    case 226: result = cmd_heightfield(); break;
    case 227: result = cmd_plane(); break;
    case 228: result = cmd_spotlight(); break;
    case 229: result = cmd_pointlight(); break;
    case 230: result = cmd_arealight(); break;
    case 231: result = cmd_camera(); break;
    case 301: result = cmd_erase(); break;
    case 302: result = cmd_edit(); break;
    case 303: result = cmd_move(); break;
    case 304: result = cmd_copy(); break;
    case 305: result = cmd_rotate(); break;
    case 306: result = cmd_scale(); break;
    case 307: result = cmd_change_layer(); break;
    case 308: result = cmd_assign(); break;
    case 309: result = cmd_gravity(); break;
    case 310: result = cmd_array(); break;
    case 311: result = cmd_explode(); break;
    case 312: result = cmd_parray(); break;
    case 313: result = cmd_trans(); break;
    case 314: result = cmd_general(); break;
    case 315: result = cmd_join(); break;
    case 316: result = cmd_thicken(); break;
    case 317: result = cmd_mirror(); break;
    case 420: result = cmd_viewport(); break;
    case 501: pending_command = 0; cmd_layers(); break;
    case 502: result = cmd_variable(); break;
    case 503: result = cmd_texture(); break;
    case 510: result = cmd_camera_dialog(); break;
    case 801: result = cmd_render(); break;
    case 802: result = cmd_options(); break;
    case 803: result = cmd_dirs(); break;
    case 804: result = cmd_fog(); break;
    case 810: result = cmd_shade(); break;
    case 820: result = cmd_cml(); break;
    case 951: deselect_all(); pending_command = 0; break;
    case 952: cmd_select_object(1, 0); break;
    case 953: cmd_select_object(1, 1); break;
    case 954: cmd_select_object(0, 0); break;
    case 955: cmd_select_object(0, 1); break;
    case 956: cmd_select_window(0, 0); break;
    case 957: cmd_select_window(0, 1); break;
    default: pending_command = 0; break;
  }
  return result;
}

int run_command_loop() {
  pending_command = 0;
  for (;;) {
    break_requested = 0;
    active_command = 0;
    active_command = get_command("\nCommand: ");
    const int code = active_command;
    const int result = run_command(code);

    if (code == 101 && result != 0) return 1;
    if (code == 102 && result != 0) {
      reload_after_loop = 1;
      return 1;
    }
    if (code == 801) {
      if (result == 1) {
        render_restart = 1;
        if (batch_render) batch_render_note = render_batch_hint();
        if (!batch_render) reload_after_loop = 1;
        return 1;
      }
      if (result == 2) continue;
    }
    if (code == 501) {
      if (layer_colors_changed && auto_redraw) redraw_all_viewports();
      continue;
    }
    if (result == 0) {
      if (deselect_after_edit) deselect_all();
      show_message("*cancel* ");
    }
  }
}
