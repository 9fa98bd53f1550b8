#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "geometry/raster/raster.h"
#include "point/random.h"

namespace quorvel {
namespace {

const LASscaleOffset kQuarterScale{0.25, 0.25, 0.25, 0, 0, 0};

// A point of cell (0, 0) at step 1, changed by `fill`.
LASpointRecord point_with(const std::function<void(LASpointRecord&)>& fill) {
  LASpointRecord point;
  point.scale_offset = &kQuarterScale;
  fill(point);
  return point;
}

using Fill = std::function<void(LASpointRecord&)>;
Fill z(int32_t value) {
  return [=](LASpointRecord& p) { p.Z = value; };
}
Fill intensity(uint16_t value) {
  return [=](LASpointRecord& p) { p.intensity = value; };
}
Fill angle(int8_t value) {
  return [=](LASpointRecord& p) { p.scan_angle_rank = value; };
}
Fill user(uint8_t value) {
  return [=](LASpointRecord& p) { p.user_data = value; };
}
Fill source(uint16_t value) {
  return [=](LASpointRecord& p) { p.point_source_ID = value; };
}
Fill klass(uint8_t value) {
  return [=](LASpointRecord& p) { p.classification = value & 31; };
}
// Return `number` of `count`, at height `height`.
Fill pulse(uint8_t number, uint8_t count, int32_t height = 0) {
  return [=](LASpointRecord& p) {
    p.return_number = number & 7;
    p.number_of_returns = count & 7;
    p.Z = height;
  };
}
Fill colour(uint16_t r, uint16_t g, uint16_t b) {
  return [=](LASpointRecord& p) { p.rgb = {r, g, b, 0}; };
}
Fill x(int32_t raw) {
  return [=](LASpointRecord& p) { p.X = raw; };
}

struct Case {
  const char* word;
  std::vector<Fill> points;
  int k;
  std::optional<uint32_t> expected;
  std::vector<int32_t> current_values = {};  // One for each point, set before it is added.
};

uint32_t as_answer(int32_t value) { return static_cast<uint32_t>(value); }
uint32_t bits_of(float value) { return std::bit_cast<uint32_t>(value); }

TEST(CellOperations, KeepTheirStatistic) {
  const std::vector<Case> cases = {
      {"elevation", {z(5), z(-3), z(8)}, 0, as_answer(-3)},
      {"elevation_max", {z(5), z(-3), z(8)}, 0, 8},
      {"elevation_highest", {z(-5), z(-9)}, 0, as_answer(-5)},
      {"elevation_mean", {z(1), z(2), z(4)}, 0, 2},
      {"elevation_avg", {z(-1), z(-2)}, 0, as_answer(-2)},
      {"elevation_average", {z(1), z(2)}, 0, 2},
      // Deviations 3 1 1 1 0 0 2 4 from the mean 5: a variance of 32 / 7.
      {"elevation_stddev", {z(2), z(4), z(4), z(4), z(5), z(5), z(7), z(9)}, 0, 2},
      {"elevation_stddev", {z(2), z(4), z(4), z(4), z(5), z(5), z(7), z(9)}, 1, 5},
      {"elevation_stddev", {z(2), z(4), z(4), z(4), z(5), z(5), z(7), z(9)}, 2, 5},
      {"elevation_stddev", {z(2), z(4), z(4), z(4), z(5), z(5), z(7), z(9)}, 3, 8},
      {"elevation_std", {z(7)}, 0, 0},
      {"elevation_std", {}, 2, 0},
      {"elevation_range", {z(5), z(-3), z(8)}, 0, 11},
      {"elevation_index", {z(5), z(2), z(9)}, 0, 2, {10, 20, 30}},
      {"elevation_index", {z(5), z(2), z(9)}, 1, 20, {10, 20, 30}},
      {"intensity", {intensity(100), intensity(300), intensity(200)}, 0, 300},
      {"intensity_min", {intensity(100), intensity(300), intensity(200)}, 0, 100},
      {"intensity_mean", {intensity(100), intensity(300), intensity(200)}, 0, 200},
      {"intensity_std", {intensity(100), intensity(300), intensity(200)}, 0, 100},
      {"intensity_std", {intensity(100)}, 0, 0},
      {"intensity_range", {intensity(100), intensity(300), intensity(200)}, 0, 200},
      {"scan_angle", {angle(-20), angle(5), angle(10)}, 0, as_answer(-20)},
      {"scan_angle_max", {angle(-20), angle(5), angle(10)}, 0, 10},
      {"scan_angle_abs_max", {angle(-20), angle(5), angle(10)}, 0, 20},
      {"scan_angle_abs", {angle(-20), angle(5), angle(10)}, 0, 5},
      {"scan_angle_abs_avg", {angle(-20), angle(5), angle(10)}, 0, 12},
      {"scan_angle_range", {angle(-20), angle(5), angle(10)}, 0, 30},
      {"user_data", {user(3), user(9), user(1)}, 0, 9},
      {"user_data_min", {user(3), user(9), user(1)}, 0, 1},
      {"user_data_range", {user(3), user(9), user(1)}, 0, 8},
      {"point_source", {source(300), source(900), source(100)}, 0, 900},
      {"point_source_lowest", {source(300), source(900), source(100)}, 0, 100},
      {"point_source_range", {source(300), source(900), source(100)}, 0, 800},
      {"number_returns", {pulse(1, 1), pulse(1, 2), pulse(1, 4)}, 0, 2},
      {"number_returns_min", {pulse(1, 2), pulse(1, 1), pulse(1, 4)}, 0, 1},
      {"number_returns_max", {pulse(1, 2), pulse(1, 7), pulse(1, 4)}, 0, 7},
      // Ten times the returns, 10 20 40: a deviation of the root of 700 / 3.
      {"number_returns_std", {pulse(1, 1), pulse(1, 2), pulse(1, 4)}, 0, 15},
      {"return_type", {pulse(1, 2, 1), pulse(2, 2, 5), pulse(1, 1, 3)}, 0, 2},
      {"return_type_lowest", {pulse(1, 2, 1), pulse(2, 2, 5), pulse(1, 1, 3)}, 0, 1},
      {"return_type_max", {pulse(1, 1, 3), pulse(2, 3, 4)}, 0, 0},
      {"return_type_min", {pulse(1, 1, 3), pulse(2, 3, 4)}, 0, 3},
      {"rgb", {colour(0x1234, 0x5678, 0x9ABC), colour(1, 2, 3)}, 0, 0x3478BC},
      {"occupancy", {z(1)}, 0, 1},
      {"occupancy", {}, 0, std::nullopt},
      {"classification_variety", {klass(2), klass(5), klass(2)}, 0, 2},
      {"classification_majority", {klass(2), klass(5), klass(2)}, 0, 3},
      {"classification_quotient_3_", {klass(3), klass(3), klass(1)}, 0, 170},
      {"classification_quotient", {klass(3), klass(3), klass(1)}, 0, 0},
      {"classification_quotient", {}, 0, std::nullopt},
      {"classification_quotient", {klass(0), klass(3)}, 0, 127},
      {"classification_quotient_16bit_2_", {klass(2), klass(3), klass(3)}, 0, 21845},
      {"counter", {z(1), z(1), z(1)}, 0, 3},
      {"counter", {}, 0, std::nullopt},
      {"counter_2bit", {z(1), z(1), z(1), z(1), z(1)}, 0, 3},
      {"counter_4bit", std::vector<Fill>(20, z(1)), 0, 15},
      {"counter_16bit", std::vector<Fill>(300, z(1)), 0, 300},
      {"counter_32bit", std::vector<Fill>(70'000, z(1)), 0, 70'000},
      {"counter_quotient", {pulse(1, 1), pulse(1, 2), pulse(2, 2)}, 0, 127},
      {"counter_quotient", {pulse(2, 2), pulse(3, 3)}, 0, std::nullopt},
      {"counter_quotient_16bit", {pulse(1, 1), pulse(1, 3), pulse(1, 2)}, 0, 21845},
      {"value", {z(1), z(1)}, 0, 9, {4, 9}},
      // At x 0.25, 0.75 and 0.75: offsets -0.25, 0.25 and 0.25 from the centre 0.5.
      {"mean_xyz", {x(1), x(3), x(3)}, 0, bits_of(0.25F / 3)},
      {"mean_xyz", {x(1), x(3), x(3)}, 1, bits_of(-0.5F)},
      {"mean_xyz", {x(1), x(3), x(3)}, 3, 3},
      {"mean_xyz", {x(2)}, 0, bits_of(0.0F)},
      {"mean_xyz", {x(2)}, 4, std::nullopt},
      {"xyz_random", {[](LASpointRecord& p) { p.X = 3, p.Z = -7; }}, 0, 3},
      {"xyz_random", {[](LASpointRecord& p) { p.X = 3, p.Z = -7; }}, 2, as_answer(-7)},
      {"xyz_random", {}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    LASraster raster;
    ASSERT_TRUE(raster.set_operation(c.word)) << c.word;
    for (size_t i = 0; i < c.points.size(); ++i) {
      if (!c.current_values.empty()) raster.set_current_value(c.current_values[i], 0);
      LASpointRecord point = point_with(c.points[i]);
      point.scale_offset = &kQuarterScale;
      ASSERT_TRUE(raster.add_cell(0, 0, point));
    }
    if (c.points.empty()) {
      ASSERT_TRUE(raster.add_cell(1, 0, point_with(z(0))));
    }
    EXPECT_EQ(raster.get_cell(0, 0, c.k), c.expected) << c.word << " k " << c.k;
  }
}

TEST(CellOperations, WordsChooseByTheirFirstMainWord) {
  for (const char* known : {"return_type", "classification_quotient", "counter_elevation",
                            "elevation_value", "mean_xyz"}) {
    EXPECT_TRUE(LASraster().set_operation(known)) << known;
  }
  for (const char* unknown : {"classification", "return_type_first", "nothing", ""}) {
    EXPECT_FALSE(LASraster().set_operation(unknown)) << unknown;
  }
  LASraster raster;
  ASSERT_TRUE(raster.set_operation("classification_quotient_3_"));
  EXPECT_EQ(raster.quotient_class(), 3);
  ASSERT_TRUE(raster.set_operation("classification_quotient"));
  EXPECT_EQ(raster.quotient_class(), 3);
  EXPECT_EQ(LASraster().quotient_class(), 0);
  // An unknown word keeps what was there: the lowest Z.
  ASSERT_FALSE(raster.set_operation("classification"));
  LASraster lowest;
  for (const int32_t height : {4, 2, 3}) ASSERT_TRUE(lowest.add_cell(0, 0, point_with(z(height))));
  EXPECT_EQ(lowest.get_cell(0, 0), 2U);
}

TEST(CellOperations, CountersSaturate) {
  LASraster raster;
  ASSERT_TRUE(raster.set_operation("counter"));
  for (int i = 0; i < 258; ++i) ASSERT_TRUE(raster.add_cell(0, 0, point_with(z(0))));
  EXPECT_EQ(raster.get_cell(0, 0), 255U);
  EXPECT_EQ(raster.overflow_count(), 3U);
  ASSERT_TRUE(raster.set_cell(1, 0, 300));
  EXPECT_EQ(raster.get_cell(1, 0), 255U);
}

TEST(CellOperations, QuotientHalvesBothCountsBeforeOverflow) {
  LASraster raster;
  ASSERT_TRUE(raster.set_operation("counter_quotient"));
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(raster.add_cell(0, 0, point_with(pulse(1, 1))));
  for (int i = 0; i < 55; ++i) ASSERT_TRUE(raster.add_cell(0, 0, point_with(pulse(1, 3))));
  EXPECT_EQ(raster.overflow_count(), 0U);
  ASSERT_TRUE(raster.add_cell(0, 0, point_with(pulse(1, 2))));
  EXPECT_EQ(raster.overflow_count(), 1U);
  EXPECT_EQ(raster.get_cell(0, 0), 100U * 255 / 128);
}

TEST(CellOperations, ClearingEmptiesTheCell) {
  for (const char* word : {"occupancy", "value", "elevation_range", "xyz_random", "counter_2bit",
                           "return_type", "number_returns_max", "rgb"}) {
    LASraster raster;
    ASSERT_TRUE(raster.set_operation(word));
    for (int32_t col = 0; col < 3; ++col) {
      ASSERT_TRUE(raster.add_cell(col, 0, point_with(pulse(1, 1, 1))));
    }
    ASSERT_TRUE(raster.clear_cell(1, 0));
    EXPECT_FALSE(raster.get_cell(1, 0)) << word;
    EXPECT_TRUE(raster.get_cell(0, 0)) << word;
    EXPECT_TRUE(raster.get_cell(2, 0)) << word;
  }
}

TEST(CellOperations, TrackTheRangeOfValuesOnRequest) {
  struct RangeCase {
    const char* word;
    std::vector<Fill> points;
    int32_t min, max;
  };
  const std::vector<RangeCase> cases = {
      {"elevation", {z(5), z(3), z(8)}, 3, 5},
      {"elevation_max", {z(5), z(3), z(8)}, 5, 8},
      {"elevation_mean", {z(5), z(3), z(8)}, 3, 8},
      {"elevation_range", {z(5), z(3), z(8)}, 0, 5},
      {"counter", {z(5), z(3), z(8)}, 0, 3},
      {"classification_variety", {klass(1), klass(2), klass(2)}, 0, 3},
      {"occupancy", {z(5)}, 0, 1},
  };
  for (const RangeCase& c : cases) {
    LASraster raster;
    ASSERT_TRUE(raster.set_operation(c.word));
    raster.set_track_range(true);
    for (const Fill& fill : c.points) ASSERT_TRUE(raster.add_cell(0, 0, point_with(fill)));
    EXPECT_EQ(raster.value_min(), c.min) << c.word;
    EXPECT_EQ(raster.value_max(), c.max) << c.word;
  }
  LASraster untracked;
  ASSERT_TRUE(untracked.add_cell(0, 0, point_with(z(5))));
  EXPECT_EQ(untracked.value_min(), INT32_MAX);
  EXPECT_EQ(untracked.value_max(), INT32_MIN);
}

// The generator's sequence, written out here to judge which point each cell keeps.
struct Generator {
  uint32_t state;
  uint32_t draw() {
    state = state * 214013 + 2531011;
    return state >> 16 & 0x7FFF;
  }
};

TEST(CellOperations, RandomPointFollowsTheGenerator) {
  LASraster raster;
  ASSERT_TRUE(raster.set_operation("xyz_random"));
  ProcessRandom::seed(77);
  Generator generator{77};
  int32_t kept = 0;
  for (int32_t i = 0; i < 40'000; ++i) {
    ASSERT_TRUE(raster.add_cell(0, 0, point_with([&](LASpointRecord& p) { p.X = i; })));
    if (i == 0) continue;
    const uint32_t r = generator.draw(), n = std::min(static_cast<uint32_t>(i) + 1, 32767U);
    if (i < 2047 ? (r >> 4) % n == 0 : r % n == 0) kept = i;
    if (i == 2046 || i == 32766 || i == 39'999) {
      EXPECT_EQ(raster.get_cell(0, 0, 0), static_cast<uint32_t>(kept)) << i;
    }
  }
}

}  // namespace
}  // namespace quorvel
