/*
 * Gathers the point counts and raw extremes that a header must state, and converts the extremes to
 * world coordinates once a scaling is given.
 */
#include "io/writer.h"

#include <algorithm>

namespace quorvel {

void LASinventory::add(const LASpointRecord& point) {
  // The first point replaces the zeros in both extremes; otherwise points that all lie above 0
  // would leave the minimum at 0.
  if (number_of_point_records++ == 0) min_raw = max_raw = {point.X, point.Y, point.Z};
  ++number_of_points_by_return[point.extended_point_type ? point.extended_return_number
                                                         : point.return_number];
  for (const Axis axis : kAxes) {
    min_raw[axis] = std::min(min_raw[axis], point.raw(axis));
    max_raw[axis] = std::max(max_raw[axis], point.raw(axis));
  }
}

BoundingBox LASinventory::bounding_box(const LASscaleOffset& scaling) const {
  BoundingBox box;
  for (const Axis axis : kAxes) {
    // Under a negative scale factor the smallest raw value is the largest coordinate.
    const double from_min = scaling.to_world(axis, min_raw[axis]);
    const double from_max = scaling.to_world(axis, max_raw[axis]);
    // With scale factor -0.01 and offset 0, raw values 100 to 300 give -1 and -3, so the box runs
    // from -3 to -1.
    box.min(axis) = std::min(from_min, from_max);
    box.max(axis) = std::max(from_min, from_max);
  }
  return box;
}

}  // namespace quorvel
