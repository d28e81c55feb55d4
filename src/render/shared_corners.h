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
#include <memory>
#include <vector>

#include "core/vector.h"

class SharedCornerNormals {
 public:
  // The tolerance is output_round_step as it stands now.
  SharedCornerNormals();
  ~SharedCornerNormals();
  // Room for `count` triangles to come through add.
  void reserve(size_t count);
  // Adds the next triangle; degenerate ones never take part.
  void add(const VEC3 corners[3], int32_t owner, bool takes_part);
  // In place of added triangles: the `count` triangles at `corners` (three
  // corners each), each its own owner, each taking part unless degenerate.
  void use_triangles(const VEC3* corners, size_t count);
  // Computes every corner normal with the tolerance output_round_step.
  // Throws std::bad_alloc when memory runs out.
  void compute();
  // Whether triangle `item` took part (it is not degenerate).
  bool takes_part(int32_t item) const { return takes_part_[static_cast<size_t>(item)] != 0; }
  // The three corner normals of triangle `item` (in the order added) into
  // out; only for a triangle that takes part.
  void normals(int32_t item, VEC3 out[3]) const;

 private:
  int32_t owner(size_t item) const { return owners_.empty() ? static_cast<int32_t>(item) : owners_[item]; }
  // The next triangle's flag, face normal and corner points.
  void take(const VEC3 corners[3], bool takes_part);

  struct POINTS;  // the distinct corner points and their grid of cells
  std::unique_ptr<POINTS> points_;
  size_t count_ = 0;
  std::vector<int32_t> owners_;  // empty when each triangle is its own owner
  std::vector<unsigned char> takes_part_;
  std::vector<VEC3> face_normals_;
  std::vector<int32_t> corner_point_;  // the point of each corner, -1 for one not finite
  std::vector<int32_t> found_first_;  // per point, where its list in found_ starts
  std::vector<int32_t> found_;  // the taking-part triangles within the tolerance of each point
};
