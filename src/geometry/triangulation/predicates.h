#pragma once

#include <cmath>

// The two questions a Delaunay triangulation asks, answered with the exact sign and an approximate
// magnitude (Shewchuk 1997, see expansion.h). Plain arithmetic settles nearly every call here;
// when its error bound cannot vouch for the sign, ever more exact stages take over.

namespace quorvel {

struct Point2 {
  double x = 0;
  double y = 0;

  bool operator==(const Point2&) const = default;
};

// The largest relative error of one operation on doubles.
inline constexpr double kRoundoff = 0x1p-53;

// `permanent` is at least the determinant with every product taken as positive.
double orientation_adaptive(Point2 a, Point2 b, Point2 c, double permanent);
double in_circle_adaptive(Point2 a, Point2 b, Point2 c, Point2 d, double permanent);

// Twice the signed area: positive when a, b, c run counter-clockwise, zero when they are in line.
inline double orientation_robust(Point2 a, Point2 b, Point2 c) {
  constexpr double kBoundA = (3 + 16 * kRoundoff) * kRoundoff;
  const double left = (a.x - c.x) * (b.y - c.y);
  const double right = (a.y - c.y) * (b.x - c.x);
  const double determinant = left - right;
  // Less than |left| + |right| only when their signs differ, and then nothing cancels.
  const double permanent = std::abs(left + right);
  if (std::abs(determinant) >= kBoundA * permanent) [[likely]] {
    return determinant;
  }
  return orientation_adaptive(a, b, c, permanent);
}

// For counter-clockwise a, b, c: positive when d is inside the circle through them, zero on it.
inline double in_circle_robust(Point2 a, Point2 b, Point2 c, Point2 d) {
  constexpr double kBoundA = (10 + 96 * kRoundoff) * kRoundoff;
  const double ax = a.x - d.x, ay = a.y - d.y, a_lift = ax * ax + ay * ay;
  const double bx = b.x - d.x, by = b.y - d.y, b_lift = bx * bx + by * by;
  const double cx = c.x - d.x, cy = c.y - d.y, c_lift = cx * cx + cy * cy;
  const double bxcy = bx * cy, cxby = cx * by, cxay = cx * ay, axcy = ax * cy;
  const double axby = ax * by, bxay = bx * ay;
  const double determinant =
      a_lift * (bxcy - cxby) + b_lift * (cxay - axcy) + c_lift * (axby - bxay);
  const double permanent = (std::abs(bxcy) + std::abs(cxby)) * a_lift +
                           (std::abs(cxay) + std::abs(axcy)) * b_lift +
                           (std::abs(axby) + std::abs(bxay)) * c_lift;
  if (std::abs(determinant) > kBoundA * permanent) [[likely]] {
    return determinant;
  }
  return in_circle_adaptive(a, b, c, d, permanent);
}

}  // namespace quorvel
