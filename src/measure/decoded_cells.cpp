#include "measure/decoded_cells.h"

#include <algorithm>
#include <utility>

namespace quorvel {

// A cell is reached again a row of samples after it was last reached, and meanwhile the newer
// generation takes the cells of the next row and those of the older one reached again. Three rows
// keep it; with little more than one, most cells were decoded three times.
size_t DecodedCells::generation_for(uint64_t points_per_row, uint64_t points) {
  constexpr uint64_t kRows = 3, kShareOfAll = 8;
  const uint64_t wanted = std::min(kRows * points_per_row, points / kShareOfAll);
  return static_cast<size_t>(std::max<uint64_t>(kLeastGenerationPoints, wanted));
}

const DecodedCell& DecodedCells::get(const TLQaccumulator& cell) {
  if (const auto found = newer_.find(&cell); found != newer_.end()) return found->second;
  if (newer_points_ >= generation_points_) {
    older_ = std::exchange(newer_, {});
    newer_points_ = 0;
  }
  DecodedCell& decoded = newer_[&cell];
  if (const auto found = older_.find(&cell); found != older_.end()) {
    decoded = std::move(found->second);
    older_.erase(found);
  } else {
    decoded.points.reserve(cell.get_num_points());
    cell.decode([&](const RawPoint& point) {
      decoded.points.push_back(point);
      decoded.box.add(point);
    });
  }
  newer_points_ += decoded.points.size();
  return decoded;
}

}  // namespace quorvel
