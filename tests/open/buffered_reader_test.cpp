/*
 * Reads a tile together with those points of neighbouring files that lie in a band around it. The
 * fixture writes a tile, a denser neighbour to its east in another format and scaling, and a file
 * far away; the tests then open command lines with -buffered and expect the tile's points first
 * and the band's points after them. The header is checked along with the points, as its counts,
 * box and scaling have to suit both. The last tests cover a tile and a neighbour that cannot be
 * read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "open/input_opener.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// A grid of points every `step` over [x, x + size) x [y, y + size).
std::vector<Triple> grid(double x, double y, double size, double step) {
  std::vector<Triple> positions;
  // x runs fastest and y slowest. The comparisons go by index, so this order has to survive the
  // files and inside().
  for (double dy = 0; dy < size; dy += step) {
    for (double dx = 0; dx < size; dx += step) positions.push_back({x + dx, y + dy, dx - dy});
  }
  return positions;
}

// Each position must fit the given scaling as a 32-bit integer, since value() is taken without a
// check.
void write_tile(const std::string& name, const std::vector<Triple>& positions, uint8_t format,
                const LASscaleOffset& scaling, int return_number = 2, int returns = 3) {
  LASheader header = header_for(format);
  header.scale_offset() = scaling;
  write_las(name, header, positions.size(), [&](size_t i, LASpointRecord& point) {
    for (const Axis axis : kAxes) point.raw(axis) = header.to_raw(axis, positions[i][axis]).value();
    // The legacy return fields hold three bits and the extended ones four, so return 9 of 10 is
    // set as 7 of 7 here and as 9 of 10 below.
    point.return_number = std::min(return_number, 7) & 7;
    point.number_of_returns = std::min(returns, 7) & 7;
    point.extended_return_number = return_number & 15;
    point.extended_number_of_returns = returns & 15;
  });
}

// The lower bounds belong to the box and the upper ones do not; the order of the positions is
// kept.
std::vector<Triple> inside(const std::vector<Triple>& positions, double min_x, double min_y,
                           double max_x, double max_y) {
  std::vector<Triple> kept;
  for (const Triple& p : positions) {
    if (min_x <= p[kX] && p[kX] < max_x && min_y <= p[kY] && p[kY] < max_y) kept.push_back(p);
  }
  return kept;
}

void expect_near(const std::vector<Triple>& read, const std::vector<Triple>& expected,
                 double tolerance) {
  // Ends this helper before it indexes past the shorter list; the calling test goes on.
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < read.size(); ++i) {
    for (const Axis axis : kAxes) EXPECT_NEAR(read[i][axis], expected[i][axis], tolerance) << i;
  }
}

// The tile has 20 by 20 points from 0 to 95, and its eastern neighbour 40 by 40 points with x from
// 100 to 197.5, so the two share no point and only the neighbour's western edge falls into the
// band.
class BufferedReader : public testing::Test {
 protected:
  void SetUp() override {
    write_tile("a.las", main_, 1, {0.01, 0.01, 0.01, 0, 0, 0});
    // Other scaling and another format, and a file far away.
    write_tile("b.las", east_, 3, {0.001, 0.001, 0.001, 100, 0, 0});
    write_tile("c.las", grid(1000, 1000, 100, 10), 1, {0.01, 0.01, 0.01, 0, 0, 0});
  }

  // The band of 10 around the tile's points, which reach from 0 to 95.
  std::vector<Triple> band() const { return inside(east_, -10, -10, 105, 105); }

  ScratchDirectory scratch_;
  std::vector<Triple> main_ = grid(0, 0, 100, 5);
  std::vector<Triple> east_ = grid(100, 0, 100, 2.5);
};

TEST_F(BufferedReader, DeliversTheTileAndThenTheBandOfItsNeighbours) {
  const Reading read = read_input("-i a.las b.las c.las -buffered 10");
  ASSERT_TRUE(read.opened) << read.messages;
  EXPECT_FALSE(read.failed);
  std::vector<Triple> expected = main_;
  for (const Triple& p : band()) expected.push_back(p);
  // Of the neighbour's columns only x = 100 and x = 102.5 lie below 105, and all its 40 rows from
  // 0 to 97.5 lie in the band.
  EXPECT_EQ(band().size(), 2U * 40);
  expect_near(read.positions, expected, 1e-9);
  EXPECT_THAT(read.messages, HasSubstr("LASreaderBuffered: adding 80 buffer points.\n"));
  EXPECT_THAT(read.messages, HasSubstr("WARNING: files have different point types: 1 vs 3\n"));
  // The tile's scaling stays, although the neighbour's is finer.
  EXPECT_EQ(read.header.scale_offset(), (LASscaleOffset{0.01, 0.01, 0.01, 0, 0, 0}));
  EXPECT_EQ(read.header.number_of_point_records, main_.size() + 80);
  // Index 1 counts second returns, which is what write_tile gives every point by default.
  EXPECT_EQ(read.header.number_of_points_by_return[1], main_.size() + 80);
  // The box grows to the farthest band column at 102.5, while the count and box of the tile alone
  // are kept in vlr_lasoriginal.
  EXPECT_EQ(read.header.max_x, 102.5);
  ASSERT_TRUE(read.header.vlr_lasoriginal);
  EXPECT_EQ(read.header.vlr_lasoriginal->number_of_point_records, std::ssize(main_));
  EXPECT_EQ(read.header.vlr_lasoriginal->max_x, 95);
}

TEST_F(BufferedReader, ThatTheBandMissesAddsNothing) {
  const Reading read = read_input("-i a.las c.las -buffered 10");
  // Compared whole: both files have format 1, so no warning about point types may appear.
  EXPECT_EQ(read.messages, "LASreaderBuffered: adding 0 buffer points.\n");
  expect_near(read.positions, main_, 1e-9);
}

TEST_F(BufferedReader, WithAnAreaShowsItAsTheBoxAndStillDeliversEveryPoint) {
  const Reading read = read_input("-i a.las -neighbors b.las -buffered 10 -inside 0 0 50 50");
  // All 400 points of the tile and 80 of the band arrive, also those beyond 50: here the area
  // changes the box in the header but filters nothing.
  EXPECT_EQ(read.positions.size(), main_.size() + band().size());
  EXPECT_EQ(read.header.max_x, 50);
}

TEST_F(BufferedReader, GivesExtendedPointsOfTheBandTheirLegacyReturnsBack) {
  write_tile("d.las", main_, 6, {0.01, 0.01, 0.01, 0, 0, 0}, 9, 10);
  write_tile("e.las", east_, 7, {0.01, 0.01, 0.01, 0, 0, 0}, 9, 10);
  const Reading read = read_input("-i d.las e.las -buffered 10");
  ASSERT_EQ(read.points.size(), main_.size() + band().size());
  for (const LASpointRecord& point : read.points) {
    EXPECT_EQ(point.extended_return_number, 9);
    // Return 9 of 10 does not fit three bits. 6 of 7 still says that a later return follows, which
    // 7 of 7 would not.
    EXPECT_EQ(point.return_number, 6);
    EXPECT_EQ(point.number_of_returns, 7);
  }
  // Return 9 is counted at index 8.
  EXPECT_EQ(read.header.extended_number_of_points_by_return[8], main_.size() + band().size());
}

TEST_F(BufferedReader, KeepsWorldCoordinatesWhenTheBandOutgrowsTheScaling) {
  // At 0.0001 the raw integers reach 214748 from the offset; the band reaches 250000.
  const auto near = grid(0, 0, 1, 0.5), far = grid(250000, 0, 1, 0.5);
  write_tile("near.las", near, 1, {0.0001, 0.0001, 0.0001, 0, 0, 0});
  write_tile("far.las", far, 1, {0.0001, 0.0001, 0.0001, 250000, 0, 0});
  const Reading read = read_input("-i near.las far.las -buffered 300000");
  EXPECT_EQ(read.messages,
            "LASreaderBuffered: adding 4 buffer points.\n"
            "WARNING: i changed x_offset from 0 to 125000 to accommodate enlarged bounding box\n");
  // The joint box runs from 0 to 250000.5, so an offset of 125000 leaves at most 125000.5 on
  // either side, or 1250005000 steps of 0.0001, which 32 bits hold. The scale can therefore stay.
  EXPECT_EQ(read.header.scale_offset(), (LASscaleOffset{0.0001, 0.0001, 0.0001, 125000, 0, 0}));
  std::vector<Triple> expected = near;
  expected.insert(expected.end(), far.begin(), far.end());
  // Half a step of 0.0001, the most that rounding to the new raw integers may move a point.
  expect_near(read.positions, expected, 0.00005);
}

TEST_F(BufferedReader, RoundsNeighboursOnceToTheScalingOfTheTile) {
  // The coarse neighbour comes first, so that merging the neighbours alone would round the fine
  // one's points to half metres.
  write_tile("coarse.las", grid(1000, 1000, 10, 5), 1, {0.5, 0.5, 0.5, 0, 0, 0});
  // Both points lie in the band and have two decimals, so the tile's steps of 0.01 keep them
  // exactly. In steps of 0.5 the first x would turn from 100.37 into 100.5.
  const std::vector<Triple> fine = {{100.37, 20.01, 1.23}, {103.11, 50.29, -2.07}};
  write_tile("fine.las", fine, 1, {0.001, 0.001, 0.001, 0, 0, 0});
  const Reading read = read_input("-i a.las coarse.las fine.las -buffered 10");
  ASSERT_EQ(read.positions.size(), main_.size() + fine.size()) << read.messages;
  // The coarse neighbour starts at 1000, far outside the band, so the last two points are those of
  // the fine one.
  expect_near({read.positions.end() - 2, read.positions.end()}, fine, 1e-9);
}

TEST_F(BufferedReader, NamesTheReaderOfATileThatCannotBeOpened) {
  // A signature and 20 zeros are far shorter than a LAS header. The messages then run from the
  // inner reader out to the buffered one.
  write_file("broken.las", Bytes().text("LASF").zeros(20));
  const Reading read = read_input("-i broken.las a.las -buffered 10");
  EXPECT_FALSE(read.opened);
  EXPECT_THAT(read.messages,
              HasSubstr("ERROR: cannot open lasreaderlas with file name 'broken.las'\n"
                        "ERROR: opening 'broken.las'\n"
                        "ERROR: cannot open lasreaderbuffered with 2 file names\n"));
}

TEST_F(BufferedReader, FailsWithADamagedNeighbour) {
  Bytes b = read_file("b.las");
  // Points of format 3 take 34 bytes, so the cut reaches into the last three. The failure has to
  // show at the open, before any point is delivered.
  b.resize(b.size() - 100);
  write_file("b.las", b);
  const Reading read = read_input("-i a.las b.las -buffered 10");
  EXPECT_FALSE(read.opened);
  EXPECT_THAT(read.messages, HasSubstr("ERROR: cannot open lasreaderbuffered with 2 file names\n"));
}

}  // namespace
}  // namespace quorvel
