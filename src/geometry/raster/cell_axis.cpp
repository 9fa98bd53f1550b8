/*
 * Places the raw coordinates that fall outside the range kept by cell. find tries the two
 * neighbouring cells first, through enter, which asks first_raw_of for both ends of a cell's
 * range; failing that, it divides. The ranges and the remembered boundaries hold for one grid, so
 * use_grid drops them when it changes.
 */
#include "geometry/raster/cell_axis.h"

namespace quorvel {

int64_t CellAxis::find(int32_t raw, double scale, double offset, double step) {
  if (scale != scale_ || offset != offset_ || step != step_) use_grid(scale, offset, step);
  const bool kept = first_ < end_;
  if ((kept && raw >= end_ && enter(int64_t{cell_} + 1, raw)) ||
      (kept && raw < first_ && enter(int64_t{cell_} - 1, raw))) {
    return cell_;
  }
  // An empty range marks cell_ as out of date, in case the lines below keep no new cell.
  first_ = end_ = 0;
  const double number = number_of(raw);
  if (!fits<int32_t>(number)) return kNoCell;
  const auto cell = static_cast<int32_t>(number);
  // The result may be ignored: the cell is right either way, and a failure only costs the next
  // point a division.
  enter(cell, raw);
  return cell;
}

void CellAxis::use_grid(double scale, double offset, double step) {
  scale_ = scale;
  offset_ = offset;
  step_ = step;
  // A negative scale would make the numbers fall as raw values grow, so such grids divide for
  // every point.
  ranges_ =
      scale > 0 && step > 0 && std::isfinite(scale) && std::isfinite(offset) && std::isfinite(step);
  first_ = end_ = 0;
  boundaries_.fill({});
}

bool CellAxis::enter(int64_t number, int32_t raw) {
  if (!ranges_ || number < INT32_MIN || number > INT32_MAX) return false;
  const std::optional<int64_t> first = first_raw_of(number);
  const std::optional<int64_t> end = first_raw_of(number + 1);
  if (!first || !end || raw < *first || raw >= *end) return false;
  cell_ = static_cast<int32_t>(number);
  first_ = *first;
  end_ = *end;
  return true;
}

std::optional<int64_t> CellAxis::first_raw_of(int64_t number) {
  // The unsigned cast gives negative numbers a slot too: -1 goes to 255. Cells 0 and 256 share a
  // slot, hence the test of the number.
  Boundary& boundary = boundaries_[static_cast<uint64_t>(number) % kBoundaries];
  if (boundary.number == number) return boundary.first_raw;
  const std::optional<int64_t> first_raw = search_first_raw_of(number);
  if (first_raw) boundary = {number, *first_raw};
  return first_raw;
}

// Estimated, then tested on both sides and moved a few steps if rounding misled the estimate.
std::optional<int64_t> CellAxis::search_first_raw_of(int64_t number) const {
  constexpr int kSteps = 4;
  const auto wanted = static_cast<double>(number);
  // With scale 0.5, offset 0 and step 4, cell 3 starts at 12 / 0.5 = 24: raw 24 gives 3 and raw 23
  // gives 2.
  const double estimate = std::ceil((wanted * step_ - offset_) / scale_);
  // Written as a negation so that NaN is turned away as well.
  if (!(estimate >= INT32_MIN && estimate <= static_cast<double>(kBeyondRaw))) {
    return std::nullopt;
  }
  auto raw = static_cast<int64_t>(estimate);
  for (int moved = 0; moved <= kSteps; ++moved) {
    const bool reaches = raw == kBeyondRaw || number_of(raw) >= wanted;
    const bool before_misses = raw == INT32_MIN || number_of(raw - 1) < wanted;
    if (reaches && before_misses) return raw;
    raw += reaches ? -1 : 1;
    if (raw < INT32_MIN || raw > kBeyondRaw) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quorvel
