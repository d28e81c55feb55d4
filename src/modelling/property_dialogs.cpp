// GENERAL.DLG and TRANS.DLG: one object's node properties and a primitive's
// transform.
#include "modelling/property_dialogs.h"
#include "modelling/modelling_hooks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/layers.h"
#include "model/primitive.h"
#include "modelling/primitive_commands.h"
#include "shell/dialog.h"
#include "shell/prompts.h"
#include "shell/settings_dialogs.h"
#include "core/message.h"
#include "core/vector.h"

namespace {

// Copies at most size - 1 characters of a field that need not be
// terminated, and terminates.
void copy_name(char* out, size_t size, const char* in, size_t in_size) {
  size_t n = 0;
  while (n + 1 < size && n < in_size && in[n] != '\0') {
    out[n] = in[n];
    ++n;
  }
  out[n] = '\0';
}

// A typed position or scale component: as typed, within the distance bound
// the creation commands use.
double bounded(double v) {
  if (std::isnan(v)) return 0.0;
  if (v > PRIMITIVE_MAX_DISTANCE) return PRIMITIVE_MAX_DISTANCE;
  if (v < -PRIMITIVE_MAX_DISTANCE) return -PRIMITIVE_MAX_DISTANCE;
  return v;
}

double& component(VEC3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

}  // namespace

int edit_general_dialog(OBJ_NODE* node, int& segments, int layer) {
  if (!node) return 0;
  char texture[sizeof node->texture];
  copy_name(texture, sizeof texture, node->texture, sizeof node->texture);
  int flags = static_cast<unsigned char>(node->flags);
  int count = segments;
  DIALOG d;
  if (load_support_dialog(d, "GENERAL.DLG") != 0) return 0;
  char layer_name[sizeof layer_table[0].name + 1] = "";
  if (layer >= 0 && layer < layer_count && layer_table)
    copy_name(layer_name, sizeof layer_name, layer_table[layer].name, sizeof layer_table[0].name);
  set_dialog_check(d, 2, (flags & OBJ_NO_SHADOW) ? 1 : 0);
  set_dialog_check(d, 6, (flags & OBJ_SMOOTH_TRIANGLE) ? 1 : 0);
  show_dialog_int(d, 3, count);
  set_dialog_input(d, 4, texture);
  set_dialog_input(d, 5, layer_name);
  DIALOG_RESULT res;
  for (;;) {
    run_dialog(d, res);
    switch (res.value) {
      case 1:
        std::memset(node->texture, 0, sizeof node->texture);
        copy_name(node->texture, sizeof node->texture, texture, sizeof texture);
        node->flags = static_cast<char>(flags);
        segments = count;
        return 1;
      case -1:
        return 0;
      case 2:
        flags ^= OBJ_NO_SHADOW;
        set_dialog_check(d, 2, (flags & OBJ_NO_SHADOW) ? 1 : 0);
        break;
      case 6:
        flags ^= OBJ_SMOOTH_TRIANGLE;
        set_dialog_check(d, 6, (flags & OBJ_SMOOTH_TRIANGLE) ? 1 : 0);
        break;
      case 3:
        if (edit_dialog_input(d, 3) == 1) {
          count = held_count(dialog_segments(dialog_real(d.edit_buffer)), PRIMITIVE_MAX_SEGMENTS, "Segments");
        }
        show_dialog_int(d, 3, count);
        break;
      case 4:
        if (modelling_hooks.choose_texture() == 1)
          copy_name(texture, sizeof texture, current_texture_name, sizeof current_texture_name);
        set_dialog_input(d, 4, texture);
        break;
      default:
        break;
    }
  }
}

int edit_transform_dialog(PRIMITIVE_RECORD& record) {
  const PRIMITIVE_RECORD saved = record;
  DIALOG d;
  if (load_support_dialog(d, "TRANS.DLG") != 0) return 0;
  VEC3* groups[3] = {&record.position, &record.scale, &record.rotation};
  for (int v = 2; v <= 10; ++v) show_dialog_real(d, v, component(*groups[(v - 2) / 3], (v - 2) % 3));
  DIALOG_RESULT res;
  for (;;) {
    run_dialog(d, res);
    const int v = res.value;
    if (v == 1) return 1;
    if (v == -1) {
      record = saved;
      return 0;
    }
    if (v < 2 || v > 10) continue;
    double& f = component(*groups[(v - 2) / 3], (v - 2) % 3);
    if (edit_dialog_input(d, v) == 1) {
      const double typed = dialog_real(d.edit_buffer);
      f = v >= 8 ? normalize_degrees(typed) : bounded(typed);
    }
    show_dialog_real(d, v, f);
  }
}
