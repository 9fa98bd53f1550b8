#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "codec/gps_time_sequences.h"
#include "codec/item_codecs.h"
#include "codec/median_window.h"
#include "codec/pointwise/point10.h"
#include "support/files.h"

namespace quorvel {
namespace {

TEST(MedianWindow, TakesThreeValuesOfADifferenceToPredictIt) {
  MedianWindow window;
  std::vector<int32_t> medians;
  for (int i = 0; i < 5; ++i) {
    window.add(7);
    medians.push_back(window.median());
  }
  EXPECT_EQ(medians, (std::vector<int32_t>{0, 0, 7, 7, 7}));
  // Traced by hand: 0 0 0 0 9, -4 0 0 0 9, -4 0 0 0 5, 0 0 0 2 5, 0 0 2 3 5, 0 2 3 4 5.
  window.reset();
  medians.clear();
  for (const int32_t value : {9, -4, 5, 2, 3, 4}) {
    window.add(value);
    medians.push_back(window.median());
  }
  EXPECT_EQ(medians, (std::vector<int32_t>{0, 0, 0, 0, 2, 3}));
}

// The code of one chunk of items, the first one raw and not in the code.
Bytes encode_chunk(CompressedItemWriter& writer, RangeEncoder& encoder,
                   const std::vector<Bytes>& items) {
  MemoryByteStreamOut out;
  uint32_t context = 0;
  writer.start_chunk(items[0].data(), context);
  encoder.start(out);
  for (size_t i = 1; i < items.size(); ++i) writer.write(items[i].data(), context);
  encoder.finish();
  return Bytes(out.data().begin(), out.data().end());
}

// Codes the items as two chunks with the same codec and decodes them again.
void expect_round_trip(const LASitem& item, const std::vector<Bytes>& items) {
  RangeEncoder encoder;
  const std::unique_ptr<CompressedItemWriter> writer = make_item_writer(item, encoder);
  ASSERT_TRUE(writer);
  const Bytes code = encode_chunk(*writer, encoder, items);
  // Every chunk starts afresh, models made in the one before included.
  EXPECT_EQ(encode_chunk(*writer, encoder, items), code);

  RangeDecoder decoder;
  const std::unique_ptr<CompressedItemReader> reader = make_item_reader(item, decoder, 0);
  ASSERT_TRUE(reader);
  for (int chunk = 0; chunk < 2; ++chunk) {
    MemoryByteStreamIn in(code);
    Bytes decoded = items[0];
    uint32_t context = 0;
    reader->start_chunk(decoded.data(), context);
    decoder.start(in);
    for (size_t i = 1; i < items.size(); ++i) {
      reader->read(decoded.data(), context);
      ASSERT_EQ(decoded, items[i]) << "item " << i;
    }
    EXPECT_EQ(in.tell(), std::ssize(code));
  }
}

Bytes point10(int32_t x, int32_t y, int32_t z, uint16_t intensity, uint8_t returns,
              uint8_t scan_angle = 0, uint8_t classification = 2) {
  const Point10 point{x, y, z, intensity, returns, classification, scan_angle, 0, 1};
  return Bytes(bytes_of(point).begin(), bytes_of(point).end());
}

TEST(PointwiseCodecs, Point10KeepsEveryFieldOfAwkwardPoints) {
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
  const std::vector<Bytes> points{
      point10(5, 5, 5, 500, 0x09),
      // Unchanged return byte, intensity 0: equal to its context's start in version 2.
      point10(6, 5, 5, 0, 0x09),
      point10(kMost, -kMost, 0, 0, 0x09, 255),
      point10(kMost - 1, kMost, 3, 7, 0x00, 0),  // No returns.
      point10(-kMost - 1, 0, -3, 7, 0x0E, 255),  // Return 6 of 1.
      point10(0, 0, 1 << 30, 9, 0x7F, 128, 31),  // New values mid-chunk, all flags.
      point10(0, 0, 1 << 30, 9, 0x7F, 128, 31),
  };
  for (const uint16_t version : {uint16_t{1}, uint16_t{2}}) {
    SCOPED_TRACE(version);
    expect_round_trip({LASitem::POINT10, 20, version}, points);
  }
}

Bytes time_item(double time) { return Bytes().put<uint64_t>(std::bit_cast<uint64_t>(time)); }

TEST(PointwiseCodecs, GpsTimeFollowsInterleavedSequencesAndKeepsEveryBitPattern) {
  std::vector<Bytes> times;
  for (const double time : {0.0, 0.0, 1.0, 2.0, 3.0, 3.0, 1e9, 4.0, 5.0, -0.0, 0.0}) {
    times.push_back(time_item(time));
  }
  // Five flight lines far apart: the fifth takes the place of the oldest.
  for (int step = 0; step < 40; ++step) {
    const double line = std::pow(10.0, 3 + step % 5);
    times.push_back(time_item(line * 1e3 + step * 0.25));
  }
  times.push_back(time_item(std::numeric_limits<double>::quiet_NaN()));
  times.push_back(time_item(-std::numeric_limits<double>::infinity()));
  for (const uint16_t version : {uint16_t{1}, uint16_t{2}}) {
    SCOPED_TRACE(version);
    expect_round_trip({LASitem::GPSTIME11, 8, version}, times);
  }
}

// No encoder switches sequences twice for one time, so code that keeps switching is corrupt.
TEST(PointwiseCodecs, GpsTimeThatOnlySwitchesSequencesIsCorrupt) {
  constexpr uint32_t kSymbols = 6;  // While the last difference is 0.
  constexpr uint32_t kNextSequence = 3;
  MemoryByteStreamOut code;
  RangeEncoder encoder;
  encoder.start(code);
  SymbolModel model = encoder.make_symbol_model(kSymbols);
  model.reset();
  for (int i = 0; i < 8; ++i) encoder.encode_symbol(model, kNextSequence);
  encoder.finish();

  MemoryByteStreamIn in(code.data());
  RangeDecoder decoder;
  decoder.start(in);
  GpsTimeDecoder times(decoder, true);
  times.start(0);
  EXPECT_THROW(times.decode(), CorruptData);
}

TEST(PointwiseCodecs, RgbPredictsGreenAndBlueFromRed) {
  std::vector<Bytes> colours;
  for (const auto& [r, g, b] : std::vector<std::array<int, 3>>{
           {100, 100, 100},      // Grey.
           {110, 250, 7},        // Green predicted beyond 255 is clamped.
           {0x1F00, 0x1FFF, 0},  // High bytes, and halves of negative sums.
           {5, 5, 5},            // Grey again, unlike the green and blue before.
           {5, 5, 5},
           {65535, 0, 65535}}) {
    colours.push_back(Bytes().put<uint16_t>(r, g, b));
  }
  for (const uint16_t version : {uint16_t{1}, uint16_t{2}}) {
    SCOPED_TRACE(version);
    expect_round_trip({LASitem::RGB12, 6, version}, colours);
  }
}

TEST(PointwiseCodecs, ExtraBytesAreEachTheirOwn) {
  for (const uint16_t size : {uint16_t{1}, uint16_t{5}}) {
    std::vector<Bytes> items;
    for (size_t i = 0; i < 30; ++i) {
      Bytes item(size);
      for (size_t b = 0; b < size; ++b)
        item[b] = static_cast<uint8_t>(i * i * (b + 1) + 255 * (i % 2));
      items.push_back(item);
    }
    for (const uint16_t version : {uint16_t{1}, uint16_t{2}}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, version " << version);
      expect_round_trip({LASitem::BYTE, size, version}, items);
    }
  }
}

Bytes wave_packet(uint8_t index, uint64_t offset, uint32_t size, float location) {
  return Bytes().put<uint8_t>(index).put<uint64_t>(offset).put<uint32_t>(size).put<float>(
      location, -1.5F, 0.25F, 1e-30F);
}

TEST(PointwiseCodecs, WavePacketOffsetsFollowTheirPackets) {
  const std::vector<Bytes> packets{
      wave_packet(1, 1000, 60, 2.5F),
      wave_packet(1, 1060, 60, 2.5F),              // Just after the last packet.
      wave_packet(1, 1060, 60, 2.5F),              // Unchanged.
      wave_packet(2, 1000, 3000000000U, 3),        // A step back; the size does not fit an I32.
      wave_packet(2, 1000 + 3000000000ULL, 8, 3),  // After a packet of 2^31 bytes or more.
      wave_packet(0, 7, 8, -0.0F),                 // More than 2^31 back: raw.
      wave_packet(255, ~0ULL, 0, 1e38F),
  };
  expect_round_trip({LASitem::WAVEPACKET13, 29, 1}, packets);
}

}  // namespace
}  // namespace quorvel
