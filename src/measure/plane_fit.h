#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

namespace quorvel {

using Float3 = std::array<float, 3>;

// Why a plane was refused, or that it was not.
enum class FitResult {
  kAccepted = 0,
  kNegative = 1,  // Also for points that span no plane.
  kSmallMax = 2,  // The smallest eigenvalue is above `small_eigen_max`.
  kOtherMin = 3,  // The middle one is below `other_eigen_min`.
  kRatio = 4,     // The smallest over their sum is above `eigen_ratio`.
};

// The thresholds; 0 switches each test off.
struct PlaneTests {
  double eigen_ratio = 0;
  double small_eigen_max = 0;
  double other_eigen_min = 0;
};

// The best plane through points around the sample, which is the origin: N · p + D = 0.
struct Plane {
  Float3 normal{};  // Of unit length, with Nz >= 0.
  float d = 0;
  Float3 values{};  // The eigenvalues of the covariance, descending.
  Float3 offset{};  // D · N, from the plane to the sample.
  float distance = 0;
};

// Fits the plane by the eigenvectors of the points' covariance and applies the tests. With a
// `debug` stream each step prints what it found there.
FitResult fit_plane(std::span<const Float3> points, const PlaneTests& tests, Plane& plane,
                    std::FILE* debug = nullptr);

// Whether the points span a plane: at least three of them, and not all on one line. Exact.
bool spans_plane(std::span<const std::array<int64_t, 3>> points);

}  // namespace quorvel
