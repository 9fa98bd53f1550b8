/*
 * Pairs a writer and a reader that each hold an adaptive coding and the previous item, both set
 * afresh by `start_chunk`, which must precede the first item of a chunk.
 */
#pragma once

#include <array>
#include <cstdint>

#include "codec/compressed_item.h"
#include "codec/wavepacket_coding.h"

namespace quorvel {

// The WAVEPACKET13 item, in its only version 1.
class Wavepacket13WriterV1 final : public CompressedItemWriter {
 public:
  explicit Wavepacket13WriterV1(RangeEncoder& encoder) : coding_(encoder) {}
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  WavepacketCoding<RangeEncoder> coding_;
  // Starts at byte 1 of the item: byte 0 is coded without a look at the last item.
  std::array<uint8_t, WavepacketCoding<RangeEncoder>::kLastSize> last_{};
};

class Wavepacket13ReaderV1 final : public CompressedItemReader {
 public:
  explicit Wavepacket13ReaderV1(RangeDecoder& decoder) : coding_(decoder) {}
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  WavepacketCoding<RangeDecoder> coding_;
  std::array<uint8_t, WavepacketCoding<RangeDecoder>::kLastSize> last_{};
};

}  // namespace quorvel
