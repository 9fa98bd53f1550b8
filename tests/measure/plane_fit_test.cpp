/*
 * Checks the plane fit on points whose plane is known in advance. Grids lying exactly on z = a*x +
 * b*y + c must give back the normal, the signed d, the distance and the offset as seen from the
 * origin, while a roughened grid shows which eigenvalue limit rejects a fit. The last test covers
 * the exact integer check for points that span a plane.
 */
#include "measure/plane_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quorvel {
namespace {

std::vector<Float3> grid_on(float a, float b, float c) {
  std::vector<Float3> points;
  // The rows run from -2 to 3, so the centroid is not above the origin and a distance measured
  // from it would show on a tilted plane.
  for (int i = -3; i <= 3; ++i) {
    for (int j = -2; j <= 3; ++j) {
      const auto x = static_cast<float>(i) * 0.7F, y = static_cast<float>(j) * 0.9F;
      points.push_back({x, y, a * x + b * y + c});
    }
  }
  return points;
}

TEST(PlaneFit, FindsTheDistanceToALevelPlaneAbove) {
  Plane plane;
  ASSERT_EQ(fit_plane(grid_on(0, 0, 5), {0.01, 0, 0}, plane), FitResult::kAccepted);
  EXPECT_EQ(plane.values[2], 0);
  EXPECT_NEAR(plane.normal[2], 1, 1e-6);
  EXPECT_NEAR(plane.d, -5, 1e-5);
  EXPECT_NEAR(plane.distance, 5, 1e-5);
  EXPECT_NEAR(plane.offset[2], -5, 1e-5);
}

TEST(PlaneFit, FindsTheNormalAndOffsetOfATiltedPlane) {
  Plane plane;
  // The plane is -0.5x + 0.25y + z - 3 = 0; dividing by the norm, about 1.146, gives d = -2.619
  // and a distance of 2.619.
  ASSERT_EQ(fit_plane(grid_on(0.5F, -0.25F, 3), {0.01, 0, 0}, plane), FitResult::kAccepted);
  const double norm = std::sqrt(0.25 + 0.0625 + 1);
  EXPECT_NEAR(plane.normal[0], -0.5 / norm, 1e-6);
  EXPECT_NEAR(plane.normal[1], 0.25 / norm, 1e-6);
  EXPECT_NEAR(plane.normal[2], 1 / norm, 1e-6);
  EXPECT_NEAR(plane.d, -3 / norm, 1e-5);
  EXPECT_NEAR(plane.distance, 3 / norm, 1e-5);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(plane.offset[i], plane.d * plane.normal[i], 1e-6);
}

TEST(PlaneFit, AppliesTheEigenvalueTestsInOrder) {
  std::vector<Float3> rough = grid_on(0, 0, 0);
  // Of the 42 points, 14 rise to 0.4 and 28 sink to -0.2: the mean height stays 0, but the
  // smallest eigenvalue does not.
  for (size_t i = 0; i < rough.size(); ++i) rough[i][2] = (i % 3 == 0) ? 0.4F : -0.2F;
  Plane plane;
  EXPECT_EQ(fit_plane(rough, {0.01, 0, 0}, plane), FitResult::kRatio);
  EXPECT_EQ(fit_plane(rough, {0, 0, 0}, plane), FitResult::kAccepted);
  // The ratio limit of 0.01 alone already rejects these points, so the other two results show that
  // those limits are tested before it. A limit of 0 switches its test off.
  EXPECT_EQ(fit_plane(rough, {0.01, 0.001, 0}, plane), FitResult::kSmallMax);
  EXPECT_EQ(fit_plane(rough, {0.01, 0, 100}, plane), FitResult::kOtherMin);
  EXPECT_EQ(fit_plane(rough, {0.5, 0, 0}, plane), FitResult::kAccepted);
}

TEST(PlaneFit, TellsPointsThatSpanAPlane) {
  using Points = std::vector<std::array<int64_t, 3>>;
  EXPECT_FALSE(spans_plane(Points{}));
  EXPECT_FALSE(spans_plane(Points{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_FALSE(spans_plane(Points{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}));
  // After a repeated first point, the steps are multiples of (2, 3, 4): by 1, -1 and 500.
  EXPECT_FALSE(
      spans_plane(Points{{1, 2, 3}, {1, 2, 3}, {3, 5, 7}, {-1, -1, -1}, {1001, 1502, 2003}}));
  // Products such as 3000000000 * 6000000000 = 1.8e19 exceed a signed 64-bit integer, yet one unit
  // in z must still tell a line from a plane.
  EXPECT_FALSE(
      spans_plane(Points{{0, 0, 0}, {3000000000, -3000000000, 1}, {6000000000, -6000000000, 2}}));
  EXPECT_TRUE(
      spans_plane(Points{{0, 0, 0}, {3000000000, -3000000000, 1}, {6000000000, -6000000000, 3}}));
  EXPECT_TRUE(spans_plane(Points{{1, 2, 3}, {1, 2, 3}, {3, 5, 7}, {0, 0, 0}}));
}

}  // namespace
}  // namespace quorvel
