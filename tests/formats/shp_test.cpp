/*
 * Checks how shapefiles of points and multipoints are read, both those that ogr2ogr makes from
 * rows of text and those that multipoint_file lays out by hand, where counts and lengths can be
 * made to disagree. The tests pass options to read_input and compare positions, header values and
 * messages. A shape of another type is refused, a cut file delivers its whole records and is
 * marked as failed, and a faulty multipoint record is put right or passed over without losing the
 * record after it.
 */
#include "formats/shp.h"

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
  // Writes the rows as name.csv and converts them to name.shp; the options tell GDAL which columns
  // hold the geometry. A failed ASSERT_EQ leaves this helper but not the test that called it,
  // which goes on without the shapefile.
  void make(const std::string& name, const std::string& rows, const std::string& options) {
    write_file(name + ".csv", rows);
    ASSERT_EQ(
        run("ogr2ogr -f 'ESRI Shapefile' " + name + ".shp " + name + ".csv " + options).exit_code,
        0);
  }
  // The column z is in the text either way. Unless with_z names it as a coordinate, the shapes are
  // flat and z stays a mere attribute.
  void make_points(const std::string& name, const std::string& rows, bool with_z) {
    make(name, "x,y,z\n" + rows,
         std::string("-oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y") +
             (with_z ? " -oo Z_POSSIBLE_NAMES=z" : ""));
  }

  ScratchDirectory directory_;
};

// The scale factor is 0.01 for coordinates in the thousands; PointsWithoutZLieAtZero has
// coordinates within 360 and gets 1e-7.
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

// The factor of 0 keeps the automatic 0.01 for z. The x of 1001.125 needs the third decimal, so it
// would be rounded if the points still used the automatic 0.01 for x.
TEST_F(Shapefile, NewScaleFactorsReplaceTheChosenOnes) {
  make_points("p", "1000.5,2000.25,10.5\n1001.125,2001,11\n", true);
  const Reading reading = read_input("-i p.shp -rescale 0.001 0.001 0 -reoffset 1000 2000 0");
  ASSERT_EQ(reading.positions, (std::vector<Triple>{{1000.5, 2000.25, 10.5}, {1001.125, 2001, 11}}))
      << reading.messages;
  EXPECT_EQ(reading.header.scale_factors(), (Triple{0.001, 0.001, 0.01}));
  // (1001.125 - 1000) / 0.001 = 1125.
  EXPECT_EQ(reading.points[1].X, 1125);
}

TEST_F(Shapefile, PointsWithoutZLieAtZero) {
  make_points("p", "7.1,47.2,3\n7.3,47.25,4\n", false);
  const Reading reading = read_input("-i p.shp");
  ASSERT_EQ(reading.positions.size(), 2U) << reading.messages;
  EXPECT_EQ(reading.header.x_scale_factor, 1e-7);
  EXPECT_NEAR(reading.positions[1][kX], 7.3, 1e-9);
  // The attributes 3 and 4 from the column z must not turn up as heights.
  EXPECT_EQ(reading.points[1].Z, 0);
}

TEST_F(Shapefile, MultipointsPassOverNullShapes) {
  // The second row has no geometry and the third has an empty one. Neither may yield a point or
  // end the reading, so (7, 8, 9) must still arrive. The layer's type is given by -nlt because not
  // every row has a shape to tell it by.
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
  // A line is a shape of type 3. The error lists the point and multipoint types that are accepted.
  make("l", "id,WKT\n1,\"LINESTRING (0 0,1 1)\"\n", "-oo GEOM_POSSIBLE_NAMES=WKT");
  EXPECT_THAT(read_input("-i l.shp").messages,
              HasSubstr("ERROR: wrong shape type 3 != 1,11,21,8,18,28\n"));
}

TEST_F(Shapefile, ACutFileIsDamaged) {
  make_points("p", "1,2,3\n4,5,6\n7,8,9\n", true);
  Bytes file = read_file("p.shp");
  // Ten bytes are less than the last record, whose type and three doubles alone take 28, so the
  // cut damages the third point and leaves the first two whole.
  file.resize(file.size() - 10);
  write_file("p.shp", file);
  const Reading reading = read_input("-i p.shp");
  EXPECT_EQ(reading.positions.size(), 2U);
  EXPECT_TRUE(reading.failed);
  EXPECT_THAT(reading.messages, HasSubstr("WARNING: end-of-file after 2 of 3 points\n"));
}

// Four points in a multipoint record of the type that claims `claimed` of them, with or without
// the m part and with `junk` bytes after it, then an honest record of one point. Laid out by hand.
const std::vector<Triple> kFourPoints{
    {1001, 2002, 100}, {1003, 2004, 101}, {1005, 2006, 102}, {1007, 2008, 103}};
// Inside the box that the first record gives but different from its four points, so its arrival
// shows that reading went on at the right byte.
const Triple kHonestPoint{1009, 2009, 104};

Bytes multipoint_file(int32_t type, int32_t claimed, bool with_m, size_t junk) {
  // The record is 40 bytes of type, box and count, then 16 bytes a point for x and y. Type 18 adds
  // a height range of 16 bytes and 8 a point, and the m part takes the same again. For four points
  // of type 18 that is 40 + 64 + 48 = 152 bytes, or 200 with m.
  Bytes record;
  record.put<int32_t>(type).put<double>(1001, 2002, 1009, 2009).put<int32_t>(claimed);
  for (const Triple& point : kFourPoints) record.put<double>(point[kX], point[kY]);
  if (type == 18) {
    record.put<double>(100, 103);
    for (const Triple& point : kFourPoints) record.put<double>(point[kZ]);
  }
  if (with_m) record.put<double>(0, 1.5).put<double>(0, 0.5, 1, 1.5);
  // The junk counts towards the record's length. It has to be even, as lengths are written in
  // units of 2 bytes and an odd byte would be lost in the division.
  record.zeros(junk);
  Bytes honest;
  honest.put<int32_t>(type).put<double>(1009, 2009, 1009, 2009).put<int32_t>(1);
  honest.put<double>(kHonestPoint[kX], kHonestPoint[kY]);
  if (type == 18) honest.put<double>(104, 104, kHonestPoint[kZ]);
  if (with_m) honest.put<double>(0, 0, 0);

  Bytes file;
  // A file header of 100 bytes and a record header of 8 before each record.
  const size_t length = 100 + 8 + record.size() + 8 + honest.size();
  // The file code, the file's length and the record headers are big-endian, the rest is
  // little-endian. Seven integers put the length at byte 24, which
  // BytesAfterThePointsAreWarnedOfOnce overwrites.
  file.put_big_endian<int32_t>(9994, 0, 0, 0, 0, 0, length / 2).put<int32_t>(1000, type);
  file.put<double>(1001, 2002, 1009, 2009, 100, 104, 0, 1.5);
  file.put_big_endian<int32_t>(1, record.size() / 2).append(record);
  file.put_big_endian<int32_t>(2, honest.size() / 2).append(honest);
  return file;
}

// A multipoint record's length is its frame: where the count disagrees with it, the points are
// those that the length holds, and no range or measure is read as a point or a height. The box
// and the ranges tell one layout from another where the length fits two. Where the length fits no
// count, the bytes after the claimed points are passed over; a record that cannot hold them, or
// whose values would then lie outside its box and ranges, is passed over. Each of these is said,
// and the next record is read where the length puts it.
TEST_F(Shapefile, MultipointCountsThatLieGiveTheTruePoints) {
  struct Case {
    int32_t type;
    bool with_m;
    int32_t claimed;
    size_t junk;
    bool delivered;  // The four points, or none of them.
    // The end of the one message expected, or null where nothing may be said.
    const char* warning;
  };
  // A length can fit two layouts: 200 bytes of type 18 hold 72 + 32 * 4 with m, but also 56 + 24 *
  // 6 without, and the values have to decide. Five points of type 8 need 40 + 5 * 16 = 120 bytes
  // and so cannot lie in 112. In the last case 156 bytes fit no count, and with 3 points taken as
  // claimed the height range would start at byte 88, where the fourth point's x and y are.
  const Case cases[] = {
      {18, true, 4, 0, true, nullptr},
      {18, false, 4, 0, true, nullptr},
      {18, true, 5, 0, true, "claims 5 points but holds 4\n"},
      {18, true, 3, 0, true, "claims 3 points but holds 4\n"},
      {18, false, 5, 0, true, "claims 5 points but holds 4\n"},
      {28, true, 5, 0, true, "claims 5 points but holds 4\n"},
      {28, false, 3, 0, true, "claims 3 points but holds 4\n"},
      {8, false, 5, 0, true, "claims 5 points but holds 4\n"},
      {8, false, 3, 0, true, "claims 3 points but holds 4\n"},
      {8, false, 4, 8, true,
       "has 8 bytes after its 4 points. passing over them and any in later records\n"},
      {18, false, 4, 4, true,
       "has 4 bytes after its 4 points. passing over them and any in later records\n"},
      {18, false, 4, 8, true,
       "has 8 bytes after its 4 points. passing over them and any in later records\n"},
      {18, true, 4, 4, true,
       "has 4 bytes after its 4 points. passing over them and any in later records\n"},
      {28, true, 4, 8, true,
       "has 8 bytes after its 4 points. passing over them and any in later records\n"},
      {28, false, 4, 4, true,
       "has 4 bytes after its 4 points. passing over them and any in later records\n"},
      {8, false, 5, 8, false, "claims 5 points, which its 112 bytes do not hold. skipping ...\n"},
      {18, false, 3, 4, false,
       "claims 3 points, whose values do not lie in its box and ranges. skipping ...\n"},
  };
  for (const Case& c : cases) {
    write_file("m.shp", multipoint_file(c.type, c.claimed, c.with_m, c.junk));
    const Reading reading = read_input("-i m.shp");
    std::vector<Triple> expected = c.delivered ? kFourPoints : std::vector<Triple>{};
    // Expected in every case, even when the record before it is passed over.
    expected.push_back(kHonestPoint);
    // Types 8 and 28 have no heights, so their points lie at 0, and the measures of type 28 must
    // not be taken for heights.
    if (c.type != 18) {
      for (Triple& point : expected) point[kZ] = 0;
    }
    const std::string name = format_text("type %d claiming %d", c.type, c.claimed);
    EXPECT_EQ(reading.positions, expected) << name << reading.messages;
    EXPECT_FALSE(reading.failed) << name;
    if (c.warning) {
      // Compared as a whole, so a second warning would fail the test. The text says "after 0
      // points" because the faulty record is the first.
      EXPECT_EQ(reading.messages,
                std::string("WARNING: shapefile record after 0 points ") + c.warning)
          << name;
    } else {
      EXPECT_EQ(reading.messages, "") << name;
    }
  }
}

TEST_F(Shapefile, BytesAfterThePointsAreWarnedOfOnce) {
  Bytes file = multipoint_file(18, 4, false, 8);
  // The end of the first record: file header, record header, the fixed 40 bytes, four points, the
  // height range, four heights and 8 bytes of junk, 268 in all.
  const size_t record_end = 100 + 8 + 40 + 4 * 16 + 16 + 4 * 8 + 8;
  const Bytes record(file.begin() + 100, file.begin() + record_end);
  // The file now has a faulty record, an honest one and the faulty one again, so the second fault
  // comes after a good record and must still go unmentioned. The copy keeps the record number 1,
  // which does not matter to the reading.
  file.append(record);
  // The length in the file header has to take in the added record. It is big-endian and in units
  // of 2 bytes, hence the halving and the reversed bytes.
  file.set<int32_t>(24, reverse_bytes(static_cast<int32_t>(file.size() / 2)));
  write_file("m.shp", file);
  const Reading reading = read_input("-i m.shp");
  std::vector<Triple> expected = kFourPoints;
  expected.push_back(kHonestPoint);
  expected.insert(expected.end(), kFourPoints.begin(), kFourPoints.end());
  EXPECT_EQ(reading.positions, expected) << reading.messages;
  EXPECT_EQ(reading.messages,
            "WARNING: shapefile record after 0 points has 8 bytes after its 4 points. passing over "
            "them and any in later records\n");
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
