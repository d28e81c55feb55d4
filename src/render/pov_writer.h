#pragma once
// The POV-Ray scene writer (EXPORTPOV) and the routines other writers share:
// rounding to DECIMALS, the degenerate-triangle and vertex-equality tests,
// and the per-layer unions of TRIANGLE and FACE objects.
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "core/vector.h"

struct OBJ_NODE;

// The stream the scene writer or the DXF / RAW export has open; the sinks of
// visit modes 1 to 3 write to it.
extern FILE* export_file;

// 10 to the power -DECIMALS, computed afresh at the start of every export.
extern double output_round_step;

// 1 written, 2 nothing written (No, or cannot create), 0 question cancelled.
int cmd_exportpov();

// Computes output_round_step from decimals.
void compute_output_round_step();
double round_for_output(double x);
// round_for_output by its general path alone (long double), which the short
// path of output_units must equal.
double round_for_output_general(double x);
// round_for_output(x) as a whole number of units of its last place, when
// the short path finds it: value == (negative ? -units : units) / 10^places
// is the double round_for_output returns, places 0 to 15, units at most
// 10^15. False when DECIMALS is negative, x is too large (or not a number)
// or x * 10^places or the quotient lies too near a tie to tell the side.
struct OUTPUT_UNITS {
  uint64_t units;
  int places;
  bool negative;
  double value;
};
bool output_units(double x, OUTPUT_UNITS& out);
VEC3& round_point_for_output(VEC3& out, const VEC3& point);
// The triangle tests and normals below are inline: the smoothing of every
// triangle of a scene calls them. The arithmetic is that of the routines of
// core/vector (the same operations in the same order).
namespace triangle_math {
inline VEC3 difference(const VEC3& a, const VEC3& b) { return VEC3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline VEC3 cross(const VEC3& a, const VEC3& b) {
  return VEC3{a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
}
}  // namespace triangle_math

// 1 when |(p0 - p1) x (p2 - p1)| < 1e-9.
inline int is_degenerate_triangle(const VEC3 t[3]) {
  const VEC3 c = triangle_math::cross(triangle_math::difference(t[0], t[1]), triangle_math::difference(t[2], t[1]));
  return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) < 1e-9 ? 1 : 0;
}
// 1 when each coordinate of a and b differs by output_round_step at most.
inline int is_same_vertex(const VEC3& a, const VEC3& b) {
  return std::fabs(a.x - b.x) <= output_round_step && std::fabs(a.y - b.y) <= output_round_step &&
         std::fabs(a.z - b.z) <= output_round_step;
}
// Face normal (q1 - q0) x (q2 - q0), not normalised.
inline VEC3 triangle_face_normal(const VEC3 q[3]) {
  return triangle_math::cross(triangle_math::difference(q[1], q[0]), triangle_math::difference(q[2], q[0]));
}

void write_pov_layer_triangles(int layer, uint32_t number);
// Test hook: the unions find shared corners by the direct search.
extern int layer_triangles_force_direct;
void write_pov_layer_faces(int layer, uint32_t number);
void sum_triangle_vertex_normals(OBJ_NODE* node, VEC3& accumulator, const VEC3& vertex, int layer);
void sum_face_vertex_normals(OBJ_NODE* node, VEC3& accumulator, const VEC3& vertex, int layer);

// The scene file's path: SCENE_DIR (or POV_DIR) \ scene_name .POV
void build_scene_file_path(char* out, size_t size);
// Everything after the file is open, to export_file.
void write_pov_scene_body();

// Text of the model written into the scene. Work files and texture
// libraries come from outside, so none of their texts may add statements:
// a comment's text loses its control characters (line ends) and a quoted
// file name its quotes and backslashes (each becomes '_').
std::string scene_comment_text(const char* text);
std::string scene_quoted_text(const char* text);
// A file name of the scene (an image, a height field) as the ray tracer will
// find it: looked up, without regard to case, in the directories the option
// file has it search (OUT_DIR, where it runs, then LIB_DIR and SCENE_DIR),
// and given as found there, with '/' between its parts (an absolute one in
// host form); a name found nowhere is given as typed. found, when given,
// gets the host path of the file, empty when none was found.
std::string scene_file_name(const char* typed, std::string* found = nullptr);
// 1 when name can name a texture of the scene language: letters, digits
// and '_', not starting with a digit, and none of the ray tracer's own words,
// the include files' macros or the scene's own declaration names.
int is_scene_word(const char* name);
// The texture name to write (a library texture's as the library spells it):
// null for none (the empty name) and for a name that is not a scene word,
// is a library texture the declarations refused or is defined by nothing,
// which is counted in rejected_texture_names and reported at the end of the
// scene.
const char* scene_texture_name(const char* name);
extern std::atomic<int> rejected_texture_names;

// Exactly what "%g" makes of v, into out (at least 32 bytes); the length.
int format_pov_number(char* out, double v);
// Exactly what "%g" makes of round_for_output(v), the same way; the length.
int format_rounded_pov_number(char* out, double v);
// Writes to export_file as fprintf would, for the conversions %g (through
// format_pov_number), %d, %u, %s and %%, without a stream call per number.
void write_scene_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The progress marks: "." after each triangle written (shown in runs), "_"
// after each union of triangles (showing the marks still held first).
void show_triangle_mark();
// The marks of `count` triangles just written, in runs.
void show_triangle_marks(size_t count);
void show_union_mark();

// Writes "<%g, %g, %g>" of the rounded point to export_file.
void write_pov_vector(const VEC3& p);
// One triangle of a union: smooth with the corner normals given, unless
// they are not sound (one zero, or pointing away from the triangle's face),
// then plain, as without normals; then " texture { NAME } " when texture is
// not null, and " no_shadow }" or "}". Nothing for a triangle that is
// degenerate as written (its corners rounded and in six digits); both tests
// are made on the values the text gives.
void write_pov_triangle_text(const VEC3 corners[3], const VEC3* normals, const char* texture, int no_shadow);
// The most text of one triangle (a texture name of 23 characters at most),
// with the room the number caches copy into.
constexpr size_t POV_TRIANGLE_TEXT_ROOM = 512;
// That text at out (POV_TRIANGLE_TEXT_ROOM bytes of room); the end.
char* put_pov_triangle_text(char* out, const VEC3 corners[3], const VEC3* normals, const char* texture, int no_shadow);
// Writes to export_file the texts of pieces 0 .. count - 1 in order, piece i
// made by make(i, out) -> end (POV_TRIANGLE_TEXT_ROOM bytes of room; out
// itself for a piece that writes nothing), and a triangle mark after each
// piece written. Large counts are made by several threads at once: make
// must be safe for that (it may use the scene's number caches, which each
// thread has of its own). When given, ready(first, n) runs on the calling
// thread before pieces first .. first + n - 1 are made, while the run of
// pieces before them is being made: the runs are of one length (the n of
// ready(0, n)) but the last, so what a ready makes for the run r may lie in
// the place of run r - 2. What ready(0, n) throws ends the call before any
// text is made.
void write_triangle_texts(size_t count, const std::function<char*(size_t, char*)>& make,
                          const std::function<void(size_t, size_t)>& ready = nullptr);
// Threads that make the texts of large counts in write_triangle_texts while
// the calling thread writes them (1: the calling thread alone does both); a
// test hook.
extern int scene_text_threads;
