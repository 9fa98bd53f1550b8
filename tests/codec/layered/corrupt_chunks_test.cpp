#include <gtest/gtest.h>

#include <random>

#include "codec/range_decoder.h"
#include "layered_chunks.h"
#include "point/layers.h"
#include "stream/byte_stream_in.h"

namespace quorvel {
namespace {

const std::vector<LASitem> kFormat10Extra18 = {{LASitem::POINT14, 30, 4},
                                               {LASitem::RGBNIR14, 8, 4},
                                               {LASitem::WAVEPACKET14, 29, 4},
                                               {LASitem::BYTE14, 18, 4}};
constexpr size_t kPoints = 600;
constexpr size_t kLayers = 9 + 2 + 1 + 18;
// Where the layer sizes and the layers begin in the chunk: after the raw point and the count.
constexpr size_t kSizesAt = 85 + 4;
constexpr size_t kLayersAt = kSizesAt + 4 * kLayers;

// What corrupt data may end in: an error the point-record reader reports, or points.
enum class Outcome { kDecoded, kEndOfData, kCorrupt };

Outcome decode(std::span<const uint8_t> chunk, uint32_t mask) {
  try {
    decode_layered_chunks(chunk, kFormat10Extra18, kPoints, mask);
    return Outcome::kDecoded;
  } catch (const EndOfData&) {
    return Outcome::kEndOfData;
  } catch (const CorruptData&) {
    return Outcome::kCorrupt;
  }
}

Bytes reference_chunk() {
  const ReferenceFile laz("laz/format10_extra18_v4.laz");
  const std::span<const uint8_t> chunks = laz.chunks();
  return Bytes(chunks.begin(), chunks.end());
}

// Every layer asked for is read whole when the chunk starts, and every other one skipped, so a
// chunk cut short anywhere ends at once.
TEST(CorruptLayeredChunks, ChunkCutShortEndsTheData) {
  const Bytes chunk = reference_chunk();
  for (const uint32_t mask : {LAYER_ALL, 0U, LAYER_Z}) {
    for (size_t length = 0; length < chunk.size(); length += 41) {
      ASSERT_EQ(decode(std::span(chunk).first(length), mask), Outcome::kEndOfData)
          << "mask " << mask << ", " << length << " bytes";
    }
  }
}

// The counts are checked against the bytes that are there before anything is sized by them.
TEST(CorruptLayeredChunks, LayerCountsBeyondTheChunkEndTheData) {
  for (const uint32_t count : {0xFFFFFFFFU, 0x80000000U, 1000000U}) {
    for (const size_t layer : {0UL, 4UL, kLayers - 1}) {
      Bytes chunk = reference_chunk();
      chunk.set<uint32_t>(kSizesAt + 4 * layer, count);
      EXPECT_EQ(decode(chunk, LAYER_ALL), Outcome::kEndOfData) << layer;
      EXPECT_EQ(decode(chunk, 0), Outcome::kEndOfData) << layer;
    }
  }
}

// X and Y are always decoded: without their layer a chunk cannot be read.
TEST(CorruptLayeredChunks, ChunkWithoutTheFirstLayerIsCorrupt) {
  Bytes chunk = reference_chunk();
  chunk.set<uint32_t>(kSizesAt, 0);
  EXPECT_EQ(decode(chunk, LAYER_ALL), Outcome::kCorrupt);
  EXPECT_EQ(decode(chunk, 0), Outcome::kCorrupt);
}

TEST(CorruptLayeredChunks, CodeThatNoEncoderWritesIsCorrupt) {
  Bytes chunk = reference_chunk();
  std::fill(chunk.begin() + kLayersAt, chunk.end(), uint8_t{0xFF});
  EXPECT_EQ(decode(chunk, LAYER_ALL), Outcome::kCorrupt);
}

// Noise in the layers gives wrong points or one of the two errors, never another exception, a read
// outside a table (which the sanitizers and the checked containers of their build report) or a
// decoder that does not end.
TEST(CorruptLayeredChunks, NoiseInTheLayersStaysInsideTheTables) {
  const Bytes reference = reference_chunk();
  std::mt19937 random(5);
  for (int trial = 0; trial < 20; ++trial) {
    Bytes chunk = reference;
    std::uniform_int_distribution<int> byte(0, 255);
    for (size_t i = kLayersAt; i < chunk.size(); ++i) {
      // A few bytes changed keep most of the code plausible; all of them give pure noise.
      if (trial % 2 == 0 ? random() % 64 == 0 : true) chunk[i] = static_cast<uint8_t>(byte(random));
    }
    decode(chunk, LAYER_ALL);
  }
}

}  // namespace
}  // namespace quorvel
