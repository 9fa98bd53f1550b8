/*
 * Fits a plane to a cell's points through the eigenvectors of their covariance, and tests
 * separately, in exact integers, whether raw points span a plane at all. The fit sums in float,
 * decomposes in double and then applies its thresholds in a fixed order, so the first test that
 * fails decides the result. The plane is written only after the last test, so a refused fit leaves
 * the caller's plane as it was.
 */
#include "measure/plane_fit.h"

#include <cmath>

#include "geometry/decomposition.h"

namespace quorvel {
namespace {

// The differences of two points of a cell's block, and their products, fit these.
using Wide = __int128;

// Two vectors are in line when all three components of their cross product are zero. A zero vector
// is therefore in line with everything. The products are taken in 128 bits because two 64-bit
// factors can overflow 64 bits.
bool in_line(const std::array<int64_t, 3>& a, const std::array<int64_t, 3>& b) {
  const auto product = [&](size_t i, size_t j) { return Wide{a[i]} * b[j] - Wide{a[j]} * b[i]; };
  return product(1, 2) == 0 && product(2, 0) == 0 && product(0, 1) == 0;
}

std::array<int64_t, 3> difference(const std::array<int64_t, 3>& a,
                                  const std::array<int64_t, 3>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

}  // namespace

// Looks for a first direction away from points[0], then for a point off that line. (0,0,0),
// (1,1,0), (2,2,0) give false; with (0,1,0) added, the cross product with (1,1,0) is (0,0,1) and
// the answer is true.
bool spans_plane(std::span<const std::array<int64_t, 3>> points) {
  if (points.size() < 3) return false;
  const std::array<int64_t, 3>& first = points[0];
  std::array<int64_t, 3> direction{};
  for (const auto& point : points.subspan(1)) {
    const std::array<int64_t, 3> away = difference(point, first);
    // The direction stays zero while the points only repeat the first one. Testing against a zero
    // direction would find every point in line, so the first nonzero difference has to be taken
    // before anything is compared.
    if (direction == std::array<int64_t, 3>{}) {
      direction = away;
    } else if (!in_line(direction, away)) {
      return true;
    }
  }
  return false;
}

FitResult fit_plane(std::span<const Float3> points, const PlaneTests& tests, Plane& plane,
                    std::FILE* debug) {
  const auto count = static_cast<float>(points.size());
  Float3 mean{};
  for (const Float3& point : points) {
    for (size_t axis = 0; axis < 3; ++axis) mean[axis] += point[axis];
  }
  for (float& value : mean) value /= count;

  // The sums run over differences from the mean, so the spread is measured around the points' own
  // centre and not around the sample. Six sums are enough because the matrix is symmetric.
  float xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
  for (const Float3& point : points) {
    const float x = point[0] - mean[0], y = point[1] - mean[1], z = point[2] - mean[2];
    xx += x * x;
    xy += x * y;
    xz += x * z;
    yy += y * y;
    yz += y * z;
    zz += z * z;
  }
  // Divides by one less than the count: x values of -1, 0 and 1 sum to xx = 2 and give a variance
  // of 1. A single point would make this zero.
  const float divisor = count - 1;
  const double cxx = xx / divisor, cxy = xy / divisor, cxz = xz / divisor;
  const double cyy = yy / divisor, cyz = yz / divisor, czz = zz / divisor;
  const Decomposition decomposition =
      decompose_3x3({{{cxx, cxy, cxz}, {cxy, cyy, cyz}, {cxz, cyz, czz}}});
  const Vector3& values = decomposition.values;
  if (debug) std::fprintf(debug, "eigenvalues:\n%g %g %g\n", values[0], values[1], values[2]);

  // Written as a negation so that a NaN, which fails every comparison, is refused here too.
  if (!(values[2] >= 0)) {
    if (debug) std::fputs("ERROR: smallest eigen value smaller than zero. skipping ...\n", debug);
    return FitResult::kNegative;
  }
  if (tests.small_eigen_max != 0 && values[2] > tests.small_eigen_max) {
    if (debug) {
      std::fprintf(debug, "ERROR: smallest eigen value bigger than %g. skipping ...\n",
                   tests.small_eigen_max);
    }
    return FitResult::kSmallMax;
  }
  if (tests.other_eigen_min != 0 && !(values[1] >= tests.other_eigen_min)) {
    if (debug) {
      std::fprintf(debug, "ERROR: other eigen value smaller than %g. skipping ...\n",
                   tests.other_eigen_min);
    }
    return FitResult::kOtherMin;
  }
  // With eigenvalues 6, 3 and 1 the ratio is 0.1. As the values descend and none is negative, it
  // cannot pass one third, so a larger threshold refuses nothing.
  if (tests.eigen_ratio != 0 &&
      values[2] / (values[0] + values[1] + values[2]) > tests.eigen_ratio) {
    if (debug) {
      std::fprintf(debug,
                   "ERROR: smallest over sum eigen value ration bigger than %g. skipping ...\n",
                   tests.eigen_ratio);
    }
    return FitResult::kRatio;
  }

  // Row 2 of v belongs to the smallest eigenvalue: the direction in which the points spread least
  // is the normal.
  for (size_t i = 0; i < 3; ++i) {
    plane.values[i] = static_cast<float>(values[i]);
    plane.normal[i] = static_cast<float>(decomposition.v[2][i]);
  }
  const Float3& n = plane.normal;
  if (debug) std::fprintf(debug, "smallest eigenvector:\n%g %g %g\n", n[0], n[1], n[2]);
  // The plane passes through the mean, which fixes D. A normal (0,0,1) and a mean height of 0.5
  // give D = -0.5, a distance of 0.5 and an offset of (0,0,-0.5).
  const double d = -(double{n[2]} * mean[2] + double{n[1]} * mean[1] + double{n[0]} * mean[0]);
  plane.d = static_cast<float>(d);
  if (debug) std::fprintf(debug, "plane equation:\n%g %g %g %g\n", n[0], n[1], n[2], plane.d);
  // The sample is the origin and the normal has unit length, so the distance is simply the size of
  // D.
  plane.distance = std::abs(plane.d);
  if (debug) std::fprintf(debug, "distance from check point to plane:\n%g\n", plane.distance);
  for (size_t i = 0; i < 3; ++i) plane.offset[i] = static_cast<float>(d * n[i]);
  if (debug) {
    std::fprintf(debug, "vector from check point to plane:\n%g %g %g\n", plane.offset[0],
                 plane.offset[1], plane.offset[2]);
  }
  return FitResult::kAccepted;
}

}  // namespace quorvel
