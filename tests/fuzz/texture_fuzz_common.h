#pragma once
// Shared by the texture-library fuzzer and the test that opens its kept
// inputs: a scratch program directory, the bytes as TEXTURES.WRK, every use
// of the library run over them, and the checks the results must pass.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/tokenizer.h"
#include "model/face.h"
#include "model/layers.h"
#include "platform/dos.h"
#include "render/pov_writer.h"
#include "render/texture_editors.h"
#include "render/texture_library.h"
#include "render/texture_maker.h"
#include "shell/dialog.h"
#include "shell/startup.h"

namespace texture_fuzz {

// The predefined names of the scratch TEXTURES.DAT.
inline const char* const predefined_names = "Jade\nWhite_Marble\n";
enum { PREDEFINED_COUNT = 2 };

inline bool write_bytes(const std::string& host, const void* data, size_t size) {
  FILE* f = std::fopen(host.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// The scratch program directory `root` (host form, made current): SUPPORT
// with TEXTURES.DAT and the dialogs of the chooser and the part editors,
// copied from `support_source`.
inline bool prepare_directory(const std::string& root, const std::string& support_source) {
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::filesystem::create_directories(root + "/SUPPORT", ec);
  for (const char* dialog : {"TEXTURE.DLG", "PIGMENT.DLG", "NORMAL.DLG", "COLORMAP.DLG", "TRANS.DLG"}) {
    std::filesystem::copy_file(support_source + "/" + dialog, root + "/SUPPORT/" + dialog,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  if (!write_bytes(root + "/SUPPORT/TEXTURES.DAT", predefined_names, std::strlen(predefined_names))) return false;
  const std::string dos_root = host_path_to_dos(root.c_str());
  if (dos_root.size() + 9 > sizeof support_dir) return false;
  std::snprintf(program_dir, sizeof program_dir, "%s", dos_root.c_str());
  std::snprintf(support_dir, sizeof support_dir, "%s\\SUPPORT", dos_root.c_str());
  return dos_chdir(dos_root.c_str()) == 0;
}

// ---- the input's uses ---------------------------------------------------------

inline std::string name_key(const char* name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

inline void use_texture(int layer, const char* name) {
  current_layer = layer;
  auto* t = static_cast<TRIANGLE_RECORD*>(std::calloc(1, sizeof(TRIANGLE_RECORD)));
  if (t == nullptr) return;
  OBJ_NODE* n = add_object_node(t, OBJ_TRIANGLE);
  if (n == nullptr) {
    std::free(t);
    return;
  }
  std::snprintf(n->texture, sizeof n->texture, "%s", name);
}

// A model that uses the library's names: most on a shown layer, every
// fourth on a hidden one, and some of the names the textures name as well,
// so that a named texture is met both before and after its user.
inline void build_model(const std::vector<TEXTURE_RECORD>& records) {
  clear_scene();
  append_layer();
  append_layer();
  layer_table[1].flags = 0;
  if (!records.empty()) std::snprintf(layer_table[0].texture, sizeof layer_table[0].texture, "%s", records[0].name);
  const size_t limit = std::min<size_t>(records.size(), 200);
  for (size_t i = 0; i < limit; ++i) {
    const TEXTURE_RECORD& r = records[i];
    use_texture(i % 4 == 3 ? 1 : 0, r.name);
    if (i % 2 == 1) use_texture(0, r.kind == 1 ? r.texture_name_1 : r.texture_name_2);
  }
  current_layer = 0;
}

inline void close_texture_list() {
  if (texture_list_file != nullptr) std::fclose(texture_list_file);
  texture_list_file = nullptr;
  texture_list_open = 0;
}

// The chooser's list: every whole record, then the predefined names, also
// as the chooser's rows show them from the top and from the last page.
inline const char* check_name_list(size_t records) {
  if (build_texture_list() != 1) return "the name list was not built";
  const long expected = static_cast<long>(records + PREDEFINED_COUNT) * TEXTURE_LIST_RECORD_SIZE;
  if (std::fseek(texture_list_file, 0, SEEK_END) != 0 || std::ftell(texture_list_file) != expected)
    return "the name list has not one name a record";
  DIALOG chooser;
  if (load_support_dialog(chooser, "TEXTURE.DLG") != 0) return "TEXTURE.DLG not loaded";
  const int count = fill_texture_list(chooser, 0);
  if (count != static_cast<int>(records) + PREDEFINED_COUNT) return "the chooser counts another number of names";
  if (fill_texture_list(chooser, std::max(count - 10, 0)) != count) return "the last page counts another number";
  close_texture_list();
  return nullptr;
}

// Every record is found by its name; one part editor (by the size of the
// input: the dialogs are slow to open and close) shows the first.
inline const char* check_loads(const std::vector<TEXTURE_RECORD>& records, size_t size) {
  for (const TEXTURE_RECORD& r : records)
    if (TEXTURE_RECORD got; load_texture_record(got, r.name) != 1 || !is_same_name(got.name, r.name))
      return "a record is not found by its name";
  if (records.empty()) return nullptr;
  const TEXTURE_RECORD& first = records[0];
  DIALOG d;
  int loaded = 0;
  switch (size % 4) {
    case 0:
      loaded = load_pigment_dialog(d, first.pigment);
      if (loaded) show_pigment_kind(d, first.pigment.kind);
      break;
    case 1:
      loaded = load_color_map_dialog(d, first.pigment);
      if (loaded) show_pattern_kind(d, first.pigment.pattern);
      for (int n = 0; loaded && n < TEX_MAP_ENTRIES; ++n) show_color_map_entry(d, first.pigment, n);
      break;
    case 2:
      loaded = load_normal_dialog(d, first.normal);
      if (loaded) show_normal_kind(d, first.normal.kind);
      break;
    default:
      loaded = load_transform_dialog(d, first.transform);
      break;
  }
  return loaded ? nullptr : "a part editor's dialog not loaded";
}

inline bool is_word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The word at `at` (up to the first character that is not one of a word).
inline std::string word_at(const std::string& text, size_t at) {
  size_t end = at;
  while (end < text.size() && is_word_character(text[end])) ++end;
  return text.substr(at, end - at);
}

// The declarations as the ray tracer reads them: braces that close, strings
// that end on their line, no number that is not one, each library texture
// declared once, and every library texture a declaration names declared
// before it (under the spelling declared).
inline const char* check_declarations(const std::string& text, const std::vector<TEXTURE_RECORD>& records) {
  std::set<std::string> library;
  for (const TEXTURE_RECORD& r : records)
    if (r.name[0] != '\0') library.insert(name_key(r.name));
  std::set<std::string> declared, declared_keys;
  int depth = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (text.compare(at, 2, "//") == 0) {
      at = text.find('\n', at);
      if (at == std::string::npos) break;
    } else if (c == '"') {
      const size_t end = text.find_first_of("\"\n", at + 1);
      if (end == std::string::npos || text[end] != '"') return "a string does not end on its line";
      at = end;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth < 0) return "a brace closes nothing";
    } else if ((text.compare(at, 3, "nan") == 0 || text.compare(at, 3, "inf") == 0) &&
               (at == 0 || !is_word_character(text[at - 1]))) {
      // Names are passed over whole below: this is what "%g" makes of a
      // value that is no number.
      return "a number that is not one";
    } else if (text.compare(at, 9, "#declare ") == 0) {
      const std::string name = word_at(text, at + 9);
      if (text.compare(at + 9 + name.size(), 12, " = texture {") != 0) return "a declaration of a name that is no word";
      if (library.count(name_key(name.c_str())) == 0) return "a declaration of a texture the library does not hold";
      if (!declared_keys.insert(name_key(name.c_str())).second) return "a texture declared twice";
      declared.insert(name);
      at += 8 + name.size();
    } else if (text.compare(at, 10, "texture { ") == 0) {
      const std::string name = word_at(text, at + 10);
      if (name.empty() || text.compare(at + 10 + name.size(), 2, " }") != 0) return "a named texture that is no word";
      if (library.count(name_key(name.c_str())) != 0 && declared.count(name) == 0)
        return "a library texture named before it is declared";
      ++depth;
      at += 9 + name.size();
    }
  }
  if (depth != 0) return "a brace left open";
  return nullptr;
}

inline const char* check_used_textures(const std::string& scratch, const std::vector<TEXTURE_RECORD>& records) {
  export_file = std::fopen(scratch.c_str(), "w+b");
  if (export_file == nullptr) return nullptr;
  write_used_textures();
  std::string text;
  std::rewind(export_file);
  char block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, export_file)) > 0;) text.append(block, n);
  std::fclose(export_file);
  export_file = nullptr;
  if (const char* fault = check_declarations(text, records)) return fault;
  // Every library texture the shown layer uses is declared, or refused so
  // that its users name no texture.
  std::set<std::string> library, declared;
  for (const TEXTURE_RECORD& r : records) library.insert(name_key(r.name));
  for (size_t at = text.find("#declare "); at != std::string::npos; at = text.find("#declare ", at + 1))
    declared.insert(name_key(word_at(text, at + 9).c_str()));
  for (const OBJ_NODE* n = layer_table[0].head; n; n = n->next) {
    const std::string key = name_key(n->texture);
    if (key.empty() || library.count(key) == 0) continue;
    if ((declared.count(key) != 0) == (is_refused_library_texture(n->texture) != 0))
      return "a used library texture neither declared nor refused, or both";
  }
  return nullptr;
}

// A save lands behind the last whole record and a delete takes it out again.
inline const char* check_save_and_delete(const std::string& library, size_t records) {
  TEXTURE_RECORD added;
  set_default_texture(added);
  std::snprintf(added.name, sizeof added.name, "Fuzz_Added_Texture");
  bool there = false;
  TEXTURE_RECORD found;
  if (load_texture_record(found, added.name)) there = true;
  save_texture_record(added);
  std::error_code ec;
  const auto size = std::filesystem::file_size(library, ec);
  if (!there && size != (records + 1) * TEXTURE_RECORD_SIZE) return "a save did not append one whole record";
  delete_texture_record(added.name);
  if (load_texture_record(found, added.name)) return "a deleted texture is still found";
  return nullptr;
}

// The bytes as TEXTURES.WRK in the prepared directory: nullptr when every
// use passed its checks, else what went wrong.
inline const char* run_library(const uint8_t* data, size_t size) {
  const std::string host_support = [] {
    std::string host;
    return dos_path_to_host(support_dir, host) ? host : std::string();
  }();
  if (host_support.empty()) return "the support directory has no host path";
  const std::string library = host_support + "/TEXTURES.WRK";
  if (!write_bytes(library, data, size)) return nullptr;
  const size_t count = size / TEXTURE_RECORD_SIZE;
  std::vector<TEXTURE_RECORD> records(count);
  for (size_t i = 0; i < count; ++i) decode_texture_record(records[i], data + i * TEXTURE_RECORD_SIZE);
  build_model(records);
  const char* fault = check_name_list(count);
  close_texture_list();
  if (fault == nullptr) fault = check_loads(records, size);
  if (fault == nullptr) fault = check_used_textures(host_support + "/SCENE.TMP", records);
  if (fault == nullptr) fault = check_save_and_delete(library, count);
  clear_scene();
  return fault;
}

// ---- seeds ------------------------------------------------------------------------

inline TEXTURE_RECORD seed_record(const char* name, int kind = 0, const char* first = "", const char* second = "") {
  TEXTURE_RECORD r;
  set_default_texture(r);
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.kind = static_cast<int8_t>(kind);
  std::snprintf(kind == 1 ? r.texture_name_1 : r.texture_name_2, TEX_NAME, "%s", first);
  std::snprintf(r.texture_name_3, sizeof r.texture_name_3, "%s", second);
  return r;
}

// The library as write_texture_record stores it.
inline std::string library_bytes(const std::vector<TEXTURE_RECORD>& records) {
  FILE* f = std::tmpfile();
  if (f == nullptr) return "";
  for (const TEXTURE_RECORD& r : records) write_texture_record(f, r);
  std::string bytes(static_cast<size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(n);
  return bytes;
}

// Libraries of every form the texture maker makes: each pigment kind,
// pattern, normal and finish; tiles and layers that name each other, the
// predefined names, themselves and textures in other letter case; a long
// chain; a cut-off record.
inline std::vector<std::string> seed_libraries() {
  std::vector<std::string> seeds;
  std::vector<TEXTURE_RECORD> parts;
  for (int kind = 0; kind <= 4; ++kind) {
    TEXTURE_RECORD r = seed_record(("Pigment" + std::to_string(kind)).c_str());
    TEX_PIGMENT& p = r.pigment;
    p.kind = static_cast<int8_t>(kind);
    p.pattern = 1 + kind * 2;
    p.mandel_iterations = 20;
    p.map_used[0] = p.map_used[1] = p.map_used[5] = 1;
    p.map_positions[1] = 0.5f;
    p.map_positions[5] = 1.0f;
    p.flags = TEX_FLAG_TURBULENCE | TEX_FLAG_FREQUENCY | TEX_FLAG_PHASE;
    p.turbulence = 0.3f;
    p.phase = 0.25f;
    std::snprintf(p.image_file, sizeof p.image_file, "MAP%d.GIF", kind);
    p.image_type = static_cast<int8_t>(kind % 4);
    p.map_type = static_cast<int8_t>(kind);
    p.interpolate_on = 1;
    p.once = static_cast<int8_t>(kind & 1);
    p.transform.scale = VEC3{2.0, 1.0, 0.5};
    p.transform.rotate.y = 30.0;
    TEX_NORMAL& n = r.normal;
    n.kind = static_cast<int8_t>(kind + 2);
    n.ripples = n.waves = n.bumps = n.dents = n.wrinkles = 0.4f;
    n.flags = p.flags;
    std::snprintf(n.bump_file, sizeof n.bump_file, "BUMP%d.TGA", kind);
    n.image_type = 1;
    n.transform.translate.x = 1.5;
    r.finish.switches = 0x1FFu >> kind;
    r.transform.rotate.z = -45.0;
    parts.push_back(r);
  }
  seeds.push_back(library_bytes(parts));
  seeds.push_back(library_bytes({seed_record("Top", 1, "Mid"), seed_record("Unused"), seed_record("Mid", 2, "LEAF", "Jade"),
                                 seed_record("Leaf"), seed_record("leaf"), seed_record("Over", 2, "Top", "Leaf")}));
  seeds.push_back(library_bytes({seed_record("RingA", 2, "RingB", "Jade"), seed_record("RingB", 1, "ringa"),
                                 seed_record("Self", 1, "Self"), seed_record("SelfTop", 2, "Jade", "SelfTop"),
                                 seed_record("NoLayer", 2, "", "Leaf"), seed_record("Bad=Name", 1, "Jade")}));
  std::vector<TEXTURE_RECORD> chain;
  for (int i = 0; i < 24; ++i)
    chain.push_back(seed_record(("Chain" + std::to_string(i)).c_str(), i % 2 + 1,
                                i < 23 ? ("Chain" + std::to_string(i + 1)).c_str() : "Jade"));
  seeds.push_back(library_bytes(chain));
  seeds.push_back(library_bytes({seed_record("Whole"), seed_record("Cut", 1, "Whole")}).substr(0, 1500));
  return seeds;
}

}  // namespace texture_fuzz
