#include "measure/decoded_cells.h"

#include <utility>

namespace quorvel {

const DecodedCell& DecodedCells::get(const TLQaccumulator& cell) {
  if (const auto found = newer_.find(&cell); found != newer_.end()) return found->second;
  if (newer_points_ >= kGenerationPoints) {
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
