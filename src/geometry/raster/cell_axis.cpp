#include "geometry/raster/cell_axis.h"

namespace quorvel {

bool CellAxis::find(int32_t raw, double scale, double offset, double step, int32_t& cell) {
  const bool kept = first_ < end_ && scale == scale_ && offset == offset_ && step == step_;
  const int64_t previous_first = first_, previous_end = end_;
  const int32_t previous_cell = cell_;
  scale_ = scale;
  offset_ = offset;
  step_ = step;
  first_ = end_ = 0;
  const double number_of_raw = number(raw);
  if (!fits<int32_t>(number_of_raw)) return false;
  cell = cell_ = static_cast<int32_t>(number_of_raw);
  if (!(scale > 0 && step > 0 && std::isfinite(scale) && std::isfinite(offset) &&
        std::isfinite(step))) {
    return true;
  }
  // Mostly the point has moved on to a cell beside the last one, whose range borders on its.
  const std::optional<int64_t> first =
      kept && int64_t{previous_cell} + 1 == cell_ ? previous_end : first_raw_of(number_of_raw);
  const std::optional<int64_t> end = kept && int64_t{previous_cell} - 1 == cell_
                                         ? previous_first
                                         : first_raw_of(number_of_raw + 1);
  if (first && end) {
    first_ = *first;
    end_ = *end;
  }
  return true;
}

// Estimated, then tested on both sides and moved a few steps if rounding misled the estimate.
std::optional<int64_t> CellAxis::first_raw_of(double wanted) const {
  constexpr int kSteps = 4;
  const double estimate = std::ceil((wanted * step_ - offset_) / scale_);
  if (!(estimate >= INT32_MIN && estimate <= static_cast<double>(kBeyondRaw))) {
    return std::nullopt;
  }
  auto raw = static_cast<int64_t>(estimate);
  for (int moved = 0; moved <= kSteps; ++moved) {
    const bool reaches = raw == kBeyondRaw || number(raw) >= wanted;
    const bool before_misses = raw == INT32_MIN || number(raw - 1) < wanted;
    if (reaches && before_misses) return raw;
    raw += reaches ? -1 : 1;
    if (raw < INT32_MIN || raw > kBeyondRaw) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quorvel
