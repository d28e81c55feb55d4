// EXPORTDXF and EXPORTRAW: the model for other programs, written by the
// object visitors in visit modes 2 and 3 through the entity writers here.
#include "render/exchange_export.h"
#include "model/geometry_sink.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "model/layers.h"
#include "model/visitors.h"
#include "platform/dos.h"
#include "render/pov_writer.h"
#include "shell/command_loop.h"
#include "shell/message.h"
#include "shell/startup.h"

int32_t export_layer = 0;

char* format_fixed(char* first, char* last, double v, int places) {
  static const double scale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  static const uint64_t scale_int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  const double a = std::fabs(v);
  // Past 2^52 units of the last place (and for NaN) the exact digits are the
  // library's.
  if (places < 0 || places > 8 || !(a * scale[places] < 4e15) || last - first < 40) {
    const auto r = std::to_chars(first, last, v, std::chars_format::fixed, places < 0 ? 0 : places);
    return r.ec == std::errc() ? r.ptr : first;
  }
  // a * scale is p + err exactly; p - k is exact, so the fraction's side of
  // one half is known, and a tie goes to the even digit as printf rounds.
  const double s = scale[places];
  const double p = a * s;
  const double err = std::fma(a, s, -p);
  const double k = std::floor(p);
  const double d = p - k;
  uint64_t units = static_cast<uint64_t>(k);
  if (d > 0.5 || (d == 0.5 && (err > 0 || (err == 0 && (units & 1))))) ++units;
  char digits[24];
  int n = 0;
  uint64_t whole = units / scale_int[places], part = units % scale_int[places];
  do {
    digits[n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole);
  char* out = first;
  if (std::signbit(v)) *out++ = '-';
  while (n) *out++ = digits[--n];
  if (places) {
    *out++ = '.';
    for (int i = places - 1; i >= 0; --i, part /= 10) out[i] = static_cast<char>('0' + part % 10);
    out += places;
  }
  return out;
}

namespace {

// An entity is put together in one buffer and written with one call.
struct ENTITY_TEXT {
  char text[8192];  // room for 18 numbers of the longest form (about 330 characters)
  std::size_t size = 0;

  void add(const char* s, std::size_t n) {
    if (n > sizeof text - size) n = sizeof text - size;
    std::memcpy(text + size, s, n);
    size += n;
  }
  void add(const char* s) { add(s, std::strlen(s)); }
  // The shortest text without an exponent that reads back as the same
  // double: a value rounded to DECIMALS places keeps every one of them.
  void add_number(double v) {
    char digits[400];
    const auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed);
    add(digits, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - digits) : 0);
  }
  // Four decimals, as "%3.4f" writes them.
  void add_four_decimals(double v) {
    char digits[400];
    add(digits, static_cast<std::size_t>(format_fixed(digits, digits + sizeof digits, v, 4) - digits));
  }
  void write() {
    if (export_file && size) std::fwrite(text, 1, size, export_file);
    size = 0;
  }
};

void add_layer_group(ENTITY_TEXT& e) {
  const char* name = "";
  if (layer_table && export_layer >= 0 && export_layer < layer_count) name = layer_table[export_layer].name;
  e.add("  8\n");
  e.add(name, strnlen(name, sizeof layer_table[0].name));
  e.add("\n");
}

void add_point_groups(ENTITY_TEXT& e, const char* suffix, const VEC3& point) {
  const double xyz[3] = {point.x, point.y, point.z};
  static const char* const codes[3] = {"  1", "  2", "  3"};
  for (int k = 0; k < 3; ++k) {
    e.add(codes[k]);
    e.add(suffix);
    e.add("\n");
    e.add_number(round_for_output(xyz[k]));
    e.add("\n");
  }
}

void add_raw_triangle(ENTITY_TEXT& e, const VEC3& a, const VEC3& b, const VEC3& c) {
  const double v[9] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
  for (int k = 0; k < 9; ++k) {
    if (k) e.add(" ");
    e.add_four_decimals(v[k]);
  }
  e.add("\n");
}

}  // namespace

void write_dxf_layer_group() {
  if (!export_file) return;
  ENTITY_TEXT e;
  add_layer_group(e);
  e.write();
}

void write_dxf_point_groups(const char* suffix, const VEC3& point) {
  if (!export_file) return;
  ENTITY_TEXT e;
  add_point_groups(e, suffix, point);
  e.write();
}

void write_dxf_3dface(const VEC3& p0, const VEC3& p1, const VEC3& p2, const VEC3& p3) {
  if (!export_file) return;
  ENTITY_TEXT e;
  e.add("  0\n3DFACE\n");
  add_layer_group(e);
  add_point_groups(e, "0", p0);
  add_point_groups(e, "1", p1);
  add_point_groups(e, "2", p2);
  add_point_groups(e, "3", p3);
  e.write();
}

void write_raw_triangle(const VEC3& a, const VEC3& b, const VEC3& c) {
  if (!export_file) return;
  ENTITY_TEXT e;
  add_raw_triangle(e, a, b, c);
  e.write();
}

void write_raw_quad(const VEC3& p0, const VEC3& p1, const VEC3& p2, const VEC3& p3) {
  if (!export_file) return;
  ENTITY_TEXT e;
  add_raw_triangle(e, p0, p1, p2);
  add_raw_triangle(e, p2, p3, p0);
  e.write();
}

// WORK_DIR \ work_name . ext, created for writing; null after the message.
static FILE* create_export_file(const char* ext, char* path, size_t size) {
  std::snprintf(path, size, "%s\\%s.%s", work_dir, work_name, ext);
  FILE* f = dos_fopen(path, "w");
  if (!f) {
    show_message("\nError: Creating <%s>!", path);
    return nullptr;
  }
  // Large writes: an export of many facets is mostly formatting, not calls.
  static char buffer[1 << 18];
  std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
  return f;
}

// Closes the export; a file that could not be written whole (disk full) is
// removed and reported as not created rather than as created. 1 when written.
int close_export_file(const char* path) {
  const bool write_failed = std::ferror(export_file) != 0;
  const bool close_failed = std::fclose(export_file) != 0;
  export_file = nullptr;
  if (!write_failed && !close_failed) return 1;
  dos_remove(path);
  show_message("\nError: Creating <%s>!", path);
  return 0;
}

static void visit_layer_objects(int layer) {
  export_layer = layer;
  for (OBJ_NODE* node = layer_table[layer].head; node; node = node->next) visit_object(node);
}

static const char DXF_TABLES_HEAD[] =
    "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nVPORT\n  70\n0\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLTYPE\n 70\n     1\n"
    "  0\nLTYPE\n  2\nCONTINUOUS\n 70\n    64\n  3\nSolid Line\n 72\n    65\n 73\n     0\n 40\n0.0\n"
    "  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLAYER\n  70\n";

int cmd_exportdxf() {
  pending_command = 0;
  char path[PATH_LENGTH + 1];
  export_file = create_export_file("DXF", path, sizeof path);
  if (!export_file) return 1;
  compute_output_round_step();
  std::fputs(DXF_TABLES_HEAD, export_file);
  std::fprintf(export_file, "      %d\n", layer_count);
  for (int i = 0; i < layer_count; ++i) {
    const LAYER_RECORD& l = layer_table[i];
    std::fprintf(export_file, "  0\nLAYER\n  2\n%.*s\n  70\n0\n  62\n", static_cast<int>(sizeof l.name), l.name);
    std::fprintf(export_file, (l.flags & LAYER_ON) ? "%d\n" : "-%d\n", static_cast<int>(l.color));
    std::fputs("  6\nCONTINUOUS\n", export_file);
  }
  std::fputs("  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n", export_file);
  visit_mode = VISIT_DXF;
  for (int i = 0; i < layer_count; ++i) visit_layer_objects(i);
  visit_mode = VISIT_DRAW;
  std::fputs("  0\nENDSEC\n  0\nEOF", export_file);
  if (close_export_file(path)) show_message("\nDXF file created <%s.DXF>!", work_name);
  return 1;
}

int cmd_exportraw() {
  pending_command = 0;
  char path[PATH_LENGTH + 1];
  export_file = create_export_file("RAW", path, sizeof path);
  if (!export_file) return 1;
  visit_mode = VISIT_RAW;
  for (int i = 0; i < layer_count; ++i) {
    if (!(layer_table[i].flags & LAYER_ON)) continue;
    std::fprintf(export_file, "%.*s\n", static_cast<int>(sizeof layer_table[i].name), layer_table[i].name);
    visit_layer_objects(i);
  }
  visit_mode = VISIT_DRAW;
  if (close_export_file(path)) show_message("\nRAW file created <%s.RAW>!", work_name);
  return 1;
}

static int dxf_triangle(const VEC3& a, const VEC3& b, const VEC3& c) {
  write_dxf_3dface(a, b, c, c);
  return 0;
}

static int dxf_quad(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d) {
  write_dxf_3dface(a, b, c, d);
  return 0;
}

static int raw_triangle(const VEC3& a, const VEC3& b, const VEC3& c) {
  write_raw_triangle(a, b, c);
  return 0;
}

static int raw_quad(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d) {
  write_raw_quad(a, b, c, d);
  return 0;
}

const GEOMETRY_SINK dxf_sink = {.triangle = dxf_triangle, .quad = dxf_quad};
const GEOMETRY_SINK raw_sink = {.triangle = raw_triangle, .quad = raw_quad};
