#include "measure/tlq_accumulator.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quorvel {
namespace {

std::vector<RawPoint> decoded(const TLQaccumulator& cell) {
  std::vector<RawPoint> points;
  EXPECT_TRUE(cell.decode([&](const RawPoint& point) { points.push_back(point); }));
  return points;
}

TEST(TLQaccumulator, SizesEachDifferenceByItsRange) {
  // One point after the base: one control byte, then the data of its three differences.
  const struct {
    int32_t difference;
    size_t bytes;
  } kCases[] = {{0, 1},     {127, 1},    {-128, 1},  {128, 2},    {-129, 2},
                {32767, 2}, {-32768, 2}, {32768, 4}, {-32769, 4}, {INT32_MIN, 4}};
  for (const auto& [difference, bytes] : kCases) {
    const RawPoint base{1000, -2000, 3};
    TLQaccumulator cell(base);
    const RawPoint point{static_cast<int32_t>(int64_t{base[0]} - difference), base[1], base[2]};
    ASSERT_TRUE(cell.add_point(point));
    EXPECT_EQ(cell.stream_size(), 1 + bytes + 2) << difference;
    EXPECT_EQ(decoded(cell), (std::vector<RawPoint>{base, point})) << difference;
  }
}

TEST(TLQaccumulator, OpensAControlByteWhereTheStreamEnds) {
  // Codes 0 0 0 and 0 11 0 use seven bits of the first control byte; the third point's first bit
  // fills it, and its second bit opens the next control byte after all data so far.
  TLQaccumulator cell({0, 0, 0});
  ASSERT_TRUE(cell.add_point({100000, 100000, 100000}));
  ASSERT_TRUE(cell.add_point({-100000, 5, 100000}));
  EXPECT_EQ(cell.stream_size(), 1 + 12 + 9U);
  ASSERT_TRUE(cell.add_point({1, 2, 3}));
  EXPECT_EQ(cell.stream_size(), 1 + 12 + 9 + 1 + 3U);
  EXPECT_EQ(decoded(cell),
            (std::vector<RawPoint>{
                {0, 0, 0}, {100000, 100000, 100000}, {-100000, 5, 100000}, {1, 2, 3}}));
}

TEST(TLQaccumulator, GivesBackWhatItWasGivenInOrderEveryTime) {
  std::mt19937 random(7);
  for (const int32_t spread : {10, 1000, 100000, INT32_MAX}) {
    std::uniform_int_distribution<int32_t> coordinate(-spread, spread);
    std::vector<RawPoint> points;
    for (int i = 0; i < 500; ++i)
      points.push_back({coordinate(random), coordinate(random), coordinate(random)});
    TLQaccumulator cell(points[0]);
    for (size_t i = 1; i < points.size(); ++i) ASSERT_TRUE(cell.add_point(points[i]));
    EXPECT_EQ(cell.get_num_points(), points.size());
    EXPECT_EQ(decoded(cell), points);
    EXPECT_EQ(decoded(cell), points);
  }
}

TEST(TLQaccumulator, HoldsTheFirstPointAloneWithoutAStream) {
  TLQaccumulator cell({5, 6, 7});
  EXPECT_EQ(cell.stream_size(), 0U);
  EXPECT_EQ(decoded(cell), (std::vector<RawPoint>{{5, 6, 7}}));
}

}  // namespace
}  // namespace quorvel
