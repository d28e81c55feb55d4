// RAW import: a name line begins a group, lines of nine numbers are its
// triangles. Each group is drawn selected as it is read and then placed with
// an insertion point, or erased by a cancel; only that group is moved or
// erased, whatever else is selected.
#include "render/raw_import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "model/face.h"
#include "model/layers.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "render/dxf_import.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "core/text.h"
#include "core/tokenizer.h"

namespace {

constexpr int SIDE_PAGE_POINT_ENTRY = 1027;
constexpr int RAW_LINE_SIZE = 250;  // at most 249 characters of a line

int ask_raw_insertion_point(VEC3& insertion) {
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  set_rubber_band(VEC3{0.0, 0.0, 0.0}, "OBJECT", "MOVE");
  set_input_choices(nullptr, 0, 0);
  set_input_mode(0);
  VEC3 p{};
  if (!prompt_input(format_prompt("\nIMPORTRAW> Set Insertion point <%3.4f, %3.4f, %3.4f>: ", insertion.x,
                                  insertion.y, insertion.z),
                    p))
    return 0;
  if (input_result == 0) insertion = p;
  return 1;
}

// The objects the import sets aside (deselected, so that no placement moves
// or erases them) to select again at its end: those selected before it, then
// the placed triangles that stayed selected; from `first` on, the triangles
// of the group being read, newest last.
struct RAW_GROUP {
  std::vector<OBJ_NODE*> nodes;
  std::size_t first = 0;
  char name[RAW_LINE_SIZE];
  int pending;
};

// Sets aside every object selected before the import; 0 when out of memory
// (the selection is then as it was).
int set_aside_selection(RAW_GROUP& group) {
  for (int l = 0; l < layer_count; ++l)
    for (OBJ_NODE* n = layer_table[l].head; n; n = n->next)
      if (n->selected) {
        try {
          group.nodes.push_back(n);
        } catch (const std::bad_alloc&) {
          group.nodes.clear();
          return 0;
        }
      }
  for (OBJ_NODE* n : group.nodes) {
    n->selected = 0;
    --selected_count;
  }
  group.first = group.nodes.size();
  return 1;
}

void restore_selection(RAW_GROUP& group) {
  for (std::size_t i = 0; i < group.first; ++i) {
    group.nodes[i]->selected = 1;
    ++selected_count;
  }
  group.nodes.clear();
  group.first = 0;
}

// Places the pending group, acting on its own triangles alone: they are the
// only objects selected while it is dragged and moved or erased.
void place_raw_group(RAW_GROUP& group, VEC3& insertion, RAW_INSERTION_QUESTION ask, int last) {
  const char* name = group.name[0] ? group.name : "<noname>";
  show_message(last ? "\nLast BLOCK: %s" : "\nCurrent BLOCK: %s", name);

  OBJ_NODE* const* members = group.nodes.data() + group.first;
  const std::size_t count = group.nodes.size() - group.first;
  const VEC3 origin{0.0, 0.0, 0.0};
  const int move = ask(insertion);
  if (layer_table[current_layer].flags & LAYER_ON) {
    if (move)
      run_edit_operation_on_objects(members, count, current_layer, origin, insertion, EDIT_MOVE);
    else
      run_edit_operation_on_objects(members, count, current_layer, origin, origin, EDIT_ERASE);
  } else {
    // Nothing of a layer that is off is drawn: the group is moved or erased
    // here.
    for (std::size_t i = 0; i < count; ++i) {
      OBJ_NODE* n = members[i];
      if (move) {
        auto& t = *static_cast<TRIANGLE_RECORD*>(n->record);
        add_vec3(t.corner1, t.corner1, insertion);
        add_vec3(t.corner2, t.corner2, insertion);
        add_vec3(t.corner3, t.corner3, insertion);
        if (deselect_after_edit && n->selected) {
          n->selected = 0;
          --selected_count;
        }
      } else {
        delete_object_node(n, current_layer);  // takes it off selected_count
      }
    }
  }

  // An erased group is gone; of a moved one, the triangles still selected
  // are set aside in place.
  std::size_t kept = group.first;
  if (move)
    for (std::size_t i = group.first; i < group.nodes.size(); ++i) {
      OBJ_NODE* n = group.nodes[i];
      if (!n->selected) continue;
      n->selected = 0;
      --selected_count;
      group.nodes[kept++] = n;
    }
  group.nodes.resize(kept);
  group.first = kept;
  group.pending = 0;
}

// Stores one triangle on the current layer, selected, and draws it. 0 when
// it cannot be stored.
int store_raw_triangle(const TRIANGLE_RECORD& t, RAW_GROUP& group) {
  OBJ_NODE* node = create_triangle_node(t);
  if (!node) return 0;
  try {
    group.nodes.push_back(node);
  } catch (const std::bad_alloc&) {
    delete_object_node(node, current_layer);
    return 0;
  }
  node->selected = 1;
  ++selected_count;
  const LAYER_RECORD& layer = layer_table[current_layer];
  if (layer.flags & LAYER_ON) {
    setcolor(get_visible_color(layer.color));
    set_selected_line_style();
    visit_triangle(t);
    set_normal_line_style();
  }
  return 1;
}

bool is_raw_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// [begin, end) as a whole decimal number: a sign, digits with a point among
// or after them (or a point and digits), an exponent; nothing else (no hex,
// no "inf" or "nan", no trailing letters); false also for a number too large
// to hold.
bool read_decimal_number(const char* begin, const char* end, double& out) {
  const char* p = begin;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  int digits = 0;
  while (p < end && is_digit(*p)) ++p, ++digits;
  if (p < end && *p == '.')
    for (++p; p < end && is_digit(*p); ++p) ++digits;
  if (digits == 0) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int exponent_digits = 0;
    while (p < end && is_digit(*p)) ++p, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  if (p != end) return false;
  // The text is checked: strtod reads all of it (a number too small to hold
  // is 0 or near it, one too large is not finite).
  char text[RAW_LINE_SIZE + 1];
  const std::size_t n = static_cast<std::size_t>(end - begin);
  if (n >= sizeof text) return false;
  std::memcpy(text, begin, n);
  text[n] = '\0';
  out = std::strtod(text, nullptr);
  return std::isfinite(out);
}

}  // namespace

int parse_raw_number_line(const char* line, TRIANGLE_RECORD& out) {
  double v[9];
  int fields = 0;
  const char* p = line;
  for (;;) {
    while (is_raw_separator(*p)) ++p;
    if (!*p) break;
    const char* field = p;
    while (*p && !is_raw_separator(*p)) ++p;
    double number;
    if (!read_decimal_number(field, p, number)) return 0;
    if (fields < 9) v[fields] = number;
    ++fields;
  }
  if (fields < 9) return 0;
  out.corner1 = VEC3{v[0], v[1], v[2]};
  out.corner2 = VEC3{v[3], v[4], v[5]};
  out.corner3 = VEC3{v[6], v[7], v[8]};
  return 1;
}

int import_raw_file(const char* path, RAW_INSERTION_QUESTION ask) {
  FILE* f = dos_fopen(path, "rt");
  if (!f) return 0;
  show_message("\nPlease wait");
  VEC3 insertion{0.0, 0.0, 0.0};
  RAW_GROUP group;
  group.name[0] = '\0';
  group.pending = 0;
  if (!set_aside_selection(group)) {
    show_message("Out Of Memory");
    std::fclose(f);
    return 1;
  }
  long triangles = 0;
  char line[RAW_LINE_SIZE];
  while (read_data_line(line, RAW_LINE_SIZE, f)) {
    std::size_t len = std::strlen(line);
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
    const char* first = line;
    while (*first == ' ') ++first;
    if (!*first) continue;
    const bool number_line = (*first >= '0' && *first <= '9') || *first == '.' || *first == '-' || *first == '+';
    if (!number_line) {
      if (group.pending) place_raw_group(group, insertion, ask, 0);
      copy_text(group.name, static_cast<int>(sizeof group.name), line);
      continue;
    }
    TRIANGLE_RECORD t{};
    if (!parse_raw_number_line(first, t)) continue;
    if (!store_raw_triangle(t, group)) {
      show_message("Out Of Memory");
      break;
    }
    group.pending = 1;
    if (++triangles % 21 == 0) show_progress(".");
  }
  if (group.pending) place_raw_group(group, insertion, ask, 1);
  restore_selection(group);
  flush_progress();
  std::fclose(f);
  return 1;
}

int import_raw_file(const char* path) { return import_raw_file(path, ask_raw_insertion_point); }

int cmd_importraw() {
  return run_import_command(3, [](const char* path) { return import_raw_file(path); });
}
