/*
 * Checks the layered item codecs for formats 7 and 10 against reference files and against
 * generated records. The table in references() pairs each LAZ file with the LAS file of the same
 * points, its items and its chunk sizes, and drives both the decoding and the encoding tests.
 * Partial decoding is judged by wrong_bytes, which uses a map of record fields to layers to work
 * out what each byte should be under a mask. The last test does the same with records from
 * varied_records, so it needs no file.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "layered_chunks.h"
#include "platform/text.h"
#include "point/layers.h"
#include "point/raw_items.h"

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
  std::vector<size_t> chunk_sizes;
};

// The layer test picks entries 2 and 3 by index, so the two format 10 files must stay there. The
// chunk sizes have to add up to the points of the LAS file, 400 for format 7 and 600 for format
// 10, or the encoder would not reproduce the file.
const std::vector<Reference>& references() {
  static const std::vector<Reference> all = {
      {"las/format7.las", "laz/format7_v3.laz", format7(3), {175, 175, 50}},
      {"las/format7.las", "laz/format7_v4.laz", format7(4), {175, 175, 50}},
      {"las/format10_extra18.las",
       "laz/format10_extra18_v3_varying.laz",
       format10_extra18(3),
       {447, 1, 2, 25, 25, 25, 25, 25, 25}},
      {"las/format10_extra18.las", "laz/format10_extra18_v4.laz", format10_extra18(4), {600}},
  };
  return all;
}

TEST(LayeredItemCodecs, ReferenceFilesDecodeToTheirRecords) {
  for (const Reference& reference : references()) {
    SCOPED_TRACE(reference.laz);
    const ReferenceFile las(reference.las);
    const ReferenceFile laz(reference.laz);
    const Bytes records =
        decode_layered_chunks(laz.chunks(), reference.items, laz.count, LAYER_ALL);
    EXPECT_TRUE(std::ranges::equal(records, las.records()));
  }
}

TEST(LayeredItemCodecs, ReferenceFilesAreWrittenByteForByte) {
  for (const Reference& reference : references()) {
    SCOPED_TRACE(reference.laz);
    const ReferenceFile las(reference.las);
    // The temporary ReferenceFile lives until the whole comparison has been evaluated, so the span
    // into its bytes stays valid.
    EXPECT_TRUE(std::ranges::equal(
        encode_layered_chunks(las.records(), reference.items, reference.chunk_sizes),
        ReferenceFile(reference.laz).chunks()));
  }
}

// Where each field of a record of format 10 with 18 extra bytes lies, and the layer that holds it
// (0: always decoded).
struct Field {
  uint32_t layer;
  size_t offset;
  size_t size;
  // The bits of each byte that belong to the field. Byte 15 is shared by two fields, whose masks
  // 0x30 and 0xCF together cover it once.
  uint8_t bits = 0xFF;
};

// The fields cover every bit of the 85 bytes exactly once; a gap would go unchecked and an overlap
// would be counted twice.
std::vector<Field> format10_extra18_fields() {
  std::vector<Field> fields = {
      {0, 0, 8},  // X and Y.
      {LAYER_Z, 8, 4},
      {LAYER_INTENSITY, 12, 2},
      {0, 14, 1},        // The returns.
      {0, 15, 1, 0x30},  // The scanner channel.
      {LAYER_FLAGS, 15, 1, 0xCF},
      {LAYER_CLASSIFICATION, 16, 1},
      {LAYER_USER_DATA, 17, 1},
      {LAYER_SCAN_ANGLE, 18, 2},
      {LAYER_POINT_SOURCE, 20, 2},
      {LAYER_GPS_TIME, 22, 8},
      {LAYER_RGB, 30, 6},
      {LAYER_NIR, 36, 2},
      {LAYER_WAVEPACKET, 38, 29},
      {0, 83, 2},  // Extra bytes from the seventeenth on.
  };
  // Sixteen layers hold one extra byte each, from byte 67 for the first to byte 82 for the last,
  // which leaves bytes 83 and 84 to the entry above.
  for (size_t i = 0; i < 16; ++i) fields.push_back({LAYER_EXTRA_BYTE0 << i, 67 + i, 1});
  return fields;
}

constexpr std::array kMasks = {
    0U,
    LAYER_Z,
    LAYER_Z | LAYER_POINT_SOURCE,
    LAYER_RGB,
    LAYER_NIR,
    LAYER_WAVEPACKET,
    LAYER_EXTRA_BYTE0,
    LAYER_EXTRA_BYTES,
    LAYER_CLASSIFICATION | LAYER_FLAGS | LAYER_GPS_TIME,
    LAYER_INTENSITY | LAYER_SCAN_ANGLE | LAYER_USER_DATA,
    LAYER_ALL & ~LAYER_Z,
};

// The number of field bytes of decoded records of format 10 with 18 extra bytes that are not
// what they should be: a field that is not decoded keeps its value of the chunk's first point.
size_t wrong_bytes(std::span<const uint8_t> decoded, std::span<const uint8_t> records,
                   const std::vector<size_t>& chunk_sizes, uint32_t mask) {
  static const std::vector<Field> fields = format10_extra18_fields();
  constexpr size_t kSize = 85;
  std::vector<size_t> firsts;  // The first point of each point's chunk.
  // The number of entries so far is the index of the next chunk's first point: chunks of 1, 2 and
  // 600 points give 0, then 1 twice, then 3 for the rest.
  for (const size_t chunk_size : chunk_sizes)
    firsts.insert(firsts.end(), chunk_size, firsts.size());
  size_t wrong = 0;
  for (size_t point = 0; point < firsts.size(); ++point) {
    for (const Field& field : fields) {
      const bool is_decoded = field.layer == 0 || (mask & field.layer) != 0;
      // With those chunks and only LAYER_Z asked for, point 5 must have the Z of record 5 but the
      // intensity of record 3.
      const uint8_t* expected = records.data() + (is_decoded ? point : firsts[point]) * kSize;
      for (size_t i = field.offset; i < field.offset + field.size; ++i) {
        // The exclusive or leaves the bits that differ: 0x5A against 0x4A in byte 15 gives 0x10,
        // an error of the scanner channel but not of the flags.
        if (((decoded[point * kSize + i] ^ expected[i]) & field.bits) != 0) ++wrong;
      }
    }
  }
  return wrong;
}

// Whichever channel the point has, and whatever the caller did to the record of the point before.
TEST(LayeredItemCodecs, LayersNotAskedForKeepTheFirstPointOfTheChunk) {
  const ReferenceFile las("las/format10_extra18.las");
  for (const Reference& reference : {references()[2], references()[3]}) {
    const ReferenceFile laz(reference.laz);
    for (const uint32_t mask : kMasks) {
      SCOPED_TRACE(format_text("%s with mask %#x", reference.laz, mask));
      const Bytes decoded = decode_layered_chunks(laz.chunks(), reference.items, laz.count, mask);
      // wrong_bytes indexes the decoded records by the chunk sizes, so a result of another length
      // has to end the test first.
      ASSERT_EQ(decoded.size(), las.records().size());
      EXPECT_EQ(wrong_bytes(decoded, las.records(), reference.chunk_sizes, mask), 0U);
    }
  }
}

// Records of format 10 with 18 extra bytes in which every field varies, the scanner channel and the
// time now and then.
Bytes varied_records(size_t count) {
  std::mt19937 random(11);
  // A plain remainder gives the same records with every standard library, which the standard
  // distributions do not promise.
  const auto draw = [&](uint32_t below) { return static_cast<uint32_t>(random() % below); };
  Bytes records;
  Point14Item point{};
  double time = 1000;
  for (size_t i = 0; i < count; ++i) {
    point.X += static_cast<int32_t>(draw(2001)) - 1000;
    point.Y += static_cast<int32_t>(draw(2001)) - 1000;
    point.Z = static_cast<int32_t>(random());
    point.intensity = static_cast<uint16_t>(random());
    point.return_number = draw(16) & 15;
    point.number_of_returns = draw(16) & 15;
    point.classification_flags = draw(16) & 15;
    // One point in eight draws a channel, and a quarter of those draws repeat the current one, so
    // runs on one channel are broken only now and then.
    if (draw(8) == 0) point.scanner_channel = draw(4) & 3;
    point.scan_direction_flag = draw(2) & 1;
    point.edge_of_flight_line = draw(2) & 1;
    point.classification = static_cast<uint8_t>(random());
    point.user_data = static_cast<uint8_t>(random());
    point.scan_angle = static_cast<int16_t>(random());
    point.point_source_ID = static_cast<uint16_t>(draw(3));
    // A quarter of the points keep the time. Of the others, one in ten may jump by up to 99
    // million and the rest move by at most 0.049.
    if (draw(4) != 0) time += draw(10) == 0 ? 1e6 * draw(100) : 0.001 * draw(50);
    point.gps_time = time;
    records.append(bytes_of(point));
    for (size_t byte = 0; byte < 8 + 29 + 18; ++byte)
      records.push_back(static_cast<uint8_t>(random()));
  }
  return records;
}

TEST(LayeredItemCodecs, PointsWhoseFieldsAllVaryComeBack) {
  const Bytes records = varied_records(700);
  for (const uint16_t version : {uint16_t{3}, uint16_t{4}}) {
    SCOPED_TRACE(version);
    const std::vector<LASitem> items = format10_extra18(version);
    // A chunk of one point has nothing but its raw record to restore, and one of two has a single
    // coded point.
    const std::vector<size_t> chunk_sizes = {1, 2, 600, 97};
    const Bytes chunks = encode_layered_chunks(records, items, chunk_sizes);
    EXPECT_EQ(decode_layered_chunks(chunks, items, 700, LAYER_ALL), records);
    for (const uint32_t mask : kMasks) {
      const Bytes decoded = decode_layered_chunks(chunks, items, 700, mask);
      EXPECT_EQ(wrong_bytes(decoded, records, chunk_sizes, mask), 0U) << mask;
    }
  }
}

}  // namespace
}  // namespace quorvel
