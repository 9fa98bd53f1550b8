/*
 * Checks that files read together with -merged act as one input whose header, scaling and point
 * fields suit the joint points. The tests write small strips into a scratch directory and read
 * them back, mostly through read_input; one that removes a file between opening and reading works
 * with the opener directly. Points arrive file after file, so the expected positions are the
 * written lists joined in command-line order and compared index by index. Several tests also fix
 * the exact warnings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/model/open/input_opener.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Points on a centimetre grid, a few on each file, with returns 2 of 3.
std::vector<Triple> places(double x, double y, size_t count) {
  std::vector<Triple> positions;
  // x and z rise while y falls, so the first point holds both min_x and max_y: places(990, 2010,
  // 3) runs from (990, 2010, 10) to (990.74, 2007.5, 10.02).
  for (size_t i = 0; i < count; ++i) {
    positions.push_back({x + 0.37 * static_cast<double>(i), y - 1.25 * static_cast<double>(i),
                         10 + 0.01 * static_cast<double>(i)});
  }
  return positions;
}

void write_strip(const std::string& name, const std::vector<Triple>& positions, uint8_t format,
                 const LASscaleOffset& scaling) {
  LASheader header = header_for(format);
  header.scale_offset() = scaling;
  write_las(name, header, positions.size(), [&](size_t i, LASpointRecord& point) {
    // World coordinates become raw integers under the strip's own scaling: x = 990 with scale
    // 0.005 and offset 999.5 is stored as -1900.
    for (const Axis axis : kAxes) point.raw(axis) = header.to_raw(axis, positions[i][axis]).value();
    point.extended_return_number = point.return_number = 2;
    point.extended_number_of_returns = point.number_of_returns = 3;
    point.point_source_ID = 77;
  });
}

std::vector<Triple> joined(std::initializer_list<std::vector<Triple>> parts) {
  std::vector<Triple> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void expect_near(const std::vector<Triple>& read, const std::vector<Triple>& expected,
                 double tolerance) {
  // A fatal assertion leaves only this function: it keeps the loop from indexing past the shorter
  // list, while the calling test goes on.
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < read.size(); ++i) {
    for (const Axis axis : kAxes) EXPECT_NEAR(read[i][axis], expected[i][axis], tolerance) << i;
  }
}

TEST(MergedReader, KeepsTheWorldCoordinatesOfFilesOfOtherScalingAndFormat) {
  const ScratchDirectory scratch;
  // All coordinates are multiples of 0.01, the scale of the first file, so storing them under the
  // merged scaling loses nothing and a tolerance of 1e-9 is enough.
  const auto a = places(1000, 2000, 5), b = places(1010, 1990, 7), c = places(990, 2010, 3);
  write_strip("a.las", a, 0, {0.01, 0.01, 0.01, 0, 0, 0});
  write_strip("b.las", b, 3, {0.001, 0.001, 0.001, 1000, 2000, -5});
  write_strip("c.las", c, 6, {0.005, 0.0025, 0.01, 999.5, 2001, 3});
  const Reading read = read_input("-i a.las b.las c.las -merged");
  ASSERT_TRUE(read.opened) << read.messages;
  EXPECT_FALSE(read.failed);
  // The exact text also shows that c.las, of format 6, adds no warning after the one for b.las.
  EXPECT_EQ(read.messages,
            "WARNING: files have different point types: 0 vs 3\n"
            "WARNING: files have different point sizes: 20 vs 34\n");
  expect_near(read.positions, joined({a, b, c}), 1e-9);
  EXPECT_EQ(read.header.number_of_point_records, 15U);
  EXPECT_EQ(read.header.number_of_points_by_return[1], 15U);
  EXPECT_EQ(read.header.point_data_format, 0);
  EXPECT_EQ(read.header.scale_offset(), (LASscaleOffset{0.01, 0.01, 0.01, 0, 0, 0}));
  EXPECT_EQ(read.header.min_x, 990);
  EXPECT_EQ(read.header.max_y, 2010);
  for (const LASpointRecord& point : read.points) {
    EXPECT_EQ(point.return_number, 2);
    EXPECT_EQ(point.number_of_returns, 3);
  }

  // An extended merged point gets extended fields from legacy points.
  const Reading extended = read_input("-i c.las a.las -merged");
  expect_near(extended.positions, joined({c, a}), 1e-9);
  EXPECT_EQ(extended.points.back().extended_return_number, 2);
  EXPECT_EQ(extended.points.back().extended_number_of_returns, 3);
  EXPECT_EQ(extended.header.extended_number_of_point_records, 8U);
}

TEST(MergedReader, WidensTheScalingWhenTheJointBoxDoesNotFit32Bits) {
  const ScratchDirectory scratch;
  // From offset 0, x = 1e7 at scale 0.001 needs the raw value 1e10, beyond the 32-bit limit of
  // about 2.147e9. The box is itself 1e10 steps wide, more than 2^32, so no offset could help. At
  // 0.01 the raw value is 1e9 and fits.
  const auto a = places(0, 0, 3), b = places(1e7, 0, 3);
  write_strip("a.las", a, 1, {0.001, 0.001, 0.001, 0, 0, 0});
  write_strip("b.las", b, 1, {0.001, 0.001, 0.001, 1e7, 0, 0});
  const Reading wider = read_input("-i a.las b.las -merged");
  EXPECT_EQ(wider.messages,
            "WARNING: i changed x_scale_factor from 0.001 to 0.01 to accommodate enlarged "
            "bounding box\n");
  EXPECT_EQ(wider.header.scale_offset(), (LASscaleOffset{0.01, 0.001, 0.001, 0, 0, 0}));
  expect_near(wider.positions, joined({a, b}), 0.005);

  // These strips span about 3e9 steps of 0.001: too many when counted from 1e9, but only about
  // 1.5e9 to either side of the middle. So moving the offset is enough, and no scale change is
  // announced.
  const auto c = places(1e9, 0, 3), d = places(1.003e9, 0, 3);
  write_strip("c.las", c, 1, {0.001, 0.001, 0.001, 1e9, 0, 0});
  write_strip("d.las", d, 1, {0.001, 0.001, 0.001, 1.003e9, 0, 0});
  const Reading moved = read_input("-i c.las d.las -merged");
  EXPECT_EQ(moved.messages,
            "WARNING: i changed x_offset from 1e+09 to 1.0015e+09 to accommodate enlarged "
            "bounding box\n");
  EXPECT_EQ(moved.header.x_offset, 1.0015e9);
  // Doubles near 1e9 lie about 1.2e-7 apart, so the 1e-9 used elsewhere would be too strict.
  expect_near(moved.positions, joined({c, d}), 1e-6);
}

TEST(MergedReader, TakesTheScalingOfTheFirstFileWithPoints) {
  const ScratchDirectory scratch;
  // With no points to represent, the coarse scale of 0.5 and the offsets of 7 must neither reach
  // the merged header nor cause a warning.
  write_strip("empty.las", {}, 0, {0.5, 0.5, 0.5, 7, 7, 7});
  const auto b = places(100, 100, 4);
  write_strip("b.las", b, 0, {0.01, 0.01, 0.01, 100, 100, 0});
  const Reading read = read_input("-i empty.las b.las -merged");
  EXPECT_EQ(read.messages, "");
  EXPECT_EQ(read.header.scale_offset(), (LASscaleOffset{0.01, 0.01, 0.01, 100, 100, 0}));
  EXPECT_EQ(read.header.min_x, 100);
  expect_near(read.positions, b, 1e-9);
}

TEST(MergedReader, StampsFlightlinesCountingUpFromTheFirst) {
  const ScratchDirectory scratch;
  for (const char* name : {"a.las", "b.las", "c.las"}) {
    // The strips are identical, each with source ID 77, so the different numbers read below can
    // only come from the stamping.
    write_strip(name, places(0, 0, 2), 0, {});
  }
  const Reading read = read_input("-i a.las b.las c.las -merged -faf 7");
  std::vector<int> sources;
  for (const LASpointRecord& point : read.points) sources.push_back(point.point_source_ID);
  EXPECT_THAT(sources, ElementsAre(7, 7, 8, 8, 9, 9));
  EXPECT_EQ(read.header.file_source_ID, 0);
}

TEST(MergedReader, OpensNoFileThatTheAreaMisses) {
  const ScratchDirectory scratch;
  const auto a = places(0, 0, 3), b = places(500, 500, 3);
  write_strip("a.las", a, 0, {});
  write_strip("b.las", b, 0, {});
  LASinputOpener opener;
  Arguments arguments = words_of("-i a.las b.las -merged -inside_tile -10 -10 20");
  ASSERT_TRUE(opener.parse(arguments));
  const auto reader = opener.open();
  ASSERT_NE(reader, nullptr);
  // The file goes only after open, so a later attempt to read it would make failed() true.
  std::filesystem::remove("b.las");
  EXPECT_EQ(read_all(*reader).size(), 3U);
  EXPECT_FALSE(reader->failed());
  // The box ends a sliver below the tile's edge at -10 + 20 = 10. The factor is a float widened to
  // double, which is not the double 0.001, and the exact comparison needs that same value.
  EXPECT_EQ(reader->header.max_x, 10 - double{0.001F} * 0.01);

  // A file that is gone by the time it is needed ends the points with an error.
  LASinputOpener whole;
  write_strip("b.las", b, 0, {});
  Arguments again = words_of("-i a.las b.las -merged");
  ASSERT_TRUE(whole.parse(again));
  const auto merged = whole.open();
  std::filesystem::remove("b.las");
  const std::string messages = messages_of([&] { EXPECT_EQ(read_all(*merged).size(), 3U); });
  EXPECT_EQ(messages,
            "ERROR: cannot open file 'b.las'\nERROR: could not open lasreaderlas for file "
            "'b.las'\n");
  EXPECT_TRUE(merged->failed());
}

TEST(MergedReader, EndsWithTheErrorOfADamagedFile) {
  const ScratchDirectory scratch;
  write_strip("a.las", places(0, 0, 3), 0, {});
  write_strip("b.las", places(0, 0, 3), 0, {});
  write_strip("c.las", places(0, 0, 3), 0, {});
  Bytes b = read_file("b.las");
  // A format 0 record takes 20 bytes, so cutting 30 off the last 60 leaves one whole point and
  // half of the second.
  b.resize(b.size() - 30);
  write_file("b.las", b);
  const Reading read = read_input("-i a.las b.las c.las -merged");
  EXPECT_TRUE(read.failed);
  EXPECT_EQ(read.positions.size(), 4U);
  EXPECT_THAT(read.messages, HasSubstr("ERROR: 'end-of-file' after 1 of 3 points"));
}

TEST(MergedReader, KeepsOnlyTheNamesOfTheFirstKind) {
  const ScratchDirectory scratch;
  write_strip("a.las", places(0, 0, 2), 0, {});
  write_strip("b.laz.txt", places(0, 0, 2), 0, {});
  write_file("c.txt", "1 2 3\n");
  // The first name sets the kind, and b.laz.txt counts as LAS despite its ending.
  const Reading read = read_input("-i a.las c.txt b.laz.txt -merged");
  EXPECT_EQ(read.messages, "ERROR: cannot mix LAS with TXT. skipping 'c.txt' ...\n");
  EXPECT_EQ(read.positions.size(), 4U);
}

}  // namespace
}  // namespace quorvel
