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
    case CODE_EXIT: result = cmd_exit(); break;
    case CODE_NEW: result = cmd_new(); break;
    case CODE_OPEN: result = cmd_open(); break;
    case CODE_SAVE: result = cmd_save(); break;
    case CODE_SAVEAS: result = cmd_save_as(); break;
    case CODE_MERGE: result = cmd_merge(); break;
    case CODE_IMPDXF: result = cmd_impdxf(); break;
    case CODE_EXPORTPOV: result = cmd_exportpov(); break;
    case CODE_IMPORTRAW: result = cmd_importraw(); break;
    case CODE_EXPORTRAW: result = cmd_exportraw(); break;
    case CODE_EXPORTDXF: result = cmd_exportdxf(); break;
    case CODE_SHELL: result = cmd_shell(); break;
    case CODE_CLEAR: result = cmd_clear(); break;
    case CODE_POLYLINE: result = cmd_polyline(); break;
    case CODE_PCUBE: result = cmd_pcube(); break;
    case CODE_PYRAMID: result = cmd_pyramid(); break;
    case CODE_WEDGE: result = cmd_wedge(); break;
    case CODE_TRIANGLE: result = cmd_triangle(); break;
    case CODE_FACE: result = cmd_face(); break;
    case CODE_MESH: result = cmd_mesh(); break;
    case CODE_BEZIER: result = cmd_bezier(); break;
    case CODE_STAIRCASE: result = cmd_staircase(); break;
    case CODE_SCREWTHREAD: result = cmd_screwthread(); break;
    case CODE_SPRING: result = cmd_spring(); break;
    case CODE_ARC: result = cmd_arc(); break;
    case CODE_CIRCLE: result = cmd_circle(); break;
    case CODE_COONS: result = cmd_coons(); break;
    case CODE_RULSURF: result = cmd_rulsurf(); break;
    case CODE_EXTRUDE: result = cmd_extrude(); break;
    case CODE_REVOLUTION: result = cmd_revolution(); break;
    case CODE_CONE_SWEEP: result = cmd_cone_sweep(); break;
    case CODE_COMPLEX: result = cmd_complex(); break;
    case CODE_SPHERE: result = cmd_sphere(); break;
    case CODE_TORUS: result = cmd_torus(); break;
    case CODE_DISC: result = cmd_disc(); break;
    case CODE_CUBE: result = cmd_cube(); break;
    case CODE_CONE: result = cmd_cone(); break;
    case CODE_CYLINDER: result = cmd_cylinder(); break;
    case CODE_HEIGHTFIELD: result = cmd_heightfield(); break;
    case CODE_PLANE: result = cmd_plane(); break;
    case CODE_SPOTLIGHT: result = cmd_spotlight(); break;
    case CODE_POINTLIGHT: result = cmd_pointlight(); break;
    case CODE_AREALIGHT: result = cmd_arealight(); break;
    case CODE_CAMERA: result = cmd_camera(); break;
    case CODE_ERASE: result = cmd_erase(); break;
    case CODE_EDIT: result = cmd_edit(); break;
    case CODE_MOVE: result = cmd_move(); break;
    case CODE_COPY: result = cmd_copy(); break;
    case CODE_ROTATE: result = cmd_rotate(); break;
    case CODE_SCALE: result = cmd_scale(); break;
    case CODE_CHANGE: result = cmd_change_layer(); break;
    case CODE_ASSIGN: result = cmd_assign(); break;
    case CODE_GRAVITY: result = cmd_gravity(); break;
    case CODE_ARRAY: result = cmd_array(); break;
    case CODE_EXPLODE: result = cmd_explode(); break;
    case CODE_PARRAY: result = cmd_parray(); break;
    case CODE_TRANS: result = cmd_trans(); break;
    case CODE_GENERAL: result = cmd_general(); break;
    case CODE_JOIN: result = cmd_join(); break;
    case CODE_THICKEN: result = cmd_thicken(); break;
    case CODE_MIRROR: result = cmd_mirror(); break;
    case CODE_VIEWPORT: result = cmd_viewport(); break;
    case CODE_LAYERS: pending_command = 0; cmd_layers(); break;
    case CODE_VARIABLE: result = cmd_variable(); break;
    case CODE_TEXTURE: result = cmd_texture(); break;
    case CODE_CAMERADLG: result = cmd_camera_dialog(); break;
    case CODE_RENDER: result = cmd_render(); break;
    case CODE_OPTIONS: result = cmd_options(); break;
    case CODE_DIRS: result = cmd_dirs(); break;
    case CODE_FOG: result = cmd_fog(); break;
    case CODE_SHADE: result = cmd_shade(); break;
    case CODE_CML: result = cmd_cml(); break;
    case CODE_DESELECT: deselect_all(); pending_command = 0; break;
    case CODE_SELLAYER: cmd_select_object(1, 0); break;
    case CODE_UNSELLAYER: cmd_select_object(1, 1); break;
    case CODE_SELECT: cmd_select_object(0, 0); break;
    case CODE_UNSELECT: cmd_select_object(0, 1); break;
    case CODE_SELWINDOW: cmd_select_window(0, 0); break;
    case CODE_UNSELWINDOW: cmd_select_window(0, 1); break;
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

    if (code == CODE_EXIT && result != 0) return 1;
    if (code == CODE_NEW && result != 0) {
      reload_after_loop = 1;
      return 1;
    }
    if (code == CODE_RENDER) {
      if (result == 1) {
        render_restart = 1;
        if (batch_render) batch_render_note = render_batch_hint();
        if (!batch_render) reload_after_loop = 1;
        return 1;
      }
      if (result == 2) continue;
    }
    if (code == CODE_LAYERS) {
      if (layer_colors_changed && auto_redraw) redraw_all_viewports();
      continue;
    }
    if (result == 0) {
      if (deselect_after_edit) deselect_all();
      show_message("*cancel* ");
    }
  }
}
