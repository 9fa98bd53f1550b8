#include "geometry/outline/line_output_opener.h"

#include <gtest/gtest.h>

#include "geometry/outline/kml_writer.h"
#include "geometry/outline/shp_writer.h"
#include "geometry/outline/txt_writer.h"
#include "geometry/outline/wkt_writer.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

const char* const kMustEnd = "       *.shp *.kml *.wkt *.txt *.pef\n";

TEST(LINEoutputOpener, TakesTheFormatFromTheExtension) {
  struct Case {
    const char* name;
    const char* format;
    std::string messages;
  };
  const std::vector<Case> cases = {
      {"a.KML", "kml", ""},
      {"a.wkt", "wkt", ""},
      {"a.TXT", "txt", ""},
      {"a.pef", "pef", ""},
      {"x.shp", "shp", ""},
      {"a.Kml", "shp",
       std::string("ERROR: unknown file format. file name 'a.Kml' must end in\n") + kMustEnd},
      {".shp", "shp",
       std::string("ERROR: bad file name. file name '.shp' must end in\n") + kMustEnd},
  };
  for (const Case& c : cases) {
    LINEoutputOpener opener;
    EXPECT_EQ(messages_of([&] { opener.set_file_name(c.name); }), c.messages) << c.name;
    EXPECT_EQ(opener.format(), c.format) << c.name;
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
  LINEoutputOpener pef;
  pef.set_file_name("o.pef");
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(pef.open(false)); }), "");
  LINEoutputOpener missing;
  missing.set_file_name("no/such.wkt");
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(missing.open(false)); }),
            "ERROR: cannot open WKT file 'no/such.wkt'\nERROR: cannot open WKTwriter\n");
}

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
  geoprojectionconverter none;
  opener.set_projection(&none);
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(opener.write_prj()); }), "");
  EXPECT_TRUE(directory.names().empty());
}

}  // namespace
}  // namespace quorvel
