/*
 * Outlines are built in three passes over shared state: a bit for each touched cell, then a map of
 * the empty cells that border set ones, then walks through that map. A walk steps from empty cell
 * to empty cell with the region on its right, giving out corners and summing turns. Tracing walks
 * a boundary once to tell an outer ring from a hole, and again to collect the corners of a ring.
 * Regions that touch only at a cell corner share one ring.
 */
#include "geometry/raster/raster_boundary.h"

#include <array>
#include <bit>
#include <climits>

#include "platform/text.h"

namespace quorvel {

namespace {

constexpr int64_t kMostCells = INT32_MAX;
constexpr uint8_t kSides = 0xF0;

struct Offset {
  int32_t dx, dy;
};
struct Move {
  Offset to;
  uint8_t needs;     // The bit that the next cell must have.
  uint8_t incoming;  // What the next cell is entered with.
};

// One row for each side that the walk follows, with the concave corners that end in it: their
// code, what they subtract from the turns, and the corners they add before the side's own.
struct Rule {
  uint8_t side;
  uint8_t concave, doubly_concave;
  Offset doubly_concave_corner, concave_corner, corner;
  Move straight, diagonal;
};

// In the second row the set cell lies below and the walk goes right. Code 0x90 has a set cell on
// the left as well, so corner (0, 0) comes before (1, 0). When the cell to the right has nothing
// set below it, the walk rounds the region's corner to (1, -1), which must have a set cell on its
// left.
constexpr std::array<Rule, 4> kRules{{
    {0x20, 0x60, 0x70, {1, 0}, {1, 1}, {0, 1}, {{-1, 0}, 0x20, 0x10}, {{-1, 1}, 0x40, 0x80}},
    {0x10, 0x90, 0xB0, {0, 1}, {0, 0}, {1, 0}, {{1, 0}, 0x10, 0x20}, {{1, -1}, 0x80, 0x40}},
    {0x40, 0x50, 0xD0, {0, 0}, {1, 0}, {1, 1}, {{0, 1}, 0x40, 0x80}, {{1, 1}, 0x10, 0x20}},
    {0x80, 0xA0, 0xE0, {1, 1}, {0, 1}, {0, 0}, {{0, -1}, 0x80, 0x40}, {{-1, -1}, 0x20, 0x10}},
}};

}  // namespace

bool LASrasterBoundary::set_raster(LASraster& raster) {
  const int64_t width = int64_t{raster.max_col()} - raster.min_col() + 1;
  const int64_t height = int64_t{raster.max_row()} - raster.min_row() + 1;
  // A raster that no add has reached has min 0 and max -1, hence width 0. That is no error:
  // `collect_edge_cells` then finds nothing.
  if (width < 1 || height < 1) {
    width_ = height_ = 0;
    bits_.clear();
    return true;
  }
  if (width * height > kMostCells) {
    report("ERROR: the outline of %lld x %lld cells is too large for its bit raster\n",
           static_cast<long long>(width), static_cast<long long>(height));
    return false;
  }
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);
  cell_size_ = static_cast<float>(raster.step_x());
  origin_x_ = raster.step_x() * raster.min_col();
  origin_y_ = double{cell_size_} * raster.min_row();
  bits_.assign(static_cast<size_t>((width * height + 31) / 32), 0);
  const int32_t min_col = raster.min_col(), min_row = raster.min_row();
  raster.for_each_cell([&](int32_t col, int32_t row) {
    // The test is whether a value is present, so a stored 0 sets the bit too.
    if (raster.get_cell(col, row)) set_bit(col - min_col, row - min_row);
  });
  return true;
}

bool LASrasterBoundary::test_bit(int32_t x, int32_t y) const {
  // Cells outside read as empty, so regions at the border get edge cells at -1, `width_` or
  // `height_`.
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return false;
  const auto bit = static_cast<size_t>(x) + static_cast<size_t>(width_) * static_cast<size_t>(y);
  return (bits_[bit / 32] >> (bit % 32) & 1) != 0;
}

void LASrasterBoundary::set_bit(int32_t x, int32_t y) {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  const auto bit = static_cast<size_t>(x) + static_cast<size_t>(width_) * static_cast<size_t>(y);
  bits_[bit / 32] |= 1U << (bit % 32);
}

bool LASrasterBoundary::collect_edge_cells() {
  edge_cells_.clear();
  resume_at_ = {};
  // The bit names the side on which the set cell lies as seen from the empty one, so the cell at x
  // - 1 gets `kSetRight`. An empty cell collects a bit from each set neighbour.
  const auto mark = [&](int32_t x, int32_t y, uint8_t direction) {
    if (!test_bit(x, y)) edge_cells_[key_of(x, y)] |= direction;
  };
  // Rows outside, columns inside, skipping words without a set cell.
  for (size_t word = 0; word < bits_.size(); ++word) {
    for (uint32_t rest = bits_[word]; rest != 0; rest &= rest - 1) {
      const size_t bit = 32 * word + static_cast<size_t>(std::countr_zero(rest));
      const auto x = static_cast<int32_t>(bit % static_cast<size_t>(width_));
      const auto y = static_cast<int32_t>(bit / static_cast<size_t>(width_));
      mark(x - 1, y, kSetRight);
      mark(x + 1, y, kSetLeft);
      mark(x, y - 1, kSetAbove);
      mark(x, y + 1, kSetBelow);
    }
  }
  return !edge_cells_.empty();
}

template <class Emit>
std::optional<int> LASrasterBoundary::walk(Key start, Emit&& emit) {
  // Each edge cell is passed at most once for each of its four sides.
  const size_t most_steps = 4 * edge_cells_.size() + 4;
  auto here = edge_cells_.find(start);
  uint8_t incoming = kSetAbove;
  int turns = 0;
  for (size_t step = 0; step < most_steps; ++step) {
    const auto x = static_cast<int32_t>(here->first.first);
    const auto y = static_cast<int32_t>(here->first.second);
    const uint8_t direction = here->second;
    auto sides = static_cast<uint8_t>(direction & kSides);
    // Between two opposite set cells the walk follows the one facing away from `incoming`: 0x30
    // entered with `kSetAbove` leaves 0x10.
    if (sides == (kSetBelow | kSetAbove) || sides == (kSetRight | kSetLeft)) {
      sides = static_cast<uint8_t>(sides & ~incoming);
    }
    // Marks the cells that could start this same boundary, so that it is not traced twice. A cell
    // passed along its upper side stays unmarked, since its lower side may belong to another
    // boundary.
    if (sides == kSetBelow && (direction & 0xD0) == kSetBelow) here->second |= kVisited;
    const Rule* rule = nullptr;
    for (const Rule& candidate : kRules) {
      if (sides == candidate.side || sides == candidate.concave ||
          sides == candidate.doubly_concave) {
        rule = &candidate;
      }
    }
    if (rule == nullptr) {
      report("ERROR: corrupt boundary raster direction %d\n", direction & kSides);
      return std::nullopt;
    }
    const auto corner_at = [&](Offset offset) { return Corner{x + offset.dx, y + offset.dy}; };
    if (sides == rule->doubly_concave) {
      turns -= 2;
      emit(corner_at(rule->doubly_concave_corner));
      emit(corner_at(rule->concave_corner));
    } else if (sides == rule->concave) {
      turns -= 1;
      emit(corner_at(rule->concave_corner));
    }
    emit(corner_at(rule->corner));
    const auto next_along = [&](const Move& move) {
      const auto next = edge_cells_.find(key_of(x + move.to.dx, y + move.to.dy));
      if (next == edge_cells_.end() || (next->second & move.needs) == 0) return edge_cells_.end();
      return next;
    };
    auto next = next_along(rule->straight);
    incoming = rule->straight.incoming;
    if (next == edge_cells_.end()) {
      // Convex corners add 1 and concave ones take 1 off, so a single set cell sums to 4 and a
      // hole to -4.
      turns += 1;
      next = next_along(rule->diagonal);
      incoming = rule->diagonal.incoming;
    }
    if (next == edge_cells_.end()) break;
    here = next;
    if (here->first == start && incoming == kSetAbove) return turns;
  }
  report("ERROR: corrupt boundary rasters\n");
  return std::nullopt;
}

void LASrasterBoundary::add_ring_point(Corner corner, int flag) {
  if (flag == 0) {
    last_corner_ = {INT_MIN, INT_MIN};
    pending_corner_ = corner;
    return;
  }
  if (corner == last_corner_) {
    if (flag == -1) {
      append(pending_corner_);
      append(corner);
    }
    return;
  }
  // The pending corner becomes a vertex only when the run bends. With (2, 0) last and (1, 0)
  // pending, (0, 0) shares y = 0 and replaces (1, 0); a following (0, 1) differs in both
  // coordinates, so (0, 0) is kept.
  if (corner.x != last_corner_.x && corner.y != last_corner_.y) {
    append(pending_corner_);
    last_corner_ = pending_corner_;
  }
  pending_corner_ = corner;
  if (flag == -1) append(corner);
}

std::span<const BoundaryVertex> LASrasterBoundary::trace_next_ring() {
  for (auto cell = edge_cells_.lower_bound(resume_at_); cell != edge_cells_.end(); ++cell) {
    // A start has a set cell below and none beside it. Each region offers one above its top row,
    // because a set cell beside that one would touch the region and belong to it.
    if ((cell->second & (0xD0 | kVisited)) != kSetBelow) continue;
    const Key start = cell->first;
    resume_at_ = start;
    const std::optional<int> turns = walk(start, [](Corner) {});
    if (!turns) break;
    if (*turns != 4) continue;
    ring_.clear();
    int flag = 0;
    // This repeats the path just walked, since the visited bit does not steer it, so its result
    // needs no check.
    walk(start, [&](Corner corner) {
      add_ring_point(corner, flag);
      flag = 1;
    });
    const auto x = static_cast<int32_t>(start.first), y = static_cast<int32_t>(start.second);
    add_ring_point({x + 1, y}, -1);
    return ring_;
  }
  ring_ = {};
  edge_cells_.clear();
  return {};
}

}  // namespace quorvel
