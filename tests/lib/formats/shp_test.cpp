/*
 * Reads shapefiles through the library's ordinary input path and checks positions, scale factors
 * and messages. The fixture writes rows of text to a CSV file and has ogr2ogr turn them into a
 * shapefile, so the input comes from an independent writer; ogr2ogr and the archive programs must
 * be installed.
 */
#include "lib/formats/shp.h"

#include <gmock/gmock.h>

#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// Shapefiles that GDAL makes of rows of text.
class Shapefile : public testing::Test {
 protected:
  void make(const std::string& name, const std::string& rows, const std::string& options) {
    write_file(name + ".csv", rows);
    // A failed ASSERT here leaves just this helper; the test goes on and fails again at its own
    // checks.
    ASSERT_EQ(
        run("ogr2ogr -f 'ESRI Shapefile' " + name + ".shp " + name + ".csv " + options).exit_code,
        0);
  }
  void make_points(const std::string& name, const std::string& rows, bool with_z) {
    // Without the Z option, the z column is not used for the geometry, and the points have two
    // coordinates.
    make(name, "x,y,z\n" + rows,
         std::string("-oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y") +
             (with_z ? " -oo Z_POSSIBLE_NAMES=z" : ""));
  }

  // GoogleTest builds a new fixture for each test, so the tests can reuse names such as p.
  ScratchDirectory directory_;
};

TEST_F(Shapefile, PointsWithZButNoMeasure) {
  make_points("p", "1000.5,2000.25,10.5\n1001,2001,11\n1002.75,2003,-4.25\n", true);
  const Reading reading = read_input("-i p.shp");
  ASSERT_EQ(reading.positions.size(), 3U) << reading.messages;
  EXPECT_EQ(reading.positions[0], (Triple{1000.5, 2000.25, 10.5}));
  EXPECT_EQ(reading.positions[2], (Triple{1002.75, 2003, -4.25}));
  EXPECT_EQ(reading.header.x_scale_factor, 0.01);
  EXPECT_EQ(reading.header.max_x, 1002.75);
  EXPECT_EQ(reading.header.number_of_point_records, 3U);  // Counted by the records' length.
  EXPECT_FALSE(reading.failed);
}

TEST_F(Shapefile, NewScaleFactorsReplaceTheChosenOnes) {
  make_points("p", "1000.5,2000.25,10.5\n1001.125,2001,11\n", true);
  const Reading reading = read_input("-i p.shp -rescale 0.001 0.001 0 -reoffset 1000 2000 0");
  ASSERT_EQ(reading.positions, (std::vector<Triple>{{1000.5, 2000.25, 10.5}, {1001.125, 2001, 11}}))
      << reading.messages;
  // A factor of 0 leaves that axis as it was, so z keeps 0.01. With x offset 1000, 1001.125 is
  // stored as 1.125 / 0.001 = 1125.
  EXPECT_EQ(reading.header.scale_factors(), (Triple{0.001, 0.001, 0.01}));
  EXPECT_EQ(reading.points[1].X, 1125);
}

TEST_F(Shapefile, PointsWithoutZLieAtZero) {
  make_points("p", "7.1,47.2,3\n7.3,47.25,4\n", false);
  const Reading reading = read_input("-i p.shp");
  ASSERT_EQ(reading.positions.size(), 2U) << reading.messages;
  // Coordinates this small could be degrees, and get a much finer scale than the 0.01 of the
  // larger ones above.
  EXPECT_EQ(reading.header.x_scale_factor, 1e-7);
  EXPECT_NEAR(reading.positions[1][kX], 7.3, 1e-9);
  EXPECT_EQ(reading.points[1].Z, 0);
}

TEST_F(Shapefile, MultipointsPassOverNullShapes) {
  // Row 2 has no geometry and row 3 an empty one; neither may yield a point or end the reading
  // before row 4.
  make("m",
       "id,WKT\n1,\"MULTIPOINT Z ((1 2 3),(4 5 6))\"\n2,\n3,\"MULTIPOINT Z EMPTY\"\n"
       "4,\"MULTIPOINT Z ((7 8 9))\"\n",
       "-oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -nlt MULTIPOINTZ");
  const Reading reading = read_input("-i m.shp");
  EXPECT_EQ(reading.positions, (std::vector<Triple>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}))
      << reading.messages;
  EXPECT_FALSE(reading.failed);
}

TEST_F(Shapefile, OtherShapesAreRefused) {
  make("l", "id,WKT\n1,\"LINESTRING (0 0,1 1)\"\n", "-oo GEOM_POSSIBLE_NAMES=WKT");
  // Type 3 is a polyline; the listed types are the point and multipoint ones.
  EXPECT_THAT(read_input("-i l.shp").messages,
              HasSubstr("ERROR: wrong shape type 3 != 1,11,21,8,18,28\n"));
}

TEST_F(Shapefile, ACutFileIsDamaged) {
  make_points("p", "1,2,3\n4,5,6\n7,8,9\n", true);
  Bytes file = read_file("p.shp");
  // The cut falls within the third record while the header still promises three points, so two are
  // delivered before the failure.
  file.resize(file.size() - 10);
  write_file("p.shp", file);
  const Reading reading = read_input("-i p.shp");
  EXPECT_EQ(reading.positions.size(), 2U);
  EXPECT_TRUE(reading.failed);
  EXPECT_THAT(reading.messages, HasSubstr("WARNING: end-of-file after 2 of 3 points\n"));
}

TEST_F(Shapefile, ArchivesAreReadThroughTheirDecompressor) {
  make_points("p", "1,2,3\n4,5,6\n", true);
  ASSERT_EQ(
      run("gzip -k p.shp && zip -q p.shp.zip p.shp && 7z a p.shp.7z p.shp >/dev/null").exit_code,
      0);
  for (const char* name : {"p.shp.gz", "p.shp.zip", "p.shp.7z"}) {
    const Reading reading = read_input(std::string("-i ") + name);
    EXPECT_EQ(reading.positions, (std::vector<Triple>{{1, 2, 3}, {4, 5, 6}})) << name;
    EXPECT_FALSE(reading.failed) << reading.messages;
  }
}

}  // namespace
}  // namespace quorvel
