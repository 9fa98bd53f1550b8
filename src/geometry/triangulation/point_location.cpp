#include <algorithm>
#include <array>

#include "geometry/triangulation/segment.h"
#include "geometry/triangulation/triangulation.h"
#include "platform/text.h"

namespace quorvel {

// Follows the straight line to p from the middle of an edge of the start triangle (Devillers, Pion
// and Teillaud, "Walking in a Triangulation", 2002).
Triangulation::Location Triangulation::walk_to_point(Point2 p, uint32_t start) const {
  constexpr int kLongestWalk = 10'000;

  // The corner across from the edge by which the line enters the current triangle.
  TINcorner ahead(start, 0);
  double side = orientation_robust(p, position(ahead.next()), position(ahead.previous()));
  if (side < 0) {
    ahead = opposite(ahead);
  } else if (side == 0) {
    if (const auto location = locate_on_edge(p, ahead)) return *location;
  }
  // The ends of that edge, on the left and on the right of the line.
  Point2 left = position(ahead.next()), right = position(ahead.previous());
  const Point2 origin{(left.x + right.x) / 2, (left.y + right.y) / 2};

  for (int moves = 0; moves < kLongestWalk; ++moves) {
    const uint32_t triangle = ahead.triangle();
    if (is_infinite(triangle)) {
      return side != 0 ? Location{triangle, false} : walk_hull(p, triangle);
    }
    const Point2 tip = position(ahead);
    const double turn = orientation_robust(p, origin, tip);
    if (turn == 0 && p == tip) return {triangle, true};

    TINcorner behind;  // Faces the edge by which the line leaves.
    if (turn > 0) {
      right = tip;
      behind = ahead.previous();
    } else {
      left = tip;
      behind = ahead.next();
    }
    side = orientation_robust(p, left, right);
    if (side < 0) return {triangle, false};
    if (side == 0) {
      if (const auto location = locate_on_edge(p, behind)) return *location;
    }
    ahead = opposite(behind);
  }
  return brute_locate(p);
}

// For p in line with the edge that a corner faces.
std::optional<Triangulation::Location> Triangulation::locate_on_edge(Point2 p,
                                                                     TINcorner facing) const {
  const Point2 a = position(facing.next()), b = position(facing.previous());
  if (!TINonsegment(a, b, p)) return std::nullopt;
  return Location{facing.triangle(), p == a || p == b};
}

// For p in line with the infinite triangle's edge: follows the hull until it reaches p or bends.
Triangulation::Location Triangulation::walk_hull(Point2 p, uint32_t triangle) const {
  while (true) {
    const Point2 a = position({triangle, 1}), b = position({triangle, 2});
    if (orientation_robust(p, b, a) != 0) return {triangle, false};
    switch (TINinsegment(a, b, p)) {
      case SegmentPlace::kAtEnd: return {triangle, true};
      case SegmentPlace::kInside: return {triangle, false};
      case SegmentPlace::kBeyond: triangle = opposite({triangle, 1}).triangle(); break;
      case SegmentPlace::kBefore: triangle = opposite({triangle, 2}).triangle(); break;
    }
  }
}

// The triangles cover the plane, so one of them ends the scan.
Triangulation::Location Triangulation::brute_locate(Point2 p) const {
  for (uint32_t triangle = 0; triangle < triangle_count_; ++triangle) {
    const auto side_of = [&](uint32_t index) {
      const TINcorner facing(triangle, index);
      return orientation_robust(p, position(facing.next()), position(facing.previous()));
    };
    if (!is_infinite(triangle)) {
      const std::array sides{side_of(0), side_of(1), side_of(2)};
      if (std::ranges::min(sides) >= 0) return {triangle, std::ranges::count(sides, 0.0) == 2};
    } else if (const double side = side_of(0); side > 0) {
      return {triangle, false};
    } else if (side == 0) {
      if (const auto location = locate_on_edge(p, {triangle, 0})) return *location;
    }
  }
  // Only a broken mesh gets here. The point then counts as one that is there already.
  report("ERROR: fail to brute_locate a point.\n");
  return {newest_, true};
}

}  // namespace quorvel
