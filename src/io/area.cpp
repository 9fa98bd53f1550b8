/*
 * Narrows a box to an area in x and y, leaving its other bounds alone.
 */
#include "io/area.h"

namespace quorvel {

BoundingBox box_of_area(const Area& area, BoundingBox box, const LASscaleOffset& scaling,
                        double tile_margin) {
  RectangleArea bounds;
  if (const auto* tile = std::get_if<TileArea>(&area)) {
    // Points on the upper edge lie outside the tile: with an edge at 100, a scale factor of 0.01
    // and a margin of 1, the box ends at 99.99.
    bounds = {tile->ll_x, tile->ll_y, tile->ur_x() - tile_margin * scaling.x_scale_factor,
              tile->ur_y() - tile_margin * scaling.y_scale_factor};
  } else if (const auto* circle = std::get_if<CircleArea>(&area)) {
    bounds = {circle->center_x - circle->radius, circle->center_y - circle->radius,
              circle->center_x + circle->radius, circle->center_y + circle->radius};
  } else {
    bounds = std::get<RectangleArea>(area);
  }
  box.min_x = bounds.min_x;
  box.min_y = bounds.min_y;
  box.max_x = bounds.max_x;
  box.max_y = bounds.max_y;
  return box;
}

}  // namespace quorvel
