/*
 * Changes scale factors and offsets axis by axis, and derives an offset from a coordinate range.
 */
#include "point/scale_offset.h"

#include <cmath>

#include "point/bounding_box.h"

namespace quorvel {

void LASscaleOffset::set_scale_factors(const Triple& factors) {
  for (const Axis axis : kAxes) {
    if (factors[axis] != 0) scale_factor(axis) = factors[axis];
  }
}

void LASscaleOffset::set_offsets(const Triple& new_offsets) {
  for (const Axis axis : kAxes) offset(axis) = new_offsets[axis];
}

double automatic_offset(double min, double max, double scale_factor) {
  if (!(std::abs(min) < kUnsetBound && std::abs(max) < kUnsetBound)) return 0;
  // 5e-8 halves the sum and divides by ten million: 400000 to 700000 at 0.01 gives 5.5, cut to 5,
  // hence 500000.
  const auto steps = truncate_clamped<int64_t>((min + max) / scale_factor * 5e-8);
  return static_cast<double>(steps) * 10000000 * scale_factor;
}

}  // namespace quorvel
