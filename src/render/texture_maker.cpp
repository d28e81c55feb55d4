// The texture record, its defaults and its stored image; the texture chooser
// (TEXTURE.DLG) and the texture maker (MAKETEXT.DLG).
#include "render/texture_maker.h"

#include <cmath>
#include <cstring>

#include "core/byte_codec.h"
#include "render/texture_editors.h"
#include "render/texture_library.h"
#include "shell/command_loop.h"
#include "shell/dialog.h"
#include "shell/mouse_and_screen_saves.h"
#include "core/tokenizer.h"

TEXTURE_RECORD texture_buffer;
TEXTURE_RECORD edited_texture;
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

// Writes each field at its offset; padding and the bytes after a NUL stay
// zero.
struct IMAGE_WRITER {
  unsigned char* image;
  void text(size_t at, const char* t, size_t width) {
    size_t n = strnlen(t, width - 1);
    std::memcpy(image + at, t, n);
  }
  void i8(size_t at, const int8_t& v) { image[at] = static_cast<unsigned char>(v); }
  void u8(size_t at, const uint8_t& v) { image[at] = v; }
  void i32(size_t at, const int32_t& v) { put_le_i32(image + at, v); }
  void u32(size_t at, const uint32_t& v) { put_le_u32(image + at, v); }
  void f32(size_t at, const float& v) { put_le_f32(image + at, v); }
  void vec(size_t at, const VEC3& v) { put_le_vec3(image + at, v); }
};

// Reads each field from its offset; a text ends at its NUL or at its width.
// A stored number that is no finite number (no editor makes one) keeps the
// field's default, so that it cannot reach the scene as "nan" or "inf".
struct IMAGE_READER {
  const unsigned char* image;
  void text(size_t at, char* t, size_t width) {
    size_t n = 0;
    while (n < width - 1 && image[at + n] != 0) ++n;
    std::memcpy(t, image + at, n);
    std::memset(t + n, 0, width - n);
  }
  void i8(size_t at, int8_t& v) { v = static_cast<int8_t>(image[at]); }
  void u8(size_t at, uint8_t& v) { v = image[at]; }
  void i32(size_t at, int32_t& v) { v = get_le_i32(image + at); }
  void u32(size_t at, uint32_t& v) { v = get_le_u32(image + at); }
  void f32(size_t at, float& v) {
    const float stored = get_le_f32(image + at);
    if (std::isfinite(stored)) v = stored;
  }
  void vec(size_t at, VEC3& v) {
    const VEC3 stored = get_le_vec3(image + at);
    if (std::isfinite(stored.x)) v.x = stored.x;
    if (std::isfinite(stored.y)) v.y = stored.y;
    if (std::isfinite(stored.z)) v.z = stored.z;
  }
};

// The one list of the stored layout, for both directions.
template <typename RECORD, typename IO>
void each_stored_field(RECORD& r, IO& io) {
  auto color = [&](size_t at, auto& c) {
    io.f32(at, c.red);
    io.f32(at + 4, c.green);
    io.f32(at + 8, c.blue);
    io.f32(at + 12, c.filter);
  };
  auto transform = [&](size_t at, auto& t) {
    io.vec(at, t.translate);
    io.vec(at + 24, t.rotate);
    io.vec(at + 48, t.scale);
  };
  io.text(0, r.name, TEX_NAME);
  auto& p = r.pigment;
  for (int i = 0; i < 3; ++i) color(20 + 16 * i, p.colors[i]);
  io.i8(68, p.kind);
  io.i32(72, p.pattern);
  io.i8(76, p.gradient_axis);
  io.i32(80, p.mandel_iterations);
  io.f32(84, p.agate_turbulence);
  for (int i = 0; i < TEX_MAP_ENTRIES; ++i) {
    color(88 + 16 * i, p.map_colors[i]);
    io.f32(408 + 4 * i, p.map_positions[i]);
    io.i8(488 + i, p.map_used[i]);
  }
  io.u8(508, p.flags);
  io.i32(512, p.frequency);
  io.i32(516, p.octaves);
  io.f32(520, p.phase);
  io.f32(524, p.turbulence);
  io.f32(528, p.omega);
  io.f32(532, p.lambda);
  io.text(536, p.image_file, TEX_FILE_NAME);
  io.i8(549, p.image_type);
  io.i8(550, p.map_type);
  io.i8(551, p.interpolate);
  io.i8(552, p.interpolate_on);
  io.i8(553, p.once);
  transform(556, p.transform);
  auto& n = r.normal;
  io.i8(628, n.kind);
  io.f32(632, n.bumps);
  io.f32(636, n.dents);
  io.f32(640, n.ripples);
  io.f32(644, n.waves);
  io.f32(648, n.wrinkles);
  io.u8(652, n.flags);
  io.f32(656, n.turbulence);
  io.f32(660, n.omega);
  io.f32(664, n.lambda);
  io.f32(668, n.phase);
  io.i32(672, n.octaves);
  io.i32(676, n.frequency);
  io.text(680, n.bump_file, TEX_FILE_NAME);
  io.i8(693, n.interpolate);
  io.i8(694, n.map_type);
  io.i8(695, n.image_type);
  io.i8(696, n.once);
  io.i8(697, n.use_index);
  io.i8(698, n.interpolate_on);
  io.f32(700, n.bump_size);
  transform(704, n.transform);
  auto& f = r.finish;
  io.f32(776, f.diffuse);
  io.f32(780, f.brilliance);
  io.f32(784, f.crand);
  io.f32(788, f.ambient);
  io.f32(792, f.reflection);
  io.f32(796, f.phong);
  io.f32(800, f.phong_size);
  io.f32(804, f.specular);
  io.f32(808, f.roughness);
  io.f32(812, f.refraction);
  io.f32(816, f.refraction_value_2);
  io.u32(820, f.switches);
  io.i8(824, r.kind);
  io.text(825, r.texture_name_1, TEX_NAME);
  io.text(845, r.texture_name_2, TEX_NAME);
  io.text(865, r.texture_name_3, TEX_NAME);
  transform(888, r.transform);
}

}  // namespace

void encode_texture_record(const TEXTURE_RECORD& r, unsigned char* image) {
  std::memset(image, 0, TEXTURE_RECORD_SIZE);
  IMAGE_WRITER writer{image};
  each_stored_field(r, writer);
}

void decode_texture_record(TEXTURE_RECORD& r, const unsigned char* image) {
  set_default_texture(r);
  IMAGE_READER reader{image};
  each_stored_field(r, reader);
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
