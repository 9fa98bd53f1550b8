#pragma once

#include <cstdint>
#include <optional>

#include "point/axis.h"
#include "point/rounding.h"

namespace quorvel {

// Relates the raw integers of a file to the world: world = raw * scale factor + offset.
struct LASscaleOffset {
  double x_scale_factor = 0.01, y_scale_factor = 0.01, z_scale_factor = 0.01;
  double x_offset = 0, y_offset = 0, z_offset = 0;

  double& scale_factor(Axis axis) {
    return along(axis, x_scale_factor, y_scale_factor, z_scale_factor);
  }
  double scale_factor(Axis axis) const {
    return along(axis, x_scale_factor, y_scale_factor, z_scale_factor);
  }
  double& offset(Axis axis) { return along(axis, x_offset, y_offset, z_offset); }
  double offset(Axis axis) const { return along(axis, x_offset, y_offset, z_offset); }

  Triple scale_factors() const { return {x_scale_factor, y_scale_factor, z_scale_factor}; }
  Triple offsets() const { return {x_offset, y_offset, z_offset}; }

  // A factor of 0 leaves its axis as it is.
  void set_scale_factors(const Triple& factors);
  void set_offsets(const Triple& new_offsets);

  double to_world(Axis axis, int32_t raw) const { return raw * scale_factor(axis) + offset(axis); }

  // Rounds half away from zero. Nothing when the result does not fit 32 bits.
  std::optional<int32_t> to_raw(Axis axis, double world) const {
    return round_checked<int32_t>((world - offset(axis)) / scale_factor(axis));
  }

  bool operator==(const LASscaleOffset&) const = default;
};

// The centre of the range, cut toward zero to a multiple of ten million raw units; 0 while a bound
// is unset.
double automatic_offset(double min, double max, double scale_factor);

// The raw value that stands under `to` for the place that `raw` stands for under `from`, if it
// fits 32 bits.
inline std::optional<int32_t> requantize(Axis axis, int32_t raw, const LASscaleOffset& from,
                                         const LASscaleOffset& to) {
  if (from.offset(axis) != to.offset(axis)) return to.to_raw(axis, from.to_world(axis, raw));
  if (from.scale_factor(axis) == to.scale_factor(axis)) return raw;
  return round_checked<int32_t>(raw * from.scale_factor(axis) / to.scale_factor(axis));
}

}  // namespace quorvel
