#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "measure/tlq_accumulator.h"

namespace quorvel {

// The smallest box in x and y that holds some raw points.
struct RawBox {
  std::array<int32_t, 2> min{INT32_MAX, INT32_MAX};
  std::array<int32_t, 2> max{INT32_MIN, INT32_MIN};

  void add(const RawPoint& point) {
    for (size_t axis = 0; axis < 2; ++axis) {
      min[axis] = std::min(min[axis], point[axis]);
      max[axis] = std::max(max[axis], point[axis]);
    }
  }
};

// The points of a cell in the order of their adding, and their box.
struct DecodedCell {
  std::vector<RawPoint> points;
  RawBox box;
};

// The points of recently gathered cells, decoded once. A cell belongs to the 3 x 3 blocks of nine
// samples, and the passes over the samples reach those close together, so most gathering finds
// its cells decoded. The cells used most recently are kept, up to a bound on their points.
class DecodedCells {
 public:
  // The fewest points that a generation holds.
  static constexpr size_t kLeastGenerationPoints = size_t{1} << 19;

  // Points for a generation that keeps the cells of the three rows that one row of samples
  // reaches, from the points of a row of the passes and all their points. Within bounds: a
  // generation holds more than the least only up to an eighth of all the points.
  static size_t generation_for(uint64_t points_per_row, uint64_t points);

  explicit DecodedCells(size_t generation_points = kLeastGenerationPoints)
      : generation_points_(generation_points) {}

  // Valid until the next call. The accumulator must not change while this object lives.
  const DecodedCell& get(const TLQaccumulator& cell);

 private:
  using Generation = std::unordered_map<const TLQaccumulator*, DecodedCell>;

  size_t generation_points_;  // That each of the two generations may hold.

  // A cell used again moves from the older generation to the newer; when the newer is full, it
  // becomes the older one and what was older is dropped.
  Generation newer_;
  Generation older_;
  size_t newer_points_ = 0;
};

}  // namespace quorvel
