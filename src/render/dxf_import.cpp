// DXF import. A DXF file is a run of group pairs, a code line (an integer,
// perhaps with leading blanks) and its value line; only a code 0 names an
// entity, a section or a table, so a value is never taken for a keyword. The
// file comes from outside: every loop ends at the end of the file, numbers
// that are not finite read as 0, and counts never drive an allocation.
#include "render/dxf_import.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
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
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "shell/sysvars.h"
#include "core/tokenizer.h"
#include "core/vector.h"
#include "shell/viewport.h"

namespace {

constexpr std::size_t DXF_BLOCK_SIZE = 1u << 18;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A group-code line: an integer with blanks around it.
bool parse_group_code(const char* text, const char* end, int& code) {
  while (is_blank(*text)) ++text;
  if (*text == '+') ++text;
  const auto [rest, error] = std::from_chars(text, end, code);
  if (error != std::errc() || rest == text) return false;
  for (const char* p = rest; p < end; ++p)
    if (!is_blank(*p)) return false;
  return true;
}

}  // namespace

DXF_FILE::DXF_FILE()
    : stream(nullptr), line{}, line_length(0), name{}, lines_read(0), open_flag(0), code(0), bad_code_line(0) {}

DXF_FILE::~DXF_FILE() { close(); }

int DXF_FILE::open(const char* path) {
  close();
  lines_read = 0;
  line[0] = '\0';
  line_length = 0;
  code = 0;
  bad_code_line = 0;
  pushed_back = 0;
  block_pos = block_end = 0;
  if (!block) {
    block.reset(new (std::nothrow) char[DXF_BLOCK_SIZE]);
    if (!block) return 0;
  }
  stream = dos_fopen(path, "rt");
  if (!stream) return 0;
  open_flag = 1;
  return 1;
}

int DXF_FILE::fill_block() {
  block_pos = 0;
  block_end = std::fread(block.get(), 1, DXF_BLOCK_SIZE, stream);
  return block_end > 0;
}

int DXF_FILE::next_line() {
  if (!open_flag || !stream) return 0;
  std::size_t len = 0;
  bool any = false, zero = false;
  for (;;) {
    if (block_pos == block_end && !fill_block()) break;
    any = true;
    const char* p = block.get() + block_pos;
    const char* const end = block.get() + block_end;
    // Lines are short: one pass copies, finds the line end and any zero byte.
    while (p < end && *p != '\n') {
      zero |= *p == '\0';
      if (len < sizeof line - 1) line[len++] = *p;
      ++p;
    }
    block_pos = static_cast<std::size_t>(p - block.get());
    if (p < end) {
      ++block_pos;  // the line end
      break;
    }
  }
  line[len] = '\0';
  if (!any) {
    line_length = 0;
    return 0;
  }
  // Only the line end goes (LF or CR LF): a last line without one is whole.
  // A zero byte ends the line's text.
  if (zero) len = std::strlen(line);
  while (len > 0 && line[len - 1] == '\r') line[--len] = '\0';
  line_length = static_cast<int>(len);
  ++lines_read;
  return 1;
}

int DXF_FILE::next_pair() {
  if (pushed_back) {
    pushed_back = 0;
    return 1;
  }
  if (bad_code_line || !next_line()) return 0;
  if (!parse_group_code(line, line + line_length, code)) {
    bad_code_line = lines_read;
    return 0;
  }
  return next_line();
}

void DXF_FILE::close() {
  if (open_flag && stream) std::fclose(stream);
  stream = nullptr;
  open_flag = 0;
}

namespace {

bool value_is(const DXF_FILE& f, const char* word) {
  return std::strlen(word) == static_cast<std::size_t>(f.line_length) && is_same_name(f.line, word) != 0;
}

// A pair that starts an entity, a table or a section: code 0 and the name.
bool starts(const DXF_FILE& f, const char* name) { return f.code == 0 && value_is(f, name); }

// A pair that ends the section it is in, or that begins the next one (the
// section's own ENDSEC missing).
bool ends_section(const DXF_FILE& f) {
  return f.code == 0 && (value_is(f, "ENDSEC") || value_is(f, "SECTION") || value_is(f, "EOF"));
}

// An integer value, held at the ends of the int range.
int int_value(const char* text) { return atol_int(text); }

double number_value(const DXF_FILE& f) {
  const char* text = f.line;
  while (is_blank(*text)) ++text;
  if (*text == '+') ++text;
  double v = 0.0;
  const auto result = std::from_chars(text, f.line + f.line_length, v);
  if (result.ec != std::errc()) return 0.0;  // not a number, or out of range
  return std::isfinite(v) ? v : 0.0;
}

// |v| without overflow.
int magnitude(int v) { return v == INT_MIN ? INT_MAX : (v < 0 ? -v : v); }

// value - 1 without overflow.
int minus_one(int v) { return v == INT_MIN ? INT_MIN : v - 1; }

// The colour index of a DXF file, |c| kept as it is up to 255.
constexpr int DXF_MAX_COLOUR = 255;

int ask_section_question(const char* prompt) {
  set_input_choices("Y,N", 0, 0);
  set_input_mode(INPUT_NO_POINT);
  if (!prompt_input(prompt)) return -1;
  return input_result == 2 ? 0 : 1;
}

// The LAYER entries of the import that could not be made (the layer table
// full, or no memory), and the layer that holds what is on them: the last
// layer there was when the first one failed.
struct LAYERS_NOT_MADE {
  int count = 0;
  int layer = -1;
};
LAYERS_NOT_MADE layers_not_made;

// The layers the entities of a section name: the last name looked up and its
// layer, so a run of entities on one layer looks it up once. Entities make no
// layers, so the answer holds for the section.
struct ENTITY_LAYER {
  char name[256] = "";
  int layer = -1;
  bool valid = false;
};

// The layer that code 8 names, made current when it exists; while layers of
// the table could not be made, a name without a layer is taken for one of
// them and goes to the layer that holds their objects.
void select_entity_layer(const DXF_FILE& f, ENTITY_LAYER& last) {
  if (!last.valid || std::strcmp(last.name, f.line) != 0) {
    copy_text(last.name, static_cast<int>(sizeof last.name), f.line);
    last.layer = find_layer_by_name(f.line);
    if (last.layer < 0 && layers_not_made.layer >= 0 && layers_not_made.layer < layer_count)
      last.layer = layers_not_made.layer;
    last.valid = true;
  }
  if (last.layer >= 0) current_layer = last.layer;
}

// The value of a HEADER variable: the next pair's, unless that pair names the
// next variable or ends the section (it is then read again).
bool header_value(DXF_FILE& f) {
  if (!f.next_pair()) return false;
  if (f.code == 0 || f.code == 9) {
    f.push_back_pair();
    return false;
  }
  return true;
}

void handle_header_variable(DXF_FILE& f) {
  copy_text(f.name, static_cast<int>(sizeof f.name), f.line);
  const char* v = f.name;
  if (is_same_name(v, "$BLIPMODE")) {
    if (header_value(f)) blips_mode = int_value(f.line);
  } else if (is_same_name(v, "$COORDS")) {
    if (header_value(f)) coords_mode = int_value(f.line);
  } else if (is_same_name(v, "$ORTHOMODE")) {
    if (header_value(f)) ortho_mode = int_value(f.line);
  } else if (is_same_name(v, "$SHADEDGE")) {
    if (header_value(f)) shade_type = int_value(f.line);
  } else if (is_same_name(v, "$SHADEDIF")) {
    if (header_value(f)) shade_diffuse = int_value(f.line);
  } else if (is_same_name(v, "$GRIDMODE")) {
    if (header_value(f)) current_view.GRID = int_value(f.line);
  } else if (is_same_name(v, "$SNAPMODE")) {
    if (header_value(f)) current_view.SNAP = int_value(f.line);
  } else if (is_same_name(v, "$GRIDUNIT") || is_same_name(v, "$SNAPUNIT")) {
    const bool grid = is_same_name(v, "$GRIDUNIT");
    if (!header_value(f)) return;
    const double x = number_value(f);
    if (!header_value(f)) return;
    const double y = number_value(f);
    if (grid) {
      set_grid_x(current_view, x);
      set_grid_y(current_view, y);
    } else {
      set_snap_x(current_view, x);
      set_snap_y(current_view, y);
    }
  } else if (is_same_name(v, "$VIEWSIZE")) {
    if (header_value(f)) set_area(current_view, number_value(f));
  } else if (is_same_name(v, "$ELEVATION")) {
    // One number for a point variable: the setter refuses it, as it refuses
    // a typed number, and the working elevation stays.
    if (header_value(f)) {
      double e = number_value(f);
      set_var_double("ELEVATION", e);
    }
  }
  // Other variables ($VIEWCTR among them): their values are passed over by
  // the section loop.
}

// One LAYER entry, after its (0, LAYER) pair; the pair that ends it is left
// to be read again.
void read_layer_entry(DXF_FILE& f) {
  int have_layer = 0;
  while (f.next_pair()) {
    if (f.code == 0) {
      f.push_back_pair();
      return;
    }
    if (f.code == 2) {
      char name[256];
      copy_text(name, static_cast<int>(sizeof name), f.line);
      have_layer = select_or_create_layer(name);
      if (!have_layer && layers_not_made.count++ == 0) layers_not_made.layer = layer_count - 1;
    } else if (f.code == 62 && have_layer && current_layer >= 0 && current_layer < layer_count) {
      const int c = int_value(f.line);
      const int colour = magnitude(c);
      LAYER_RECORD& l = layer_table[current_layer];
      l.color = colour > DXF_MAX_COLOUR ? DXF_MAX_COLOUR : colour;
      if (c >= 0)
        l.flags = static_cast<unsigned char>(l.flags | LAYER_ON);
      else
        l.flags = static_cast<unsigned char>(l.flags & ~LAYER_ON);
    }
  }
}

// The next pair with code 0 (an entity, a table or an entry) of a section:
// 1 with it read; 0 at the section's end (its ENDSEC read, or a pair that
// begins the next section or ends the file, left to be read again); -1 at the
// end of the file.
int next_in_section(DXF_FILE& f) {
  while (f.next_pair()) {
    if (f.code != 0) continue;
    if (value_is(f, "ENDSEC")) return 0;
    if (ends_section(f)) {
      f.push_back_pair();
      return 0;
    }
    return 1;
  }
  return -1;
}

// A table after its (0, TABLE) pair, up to its ENDTAB: the result of
// next_in_section, 1 at the ENDTAB. Every entry of a LAYER table is read,
// whatever count its head gives; a table whose ENDTAB is missing ends with
// the section.
int read_table(DXF_FILE& f) {
  if (!f.next_pair()) return -1;
  const bool layers = f.code == 2 && value_is(f, "LAYER");
  if (f.code == 0) f.push_back_pair();
  int next;
  while ((next = next_in_section(f)) == 1) {
    if (value_is(f, "ENDTAB")) return 1;
    if (layers && value_is(f, "LAYER")) read_layer_entry(f);
  }
  return next;
}

// A 3DFACE after its (0, 3DFACE) pair, up to the next code 0 (left to be read
// again). A face cut off by the end of the file is not made.
void read_3dface(DXF_FILE& f, ENTITY_LAYER& last) {
  VEC3 c[4] = {};
  bool ended = false;
  while (f.next_pair()) {
    const int code = f.code;
    if (code == 0) {
      f.push_back_pair();
      ended = true;
      break;
    }
    if (code == 8) {
      select_entity_layer(f, last);
    } else if (code >= 10 && code <= 13) {
      c[code - 10].x = number_value(f);
    } else if (code >= 20 && code <= 23) {
      c[code - 20].y = number_value(f);
    } else if (code >= 30 && code <= 33) {
      c[code - 30].z = number_value(f);
    }
  }
  if (!ended) return;
  if (!create_face_node(FACE_RECORD{c[0], c[1], c[2], c[3]})) return;
  show_progress(".");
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

// The object coordinate system of a 2D entity, its axes in world
// coordinates by DXF's arbitrary-axis rule: z along the extrusion; x is
// world y (when z is within 1/64 of the world z axis) or world z, crossed
// with z; y is z crossed with x. An extrusion of no length (or not a number)
// is the world z axis.
struct OBJECT_AXES {
  VEC3 x, y, z;
};

OBJECT_AXES object_axes(const VEC3& extrusion) {
  const double length = get_vec3_length(extrusion);
  OBJECT_AXES a{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (!(length > 0.0) || !std::isfinite(length)) return a;
  divide_vec3(a.z, extrusion, length);
  constexpr double ONE_64TH = 1.0 / 64.0;
  const VEC3 helper = std::fabs(a.z.x) < ONE_64TH && std::fabs(a.z.y) < ONE_64TH ? VEC3{0, 1, 0} : VEC3{0, 0, 1};
  VEC3 x;
  cross_vec3(x, helper, a.z);
  divide_vec3(a.x, x, get_vec3_length(x));
  VEC3 y;
  cross_vec3(y, a.z, a.x);
  divide_vec3(a.y, y, get_vec3_length(y));
  return a;
}

VEC3 object_to_world(const OBJECT_AXES& a, const VEC3& p) {
  return VEC3{p.x * a.x.x + p.y * a.y.x + p.z * a.z.x, p.x * a.x.y + p.y * a.y.y + p.z * a.z.y,
              p.x * a.x.z + p.y * a.y.z + p.z * a.z.z};
}

// A POLYLINE after its (0, POLYLINE) pair, up to its SEQEND. An entity other
// than a VERTEX (the section's ENDSEC among them) ends a polyline whose SEQEND
// is missing and is left to be read again. A polyline cut off by the end of
// the file is not made (the faces of a polyface mesh read so far stay).
void read_polyline(DXF_FILE& f, ENTITY_LAYER& last) {
  POLY_RECORD r{};
  r.subtype = POLY_POLYLINE;
  r.resolution = 8;
  int polyface = 0;
  // A 2D polyline (none of the 3D polyline, mesh and polyface bits) has its
  // vertices in its object coordinates, at its elevation (30, or 38 of older
  // files) when one is given.
  bool two_d = true, has_elevation = false;
  double elevation = 0.0;
  VEC3 extrusion{0.0, 0.0, 1.0};
  bool header_ended = false;
  while (f.next_pair()) {
    if (f.code == 0) {
      header_ended = true;
      f.push_back_pair();
      break;
    }
    if (f.code == 8) {
      select_entity_layer(f, last);
    } else if (f.code == 70) {
      const int bits = int_value(f.line);
      // Bit 1 closes the mesh's M direction (its rows), bit 32 its N
      // direction (the vertices of a row).
      if (bits & 1) r.flags |= POLY_CLOSED | POLY_N_CLOSED;
      if (bits & 4) r.flags |= POLY_SPLINE;
      if (bits & 8) r.subtype = POLY_POLYLINE;
      if (bits & 16) r.subtype = POLY_MESH;
      if (bits & 32) r.flags |= POLY_M_CLOSED;
      if (bits & 64) polyface = 1;
      if (bits & (8 | 16 | 64)) two_d = false;
    } else if (f.code == 30 || f.code == 38) {
      elevation = number_value(f);
      has_elevation = true;
    } else if (f.code == 210) {
      extrusion.x = number_value(f);
    } else if (f.code == 220) {
      extrusion.y = number_value(f);
    } else if (f.code == 230) {
      extrusion.z = number_value(f);
    } else if (f.code == 71) {
      // A DXF mesh is M rows (71) of N vertices (72).
      r.n = minus_one(int_value(f.line));
    } else if (f.code == 72) {
      r.m = minus_one(int_value(f.line));
    }
  }
  if (!header_ended) return;

  // The vertices in file order; create_poly_node stores its own copy.
  std::vector<VEC3> vertices;
  VEC3 point{0.0, 0.0, 0.0};
  bool complete = false;
  while (f.next_pair()) {
    if (f.code != 0) continue;
    if (value_is(f, "SEQEND")) {
      complete = true;
      break;
    }
    if (!value_is(f, "VERTEX")) {
      f.push_back_pair();
      complete = true;
      break;
    }
    FACE_INDEXES face{{-1, -1, -1, -1}, 0};
    int vertex_flags = 0;
    while (f.next_pair()) {
      const int code = f.code;
      if (code == 0) {
        f.push_back_pair();
        break;
      }
      switch (code) {
        case 10: point.x = number_value(f); break;
        case 20: point.y = number_value(f); break;
        case 30: point.z = number_value(f); break;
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

  if (two_d) {
    const OBJECT_AXES axes = object_axes(extrusion);
    for (VEC3& v : vertices) {
      if (has_elevation) v.z = elevation;
      v = object_to_world(axes, v);
    }
  }

  // A smoothed mesh is drawn with 8 x 8 steps a patch, as MESH Edit's
  // smoothing sets them (V steps of 0 would draw and export nothing).
  if (r.subtype == POLY_MESH) r.angle = 8.0;
  r.vertices = vertices.empty() ? nullptr : vertices.data();
  r.count = static_cast<int32_t>(vertices.size());
  if (r.count < 2 || !complete) return;
  if (polyface) {
    show_progress(".");
  } else if (r.subtype == POLY_MESH && !mesh_grid_matches(r)) {
    show_message("\nIMPDXF> Mesh skipped: %d vertices for a %d x %d grid", static_cast<int>(r.count),
                 r.n + 1, r.m + 1);
  } else if (!create_poly_node(r)) {
    show_message("\nOut of Memory");
  } else {
    show_progress(".");
  }
}

}  // namespace

int read_dxf_header(DXF_FILE& f) {
  while (f.next_pair()) {
    if (f.code == 9) {
      handle_header_variable(f);
    } else if (f.code == 0) {
      if (!value_is(f, "ENDSEC")) f.push_back_pair();  // the section's end missing
      return 1;
    }
  }
  return 0;
}

int read_dxf_tables(DXF_FILE& f) {
  int next;
  while ((next = next_in_section(f)) == 1) {
    if (!value_is(f, "TABLE")) continue;
    const int end = read_table(f);
    if (end != 1) return end == 0;
  }
  return next == 0;
}

int read_dxf_entities(DXF_FILE& f) {
  ENTITY_LAYER last;
  int next;
  while ((next = next_in_section(f)) == 1) {
    if (value_is(f, "3DFACE"))
      read_3dface(f, last);
    else if (value_is(f, "POLYLINE"))
      read_polyline(f, last);
  }
  return next == 0;
}

int import_dxf_file(const char* path, DXF_SECTION_QUESTION ask) {
  DXF_FILE f;
  if (!f.open(path)) return 0;
  show_message("\nPlease wait");
  layers_not_made = LAYERS_NOT_MADE{};
  int complete = 1;
  while (f.next_pair()) {
    if (starts(f, "EOF")) break;
    if (!starts(f, "SECTION")) continue;  // a refused section is passed pair by pair
    if (!f.next_pair()) break;
    if (f.code != 2) {
      f.push_back_pair();
      continue;
    }
    if (value_is(f, "HEADER")) {
      const int answer = ask("\nIMPDXF> Parse Header info? <Yes,No> (Y): ");
      if (answer < 0) break;
      if (answer) complete = read_dxf_header(f);
    } else if (value_is(f, "TABLES")) {
      const int answer = ask("\nIMPDXF> Parse Table info for Layers? <Yes,No> (Y): ");
      if (answer < 0) break;
      if (answer) complete = read_dxf_tables(f);
    } else if (value_is(f, "BLOCKS")) {
      const int answer = ask("\nIMPDXF> Parse Block info? <Yes,No> (Y): ");
      if (answer < 0) break;
      if (answer) complete = read_dxf_entities(f);
    } else if (value_is(f, "ENTITIES")) {
      complete = read_dxf_entities(f);
    }
  }
  flush_progress();
  if (layers_not_made.count > 0 && layers_not_made.layer >= 0 && layers_not_made.layer < layer_count) {
    const char* held = layer_table[layers_not_made.layer].name;
    if (layer_count >= MAX_LAYERS)
      show_message("\nIMPDXF> %d layers could not be made (%d at most): their objects are on layer %s",
                   layers_not_made.count, static_cast<int>(MAX_LAYERS), held);
    else
      show_message("\nIMPDXF> %d layers could not be made (out of memory): their objects are on layer %s",
                   layers_not_made.count, held);
  }
  if (f.bad_code_line)
    show_message("\nIMPDXF> Line %d is not a group code: the rest of the file is passed over", f.bad_code_line);
  else if (!complete)
    show_message("\nIMPDXF> The file ends inside a section");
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
