/*
 * Checks the POINT14 codec alone, in both directions, on one set of format 6 records that is
 * stored once as a single chunk and once in chunks of varying size.
 */
#include <gtest/gtest.h>

#include "layered_chunks.h"
#include "lib/model/point/layers.h"

namespace quorvel {
namespace {

const std::vector<LASitem> kFormat6 = {{LASitem::POINT14, 30, 3}};

TEST(Point14Codec, ReferenceFilesDecodeToTheirRecords) {
  const ReferenceFile las("laz/format6.las");
  for (const char* name : {"laz/format6_v3.laz", "laz/format6_v3_varying.laz"}) {
    SCOPED_TRACE(name);
    const ReferenceFile laz(name);
    const Bytes records = decode_layered_chunks(laz.chunks(), kFormat6, laz.count, LAYER_ALL);
    EXPECT_TRUE(std::ranges::equal(records, las.records()));
  }
}

TEST(Point14Codec, ReferenceFilesAreWrittenByteForByte) {
  const ReferenceFile las("laz/format6.las");
  const std::vector<size_t> one_chunk = {2000};
  // The sizes add up to the same 2000 points. The chunks of 1 and 2 points test a codec that has
  // hardly begun when its chunk ends.
  const std::vector<size_t> varying = {1847, 1, 2, 25, 25, 25, 25, 25, 25};
  EXPECT_TRUE(std::ranges::equal(encode_layered_chunks(las.records(), kFormat6, one_chunk),
                                 ReferenceFile("laz/format6_v3.laz").chunks()));
  EXPECT_TRUE(std::ranges::equal(encode_layered_chunks(las.records(), kFormat6, varying),
                                 ReferenceFile("laz/format6_v3_varying.laz").chunks()));
}

}  // namespace
}  // namespace quorvel
