// Corner normals through a grid: the corners that take part are gathered as
// distinct points, each point in the cell of side 2 x output_round_step that
// holds it; the neighbours of a point are looked for only in the cells that
// the tolerance around it reaches.
#include "render/shared_corners.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "render/pov_writer.h"

namespace {

struct KEY {
  double v[3];
};

uint64_t bits_of(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// An open-addressing table from three doubles (compared bit for bit: callers
// turn -0 into 0 and keep NaN out) to an index.
class KeyTable {
 public:
  explicit KeyTable(size_t expected) {
    size_t size = 16;
    while (size < 2 * expected) size *= 2;
    keys_.resize(size);
    values_.assign(size, -1);
  }
  // The value stored for key, or -1.
  int32_t find(const KEY& key) const {
    for (size_t at = slot(key);; at = (at + 1) & (keys_.size() - 1)) {
      if (values_[at] < 0) return -1;
      if (same(keys_[at], key)) return values_[at];
    }
  }
  // The value stored for key; stores value first when there is none.
  int32_t find_or_add(const KEY& key, int32_t value) {
    for (size_t at = slot(key);; at = (at + 1) & (keys_.size() - 1)) {
      if (values_[at] < 0) {
        keys_[at] = key;
        values_[at] = value;
        return value;
      }
      if (same(keys_[at], key)) return values_[at];
    }
  }
  // Replaces the value of a key that is stored.
  void set(const KEY& key, int32_t value) {
    for (size_t at = slot(key);; at = (at + 1) & (keys_.size() - 1))
      if (same(keys_[at], key)) {
        values_[at] = value;
        return;
      }
  }

 private:
  static bool same(const KEY& a, const KEY& b) {
    return bits_of(a.v[0]) == bits_of(b.v[0]) && bits_of(a.v[1]) == bits_of(b.v[1]) &&
           bits_of(a.v[2]) == bits_of(b.v[2]);
  }
  size_t slot(const KEY& key) const {
    uint64_t h = bits_of(key.v[0]) * 0x9E3779B97F4A7C15ull;
    h ^= bits_of(key.v[1]) * 0xC2B2AE3D27D4EB4Full;
    h ^= bits_of(key.v[2]) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<size_t>(h) & (keys_.size() - 1);
  }
  std::vector<KEY> keys_;
  std::vector<int32_t> values_;
};

bool is_finite_point(const VEC3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The cell coordinate of x; "+ 0.0" makes -0 the key 0.
double cell_of(double x, double side) { return std::floor(x / side) + 0.0; }

// The first and last cells that points within reach of x can lie in. The
// bounds are held to the finite range, where every point is, so that the
// walk between them takes a few steps.
double low_cell(double x, double reach, double side) { return cell_of(std::max(x - reach, -DBL_MAX), side); }
double high_cell(double x, double reach, double side) { return cell_of(std::min(x + reach, DBL_MAX), side); }

// The next cell coordinate after c (beyond 2^53 every double is whole).
double next_cell(double c) { return c + 1.0 > c ? c + 1.0 : std::nextafter(c, INFINITY); }

}  // namespace

void SharedCornerNormals::add(const VEC3 corners[3], int32_t owner, bool takes_part) {
  ITEM item{};
  for (int k = 0; k < 3; ++k) item.corners[k] = corners[k];
  item.owner = owner;
  item.takes_part = takes_part && !is_degenerate_triangle(corners);
  if (item.takes_part) item.face_normal = triangle_face_normal(corners);
  items_.push_back(item);
}

void SharedCornerNormals::compute() {
  const size_t count = items_.size();
  if (count > static_cast<size_t>(INT32_MAX / 3)) throw std::bad_alloc();
  corner_normals_.assign(3 * count, VEC3{});

  // The distinct points among the corners that take part; a corner that is
  // not finite matches no corner (is_same_vertex is false for it).
  std::vector<VEC3> points;
  std::vector<int32_t> corner_point(3 * count, -1);
  KeyTable point_ids(3 * count);
  for (size_t i = 0; i < count; ++i) {
    if (!items_[i].takes_part) continue;
    for (int k = 0; k < 3; ++k) {
      const VEC3& c = items_[i].corners[k];
      if (!is_finite_point(c)) {
        corner_normals_[3 * i + k] = items_[i].face_normal;
        continue;
      }
      const KEY key{{c.x + 0.0, c.y + 0.0, c.z + 0.0}};
      const int32_t id = point_ids.find_or_add(key, static_cast<int32_t>(points.size()));
      if (id == static_cast<int32_t>(points.size())) points.push_back(c);
      corner_point[3 * i + k] = id;
    }
  }
  const size_t point_count = points.size();

  // The corners at each point, in the order of the triangles.
  std::vector<int32_t> first(point_count + 1, 0);
  for (int32_t id : corner_point)
    if (id >= 0) ++first[static_cast<size_t>(id) + 1];
  for (size_t t = 0; t < point_count; ++t) first[t + 1] += first[t];
  std::vector<int32_t> corners(static_cast<size_t>(first[point_count]));
  {
    std::vector<int32_t> fill(first.begin(), first.end() - 1);
    for (size_t c = 0; c < corner_point.size(); ++c)
      if (corner_point[c] >= 0) corners[static_cast<size_t>(fill[static_cast<size_t>(corner_point[c])]++)] =
          static_cast<int32_t>(c);
  }

  // Cells twice the tolerance wide: the points within it of one point lie in
  // at most two cells of each axis. The query reaches a hair beyond the
  // tolerance, since is_same_vertex compares a rounded difference.
  const double step = output_round_step;
  const double side = std::isfinite(2.0 * step) ? 2.0 * step : step;
  const double reach = step * (1.0 + 0x1p-50);
  KeyTable cells(point_count);
  std::vector<int32_t> next_in_cell(point_count, -1);
  for (size_t t = 0; t < point_count; ++t) {
    const VEC3& p = points[t];
    const KEY key{{cell_of(p.x, side), cell_of(p.y, side), cell_of(p.z, side)}};
    const int32_t head = cells.find_or_add(key, static_cast<int32_t>(t));
    if (head != static_cast<int32_t>(t)) {
      next_in_cell[t] = head;
      cells.set(key, static_cast<int32_t>(t));
    }
  }

  std::vector<int32_t> seen(count, -1);
  std::vector<int32_t> found;
  for (size_t t = 0; t < point_count; ++t) {
    const VEC3& p = points[t];
    const double lo[3] = {low_cell(p.x, reach, side), low_cell(p.y, reach, side), low_cell(p.z, reach, side)};
    const double hi[3] = {high_cell(p.x, reach, side), high_cell(p.y, reach, side), high_cell(p.z, reach, side)};
    found.clear();
    for (double cx = lo[0];; cx = next_cell(cx)) {
      for (double cy = lo[1];; cy = next_cell(cy)) {
        for (double cz = lo[2];; cz = next_cell(cz)) {
          for (int32_t q = cells.find(KEY{{cx, cy, cz}}); q >= 0; q = next_in_cell[static_cast<size_t>(q)]) {
            if (!is_same_vertex(points[static_cast<size_t>(q)], p)) continue;
            for (int32_t at = first[static_cast<size_t>(q)]; at < first[static_cast<size_t>(q) + 1]; ++at) {
              const int32_t item = corners[static_cast<size_t>(at)] / 3;
              if (seen[static_cast<size_t>(item)] == static_cast<int32_t>(t)) continue;
              seen[static_cast<size_t>(item)] = static_cast<int32_t>(t);
              found.push_back(item);
            }
          }
          if (cz >= hi[2]) break;
        }
        if (cy >= hi[1]) break;
      }
      if (cx >= hi[0]) break;
    }
    std::sort(found.begin(), found.end());
    for (int32_t at = first[t]; at < first[t + 1]; ++at) {
      const int32_t c = corners[static_cast<size_t>(at)];
      const ITEM& own = items_[static_cast<size_t>(c / 3)];
      VEC3 acc = own.face_normal;
      int added = 0;
      for (int32_t j : found) {
        const ITEM& other = items_[static_cast<size_t>(j)];
        if (other.owner == own.owner) continue;
        add_to_vec3(acc, other.face_normal);
        ++added;
      }
      divide_vec3(acc, acc, 1.0 + added);
      corner_normals_[static_cast<size_t>(c)] = acc;
    }
  }
}
