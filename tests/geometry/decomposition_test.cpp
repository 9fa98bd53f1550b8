#include "geometry/decomposition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  Matrix3 a{};
  for (size_t k = 0; k < 3; ++k) {
    for (size_t i = 0; i < 9; ++i) a[i / 3][i % 3] += d.v[k][i / 3] * d.values[k] * d.u[k][i % 3];
  }
  return a;
}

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
  long double low = -1, high = a[0][0] + a[1][1] + a[2][2] + 1;
  for (int step = 0; step < 70; ++step) {
    const long double x = (low + high) / 2;
    const long double first = a[0][0] - x;
    const long double second = a[1][1] - x - a[0][1] / first * a[0][1];
    const long double mixed = a[1][2] - a[0][1] / first * a[0][2];
    const long double third = a[2][2] - x - a[0][2] / first * a[0][2] - mixed * mixed / second;
    ((first < 0) + (second < 0) + (third < 0) > rank_from_below ? high : low) = x;
  }
  return static_cast<double>(low);
}

// The rows of the rotation that a random quaternion stands for; `tilt` 0 keeps z upright.
Matrix3 random_axes(std::mt19937& random, double tilt) {
  std::normal_distribution<double> normal;
  const double w = normal(random), x = tilt * normal(random), y = tilt * normal(random),
               z = normal(random), s = 2 / (w * w + x * x + y * y + z * z);
  return {{{1 - s * (y * y + z * z), s * (x * y - w * z), s * (x * z + w * y)},
           {s * (x * y + w * z), 1 - s * (x * x + z * z), s * (y * z - w * x)},
           {s * (x * z - w * y), s * (y * z + w * x), 1 - s * (x * x + y * y)}}};
}

TEST(Decomposition, FindsKnownNormalsWithTheirSign) {
  const double half = std::sqrt(0.5), fifth = std::sqrt(0.2);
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
    for (const double c : d.v[2]) EXPECT_FALSE(c == 0 && std::signbit(c)) << "would print as -0";
  }
}

TEST(Decomposition, RecoversTheAxesOfRoundAndOfThinShapes) {
  const Vector3 shapes[] = {{1, 0.5, 0.001}, {1, 1, 0},        {1, 1, 0.9999},     {1, 1e-4, 0},
                            {1, 2e-4, 1e-4}, {1, 0.5001, 0.5}, {1, 0.0101, 0.0100}};
  std::mt19937 random(1);
  for (const Vector3& shape : shapes) {
    for (int i = 0; i < 900; ++i) {
      const double size = std::pow(10, i % 25 - 12);
      const Matrix3 axes = random_axes(random, std::array{0.0, 0.01, 1.0}[random() % 3]);
      const Vector3 values{shape[0] * size, shape[1] * size, shape[2] * size};
      const Decomposition d = decompose_3x3(compose({axes, values, axes}));
      ASSERT_THAT(d.values, Pointwise(DoubleNear(1e-13 * size), values));
      ASSERT_GT(dot(d.v[2], axes[2]) * std::copysign(1, axes[2][2]),
                std::cos(1e-4 * std::numbers::pi / 180));
    }
  }
}

TEST(Decomposition, AgreesWithBisectionOnRings) {
  std::mt19937 random(2);
  std::normal_distribution<double> normal;
  for (int i = 0; i < 2000; ++i) {
    const double width = std::pow(0.1, i % 4), slope = i % 5 * normal(random);
    std::vector<Vector3> ring(3 + random() % 6);
    for (Vector3& p : ring) {
      const double along = normal(random), across = width * normal(random);
      p = {along + across, along - across, slope * along + 0.02 * normal(random)};
    }
    const Matrix3 a = covariance_of(ring);
    const Decomposition d = decompose_3x3(a);
    for (size_t k = 0; k < 3; ++k) {
      const double expected = eigenvalue_by_bisection(a, 2 - static_cast<int>(k));
      const double tolerance = 1e-10 * d.values[0];
      ASSERT_NEAR(d.values[k], expected, tolerance);
      for (size_t r = 0; r < 3; ++r)
        ASSERT_NEAR(dot(a[r], d.v[k]), expected * d.v[k][r], tolerance);
    }
  }
}

TEST(Decomposition, FactorsAMatrixOfAnyRank) {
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
        EXPECT_NEAR(dot(d.u[i], d.u[j]), i == j, 1e-12);
        EXPECT_NEAR(dot(d.v[i], d.v[j]), i == j, 1e-12);
      }
    }
  }
  EXPECT_TRUE(std::isnan(decompose_3x3(covariance_of({{1, 2, 3}})).values[2]));
}

}  // namespace
}  // namespace quorvel
