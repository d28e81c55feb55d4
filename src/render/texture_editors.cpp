// The part editors of the texture maker: transform, normal, pigment, colour
// map and finish. Each edits a working copy that only OK writes back.
#include "render/texture_editors.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "render/colour_chooser.h"
#include "shell/dialog.h"
#include "core/tokenizer.h"
#include "core/vector.h"

// ---- number rules ----------------------------------------------------------------

// The text as a decimal number; text that is no (finite) number reads as 0.
static double read_decimal(const char* text) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return 0.0;
  return v;
}

float parse_color_component(const char* text) {
  double v = std::fabs(read_decimal(text));
  return v > 1.0 ? 1.0f : static_cast<float>(v);
}

double parse_absolute(const char* text) { return std::fabs(read_decimal(text)); }
double parse_signed(const char* text) { return read_decimal(text); }

int parse_whole(const char* text) {
  int v = atol_int(text);
  return v == INT_MIN ? INT_MAX : std::abs(v);
}

int parse_truncated(const char* text) {
  double v = std::trunc(std::fabs(read_decimal(text)));
  return v >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

int parse_octaves(const char* text) {
  int v = atol_int(text);
  return v < 1 ? 1 : v > 10 ? 10 : v;
}

const char* format_float(double value) {
  static char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%3.4f", value);
  return buffer;
}

namespace {

void show_float(DIALOG& d, int v, double value) { set_dialog_input(d, v, format_float(value)); }

void show_int(DIALOG& d, int v, long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld", value);
  set_dialog_input(d, v, text);
}

void toggle_bit(DIALOG& d, int v, uint8_t& flags, int bit) {
  flags = static_cast<uint8_t>(flags ^ bit);
  set_dialog_check(d, v, (flags & bit) != 0);
}

void toggle_switch(DIALOG& d, int v, uint32_t& switches, uint32_t bit) {
  switches ^= bit;
  set_dialog_check(d, v, (switches & bit) != 0);
}

void toggle_byte(DIALOG& d, int v, int8_t& field) {
  field = field ? 0 : 1;
  set_dialog_check(d, v, field);
}

// Typed input by a rule; the field is always shown again.
void edit_color_input(DIALOG& d, int v, float& field) {
  if (edit_dialog_input(d, v) == 1) field = parse_color_component(d.edit_buffer);
  show_float(d, v, field);
}

void edit_absolute_input(DIALOG& d, int v, float& field) {
  if (edit_dialog_input(d, v) == 1) field = static_cast<float>(parse_absolute(d.edit_buffer));
  show_float(d, v, field);
}

void edit_whole_float_input(DIALOG& d, int v, float& field) {
  if (edit_dialog_input(d, v) == 1) field = static_cast<float>(parse_whole(d.edit_buffer));
  show_float(d, v, field);
}

void edit_whole_input(DIALOG& d, int v, int32_t& field) {
  if (edit_dialog_input(d, v) == 1) field = parse_whole(d.edit_buffer);
  show_int(d, v, field);
}

void edit_octaves_input(DIALOG& d, int v, int32_t& field) {
  if (edit_dialog_input(d, v) == 1) field = parse_octaves(d.edit_buffer);
  show_int(d, v, field);
}

void edit_name_input(DIALOG& d, int v, char (&field)[TEX_FILE_NAME]) {
  if (edit_dialog_input(d, v) == 1) std::snprintf(field, sizeof field, "%.12s", d.edit_buffer);
  set_dialog_input(d, v, field);
}

const char* image_type_word(int type) {
  static const char* const words[3] = {"gif", "tga", "iff"};
  return type >= 0 && type <= 2 ? words[type] : "dump";
}

// Clicked inputs: each click steps the field.
void step_image_type(DIALOG& d, int v, int8_t& type) {
  type = static_cast<int8_t>(type >= 0 && type < 3 ? type + 1 : 0);
  set_dialog_input(d, v, image_type_word(type));
}

void step_map_type(DIALOG& d, int v, int8_t& type) {
  type = static_cast<int8_t>(type >= 0 && type < 5 ? type + 1 : 0);
  show_int(d, v, type);
}

void step_interpolate(DIALOG& d, int v, int8_t& interpolate) {
  interpolate = static_cast<int8_t>(interpolate == 2 ? 4 : 2);
  show_int(d, v, interpolate);
}

void show_color_inputs(DIALOG& d, int first, const RGBF_COLOR& c) {
  show_float(d, first, c.red);
  show_float(d, first + 1, c.green);
  show_float(d, first + 2, c.blue);
  show_float(d, first + 3, c.filter);
}

float& color_component(RGBF_COLOR& c, int i) {
  switch (i) {
    case 0: return c.red;
    case 1: return c.green;
    case 2: return c.blue;
    default: return c.filter;
  }
}

void show_vector_inputs(DIALOG& d, int first, const VEC3& v) {
  show_float(d, first, v.x);
  show_float(d, first + 1, v.y);
  show_float(d, first + 2, v.z);
}

double& vector_component(VEC3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// The frame every part editor runs: a dialog from the heap, the working
// copy loaded and shown, each value handled until OK (the copy goes back)
// or a cancel. No memory for the dialog: 0 without a message.
template <typename PART, typename LOAD, typename HANDLE>
int run_part_editor(PART& part, PART& work, LOAD load, HANDLE handle) {
  DIALOG* d = new (std::nothrow) DIALOG;
  if (d == nullptr) return 0;
  work = part;
  int result = 0;
  if (load(*d, work)) {
    DIALOG_RESULT r;
    for (;;) {
      run_dialog(*d, r);
      if (r.value == 1) {
        part = work;
        result = 1;
        break;
      }
      if (r.value == -1) break;
      handle(*d, r.value);
    }
  }
  delete d;
  return result;
}

}  // namespace

// ---- TRANS.DLG ---------------------------------------------------------------------

int load_transform_dialog(DIALOG& d, const TEX_TRANSFORM& t) {
  if (load_support_dialog(d, "TRANS.DLG") != 0) return 0;
  show_vector_inputs(d, 2, t.translate);
  show_vector_inputs(d, 5, t.scale);
  show_vector_inputs(d, 8, t.rotate);
  return 1;
}

int edit_tex_transform(TEX_TRANSFORM& transform) {
  static TEX_TRANSFORM work;
  return run_part_editor(transform, work, load_transform_dialog, [](DIALOG& d, int v) {
    if (v < 2 || v > 10) return;
    VEC3& vec = v <= 4 ? work.translate : v <= 7 ? work.scale : work.rotate;
    double& c = vector_component(vec, (v - 2) % 3);
    if (edit_dialog_input(d, v) == 1) {
      c = parse_signed(d.edit_buffer);
      if (v >= 8) c = normalize_degrees(c);
    }
    show_float(d, v, c);
  });
}

// ---- NORMAL.DLG --------------------------------------------------------------------

void show_normal_kind(DIALOG& d, int kind) {
  for (int k = 1; k <= 6; ++k) set_dialog_check(d, k + 2, kind == k);
  set_dialog_check(d, 31, kind == 0);
}

int load_normal_dialog(DIALOG& d, const TEX_NORMAL& n) {
  if (load_support_dialog(d, "NORMAL.DLG") != 0) return 0;
  show_normal_kind(d, n.kind);
  show_float(d, 9, n.ripples);
  show_float(d, 10, n.waves);
  show_float(d, 11, n.bumps);
  show_float(d, 12, n.dents);
  show_float(d, 13, n.wrinkles);
  set_dialog_check(d, 14, (n.flags & TEX_FLAG_FREQUENCY) != 0);
  set_dialog_check(d, 15, (n.flags & TEX_FLAG_PHASE) != 0);
  set_dialog_check(d, 16, (n.flags & TEX_FLAG_TURBULENCE) != 0);
  show_int(d, 17, n.frequency);
  show_float(d, 18, n.phase);
  show_float(d, 19, n.turbulence);
  show_int(d, 20, n.octaves);
  show_float(d, 21, n.omega);
  show_float(d, 22, n.lambda);
  set_dialog_check(d, 23, n.once);
  set_dialog_input(d, 24, n.use_index ? "use_index" : "use_color");
  set_dialog_check(d, 25, n.interpolate_on);
  set_dialog_input(d, 26, n.bump_file);
  show_int(d, 27, n.map_type);
  set_dialog_input(d, 28, image_type_word(n.image_type));
  show_float(d, 29, n.bump_size);
  show_int(d, 30, n.interpolate);
  return 1;
}

int edit_tex_normal(TEX_NORMAL& normal) {
  static TEX_NORMAL work;
  return run_part_editor(normal, work, load_normal_dialog, [&](DIALOG& d, int v) {
    switch (v) {
      case 2: edit_tex_transform(work.transform); break;
      case 3: case 4: case 5: case 6: case 7: case 8:
        work.kind = static_cast<int8_t>(v - 2);
        show_normal_kind(d, work.kind);
        break;
      case 31:
        work.kind = 0;
        show_normal_kind(d, 0);
        break;
      case 9: edit_absolute_input(d, v, work.ripples); break;
      case 10: edit_absolute_input(d, v, work.waves); break;
      case 11: edit_absolute_input(d, v, work.bumps); break;
      case 12: edit_color_input(d, v, work.dents); break;
      case 13: edit_absolute_input(d, v, work.wrinkles); break;
      case 14: toggle_bit(d, v, work.flags, TEX_FLAG_FREQUENCY); break;
      case 15: toggle_bit(d, v, work.flags, TEX_FLAG_PHASE); break;
      case 16: toggle_bit(d, v, work.flags, TEX_FLAG_TURBULENCE); break;
      case 17: edit_whole_input(d, v, work.frequency); break;
      case 18: edit_color_input(d, v, work.phase); break;
      case 19: edit_absolute_input(d, v, work.turbulence); break;
      case 20: edit_octaves_input(d, v, work.octaves); break;
      case 21: edit_absolute_input(d, v, work.omega); break;
      case 22: edit_whole_float_input(d, v, work.lambda); break;
      case 23: toggle_byte(d, v, work.once); break;
      case 24:
        work.use_index = work.use_index ? 0 : 1;
        set_dialog_input(d, v, work.use_index ? "use_index" : "use_color");
        break;
      case 25: toggle_byte(d, v, work.interpolate_on); break;
      case 26: edit_name_input(d, v, work.bump_file); break;
      case 27: step_map_type(d, v, work.map_type); break;
      case 28: step_image_type(d, v, work.image_type); break;
      case 29:
        if (edit_dialog_input(d, v) == 1) {
          work.bump_size = static_cast<float>(parse_signed(d.edit_buffer));
          if (work.bump_size == 0.0f) work.bump_size = 0.5f;
        }
        show_float(d, v, work.bump_size);
        break;
      case 30: step_interpolate(d, v, work.interpolate); break;
      default:
        break;
    }
  });
}

// ---- PIGMENT.DLG -------------------------------------------------------------------

void show_pigment_kind(DIALOG& d, int kind) {
  set_dialog_check(d, 7, kind == 0);
  set_dialog_check(d, 8, kind == 1);
  set_dialog_check(d, 9, kind == 2);
  set_dialog_check(d, 22, kind == 4);
}

int load_pigment_dialog(DIALOG& d, const TEX_PIGMENT& p) {
  if (load_support_dialog(d, "PIGMENT.DLG") != 0) return 0;
  show_pigment_kind(d, p.kind);
  for (int i = 0; i < 3; ++i) show_color_inputs(d, 10 + 4 * i, p.colors[i]);
  set_dialog_input(d, 23, p.image_file);
  set_dialog_input(d, 24, image_type_word(p.image_type));
  show_int(d, 25, p.map_type);
  set_dialog_check(d, 26, p.once);
  set_dialog_check(d, 27, p.interpolate_on);
  show_int(d, 28, p.interpolate);
  set_dialog_check(d, 29, (p.flags & TEX_FLAG_TURBULENCE) != 0);
  show_float(d, 30, p.turbulence);
  show_int(d, 31, p.octaves);
  show_float(d, 32, p.omega);
  show_float(d, 33, p.lambda);
  return 1;
}

int edit_tex_pigment(TEX_PIGMENT& pigment) {
  static TEX_PIGMENT work;
  return run_part_editor(pigment, work, load_pigment_dialog, [&](DIALOG& d, int v) {
    switch (v) {
      case 2: edit_tex_transform(work.transform); break;
      case 3:
        edit_color_map(work);
        show_pigment_kind(d, work.kind);
        break;
      case 4: case 5: case 6:
        choose_color(work.colors[v - 4]);
        show_color_inputs(d, 10 + 4 * (v - 4), work.colors[v - 4]);
        break;
      case 7: case 8: case 9:
        work.kind = static_cast<int8_t>(v - 7);
        show_pigment_kind(d, work.kind);
        break;
      case 22:
        work.kind = 4;
        show_pigment_kind(d, 4);
        break;
      case 10: case 11: case 12: case 13: case 14: case 15:
      case 16: case 17: case 18: case 19: case 20: case 21:
        edit_color_input(d, v, color_component(work.colors[(v - 10) / 4], (v - 10) % 4));
        break;
      case 23: edit_name_input(d, v, work.image_file); break;
      case 24: step_image_type(d, v, work.image_type); break;
      case 25: step_map_type(d, v, work.map_type); break;
      case 26: toggle_byte(d, v, work.once); break;
      case 27: toggle_byte(d, v, work.interpolate_on); break;
      case 28: step_interpolate(d, v, work.interpolate); break;
      case 29: toggle_bit(d, v, work.flags, TEX_FLAG_TURBULENCE); break;
      case 30: edit_absolute_input(d, v, work.turbulence); break;
      case 31: edit_octaves_input(d, v, work.octaves); break;
      case 32: edit_absolute_input(d, v, work.omega); break;
      case 33: edit_whole_float_input(d, v, work.lambda); break;
      default:
        break;
    }
  });
}

// ---- COLORMAP.DLG ------------------------------------------------------------------

void show_pattern_kind(DIALOG& d, int pattern) {
  for (int p = 1; p <= 11; ++p) set_dialog_check(d, p + 13, pattern == p);
}

void show_color_map_entry(DIALOG& d, const TEX_PIGMENT& p, int n) {
  show_int(d, 4, n + 1);
  show_float(d, 5, p.map_positions[n]);
  show_color_inputs(d, 6, p.map_colors[n]);
  set_dialog_check(d, 10, p.map_used[n] != 0);
}

static const char* axis_word(int axis) { return axis == 0 ? "X" : axis == 1 ? "Y" : "Z"; }

int load_color_map_dialog(DIALOG& d, const TEX_PIGMENT& p) {
  if (load_support_dialog(d, "COLORMAP.DLG") != 0) return 0;
  show_color_map_entry(d, p, 0);
  set_dialog_check(d, 11, p.kind == 3);
  set_dialog_check(d, 12, (p.flags & TEX_FLAG_PHASE) != 0);
  set_dialog_check(d, 13, (p.flags & TEX_FLAG_FREQUENCY) != 0);
  show_pattern_kind(d, p.pattern);
  show_float(d, 25, p.phase);
  show_float(d, 26, p.frequency);
  show_int(d, 27, p.mandel_iterations);
  set_dialog_input(d, 28, axis_word(p.gradient_axis));
  show_float(d, 29, p.agate_turbulence);
  return 1;
}

int edit_color_map(TEX_PIGMENT& pigment) {
  static TEX_PIGMENT work;
  int n = 0;
  return run_part_editor(pigment, work, load_color_map_dialog, [&](DIALOG& d, int v) {
    switch (v) {
      case 2:
        if (n < TEX_MAP_ENTRIES - 1) show_color_map_entry(d, work, ++n);
        break;
      case 3:
        if (n > 0) show_color_map_entry(d, work, --n);
        break;
      case 4:
        if (edit_dialog_input(d, v) == 1) {
          long k = static_cast<long>(parse_whole(d.edit_buffer)) - 1;
          n = static_cast<int>(k < 0 ? 0 : k > TEX_MAP_ENTRIES - 1 ? TEX_MAP_ENTRIES - 1 : k);
        }
        show_color_map_entry(d, work, n);
        break;
      case 5: edit_color_input(d, v, work.map_positions[n]); break;
      case 6: case 7: case 8: case 9:
        edit_color_input(d, v, color_component(work.map_colors[n], v - 6));
        break;
      case 10:
        // Entries 1 and 2 are always part of the map.
        if (n >= 2) toggle_byte(d, v, work.map_used[n]);
        break;
      case 11:
        work.kind = 3;
        set_dialog_check(d, v, 1);
        break;
      case 12: toggle_bit(d, v, work.flags, TEX_FLAG_PHASE); break;
      case 13: toggle_bit(d, v, work.flags, TEX_FLAG_FREQUENCY); break;
      case 14: case 15: case 16: case 17: case 18: case 19:
      case 20: case 21: case 22: case 23: case 24:
        work.pattern = v - 13;
        show_pattern_kind(d, work.pattern);
        break;
      case 25: edit_color_input(d, v, work.phase); break;
      case 26:
        if (edit_dialog_input(d, v) == 1) work.frequency = parse_truncated(d.edit_buffer);
        show_float(d, v, work.frequency);
        break;
      case 27: edit_whole_input(d, v, work.mandel_iterations); break;
      case 28:
        work.gradient_axis = static_cast<int8_t>(work.gradient_axis >= 0 && work.gradient_axis < 2 ? work.gradient_axis + 1 : 0);
        set_dialog_input(d, v, axis_word(work.gradient_axis));
        break;
      case 29: edit_absolute_input(d, v, work.agate_turbulence); break;
      case 30:
        choose_color(work.map_colors[n]);
        show_color_inputs(d, 6, work.map_colors[n]);
        break;
      default:
        break;
    }
  });
}

// ---- FINISH.DLG --------------------------------------------------------------------

// Checks 2 to 10 in the order of the inputs, not of the bits.
static const uint32_t finish_check_bits[9] = {FINISH_DIFFUSE,    FINISH_BRILLIANCE, FINISH_CRAND,
                                              FINISH_AMBIENT,    FINISH_REFLECTION, FINISH_REFRACTION,
                                              FINISH_SPECULAR,   FINISH_PHONG,      FINISH_METALLIC};

static float* finish_field(TEX_FINISH& f, int v) {
  float* fields[11] = {&f.diffuse,    &f.brilliance, &f.crand,     &f.ambient, &f.reflection, &f.refraction,
                       &f.refraction_value_2, &f.specular, &f.roughness, &f.phong, &f.phong_size};
  return fields[v - 11];
}

static int load_finish_dialog(DIALOG& d, const TEX_FINISH& f) {
  if (load_support_dialog(d, "FINISH.DLG") != 0) return 0;
  for (int i = 0; i < 9; ++i) set_dialog_check(d, 2 + i, (f.switches & finish_check_bits[i]) != 0);
  TEX_FINISH shown = f;
  for (int v = 11; v <= 21; ++v) show_float(d, v, *finish_field(shown, v));
  return 1;
}

int edit_tex_finish(TEX_FINISH& finish) {
  static TEX_FINISH work;
  return run_part_editor(finish, work, load_finish_dialog, [](DIALOG& d, int v) {
    if (v >= 2 && v <= 10) {
      toggle_switch(d, v, work.switches, finish_check_bits[v - 2]);
      return;
    }
    if (v < 11 || v > 21) return;
    float& field = *finish_field(work, v);
    switch (v) {
      case 11: case 14: case 15: case 20: edit_color_input(d, v, field); break;
      case 16: case 17: edit_whole_float_input(d, v, field); break;
      case 19:
        if (edit_dialog_input(d, v) == 1) {
          field = static_cast<float>(parse_absolute(d.edit_buffer));
          if (field == 0.0f) field = 0.0001f;
        }
        show_float(d, v, field);
        break;
      default: edit_absolute_input(d, v, field); break;
    }
  });
}
