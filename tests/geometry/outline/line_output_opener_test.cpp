/*
 * Checks how LINEoutputOpener turns a file name and settings into a writer for an outline. The
 * name comes last: the directory, suffix and cut are set first and shape it as it arrives, and its
 * extension picks the format. open then returns a LINEwriter, or null on failure, and the tests
 * write vertices through it and read the files back. Tests that write begin with a
 * ScratchDirectory, whose listing also shows which files were made and which were not.
 */
#include "geometry/outline/line_output_opener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geometry/outline/kml_writer.h"
#include "geometry/outline/shp_writer.h"
#include "geometry/outline/txt_writer.h"
#include "geometry/outline/wkt_writer.h"
#include "platform/text.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

// The second line that both kinds of refusal share, for an unknown extension and for a name
// without a stem.
const char* const kMustEnd = "       *.shp *.kml *.wkt *.txt *.pef\n";

TEST(LINEoutputOpener, TakesTheFormatFromTheExtension) {
  struct Case {
    const char* name;
    const char* format;
    std::string messages;
  };
  // Each case starts with a new opener, so the "shp" of the refused names is the default format.
  const std::vector<Case> cases = {
      {"a.KML", "kml", ""},
      {"a.wkt", "wkt", ""},
      {"a.TXT", "txt", ""},
      {"a.pef", "pef", ""},
      {"x.shp", "shp", ""},
      {"a.kml", "kml", ""},
      {"a.WKT", "wkt", ""},
      {"a.txt", "txt", ""},
      {"a.PEF", "pef", ""},
      {"x.SHP", "shp", ""},
      {"a.Kml", "kml", ""},
      {"a.tXT", "txt", ""},
      {"a.wKt", "wkt", ""},
      {"a.Pef", "pef", ""},
      {"x.Shp", "shp", ""},
      {"a.kmz", "shp",
       std::string("ERROR: unknown file format. file name 'a.kmz' must end in\n") + kMustEnd},
      {"a.Kml.zip", "shp",
       std::string("ERROR: unknown file format. file name 'a.Kml.zip' must end in\n") + kMustEnd},
      {".shp", "shp",
       std::string("ERROR: bad file name. file name '.shp' must end in\n") + kMustEnd},
  };
  for (const Case& c : cases) {
    LINEoutputOpener opener;
    EXPECT_EQ(messages_of([&] { opener.set_file_name(c.name); }), c.messages) << c.name;
    EXPECT_EQ(opener.format(), c.format) << c.name;
    // A refused name is kept all the same; only the format stays as it was.
    EXPECT_EQ(opener.file_name(), c.name);
  }
  LINEoutputOpener opener;
  opener.set_file_name("a.kml");
  opener.set_file_name("b.xyz");
  EXPECT_EQ(opener.format(), "kml");  // An unknown extension keeps the format before it.
}

TEST(LINEoutputOpener, EditsTheName) {
  struct Case {
    const char* name;
    std::optional<std::string> directory, suffix;
    int cut;
    const char* expected;
  };
  // The directory replaces the path up to the last slash or backslash and is joined with a
  // backslash. The cut comes before the suffix: "name" less 2 is "na", then "na_1". A dot in a
  // folder, as in "dir.v/name", does not begin an extension.
  const std::vector<Case> cases = {
      {"x/y/name.shp", "d", {}, 0, "d\\name.shp"}, {"x\\name.shp", "d", {}, 0, "d\\name.shp"},
      {"name.shp", {}, "_1", 0, "name_1.shp"},     {"name.shp", {}, {}, 2, "na.shp"},
      {"dir.v/name", {}, "_1", 2, "dir.v/na_1"},   {"x/name.shp", "d", "_1", 2, "d\\na_1.shp"},
  };
  for (const Case& c : cases) {
    LINEoutputOpener opener;
    opener.set_directory(c.directory);
    opener.insert_suffix(c.suffix);
    opener.cut_characters(c.cut);
    // Called for its capture alone: what is printed about a name without an extension is not
    // compared here.
    messages_of([&] { opener.set_file_name(c.name); });
    EXPECT_EQ(opener.file_name(), c.expected) << c.name;
  }
}

TEST(LINEoutputOpener, OpensTheWriterOfTheFormat) {
  ScratchDirectory directory;
  for (const char* name : {"o.shp", "o.kml", "o.wkt", "o.txt"}) {
    LINEoutputOpener opener;
    opener.set_ignore_z(true);
    opener.set_file_name(name);
    std::unique_ptr<LINEwriter> writer = opener.open(false);
    ASSERT_TRUE(writer) << name;
    const std::string format = opener.format();
    // Comparing both sides as truth values also checks that the writer is none of the other three
    // kinds.
    EXPECT_EQ(format == "shp", dynamic_cast<SHPwriter*>(writer.get()) != nullptr);
    EXPECT_EQ(format == "kml", dynamic_cast<KMLwriter*>(writer.get()) != nullptr);
    EXPECT_EQ(format == "wkt", dynamic_cast<WKTwriter*>(writer.get()) != nullptr);
    EXPECT_EQ(format == "txt", dynamic_cast<TXTwriter*>(writer.get()) != nullptr);
    writer->add_vertex(1, 2, 3);
    writer->end_polyline();
    EXPECT_TRUE(writer->close());
  }
  EXPECT_EQ(read_text("o.txt"), "1,2\n#\n");  // The writer leaves out z as the opener says.
  EXPECT_EQ(directory.names(),
            (std::vector<std::string>{"o.dbf", "o.kml", "o.shp", "o.shx", "o.txt", "o.wkt"}));
  // The name sets the format to pef without complaint, yet open returns no writer and prints
  // nothing.
  LINEoutputOpener pef;
  pef.set_file_name("o.pef");
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(pef.open(false)); }), "");
  LINEoutputOpener missing;
  missing.set_file_name("no/such.wkt");
  // Both the writer and the opener report the failure, in this order.
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(missing.open(false)); }),
            "ERROR: cannot open WKT file 'no/such.wkt'\nERROR: cannot open WKTwriter\n");
}

// What the opener passes on to the writers it opens: the shape type and the "z" attribute of a
// shapefile, the altitude mode and the z offset of KML.
TEST(LINEoutputOpener, PassesItsSettingsToTheWriter) {
  ScratchDirectory directory;
  // ASSERT_TRUE leaves only this lambda, not the test, so the reads that follow still run after a
  // failure. The heights 1, 5 and 3 give a range whose middle is 3.
  const auto write_triangle = [](LINEoutputOpener& opener, const char* name) {
    opener.set_file_name(name);
    std::unique_ptr<LINEwriter> writer = opener.open(false);
    ASSERT_TRUE(writer) << name;
    writer->add_vertex(0, 0, 1);
    writer->add_vertex(1, 0, 5);
    writer->add_vertex(0, 1, 3);
    writer->end_polyline();
    EXPECT_TRUE(writer->close());
  };

  const struct {
    bool polygon, z_attribute;
    int32_t type;
    uint16_t table_header_bytes;  // One field descriptor more with the attribute.
  } kShapefiles[] = {{false, false, 13, 33}, {true, false, 15, 33}, {false, true, 13, 65}};
  for (const auto& c : kShapefiles) {
    LINEoutputOpener opener;
    opener.set_shp_polygon(c.polygon);
    opener.set_shp_z_attribute(c.z_attribute);
    write_triangle(opener, "o.shp");
    // The type stands at byte 32 of the 100-byte header, after seven big-endian words and the
    // version. The one record repeats it at byte 108, behind its own 8-byte header.
    EXPECT_EQ(read_file("o.shp").get<int32_t>(32), c.type);
    EXPECT_EQ(read_file("o.shp").get<int32_t>(108), c.type);  // The type of the one record.
    EXPECT_EQ(read_file("o.shx").get<int32_t>(32), c.type);
    const Bytes table = read_file("o.dbf");
    // The header length at byte 8 is 32 + 1 = 33 without a field, and 32 + 32 + 1 = 65 with one.
    // The descriptor therefore begins at byte 32 with the field's name, and the first record at
    // byte 65 with its blank mark.
    EXPECT_EQ(table.get<uint16_t>(8), c.table_header_bytes);
    if (c.z_attribute) {
      EXPECT_EQ(table[32], 'z');
      // The middle of the z range, 1 to 5.
      EXPECT_EQ(std::string(table.begin() + 65, table.end()),
                " " + format_text("%20s", "3") + "\x1A");
    }
  }

  // Clamped lines carry no altitude mode. Otherwise the mode is absolute and the offset is added
  // to each height: 1 becomes 1.50 and 5 becomes 5.50.
  const struct {
    bool clamp;
    float z_offset;
    const char* line_string;
  } kPlacemarks[] = {
      {true, 0,
       "    <LineString>\n     <coordinates>\n0.00000000,0.00000000,1.00\n"
       "1.00000000,0.00000000,5.00\n"},
      {false, 0.5F,
       "    <LineString>\n    <altitudeMode>absolute</altitudeMode>\n     <coordinates>\n"
       "0.00000000,0.00000000,1.50\n1.00000000,0.00000000,5.50\n"},
  };
  for (const auto& c : kPlacemarks) {
    LINEoutputOpener opener;
    opener.set_kml_clamp_to_ground(c.clamp);
    opener.set_kml_z_offset(c.z_offset);
    write_triangle(opener, "o.kml");
    EXPECT_THAT(read_text("o.kml"), testing::HasSubstr(c.line_string)) << c.clamp;
  }
}

// The three text formats leave no file behind. A shapefile consists of several files, and it goes
// to the disk in spite of the request.
TEST(LINEoutputOpener, WritesTextToTheStandardOutputOnRequest) {
  ScratchDirectory directory;
  for (const char* name : {"s.kml", "s.txt", "s.wkt", "s.shp"}) {
    LINEoutputOpener opener;
    opener.set_use_stdout(true);
    opener.set_file_name(name);
    std::unique_ptr<LINEwriter> writer = opener.open(false);
    ASSERT_TRUE(writer);
    writer->close();
  }
  EXPECT_EQ(directory.names(), (std::vector<std::string>{"s.dbf", "s.shp", "s.shx"}));
}

TEST(LINEoutputOpener, NeedsAProjectionForAPrjFile) {
  ScratchDirectory directory;
  LINEoutputOpener opener;
  opener.set_file_name("o.shp");
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(opener.write_prj()); }),
            "ERROR: cannot produce prj file without geoprojectionconverter\n");
  // A converter without a projection fails too, but silently, and leaves no empty .prj file.
  geoprojectionconverter none;
  opener.set_projection(&none);
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(opener.write_prj()); }), "");
  EXPECT_TRUE(directory.names().empty());
}

}  // namespace
}  // namespace quorvel
