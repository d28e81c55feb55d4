#pragma once
// Primitives (object type 4): the record, the model transform, the
// tessellation of each kind into a grid of quads, and the visitor that hands
// those quads to the current visit mode.
#include <cstdint>
#include "model/poly.h"
#include "core/vector.h"

struct OBJ_NODE;

// `kind` codes.
constexpr int32_t PRIM_SPHERE = 1;
constexpr int32_t PRIM_CONE = 2;  // a cylinder is a cone with equal radii
constexpr int32_t PRIM_TORUS = 3;
constexpr int32_t PRIM_DISC = 4;
constexpr int32_t PRIM_PLANE = 5;
constexpr int32_t PRIM_CUBE = 6;
constexpr int32_t PRIM_HEIGHTFIELD = 7;

// `flags` bits.
constexpr unsigned char PRIM_FLAG_OPEN = 0x02;       // cone without end caps
constexpr unsigned char PRIM_FLAG_ORDER_XYZ = 0x04;  // rotation order X-Y-Z, else X-Z-Y

// `image_type` of a height field.
constexpr int32_t PRIM_IMAGE_GIF = 0;
constexpr int32_t PRIM_IMAGE_TGA = 1;
constexpr int32_t PRIM_IMAGE_POT = 2;

// Size of the record in the work file (encoded field by field, little-endian):
// 0 file_name[16]; 16 position; 40 size; 64 scale; 88 rotation; 112 segments;
// 116 image_type; 120 kind; 124 radius1; 132 radius2; 140 length; 148 flags;
// 149 three pad bytes.
constexpr int PRIMITIVE_RECORD_FILE_SIZE = 152;

struct PRIMITIVE_RECORD {
  char file_name[16];   // HEIGHTFIELD image file, at most 12 characters; else empty
  VEC3 position;        // centre (sphere, torus, disc, plane), axis start (cone),
                        // lower-left corner (cube, height field)
  VEC3 size;            // cube: lengths along x, y, z; height field (1, 1, 1);
                        // others: a point entered while the record was made
  VEC3 scale;           // (1, 1, 1) unless height field (lengths) or plane (s, s, s)
  VEC3 rotation;        // degrees about x, y, z
  int32_t segments;     // around (sphere, cone, torus, disc); 8 otherwise, plane 1
  int32_t image_type;   // height field: 0 GIF, 1 TGA, 2 POT
  int32_t kind;         // PRIM_SPHERE .. PRIM_HEIGHTFIELD
  double radius1;       // sphere radius; cone start radius; torus centre to tube
                        // middle; disc hole radius; height field water level
  double radius2;       // cone end radius; torus tube radius; disc outer radius
  double length;        // cone length along local x
  unsigned char flags;  // PRIM_FLAG_OPEN, PRIM_FLAG_ORDER_XYZ
};

// Largest grid the tessellation builds: a segment count above this is drawn,
// exported, shaded and exploded with this many segments (the record keeps its
// own value). A count below 1 tessellates as 1.
constexpr int32_t PRIMITIVE_MAX_SEGMENTS = 512;

// Scratch state of the tessellation (one set; the visitors are not re-entrant).
extern PRIMITIVE_RECORD primitive_scratch;
extern VEC3 primitive_offset;
// cos, sin of rotation.x; of 360 - rotation.y; of rotation.z.
extern double primitive_cos_sin[6];
extern VEC3 primitive_quad[4];
extern int primitive_rings;
extern int primitive_segs;
extern int explode_faces;
// The mesh an exploded non-box primitive collects: subtype 5, n = rings,
// m = segs, vertex (i, j) at index i * (m + 1) + j.
extern POLY_RECORD explode_mesh;
extern int explode_vertex_count;

// Copies the record to the heap and links it as a type-4 node at the head of
// the current layer (sets the drawing colour to the layer's). Null when out of
// memory; nothing is linked then.
OBJ_NODE* create_primitive_node(const PRIMITIVE_RECORD& record);

// The primitive's visitor, by kind. 1 when a quad reported a pick hit or a
// drawing stop, else 0 (also for a kind outside 1 to 7).
int visit_primitive(const PRIMITIVE_RECORD& record);
int visit_sphere(const PRIMITIVE_RECORD& record);
int visit_cone(const PRIMITIVE_RECORD& record);
int visit_torus(const PRIMITIVE_RECORD& record);
int visit_disc(const PRIMITIVE_RECORD& record);
int visit_plane(const PRIMITIVE_RECORD& record);
int visit_box_primitive(const PRIMITIVE_RECORD& record);

void prepare_primitive_transform();
VEC3& transform_primitive_point(VEC3& p);
int emit_primitive_quad(VEC3 quad[4], int i, int j);
void init_primitive_scratch();

// The segment count the tessellation uses for a record's `segments`.
int primitive_grid_segments(int32_t segments);

// Explode of a non-box kind: start an empty mesh of the current grid size,
// and at the end hand the collected grid on and free it.
void begin_primitive_explode_mesh();
void end_primitive_explode_mesh();

// Applies the pending edit_op to one type-4 node; 1, or 0 after
// "\nOut of Memory" when a copy could not be stored.
int apply_edit_to_primitive_object(OBJ_NODE* node, int layer);
