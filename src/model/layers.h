#pragma once
// The layer table and the object nodes that hold the model together.
#include <cstdint>

enum {
  LAYER_ON = 0x80,
  LAYER_CSG_UNION = 0x01,
  LAYER_CSG_MERGE = 0x02,
  LAYER_CSG_INTERSECTION = 0x04,
  LAYER_CSG_DIFF = 0x08,
  LAYER_CSG_MASK = 0x0F,
  MAX_LAYERS = 32000
};

// Node types.
enum { OBJ_POLY = 1, OBJ_TRIANGLE = 2, OBJ_FACE = 3, OBJ_PRIMITIVE = 4, OBJ_LIGHT = 5 };
// Node flags.
enum { OBJ_NO_SHADOW = 0x01, OBJ_SMOOTH_TRIANGLE = 0x02 };

// A node owns its geometry record, and a type-1 record its vertex array:
// both are std::malloc blocks (records are plain data), freed with std::free
// by free_object_record. Creators allocate the record copy with std::malloc
// and hand it to add_object_node; on a null result the copy is theirs.
struct OBJ_NODE {
  char texture[24];   // object's own texture; empty = none
  OBJ_NODE* prev;     // toward the head (newer)
  OBJ_NODE* next;     // toward the tail (older)
  void* record;       // geometry record of the node's type
  char selected;
  char type;          // OBJ_POLY .. OBJ_LIGHT
  char flags;         // OBJ_NO_SHADOW, OBJ_SMOOTH_TRIANGLE
};

struct LAYER_RECORD {
  char name[40];
  char texture[21];
  unsigned char flags;  // LAYER_ON, a CSG bit (the lowest set counts), other bits kept
  int32_t color;
  OBJ_NODE* head;       // newest object; null when empty
};

extern LAYER_RECORD* layer_table;
extern int32_t layer_count;
extern int32_t current_layer;
extern int32_t selected_count;
extern int32_t layer_colors_changed;
extern int32_t status_layer_color;

void init_layer_record(LAYER_RECORD& layer);
void clear_scene();
// The layer table with its objects, taken out of the model whole: an open
// keeps the model it replaces this way until the file has loaded.
struct LAYER_TABLE_STATE {
  LAYER_RECORD* table = nullptr;
  int32_t count = 0, capacity = 0, current = 0, selected = 0;
};
// Takes the table out, leaving the model empty as clear_scene does.
LAYER_TABLE_STATE take_layer_table();
// Frees the model in hand and puts `kept` back in its place; `kept` is emptied.
void put_back_layer_table(LAYER_TABLE_STATE& kept);
// Frees a table taken out, with its objects; `kept` is emptied.
void free_layer_table(LAYER_TABLE_STATE& kept);
int append_layer();
int delete_layer(int n);
// Layers are found by name through a hash kept beside the table: the first
// layer (lowest index) whose name matches, case ignored. A name longer than
// a layer name holds matches the layer that select_or_create_layer made of
// it, its first 39 characters.
int select_layer(const char* name);
int select_or_create_layer(char* name);
// The index select_layer would make current; -1 when no layer matches.
int find_layer_by_name(const char* name);
// Code that writes a layer's name in place, other than into a layer just
// appended, calls this before the next lookup.
void layer_names_changed();
OBJ_NODE* add_object_node(void* record, int type);
// Frees the node and joins its neighbours; a node still marked selected is
// taken off selected_count (clear `selected` first when counting it out).
void unlink_object_node(OBJ_NODE* node, int layer);
// A layer keeps the colour index it was given (as DXF files and work files
// carry it, whatever its size or sign); drawing uses the screen colour of it:
// 0 for a negative index, the screen's last colour for an index past it.
int get_screen_color(int color);
// The screen colour, 0 for the viewport background colour.
int get_visible_color(int color);

// Frees a node's vertex array (type 1) and record; the node itself stays.
void free_object_record(OBJ_NODE* node);
// Unlinks a node from its layer and frees it with its record.
void delete_object_node(OBJ_NODE* node, int layer);
// The CSG word shown for a layer's flags: "UNION" ... "NONE".
const char* layer_csg_word(int flags);
// Next CSG mode in the cycle NONE, UNION, MERGE, INTERSECTION, DIFF, NONE.
int next_layer_csg_flags(int flags);
