#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "measure/tlq_accumulator.h"

namespace quorvel {

// The points of recently gathered cells, decoded once. A cell belongs to the 3 x 3 blocks of nine
// samples, and the passes over the samples reach those close together, so most gathering finds
// its cells decoded. The cells used most recently are kept, up to a bound on their points.
class DecodedCells {
 public:
  // The points of the cell, in the order of their adding. The accumulator must not change while
  // this object lives.
  const std::vector<RawPoint>& points_of(const TLQaccumulator& cell);

 private:
  // Points that each of the two generations may hold.
  static constexpr size_t kGenerationPoints = size_t{1} << 19;

  using Generation = std::unordered_map<const TLQaccumulator*, std::vector<RawPoint>>;

  // A cell used again moves from the older generation to the newer; when the newer is full, it
  // becomes the older one and what was older is dropped.
  Generation newer_;
  Generation older_;
  size_t newer_points_ = 0;
};

}  // namespace quorvel
