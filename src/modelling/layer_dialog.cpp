// LAYERS.DLG: five rows of the layer table at a time, each with its current
// mark, name, on/off check, CSG mode, colour and texture.
#include "modelling/layer_dialog.h"

#include <cstdio>
#include <cstdlib>

#include "model/layers.h"
#include "modelling/modelling_hooks.h"
#include "model/visitors.h"
#include "shell/dialog.h"
#include "shell/startup.h"

void fill_layer_rows(int top, DIALOG& dialog) {
  char text[16];
  for (int r = 0; r < 5; ++r) {
    int i = top + r;
    if (i >= 0 && i < layer_count) {
      const LAYER_RECORD& layer = layer_table[i];
      set_dialog_check(dialog, 15 + r, i == current_layer);
      set_dialog_input(dialog, 20 + r, layer.name);
      set_dialog_check(dialog, 25 + r, (layer.flags & LAYER_ON) != 0);
      set_dialog_input(dialog, 30 + r, layer_csg_word(layer.flags));
      std::snprintf(text, sizeof text, "%d", static_cast<int>(layer.color));
      set_dialog_input(dialog, 35 + r, text);
      set_dialog_input(dialog, 40 + r, layer.texture);
    } else {
      set_dialog_check(dialog, 15 + r, 0);
      set_dialog_input(dialog, 20 + r, "");
      set_dialog_check(dialog, 25 + r, 0);
      set_dialog_input(dialog, 30 + r, "");
      set_dialog_input(dialog, 35 + r, "");
      set_dialog_input(dialog, 40 + r, "");
    }
  }
}

int cmd_layers() {
  DIALOG dialog;
  if (load_support_dialog(dialog, "LAYERS.DLG") != 0) return 0;
  layer_colors_changed = 0;
  int top = 0;
  fill_layer_rows(top, dialog);
  status_layer_color = -1;
  DIALOG_RESULT result;
  for (;;) {
    run_dialog(dialog, result);
    int value = result.value;
    if (value == 1 || value == -1) break;
    switch (value) {
      case 2:
        if (delete_layer(current_layer) && current_layer >= layer_count) current_layer -= 1;
        if (top > 0 && top > layer_count - 5) top = layer_count - 5 < 0 ? 0 : layer_count - 5;
        fill_layer_rows(top, dialog);
        continue;
      case 3:
        if (top > 0) {
          top -= 5;
          if (top < 0) top = 0;
          fill_layer_rows(top, dialog);
        }
        continue;
      case 4:
        if (top > 0) {
          top -= 1;
          fill_layer_rows(top, dialog);
        }
        continue;
      case 5:
        if (top < layer_count - 5) {
          top += 5;
          if (top > layer_count - 5) top = layer_count - 5;
          fill_layer_rows(top, dialog);
        }
        continue;
      case 6:
        if (top < layer_count - 5) {
          top += 1;
          fill_layer_rows(top, dialog);
        }
        continue;
      case 7:
        if (edit_dialog_input(dialog, 7)) {
          char name[40];
          copy_text(name, sizeof name, dialog.edit_buffer);
          if (select_or_create_layer(name) && top < layer_count - 5) top = layer_count - 5;
        }
        set_dialog_input(dialog, 7, "");
        fill_layer_rows(top, dialog);
        status_layer_color = -1;
        continue;
      default:
        break;
    }
    int r, base;
    if (value >= 15 && value < 45) {
      base = (value - 15) / 5 * 5 + 15;
      r = value - base;
    } else {
      continue;
    }
    int i = top + r;
    if (i < 0 || i >= layer_count) continue;  // a row past the last layer
    LAYER_RECORD& layer = layer_table[i];
    char text[16];
    switch (base) {
      case 15:
        for (int k = 0; k < 5; ++k)
          if (get_dialog_check(dialog, 15 + k) > 0) set_dialog_check(dialog, 15 + k, 0);
        current_layer = i;
        set_dialog_check(dialog, value, 1);
        status_layer_color = -1;
        break;
      case 20:
        if (edit_dialog_input(dialog, value)) {
          copy_text(layer.name, sizeof layer.name, dialog.edit_buffer);
          layer_names_changed();
        }
        set_dialog_input(dialog, value, layer.name);
        break;
      case 25:
        layer.flags ^= LAYER_ON;
        if (!(layer.flags & LAYER_ON)) {
          // The walks skip a layer that is off: its objects must not stay
          // counted as selected where no edit or deselect can reach them.
          for (OBJ_NODE* node = layer.head; node; node = node->next) {
            if (node->selected) {
              node->selected = 0;
              selected_count -= 1;
            }
          }
        }
        set_dialog_check(dialog, value, (layer.flags & LAYER_ON) != 0);
        break;
      case 30:
        layer.flags = static_cast<unsigned char>(next_layer_csg_flags(layer.flags));
        set_dialog_input(dialog, value, layer_csg_word(layer.flags));
        break;
      case 35:
        if (edit_dialog_input(dialog, value)) {
          long c = std::atol(dialog.edit_buffer);
          if (c < 0) c = 0;
          if (c > screen_settings.max_colour) c = screen_settings.max_colour;
          layer.color = static_cast<int32_t>(c);
          layer_colors_changed = 1;
          status_layer_color = -1;
        }
        std::snprintf(text, sizeof text, "%d", static_cast<int>(layer.color));
        set_dialog_input(dialog, value, text);
        break;
      case 40:
        if (modelling_hooks.choose_texture() == 1)
          copy_text(layer.texture, sizeof layer.texture, current_texture_name);
        set_dialog_input(dialog, value, layer.texture);
        break;
    }
  }
  return 1;
}
