/*
 * Tests the POINT14 codec alone, with records that are nothing but a Point14Item. Reference files
 * are decoded and written again byte for byte, one of them against points computed from a formula
 * instead of a LAS file. The remaining tests build small sets of points, encode them and look at
 * the chunk itself or at the decoded result, to pin down the chunk layout, the layers that are
 * left out and the exact bits of the times.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "codec/layered/point14_context.h"
#include "layered_chunks.h"
#include "point/layers.h"
#include "point/raw_items.h"

namespace quorvel {
namespace {

const std::vector<LASitem> kFormat6 = {{LASitem::POINT14, 30, 3}};

// The bytes of a point serve directly as its record, so Point14Item must take exactly the 30 bytes
// that kFormat6 gives the item.
Bytes records_of(const std::vector<Point14Item>& points) {
  Bytes records;
  for (const Point14Item& point : points) records.append(bytes_of(point));
  return records;
}

std::vector<Point14Item> points_of(std::span<const uint8_t> records) {
  std::vector<Point14Item> points(records.size() / sizeof(Point14Item));
  for (size_t i = 0; i < points.size(); ++i) {
    points[i] = load<Point14Item>(records.data() + i * sizeof(Point14Item));
  }
  return points;
}

TEST(Point14Codec, ReferenceFilesDecodeToTheirRecords) {
  const ReferenceFile las("las/format6.las");
  for (const char* name : {"laz/format6_v3.laz", "laz/format6_v3_varying.laz"}) {
    SCOPED_TRACE(name);
    const ReferenceFile laz(name);
    const Bytes records = decode_layered_chunks(laz.chunks(), kFormat6, laz.count, LAYER_ALL);
    EXPECT_TRUE(std::ranges::equal(records, las.records()));
  }
}

TEST(Point14Codec, ReferenceFilesAreWrittenByteForByte) {
  const ReferenceFile las("las/format6.las");
  const std::vector<size_t> one_chunk = {2000};
  // Adds up to the same 2000 points as the single chunk, with chunks of one and two points among
  // them.
  const std::vector<size_t> varying = {1847, 1, 2, 25, 25, 25, 25, 25, 25};
  EXPECT_TRUE(std::ranges::equal(encode_layered_chunks(las.records(), kFormat6, one_chunk),
                                 ReferenceFile("laz/format6_v3.laz").chunks()));
  EXPECT_TRUE(std::ranges::equal(encode_layered_chunks(las.records(), kFormat6, varying),
                                 ReferenceFile("laz/format6_v3_varying.laz").chunks()));
}

// Long enough for the models to halve their counts.
TEST(Point14Codec, LongReferenceFileHoldsThePointsOfItsFormula) {
  std::vector<Point14Item> points(60000);
  for (size_t i = 0; i < points.size(); ++i) {
    Point14Item& point = points[i];
    point = {};
    point.X = static_cast<int32_t>(25 * (i % 400));
    point.Y = static_cast<int32_t>(25 * (i / 400));
    point.Z = static_cast<int32_t>(1000 + (uint64_t{i} * i) % 7);
    point.intensity = static_cast<uint16_t>(100 + (i / 70) % 2);
    // The number of returns changes every 600 points and the return number cycles within it: point
    // 601 has 2 returns and is return 2.
    const size_t returns = 1 + (i / 600) % 3;
    point.number_of_returns = returns & 15;
    point.return_number = (1 + i % returns) & 15;
    point.classification = static_cast<uint8_t>((i / 3) % 36);
    point.user_data = static_cast<uint8_t>((i / 5) % 10);
    point.point_source_ID = 7;
    // Steps of 1/1024 are exact in a double of this size, so the formula gives the same bits
    // everywhere, as the comparison with the file's bytes requires.
    point.gps_time = 300000000.0 + static_cast<double>(i) / 1024.0;
  }
  const Bytes records = records_of(points);
  const ReferenceFile laz("laz/long_format6_v3.laz");
  EXPECT_TRUE(
      std::ranges::equal(decode_layered_chunks(laz.chunks(), kFormat6, 60000, LAYER_ALL), records));
  EXPECT_TRUE(
      std::ranges::equal(encode_layered_chunks(records, kFormat6, {50000, 10000}), laz.chunks()));
}

// The layout of a chunk, laid out by hand: an empty layer, finished, is one byte of the closed
// interval and three zeros.
TEST(Point14Codec, ChunkOfOnePointStoresOnlyTheLayersAlwaysStored) {
  Point14Item point{};
  point.X = 5;
  point.return_number = 1;
  point.number_of_returns = 1;
  point.gps_time = 7.5;
  const Bytes records = records_of({point});
  const Bytes chunk = encode_layered_chunks(records, kFormat6, {1});

  Bytes expected = records;
  // The point count, 1, and then the nine layer sizes: the first two layers take 4 bytes each and
  // the others none.
  expected.put<uint32_t>(1, 4, 4, 0, 0, 0, 0, 0, 0, 0);
  // The byte is taken from the chunk itself, so the test does not fix its value, only that both
  // layers hold the same one followed by zeros.
  const uint8_t closed = chunk.at(expected.size());
  expected.put<uint8_t>(closed, 0, 0, 0, closed, 0, 0, 0);
  EXPECT_EQ(chunk, expected);
  EXPECT_EQ(decode_layered_chunks(chunk, kFormat6, 1, LAYER_ALL), records);
}

// A chunk whose points share every field but X, Y and Z leaves all other layers out.
TEST(Point14Codec, UnchangedFieldsStoreNoLayers) {
  std::vector<Point14Item> points(50);
  for (size_t i = 0; i < points.size(); ++i) {
    points[i] = {};
    points[i].X = static_cast<int32_t>(i * 3);
    points[i].Z = static_cast<int32_t>(i);
    points[i].return_number = 1;
    points[i].number_of_returns = 1;
    points[i].classification = 2;
    points[i].intensity = 90;
    points[i].gps_time = 3.0;
  }
  const Bytes records = records_of(points);
  const Bytes chunk = encode_layered_chunks(records, kFormat6, {points.size()});
  // The sizes start after the raw point and the count, at byte 34, which puts the size of layer 2
  // at byte 42. This holds for the first chunk only, so all points go into one.
  const size_t sizes = sizeof(Point14Item) + 4;
  for (size_t layer = 2; layer < 9; ++layer) {
    EXPECT_EQ(chunk.get<uint32_t>(sizes + 4 * layer), 0U) << "layer " << layer;
  }
  EXPECT_EQ(decode_layered_chunks(chunk, kFormat6, points.size(), LAYER_ALL), records);
}

// Compared as doubles, a -0 after a +0 would count as unchanged and be read back as +0.
TEST(Point14Codec, TimesKeepTheirBits) {
  // Covers a change of sign alone in both directions, a repeated -0, and a return to 1.5 after
  // another time.
  const std::vector<double> times = {0.0, -0.0, -0.0, 0.0, 1.5, -0.0, 1.5, NAN, -INFINITY, 1e300};
  std::vector<Point14Item> points(times.size());
  for (size_t i = 0; i < times.size(); ++i) {
    points[i] = {};
    points[i].X = static_cast<int32_t>(i);
    points[i].return_number = 1;
    points[i].number_of_returns = 1;
    points[i].gps_time = times[i];
  }
  const Bytes records = records_of(points);
  const Bytes decoded = decode_layered_chunks(
      encode_layered_chunks(records, kFormat6, {times.size()}), kFormat6, times.size(), LAYER_ALL);
  const std::vector<Point14Item> back = points_of(decoded);
  // The loop below indexes the decoded points by the times, so their number must match first.
  ASSERT_EQ(back.size(), times.size());
  for (size_t i = 0; i < times.size(); ++i) {
    // The bits are compared because NaN equals nothing, itself included, while -0 and +0 compare
    // equal.
    EXPECT_EQ(time_bits(back[i]), std::bit_cast<int64_t>(times[i])) << i;
  }
}

}  // namespace
}  // namespace quorvel
