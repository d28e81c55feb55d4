// Corner normals through a grid: the corners that take part are gathered as
// distinct points, each point in the cell of side 4 x output_round_step that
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

bool same_key(const KEY& a, const KEY& b) {
  return bits_of(a.v[0]) == bits_of(b.v[0]) && bits_of(a.v[1]) == bits_of(b.v[1]) &&
         bits_of(a.v[2]) == bits_of(b.v[2]);
}

// Points compared bit for bit (callers turn -0 into 0 and keep NaN out).
bool same_point(const VEC3& a, const VEC3& b) {
  return bits_of(a.x) == bits_of(b.x) && bits_of(a.y) == bits_of(b.y) && bits_of(a.z) == bits_of(b.z);
}

// The cells that hold points, by their three cell coordinates: an open-
// addressing table of the first point of each cell's chain, the key of a
// point being keys[point]. It doubles when half full.
class CellTable {
 public:
  explicit CellTable(size_t expected) {
    size_t size = 16;
    while (size < 2 * expected) size *= 2;
    slots_.assign(size, -1);
  }
  // The slot of the cell: its first point, or -1 where a new cell goes.
  int32_t& slot(const KEY& key, const std::vector<KEY>& keys) {
    for (size_t at = hash(key) & mask();; at = (at + 1) & mask()) {
      const int32_t head = slots_[at];
      if (head < 0 || same_key(keys[static_cast<size_t>(head)], key)) return slots_[at];
    }
  }
  // The cell's first point, or -1; h is hash(key).
  int32_t find(const KEY& key, size_t h, const std::vector<KEY>& keys) const {
    for (size_t at = h & mask();; at = (at + 1) & mask()) {
      const int32_t head = slots_[at];
      if (head < 0 || same_key(keys[static_cast<size_t>(head)], key)) return head;
    }
  }
  // Counts a cell that was just given its first point (slot references are
  // void afterwards).
  void count_new_cell(const std::vector<KEY>& keys) {
    if (2 * ++cells_ <= slots_.size()) return;
    std::vector<int32_t> old(2 * slots_.size(), -1);
    old.swap(slots_);
    for (int32_t head : old) {
      if (head < 0) continue;
      size_t at = hash(keys[static_cast<size_t>(head)]) & mask();
      while (slots_[at] >= 0) at = (at + 1) & mask();
      slots_[at] = head;
    }
  }

  static size_t hash(const KEY& key) {
    uint64_t h = bits_of(key.v[0]) * 0x9E3779B97F4A7C15ull;
    h ^= bits_of(key.v[1]) * 0xC2B2AE3D27D4EB4Full;
    h ^= bits_of(key.v[2]) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<size_t>(h);
  }

 private:
  size_t mask() const { return slots_.size() - 1; }
  std::vector<int32_t> slots_;
  size_t cells_ = 0;
};

constexpr size_t RECENT_POINTS = 4096;

size_t recent_slot(const VEC3& p) {
  const uint64_t h = bits_of(p.x) * 0x9E3779B97F4A7C15ull ^ bits_of(p.y) * 0xC2B2AE3D27D4EB4Full ^
                     bits_of(p.z) * 0x165667B19E3779F9ull;
  return static_cast<size_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull >> 52);  // 12 bits: RECENT_POINTS
}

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

// The distinct points among the corners that take part, each in the chain
// of its cell.
struct SharedCornerNormals::POINTS {
  double step = 0.0, side = 0.0;
  std::vector<VEC3> points;
  std::vector<KEY> cell_keys;
  std::vector<int32_t> next_in_cell;
  CellTable cells{16};
  std::vector<int32_t> recent = std::vector<int32_t>(RECENT_POINTS, -1);

  // The point of a finite corner, added when new.
  int32_t find_or_add(const VEC3& c) {
    const VEC3 p{c.x + 0.0, c.y + 0.0, c.z + 0.0};
    // Most corners repeat one met a little before (the corners of a mesh
    // come in rows): a small table by the exact point finds those first.
    int32_t& last = recent[recent_slot(p)];
    if (last >= 0 && same_point(points[static_cast<size_t>(last)], p)) return last;
    const KEY cell{{cell_of(p.x, side), cell_of(p.y, side), cell_of(p.z, side)}};
    int32_t& head = cells.slot(cell, cell_keys);
    int32_t id = head;
    while (id >= 0 && !same_point(points[static_cast<size_t>(id)], p)) id = next_in_cell[static_cast<size_t>(id)];
    if (id < 0) {
      if (points.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
      id = static_cast<int32_t>(points.size());
      points.push_back(p);
      cell_keys.push_back(cell);
      next_in_cell.push_back(head);
      const bool new_cell = head < 0;
      head = id;
      if (new_cell) cells.count_new_cell(cell_keys);
    }
    last = id;
    return id;
  }
};

SharedCornerNormals::SharedCornerNormals() : points_(std::make_unique<POINTS>()) {
  // Cells four times the tolerance wide: the points within it of one point
  // lie in at most two cells of each axis, and in one only where the point
  // is not near the cell's side (half of them an axis), so that a query
  // mostly looks at fewer than four cells.
  const double step = output_round_step;
  points_->step = step;
  points_->side = std::isfinite(4.0 * step) ? 4.0 * step : step;
}

SharedCornerNormals::~SharedCornerNormals() = default;

void SharedCornerNormals::reserve(size_t count) {
  owners_.reserve(count);
  takes_part_.reserve(count);
  face_normals_.reserve(count);
  corner_point_.reserve(3 * count);
  if (points_->points.empty()) points_->cells = CellTable(count);  // a mesh has about half as many points as triangles
}

// A corner that is not finite matches no corner (is_same_vertex is false for
// it): it has no point, and its normal is the face normal.
void SharedCornerNormals::take(const VEC3 corners[3], bool takes_part) {
  takes_part = takes_part && !is_degenerate_triangle(corners);
  takes_part_.push_back(takes_part ? 1 : 0);
  face_normals_.push_back(takes_part ? triangle_face_normal(corners) : VEC3{});
  for (int k = 0; k < 3; ++k)
    corner_point_.push_back(takes_part && is_finite_point(corners[k]) ? points_->find_or_add(corners[k]) : -1);
  ++count_;
}

void SharedCornerNormals::add(const VEC3 corners[3], int32_t owner, bool takes_part) {
  owners_.push_back(owner);
  take(corners, takes_part);
}

void SharedCornerNormals::use_triangles(const VEC3* corners, size_t count) {
  reserve(count);
  owners_.clear();
  for (size_t i = 0; i < count; ++i) take(corners + 3 * i, true);
}

void SharedCornerNormals::compute() {
  const size_t count = count_;
  if (count > static_cast<size_t>(INT32_MAX / 3)) throw std::bad_alloc();
  // The query reaches a hair beyond the tolerance, since is_same_vertex
  // compares a rounded difference.
  const double side = points_->side;
  const double reach = points_->step * (1.0 + 0x1p-50);
  const std::vector<VEC3>& points = points_->points;
  const std::vector<KEY>& cell_keys = points_->cell_keys;
  const std::vector<int32_t>& next_in_cell = points_->next_in_cell;
  const CellTable& cells = points_->cells;
  const std::vector<int32_t>& corner_point = corner_point_;
  const size_t point_count = points.size();

  // One bit for each cell that holds points, by a part of its hash the
  // table does not use: most cells a query looks at are empty, and the bit
  // says so without a walk through the table.
  size_t cell_bit_count = 64;
  while (cell_bit_count < 16 * point_count) cell_bit_count *= 2;
  std::vector<uint64_t> cell_bits(cell_bit_count / 64, 0);
  const auto cell_bit = [cell_bit_count](size_t h) { return (h >> 40) & (cell_bit_count - 1); };
  for (const KEY& key : cell_keys) {
    const size_t b = cell_bit(CellTable::hash(key));
    cell_bits[b / 64] |= uint64_t{1} << (b % 64);
  }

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

  // The triangles near each point, in the order added.
  std::vector<int32_t> seen(count, -1);
  found_first_.assign(point_count + 1, 0);
  found_.clear();
  found_.reserve(corners.size());
  for (size_t t = 0; t < point_count; ++t) {
    const VEC3& p = points[t];
    const double lo[3] = {low_cell(p.x, reach, side), low_cell(p.y, reach, side), low_cell(p.z, reach, side)};
    const double hi[3] = {high_cell(p.x, reach, side), high_cell(p.y, reach, side), high_cell(p.z, reach, side)};
    bool others = false;  // points other than p within reach
    for (double cx = lo[0];; cx = next_cell(cx)) {
      for (double cy = lo[1];; cy = next_cell(cy)) {
        for (double cz = lo[2];; cz = next_cell(cz)) {
          const KEY key{{cx, cy, cz}};
          const size_t h = CellTable::hash(key);
          const size_t b = cell_bit(h);
          const int32_t head = (cell_bits[b / 64] >> (b % 64)) & 1 ? cells.find(key, h, cell_keys) : -1;
          for (int32_t q = head; q >= 0; q = next_in_cell[static_cast<size_t>(q)]) {
            if (!is_same_vertex(points[static_cast<size_t>(q)], p)) continue;
            if (q != static_cast<int32_t>(t)) others = true;
            for (int32_t at = first[static_cast<size_t>(q)]; at < first[static_cast<size_t>(q) + 1]; ++at) {
              const int32_t item = corners[static_cast<size_t>(at)] / 3;
              if (seen[static_cast<size_t>(item)] == static_cast<int32_t>(t)) continue;
              seen[static_cast<size_t>(item)] = static_cast<int32_t>(t);
              found_.push_back(item);
            }
          }
          if (cz >= hi[2]) break;
        }
        if (cy >= hi[1]) break;
      }
      if (cx >= hi[0]) break;
    }
    // The triangles of p's own corners come in order, each once (a triangle
    // with two corners at one point is degenerate).
    if (others) std::sort(found_.begin() + found_first_[t], found_.end());
    if (found_.size() > static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    found_first_[t + 1] = static_cast<int32_t>(found_.size());
  }
}

void SharedCornerNormals::normals(int32_t item, VEC3 out[3]) const {
  const size_t own = static_cast<size_t>(item);
  const int32_t own_owner = owner(own);
  for (int k = 0; k < 3; ++k) {
    VEC3 acc = face_normals_[own];
    const int32_t point = corner_point_[3 * own + static_cast<size_t>(k)];
    if (point >= 0) {
      // add_to_vec3 and divide_vec3 written out (the divisor is never 0).
      int added = 0;
      const int32_t* const end = found_.data() + found_first_[static_cast<size_t>(point) + 1];
      for (const int32_t* j = found_.data() + found_first_[static_cast<size_t>(point)]; j < end; ++j) {
        if (owner(static_cast<size_t>(*j)) == own_owner) continue;
        const VEC3& f = face_normals_[static_cast<size_t>(*j)];
        acc = VEC3{acc.x + f.x, acc.y + f.y, acc.z + f.z};
        ++added;
      }
      const double s = 1.0 + added;
      acc = VEC3{acc.x / s, acc.y / s, acc.z / s};
    }
    out[k] = acc;
  }
}
