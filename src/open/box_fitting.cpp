/*
 * Changes the scale factor or offset of an axis when the header's box would no longer fit in
 * 32-bit raw coordinates. Each axis is treated alone, the header is altered in place, and the
 * result tells the caller which kinds of change were made.
 */
#include "open/box_fitting.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/text.h"

namespace quorvel {
namespace {

bool fits_raw(double min, double max, double scale_factor, double offset) {
  constexpr auto kHighest = static_cast<double>(std::numeric_limits<int32_t>::max());
  constexpr auto kLowest = static_cast<double>(std::numeric_limits<int32_t>::min());
  return (max - offset) / scale_factor <= kHighest && (min - offset) / scale_factor >= kLowest;
}

}  // namespace

ScalingChange fit_scaling_to_box(LASheader& header) {
  // The texts as they have always been, the blank before z included.
  constexpr const char* kScaleNames[] = {"x_scale_factor", "y_scale_factor", " z_scale_factor"};
  constexpr const char* kOffsetNames[] = {"x_offset", "y_offset", "z_offset"};
  ScalingChange change;
  for (const Axis axis : kAxes) {
    const double min = header.min(axis), max = header.max(axis);
    double& scale_factor = header.scale_factor(axis);
    double& offset = header.offset(axis);
    // A box without points, or of no finite size, has nothing to fit.
    if (!(min <= max) || !std::isfinite(max - min) || !(scale_factor > 0) ||
        fits_raw(min, max, scale_factor, offset)) {
      continue;
    }
    // The middle of the box as a whole number keeps raw values small on both sides. For 30000000
    // to 30000100 at scale factor 0.01 and offset 0, the raw values reach about 3000000000, above
    // 2147483647; with the offset 30000050 they stay within 5000 of zero.
    const double centred = std::trunc(add_half((min + max) / 2));
    double widened = scale_factor;
    while (!fits_raw(min, max, widened, centred)) widened *= 10;
    if (widened != scale_factor) {
      report("WARNING: i changed %s from %g to %g to accommodate enlarged bounding box\n",
             kScaleNames[axis], scale_factor, widened);
      scale_factor = widened;
      change.rescale = true;
    }
    // Tested again because a widened scale factor may let the old offset fit, which is then kept.
    if (!fits_raw(min, max, scale_factor, offset)) {
      report("WARNING: i changed %s from %g to %g to accommodate enlarged bounding box\n",
             kOffsetNames[axis], offset, centred);
      offset = centred;
      change.reoffset = true;
    }
  }
  return change;
}

}  // namespace quorvel
