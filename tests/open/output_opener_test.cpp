/*
 * Checks which name and format an opener settles on, and what it writes once opened. A table gives
 * one or more names to a fresh opener and compares the resulting name and format; a second test
 * sets the directory, cut and appendix before giving the name. The last test opens a real writer
 * and one that only counts, compares the sizes that close(true) returns, and then checks the
 * messages of two opens that fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "open/output_opener.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

TEST(OutputOpener, TakesTheFormatFromTheExtensionOrGivesOne) {
  struct Case {
    std::vector<const char*> names;  // Given in turn to one opener; the last one counts.
    const char* name;
    FormatCode format;
  };
  const Case cases[] = {
      {{"points.laz"}, "points.laz", FormatCode::kLAZ},
      {{"points.las  "}, "points.las", FormatCode::kLAS},
      {{"points.xyz"}, "points.xyz", FormatCode::kTXT},
      {{"points.LAZ"}, "points.LAZ", FormatCode::kLAZ},
      {{"points.Laz"}, "points.Laz", FormatCode::kLAZ},
      {{"points.lAs"}, "points.lAs", FormatCode::kLAS},
      {{"points.Bin"}, "points.Bin", FormatCode::kBIN},
      {{"points.qI"}, "points.qI", FormatCode::kQFIT},
      {{"points.Wrl"}, "points.Wrl", FormatCode::kVRML},
      {{"points.TXT"}, "points.TXT", FormatCode::kTXT},
      {{"points.Xyz"}, "points.Xyz", FormatCode::kTXT},
      // Where an extension of three characters or fewer holds a known one, as ever.
      {{"points.Qix"}, "points.Qix", FormatCode::kQFIT},
      {{"points.las.Laz"}, "points.las.Laz", FormatCode::kLAZ},
      {{"samples"}, "samples.las", FormatCode::kNone},
      {{"dir.las/samples"}, "dir.las/samples.las", FormatCode::kNone},
      {{"a.bin", "archive.data"}, "archive.data.bin", FormatCode::kBIN},
      {{"x.laz", "y"}, "y.laz", FormatCode::kLAZ},
  };
  for (const Case& c : cases) {
    LASoutputOpener opener;
    // A format can carry over from one name to the next: a.bin sets kBIN, and archive.data, whose
    // extension names no format, then becomes archive.data.bin.
    for (const char* name : c.names) opener.set_file_name(name);
    EXPECT_EQ(opener.file_name(), c.name);
    // Checked apart from the name because samples gets .las while its format stays kNone.
    EXPECT_EQ(opener.format, c.format) << c.name;
  }
}

TEST(OutputOpener, RewritesTheNameWithDirectoryCutAndAppendix) {
  LASoutputOpener opener;
  opener.directory = "out";
  opener.cut = 2;
  opener.appendix = "_1";
  opener.set_file_name("in/strip01.laz");
  // The cut takes 2 characters off the end of the stem, strip01 to strip, before _1 is added; out/
  // replaces in/.
  EXPECT_EQ(opener.file_name(), "out/strip_1.laz");
  opener.insert_suffix("_b");
  EXPECT_EQ(opener.file_name(), "out/strip_1_b.laz");
}

TEST(OutputOpener, WritesLasOrCountsOrSaysWhatIsMissing) {
  const ScratchDirectory scratch;
  LASheader header;
  header.number_of_point_records = 10;
  LASoutputOpener opener;
  opener.set_file_name("samples");
  const std::unique_ptr<LASwriter> writer = opener.open(header);
  ASSERT_NE(writer, nullptr);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(writer->write_point(LASpointRecord()));
  // A header of 227 bytes and ten records of 20 bytes make 427.
  EXPECT_EQ(writer->close(true), 227 + 10 * 20);
  EXPECT_EQ(read_input("-i samples.las").points.size(), 10U);

  LASoutputOpener counting;
  counting.to_nothing = true;
  const std::unique_ptr<LASwriter> counter = counting.open(header);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(counter->write_point(LASpointRecord()));
  EXPECT_EQ(counter->close(true), 427);
  // The counting writer reported the same 427 bytes but must leave no file.
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"samples.las"});

  EXPECT_EQ(messages_of([] { EXPECT_EQ(LASoutputOpener().open(LASheader()), nullptr); }),
            "ERROR: no laswriter output specified\n");
  LASoutputOpener unwritable;
  unwritable.set_file_name("missing/x.las");
  // Only the end is compared, so other text may come before this message.
  EXPECT_THAT(
      messages_of([&] { EXPECT_EQ(unwritable.open(header), nullptr); }),
      testing::EndsWith("ERROR: cannot open laswriterlas with file name 'missing/x.las'\n"));
}

}  // namespace
}  // namespace quorvel
