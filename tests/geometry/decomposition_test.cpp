/*
 * Checks decompose_3x3, which factors a 3×3 matrix into unit rows u and v and descending values.
 * Matrices come either from compose, which builds them out of chosen factors, or from
 * covariance_of, which takes them from points, so that v[2] is the normal of the best plane. The
 * results are held against known answers, against two solvers written here by other methods, or
 * against the matrix itself through compose. The random tests seed their own generator with a
 * constant, so a failing case returns on the next run.
 */
#include "geometry/decomposition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace quorvel {
namespace {

using testing::DoubleNear;
using testing::Pointwise;

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Vᵀ · diag(values) · U.
Matrix3 compose(const Decomposition& d) {
  // Entry (i, j) sums v[k][i] · values[k] · u[k][j] over k, so the factors are stored as rows, not
  // columns. With u equal to v the result is symmetric, which the shape test below uses to build a
  // matrix of known axes.
  Matrix3 a{};
  for (size_t k = 0; k < 3; ++k) {
    for (size_t i = 0; i < 9; ++i) a[i / 3][i % 3] += d.v[k][i / 3] * d.values[k] * d.u[k][i % 3];
  }
  return a;
}

// The sample covariance, divided by count - 1. The mean is taken off before multiplying, so points
// far from the origin do not drown their small spread. A single point gives 0 / 0 and so a matrix
// of NaN, which the last test relies on.
Matrix3 covariance_of(const std::vector<Vector3>& points) {
  const auto count = static_cast<double>(points.size());
  Vector3 sum{};
  Matrix3 c{};
  for (const Vector3& p : points) sum = {sum[0] + p[0], sum[1] + p[1], sum[2] + p[2]};
  for (const Vector3& p : points) {
    for (size_t i = 0; i < 9; ++i) {
      c[i / 3][i % 3] +=
          (p[i / 3] - sum[i / 3] / count) * (p[i % 3] - sum[i % 3] / count) / (count - 1);
    }
  }
  return c;
}

// An independent solver: by Sylvester's law, A - x·I has as many negative pivots as A has
// eigenvalues below x.
double eigenvalue_by_bisection(const Matrix3& a, int rank_from_below) {
  // A covariance matrix has no negative eigenvalue, and none exceeds the trace, so this bracket
  // holds all three with a margin of 1. The 70 halvings shrink it below what a double can tell
  // apart at the scale of the trace.
  long double low = -1, high = a[0][0] + a[1][1] + a[2][2] + 1;
  for (int step = 0; step < 70; ++step) {
    const long double x = (low + high) / 2;
    // The pivots of Gaussian elimination on A - x·I. For diag(4, 2, 1) and rank 0 the first x is
    // 3.5 and the pivots are 0.5, -1.5 and -2.5: two eigenvalues lie below, so high drops to 3.5.
    // For rank 2 two are not enough, and low rises instead.
    const long double first = a[0][0] - x;
    const long double second = a[1][1] - x - a[0][1] / first * a[0][1];
    const long double mixed = a[1][2] - a[0][1] / first * a[0][2];
    const long double third = a[2][2] - x - a[0][2] / first * a[0][2] - mixed * mixed / second;
    ((first < 0) + (second < 0) + (third < 0) > rank_from_below ? high : low) = x;
  }
  return static_cast<double>(low);
}

// An independent solver: cyclic Jacobi rotations (Jacobi 1846) in long double. The eigenvalues
// descend, each with its unit eigenvector as a row.
struct Eigen {
  std::array<long double, 3> values;
  std::array<std::array<long double, 3>, 3> vectors;
};
Eigen eigen_by_jacobi(const Matrix3& matrix) {
  using Long = long double;
  // v starts as the identity and gathers the product of the rotations, while a turns diagonal.
  std::array<std::array<Long, 3>, 3> a{}, v{};
  for (size_t i = 0; i < 9; ++i) {
    a[i / 3][i % 3] = matrix[i / 3][i % 3];
    v[i / 3][i % 3] = i / 3 == i % 3;
  }
  // A rotation that clears one entry disturbs the ones cleared before, so the sweeps repeat. Their
  // number is fixed, without a test for convergence; once an entry is exactly zero it is passed
  // over.
  for (int sweep = 0; sweep < 60; ++sweep) {
    for (const auto& [p, q] : {std::pair<size_t, size_t>{0, 1}, {0, 2}, {1, 2}}) {
      // Besides saving work, this keeps the next line from dividing by zero.
      if (a[p][q] == 0) continue;
      const Long theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
      // The smaller root of t² + 2·theta·t - 1 = 0, which keeps the turn within 45 degrees. For
      // diagonal entries 2 and 2 with 1 beside them, theta is 0, t is 1, and the diagonal becomes
      // 1 and 3.
      const Long t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
      const Long c = 1 / std::sqrt(t * t + 1), s = t * c;
      for (size_t k = 0; k < 3; ++k) {  // A · J, then Jᵀ · A.
        const Long kp = a[k][p], kq = a[k][q];
        a[k][p] = c * kp - s * kq;
        a[k][q] = s * kp + c * kq;
      }
      for (size_t k = 0; k < 3; ++k) {
        const Long pk = a[p][k], qk = a[q][k];
        a[p][k] = c * pk - s * qk;
        a[q][k] = s * pk + c * qk;
      }
      for (size_t k = 0; k < 3; ++k) {  // The columns of V · J are the eigenvectors.
        const Long kp = v[k][p], kq = v[k][q];
        v[k][p] = c * kp - s * kq;
        v[k][q] = s * kp + c * kq;
      }
    }
  }
  // The diagonal ends up in no particular order, so the indices are sorted and each value takes
  // its column of v along.
  std::array<size_t, 3> order{0, 1, 2};
  std::ranges::sort(order, [&](size_t i, size_t j) { return a[i][i] > a[j][j]; });
  Eigen result{};
  for (size_t k = 0; k < 3; ++k) {
    result.values[k] = a[order[k]][order[k]];
    for (size_t r = 0; r < 3; ++r) result.vectors[k][r] = v[r][order[k]];
  }
  return result;
}

// The rows of the rotation that a random quaternion stands for; `tilt` 0 keeps z upright.
Matrix3 random_axes(std::mt19937& random, double tilt) {
  // Normal components need no unit length: s divides by the squared norm. With tilt 0 both x and y
  // vanish and the last row is exactly (0, 0, 1); a small tilt leans it slightly, and 1 gives a
  // rotation in any direction.
  std::normal_distribution<double> normal;
  const double w = normal(random), x = tilt * normal(random), y = tilt * normal(random),
               z = normal(random), s = 2 / (w * w + x * x + y * y + z * z);
  return {{{1 - s * (y * y + z * z), s * (x * y - w * z), s * (x * z + w * y)},
           {s * (x * y + w * z), 1 - s * (x * x + z * z), s * (y * z - w * x)},
           {s * (x * z - w * y), s * (y * z + w * x), 1 - s * (x * x + y * y)}}};
}

TEST(Decomposition, FindsKnownNormalsWithTheirSign) {
  const double half = std::sqrt(0.5), fifth = std::sqrt(0.2);
  // The first plane is z = x / 2, so its normal is (-1, 0, 2) / √5. The upright planes fix the
  // sign where z is 0: y is then positive, and x where y is 0 too.
  const std::pair<std::vector<Vector3>, Vector3> cases[] = {
      {{{0, 0, 0}, {1, 3, 0.5}, {2, 4, 1}, {0, 1, 0}, {1, 0, 0.5}}, {-fifth, 0, 2 * fifth}},
      {{{1, 0, 5}, {0, 1, 5}, {-1, 0, 5}, {0, -1, 5}}, {0, 0, 1}},
      {{{0, 0, 0}, {1, 1, 3}, {2, 2, 1}, {5, 5, 2}}, {-half, half, 0}},
      {{{2, 0, 0}, {2, 1, 3}, {2, 2, 1}, {2, 5, 2}}, {1, 0, 0}},
  };
  for (const auto& [points, normal] : cases) {
    const Decomposition d = decompose_3x3(covariance_of(points));
    EXPECT_THAT(d.v[2], Pointwise(DoubleNear(1e-14), normal));
    EXPECT_NEAR(d.values[2], 0, 1e-14);
    // The comparison above takes -0 for 0, so the sign bit needs a check of its own.
    for (const double c : d.v[2]) EXPECT_FALSE(c == 0 && std::signbit(c)) << "would print as -0";
  }
}

TEST(Decomposition, RecoversTheAxesOfRoundAndOfThinShapes) {
  // The last two values of each shape lie about 1e-4 or more apart, relative to the first. Were
  // they equal, the third axis could point anywhere in a plane and the check of its direction
  // would mean nothing.
  const Vector3 shapes[] = {{1, 0.5, 0.001}, {1, 1, 0},        {1, 1, 0.9999},     {1, 1e-4, 0},
                            {1, 2e-4, 1e-4}, {1, 0.5001, 0.5}, {1, 0.0101, 0.0100}};
  std::mt19937 random(1);
  for (const Vector3& shape : shapes) {
    for (int i = 0; i < 900; ++i) {
      // Sizes run from 1e-12 to 1e12, and the tolerance on the values scales with them, so a fixed
      // threshold inside the solver would show.
      const double size = std::pow(10, i % 25 - 12);
      const Matrix3 axes = random_axes(random, std::array{0.0, 0.01, 1.0}[random() % 3]);
      const Vector3 values{shape[0] * size, shape[1] * size, shape[2] * size};
      const Decomposition d = decompose_3x3(compose({axes, values, axes}));
      ASSERT_THAT(d.values, Pointwise(DoubleNear(1e-13 * size), values));
      // The result should point upward, so an axis that points down is flipped before the
      // comparison.
      ASSERT_GT(dot(d.v[2], axes[2]) * std::copysign(1, axes[2][2]),
                std::cos(1e-4 * std::numbers::pi / 180));
    }
  }
}

TEST(Decomposition, AgreesWithBisectionOnRings) {
  std::mt19937 random(2);
  std::normal_distribution<double> normal;
  for (int i = 0; i < 2000; ++i) {
    // The remainders by 4 and by 5 combine into 20 pairs of width and steepness; a fifth of the
    // rings have no slope beyond the noise.
    const double width = std::pow(0.1, i % 4), slope = i % 5 * normal(random);
    std::vector<Vector3> ring(3 + random() % 6);
    for (Vector3& p : ring) {
      const double along = normal(random), across = width * normal(random);
      p = {along + across, along - across, slope * along + 0.02 * normal(random)};
    }
    const Matrix3 a = covariance_of(ring);
    const Decomposition d = decompose_3x3(a);
    for (size_t k = 0; k < 3; ++k) {
      // Values descend with k while the bisection counts from below, hence 2 - k.
      const double expected = eigenvalue_by_bisection(a, 2 - static_cast<int>(k));
      const double tolerance = 1e-10 * d.values[0];
      ASSERT_NEAR(d.values[k], expected, tolerance);
      // A · v must equal value · v, row by row. This tests the vectors without a second set of
      // them, whose sign or choice among equal values could differ.
      for (size_t r = 0; r < 3; ++r)
        ASSERT_NEAR(dot(a[r], d.v[k]), expected * d.v[k][r], tolerance);
    }
  }
}

// Rings of neighbours as they come: scattered, on a grid (whose symmetry makes values equal),
// thin, and on steep faces. Wherever the normal is defined well enough (L2 - L3 >= 1e-4 L1), it
// is within 0.01 degree of the independent solver's, upward, and the values within 1e-7 L1.
TEST(Decomposition, AgreesWithJacobiRotationsOnRings) {
  std::mt19937 random(3);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(-1, 1);
  const double tolerance = std::cos(0.01 * std::numbers::pi / 180);
  int checked = 0;
  for (int i = 0; i < 20'000; ++i) {
    const int kind = i % 4;
    // Kind, slope and width step at different rates, so their 80 combinations come round 250 times
    // each.
    const double slope =
        std::array{0.0, 0.1, 1.0, 30.0}[static_cast<size_t>(i / 4 % 4)] * normal(random);
    const double width = std::pow(10.0, -(i / 16 % 5));
    const double turn = uniform(random) * std::numbers::pi, c = std::cos(turn), s = std::sin(turn);
    std::vector<Vector3> ring;
    // Turns the point by the angle, moves it to (1000, 2000, 50) and lays it on a sloping plane;
    // the noise is added along z, not along the normal.
    const auto add = [&](double along, double across, double noise) {
      const double x = 1000 + c * along - s * across, y = 2000 + s * along + c * across;
      ring.push_back({x, y, 50 + slope * (x - 1000) + 0.3 * (y - 2000) + noise});
    };
    if (kind == 0) {
      for (int k = 0; k < 6 + i % 20; ++k)
        add(normal(random), normal(random), 0.01 * normal(random));
    } else if (kind == 1) {
      for (int gx = -1; gx <= 1; ++gx) {
        for (int gy = -1; gy <= 1; ++gy) add(0.5 * gx, 0.5 * gy, gx == 0 && gy == 0 ? 0.001 : 0);
      }
    } else if (kind == 2) {
      for (int k = 0; k < 8; ++k)
        add(uniform(random), width * uniform(random), 1e-3 * normal(random));
    } else {
      // Two rows of four, from the remainder and the whole quotient of k / 4, lie exactly in the
      // plane, so the smallest value should be zero up to rounding.
      for (int k = 0; k < 8; ++k) add(k % 4 - 1.5, k / 4 - 0.5, 0);
    }
    const Matrix3 a = covariance_of(ring);
    const Eigen expected = eigen_by_jacobi(a);
    const Decomposition d = decompose_3x3(a);
    const long double l1 = expected.values[0];
    for (size_t k = 0; k < 3; ++k) {
      ASSERT_NEAR(d.values[k], static_cast<double>(expected.values[k]),
                  1e-7 * static_cast<double>(l1))
          << i;
    }
    ASSERT_GE(d.v[2][2], 0) << i;
    // The values and the upward sign are checked before this, for rings of any shape; only the
    // direction needs the gap.
    if (expected.values[1] - expected.values[2] < 1e-4L * l1) continue;
    long double along = 0;
    for (size_t r = 0; r < 3; ++r) along += d.v[2][r] * expected.vectors[2][r];
    // The Jacobi vector has an arbitrary sign, hence the absolute value. The bound is a cosine, so
    // larger means closer.
    ASSERT_GT(std::fabs(along), tolerance) << i;
    ++checked;
  }
  // Guards the skip above: if too many rings fell out there, the test would pass while comparing
  // little.
  EXPECT_GT(checked, 15'000);
}

TEST(Decomposition, FactorsAMatrixOfAnyRank) {
  // Ranks 0, 3, 3, 1, 2 and 3. Some are not symmetric, so u and v differ, and the third has its
  // diagonal out of order.
  const Matrix3 matrices[] = {{},
                              {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}},
                              {{{0.25, 0, 0}, {0, 4, 0}, {0, 0, 1}}},
                              {{{1, 2, 3}, {2, 4, 6}, {-3, -6, -9}}},
                              {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
                              {{{0, 2, -1}, {4, 0, 6}, {7, 1, 0}}}};
  for (const Matrix3& a : matrices) {
    const Decomposition d = decompose_3x3(a);
    EXPECT_TRUE(d.values[0] >= d.values[1] && d.values[1] >= d.values[2] && d.values[2] >= 0);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_THAT(compose(d)[i], Pointwise(DoubleNear(1e-12), a[i]));
      for (size_t j = 0; j < 3; ++j) {
        // The rows must be orthonormal even where a value is zero and the product says nothing
        // about them, as for the zero matrix.
        EXPECT_NEAR(dot(d.u[i], d.u[j]), i == j, 1e-12);
        EXPECT_NEAR(dot(d.v[i], d.v[j]), i == j, 1e-12);
      }
    }
  }
  EXPECT_TRUE(std::isnan(decompose_3x3(covariance_of({{1, 2, 3}})).values[2]));
}

}  // namespace
}  // namespace quorvel
