#pragma once
// Questions and the store step shared by the creation commands of the
// polyline family (polylines, circles, arcs, polygon solids, meshes,
// staircases, screw threads, springs and Bezier primitives).
#include <cstdint>

#include "model/poly.h"
#include "core/vector.h"

// The most vertices one creation command puts into one object. A typed count
// that would need more is handled as an array that cannot grow: the
// command's out-of-memory message, nothing stored.
constexpr int32_t POLY_COMMAND_MAX_VERTICES = 262144;

// A typed length or coordinate is taken at most this large (NaN as 0).
constexpr double POLY_COMMAND_MAX_VALUE = 1.0e9;

// The start values of a working record (all 0, the given subtype).
POLY_RECORD new_poly_record(int subtype);

// A point (input mode 16): 1 with the point, 0 when cancelled. The first
// point of a command (no empty answer).
int ask_poly_point(const char* prompt, VEC3& point);

// The same with a "LINE" rubber band from `band`.
int ask_poly_point(const char* prompt, const VEC3& band, VEC3& point);

// A length from `base` (input mode 20, "LINE" rubber band from base): a typed
// number, or the distance of a point from base. `keywords` (may be null) is
// the keyword list; a keyword answer keeps `last_point` and measures it from
// base. `last_point` is the point last given at the command; it gets a
// picked point. `mode` is the input mode (20, or 22 for the radius of a
// circle or an arc). 1 with the length, 0 when cancelled.
int ask_poly_length(const char* prompt, const VEC3& base, VEC3& last_point, double& length,
                    const char* keywords = nullptr, int mode = 20);

// A length from `base` where an empty answer takes the default (input mode
// 4): `length` holds the default on entry and keeps it then. 1, or 0 when
// cancelled.
int ask_poly_length_or_default(const char* prompt, const VEC3& base, double& length);

// What ask_poly_number got.
enum { POLY_ANSWER_CANCEL = 0, POLY_ANSWER_NUMBER = 1, POLY_ANSWER_KEYWORD = 2, POLY_ANSWER_EMPTY = 3 };

// A typed number under input mode `mode` (keywords may be null); any other
// answer asks again, an empty one only when the mode lets it through.
// POLY_ANSWER_KEYWORD leaves the keyword's number in input_result.
int ask_poly_number(const char* prompt, int mode, const char* keywords = nullptr);

// The typed answer as a number, bounded by POLY_COMMAND_MAX_VALUE, NaN as 0.
double typed_poly_value();

// 1 when rows * columns vertices are within POLY_COMMAND_MAX_VERTICES (both
// counts at least 1).
int poly_vertex_budget(double rows, double columns);

// The local point (u, v, w) along the right, up and depth axes of the
// current view's plane (view_plane_axes), turned into world coordinates and
// moved by base.
VEC3 view_point_to_world(double u, double v, double w, const VEC3& base);

// Appends a vertex; on failure shows `message`, frees the array and returns 0.
int append_poly_vertex(POLY_RECORD& record, const VEC3& point, const char* message);

// Frees the working vertex array (count 0, no array).
void free_poly_vertices(POLY_RECORD& record);

// The common end of a creation command: the record stored on the current
// layer ("\nOut of Memory", or `store_message`, when it cannot be), all
// viewports redrawn with regen_after_create or else the new object drawn,
// and the working array freed. Returns the stored node (null on failure).
OBJ_NODE* store_poly_record(POLY_RECORD& record, const char* store_message = "\nOut of Memory");
