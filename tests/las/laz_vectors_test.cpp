/*
 * Compares LAZ reference files with the points they were made from, in both directions. Points
 * come from an uncompressed file or from a formula and are held as raw records. One test decodes
 * the compressed files and compares record by record; the other compresses the raw records with
 * the options listed for a file and expects the same bytes from the first chunk on. A row in the
 * table serves both tests unless it is marked as not written.
 */
#include <gtest/gtest.h>

#include "las/las_reader.h"
#include "las/las_writer.h"
#include "point/raw_items.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

// Compressed twins of the LAS reference files, made without this library.
struct Vector {
  const char* las;  // Without extension; empty for the generated long files.
  const char* laz;
  // The settings with which the writer has to reproduce the file; the reading test does not use
  // them.
  LASwriteOptions options;
  // False where the writer does not make such files: version 4, or chunks of varying size.
  bool written = true;
};

// The layered rows ask for version 2 as well, although their files are named v3 and v4.
constexpr LASwriteOptions written_as(uint16_t version, uint32_t chunk_size,
                                     Compressor compressor = Compressor::kPointwiseChunked) {
  return {.compressor = compressor, .requested_version = version, .chunk_size = chunk_size};
}

// The chunk sizes decide how a file ends: 600 points in chunks of 599 leave a last chunk of a
// single point, and the 60000 generated points in chunks of 50000 leave one of 10000. A size of 0
// stands for chunks of varying size.
const std::vector<Vector> kVectors{
    {"format0", "format0_v1", written_as(1, 50000)},
    {"format0", "format0_v2", written_as(2, 50000)},
    {"format1", "format1_v1", written_as(1, 50000)},
    {"format1", "format1_v2", written_as(2, 50000)},
    {"format1", "format1_v2_unchunked", written_as(2, 50000, Compressor::kPointwise)},
    {"format3", "format3_v1", written_as(1, 250)},
    {"format3", "format3_v2", written_as(2, 599)},
    {"format5_extra3", "format5_extra3_v1", written_as(1, 50000)},
    {"format5_extra3", "format5_extra3_v2", written_as(2, 250)},
    {"", "long_format1_v2", written_as(2, 50000)},
    {"format6", "format6_v3", written_as(2, 50000, Compressor::kLayeredChunked)},
    {"format6", "format6_v3_varying", written_as(2, 0, Compressor::kLayeredChunked), false},
    {"format7", "format7_v3", written_as(2, 175, Compressor::kLayeredChunked)},
    {"format7", "format7_v4", written_as(2, 175, Compressor::kLayeredChunked), false},
    {"format10_extra18", "format10_extra18_v3_varying",
     written_as(2, 0, Compressor::kLayeredChunked), false},
    {"format10_extra18", "format10_extra18_v4", written_as(2, 50000, Compressor::kLayeredChunked),
     false},
};

// The raw records of every point, as a LAS file without compression holds them.
struct Points {
  LASheader header;
  std::vector<Bytes> records;
};

Points read_points(const std::string& name) {
  Points points;
  LASreaderLAS reader;
  EXPECT_TRUE(reader.open_file(name)) << name;
  std::vector<LASitem> items = reader.point.items;
  // Version 0 marks an item as uncompressed. It is set in a copy, so the items the reader decodes
  // with stay as they are.
  for (LASitem& item : items) item.version = 0;
  while (reader.read_point()) {
    Bytes& record = points.records.emplace_back(record_size(items));
    pack_record(items, reader.point, record.data());
  }
  EXPECT_FALSE(reader.failed()) << name;
  points.header = reader.header;
  return points;
}

// The long files: point i of 60000 follows a rule.
Points long_points(uint8_t point_type) {
  Points points;
  points.header = header_for(point_type);
  LASpointRecord point;
  EXPECT_TRUE(points.header.init_point(point));
  // The counter has 64 bits because i * i reaches about 3.6 billion, more than an int32_t holds.
  // As an example, point 1300 has X 2500, Y 75, Z 1004 and is return 2 of 3.
  for (int64_t i = 0; i < 60000; ++i) {
    point.zero();
    point.X = static_cast<int32_t>(25 * (i % 400));
    point.Y = static_cast<int32_t>(25 * (i / 400));
    point.Z = static_cast<int32_t>(1000 + (i * i) % 7);
    point.intensity = static_cast<uint16_t>(100 + (i / 70) % 2);
    const auto returns = static_cast<uint8_t>(1 + (i / 600) % 3);
    point.number_of_returns = returns & 7;
    point.return_number = static_cast<uint8_t>(1 + i % returns) & 7;
    // The value runs from 0 to 35, but the class has 5 bits. Point 99 gets 33, which is stored as
    // class 1 with the synthetic flag set.
    const auto classification = static_cast<uint8_t>((i / 3) % 36);
    point.classification = classification & 31;
    point.synthetic_flag = (classification >> 5) & 1;
    point.user_data = static_cast<uint8_t>((i / 5) % 10);
    point.point_source_ID = 7;
    // Steps of 1/1024 are exact in a double at this size, so the times can be compared bit by bit.
    point.gps_time = 300000000.0 + static_cast<double>(i) / 1024.0;
    Bytes& record = points.records.emplace_back(point.total_point_size);
    pack_record(point.items, point, record.data());
  }
  // No reader has filled this header, so the count is set by hand.
  points.header.number_of_point_records = 60000;
  return points;
}

Points original_points(const Vector& vector) {
  // The generated points stand in for the missing LAS file and have point type 1, that of the long
  // file.
  if (*vector.las == 0) return long_points(1);
  return read_points(test_data(format_text("las/%s.las", vector.las)));
}

// The point data from the first chunk on, which does not depend on the header.
Bytes chunks_of(const Bytes& file, uint32_t offset_to_point_data, const LASwriteOptions& options) {
  // Chunked files begin their point data with the 8-byte position of the chunk table, which
  // depends on the length of the header. Files without chunks have no such field, and nothing is
  // skipped.
  const ptrdiff_t table_pointer = options.compressor == Compressor::kPointwise ? 0 : 8;
  return Bytes(file.begin() + offset_to_point_data + table_pointer, file.end());
}

uint32_t offset_to_point_data(const Bytes& file) { return file.get<uint32_t>(96); }

TEST(LazVectors, ReaderGivesThePointsOfTheUncompressedFile) {
  for (const Vector& vector : kVectors) {
    SCOPED_TRACE(vector.laz);
    const Points original = original_points(vector);
    const Points decoded = read_points(test_data(format_text("laz/%s.laz", vector.laz)));
    // The sizes are compared first, since the loop uses one index for both lists.
    ASSERT_EQ(decoded.records.size(), original.records.size());
    for (size_t i = 0; i < original.records.size(); ++i) {
      ASSERT_EQ(decoded.records[i], original.records[i]) << "point " << i;
    }
  }
}

TEST(LazVectors, WriterGivesTheirPointDataByteForByte) {
  for (const Vector& vector : kVectors) {
    if (!vector.written) continue;
    SCOPED_TRACE(vector.laz);
    const Points original = original_points(vector);
    LASpointRecord point;
    ASSERT_TRUE(original.header.init_point(point));
    MemoryByteStreamOut out;
    {
      LASwriterLAS writer;
      ASSERT_TRUE(writer.open(out, original.header, vector.options));
      for (const Bytes& record : original.records) {
        // One point is filled again for each record; its items come from init_point and describe
        // the raw layout.
        unpack_record(point.items, record.data(), point);
        writer.write_point(point);
      }
      // The header need not be brought up to date, as the comparison begins after it.
      ASSERT_TRUE(writer.close(false));
    }
    const Bytes written(out.data().begin(), out.data().end());
    const Bytes expected = read_file(test_data(format_text("laz/%s.laz", vector.laz)));
    // Both files are cut at their own offset, because their headers and records may differ in
    // length.
    EXPECT_TRUE(chunks_of(written, offset_to_point_data(written), vector.options) ==
                chunks_of(expected, offset_to_point_data(expected), vector.options));
  }
}

}  // namespace
}  // namespace quorvel
