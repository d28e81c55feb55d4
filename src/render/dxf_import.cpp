// DXF import. A DXF file is a run of line pairs, a group code (an integer,
// perhaps with leading blanks) and its value. The file comes from outside:
// every loop ends at the end of the file, numbers that are not finite read
// as 0, and counts never drive an allocation.
#include "render/dxf_import.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/workfile.h"
#include "platform/dos.h"
#include "shell/command_loop.h"
#include "shell/file_commands.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/message.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "shell/sysvars.h"
#include "shell/tokenizer.h"
#include "shell/viewport.h"

DXF_FILE::DXF_FILE() : stream(nullptr), line{}, name{}, lines_read(0), open_flag(0) {}

DXF_FILE::~DXF_FILE() { close(); }

int DXF_FILE::open(const char* path) {
  close();
  lines_read = 0;
  line[0] = '\0';
  stream = dos_fopen(path, "rt");
  if (!stream) return 0;
  open_flag = 1;
  return 1;
}

int DXF_FILE::next_line() {
  if (!open_flag || !stream) return 0;
  if (!read_data_line(line, static_cast<int>(sizeof line), stream)) {
    line[0] = '\0';
    return 0;
  }
  // Only the line end goes (LF or CR LF): a last line without one is whole.
  std::size_t len = std::strlen(line);
  while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
  ++lines_read;
  return 1;
}

void DXF_FILE::close() {
  if (open_flag && stream) std::fclose(stream);
  stream = nullptr;
  open_flag = 0;
}

namespace {

int line_is(const DXF_FILE& f, const char* word) { return is_same_name(f.line, word); }

// A group-code or integer value line, held at the ends of the int range.
int int_value(const char* text) { return atol_int(text); }

double number_value(const char* text) {
  const double v = std::strtod(text, nullptr);
  return std::isfinite(v) ? v : 0.0;
}

// |v| without overflow.
int magnitude(int v) { return v == INT_MIN ? INT_MAX : (v < 0 ? -v : v); }

// value - 1 without overflow.
int minus_one(int v) { return v == INT_MIN ? INT_MIN : v - 1; }

// The value two lines on (the group code between is passed over).
int read_value(DXF_FILE& f) { return f.next_line() && f.next_line(); }

// One group: its code line and, unless the code is 0, its value line.
// 0 at the end of the file.
int read_group(DXF_FILE& f, int& code) {
  if (!f.next_line()) return 0;
  code = int_value(f.line);
  if (code == 0) return 1;
  return f.next_line();
}

int ask_section_question(const char* prompt) {
  set_input_choices("Y,N", 0, 0);
  set_input_mode(INPUT_NO_POINT);
  if (!prompt_input(prompt)) return -1;
  return input_result == 2 ? 0 : 1;
}

// Layer names as is_same_name compares them (case ignored), each to its
// first layer: a file of many entities or layer entries finds its layers in
// constant time instead of a walk over up to MAX_LAYERS names each.
std::unordered_map<std::string, int> layer_index;
int indexed_layers = 0;
bool index_usable = true;

std::string name_key(const char* s) {
  std::string k;
  for (; *s; ++s) k += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
  return k;
}

void reset_layer_index() {
  layer_index.clear();
  indexed_layers = 0;
  index_usable = true;
}

// The layer named so, as select_layer finds it; -1 when there is none.
int find_layer_named(const char* name) {
  if (layer_count < indexed_layers) reset_layer_index();
  if (index_usable) {
    try {
      for (; indexed_layers < layer_count; ++indexed_layers)
        layer_index.emplace(name_key(layer_table[indexed_layers].name), indexed_layers);
      const auto it = layer_index.find(name_key(name));
      return it == layer_index.end() ? -1 : it->second;
    } catch (const std::bad_alloc&) {
      index_usable = false;
    }
  }
  const int saved = current_layer;
  const int found = select_layer(name) ? current_layer : -1;
  current_layer = saved;
  return found;
}

// The layer that code-8 names, made current when it exists.
void select_entity_layer(const DXF_FILE& f) {
  const int l = find_layer_named(f.line);
  if (l >= 0) current_layer = l;
}

void handle_header_variable(DXF_FILE& f) {
  copy_text(f.name, static_cast<int>(sizeof f.name), f.line);
  const char* v = f.name;
  if (is_same_name(v, "$BLIPMODE")) {
    if (read_value(f)) blips_mode = int_value(f.line);
  } else if (is_same_name(v, "$COORDS")) {
    if (read_value(f)) coords_mode = int_value(f.line);
  } else if (is_same_name(v, "$ORTHOMODE")) {
    if (read_value(f)) ortho_mode = int_value(f.line);
  } else if (is_same_name(v, "$SHADEDGE")) {
    if (read_value(f)) shade_type = int_value(f.line);
  } else if (is_same_name(v, "$SHADEDIF")) {
    if (read_value(f)) shade_diffuse = int_value(f.line);
  } else if (is_same_name(v, "$GRIDMODE")) {
    if (read_value(f)) current_view.GRID = int_value(f.line);
  } else if (is_same_name(v, "$SNAPMODE")) {
    if (read_value(f)) current_view.SNAP = int_value(f.line);
  } else if (is_same_name(v, "$GRIDUNIT") || is_same_name(v, "$SNAPUNIT")) {
    const bool grid = is_same_name(v, "$GRIDUNIT");
    if (!read_value(f)) return;
    const double x = number_value(f.line);
    if (!read_value(f)) return;
    const double y = number_value(f.line);
    if (grid) {
      set_grid_x(current_view, x);
      set_grid_y(current_view, y);
    } else {
      set_snap_x(current_view, x);
      set_snap_y(current_view, y);
    }
  } else if (is_same_name(v, "$VIEWSIZE")) {
    if (read_value(f)) set_area(current_view, number_value(f.line));
  } else if (is_same_name(v, "$ELEVATION")) {
    // One number for a point variable: the setter refuses it, as it refuses
    // a typed number, and the working elevation stays.
    if (read_value(f)) {
      double e = number_value(f.line);
      set_var_double("ELEVATION", e);
    }
  } else if (is_same_name(v, "$VIEWCTR")) {
    if (read_value(f)) read_value(f);
  }
}

// One LAYER entry, after its type line; returns at its code 0.
void read_layer_entry(DXF_FILE& f) {
  int have_layer = 0;
  int code = 0;
  while (read_group(f, code)) {
    if (code == 0) return;
    if (code == 2) {
      char name[256];
      copy_text(name, static_cast<int>(sizeof name), f.line);
      const int l = find_layer_named(name);
      if (l >= 0) {
        current_layer = l;
        have_layer = 1;
      } else {
        // A full table makes no more layers: no walk over it for each entry.
        have_layer = layer_count < MAX_LAYERS ? select_or_create_layer(name) : 0;
      }
    } else if (code == 62 && have_layer && current_layer >= 0 && current_layer < layer_count) {
      const int c = int_value(f.line);
      int colour = magnitude(c);
      // The screen has no colours past its last one.
      if (colour > screen_settings.max_colour) colour = screen_settings.max_colour;
      LAYER_RECORD& l = layer_table[current_layer];
      l.color = colour;
      if (c >= 0)
        l.flags = static_cast<unsigned char>(l.flags | LAYER_ON);
      else
        l.flags = static_cast<unsigned char>(l.flags & ~LAYER_ON);
    }
  }
}

enum { TABLE_GOES_ON = 0, TABLE_ENDED = 1, SECTION_ENDED = 2 };

// The LAYER table after its name line: its groups up to the first entry (70
// is the entry count), then the entries. A count larger than the table stops
// at its "ENDTAB" (or, that missing, at the section's "ENDSEC").
int read_layer_table(DXF_FILE& f) {
  int count = 0, code = 0;
  for (;;) {
    if (!read_group(f, code)) return TABLE_GOES_ON;
    if (code == 0) break;
    if (code == 70) count = int_value(f.line);
  }
  for (int i = 0; i < count; ++i) {
    if (!f.next_line()) return TABLE_GOES_ON;
    if (line_is(f, "ENDTAB")) return TABLE_ENDED;
    if (line_is(f, "ENDSEC")) return SECTION_ENDED;
    read_layer_entry(f);
  }
  return TABLE_GOES_ON;
}

// A table after its "TABLE" line, up to its "ENDTAB". 1 when the section's
// "ENDSEC" came first (the table's end missing).
int read_table(DXF_FILE& f) {
  if (!f.next_line()) return 0;  // the table-name code
  while (f.next_line()) {
    if (line_is(f, "ENDTAB")) return 0;
    if (line_is(f, "ENDSEC")) return 1;
    if (line_is(f, "LAYER")) {
      const int end = read_layer_table(f);
      if (end != TABLE_GOES_ON) return end == SECTION_ENDED;
    }
  }
  return 0;
}

// A 3DFACE after its name line, up to the code 0 after it. A face cut off by
// the end of the file is not made.
void read_3dface(DXF_FILE& f) {
  VEC3 c[4] = {};
  int code = -1;
  while (read_group(f, code)) {
    if (code == 0) break;
    if (code == 8) {
      select_entity_layer(f);
    } else if (code >= 10 && code <= 13) {
      c[code - 10].x = number_value(f.line);
    } else if (code >= 20 && code <= 23) {
      c[code - 20].y = number_value(f.line);
    } else if (code >= 30 && code <= 33) {
      c[code - 30].z = number_value(f.line);
    }
  }
  if (code != 0) return;  // cut off by the end of the file
  if (!create_face_node(FACE_RECORD{c[0], c[1], c[2], c[3]})) return;
  show_message(".");
}

// The four face indexes of a polyface face record, -1 where not given.
struct FACE_INDEXES {
  int index[4];
  int four_sided;
};

void make_polyface_face(const FACE_INDEXES& r, const std::vector<VEC3>& v) {
  const int corners = r.four_sided ? 4 : 3;
  for (int k = 0; k < corners; ++k)
    if (r.index[k] < 0 || static_cast<std::size_t>(r.index[k]) >= v.size()) return;  // not read (yet)
  if (r.four_sided)
    create_face_node(FACE_RECORD{v[r.index[0]], v[r.index[1]], v[r.index[2]], v[r.index[3]]});
  else
    create_triangle_node(TRIANGLE_RECORD{v[r.index[0]], v[r.index[1]], v[r.index[2]]});
}

// Far more vertices than any drawing holds; past it they are dropped.
constexpr std::size_t DXF_MAX_VERTICES = 1u << 24;

// Appends a vertex; one that cannot be held (no memory, past the limit) is
// dropped.
void append_vertex(std::vector<VEC3>& vertices, const VEC3& p) {
  if (vertices.size() >= DXF_MAX_VERTICES) return;
  try {
    vertices.push_back(p);
  } catch (const std::bad_alloc&) {
  }
}

// A mesh's grid matches its vertices: (m + 1) * (n + 1) of them.
bool mesh_grid_matches(const POLY_RECORD& r) {
  if (r.m < 0 || r.n < 0) return false;
  return (static_cast<long long>(r.m) + 1) * (static_cast<long long>(r.n) + 1) == r.count;
}

// A POLYLINE after its name line, up to its "SEQEND". Returns 1 when it ran
// into the section's "ENDSEC" instead (its SEQEND missing), which ends the
// section. A polyline cut off by the end of the file is not made (the faces
// of a polyface mesh read so far stay).
int read_polyline(DXF_FILE& f) {
  POLY_RECORD r{};
  r.subtype = POLY_POLYLINE;
  r.resolution = 8;
  int polyface = 0;
  int code = 0;
  while (read_group(f, code)) {
    if (code == 0) break;
    if (code == 8) {
      select_entity_layer(f);
    } else if (code == 70) {
      const int bits = int_value(f.line);
      if (bits & 1) r.flags |= POLY_CLOSED | POLY_N_CLOSED;
      if (bits & 4) r.flags |= POLY_SPLINE;
      if (bits & 8) r.subtype = POLY_POLYLINE;
      if (bits & 16) r.subtype = POLY_MESH;
      if (bits & 32) r.flags |= POLY_M_CLOSED;
      if (bits & 64) polyface = 1;
    } else if (code == 71) {
      r.m = minus_one(int_value(f.line));
    } else if (code == 72) {
      r.n = minus_one(int_value(f.line));
    }
  }

  // The vertices in file order; create_poly_node stores its own copy.
  std::vector<VEC3> vertices;
  VEC3 point{0.0, 0.0, 0.0};
  int ended_section = 0, complete = 0;
  while (f.next_line()) {
    if (line_is(f, "SEQEND")) {
      complete = 1;
      break;
    }
    if (line_is(f, "ENDSEC")) {
      ended_section = complete = 1;
      break;
    }
    if (!line_is(f, "VERTEX")) continue;
    FACE_INDEXES face{{-1, -1, -1, -1}, 0};
    int vertex_flags = 0;
    while (read_group(f, code)) {
      if (code == 0) break;
      switch (code) {
        case 10: point.x = number_value(f.line); break;
        case 20: point.y = number_value(f.line); break;
        case 30: point.z = number_value(f.line); break;
        case 71:
        case 72:
        case 73:
        case 74: {
          const int i = magnitude(int_value(f.line));
          face.index[code - 71] = minus_one(i);
          // A fourth index of 0 names no vertex: the face is a triangle.
          if (code == 74) face.four_sided = i != 0;
          break;
        }
        case 70: vertex_flags = int_value(f.line); break;
        default: break;
      }
    }
    if (polyface) {
      if (vertex_flags & 64)
        append_vertex(vertices, point);
      else
        make_polyface_face(face, vertices);
    } else if (!(vertex_flags & (1 | 8))) {
      // Vertices that curve or spline fitting made (1, 8) are dropped: the
      // record draws its own B-spline from the frame, the other vertices.
      append_vertex(vertices, point);
    }
  }

  r.vertices = vertices.empty() ? nullptr : vertices.data();
  r.count = static_cast<int32_t>(vertices.size());
  if (r.count >= 2 && complete) {
    if (polyface) {
      show_message(".");
    } else if (r.subtype == POLY_MESH && !mesh_grid_matches(r)) {
      show_message("\nIMPDXF> Mesh skipped: %d vertices for a %d x %d grid", static_cast<int>(r.count),
                   r.m + 1, r.n + 1);
    } else {
      if (!create_poly_node(r)) show_message("\nOut of Memory");
      else show_message(".");
    }
  }
  return ended_section;
}

}  // namespace

int read_dxf_header(DXF_FILE& f) {
  reset_layer_index();
  while (f.next_line()) {
    if (line_is(f, "ENDSEC")) return 1;
    if (f.line[0] == '$') handle_header_variable(f);
  }
  return 0;
}

int read_dxf_tables(DXF_FILE& f) {
  reset_layer_index();
  for (;;) {
    if (!f.next_line() || !f.next_line()) return 0;  // code, value
    if (line_is(f, "ENDSEC")) return 1;
    if (line_is(f, "TABLE") && read_table(f)) return 1;
  }
}

int read_dxf_entities(DXF_FILE& f) {
  reset_layer_index();
  while (f.next_line()) {
    if (line_is(f, "ENDSEC")) return 1;
    if (line_is(f, "3DFACE")) {
      read_3dface(f);
    } else if (line_is(f, "POLYLINE")) {
      if (read_polyline(f)) return 1;
    }
  }
  return 0;
}

int import_dxf_file(const char* path, DXF_SECTION_QUESTION ask) {
  DXF_FILE f;
  if (!f.open(path)) return 0;
  show_message("\nPlease wait");
  int complete = 1;
  while (f.next_line()) {
    if (line_is(f, "HEADER")) {
      const int answer = ask("\nIMPDXF> Parse Header info? <Yes,No> (Y): ");
      if (answer < 0) break;
      if (answer) complete = read_dxf_header(f);
    } else if (line_is(f, "TABLES")) {
      const int answer = ask("\nIMPDXF> Parse Table info for Layers? <Yes,No> (Y): ");
      if (answer < 0) break;
      if (answer) complete = read_dxf_tables(f);
    } else if (line_is(f, "BLOCKS")) {
      const int answer = ask("\nIMPDXF> Parse Block info? <Yes,No> (Y): ");
      if (answer < 0) break;
      if (answer) complete = read_dxf_entities(f);
    } else if (line_is(f, "ENTITIES")) {
      complete = read_dxf_entities(f);
    }
  }
  if (!complete) show_message("\nIMPDXF> The file ends inside a section");
  f.close();
  return 1;
}

int import_dxf_file(const char* path) { return import_dxf_file(path, ask_section_question); }

int run_import_command(int filter, int (*import_file)(const char* path)) {
  pending_command = 0;
  if (browse_file_dialog(filter)) {
    if (!import_file(path_buffer))
      show_message("...Can't Open or Import File!");
    else if (regen_after_create)
      redraw_all_viewports();
  }
  return 1;
}

int cmd_impdxf() {
  return run_import_command(2, [](const char* path) { return import_dxf_file(path); });
}
