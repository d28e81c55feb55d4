#pragma once
// Averaged corner normals of smooth triangles, found through a grid of cells
// instead of comparing every corner with every triangle.
//
// The result is the one of the direct search: the normal of a corner is the
// triangle's own face normal plus the face normals of every other taking-part
// triangle with a corner within output_round_step of it (is_same_vertex),
// each triangle once, added in the order the triangles were added, divided
// by 1 + their number. Triangles of the same owner (the two halves of one
// FACE) are not neighbours of each other.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/vector.h"

class SharedCornerNormals {
 public:
  // Adds the next triangle; degenerate ones never take part.
  void add(const VEC3 corners[3], int32_t owner, bool takes_part);
  // Computes every corner normal with the tolerance output_round_step.
  // Throws std::bad_alloc when memory runs out.
  void compute();
  // The three corner normals of triangle `item` (in the order added); only
  // for a triangle that takes part.
  const VEC3* normals(int32_t item) const { return &corner_normals_[3 * static_cast<size_t>(item)]; }

 private:
  struct ITEM {
    VEC3 corners[3];
    VEC3 face_normal;
    int32_t owner;
    bool takes_part;
  };
  std::vector<ITEM> items_;
  std::vector<VEC3> corner_normals_;
};
