#pragma once

#include <cstdint>
#include <vector>

#include "codec/bit_model.h"
#include "codec/symbol_model.h"
#include "stream/byte_stream_out.h"

namespace quorvel {

// Writes values as an adaptive binary arithmetic code on 32-bit integers, a byte at a time. Bytes
// wait in a ring of 2048, where a carry can still reach them, and go to the stream 1024 at a time.
// Every constant and rounding below is part of the compressed format.
class RangeEncoder {
 public:
  RangeEncoder() : buffer_(kBufferSize) {}
  RangeEncoder(const RangeEncoder&) = delete;
  RangeEncoder& operator=(const RangeEncoder&) = delete;

  // The stream outlives `finish`.
  void start(ByteStreamOut& stream);
  // Closes the interval and writes every pending byte, so that the stream ends with the four bytes
  // that a decoder reads ahead.
  void finish();
  ByteStreamOut& stream() const { return *stream_; }

  SymbolModel make_symbol_model(uint32_t num_symbols) const { return {num_symbols, false}; }

  void encode_bit(BitModel& model, uint32_t bit) {
    const uint32_t split = (length_ >> BitModel::kProbabilityBits) * model.zero_probability;
    if (bit == 0) {
      length_ = split;
    } else {
      add_to_base(split);
      length_ -= split;
    }
    if (length_ < kTopValue) renormalize();
    model.count(bit);
  }

  void encode_symbol(SymbolModel& model, uint32_t symbol) {
    if (symbol == model.highest_symbol()) {
      // The last symbol keeps the rest of the interval, the part lost to the shift included.
      const uint32_t low = model.cumulative(symbol) * (length_ >> SymbolModel::kLengthShift);
      add_to_base(low);
      length_ -= low;
    } else {
      length_ >>= SymbolModel::kLengthShift;
      const uint32_t low = model.cumulative(symbol) * length_;
      add_to_base(low);
      length_ = model.cumulative(symbol + 1) * length_ - low;
    }
    if (length_ < kTopValue) renormalize();
    model.count(symbol);
  }

  // `count` from 1 to 32 bits of `value`, each as likely 0 as 1.
  void write_raw_bits(uint32_t count, uint32_t value);
  void write_raw_u16(uint32_t value);
  void write_raw_u32(uint32_t value);
  void write_raw_u64(uint64_t value);

 private:
  static constexpr uint32_t kTopValue = 1U << 24;
  static constexpr size_t kBufferSize = 2048;
  static constexpr size_t kBlockSize = kBufferSize / 2;

  void add_to_base(uint32_t addend) {
    const uint32_t before = base_;
    base_ += addend;
    if (base_ < before) propagate_carry();
  }
  void propagate_carry();
  void renormalize();

  ByteStreamOut* stream_ = nullptr;
  std::vector<uint8_t> buffer_;
  size_t write_position_ = 0;
  size_t flush_at_ = kBufferSize;
  uint32_t base_ = 0;
  uint32_t length_ = 0;
};

}  // namespace quorvel
