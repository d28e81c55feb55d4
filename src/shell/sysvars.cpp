// The system variable table and its typed getters and setters.
#include "shell/sysvars.h"

#include <cstdio>
#include <cstring>

#include "model/layers.h"
#include "model/workfile.h"
#include "shell/coordinates.h"
#include "shell/input_reader.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "core/tokenizer.h"
#include "shell/viewport.h"

int32_t var_int = 0;
double var_double = 0.0;
char var_text[100] = "";
VEC3 var_vector;
int32_t var_type = 0;

namespace {

enum VarId {
  V_WORLD, V_CAMERA, V_COORDINATES, V_ORTHO, V_BLIPS, V_GRID, V_SNAP, V_CENTER, V_AXIS,
  V_AUTO_SEG, V_SEG_VALUE, V_COORDS_MODE, V_CURRENT_LAYER,
  V_GRIDX, V_GRIDY, V_GRIDZ, V_SNAPX, V_SNAPY, V_SNAPZ,
  V_PITCH, V_HEADING, V_FOV, V_CAM_HEADING, V_CAM_PITCH, V_CAM_TWIST,
  V_CAM, V_TAR, V_UP, V_VIEW, V_ELEVATION, V_AREA, V_MAX_LAYERS,
  V_WORK_FILENAME, V_MAINMENU_NAME, V_SIDEMENU_NAME, V_SUPPORT_DIR, V_WORK_DIR, V_KVX_DIR,
  V_POV_DIR
};

struct VarEntry {
  const char* name;
  VarId id;
  int kind;
  int read_only;
};

const VarEntry var_table[] = {
    {"WORLD", V_WORLD, VAR_INT, 0},
    {"CAMERA", V_CAMERA, VAR_INT, 0},
    {"COORDINATES", V_COORDINATES, VAR_INT, 0},
    {"ORTHO", V_ORTHO, VAR_INT, 0},
    {"BLIPS", V_BLIPS, VAR_INT, 0},
    {"GRID", V_GRID, VAR_INT, 0},
    {"SNAP", V_SNAP, VAR_INT, 0},
    {"CENTER", V_CENTER, VAR_INT, 0},
    {"AXIS", V_AXIS, VAR_INT, 0},
    {"AUTO-SEG", V_AUTO_SEG, VAR_INT, 0},
    {"SEG_VALUE", V_SEG_VALUE, VAR_INT, 0},
    {"COORDS_MODE", V_COORDS_MODE, VAR_INT, 0},
    {"CURRENT_LAYER", V_CURRENT_LAYER, VAR_INT, 0},
    {"GRIDX", V_GRIDX, VAR_DOUBLE, 0},
    {"GRIDY", V_GRIDY, VAR_DOUBLE, 0},
    {"GRIDZ", V_GRIDZ, VAR_DOUBLE, 0},
    {"SNAPX", V_SNAPX, VAR_DOUBLE, 0},
    {"SNAPY", V_SNAPY, VAR_DOUBLE, 0},
    {"SNAPZ", V_SNAPZ, VAR_DOUBLE, 0},
    {"PITCH", V_PITCH, VAR_DOUBLE, 0},
    {"HEADING", V_HEADING, VAR_DOUBLE, 0},
    {"FOV", V_FOV, VAR_DOUBLE, 0},
    {"CAM_HEADING", V_CAM_HEADING, VAR_DOUBLE, 0},
    {"CAM_PITCH", V_CAM_PITCH, VAR_DOUBLE, 0},
    {"CAM_TWIST", V_CAM_TWIST, VAR_DOUBLE, 0},
    {"CAM", V_CAM, VAR_VECTOR, 0},
    {"TAR", V_TAR, VAR_VECTOR, 0},
    {"UP", V_UP, VAR_VECTOR, 0},
    {"VIEW", V_VIEW, VAR_INT, 0},
    {"ELEVATION", V_ELEVATION, VAR_VECTOR, 0},
    {"AREA", V_AREA, VAR_DOUBLE, 0},
    {"MAX_LAYERS", V_MAX_LAYERS, VAR_INT, 1},
    {"WORK_FILENAME", V_WORK_FILENAME, VAR_TEXT, 1},
    {"MAINMENU_NAME", V_MAINMENU_NAME, VAR_TEXT, 1},
    {"SIDEMENU_NAME", V_SIDEMENU_NAME, VAR_TEXT, 1},
    {"SUPPORT_DIR", V_SUPPORT_DIR, VAR_TEXT, 1},
    {"WORK_DIR", V_WORK_DIR, VAR_TEXT, 1},
    {"KVX_DIR", V_KVX_DIR, VAR_TEXT, 1},
    {"POV_DIR", V_POV_DIR, VAR_TEXT, 1},
};

const VarEntry* find_variable(const char* name) {
  if (!name) return nullptr;
  for (const VarEntry& e : var_table)
    if (is_same_name(e.name, name)) return &e;
  return nullptr;
}

// The int storage of an int variable kept as it is (no set action).
int* plain_int(VarId id) {
  Graph_Win& v = current_view;
  switch (id) {
    case V_WORLD: return &v.WORLD;
    case V_CAMERA: return &v.CAMERA;
    case V_COORDINATES: return &v.COORDINATES;
    case V_ORTHO: return &ortho_mode;
    case V_BLIPS: return &blips_mode;
    case V_GRID: return &v.GRID;
    case V_SNAP: return &v.SNAP;
    case V_CENTER: return &v.CENTER;
    case V_AXIS: return &v.AXIS;
    case V_COORDS_MODE: return &coords_mode;
    case V_CURRENT_LAYER: return &current_layer;
    case V_VIEW: return &v.VIEW;
    case V_MAX_LAYERS: return &layer_count;
    case V_AUTO_SEG: return &auto_seg;
    case V_SEG_VALUE: return &seg_value;
    default: return nullptr;
  }
}

double* plain_double(VarId id) {
  Graph_Win& v = current_view;
  switch (id) {
    case V_GRIDX: return &v.GRIDX;
    case V_GRIDY: return &v.GRIDY;
    case V_GRIDZ: return &v.GRIDZ;
    case V_SNAPX: return &v.SNAPX;
    case V_SNAPY: return &v.SNAPY;
    case V_SNAPZ: return &v.SNAPZ;
    case V_PITCH: return &v.PITCH;
    case V_HEADING: return &v.HEADING;
    case V_FOV: return &v.FOV;
    case V_CAM_HEADING: return &v.CAM_HEADING;
    case V_CAM_PITCH: return &v.CAM_PITCH;
    case V_CAM_TWIST: return &v.CAM_TWIST;
    case V_AREA: return &v.AREA;
    default: return nullptr;
  }
}

VEC3* plain_vector(VarId id) {
  Graph_Win& v = current_view;
  switch (id) {
    case V_CAM: return &v.CAM;
    case V_TAR: return &v.TAR;
    case V_UP: return &v.UP;
    case V_ELEVATION: return &v.ELEVATION;
    default: return nullptr;
  }
}

const char* plain_text(VarId id) {
  switch (id) {
    case V_WORK_FILENAME: return work_name;
    case V_MAINMENU_NAME: return mainmenu_file;
    case V_SIDEMENU_NAME: return sidemenu_file;
    case V_SUPPORT_DIR: return support_dir;
    case V_WORK_DIR: return work_dir;
    case V_KVX_DIR: return program_dir;
    case V_POV_DIR: return pov_dir;
    default: return nullptr;
  }
}

int store_int(VarId id, int value) {
  Graph_Win& v = current_view;
  const int flag = value != 0 ? 1 : 0;
  switch (id) {
    case V_COORDINATES:
      v.COORDINATES = flag;
      for (Graph_Win& slot : viewport_slots) slot.COORDINATES = flag;
      return 1;
    case V_WORLD: case V_CAMERA: case V_ORTHO: case V_BLIPS: case V_GRID: case V_SNAP:
    case V_CENTER: case V_AXIS: case V_AUTO_SEG:
      if (int* p = plain_int(id)) *p = flag;
      return plain_int(id) ? 1 : 0;
    case V_SEG_VALUE:
      if (int* p = plain_int(id)) *p = value < 2 ? 2 : value;
      return plain_int(id) ? 1 : 0;
    case V_COORDS_MODE:
      coords_mode = value <= 0 ? 1 : (value > 3 ? 3 : value);
      return 1;
    case V_CURRENT_LAYER:
      if (value >= layer_count) value = layer_count - 1;
      if (value < 0) value = 0;
      current_layer = value;
      return 1;
    case V_VIEW:
      set_view_type(v, value);
      return 1;
    default:
      return 0;
  }
}

int store_double(VarId id, double value) {
  Graph_Win& v = current_view;
  switch (id) {
    case V_GRIDX: set_grid_x(v, value); return 1;
    case V_GRIDY: set_grid_y(v, value); return 1;
    case V_GRIDZ: set_grid_z(v, value); return 1;
    case V_SNAPX: set_snap_x(v, value); return 1;
    case V_SNAPY: set_snap_y(v, value); return 1;
    case V_SNAPZ: set_snap_z(v, value); return 1;
    case V_PITCH: set_pitch(v, value); return 1;
    case V_HEADING: set_heading(v, value); return 1;
    case V_FOV: set_fov(v, value); return 1;
    case V_CAM_HEADING: set_cam_heading(v, value); return 1;
    case V_CAM_PITCH: set_cam_pitch(v, value); return 1;
    case V_CAM_TWIST: set_cam_twist(v, value); return 1;
    case V_AREA: set_area(v, value); return 1;
    default: return 0;
  }
}

int store_vector(VarId id, const VEC3& value) {
  Graph_Win& v = current_view;
  switch (id) {
    case V_CAM: {
      const VEC3 tar = v.TAR;
      set_camera(v, value, tar);
      return 1;
    }
    case V_TAR: {
      const VEC3 cam = v.CAM;
      set_camera(v, cam, value);
      return 1;
    }
    case V_UP:
      v.UP = value;
      for (Graph_Win& slot : viewport_slots) slot.UP = value;
      {
        const VEC3 cam = v.CAM, tar = v.TAR;
        set_camera(v, cam, tar);
      }
      for (Graph_Win& slot : viewport_slots) {
        const VEC3 cam = slot.CAM, tar = slot.TAR;
        set_camera(slot, cam, tar);
      }
      return 1;
    case V_ELEVATION:
      v.ELEVATION = value;
      viewport_slot(active_viewport).ELEVATION = value;
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int access_variable(const char* name, int get) {
  const VarEntry* e = find_variable(name);
  if (!e) return 0;
  var_type = e->kind;
  if (get) {
    switch (e->kind) {
      case VAR_INT: {
        const int* p = plain_int(e->id);
        if (!p) return 0;
        var_int = *p;
        return 1;
      }
      case VAR_DOUBLE:
        var_double = *plain_double(e->id);
        return 1;
      case VAR_VECTOR:
        var_vector = *plain_vector(e->id);
        return 1;
      case VAR_TEXT:
        std::snprintf(var_text, sizeof var_text, "%s", plain_text(e->id));
        return 1;
    }
    return 0;
  }
  if (e->read_only) return 0;
  switch (e->kind) {
    case VAR_INT: return store_int(e->id, var_int);
    case VAR_DOUBLE: return store_double(e->id, var_double);
    case VAR_VECTOR: return store_vector(e->id, var_vector);
  }
  return 0;
}

int get_var_int(const char* name, int& value) {
  if (!access_variable(name, 1)) return 0;
  if (var_type == VAR_INT) {
    value = var_int;
    return 1;
  }
  if (var_type == VAR_DOUBLE) {
    value = saturate_to_int(var_double);
    return 1;
  }
  return 0;
}

int get_var_double(const char* name, double& value) {
  if (!access_variable(name, 1)) return 0;
  if (var_type == VAR_DOUBLE) {
    value = var_double;
    return 1;
  }
  if (var_type == VAR_INT) {
    value = var_int;
    return 1;
  }
  return 0;
}

int get_var_text(const char* name, char* text) {
  if (!text || !access_variable(name, 1)) return 0;
  char buffer[100];
  switch (var_type) {
    case VAR_TEXT: std::snprintf(buffer, sizeof buffer, "%s", var_text); break;
    case VAR_DOUBLE: std::snprintf(buffer, sizeof buffer, "%3.4f", var_double); break;
    case VAR_INT: std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(var_int)); break;
    case VAR_VECTOR:
      std::snprintf(buffer, sizeof buffer, "%3.4f,%3.4f,%3.4f", var_vector.x, var_vector.y,
                    var_vector.z);
      break;
    default: return 0;
  }
  std::memcpy(text, buffer, std::strlen(buffer) + 1);
  return 1;
}

int get_var_vector(const char* name, VEC3& v) {
  if (!access_variable(name, 1) || var_type != VAR_VECTOR) return 0;
  v = var_vector;
  return 1;
}

static int numeric_kind(const char* name) {
  const VarEntry* e = find_variable(name);
  return e && (e->kind == VAR_INT || e->kind == VAR_DOUBLE);
}

int set_var_int(const char* name, int& value) {
  if (!numeric_kind(name)) return 0;
  var_int = value;
  var_double = value;
  if (!access_variable(name, 0)) return 0;
  return get_var_int(name, value);
}

int set_var_double(const char* name, double& value) {
  if (!numeric_kind(name)) return 0;
  var_double = value;
  var_int = saturate_to_int(value);
  if (!access_variable(name, 0)) return 0;
  return get_var_double(name, value);
}

int set_var_vector(const char* name, VEC3& v) {
  const VarEntry* e = find_variable(name);
  if (!e || e->kind != VAR_VECTOR) return 0;
  var_vector = v;
  if (!access_variable(name, 0)) return 0;
  return get_var_vector(name, v);
}
