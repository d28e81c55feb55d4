// Object declarations in the scene file: primitives as POV-Ray shapes,
// polyline-family surfaces as unions of the triangles their visitors hand to
// TRIANGLE.TMP, smoothed meshes as their bicubic patches.
#include "render/pov_objects.h"
#include "model/geometry_sink.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/layers.h"
#include "model/light.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "platform/dos.h"
#include "render/exchange_export.h"
#include "core/byte_codec.h"
#include "render/pov_writer.h"
#include "render/shared_corners.h"
#include "shell/mouse_and_screen_saves.h"

FILE* temp_triangle_file = nullptr;
int32_t temp_triangle_count = 0;
VEC3* temp_triangles = nullptr;
int32_t temp_triangles_streamed = 0;
int temp_triangles_force_stream = 0;
int temp_triangles_force_direct = 0;

static std::vector<uint32_t> undeclared_objects;

void clear_undeclared_objects() { undeclared_objects.clear(); }

// The numbers are marked in rising order.
int is_undeclared_object(uint32_t number) {
  return std::binary_search(undeclared_objects.begin(), undeclared_objects.end(), number) ? 1 : 0;
}

static void mark_undeclared(uint32_t number) {
  try {
    undeclared_objects.push_back(number);
  } catch (const std::bad_alloc&) {
    // Without memory the statement stays; POV-Ray then names the object.
  }
}

static const char TEMP_TRIANGLE_NAME[] = "TRIANGLE.TMP";
static char temp_triangle_buffer[1 << 16];

// ---- primitives --------------------------------------------------------------

namespace {
const struct {
  int32_t kind;
  const char* name;
} PRIMITIVE_DECLARATION_NAMES[] = {
    {PRIM_SPHERE, "Sphere"}, {PRIM_CONE, "Cone"},   {PRIM_TORUS, "Torus"},
    {PRIM_DISC, "Disc"},     {PRIM_PLANE, "Plane"}, {PRIM_CUBE, "Box"},
    {PRIM_HEIGHTFIELD, "Height_Field"},
};
}  // namespace

const char* primitive_declaration_name(int32_t kind) {
  for (const auto& entry : PRIMITIVE_DECLARATION_NAMES)
    if (entry.kind == kind) return entry.name;
  return nullptr;
}

void write_pov_primitive(OBJ_NODE* node, int layer, uint32_t number) {
  FILE* f = export_file;
  const PRIMITIVE_RECORD& r = *static_cast<const PRIMITIVE_RECORD*>(node->record);
  // The layer's name as a comment, made once for the primitives of a layer.
  static std::string layer_raw, layer_comment;
  if (layer_raw != layer_table[layer].name) {
    layer_raw = layer_table[layer].name;
    layer_comment = scene_comment_text(layer_table[layer].name);
  }
  const char* layer_name = layer_comment.c_str();
  const char* name = primitive_declaration_name(r.kind);
  if (name == nullptr) {
    write_scene_text("\n\n// H%" PRIu32 ": a primitive of unknown kind %d, left out // LAYER: %s", number,
                     static_cast<int>(r.kind), layer_name);
    mark_undeclared(number);
    return;
  }
  if (r.kind == PRIM_CONE && round_for_output(r.length) == 0.0) {
    // POV-Ray refuses a cone whose two ends coincide, and would then render
    // nothing at all: the object is left out of the scene instead.
    write_scene_text("\n\n// H%" PRIu32 "_Cone: both ends at one point, left out // LAYER: %s", number,
                 layer_name);
    mark_undeclared(number);
    return;
  }
  if (r.kind == PRIM_HEIGHTFIELD && r.file_name[0] == '\0') {
    // A height field made with its defaults names no image; POV-Ray
    // refuses the whole scene over an empty file name.
    write_scene_text("\n\n// H%" PRIu32 "_Height_Field: no image file, left out // LAYER: %s", number, layer_name);
    mark_undeclared(number);
    return;
  }
  write_scene_text("\n\n#declare H%" PRIu32 "_%s = ", number, name);
  switch (r.kind) {
    case PRIM_SPHERE:
      write_scene_text("sphere { // LAYER: %s", layer_name);
      write_scene_text("\n    <0.0, 0.0, 0.0>, %g ", round_for_output(r.radius1));
      break;
    case PRIM_CONE:
      write_scene_text("cone { // LAYER: %s", layer_name);
      write_scene_text("\n    <0.0, 0.0, 0.0>, %g, <%g, 0.0, 0.0>, %g %s", round_for_output(r.radius1),
                   round_for_output(r.length), round_for_output(r.radius2),
                   (r.flags & PRIM_FLAG_OPEN) ? "open" : "");
      break;
    case PRIM_TORUS:
      write_scene_text("torus { // LAYER: %s", layer_name);
      write_scene_text("\n    %g, %g sturm", round_for_output(r.radius1), round_for_output(r.radius2));
      break;
    case PRIM_DISC:
      write_scene_text("disc { // LAYER: %s", layer_name);
      write_scene_text("\n    <0.0, 0.0, 0.0>, <0.0, 1.0, 0.0>, %g, %g", round_for_output(r.radius2),
                   round_for_output(r.radius1));
      break;
    case PRIM_PLANE:
      write_scene_text("plane { y, 0.0 // LAYER: %s", layer_name);
      break;
    case PRIM_CUBE: {
      write_scene_text("box { // LAYER: %s", layer_name);
      fputs_unlocked("\n    <0.0, 0.0, 0.0>, ", f);
      write_pov_vector(r.size);
      fputs_unlocked(" ", f);
      break;
    }
    case PRIM_HEIGHTFIELD: {
      char name[sizeof r.file_name + 1];
      std::memcpy(name, r.file_name, sizeof r.file_name);
      name[sizeof r.file_name] = '\0';
      const std::string file = scene_quoted_text(scene_file_name(name).c_str());
      write_scene_text("height_field { // LAYER: %s", layer_name);
      if (r.image_type == PRIM_IMAGE_GIF)
        write_scene_text("\n    gif \"%s\"  water_level %g", file.c_str(), round_for_output(r.radius1));
      else if (r.image_type == PRIM_IMAGE_TGA)
        write_scene_text("\n    tga \"%s\"", file.c_str());
      else
        write_scene_text("\n    pot \"%s\"", file.c_str());
      break;
    }
    default:
      break;
  }
  if (const char* t = scene_texture_name(node->texture)) std::fprintf(f, "\n    texture { %s } ", t);
  if (r.scale.x != 1.0 || r.scale.y != 1.0 || r.scale.z != 1.0) {
    fputs_unlocked("\n    scale ", f);
    write_pov_vector(r.scale);
  }
  const VEC3& rot = r.rotation;
  if (rot.x != 0.0 || rot.y != 0.0 || rot.z != 0.0) {
    if (r.flags & PRIM_FLAG_ORDER_XYZ) {
      fputs_unlocked("\n    rotate ", f);
      write_pov_vector(rot);
    } else {
      if (rot.x != 0.0) write_scene_text("\n    rotate <%g, .0, .0>", round_for_output(rot.x));
      if (rot.z != 0.0) write_scene_text("\n    rotate <.0, .0, %g>", round_for_output(rot.z));
      if (rot.y != 0.0) write_scene_text("\n    rotate <.0, %g, .0>", round_for_output(rot.y));
    }
  }
  if (r.position.x != 0.0 || r.position.y != 0.0 || r.position.z != 0.0) {
    fputs_unlocked("\n    translate ", f);
    write_pov_vector(r.position);
  }
  if (node->flags & OBJ_NO_SHADOW) fputs_unlocked("\n    no_shadow", f);
  fputs_unlocked("\n}", f);
}

// ---- TRIANGLE.TMP ------------------------------------------------------------

int open_temp_triangle_file() {
  // A fresh file of our own: a link planted under the name is not followed.
  temp_triangle_file = dos_create_fresh(TEMP_TRIANGLE_NAME);
  if (temp_triangle_file == nullptr) return 0;
  std::setvbuf(temp_triangle_file, temp_triangle_buffer, _IOFBF, sizeof temp_triangle_buffer);
  temp_triangle_count = 0;
  return 1;
}

void close_temp_triangle_file() {
  if (temp_triangle_file != nullptr) std::fclose(temp_triangle_file);
  temp_triangle_file = nullptr;
  dos_remove(TEMP_TRIANGLE_NAME);
}

int write_temp_triangle(VEC3 p1, VEC3 p2, VEC3 p3) {
  if (temp_triangle_file == nullptr) return 0;
  unsigned char rec[TEMP_TRIANGLE_RECORD_SIZE];
  const VEC3* p[3] = {&p1, &p2, &p3};
  for (int k = 0; k < 3; ++k) put_le_vec3(rec + 24 * k, *p[k]);
  if (fwrite_unlocked(rec, sizeof rec, 1, temp_triangle_file) != 1) return 0;
  ++temp_triangle_count;
  return 1;
}

static int read_temp_record(VEC3 out[3]) {
  unsigned char rec[TEMP_TRIANGLE_RECORD_SIZE];
  if (std::fread(rec, sizeof rec, 1, temp_triangle_file) != 1) return 0;
  for (int k = 0; k < 3; ++k) out[k] = get_le_vec3(rec + 24 * k);
  return 1;
}

void sum_temp_vertex_normals(int32_t index, VEC3& acc, const VEC3& vertex) {
  int added = 0;
  auto consider = [&](const VEC3 q[3]) {
    if (is_degenerate_triangle(q)) return;
    if (is_same_vertex(q[0], vertex) || is_same_vertex(q[1], vertex) || is_same_vertex(q[2], vertex)) {
      add_to_vec3(acc, triangle_face_normal(q));
      ++added;
    }
  };
  if (!temp_triangles_streamed) {
    for (int32_t j = 0; j < temp_triangle_count; ++j)
      if (j != index) consider(temp_triangles + 3 * j);
  } else {
    std::rewind(temp_triangle_file);
    VEC3 q[3];
    for (int32_t j = 0; read_temp_record(q); ++j)
      if (j != index) consider(q);
  }
  divide_vec3(acc, acc, 1.0 + added);
}

// The corner normals of the object being written, when the heap copy and
// the index could be made; null otherwise (the direct search is used).
static const SharedCornerNormals* temp_corner_normals = nullptr;

// The text of record `index` (corners p) at out; the end.
static char* put_pov_triangle(char* out, const OBJ_NODE* node, const VEC3 p[3], int32_t index) {
  if (!(node->flags & OBJ_SMOOTH_TRIANGLE)) return put_pov_triangle_text(out, p, nullptr, nullptr, node->flags & OBJ_NO_SHADOW);
  VEC3 normals[3];
  if (temp_corner_normals != nullptr) {
    temp_corner_normals->normals(index, normals);
  } else {
    for (int k = 0; k < 3; ++k) {
      normals[k] = triangle_face_normal(p);
      sum_temp_vertex_normals(index, normals[k], p[k]);
    }
  }
  return put_pov_triangle_text(out, p, normals, nullptr, node->flags & OBJ_NO_SHADOW);
}

void write_pov_triangle(OBJ_NODE* node, const VEC3 p[3], int32_t index) {
  char text[POV_TRIANGLE_TEXT_ROOM];
  const char* const end = put_pov_triangle(text, node, p, index);
  if (end == text) return;  // degenerate as written
  fwrite_unlocked(text, 1, static_cast<size_t>(end - text), export_file);
  show_triangle_mark();
}

// Up to n records from where TRIANGLE.TMP stands into at (3 n corners), in
// one piece, each then decoded in place (a record and its three corners
// take the same bytes); the number read.
static size_t read_temp_records(VEC3* at, size_t n) {
  static_assert(3 * sizeof(VEC3) == TEMP_TRIANGLE_RECORD_SIZE);
  const size_t read = n == 0 ? 0 : std::fread(at, TEMP_TRIANGLE_RECORD_SIZE, n, temp_triangle_file);
  for (size_t i = 0; i < 3 * read; ++i) {
    unsigned char corner[24];
    std::memcpy(corner, &at[i], sizeof corner);
    at[i] = get_le_vec3(corner);
  }
  return read;
}

// Plain triangles need no record but their own: the records are read a run
// at a time into one of two places, the next run while the texts of the one
// before are made (no block as large as the file, which the system would
// first have to map and clear). 0 when the places could not be had (nothing
// written then).
static int write_plain_temp_triangles(OBJ_NODE* node) {
  if (temp_triangle_count <= 0) return 0;
  std::vector<VEC3> places;
  size_t run = 0, got[2] = {0, 0};
  bool placed = false;
  temp_triangles_streamed = 0;
  std::rewind(temp_triangle_file);
  try {
    write_triangle_texts(
        static_cast<size_t>(temp_triangle_count),
        [&](size_t i, char* out) {
          const size_t slot = (i / run) & 1, at = i % run;
          if (at >= got[slot]) return out;  // past the end of a short file
          const VEC3* p = places.data() + 3 * (slot * run + at);
          return is_degenerate_triangle(p) ? out : put_pov_triangle(out, node, p, static_cast<int32_t>(i));
        },
        [&](size_t first, size_t n) {
          if (first == 0) {
            run = n;
            places.resize(6 * run);  // before any text: a refusal ends the call
            placed = true;
          }
          const size_t slot = (first / run) & 1;
          got[slot] = read_temp_records(places.data() + 3 * slot * run, n);
        });
  } catch (const std::bad_alloc&) {
    if (placed) throw;  // texts written: not to be written again
    return 0;
  }
  return 1;
}

void write_pov_temp_triangles(OBJ_NODE* node) {
  if (temp_triangle_file == nullptr) return;
  // Triangles lost on a full disk would leave a hole in the object: the
  // scene is then not whole and does not replace the old one.
  if (std::fflush(temp_triangle_file) != 0 || std::ferror(temp_triangle_file)) {
    show_message("\nError: Writing <TRIANGLE.TMP>...can't add poly to POV file!");
    fail_export_file();
    return;
  }
  if (!(node->flags & OBJ_SMOOTH_TRIANGLE) && !temp_triangles_force_stream && write_plain_temp_triangles(node)) return;
  VEC3* all = nullptr;
  if (!temp_triangles_force_stream && temp_triangle_count > 0)
    all = new (std::nothrow) VEC3[static_cast<size_t>(temp_triangle_count) * 3];
  if (all != nullptr || temp_triangle_count == 0) {
    temp_triangles_streamed = 0;
    temp_triangles = all;
    std::rewind(temp_triangle_file);
    const size_t read = read_temp_records(all, static_cast<size_t>(temp_triangle_count));
    temp_triangle_count = static_cast<int32_t>(read);  // a short file counts what is there
    std::unique_ptr<SharedCornerNormals> corner_normals;
    if ((node->flags & OBJ_SMOOTH_TRIANGLE) && !temp_triangles_force_direct) {
      try {
        corner_normals = std::make_unique<SharedCornerNormals>();
        corner_normals->use_triangles(all, static_cast<size_t>(temp_triangle_count));
        corner_normals->compute();
      } catch (const std::bad_alloc&) {
        corner_normals.reset();  // the direct search needs no more memory
      }
    }
    temp_corner_normals = corner_normals.get();
    const SharedCornerNormals* const index = corner_normals.get();
    write_triangle_texts(static_cast<size_t>(temp_triangle_count), [&](size_t i, char* out) {
      const int32_t at = static_cast<int32_t>(i);
      if (index ? !index->takes_part(at) : is_degenerate_triangle(all + 3 * i)) return out;
      return put_pov_triangle(out, node, all + 3 * i, at);
    });
    temp_corner_normals = nullptr;
    delete[] all;
    temp_triangles = nullptr;
    return;
  }
  temp_triangles_streamed = 1;
  std::rewind(temp_triangle_file);
  VEC3 q[3];
  for (int32_t i = 0; read_temp_record(q); ++i) {
    if (is_degenerate_triangle(q)) continue;
    long pos = std::ftell(temp_triangle_file);
    write_pov_triangle(node, q, i);
    std::fseek(temp_triangle_file, pos, SEEK_SET);
  }
}

// ---- polyline-family surfaces -----------------------------------------------

namespace {

// POV-Ray splits a patch into 2^u_steps x 2^v_steps pieces: a U or V SIZE
// that is fine for drawing (20 steps) would exhaust its memory, and one out
// of range crashes it. The written steps are held to 0 .. 8, 8 being the
// largest size the program itself gives a patch.
constexpr int POV_PATCH_MAX_STEPS = 8;

// A step count truncated to an integer and held to the range above; not a
// number gives 0.
int pov_patch_steps(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= POV_PATCH_MAX_STEPS) return POV_PATCH_MAX_STEPS;
  return static_cast<int>(v);
}

int32_t patch_count = 0;

int count_patch(const POLY_RECORD&, int) {
  ++patch_count;
  return 0;
}

// The patches a smoothed mesh's grid holds; a damaged record may hold none.
int32_t count_bezier_patches(const POLY_RECORD& r) {
  patch_count = 0;
  for_each_bezier_patch(r, count_patch);
  return patch_count;
}

int write_bezier_patch(const POLY_RECORD& r, int seam_n) {
  FILE* f = export_file;
  const int steps = pov_patch_steps(r.resolution), angle = pov_patch_steps(r.angle);
  std::fputs("\n    bicubic_patch {", f);
  write_scene_text("\n        type 1   flatness %g   u_steps %d   v_steps %d", r.point_a.x, seam_n ? angle : steps,
               seam_n ? steps : angle);
  for (int k = 0; k < 4; ++k) {
    std::fputs("\n        ", f);
    for (int l = 0; l < 4; ++l) {
      write_pov_vector(patch_control_points[k * 4 + l]);
      if (l < 3) std::fputs(", ", f);
    }
    if (k < 3) std::fputs(",", f);
  }
  std::fputs("\n    }", f);
  return 0;
}

}  // namespace

void write_pov_bezier_patches(const POLY_RECORD& r, int layer) {
  const bool one = r.n / 2 == 1 && r.m / 2 == 1 && !(r.flags & (POLY_N_CLOSED | POLY_M_CLOSED));
  write_scene_text("Bezier = %s { // LAYER: %s", one ? "object" : "union",
               scene_comment_text(layer_table[layer].name).c_str());
  for_each_bezier_patch(r, write_bezier_patch);
}

void write_pov_poly_surface(OBJ_NODE* node, int layer, uint32_t number) {
  POLY_RECORD& r = *static_cast<POLY_RECORD*>(node->record);
  if (r.subtype == POLY_POLYLINE) return;
  int bezier = r.subtype == POLY_MESH && (r.flags & 0x02);
  const char* name = nullptr;
  switch (r.subtype) {
    case POLY_EXTRUDE: name = "Extrude"; break;
    case POLY_REVOLUTION: name = "Revolution"; break;
    case POLY_CONE_SWEEP: name = "ConeSweep"; break;
    case POLY_MESH: name = "Mesh"; break;
    case POLY_PCUBE: name = "PolyCube"; break;
    case POLY_WEDGE: name = "PolyWedge"; break;
    case POLY_PYRAMID: name = "PolyPyramid"; break;
    default: return;
  }
  if (r.vertices == nullptr || r.count < 2) {
    // A record of fewer than two vertices (from a file) makes no surface.
    write_scene_text("\n\n// H%" PRIu32 "_%s: fewer than 2 vertices, left out // LAYER: %s", number,
                     bezier ? "Bezier" : name, scene_comment_text(layer_table[layer].name).c_str());
    mark_undeclared(number);
    return;
  }
  if (bezier) {
    // POV-Ray refuses an empty union: a mesh whose grid holds no patch gets
    // no declaration.
    if (count_bezier_patches(r) == 0) {
      mark_undeclared(number);
      return;
    }
    write_scene_text("\n\n#declare H%" PRIu32 "_", number);
    write_pov_bezier_patches(r, layer);
    if (const char* t = scene_texture_name(node->texture)) std::fprintf(export_file, "\n    texture { %s }", t);
    std::fputs("\n}", export_file);
    return;
  }
  if (!open_temp_triangle_file()) {
    show_message("\nError: Creating <TRIANGLE.TMP>...can't add poly to POV file!");
    mark_undeclared(number);
    return;
  }
  write_scene_text("\n\n#declare H%" PRIu32 "_%s = union { // LAYER: %s", number, name,
               scene_comment_text(layer_table[layer].name).c_str());
  temp_triangle_count = 0;
  visit_object(node);
  write_pov_temp_triangles(node);
  close_temp_triangle_file();
  show_union_mark();
  if (const char* t = scene_texture_name(node->texture)) std::fprintf(export_file, "\n    texture { %s }", t);
  std::fputs("\n}", export_file);
}

static int scene_triangle(const VEC3& a, const VEC3& b, const VEC3& c) {
  write_temp_triangle(a, b, c);
  return 0;
}

static int scene_quad(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d) {
  write_temp_triangle(a, b, c);
  write_temp_triangle(c, d, a);
  return 0;
}

// Area light sizes written to the scene: the ray tracer refuses a count
// below 1 (the dialog takes 0, a file may hold less), and a damaged file's
// count must not hand it millions of shadow rays a pixel.
static const int32_t AREA_LIGHT_COUNT_MAX = 1024;
static int area_light_count(int32_t n) { return n < 1 ? 1 : (n > AREA_LIGHT_COUNT_MAX ? AREA_LIGHT_COUNT_MAX : n); }

// The body of a light_source statement: position and colour, then the area
// light's axes and sizes, then the spotlight's cone.
static int write_light_source_body(const LIGHT_RECORD& r) {
  std::fprintf(export_file, "\n    <%3.4f, %3.4f, %3.4f>", r.position.x, r.position.y, r.position.z);
  std::fprintf(export_file, "\n    color rgb<%3.4f, %3.4f, %3.4f>", r.color.x, r.color.y, r.color.z);
  if (r.flags & LIGHT_AREA) {
    VEC3 P, T, R[4];
    light_area_frame(r, P, T, R);
    VEC3 axis1, axis2;
    axis1.x = ((R[1].x - R[0].x) / 2 + R[1].x) / 2;
    axis1.y = ((R[1].y - R[0].y) / 2 + R[1].y) / 2;
    axis1.z = ((R[1].z - R[0].z) / 2 + R[1].z) / 2;
    axis2.x = ((R[2].x - R[1].x) / 2 + R[2].x) / 2;
    axis2.y = ((R[2].y - R[1].y) / 2 + R[2].y) / 2;
    axis2.z = ((R[2].z - R[1].z) / 2 + R[2].z) / 2;
    std::fprintf(export_file, "\n\n    area_light <%3.4f, %3.4f, %3.4f>, ", axis1.x, axis1.y, axis1.z);
    std::fprintf(export_file, "<%3.4f, %3.4f, %3.4f>, %d, %d", axis2.x, axis2.y, axis2.z,
                 area_light_count(r.area_n1), area_light_count(r.area_n2));
    std::fprintf(export_file, "\n    adaptive %d", static_cast<int>(r.adaptive));
    if (r.flags & LIGHT_JITTER) std::fputs("\n    jitter", export_file);
  }
  if (r.flags & LIGHT_SPOT) {
    std::fputs("\n\n    spotlight", export_file);
    std::fprintf(export_file, "\n    point_at <%3.4f, %3.4f, %3.4f>", r.point_at.x, r.point_at.y, r.point_at.z);
    std::fprintf(export_file, "\n    radius %3.4f", r.radius);
    std::fprintf(export_file, "\n    falloff %3.4f", r.falloff);
    std::fprintf(export_file, "\n    tightness %d", static_cast<int>(r.tightness));
  }
  return 0;
}

const GEOMETRY_SINK scene_sink = {
    .triangle = scene_triangle, .quad = scene_quad, .light = write_light_source_body};
