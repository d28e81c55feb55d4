#pragma once
// The outputs of the visit modes. A visitor hands what its mode needs to the
// sink of the current visit mode: pen segments in the screen mode (drawing,
// picking and the drag preview, as current_view.visit_action says), facets in
// the other modes, the collected grid of a round primitive to explode, a
// light's body to the scene file. The sinks live with their users (screen and
// shade in shell; scene triangles, DXF and RAW in render; explode in
// modelling); src/app/visit_sinks.cpp lists them by mode.
struct VEC3;
struct POLY_RECORD;
struct LIGHT_RECORD;
struct PROJECTED_POINT;

// Segments wholly inside a viewport, in pixels, waiting to be drawn
// together (one colour, write mode and line style).
struct LINE_BATCH {
  static constexpr int SIZE = 64;
  int ends[SIZE][4];
  int count = 0;
};

// A member left null takes nothing.
struct GEOMETRY_SINK {
  void (*move_to)(const VEC3& p) = nullptr;  // screen mode: the pen on the working view
  int (*line_to)(const VEC3& p) = nullptr;   // 1 on a pick hit or a drawing stop
  // Screen mode, for a grid: each vertex projected once for every segment
  // that shares it, then one ring of quads at a time (corners here[j],
  // next[j], next[j + 1], here[j + 1] for j = 0 .. segs - 1, with their
  // projections; 1 as line_to gives it, the rest not drawn). Plain segments
  // may wait in batch until flush.
  void (*project)(const VEC3& p, PROJECTED_POINT& q) = nullptr;
  int (*ring)(const VEC3* here, const PROJECTED_POINT* here_proj, const VEC3* next,
              const PROJECTED_POINT* next_proj, int segs, bool first_ring, LINE_BATCH& batch) = nullptr;
  void (*flush)(LINE_BATCH& batch) = nullptr;
  int (*triangle)(const VEC3& a, const VEC3& b, const VEC3& c) = nullptr;
  int (*quad)(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d) = nullptr;
  int (*mesh)(const POLY_RECORD& grid) = nullptr;     // explode: grid of subtype POLY_MESH
  int (*light)(const LIGHT_RECORD& light) = nullptr;  // scene file: the light_source body
};

constexpr int VISIT_MODE_COUNT = 6;  // VISIT_DRAW .. VISIT_SHADE
extern const GEOMETRY_SINK* const visit_sinks[VISIT_MODE_COUNT];

// The sink of visit_mode; null for a mode outside the table.
const GEOMETRY_SINK* visit_sink();

// To the sink of visit_mode. A member left null, or a mode outside the
// table, takes nothing and gives 0.
void sink_move_to(const VEC3& p);
int sink_line_to(const VEC3& p);
int sink_triangle(const VEC3& a, const VEC3& b, const VEC3& c);
int sink_quad(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d);
int sink_mesh(const POLY_RECORD& grid);
int sink_light(const LIGHT_RECORD& light);
