/*
 * Checks that reading a reference file and writing its header and points out again gives the same
 * bytes, for several point formats with and without extra bytes.
 */
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

// The reference files were made without this library, from points that are awkward on purpose.
TEST(LasRoundTrip, ReferenceFilesAreRewrittenByteForByte) {
  for (const char* name : {"format0", "format1", "format3", "format5_extra3", "format6", "format7",
                           "format10_extra18"}) {
    SCOPED_TRACE(name);
    const std::string original = test_data(format_text("las/%s.las", name));
    const ScratchDirectory scratch;
    write_file("in.las", read_file(original));
    const Reading reading = read_input("-i in.las");
    ASSERT_TRUE(reading.opened) << reading.messages;
    EXPECT_FALSE(reading.failed);
    EXPECT_EQ(std::ssize(reading.points), reading.header.point_count());

    LASwriterLAS writer;
    ASSERT_TRUE(writer.open_file("out.las", reading.header));
    for (const LASpointRecord& point : reading.points) writer.write_point(point);
    // The output is compared only after close() has succeeded, when the file is finished.
    ASSERT_TRUE(writer.close(false));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full.
    EXPECT_TRUE(read_file("out.las") == read_file(original));
  }
}

}  // namespace
}  // namespace quorvel
