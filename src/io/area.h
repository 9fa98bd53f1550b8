#pragma once

#include <variant>

#include "point/bounding_box.h"
#include "point/scale_offset.h"

// The areas of interest that a reader can be restricted to. Lower edges belong to an area; upper
// edges and a circle's rim do not, so tiles that touch share no point.

namespace quorvel {

struct TileArea {
  float ll_x = 0, ll_y = 0, size = 0;

  float ur_x() const { return ll_x + size; }
  float ur_y() const { return ll_y + size; }
  bool contains(long double x, long double y) const {
    return ll_x <= x && x < ur_x() && ll_y <= y && y < ur_y();
  }
};

struct CircleArea {
  double center_x = 0, center_y = 0, radius = 0;

  bool contains(long double x, long double y) const {
    const long double dx = center_x - x;
    const long double dy = center_y - y;
    return dx * dx + dy * dy < radius * radius;
  }
};

struct RectangleArea {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;

  bool contains(long double x, long double y) const {
    return min_x <= x && x < max_x && min_y <= y && y < max_y;
  }
};

using Area = std::variant<TileArea, CircleArea, RectangleArea>;

// The box with its x and y bounds replaced by the area's. A tile's upper bounds stay `tile_margin`
// raw units short of its upper edges.
BoundingBox box_of_area(const Area& area, BoundingBox box, const LASscaleOffset& scaling,
                        double tile_margin);

}  // namespace quorvel
