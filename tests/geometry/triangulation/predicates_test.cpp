/*
 * Holds the signs of `orientation_robust` and `in_circle_robust` against results worked out in
 * whole numbers without rounding. The fixture draws points exactly on a line or circle and moves
 * about half of the last ones slightly, where rounding can easily turn a sign. Each random test
 * counts the signs it met and asks for more than 1000 of each, so that it cannot pass on one kind
 * of point alone.
 */
#include "geometry/triangulation/predicates.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

namespace quorvel {
namespace {

using Wide = __int128_t;

int sign_of(auto value) { return (value > 0) - (value < 0); }

// Whole numbers throughout, below 2^62.
std::array<Wide, 2> difference(Point2 a, Point2 b) {
  return {Wide{static_cast<int64_t>(a.x)} - static_cast<int64_t>(b.x),
          Wide{static_cast<int64_t>(a.y)} - static_cast<int64_t>(b.y)};
}

Wide exact_orientation(Point2 a, Point2 b, Point2 c) {
  const auto u = difference(a, c), v = difference(b, c);
  // Coordinates below 2^62 give differences below 2^63 and products below 2^126, so the result
  // fits the 127 bits beside the sign.
  return u[0] * v[1] - u[1] * v[0];
}

// The sum of lift times area has 250 bits, so it is gathered in digits of 42.
int exact_in_circle(const std::array<Point2, 3>& corners, Point2 d) {
  constexpr int kBits = 42;
  const auto digits = [](Wide value) {
    constexpr Wide kMask = (Wide{1} << kBits) - 1;
    // The two low digits are never negative and the top one carries the sign: -1 becomes 2^42 - 1,
    // 2^42 - 1 and -1.
    return std::array{value & kMask, value >> kBits & kMask, value >> 2 * kBits};
  };
  std::array<Wide, 5> sum{};
  for (size_t i = 0; i < 3; ++i) {
    const auto u = difference(corners[i], d);
    const auto lift = digits(u[0] * u[0] + u[1] * u[1]);
    const auto area = digits(exact_orientation(corners[(i + 1) % 3], corners[(i + 2) % 3], d));
    for (size_t j = 0; j < 9; ++j) sum[j / 3 + j % 3] += lift[j / 3] * area[j % 3];
  }
  bool remainder = false;
  for (size_t i = 0; i < 4; ++i) {
    sum[i + 1] += sum[i] >> kBits;
    remainder |= sum[i] % (Wide{1} << kBits) != 0;
  }
  // After the carries the lower digits are at least 0 and together worth less than one unit of the
  // top digit. A top digit other than 0 therefore decides the sign, and with 0 there the result is
  // 1 or 0.
  return sum[4] != 0 ? sign_of(sum[4]) : remainder;
}

class Predicates : public testing::Test {
 protected:
  // Of any size up to 2^58, so that differences of two are often inexact.
  double whole_number() {
    const auto digits = static_cast<int64_t>(random_() % (uint64_t{1} << 41)) - (int64_t{1} << 40);
    const uint64_t shift = random_() % 48;
    return static_cast<double>(shift < 30 ? digits >> shift : digits * (1 << (shift - 30)));
  }

  // Moves every other point by the least that keeps it whole.
  Point2 nudged(Point2 p) {
    if (random_() % 2 == 0) return p;
    const double way = random_() % 2 == 0 ? 1 : -1;
    // From 2^53 on, adding 1 can be lost in rounding; the next double is then taken, which is
    // whole at that size.
    return {p.x, p.y + way != p.y ? p.y + way : std::nextafter(p.y, way * 0x1p62)};
  }

  std::mt19937_64 random_{1};
  std::array<int, 3> signs_seen_{};
};

TEST_F(Predicates, GiveTheAreaAndTheSideOfTheCircle) {
  EXPECT_EQ(orientation_robust({0, 0}, {1, 0}, {0, 1}), 1);
  EXPECT_EQ(orientation_robust({0, 0}, {0, 1}, {1, 0}), -1);
  EXPECT_GT(in_circle_robust({0, 0}, {1, 0}, {1, 1}, {0.5, 0.5}), 0);
  EXPECT_EQ(in_circle_robust({0, 0}, {1, 0}, {1, 1}, {0, 1}), 0);
}

TEST_F(Predicates, OrientationIsExactOnAndBesideALine) {
  for (int i = 0; i < 30'000; ++i) {
    const auto on_line = [&] {
      const double t = whole_number();
      // `t` has at most 41 significant bits, so both products are exact and the point lies on the
      // line.
      return Point2{3 * t, 7 * t};
    };
    const Point2 a = on_line(), b = on_line(), c = nudged(on_line());
    const int expected = sign_of(exact_orientation(a, b, c));
    ASSERT_EQ(sign_of(orientation_robust(a, b, c)), expected) << i;
    ++signs_seen_[static_cast<size_t>(expected + 1)];
  }
  for (const int count : signs_seen_) EXPECT_GT(count, 1000);
}

TEST_F(Predicates, InCircleIsExactOnAndBesideACircle) {
  for (int i = 0; i < 30'000; ++i) {
    // The corners of a symmetric trapezium lie on one circle.
    const Point2 a{whole_number(), whole_number()}, b{whole_number(), whole_number()};
    // Swapping x and y mirrors `b` and `a` in the diagonal x = y, which gives the trapezium its
    // symmetry.
    const Point2 c{b.y, b.x}, d = nudged({a.y, a.x});
    const int expected = exact_in_circle({a, b, c}, d);
    ASSERT_EQ(sign_of(in_circle_robust(a, b, c, d)), expected) << i;
    ++signs_seen_[static_cast<size_t>(expected + 1)];
  }
  for (const int count : signs_seen_) EXPECT_GT(count, 1000);
}

}  // namespace
}  // namespace quorvel
