/*
 * Checks the layered codecs on point formats 7 and 10, in item versions 3 and 4, against pairs of
 * a plain and a compressed reference file. Decoding the compressed chunks must give the plain
 * records, and encoding those records with the listed chunk sizes must give the same compressed
 * bytes, so a codec change that still reads back but alters the output fails here.
 */
#include <gtest/gtest.h>

#include "layered_chunks.h"
#include "lib/model/point/layers.h"

namespace quorvel {
namespace {

std::vector<LASitem> format7(uint16_t version) {
  return {{LASitem::POINT14, 30, version}, {LASitem::RGB14, 6, version}};
}
std::vector<LASitem> format10_extra18(uint16_t version) {
  return {{LASitem::POINT14, 30, version},
          {LASitem::RGBNIR14, 8, version},
          {LASitem::WAVEPACKET14, 29, version},
          {LASitem::BYTE14, 18, version}};
}

struct Reference {
  const char* las;
  const char* laz;
  std::vector<LASitem> items;
  // Points in each chunk, in file order. They have to add up to the file's points: 175 + 175 + 50
  // = 400, and 447 + 1 + 2 + 6 * 25 = 600.
  std::vector<size_t> chunk_sizes;
};

const std::vector<Reference>& references() {
  // Built on the first call and then shared by both tests.
  static const std::vector<Reference> all = {
      {"laz/format7.las", "laz/format7_v3.laz", format7(3), {175, 175, 50}},
      {"laz/format7.las", "laz/format7_v4.laz", format7(4), {175, 175, 50}},
      {"laz/format10_extra18.las", "laz/format10_extra18_v3_varying.laz", format10_extra18(3),
       {447, 1, 2, 25, 25, 25, 25, 25, 25}},
      {"laz/format10_extra18.las", "laz/format10_extra18_v4.laz", format10_extra18(4), {600}},
  };
  return all;
}

TEST(LayeredItemCodecs, ReferenceFilesDecodeToTheirRecords) {
  for (const Reference& reference : references()) {
    SCOPED_TRACE(reference.laz);
    const ReferenceFile las(reference.las);
    const ReferenceFile laz(reference.laz);
    const Bytes records = decode_layered_chunks(laz.chunks(), reference.items, laz.count, LAYER_ALL);
    EXPECT_TRUE(std::ranges::equal(records, las.records()));
  }
}

TEST(LayeredItemCodecs, ReferenceFilesAreWrittenByteForByte) {
  for (const Reference& reference : references()) {
    SCOPED_TRACE(reference.laz);
    const ReferenceFile las(reference.las);
    EXPECT_TRUE(std::ranges::equal(
        encode_layered_chunks(las.records(), reference.items, reference.chunk_sizes),
        ReferenceFile(reference.laz).chunks()));
  }
}

}  // namespace
}  // namespace quorvel
