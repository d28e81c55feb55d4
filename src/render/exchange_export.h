#pragma once
// DXF and RAW export, and the entity writers the object visitors use in
// visit modes 2 (DXF) and 3 (RAW).
#include <cstdint>
#include <cstdio>
#include "core/vector.h"

// Index of the layer whose objects are being exported.
extern int32_t export_layer;

int cmd_exportdxf();
int cmd_exportraw();

// "  8\n" and the exported layer's name.
void write_dxf_layer_group();
// Groups 1s/2s/3s with x, y, z rounded to DECIMALS places.
void write_dxf_point_groups(const char* suffix, const VEC3& point);

// One 3DFACE entity on the exported layer; a triangle repeats its third corner.
void write_dxf_3dface(const VEC3& p0, const VEC3& p1, const VEC3& p2, const VEC3& p3);
// One RAW line of three corners.
void write_raw_triangle(const VEC3& a, const VEC3& b, const VEC3& c);
// Two RAW lines: (p0, p1, p2) and (p2, p3, p0).
void write_raw_quad(const VEC3& p0, const VEC3& p1, const VEC3& p2, const VEC3& p3);

// v with `places` decimals (0 to 8) into [first, last), exactly as "%.*f"
// writes it (the exact value of the double, a tie to the even digit), without
// a terminating zero; returns the end.
char* format_fixed(char* first, char* last, double v, int places);
// round_for_output(v) as DXF export writes it: the shortest text without an
// exponent that reads back as that double (std::to_chars, fixed), into
// [first, last) (at least 40 bytes for the short path); returns the end.
char* format_dxf_number(char* first, char* last, double v);
// Hands the entity text gathered so far to export_file (before anything is
// written to it directly; closing the file does it too).
void flush_export_text();

// An export is written beside its file (path) and replaces it in one step
// only when whole: a failed or interrupted export leaves the file as it was.
// open_export_file gives the stream for export_file; null after the message.
FILE* open_export_file(const char* path);
// Marks the open export as not whole (a part of it could not be made).
void fail_export_file();
// Closes export_file and puts it in place when it was written whole; else
// reports it and leaves the old file. 1 when the file was written.
int close_export_file(const char* path);

struct GEOMETRY_SINK;
// The sinks of the DXF and RAW modes: each facet as a 3DFACE (a triangle
// repeats its third corner) or as RAW lines.
extern const GEOMETRY_SINK dxf_sink;
extern const GEOMETRY_SINK raw_sink;
