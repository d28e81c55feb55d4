// The layer table with its name index, and the object nodes.
#include "model/layers.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "model/poly.h"
#include "platform/graphics.h"
#include "core/message.h"
#include "core/text.h"
#include "core/screen_settings.h"
#include "model/workfile.h"
#include "core/tokenizer.h"

// Keeps the model as an array of layers, each heading a doubly linked list of object nodes with
// the newest first. New objects go to the current layer, and a selected node that is unlinked is
// taken off the shared selection count. Name lookups run through a hash that catches up with the
// table on demand and give way to a linear walk when memory fails. The whole table can be taken
// out, put back or freed as one value, which leaves the globals describing an empty model in
// between.
LAYER_RECORD* layer_table = nullptr;
int32_t layer_count = 0;
int32_t current_layer = 0;
int32_t selected_count = 0;
int32_t layer_colors_changed = 0;
int32_t status_layer_color = -1;

// Allocated entries of layer_table; the table grows by doubling so that
// appending many layers (a large work file or DXF) stays linear.
static int32_t layer_capacity = 0;

// The name index: each name key (cut to a layer name's length, lower case)
// to its first layer. Layers are indexed lazily up to layer_count, so a
// layer appended and then named in place (the work-file loader) is indexed
// under the name it was given. Deleting a layer or renaming one in place
// drops the index; a failed allocation falls back to the walk.
namespace {

constexpr std::size_t LAYER_NAME_MAX = sizeof(LAYER_RECORD::name) - 1;

std::unordered_map<std::string, int32_t> name_index;
// Layers 0 up to this index are in name_index; the rest wait for the next lookup.
int32_t indexed_layers = 0;
bool name_index_usable = true;

std::string layer_name_key(const char* name) {
  std::string key;
  for (std::size_t i = 0; i < LAYER_NAME_MAX && name[i]; ++i)
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return key;
}

// is_same_name of the layer's name and the name cut to a layer name.
bool layer_has_name(const LAYER_RECORD& layer, const char* name) {
  // The loop cannot run past either string: it stops at the first difference or when both end
  // together. A 45-character name counts as ended at index 39, so it matches a layer holding its
  // first 39 characters.
  for (std::size_t i = 0;; ++i) {
    const int a = std::tolower(static_cast<unsigned char>(layer.name[i]));
    const int b = i < LAYER_NAME_MAX ? std::tolower(static_cast<unsigned char>(name[i])) : 0;
    if (a != b) return false;
    if (a == 0) return true;
  }
}

int32_t walk_for_layer(const char* name) {
  for (int32_t i = 0; i < layer_count; ++i)
    if (layer_has_name(layer_table[i], name)) return i;
  return -1;
}

// -2 when the index cannot be used.
int32_t indexed_layer(const char* name) {
  if (!name_index_usable) return -2;
  try {
    // More indexed layers than the table holds means the entries describe an earlier table, so
    // indexing starts over.
    if (indexed_layers > layer_count) layer_names_changed();
    // emplace leaves an existing key alone, so of two layers with the same name the lower index
    // wins, as in the walk. The counter moves on only after its layer has been stored.
    for (; indexed_layers < layer_count; ++indexed_layers)
      name_index.emplace(layer_name_key(layer_table[indexed_layers].name), indexed_layers);
    const auto it = name_index.find(layer_name_key(name));
    return it == name_index.end() ? -1 : it->second;
  } catch (const std::bad_alloc&) {
    // Lookups stay on the walk until layer_names_changed switches the index on again.
    name_index_usable = false;
    name_index.clear();
    return -2;
  }
}

}  // namespace

void layer_names_changed() {
  name_index.clear();
  indexed_layers = 0;
  name_index_usable = true;
}

int find_layer_by_name(const char* name) {
  if (!name || !layer_table) return -1;
  int32_t i = indexed_layer(name);
  // Only a hit is checked against the table; a miss is returned as it stands, which is why renames
  // have to be announced.
  if (i >= 0 && !layer_has_name(layer_table[i], name)) {
    // Renamed in place without a word: index again.
    layer_names_changed();
    i = indexed_layer(name);
  }
  if (i == -2) return walk_for_layer(name);
  return i;
}


void init_layer_record(LAYER_RECORD& layer) {
  std::memset(&layer, 0, sizeof layer);
  layer.flags = LAYER_ON;
  layer.color = 15;
  layer.head = nullptr;
}

void free_object_record(OBJ_NODE* node) {
  if (!node) return;
  if (node->type == OBJ_POLY && node->record) {
    POLY_RECORD* poly = static_cast<POLY_RECORD*>(node->record);
    // The vertex array goes first, since the record holds the only pointer used to reach it.
    std::free(poly->vertices);
    poly->vertices = nullptr;
  }
  std::free(node->record);
  node->record = nullptr;
}

void free_layer_table(LAYER_TABLE_STATE& kept) {
  for (int i = 0; i < kept.count; ++i) {
    OBJ_NODE* node = kept.table[i].head;
    while (node) {
      OBJ_NODE* next = node->next;
      free_object_record(node);
      delete node;
      node = next;
    }
    kept.table[i].head = nullptr;
  }
  delete[] kept.table;
  kept = LAYER_TABLE_STATE{};
}

LAYER_TABLE_STATE take_layer_table() {
  LAYER_TABLE_STATE taken{layer_table, layer_count, layer_capacity, current_layer, selected_count};
  layer_table = nullptr;
  layer_capacity = 0;
  layer_count = 0;
  current_layer = 0;
  selected_count = 0;
  layer_names_changed();
  return taken;
}

void put_back_layer_table(LAYER_TABLE_STATE& kept) {
  // The live model must go before the globals are overwritten, or its table and objects would
  // leak.
  clear_scene();
  layer_table = kept.table;
  layer_count = kept.count;
  layer_capacity = kept.capacity;
  current_layer = kept.current;
  selected_count = kept.selected;
  kept = LAYER_TABLE_STATE{};
  layer_names_changed();
}

void clear_scene() {
  LAYER_TABLE_STATE model = take_layer_table();
  free_layer_table(model);
}

int append_layer() {
  if (layer_count >= MAX_LAYERS) return 0;
  if (layer_count >= layer_capacity || !layer_table) {
    // Capacities run 8, 16, 32 and so on; 16384 would double to 32768 and is held at MAX_LAYERS,
    // 32000.
    int32_t capacity = layer_capacity < 8 ? 8 : layer_capacity * 2;
    if (capacity > MAX_LAYERS) capacity = MAX_LAYERS;
    LAYER_RECORD* table = new (std::nothrow) LAYER_RECORD[capacity];
    if (!table) return 0;
    for (int32_t i = 0; i < capacity; ++i) init_layer_record(table[i]);
    // A shallow copy: the object lists pass to the new table through their head pointers, and
    // delete[] frees just the old array. Pointers and references into the old table are invalid
    // from here on.
    for (int32_t i = 0; i < layer_count; ++i) table[i] = layer_table[i];
    delete[] layer_table;
    layer_table = table;
    layer_capacity = capacity;
  }
  LAYER_RECORD& layer = layer_table[layer_count];
  init_layer_record(layer);
  std::snprintf(layer.name, sizeof layer.name, "Layer#%d", layer_count + 1);
  layer_count += 1;
  return 1;
}

int delete_layer(int n) {
  // Layer 0 cannot be deleted, nor can a layer that still has objects.
  if (n <= 0 || n >= layer_count) return 0;
  if (layer_table[n].head) return 0;
  for (int i = n; i < layer_count - 1; ++i) layer_table[i] = layer_table[i + 1];
  layer_count -= 1;
  // After the shift the vacated last slot still repeats its neighbour's head pointer; resetting it
  // leaves each object list with one owner.
  init_layer_record(layer_table[layer_count]);
  layer_names_changed();  // the layers behind n moved down
  return 1;
}

int select_layer(const char* name) {
  const int i = find_layer_by_name(name);
  if (i < 0) return 0;
  current_layer = i;
  return 1;
}

int select_or_create_layer(char* name) {
  if (select_layer(name)) return 1;
  if (!append_layer()) return 0;
  // Cuts the caller's own buffer, so the caller sees the name the layer really got.
  if (std::strlen(name) > LAYER_NAME_MAX) name[LAYER_NAME_MAX] = '\0';
  current_layer = layer_count - 1;
  copy_text(layer_table[current_layer].name, sizeof layer_table[current_layer].name, name);
  return 1;
}

OBJ_NODE* add_object_node(void* record, int type) {
  if (!layer_table || current_layer < 0 || current_layer >= layer_count) return nullptr;
  OBJ_NODE* node = new (std::nothrow) OBJ_NODE;
  if (!node) return nullptr;
  // Plain new leaves the node's members unset, so each one is assigned here.
  std::memset(node->texture, 0, sizeof node->texture);
  node->flags = 0;
  if (default_smooth_triangle) node->flags |= OBJ_SMOOTH_TRIANGLE;
  if (default_no_shadow) node->flags |= OBJ_NO_SHADOW;
  node->selected = 0;
  node->type = static_cast<char>(type);
  node->prev = nullptr;
  node->next = nullptr;
  node->record = record;
  LAYER_RECORD& layer = layer_table[current_layer];
  if (layer.head) {
    layer.head->prev = node;
    node->next = layer.head;
  }
  layer.head = node;
  setcolor(get_visible_color(layer.color));
  return node;
}

void unlink_object_node(OBJ_NODE* node, int layer) {
  if (!node || layer < 0 || layer >= layer_count) return;
  // Both neighbours are read now because the node is deleted before they are joined. The record is
  // not freed here and remains the caller's to release.
  OBJ_NODE* prev = node->prev;
  OBJ_NODE* next = node->next;
  if (node->selected) {
    // A node leaving the model no longer counts as selected.
    node->selected = 0;
    if (selected_count > 0) selected_count -= 1;
  }
  delete node;
  if (!prev) {
    layer_table[layer].head = next;
    if (next) next->prev = nullptr;
  } else {
    prev->next = next;
    if (next) next->prev = prev;
  }
}

void delete_object_node(OBJ_NODE* node, int layer) {
  if (!node || layer < 0 || layer >= layer_count) return;
  OBJ_NODE record_owner = *node;  // the record outlives the unlinked node
  unlink_object_node(node, layer);
  free_object_record(&record_owner);
}

int get_screen_color(int color) {
  if (color > screen_settings.max_colour) return screen_settings.max_colour;
  return color < 0 ? 0 : color;
}

int get_visible_color(int color) {
  color = get_screen_color(color);
  return color == screen_settings.VIEWPORT_BKCOLOR ? 0 : color;
}

const char* layer_csg_word(int flags) {
  // Tested from the lowest bit up, so with several CSG bits set the lowest decides.
  if (flags & LAYER_CSG_UNION) return "UNION";
  if (flags & LAYER_CSG_MERGE) return "MERGE";
  if (flags & LAYER_CSG_INTERSECTION) return "INTERSECTION";
  if (flags & LAYER_CSG_DIFF) return "DIFF";
  return "NONE";
}

int next_layer_csg_flags(int flags) {
  // Bits outside the CSG mask survive the step: 0x82 (on, MERGE) becomes 0x84 (on, INTERSECTION),
  // and 0x88 (on, DIFF) becomes 0x80.
  int keep = flags & ~LAYER_CSG_MASK;
  int next;
  if (flags & LAYER_CSG_UNION) next = LAYER_CSG_MERGE;
  else if (flags & LAYER_CSG_MERGE) next = LAYER_CSG_INTERSECTION;
  else if (flags & LAYER_CSG_INTERSECTION) next = LAYER_CSG_DIFF;
  else if (flags & LAYER_CSG_DIFF) next = 0;
  else next = LAYER_CSG_UNION;
  return keep | next;
}
