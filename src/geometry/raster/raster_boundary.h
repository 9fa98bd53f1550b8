#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/raster/raster.h"

namespace quorvel {

// A corner of the cells, in cells from the lower-left corner of the first cell.
struct BoundaryVertex {
  float x = 0, y = 0;
  bool operator==(const BoundaryVertex&) const = default;
};

// Turns the cells of a raster that hold a value into the closed outer rings of their regions.
// Holes are left out. Call `set_raster`, then `collect_edge_cells`, then `trace_next_ring` until
// it gives no ring. A vertex (x, y) lies at (origin_x + cell_size x, origin_y + cell_size y).
class LASrasterBoundary {
 public:
  // False, after a message, when the touched range of the raster has too many cells for a bit
  // raster of 32-bit indices.
  bool set_raster(LASraster& raster);

  bool test_bit(int32_t x, int32_t y) const;
  void set_bit(int32_t x, int32_t y);

  // Finds the empty cells beside the set ones. False when there are none.
  bool collect_edge_cells();
  // The next ring, clockwise, its first vertex repeated at its end, straight runs merged into
  // their ends; valid until the next call. Empty when no ring is left, or after a message when
  // the edge cells contradict each other.
  std::span<const BoundaryVertex> trace_next_ring();

  double origin_x() const { return origin_x_; }
  double origin_y() const { return origin_y_; }
  float cell_size() const { return cell_size_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  // An empty cell beside set ones: which of its neighbours are set, and whether a walk passed it.
  enum Direction : uint8_t {
    kVisited = 0x08,
    kSetBelow = 0x10,  // At row - 1.
    kSetAbove = 0x20,
    kSetRight = 0x40,  // At col + 1.
    kSetLeft = 0x80,
  };
  // Column first, both as unsigned numbers, so that the cells at -1 come last.
  using Key = std::pair<uint32_t, uint32_t>;
  static Key key_of(int32_t x, int32_t y) {
    return {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  }

  struct Corner {
    int32_t x, y;
    bool operator==(const Corner&) const = default;
  };

  // Walks once around the boundary that starts at `start`. Gives the sum of its turns, +4 for an
  // outer boundary, or nothing when the cells contradict each other.
  template <class Emit>
  std::optional<int> walk(Key start, Emit&& emit);
  void add_ring_point(Corner corner, int flag);
  void append(Corner corner) {
    ring_.push_back({static_cast<float>(corner.x), static_cast<float>(corner.y)});
  }

  double origin_x_ = 0, origin_y_ = 0;
  float cell_size_ = 0;
  int32_t width_ = 0, height_ = 0;
  std::vector<uint32_t> bits_;

  std::map<Key, uint8_t> edge_cells_;
  Key resume_at_{};  // Edge cells before it are no start cells any more.
  std::vector<BoundaryVertex> ring_;
  Corner last_corner_{}, pending_corner_{};
};

}  // namespace quorvel
