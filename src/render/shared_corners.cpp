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
// addressing table of cell numbers, the key of cell c being keys[c]. Each
// slot holds the cell's number and a part of its hash that the place in the
// table does not use, so that a probe reads another cell's key only when
// that part matches too. It doubles when half full; it starts at twice the
// cells expected, so its memory stays near that of the cells it holds.
class CellTable {
 public:
  explicit CellTable(size_t expected) {
    size_t size = 16;
    while (size < 2 * expected) size *= 2;
    slots_.assign(size, EMPTY);
  }
  // The cell's number, or -1; h is hash(key).
  int32_t find(const KEY& key, size_t h, const std::vector<KEY>& keys) const {
    const uint32_t tag = tag_of(h);
    for (size_t at = h & mask();; at = (at + 1) & mask()) {
      const uint64_t slot = slots_[at];
      if (slot == EMPTY) return -1;
      const int32_t cell = static_cast<int32_t>(slot & 0xFFFFFFFFu);
      if (static_cast<uint32_t>(slot >> 32) == tag && same_key(keys[static_cast<size_t>(cell)], key)) return cell;
    }
  }
  // The cell's number; a new cell, numbered keys.size(), when the table has
  // none (its key is then appended to keys).
  int32_t find_or_add(const KEY& key, size_t h, std::vector<KEY>& keys, bool& added) {
    const uint32_t tag = tag_of(h);
    size_t at = h & mask();
    for (;; at = (at + 1) & mask()) {
      const uint64_t slot = slots_[at];
      if (slot == EMPTY) break;
      const int32_t cell = static_cast<int32_t>(slot & 0xFFFFFFFFu);
      if (static_cast<uint32_t>(slot >> 32) == tag && same_key(keys[static_cast<size_t>(cell)], key)) {
        added = false;
        return cell;
      }
    }
    if (keys.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    const int32_t cell = static_cast<int32_t>(keys.size());
    keys.push_back(key);
    slots_[at] = static_cast<uint64_t>(tag) << 32 | static_cast<uint32_t>(cell);
    added = true;
    if (2 * keys.size() > slots_.size()) grow(keys);
    return cell;
  }
  // Brings the slot of hash h towards the cache.
  void prefetch(size_t h) const { __builtin_prefetch(slots_.data() + (h & mask())); }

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
  static constexpr uint64_t EMPTY = ~uint64_t{0};
  // The high bits: the place takes the low ones (tables stay below 2^32 slots).
  static uint32_t tag_of(size_t h) { return static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32); }
  size_t mask() const { return slots_.size() - 1; }
  void grow(const std::vector<KEY>& keys) {
    std::vector<uint64_t> old(2 * slots_.size(), EMPTY);
    old.swap(slots_);
    for (uint64_t slot : old) {
      if (slot == EMPTY) continue;
      size_t at = hash(keys[static_cast<size_t>(slot & 0xFFFFFFFFu)]) & mask();
      while (slots_[at] != EMPTY) at = (at + 1) & mask();
      slots_[at] = slot;
    }
  }
  std::vector<uint64_t> slots_;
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
  std::vector<int32_t> next_in_cell;
  std::vector<int32_t> point_cell;  // the cell of each point
  std::vector<KEY> cell_keys;       // of each cell
  std::vector<int32_t> cell_head;   // the newest point of each cell
  CellTable cells{16};
  std::vector<int32_t> recent = std::vector<int32_t>(RECENT_POINTS, -1);

  // Corners waiting to be joined to their points: the first look-ups of new
  // points go to places all over the table, and a run of them is started
  // at once, so that the memory is read for many while one is waited for.
  struct PENDING {
    VEC3 p;      // -0 made 0
    KEY cell;
    size_t hash;
    size_t corner;  // the corner whose point it is
  };
  static constexpr size_t PENDING_RUN = 64;
  PENDING pending[PENDING_RUN];
  size_t pending_count = 0;

  // The point of the finite corner c goes to corner_point[corner], now or at
  // the latest when the pending corners are joined.
  void find_or_add(const VEC3& c, size_t corner, std::vector<int32_t>& corner_point) {
    const VEC3 p{c.x + 0.0, c.y + 0.0, c.z + 0.0};
    // Most corners repeat one met a little before (the corners of a mesh
    // come in rows): a small table by the exact point finds those first.
    const int32_t last = recent[recent_slot(p)];
    if (last >= 0 && same_point(points[static_cast<size_t>(last)], p)) {
      corner_point[corner] = last;
      return;
    }
    PENDING& w = pending[pending_count++];
    w.p = p;
    w.cell = KEY{{cell_of(p.x, side), cell_of(p.y, side), cell_of(p.z, side)}};
    w.hash = CellTable::hash(w.cell);
    w.corner = corner;
    cells.prefetch(w.hash);
    if (pending_count == PENDING_RUN) join_pending(corner_point);
  }

  // The pending corners joined to their points, in order.
  void join_pending(std::vector<int32_t>& corner_point) {
    for (size_t i = 0; i < pending_count; ++i) {
      const PENDING& w = pending[i];
      // An earlier corner of the run may have been the same point.
      int32_t& last = recent[recent_slot(w.p)];
      if (last >= 0 && same_point(points[static_cast<size_t>(last)], w.p)) {
        corner_point[w.corner] = last;
        continue;
      }
      bool new_cell = false;
      const int32_t cell = cells.find_or_add(w.cell, w.hash, cell_keys, new_cell);
      if (new_cell) cell_head.push_back(-1);
      int32_t& head = cell_head[static_cast<size_t>(cell)];
      int32_t id = head;
      while (id >= 0 && !same_point(points[static_cast<size_t>(id)], w.p)) id = next_in_cell[static_cast<size_t>(id)];
      if (id < 0) {
        if (points.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
        id = static_cast<int32_t>(points.size());
        points.push_back(w.p);
        next_in_cell.push_back(head);
        point_cell.push_back(cell);
        head = id;
      }
      last = id;
      corner_point[w.corner] = id;
    }
    pending_count = 0;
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
  if (points_->points.empty()) points_->cells = CellTable(count / 2);  // a mesh has about half as many points as triangles
}

// A corner that is not finite matches no corner (is_same_vertex is false for
// it): it has no point, and its normal is the face normal.
void SharedCornerNormals::take(const VEC3 corners[3], bool takes_part) {
  takes_part = takes_part && !is_degenerate_triangle(corners);
  takes_part_.push_back(takes_part ? 1 : 0);
  face_normals_.push_back(takes_part ? triangle_face_normal(corners) : VEC3{});
  for (int k = 0; k < 3; ++k) {
    corner_point_.push_back(-1);
    if (takes_part && is_finite_point(corners[k]))
      points_->find_or_add(corners[k], corner_point_.size() - 1, corner_point_);
  }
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
  points_->join_pending(corner_point_);
  // The query reaches a hair beyond the tolerance, since is_same_vertex
  // compares a rounded difference.
  const double side = points_->side;
  const double reach = points_->step * (1.0 + 0x1p-50);
  const std::vector<VEC3>& points = points_->points;
  const std::vector<KEY>& cell_keys = points_->cell_keys;
  const std::vector<int32_t>& next_in_cell = points_->next_in_cell;
  const std::vector<int32_t>& point_cell = points_->point_cell;
  const std::vector<int32_t>& cell_head = points_->cell_head;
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
    // p's own cell is known without the table.
    const int32_t own_cell = point_cell[t];
    const KEY& own_key = cell_keys[static_cast<size_t>(own_cell)];
    const double lo[3] = {low_cell(p.x, reach, side), low_cell(p.y, reach, side), low_cell(p.z, reach, side)};
    const double hi[3] = {high_cell(p.x, reach, side), high_cell(p.y, reach, side), high_cell(p.z, reach, side)};
    bool others = false;  // points other than p within reach
    for (double cx = lo[0];; cx = next_cell(cx)) {
      for (double cy = lo[1];; cy = next_cell(cy)) {
        for (double cz = lo[2];; cz = next_cell(cz)) {
          const KEY key{{cx, cy, cz}};
          int32_t cell = own_cell;
          if (!same_key(key, own_key)) {
            const size_t h = CellTable::hash(key);
            const size_t b = cell_bit(h);
            cell = (cell_bits[b / 64] >> (b % 64)) & 1 ? cells.find(key, h, cell_keys) : -1;
          }
          const int32_t head = cell >= 0 ? cell_head[static_cast<size_t>(cell)] : -1;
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
