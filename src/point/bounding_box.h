#pragma once

#include <algorithm>

#include "point/axis.h"

namespace quorvel {

// Stands for a bound that is not set yet: as a minimum, and negated as a maximum.
inline constexpr double kUnsetBound = 2e307;

// A box in world coordinates.
struct BoundingBox {
  double max_x = 0, min_x = 0;
  double max_y = 0, min_y = 0;
  double max_z = 0, min_z = 0;

  // The box that the first `include` replaces.
  static constexpr BoundingBox unset() {
    return {-kUnsetBound, kUnsetBound, -kUnsetBound, kUnsetBound, -kUnsetBound, kUnsetBound};
  }

  double& min(Axis axis) { return along(axis, min_x, min_y, min_z); }
  double& max(Axis axis) { return along(axis, max_x, max_y, max_z); }
  double min(Axis axis) const { return along(axis, min_x, min_y, min_z); }
  double max(Axis axis) const { return along(axis, max_x, max_y, max_z); }

  void include(const Triple& point) {
    include({point[kX], point[kX], point[kY], point[kY], point[kZ], point[kZ]});
  }

  void include(const BoundingBox& other) {
    for (const Axis axis : kAxes) {
      min(axis) = std::min(min(axis), other.min(axis));
      max(axis) = std::max(max(axis), other.max(axis));
    }
  }

  // Whether the boxes lie apart when seen from above. Boxes that touch do not.
  bool misses_in_xy(const BoundingBox& other) const {
    return max_x < other.min_x || max_y < other.min_y || min_x > other.max_x || min_y > other.max_y;
  }

  bool operator==(const BoundingBox&) const = default;
};

}  // namespace quorvel
