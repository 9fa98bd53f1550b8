#include "measure/decoded_cells.h"

#include <utility>

namespace quorvel {

const std::vector<RawPoint>& DecodedCells::points_of(const TLQaccumulator& cell) {
  if (const auto found = newer_.find(&cell); found != newer_.end()) return found->second;
  if (newer_points_ >= kGenerationPoints) {
    older_ = std::exchange(newer_, {});
    newer_points_ = 0;
  }
  std::vector<RawPoint>& points = newer_[&cell];
  if (const auto found = older_.find(&cell); found != older_.end()) {
    points = std::move(found->second);
    older_.erase(found);
  } else {
    points.reserve(cell.get_num_points());
    cell.decode([&](const RawPoint& point) { points.push_back(point); });
  }
  newer_points_ += points.size();
  return points;
}

}  // namespace quorvel
