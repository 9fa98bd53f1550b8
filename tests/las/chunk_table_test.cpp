/*
 * Checks that a chunk table written behind its chunks is read back as chunk starts and running
 * point totals, and how much of it survives damage. The helper lays out eight leading bytes, the
 * zero-filled chunks and the table, and reports where the table begins, which the reading call
 * needs.
 */
#include <gtest/gtest.h>

#include "las/chunk_table.h"
#include "support/files.h"

namespace quorvel {
namespace {

constexpr int64_t kFirstChunk = 8;
constexpr uint32_t kPointSize = 20;

// Chunks of these byte lengths, then their table.
Bytes chunks_and_table(const std::vector<uint32_t>& point_counts,
                       const std::vector<uint32_t>& byte_counts, int64_t& table_position) {
  MemoryByteStreamOut out;
  Bytes chunks(static_cast<size_t>(kFirstChunk));
  for (const uint32_t bytes : byte_counts) chunks.resize(chunks.size() + bytes);
  out.write_bytes(chunks);
  table_position = out.tell();
  EXPECT_TRUE(write_chunk_table(out, point_counts, byte_counts));
  return Bytes(out.data().begin(), out.data().end());
}

// Both lists have one entry more than there are chunks: each byte length is added to the start
// before it, as in 8 + 140 = 148, and the last start, 214, is where the table begins.
TEST(ChunkTable, GivesStartsAndTotalsOfItsChunks) {
  int64_t table_position = 0;
  const Bytes file = chunks_and_table({7, 1, 2}, {140, 25, 41}, table_position);
  MemoryByteStreamIn in(file);
  const ChunkTable table = read_chunk_table(in, table_position, kFirstChunk, true, kPointSize);
  EXPECT_TRUE(table.complete);
  EXPECT_FALSE(table.corrupt);
  EXPECT_EQ(table.starts, (std::vector<int64_t>{8, 148, 173, 214}));
  EXPECT_EQ(table.totals, (std::vector<int64_t>{0, 7, 8, 10}));
}

TEST(ChunkTable, DamagedTableKeepsTheChunksBeforeTheDamageOnce) {
  // The third chunk is shorter than its first point: the starts stop increasing as they should.
  int64_t table_position = 0;
  // Empty point counts go with the false passed below, for chunks of fixed size. The starts kept
  // are 8, 8 + 100 = 108 and 108 + 60 = 168; the third chunk has only 3 bytes where one point
  // takes 20.
  const Bytes file = chunks_and_table({}, {100, 60, 3, 80}, table_position);
  MemoryByteStreamIn in(file);
  const ChunkTable fixed = read_chunk_table(in, table_position, kFirstChunk, false, kPointSize);
  EXPECT_TRUE(fixed.corrupt);
  EXPECT_FALSE(fixed.complete);
  EXPECT_EQ(fixed.starts, (std::vector<int64_t>{8, 108, 168}));

  // Chunks of varying size cannot be found without their counts.
  const Bytes varying = chunks_and_table({5, 5, 5, 5}, {100, 60, 3, 80}, table_position);
  MemoryByteStreamIn varying_in(varying);
  const ChunkTable none =
      read_chunk_table(varying_in, table_position, kFirstChunk, true, kPointSize);
  EXPECT_TRUE(none.corrupt);
  EXPECT_TRUE(none.starts.empty());
}

TEST(ChunkTable, ChunksMustEndBeforeTheTable) {
  // Two chunks of 100 bytes claimed where 160 lie before the table.
  MemoryByteStreamOut out;
  out.write_bytes(Bytes(static_cast<size_t>(kFirstChunk) + 160));
  const int64_t table_position = out.tell();
  ASSERT_TRUE(write_chunk_table(out, {}, {100, 100}));
  MemoryByteStreamIn in(out.data());
  // The table begins at 8 + 160 = 168. The first chunk ends at 108, but the second would end at
  // 208, so 108 is the last start kept.
  const ChunkTable table = read_chunk_table(in, table_position, kFirstChunk, false, kPointSize);
  EXPECT_TRUE(table.corrupt);
  EXPECT_EQ(table.starts, (std::vector<int64_t>{8, 108}));
}

}  // namespace
}  // namespace quorvel
