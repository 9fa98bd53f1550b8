/*
 * Checks the shapefile writer, its attribute table and the naming of the files beside it. Most
 * tests build the expected bytes by hand and compare whole files, so a change to a header field, a
 * length or the padding shows. The ogrinfo tests then have an outside program read what was
 * written, and are skipped where it is not installed. An SHPwriter is opened first, then given its
 * offset, then fed vertices, with end_polyline closing each shape. The lengths in the headers are
 * right only once it is closed, by close or by its destructor.
 */
#include "geometry/outline/shp_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geometry/outline/kml_writer.h"
#include "geometry/outline/shapefile_names.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// The 100 bytes that begin the main file and the index.
Bytes file_header(int32_t words, int32_t type, std::array<double, 6> box) {
  // Lengths count 16-bit words and are big-endian, while the version, the type and the box are
  // not: the two byte orders mix within one header. The box is x and y minimum, x and y maximum,
  // then the z range; the two zeros at the end are the range of measures.
  Bytes bytes;
  bytes.put_big_endian<int32_t>(9994, 0, 0, 0, 0, 0, words).put<int32_t>(1000, type);
  for (const double value : box) bytes.put<double>(value);
  return bytes.put<double>(0.0, 0.0);
}

// A table with this many empty records and no fields.
Bytes minimal_table(uint32_t records) {
  Bytes bytes;
  // The bytes add up to the header length they state: 12 + 17 + 3 + 1 = 33. A record is 1 byte
  // long, just its blank mark, since there are no fields.
  bytes.put<uint8_t>(3, 9, 9, 9).put<uint32_t>(records).put<uint16_t>(33, 1).zeros(17);
  bytes.put<uint8_t>(0x57, 0, 0, 0x0D);
  for (uint32_t i = 0; i < records; ++i) bytes.put<uint8_t>(0x20);
  return bytes;
}

// Closed, with the first corner repeated at the end, and clockwise, as shapefiles want their outer
// rings.
const std::vector<std::array<float, 2>> kRing = {{1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}};

TEST(SHPwriter, WritesOneRingAsAPolyLineZ) {
  ScratchDirectory directory;
  SHPwriter writer;
  ASSERT_TRUE(writer.open("ring.shp", SHPwriter::kPolyLineZ));
  // With z ignored neither the 7 of the vertices nor the offset of 10 shows up: the z range and
  // the heights below are 0.
  writer.set_ignore_z(true);
  writer.set_offset(500000, 4000000, 10);
  for (const auto& [x, y] : kRing) ASSERT_TRUE(writer.add_vertex(x * 0.5F, y * 0.5F, 7));
  ASSERT_TRUE(writer.end_polyline());
  ASSERT_TRUE(writer.close());

  const std::array<double, 6> box{500000, 4000000, 500000.5, 4000000.5, 0, 0};
  // 174 words are the 348 bytes of the file. The record's 120 words are its 240 bytes without the
  // 8-byte record header: 48 up to the list of parts, 80 for the points, and 56 each for z and
  // measures.
  Bytes shp = file_header(174, 13, box);
  shp.put_big_endian<int32_t>(1, 120).put<int32_t>(13);
  for (size_t i = 0; i < 4; ++i) shp.put<double>(box[i]);
  // One part, five points, and the part begins at point 0.
  shp.put<int32_t>(1, 5, 0);
  for (const auto& [x, y] : kRing) shp.put<double>(500000 + x * 0.5, 4000000 + y * 0.5);
  // The z range and five heights, then the same again for the measures, which a PolyLineZ also
  // carries.
  shp.put<double>(0.0, 0.0).put<double>(0.0, 0.0, 0.0, 0.0, 0.0);
  shp.put<double>(0.0, 0.0).put<double>(0.0, 0.0, 0.0, 0.0, 0.0);
  EXPECT_EQ(shp.size(), 348U);
  EXPECT_EQ(read_file("ring.shp"), shp);

  Bytes shx = file_header(54, 13, box);
  // The index entry gives the record's offset and length in words: it begins at 50, which is byte
  // 100, right after the header.
  shx.put_big_endian<int32_t>(50, 120);
  EXPECT_EQ(read_file("ring.shx"), shx);
  EXPECT_EQ(read_file("ring.dbf"), minimal_table(1));
}

TEST(SHPwriter, ClosedWithoutShapesHasEmptyFiles) {
  ScratchDirectory directory;
  {
    // Nothing calls close here: the end of the block does, and the files must be complete by then.
    // 50 words are the bare header.
    SHPwriter writer;
    ASSERT_TRUE(writer.open("none.shp", SHPwriter::kPolygonZ));
  }
  EXPECT_EQ(read_file("none.shp"), file_header(50, 15, {}));
  EXPECT_EQ(read_file("none.shx"), file_header(50, 15, {}));
  EXPECT_EQ(read_file("none.dbf"), minimal_table(0));
}

TEST(SHPwriter, RefusesWhatItCannotWrite) {
  ScratchDirectory directory;
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(SHPwriter().open("ring.dbf", 13)); }),
            "ERROR: the shapefile name 'ring.dbf' does not end in *.shp\n");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(SHPwriter().open("ring.shp.txt", 13)); }),
            "ERROR: the shapefile name 'ring.shp.txt' does not end in *.shp\n");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(SHPwriter().open("ring.shp", 5)); }),
            "ERROR: the shapefile type 5 is not supported\n");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(SHPwriter().open("no/such.shp", 13)); }),
            "ERROR: cannot open SHP file 'no/such.shp'\n");
  // The name and the type are refused before a file is created, so a refusal leaves nothing
  // behind, not even a lone .dbf.
  EXPECT_TRUE(directory.names().empty());
}

TEST(SHPwriter, KeepsTheMiddleOfEachZRangeAsAttribute) {
  ScratchDirectory directory;
  {
    SHPwriter writer;
    // The last argument asks for the z attribute, which adds one field to the table.
    ASSERT_TRUE(writer.open("z.shp", SHPwriter::kPolygonZ, 0, false, true));
    // The low height comes twice, so the middle differs from the mean: 0, 2, 0 must give 1, and 4,
    // 8, 4 must give 6.
    for (const auto& [low, high] : {std::pair{0, 2}, {1, 1}, {4, 8}}) {
      writer.add_vertex(0, 0, static_cast<float>(low));
      writer.add_vertex(1, 0, static_cast<float>(high));
      writer.add_vertex(0, 1, static_cast<float>(low));
      ASSERT_TRUE(writer.end_polyline());
    }
  }
  Bytes table;
  // 65 is the header with one 32-byte field descriptor; 21 is the blank mark and a number 20 wide.
  // Unlike the table without fields, this one ends with 0x1A.
  table.put<uint8_t>(3, 9, 9, 9).put<uint32_t>(3).put<uint16_t>(65, 21).zeros(17);
  table.put<uint8_t>(0x57, 0, 0).text("z", 11).text("F").put<uint32_t>(1).put<uint8_t>(20, 3);
  table.zeros(14).put<uint8_t>(0x0D);
  for (const char* value : {"1", "1", "6"}) table.text(" ").text(format_text("%20s", value));
  table.put<uint8_t>(0x1A);
  EXPECT_EQ(read_file("z.dbf"), table);
}

TEST(DBFwriter, CutsLongNamesAndTakesNoFieldAfterTheFirstRecord) {
  ScratchDirectory directory;
  DBFwriter table;
  ASSERT_TRUE(table.open("t.shp"));
  // Returns the index of the new field, which set_float takes; 0 means the first field, not a
  // failure.
  EXPECT_EQ(table.add_float_field("twelve_chars"), 0);
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(table.set_float(1, 1, 2)); }),
            "ERROR: index 1 out of bounds\n");
  // Index 1 exists from here on, so the same call now fails for the type of the field instead of
  // the bounds.
  ASSERT_TRUE(table.add_field("name", 4, 'C'));
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(table.set_float(1, 1, 2)); }),
            "ERROR: indexed field float has wrong type 'C'\n");
  ASSERT_TRUE(table.set_float(0, 3.14159, 3));
  ASSERT_TRUE(table.write_record());
  // The header already states the length of a record, and one has been written with it; a further
  // field would make the two disagree.
  EXPECT_FALSE(table.add_field("late", 4, 'C'));
  ASSERT_TRUE(table.close());
  const Bytes bytes = read_file("t.dbf");
  // The header, two descriptors, the end mark, one record of 1 + 20 + 4 bytes and the final byte.
  ASSERT_EQ(bytes.size(), 32U + 64 + 1 + 25 + 1);
  // A name has 11 bytes, the last of them zero, which leaves 10 characters. The number begins at
  // byte 98, after the 97 bytes of header and the record's blank mark.
  EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 43), std::string("twelve_cha\0", 11));
  EXPECT_EQ(std::string(bytes.begin() + 98, bytes.begin() + 118), format_text("%20.3f", 3.14159));
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(DBFwriter().open("t.sh")); }),
            "ERROR: invalid file name 't.sh' for DBF file\n");
}

TEST(ShapefileCompanion, TakesCapitalsFromAnExtensionInCapitals) {
  // Only an extension wholly in capitals gives capitals: "Shp" and "sHP" do not, nor does "SH1"
  // with its digit. Capitals in a folder's name do not count.
  const std::array<std::array<const char*, 3>, 6> cases{{
      {"a.shp", "shx", "a.shx"},
      {"A.SHP", "dbf", "A.DBF"},
      {"a.Shp", "prj", "a.prj"},
      {"a.sHP", "shx", "a.shx"},
      {"DIR.SHP/a.shp", "dbf", "DIR.SHP/a.dbf"},
      {"a.SH1", "prj", "a.prj"},
  }};
  for (const auto& [name, extension, companion] : cases) {
    EXPECT_EQ(shapefile_companion(name, extension), companion) << name;
  }
}

// A shapefile in capitals opens in an outside reader through the files beside it. That reader
// takes no other mix of cases, so the files beside such a name are in lower case.
TEST(OutlineFiles, InCapitalsOpenInAnOutsideReader) {
  if (run("command -v ogrinfo").exit_code != 0) GTEST_SKIP() << "ogrinfo is not installed";
  ScratchDirectory directory;
  for (const char* name : {"upper.SHP", "mixed.Shp"}) {
    SHPwriter shp;
    ASSERT_TRUE(shp.open(name, SHPwriter::kPolyLineZ, 0, true));
    for (const auto& [x, y] : kRing) shp.add_vertex(x, y, 0);
    shp.end_polyline();
    ASSERT_TRUE(shp.close());
  }
  // Only the name in capitals is opened by ogrinfo; for the mixed one the listing below checks the
  // names of its files.
  const RunResult shapes = run("ogrinfo -ro -al -so upper.SHP");
  ASSERT_EQ(shapes.exit_code, 0) << shapes.err;
  EXPECT_THAT(shapes.out, HasSubstr("Feature Count: 1"));
  EXPECT_EQ(shapes.err, "");
  EXPECT_EQ(directory.names(), (std::vector<std::string>{"mixed.Shp", "mixed.dbf", "mixed.shx",
                                                         "upper.DBF", "upper.SHP", "upper.SHX"}));
}

// An outside reader of both formats finds the rings that were written.
TEST(OutlineFiles, OpenInAnOutsideReader) {
  if (run("command -v ogrinfo").exit_code != 0) GTEST_SKIP() << "ogrinfo is not installed";
  ScratchDirectory directory;
  // Takes the base class, so both formats get the same calls. The second ring lies 10 further
  // along x, which with the offset of 1000 puts its far corner at 1000 + 10 + 1 = 1011, the edge
  // of the extent below.
  const auto write = [](LINEwriter& writer) {
    writer.set_offset(1000, 2000, 0);
    for (const float shift : {0.0F, 10.0F}) {
      for (const auto& [x, y] : kRing) writer.add_vertex(x + shift, y, 0);
      writer.end_polyline();
    }
    return writer.close();
  };
  SHPwriter shp;
  ASSERT_TRUE(shp.open("rings.shp", SHPwriter::kPolyLineZ));
  shp.set_ignore_z(true);
  ASSERT_TRUE(write(shp));
  KMLwriter kml;
  ASSERT_TRUE(kml.open("rings.kml", false));
  ASSERT_TRUE(write(kml));

  const RunResult shapes = run("ogrinfo -ro -al -geom=ISO_WKT rings.shp");
  ASSERT_EQ(shapes.exit_code, 0) << shapes.err;
  EXPECT_THAT(shapes.out, HasSubstr("Geometry: 3D Measured Line String"));
  // A shapefile holds each ring as a feature of its own, whereas the KML file gathers both into
  // one placemark, and so one feature with two lines.
  EXPECT_THAT(shapes.out, HasSubstr("Feature Count: 2"));
  EXPECT_THAT(shapes.out,
              HasSubstr("Extent: (1000.000000, 2000.000000) - (1011.000000, 2001.000000)"));
  EXPECT_THAT(
      shapes.out,
      HasSubstr(
          "LINESTRING ZM (1001 2001 0 0,1001 2000 0 0,1000 2000 0 0,1000 2001 0 0,1001 2001 0 0)"));
  EXPECT_THAT(
      shapes.out,
      HasSubstr(
          "LINESTRING ZM (1011 2001 0 0,1011 2000 0 0,1010 2000 0 0,1010 2001 0 0,1011 2001 0 0)"));
  // ogrinfo can succeed and still warn, so the empty error output is checked besides the exit
  // code.
  EXPECT_EQ(shapes.err, "");

  const RunResult placemarks = run("ogrinfo -ro -al -geom=ISO_WKT rings.kml");
  ASSERT_EQ(placemarks.exit_code, 0) << placemarks.err;
  EXPECT_THAT(placemarks.out, HasSubstr("Feature Count: 1"));
  EXPECT_THAT(placemarks.out,
              HasSubstr("MULTILINESTRING Z ((1001 2001 0,1001 2000 0,1000 2000 0,1000 2001 0,1001 "
                        "2001 0),(1011 2001 0,1011 2000 0,1010 2000 0,1010 2001 0,1011 2001 0))"));
  EXPECT_EQ(placemarks.err, "");
}

}  // namespace
}  // namespace quorvel
