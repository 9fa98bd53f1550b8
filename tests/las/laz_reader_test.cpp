#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "las/chunk_table.h"
#include "las/las_reader.h"
#include "platform/text.h"
#include "point/raw_items.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"
#include "support/random.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// A reference file of 600 points in chunks of 250, 250 and 100, and its uncompressed twin.
constexpr const char* kThreeChunks = "laz/format3_v1.laz";
constexpr const char* kUncompressed = "las/format3.las";
constexpr size_t kThreeChunksPoints = 600;

Bytes record_of(const LASpointRecord& point) {
  Bytes record(point.total_point_size);
  std::vector<LASitem> items = point.items;
  pack_record(items, point, record.data());
  return record;
}

struct Outcome {
  bool opened = false;
  std::vector<Bytes> records;
  bool failed = false;
  std::string messages;
};

Outcome read_file_bytes(const Bytes& file) {
  const ScratchDirectory scratch;
  write_file("in.laz", file);
  Outcome outcome;
  outcome.messages = messages_of([&] {
    LASreaderLAS reader;
    outcome.opened = reader.open_file("in.laz");
    if (!outcome.opened) return;
    while (reader.read_point()) outcome.records.push_back(record_of(reader.point));
    outcome.failed = reader.failed();
  });
  return outcome;
}

const std::vector<Bytes>& reference_records() {
  static const std::vector<Bytes> records =
      read_file_bytes(read_file(test_data(kUncompressed))).records;
  return records;
}

// Where the chunk table of a file is.
int64_t table_position(const Bytes& file) { return file.get<int64_t>(file.get<uint32_t>(96)); }

TEST(LazReader, SeeksToEveryChunkAndInsideIt) {
  ASSERT_EQ(reference_records().size(), kThreeChunksPoints);
  LASreaderLAS reader;
  ASSERT_TRUE(reader.open_file(test_data(kThreeChunks)));
  // Forward and backward, inside a chunk and across chunks, the ends included.
  for (const int64_t target : {251, 1, 599, 0, 500, 249, 250, 252, 100, 598, 0}) {
    ASSERT_TRUE(reader.seek(target)) << target;
    ASSERT_TRUE(reader.read_point()) << target;
    EXPECT_EQ(record_of(reader.point), reference_records()[static_cast<size_t>(target)]) << target;
  }
  EXPECT_FALSE(reader.seek(600));
}

TEST(LazReader, ReadsWithoutTheTableWhenItCannotOrNeedNot) {
  const Bytes file = read_file(test_data(kThreeChunks));
  const uint32_t points_start = file.get<uint32_t>(96);
  // A writer that never finished left the position pointing at itself.
  const Outcome unfinished = read_file_bytes(Bytes(file).set<int64_t>(points_start, points_start));
  EXPECT_EQ(unfinished.records, reference_records());
  EXPECT_EQ(unfinished.messages, "");

  // A writer that could not seek back put the position after the table.
  Bytes at_end = Bytes(file).set<int64_t>(points_start, -1);
  at_end.put<int64_t>(table_position(file));
  const Outcome from_end = read_file_bytes(at_end);
  EXPECT_EQ(from_end.records, reference_records());
  EXPECT_EQ(from_end.messages, "");

  // A stream that cannot seek reads the chunks one after the other.
  File::Pipe pipe = File::create_pipe().value();
  const std::vector<Bytes>& expected = reference_records();
  std::string messages = messages_of([&] {
    LASreaderLAS reader;
    ASSERT_TRUE(pipe.write_end.write(file));
    pipe.write_end = File::standard_output();  // Closes the writing end.
    ASSERT_TRUE(reader.open(std::make_unique<FileByteStreamIn>(std::move(pipe.read_end), 100), {}));
    std::vector<Bytes> records;
    while (reader.read_point()) records.push_back(record_of(reader.point));
    EXPECT_EQ(records, expected);
    EXPECT_FALSE(reader.seek(3));
  });
  EXPECT_EQ(messages, "");
}

TEST(LazReader, DataEndingInTheTablePositionEndsThePointsWithTheEndOfFileError) {
  const Bytes file = read_file(test_data(kThreeChunks));
  const auto points_start = static_cast<ptrdiff_t>(file.get<uint32_t>(96));
  const Outcome outcome = read_file_bytes(Bytes(file.begin(), file.begin() + points_start + 4));
  EXPECT_TRUE(outcome.opened);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.messages, "ERROR: 'end-of-file' after 0 of 600 points\n");
}

TEST(LazReader, GoesOnAfterADamagedTable) {
  const Bytes file = read_file(test_data(kThreeChunks));
  const auto table = static_cast<size_t>(table_position(file));
  const Outcome wrong_version = read_file_bytes(Bytes(file).set<uint32_t>(table, 1));
  EXPECT_EQ(wrong_version.records, reference_records());
  EXPECT_FALSE(wrong_version.failed);
  EXPECT_EQ(wrong_version.messages, "WARNING: 'corrupt chunk table'\n");

  // Far more chunks than the data can hold.
  const Outcome too_many = read_file_bytes(Bytes(file).set<uint32_t>(table + 4, 4000000000U));
  EXPECT_EQ(too_many.records, reference_records());
  EXPECT_EQ(too_many.messages, "WARNING: 'corrupt chunk table'\n");

  // A table without its code.
  const Outcome cut_table =
      read_file_bytes(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(table) + 9));
  EXPECT_EQ(cut_table.records, reference_records());
  EXPECT_EQ(cut_table.messages, "WARNING: 'corrupt chunk table'\n");
}

TEST(LazReader, SkipsACorruptChunk) {
  Bytes file = read_file(test_data(kThreeChunks));
  const int64_t first_chunk = file.get<uint32_t>(96) + 8;
  MemoryByteStreamIn stream(file);
  const ChunkTable table = read_chunk_table(stream, table_position(file), first_chunk, false, 34);
  ASSERT_EQ(table.starts.size(), 4U);
  // The code bytes of the second chunk, after its raw point, as no encoder writes them.
  const auto code_start = static_cast<size_t>(table.starts[1]) + 34;
  for (size_t i = 0; i < 4; ++i) file.set<uint8_t>(code_start + i, 0xFF);

  const Outcome outcome = read_file_bytes(file);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.messages,
            "ERROR: 'chunk with index 1 of 4 is corrupt' after 250 of 600 points\n");
  ASSERT_EQ(outcome.records.size(), 250U);

  // The next read goes on with the chunk after it.
  const ScratchDirectory scratch;
  write_file("in.laz", file);
  const Bytes& after_the_damage = reference_records()[500];
  const std::string messages = messages_of([&] {
    LASreaderLAS reader;
    ASSERT_TRUE(reader.open_file("in.laz"));
    for (int i = 0; i <= 250; ++i) reader.read_point();
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(record_of(reader.point), after_the_damage);
  });
  EXPECT_THAT(messages, HasSubstr("chunk with index 1 of 4 is corrupt"));
}

TEST(LazReader, ChunkEndingElsewhereThanTheTableSaysIsCorrupt) {
  const Bytes file = read_file(test_data(kThreeChunks));
  const int64_t table = table_position(file);
  MemoryByteStreamIn stream(file);
  const ChunkTable chunks = read_chunk_table(stream, table, file.get<uint32_t>(96) + 8, false, 34);
  ASSERT_EQ(chunks.starts.size(), 4U);
  // The second chunk begins a byte later than it does, and is as much shorter.
  std::vector<uint32_t> lengths;
  for (size_t i = 1; i < chunks.starts.size(); ++i) {
    lengths.push_back(static_cast<uint32_t>(chunks.starts[i] - chunks.starts[i - 1]));
  }
  ++lengths[0];
  --lengths[1];
  MemoryByteStreamOut new_table;
  ASSERT_TRUE(write_chunk_table(new_table, {}, lengths));
  Bytes damaged(file.begin(), file.begin() + table);
  damaged.insert(damaged.end(), new_table.data().begin(), new_table.data().end());

  const Outcome outcome = read_file_bytes(damaged);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.messages,
            "ERROR: 'chunk with index 0 of 4 is corrupt' after 250 of 600 points\n");
  EXPECT_EQ(outcome.records.size(), 250U);
}

// The table tells where each chunk ends, and a point that needs bytes beyond it is corrupt: a
// header that counts more points than the chunks hold gives the true points and then the error,
// whatever follows the table.
TEST(LazReader, HeaderCountingMorePointsThanTheChunksHoldGivesTheTruePointsThenAnError) {
  struct Case {
    const char* name;
    uint32_t more_points;
    size_t bytes_after_table;
    uint8_t byte_after_table;
    const char* message;
  };
  const Case cases[] = {
      {kThreeChunks, 1, 0, 0,
       "ERROR: 'chunk with index 2 of 4 is corrupt' after 600 of 601 points\n"},
      {kThreeChunks, 50, 0, 0,
       "ERROR: 'chunk with index 2 of 4 is corrupt' after 600 of 650 points\n"},
      {kThreeChunks, 150, 100000, 0,
       "ERROR: 'chunk with index 2 of 4 is corrupt' after 600 of 750 points\n"},
      {kThreeChunks, 150, 100000, 0xFF,
       "ERROR: 'chunk with index 2 of 4 is corrupt' after 600 of 750 points\n"},
      {"laz/format1_v2.laz", 50, 0, 0,
       "ERROR: 'chunk with index 0 of 2 is corrupt' after 1200 of 1250 points\n"},
      {"laz/format1_v2.laz", 50, 100000, 0x5A,
       "ERROR: 'chunk with index 0 of 2 is corrupt' after 1200 of 1250 points\n"},
      // Layered chunks end where their layers do.
      {"laz/format6_v3.laz", 50, 100000, 0,
       "ERROR: 'end-of-file during chunk with index 0' after 2000 of 2050 points\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(format_text("%s with %u more points", test.name, test.more_points));
    const Bytes file = read_file(test_data(test.name));
    const std::vector<Bytes> true_points = read_file_bytes(file).records;
    Bytes damaged = file;
    if (const auto legacy_count = file.get<uint32_t>(107); legacy_count != 0) {
      damaged.set<uint32_t>(107, legacy_count + test.more_points);
    } else {
      damaged.set<uint64_t>(247, file.get<uint64_t>(247) + test.more_points);
    }
    damaged.insert(damaged.end(), test.bytes_after_table, test.byte_after_table);
    const Outcome outcome = read_file_bytes(damaged);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.messages, test.message);
    EXPECT_EQ(outcome.records, true_points);
  }
}

TEST(LazReader, TakesTheCompressorRecordOfAnyUser) {
  Bytes file = read_file(test_data(kThreeChunks));
  // The only record of the file begins after the 227 bytes of the header.
  ASSERT_EQ(file.get<uint16_t>(227 + 18), 22204);
  for (size_t i = 0; i < 16; ++i) file.set<char>(227 + 2 + i, "made-up user\0\0\0\0"[i]);
  const Outcome outcome = read_file_bytes(file);
  EXPECT_EQ(outcome.records, reference_records());
  EXPECT_EQ(outcome.messages, "");
}

TEST(LazReader, RefusesWithoutAWordItemsThatNoCodecReads) {
  Bytes file = read_file(test_data(kThreeChunks));
  // The version of the first item, in the payload of the record after the 227 bytes of the header.
  const size_t first_item_version = 227 + 54 + 34 + 4;
  ASSERT_EQ(file.get<uint16_t>(first_item_version), 1);
  const Outcome outcome = read_file_bytes(file.set<uint16_t>(first_item_version, 0));
  EXPECT_FALSE(outcome.opened);
  EXPECT_EQ(outcome.messages, "");
}

// Every cut and many damaged bytes end the points cleanly, with a word when points are missing.
TEST(LazReader, EndsCleanlyOnCutOrDamagedFiles) {
  for (const char* name :
       {"laz/format3_v1.laz", "laz/format5_extra3_v2.laz", "laz/format1_v2_unchunked.laz"}) {
    SCOPED_TRACE(name);
    const Bytes file = read_file(test_data(name));
    const size_t announced = read_file_bytes(file).records.size();
    for (size_t size = 0; size < file.size(); size += 1 + size / 40) {
      const Outcome outcome =
          read_file_bytes(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(size)));
      if (outcome.opened && outcome.records.size() < announced) {
        EXPECT_TRUE(outcome.failed) << size;
      }
      if (!outcome.opened || outcome.records.size() < announced) {
        EXPECT_NE(outcome.messages, "") << size;
      }
    }
    Random random(5);
    for (int trial = 0; trial < 100; ++trial) {
      Bytes damaged = file;
      for (int flip = 0; flip < 3; ++flip) {
        damaged[random.below(static_cast<uint32_t>(file.size()))] ^=
            static_cast<uint8_t>(1 + random.below(255));
      }
      const Outcome outcome = read_file_bytes(damaged);
      EXPECT_LE(outcome.records.size(), announced);
    }
  }
}

}  // namespace
}  // namespace quorvel
