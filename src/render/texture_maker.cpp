// The texture record, its defaults and its stored image; the texture chooser
// (TEXTURE.DLG) and the texture maker (MAKETEXT.DLG).
#include "render/texture_maker.h"

#include <cstring>

#include "render/byte_codec.h"
#include "render/texture_editors.h"
#include "render/texture_library.h"
#include "shell/command_loop.h"
#include "shell/dialog.h"
#include "shell/message.h"
#include "shell/tokenizer.h"

TEXTURE_RECORD texture_buffer;
TEXTURE_RECORD edited_texture;
char current_texture_name[24] = "";
FILE* texture_list_file = nullptr;
int texture_list_open = 0;

static int edited_texture_set = 0;

// ---- record and defaults -------------------------------------------------------

RGBF_COLOR& init_color_map_entry(RGBF_COLOR& entry) {
  entry.red = 1.0f;
  entry.green = 1.0f;
  entry.blue = 1.0f;
  entry.filter = 0.0f;
  return entry;
}

void set_default_tex_transform(TEX_TRANSFORM& t) {
  t.translate = VEC3{0.0, 0.0, 0.0};
  t.rotate = VEC3{0.0, 0.0, 0.0};
  t.scale = VEC3{1.0, 1.0, 1.0};
}

void set_default_texture(TEXTURE_RECORD& r) {
  r = TEXTURE_RECORD{};
  TEX_PIGMENT& p = r.pigment;
  for (RGBF_COLOR& c : p.colors) init_color_map_entry(c);
  p.kind = 0;
  p.pattern = 6;
  for (RGBF_COLOR& c : p.map_colors) init_color_map_entry(c);
  p.frequency = 1;
  p.octaves = 6;
  p.omega = 0.5f;
  p.lambda = 2.0f;
  p.interpolate = 2;
  set_default_tex_transform(p.transform);
  TEX_NORMAL& n = r.normal;
  n.omega = 0.5f;
  n.lambda = 2.0f;
  n.octaves = 6;
  n.frequency = 1;
  n.interpolate = 2;
  n.bump_size = 5.0f;
  set_default_tex_transform(n.transform);
  TEX_FINISH& f = r.finish;
  f.diffuse = 0.6f;
  f.brilliance = 1.0f;
  f.ambient = 0.1f;
  f.phong_size = 40.0f;
  f.roughness = 0.05f;
  f.refraction_value_2 = 1.0f;
  set_default_tex_transform(r.transform);
}

void init_texture_buffer() { set_default_texture(texture_buffer); }

// The buffer holds the defaults from the start, also before start-up runs.
[[maybe_unused]] static const int texture_buffer_ready = (init_texture_buffer(), 1);

// ---- stored image ------------------------------------------------------------

namespace {

void put_text(unsigned char* p, const char* text, size_t width) {
  size_t n = strnlen(text, width - 1);
  std::memcpy(p, text, n);  // the rest stays zero
}

void get_text(char* dest, const unsigned char* p, size_t width) {
  size_t n = 0;
  while (n < width - 1 && p[n] != 0) ++n;
  std::memcpy(dest, p, n);
  std::memset(dest + n, 0, width - n);
}

void put_color(unsigned char* p, const RGBF_COLOR& c) {
  put_le_f32(p, c.red);
  put_le_f32(p + 4, c.green);
  put_le_f32(p + 8, c.blue);
  put_le_f32(p + 12, c.filter);
}

RGBF_COLOR get_color(const unsigned char* p) {
  return RGBF_COLOR{get_le_f32(p), get_le_f32(p + 4), get_le_f32(p + 8), get_le_f32(p + 12)};
}

void put_transform(unsigned char* p, const TEX_TRANSFORM& t) {
  put_le_vec3(p, t.translate);
  put_le_vec3(p + 24, t.rotate);
  put_le_vec3(p + 48, t.scale);
}

TEX_TRANSFORM get_transform(const unsigned char* p) {
  TEX_TRANSFORM t;
  t.translate = get_le_vec3(p);
  t.rotate = get_le_vec3(p + 24);
  t.scale = get_le_vec3(p + 48);
  return t;
}

int8_t get_i8(const unsigned char* p) { return static_cast<int8_t>(*p); }
void put_i8(unsigned char* p, int8_t v) { *p = static_cast<unsigned char>(v); }

}  // namespace

void encode_texture_record(const TEXTURE_RECORD& r, unsigned char* image) {
  std::memset(image, 0, TEXTURE_RECORD_SIZE);
  put_text(image, r.name, TEX_NAME);
  const TEX_PIGMENT& p = r.pigment;
  for (int i = 0; i < 3; ++i) put_color(image + 20 + 16 * i, p.colors[i]);
  put_i8(image + 68, p.kind);
  put_le_i32(image + 72, p.pattern);
  put_i8(image + 76, p.gradient_axis);
  put_le_i32(image + 80, p.mandel_iterations);
  put_le_f32(image + 84, p.agate_turbulence);
  for (int i = 0; i < TEX_MAP_ENTRIES; ++i) {
    put_color(image + 88 + 16 * i, p.map_colors[i]);
    put_le_f32(image + 408 + 4 * i, p.map_positions[i]);
    put_i8(image + 488 + i, p.map_used[i]);
  }
  image[508] = p.flags;
  put_le_i32(image + 512, p.frequency);
  put_le_i32(image + 516, p.octaves);
  put_le_f32(image + 520, p.phase);
  put_le_f32(image + 524, p.turbulence);
  put_le_f32(image + 528, p.omega);
  put_le_f32(image + 532, p.lambda);
  put_text(image + 536, p.image_file, TEX_FILE_NAME);
  put_i8(image + 549, p.image_type);
  put_i8(image + 550, p.map_type);
  put_i8(image + 551, p.interpolate);
  put_i8(image + 552, p.interpolate_on);
  put_i8(image + 553, p.once);
  put_transform(image + 556, p.transform);
  const TEX_NORMAL& n = r.normal;
  put_i8(image + 628, n.kind);
  put_le_f32(image + 632, n.bumps);
  put_le_f32(image + 636, n.dents);
  put_le_f32(image + 640, n.ripples);
  put_le_f32(image + 644, n.waves);
  put_le_f32(image + 648, n.wrinkles);
  image[652] = n.flags;
  put_le_f32(image + 656, n.turbulence);
  put_le_f32(image + 660, n.omega);
  put_le_f32(image + 664, n.lambda);
  put_le_f32(image + 668, n.phase);
  put_le_i32(image + 672, n.octaves);
  put_le_i32(image + 676, n.frequency);
  put_text(image + 680, n.bump_file, TEX_FILE_NAME);
  put_i8(image + 693, n.interpolate);
  put_i8(image + 694, n.map_type);
  put_i8(image + 695, n.image_type);
  put_i8(image + 696, n.once);
  put_i8(image + 697, n.use_index);
  put_i8(image + 698, n.interpolate_on);
  put_le_f32(image + 700, n.bump_size);
  put_transform(image + 704, n.transform);
  const TEX_FINISH& f = r.finish;
  const float finish_floats[11] = {f.diffuse,  f.brilliance, f.crand,     f.ambient,    f.reflection,        f.phong,
                                   f.phong_size, f.specular, f.roughness, f.refraction, f.refraction_value_2};
  for (int i = 0; i < 11; ++i) put_le_f32(image + 776 + 4 * i, finish_floats[i]);
  put_le_u32(image + 820, f.switches);
  put_i8(image + 824, r.kind);
  put_text(image + 825, r.texture_name_1, TEX_NAME);
  put_text(image + 845, r.texture_name_2, TEX_NAME);
  put_text(image + 865, r.texture_name_3, TEX_NAME);
  put_transform(image + 888, r.transform);
}

void decode_texture_record(TEXTURE_RECORD& r, const unsigned char* image) {
  r = TEXTURE_RECORD{};
  get_text(r.name, image, TEX_NAME);
  TEX_PIGMENT& p = r.pigment;
  for (int i = 0; i < 3; ++i) p.colors[i] = get_color(image + 20 + 16 * i);
  p.kind = get_i8(image + 68);
  p.pattern = get_le_i32(image + 72);
  p.gradient_axis = get_i8(image + 76);
  p.mandel_iterations = get_le_i32(image + 80);
  p.agate_turbulence = get_le_f32(image + 84);
  for (int i = 0; i < TEX_MAP_ENTRIES; ++i) {
    p.map_colors[i] = get_color(image + 88 + 16 * i);
    p.map_positions[i] = get_le_f32(image + 408 + 4 * i);
    p.map_used[i] = get_i8(image + 488 + i);
  }
  p.flags = image[508];
  p.frequency = get_le_i32(image + 512);
  p.octaves = get_le_i32(image + 516);
  p.phase = get_le_f32(image + 520);
  p.turbulence = get_le_f32(image + 524);
  p.omega = get_le_f32(image + 528);
  p.lambda = get_le_f32(image + 532);
  get_text(p.image_file, image + 536, TEX_FILE_NAME);
  p.image_type = get_i8(image + 549);
  p.map_type = get_i8(image + 550);
  p.interpolate = get_i8(image + 551);
  p.interpolate_on = get_i8(image + 552);
  p.once = get_i8(image + 553);
  p.transform = get_transform(image + 556);
  TEX_NORMAL& n = r.normal;
  n.kind = get_i8(image + 628);
  n.bumps = get_le_f32(image + 632);
  n.dents = get_le_f32(image + 636);
  n.ripples = get_le_f32(image + 640);
  n.waves = get_le_f32(image + 644);
  n.wrinkles = get_le_f32(image + 648);
  n.flags = image[652];
  n.turbulence = get_le_f32(image + 656);
  n.omega = get_le_f32(image + 660);
  n.lambda = get_le_f32(image + 664);
  n.phase = get_le_f32(image + 668);
  n.octaves = get_le_i32(image + 672);
  n.frequency = get_le_i32(image + 676);
  get_text(n.bump_file, image + 680, TEX_FILE_NAME);
  n.interpolate = get_i8(image + 693);
  n.map_type = get_i8(image + 694);
  n.image_type = get_i8(image + 695);
  n.once = get_i8(image + 696);
  n.use_index = get_i8(image + 697);
  n.interpolate_on = get_i8(image + 698);
  n.bump_size = get_le_f32(image + 700);
  n.transform = get_transform(image + 704);
  TEX_FINISH& f = r.finish;
  float* finish_floats[11] = {&f.diffuse,  &f.brilliance, &f.crand,     &f.ambient,    &f.reflection,        &f.phong,
                              &f.phong_size, &f.specular, &f.roughness, &f.refraction, &f.refraction_value_2};
  for (int i = 0; i < 11; ++i) *finish_floats[i] = get_le_f32(image + 776 + 4 * i);
  f.switches = get_le_u32(image + 820);
  r.kind = get_i8(image + 824);
  get_text(r.texture_name_1, image + 825, TEX_NAME);
  get_text(r.texture_name_2, image + 845, TEX_NAME);
  get_text(r.texture_name_3, image + 865, TEX_NAME);
  r.transform = get_transform(image + 888);
}

// ---- the texture chooser -------------------------------------------------------

static void copy_name(char* dest, size_t size, const char* src, size_t limit) {
  size_t n = strnlen(src, limit);
  if (n > size - 1) n = size - 1;
  std::memcpy(dest, src, n);
  dest[n] = '\0';
}

int fill_texture_list(DIALOG& dialog, int top) {
  int count = 0;
  int next_row = 10;
  if (texture_list_file != nullptr) {
    std::rewind(texture_list_file);
    char name[TEXTURE_LIST_RECORD_SIZE];
    while (read_texture_list_name(texture_list_file, name)) {
      int r = count - top;
      if (r >= 0 && r < 10) {
        set_dialog_input(dialog, 10 + r, name);
        next_row = 11 + r;
      }
      ++count;
    }
  }
  for (int row = next_row; row <= 19; ++row) set_dialog_input(dialog, row, " ");
  return count;
}

// The name at list position, or 0 when the list is shorter.
static int texture_list_name_at(int position, char name[TEXTURE_LIST_RECORD_SIZE]) {
  if (texture_list_file == nullptr || position < 0) return 0;
  std::rewind(texture_list_file);
  for (int p = 0; read_texture_list_name(texture_list_file, name); ++p)
    if (p == position) return 1;
  return 0;
}

static void close_texture_list() {
  texture_list_open = 0;
  if (texture_list_file != nullptr) std::fclose(texture_list_file);
  texture_list_file = nullptr;
}

int choose_texture() {
  DIALOG dialog;
  if (load_support_dialog(dialog, "TEXTURE.DLG") != 0) return 0;
  if (!build_texture_list()) return 0;
  int top = 0;
  int count = fill_texture_list(dialog, 0);
  current_texture_name[0] = '\0';
  set_dialog_input(dialog, 20, current_texture_name);
  int result = 0;
  DIALOG_RESULT r;
  for (bool done = false; !done;) {
    run_dialog(dialog, r);
    const int v = r.value;
    char name[TEXTURE_LIST_RECORD_SIZE];
    switch (v) {
      case 1:
        result = 1;
        done = true;
        break;
      case -1:
        done = true;
        break;
      case 2:
        if (load_texture_record(texture_buffer, current_texture_name))
          edit_texture(texture_buffer, 0);
        else
          edit_texture(texture_buffer, 1);
        if (!build_texture_list()) {
          show_message("\nFatal Error...aborting");
          close_texture_list();
          return 0;
        }
        count = fill_texture_list(dialog, top);
        set_dialog_input(dialog, 20, current_texture_name);
        break;
      case 5:
        break;
      case 6:
        if (top > 0) {
          top = top - 10 < 0 ? 0 : top - 10;
          fill_texture_list(dialog, top);
        }
        break;
      case 7:
        if (top > 0) fill_texture_list(dialog, --top);
        break;
      case 8:
        if (count - 10 > top) {
          top = top + 10 > count - 10 ? count - 10 : top + 10;
          fill_texture_list(dialog, top);
        }
        break;
      case 9:
        if (count - 10 > top) fill_texture_list(dialog, ++top);
        break;
      case 20:
        if (edit_dialog_input(dialog, 20) == 1 && texture_list_file != nullptr) {
          std::rewind(texture_list_file);
          while (read_texture_list_name(texture_list_file, name)) {
            if (is_same_name(name, dialog.edit_buffer)) {
              copy_name(current_texture_name, sizeof current_texture_name, name, sizeof name);
              break;
            }
          }
        }
        set_dialog_input(dialog, 20, current_texture_name);
        break;
      default:
        if (v >= 10 && v <= 19 && texture_list_name_at(top + v - 10, name)) {
          copy_name(current_texture_name, sizeof current_texture_name, name, sizeof name);
          set_dialog_input(dialog, 20, current_texture_name);
        }
        break;
    }
  }
  close_texture_list();
  return result;
}

int cmd_texture() {
  pending_command = 0;
  return choose_texture();
}

// ---- the texture maker ---------------------------------------------------------

static void show_maker_kind(DIALOG& dialog) {
  set_dialog_check(dialog, 8, edited_texture.kind == 1);
  set_dialog_check(dialog, 13, edited_texture.kind == 2);
}

static char* maker_text_field(int value) {
  switch (value) {
    case 9: return edited_texture.name;
    case 10: return edited_texture.texture_name_1;
    case 11: return edited_texture.texture_name_2;
    default: return edited_texture.texture_name_3;
  }
}

int edit_texture(const TEXTURE_RECORD& source, int is_new) {
  if (!edited_texture_set) {
    set_default_texture(edited_texture);
    edited_texture_set = 1;
  }
  DIALOG dialog;
  if (load_support_dialog(dialog, "MAKETEXT.DLG") != 0) return 0;
  TEXTURE_RECORD& t = edited_texture;
  if (!is_new) {
    if (&source != &t) t = source;
    copy_name(current_texture_name, sizeof current_texture_name, t.name, sizeof t.name);
  } else {
    for (int i = 0; i < TEX_MAP_ENTRIES; ++i) {
      t.pigment.map_used[i] = 0;
      t.pigment.map_positions[i] = 0.0f;
    }
    t.pigment.map_used[0] = 1;
    t.pigment.map_used[1] = 1;
  }
  show_maker_kind(dialog);
  for (int v = 9; v <= 12; ++v) set_dialog_input(dialog, v, maker_text_field(v));
  int result = 0;
  DIALOG_RESULT r;
  for (bool done = false; !done;) {
    run_dialog(dialog, r);
    const int v = r.value;
    switch (v) {
      case 1:
      case 2:
        if (t.name[0] == '\0') break;
        save_texture_record(t);
        copy_name(current_texture_name, sizeof current_texture_name, t.name, sizeof t.name);
        if (v == 1) {
          result = 1;
          done = true;
        }
        break;
      case 3:
        if (t.name[0] == '\0') break;
        delete_texture_record(t.name);
        done = true;
        break;
      case 4: edit_tex_pigment(t.pigment); break;
      case 5: edit_tex_normal(t.normal); break;
      case 6: edit_tex_finish(t.finish); break;
      case 7: edit_tex_transform(t.transform); break;
      case 8:
        t.kind = t.kind == 1 ? 0 : 1;
        show_maker_kind(dialog);
        break;
      case 13:
        t.kind = t.kind == 2 ? 0 : 2;
        show_maker_kind(dialog);
        break;
      case 9: case 10: case 11: case 12: {
        char* field = maker_text_field(v);
        if (edit_dialog_input(dialog, v) == 1) copy_name(field, TEX_NAME, dialog.edit_buffer, TEX_NAME - 1);
        set_dialog_input(dialog, v, field);
        break;
      }
      case -1:
        done = true;
        break;
      default:
        break;
    }
  }
  return result;
}
