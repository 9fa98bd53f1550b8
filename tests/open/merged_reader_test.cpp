/*
 * Reads several files as one with -merged, their points following each other in the order of the
 * command line. Small strips with chosen scalings, formats and counts are written first, and then
 * the joint header and the points are compared with what went in. The header has to be settled at
 * the open from the headers of all files, while the files are opened again for their points later,
 * so some tests remove a file in between. Others cover areas, damaged files and counts too large
 * to add up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "index/index_bytes.h"
#include "open/input_opener.h"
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
  for (size_t i = 0; i < count; ++i) {
    // The third point of places(0, 0, 3), for example, is (0.74, -2.5, 10.02). All steps are
    // multiples of 0.01, so the scalings used here lose nothing and most tests can ask for 1e-9.
    positions.push_back({x + 0.37 * static_cast<double>(i), y - 1.25 * static_cast<double>(i),
                         10 + 0.01 * static_cast<double>(i)});
  }
  return positions;
}

// The returns are set in both the legacy and the extended fields, so a strip can have any format
// that header_for() knows.
void write_strip(const std::string& name, const std::vector<Triple>& positions, uint8_t format,
                 const LASscaleOffset& scaling) {
  LASheader header = header_for(format);
  header.scale_offset() = scaling;
  write_las(name, header, positions.size(), [&](size_t i, LASpointRecord& point) {
    for (const Axis axis : kAxes) point.raw(axis) = header.to_raw(axis, positions[i][axis]).value();
    point.extended_return_number = point.return_number = 2;
    point.extended_number_of_returns = point.number_of_returns = 3;
    // A source unlike any stamp expected below, so a point that was not stamped would show.
    point.point_source_ID = 77;
  });
}

// Keeps the order of the parts, which has to be that of the files on the command line, as
// expect_near() compares by index.
std::vector<Triple> joined(std::initializer_list<std::vector<Triple>> parts) {
  std::vector<Triple> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void expect_near(const std::vector<Triple>& read, const std::vector<Triple>& expected,
                 double tolerance) {
  ASSERT_EQ(read.size(), expected.size());
  for (size_t i = 0; i < read.size(); ++i) {
    for (const Axis axis : kAxes) EXPECT_NEAR(read[i][axis], expected[i][axis], tolerance) << i;
  }
}

TEST(MergedReader, KeepsTheWorldCoordinatesOfFilesOfOtherScalingAndFormat) {
  const ScratchDirectory scratch;
  const auto a = places(1000, 2000, 5), b = places(1010, 1990, 7), c = places(990, 2010, 3);
  write_strip("a.las", a, 0, {0.01, 0.01, 0.01, 0, 0, 0});
  write_strip("b.las", b, 3, {0.001, 0.001, 0.001, 1000, 2000, -5});
  write_strip("c.las", c, 6, {0.005, 0.0025, 0.01, 999.5, 2001, 3});
  const Reading read = read_input("-i a.las b.las c.las -merged");
  ASSERT_TRUE(read.opened) << read.messages;
  EXPECT_FALSE(read.failed);
  // The differences are told once, for the first file that does not match. c.las has yet another
  // format and adds no warning.
  EXPECT_EQ(read.messages,
            "WARNING: files have different point types: 0 vs 3\n"
            "WARNING: files have different point sizes: 20 vs 34\n");
  expect_near(read.positions, joined({a, b, c}), 1e-9);
  EXPECT_EQ(read.header.number_of_point_records, 15U);
  // All 5 + 7 + 3 points are second returns, counted at index 1.
  EXPECT_EQ(read.header.number_of_points_by_return[1], 15U);
  EXPECT_EQ(read.header.point_data_format, 0);
  // The first file decides on format and scaling. The box below is joined from all files: both 990
  // and 2010 come from the first point of c.las.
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
  // The last point comes from a.las, whose format 0 has only the legacy return fields.
  EXPECT_EQ(extended.points.back().extended_return_number, 2);
  EXPECT_EQ(extended.points.back().extended_number_of_returns, 3);
  EXPECT_EQ(extended.header.extended_number_of_point_records, 8U);
}

TEST(MergedReader, WidensTheScalingWhenTheJointBoxDoesNotFit32Bits) {
  const ScratchDirectory scratch;
  // From offset 0, x = 1e7 takes 1e10 steps of 0.001, more than 32 bits hold, and even an offset
  // in the middle would leave 5e9. Steps of 0.01 bring it down to 1e9. Only x is widened, as y and
  // z still fit.
  const auto a = places(0, 0, 3), b = places(1e7, 0, 3);
  write_strip("a.las", a, 1, {0.001, 0.001, 0.001, 0, 0, 0});
  write_strip("b.las", b, 1, {0.001, 0.001, 0.001, 1e7, 0, 0});
  const Reading wider = read_input("-i a.las b.las -merged");
  EXPECT_EQ(wider.messages,
            "WARNING: i changed x_scale_factor from 0.001 to 0.01 to accommodate enlarged "
            "bounding box\n");
  EXPECT_EQ(wider.header.scale_offset(), (LASscaleOffset{0.01, 0.001, 0.001, 0, 0, 0}));
  expect_near(wider.positions, joined({a, b}), 0.005);

  // These two lie 3e6 apart, which is 3e9 steps of 0.001 from the first offset. From the middle at
  // 1.0015e9 it is about 1.5e9 either way, so the scale can stay and only the offset moves.
  const auto c = places(1e9, 0, 3), d = places(1.003e9, 0, 3);
  write_strip("c.las", c, 1, {0.001, 0.001, 0.001, 1e9, 0, 0});
  write_strip("d.las", d, 1, {0.001, 0.001, 0.001, 1.003e9, 0, 0});
  const Reading moved = read_input("-i c.las d.las -merged");
  EXPECT_EQ(moved.messages,
            "WARNING: i changed x_offset from 1e+09 to 1.0015e+09 to accommodate enlarged "
            "bounding box\n");
  EXPECT_EQ(moved.header.x_offset, 1.0015e9);
  // Doubles near 1e9 are about 1.2e-7 apart, so 1e-9 would ask for too much here.
  expect_near(moved.positions, joined({c, d}), 1e-6);
}

TEST(MergedReader, TakesTheScalingThatTheCommandLineAsksFor) {
  const ScratchDirectory scratch;
  const auto a = places(1000, 2000, 5), b = places(1010, 1990, 7);
  write_strip("a.las", a, 0, {0.01, 0.01, 0.01, 0, 0, 0});
  write_strip("b.las", b, 0, {0.01, 0.01, 0.01, 0, 0, 0});
  const Reading read =
      read_input("-i a.las b.las -merged -rescale 0.001 0.001 0 -reoffset 1000 2000 5");
  EXPECT_EQ(read.messages, "");
  // A factor of 0 leaves that axis as it is, so z keeps the 0.01 of the files.
  EXPECT_EQ(read.header.scale_offset(), (LASscaleOffset{0.001, 0.001, 0.01, 1000, 2000, 5}));
  expect_near(read.positions, joined({a, b}), 1e-9);
  // The second point of a.las has x = 1000.37, which is 370 steps of 0.001 from the offset 1000.
  EXPECT_EQ(read.points[1].X, 370);
}

TEST(MergedReader, TakesTheScalingOfTheFirstFileWithPoints) {
  const ScratchDirectory scratch;
  // This scaling would round the points of b.las to halves if a file without points could decide.
  write_strip("empty.las", {}, 0, {0.5, 0.5, 0.5, 7, 7, 7});
  const auto b = places(100, 100, 4);
  write_strip("b.las", b, 0, {0.01, 0.01, 0.01, 100, 100, 0});
  const Reading read = read_input("-i empty.las b.las -merged");
  EXPECT_EQ(read.messages, "");
  EXPECT_EQ(read.header.scale_offset(), (LASscaleOffset{0.01, 0.01, 0.01, 100, 100, 0}));
  // The box of the empty file must not be joined in, or it could pull the minimum away from 100.
  EXPECT_EQ(read.header.min_x, 100);
  expect_near(read.positions, b, 1e-9);
}

TEST(MergedReader, StampsFlightlinesCountingUpFromTheFirst) {
  const ScratchDirectory scratch;
  for (const char* name : {"a.las", "b.las", "c.las"}) {
    write_strip(name, places(0, 0, 2), 0, {});
  }
  const Reading read = read_input("-i a.las b.las c.las -merged -faf 7");
  std::vector<int> sources;
  for (const LASpointRecord& point : read.points) sources.push_back(point.point_source_ID);
  EXPECT_THAT(sources, ElementsAre(7, 7, 8, 8, 9, 9));
  // The points carry a number for each file, so the joint header has none of its own to give.
  EXPECT_EQ(read.header.file_source_ID, 0);
}

TEST(MergedReader, OpensNoFileThatTheAreaMisses) {
  const ScratchDirectory scratch;
  const auto a = places(0, 0, 3), b = places(500, 500, 3);
  write_strip("a.las", a, 0, {});
  write_strip("b.las", b, 0, {});
  LASinputOpener opener;
  // The tile reaches from -10 to 10 in x and y, so it holds all of a.las and nothing of b.las.
  Arguments arguments = words_of("-i a.las b.las -merged -inside_tile -10 -10 20");
  ASSERT_TRUE(opener.parse(arguments));
  const auto reader = opener.open();
  ASSERT_NE(reader, nullptr);
  // Any later attempt to open b.las would now fail, so three points without an error show that it
  // was passed over.
  std::filesystem::remove("b.las");
  EXPECT_EQ(read_all(*reader).size(), 3U);
  EXPECT_FALSE(reader->failed());
  // The box ends just short of the tile's edge at 10. The float 0.001F is widened to a double
  // first, which the exact comparison depends on.
  EXPECT_EQ(reader->header.max_x, 10 - double{0.001F} * 0.01);

  // A file that is gone by the time it is needed ends the points with an error.
  LASinputOpener whole;
  // Written anew because the first half of the test removed it.
  write_strip("b.las", b, 0, {});
  Arguments again = words_of("-i a.las b.las -merged");
  ASSERT_TRUE(whole.parse(again));
  const auto merged = whole.open();
  std::filesystem::remove("b.las");
  // The points of a.las arrive before the error, because b.las is needed only after them.
  const std::string messages = messages_of([&] { EXPECT_EQ(read_all(*merged).size(), 3U); });
  EXPECT_EQ(messages,
            "ERROR: cannot open file 'b.las'\nERROR: could not open lasreaderlas for file "
            "'b.las'\n");
  EXPECT_TRUE(merged->failed());
}

TEST(MergedReader, OpensAFileWhoseBoxIsOnlyThatOfItsFirstPoint) {
  const ScratchDirectory scratch;
  write_file("a.txt", "0 0 0\n1 1 1\n");
  // The box known at the open covers only the first point, (100, 100), which lies outside the
  // area. The second point lies inside, so the file must not be passed over on account of that
  // box.
  write_file("b.txt", "100 100 0\n10 10 2\n");
  const Reading read = read_input("-i a.txt b.txt -merged -inside 5 5 15 15");
  EXPECT_FALSE(read.failed) << read.messages;
  ASSERT_EQ(read.positions.size(), 1U) << read.messages;
  EXPECT_EQ(read.positions[0], (Triple{10, 10, 2}));
}

TEST(MergedReader, ReadsRastersWithoutAnIndexBesideThem) {
  const ScratchDirectory scratch;
  for (const char* name : {"a", "b"}) {
    write_file(std::string(name) + ".hdr", "ncols 2\nnrows 1\nnbands 1\nnbits 16\n");
    write_file(std::string(name) + ".bil", Bytes().put<uint16_t>(7, 8));
  }
  // Raster cells cannot be sought: an index, such as that of a point file of the same name, could
  // only end the reading.
  write_file("a.lax", index_bytes(0, {-1e7, 1e7, -1e7, 1e7}, {{0, 1, {{1, 1}}}}));
  const Reading read = read_input("-i a.bil b.bil -merged -inside -1e6 -1e6 1e6 1e6");
  EXPECT_FALSE(read.failed) << read.messages;
  // Two cells from each of the two rasters.
  EXPECT_EQ(read.positions.size(), 4U);
}

TEST(MergedReader, EndsWithTheErrorOfADamagedFile) {
  const ScratchDirectory scratch;
  write_strip("a.las", places(0, 0, 3), 0, {});
  write_strip("b.las", places(0, 0, 3), 0, {});
  write_strip("c.las", places(0, 0, 3), 0, {});
  Bytes b = read_file("b.las");
  // Points of format 0 take 20 bytes, so the cut removes the third point and half of the second.
  b.resize(b.size() - 30);
  write_file("b.las", b);
  const Reading read = read_input("-i a.las b.las c.las -merged");
  EXPECT_TRUE(read.failed);
  // Three points of a.las and the one left whole in b.las; c.las is not read after the error.
  EXPECT_EQ(read.positions.size(), 4U);
  EXPECT_THAT(read.messages, HasSubstr("ERROR: 'end-of-file' after 1 of 3 points"));
}

// The counts are what the headers declare; the files hold three points each.
TEST(MergedReader, RefusesFilesWhosePointCountsAddUpToMoreThanItHolds) {
  const ScratchDirectory scratch;
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  // The header declares the given count, but three vertices follow in every case.
  const auto ply = [](const std::string& count) {
    return "ply\nformat ascii 1.0\nelement vertex " + count +
           "\nproperty float x\nproperty float y\nproperty float z\nend_header\n1 1 1\n2 2 "
           "2\n3 3 3\n";
  };
  write_file("small.ply", ply("3"));
  write_file("main.ply", ply("3"));
  write_file("huge.ply", ply(std::to_string(kMost)));
  write_strip("small.las", places(0, 0, 3), 0, {});
  write_strip("extended.las", places(0, 0, 3), 6, {});
  const auto with_count = [](uint64_t count) {
    // Byte 247 is where a LAS 1.4 header keeps its 64-bit point count.
    return read_file("extended.las").set<uint64_t>(247, count);
  };
  write_file("huge.las", with_count(kMost));
  write_file("fits.las", with_count(kMost - 3));
  // This count exceeds a signed 64-bit integer even before anything is added to it.
  write_file("most.las", with_count(std::numeric_limits<uint64_t>::max()));

  // The error names the file at which the sum passes the limit, so the order matters: after
  // huge.las it is small.las that goes too far. In the buffered case the neighbours are added up
  // in the same way.
  const std::pair<const char*, const char*> refused[] = {
      {"-i small.ply huge.ply -merged", "huge.ply"},
      {"-i huge.las small.las -merged", "small.las"},
      {"-i small.las most.las -merged", "most.las"},
      {"-i main.ply -buffered 10 -neighbors small.ply huge.ply", "huge.ply"},
  };
  for (const auto& [command_line, name] : refused) {
    const Reading read = read_input(command_line);
    EXPECT_FALSE(read.opened) << command_line;
    EXPECT_THAT(read.messages,
                HasSubstr(std::string("ERROR: file '") + name +
                          "' brings the merged point count above " + std::to_string(kMost) + "\n"));
  }
  // 3 + (kMost - 3) is exactly the limit, which is still allowed.
  const Reading fits = read_input("-i small.las fits.las -merged");
  EXPECT_TRUE(fits.opened) << fits.messages;
  EXPECT_EQ(fits.header.point_count(), kMost);
}

TEST(MergedReader, KeepsOnlyTheNamesOfTheFirstKind) {
  const ScratchDirectory scratch;
  write_strip("a.las", places(0, 0, 2), 0, {});
  write_strip("b.laz.txt", places(0, 0, 2), 0, {});
  write_file("c.txt", "1 2 3\n");
  // The first name decides on LAS. 'b.laz.txt' counts as LAS too because 'laz' is in its name, so
  // only c.txt is skipped, and the reading goes on with 2 + 2 points.
  const Reading read = read_input("-i a.las c.txt b.laz.txt -merged");
  EXPECT_EQ(read.messages, "ERROR: cannot mix LAS with TXT. skipping 'c.txt' ...\n");
  EXPECT_EQ(read.positions.size(), 4U);
}

}  // namespace
}  // namespace quorvel
