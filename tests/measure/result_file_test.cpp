/*
 * Runs a ResultFile through its whole life: open with a layout, write check points, close with
 * their count, then read the text back. The two layouts differ in their header and in whether a
 * line starts with the flightline numbers. Closing is also where a file with more check points
 * than max_number is thinned, so the text is compared only after close() has succeeded.
 */
#include "measure/result_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files.h"

namespace quorvel {
namespace {

constexpr const char* kSwathHeader =
    "strip1: a.las\nstrip2: b.las\n"
    "x, y, z, Nx, Ny, Nz, D, L1, L2, L3, dVx, dVy, dVz, distance, num_neighbors\n";
constexpr const char* kTileHeader =
    "tile: t.las\n"
    "ps1, ps2, x, y, z, Nx, Ny, Nz, D, L1, L2, L3, dVx, dVy, dVz, distance, num_neighbors\n";

// A plane 5 m below the sample.
Plane plane_below() {
  // The offset is d times the normal, (0, 0, 5). The eigenvalues are exact in binary and print as
  // short texts.
  Plane plane;
  plane.normal = {0, 0, 1};
  plane.d = 5;
  plane.values = {0.5F, 0.25F, 0};
  plane.offset = {0, 0, 5};
  plane.distance = 5;
  return plane;
}

TEST(ResultFile, WritesTheHeaderAndTheLinesOfItsLayout) {
  LASscaleOffset scaling;
  scaling.x_offset = 1000;
  scaling.y_offset = 2000;
  // With the expected scale of 0.01, x is 123456 * 0.01 + 1000 = 2234.56, y is -7.89 + 2000 =
  // 1992.11 and z is 2.50.
  const RawPoint sample{123456, -789, 250};
  const std::string tail = "  0 0 1 5 0.5 0.25 0 0.0000 0.0000 5.0000 5.0000 7\n";
  const struct {
    ResultLayout layout;
    std::string text;
  } kCases[] = {
      {swath_layout("a.las", "b.las"), kSwathHeader + ("2234.56 1992.11 2.50" + tail)},
      {tile_layout("t.las"), kTileHeader + ("3 17 2234.56 1992.11 2.50" + tail)},
  };
  for (const auto& [layout, text] : kCases) {
    ScratchDirectory scratch;
    MeasureOptions options;
    options.result_file_name = "r.txt";
    ResultFile file = ResultFile::open(options, layout);
    ASSERT_TRUE(file.is_open());
    // The pair {3, 17} is passed for both layouts, but only the tile layout prints it.
    file.write_check_point(sample, scaling, {3, 17}, plane_below(), 7);
    ASSERT_TRUE(file.close(1));
    EXPECT_EQ(read_text("r.txt"), text);
  }
}

// The thinning passes over the header lines that the layout wrote, however many they are.
TEST(ResultFile, ThinsTheCheckPointsPastItsHeaderLines) {
  LASscaleOffset scaling;
  for (const auto& [layout, header] : {std::pair{swath_layout("a.las", "b.las"), kSwathHeader},
                                       std::pair{tile_layout("t.las"), kTileHeader}}) {
    ScratchDirectory scratch;
    MeasureOptions options;
    options.result_file_name = "r.txt";
    options.max_number = 2;
    ResultFile file = ResultFile::open(options, layout);
    for (size_t neighbors = 1; neighbors <= 3; ++neighbors) {
      // The lines differ only in their neighbour count, which therefore tells which of them
      // survive.
      file.write_check_point({0, 0, 0}, scaling, {1, 2}, plane_below(), neighbors);
    }
    // Three check points against a maximum of 2 start the thinning, which keeps the first and the
    // third.
    ASSERT_TRUE(file.close(3));
    const std::string start = layout.names_flightlines ? "1 2 0.00 0.00 0.00" : "0.00 0.00 0.00";
    const std::string tail = "  0 0 1 5 0.5 0.25 0 0.0000 0.0000 5.0000 5.0000 ";
    EXPECT_EQ(read_text("r.txt"), header + (start + tail + "1\n") + (start + tail + "3\n"));
    // No temporary file may stay behind beside the result.
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"r.txt"});
  }
}

TEST(ResultFile, WritesNothingWithoutAName) {
  ScratchDirectory scratch;
  ResultFile file = ResultFile::open(MeasureOptions(), tile_layout("t.las"));
  EXPECT_FALSE(file.is_open());
  // Without a file, writing does nothing and close() still reports success, so callers need not
  // ask is_open() first.
  file.write_check_point({0, 0, 0}, LASscaleOffset(), {}, plane_below(), 7);
  EXPECT_TRUE(file.close(1));
  EXPECT_TRUE(scratch.names().empty());
}

}  // namespace
}  // namespace quorvel
