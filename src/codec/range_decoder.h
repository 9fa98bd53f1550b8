#pragma once

#include <cstdint>
#include <exception>

#include "codec/bit_model.h"
#include "codec/symbol_model.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// Thrown on code that no encoder writes. Like `EndOfData`, it never leaves the point library: the
// reader of a chunk catches both.
struct CorruptData : std::exception {};

// Reads what `RangeEncoder` wrote. Bytes come inline from the stream's window, so the loop of a
// codec makes no call per byte.
class RangeDecoder {
 public:
  RangeDecoder() = default;
  RangeDecoder(const RangeDecoder&) = delete;
  RangeDecoder& operator=(const RangeDecoder&) = delete;

  // Reads the four code bytes that begin the code unless `read_first` is false, which only
  // attaches the stream. The stream outlives `finish`.
  void start(ByteStreamIn& stream, bool read_first = true);
  // Consumes nothing.
  void finish() { stream_ = nullptr; }
  ByteStreamIn& stream() const { return *stream_; }

  SymbolModel make_symbol_model(uint32_t num_symbols) const { return {num_symbols, true}; }

  uint32_t decode_bit(BitModel& model) {
    const uint32_t split = (length_ >> BitModel::kProbabilityBits) * model.zero_probability;
    uint32_t bit = 0;
    if (code_ >= split) {
      bit = 1;
      code_ -= split;
      length_ -= split;
    } else {
      length_ = split;
    }
    if (length_ < kTopValue) renormalize();
    model.count(bit);
    return bit;
  }

  uint32_t decode_symbol(SymbolModel& model) {
    uint32_t symbol = 0;
    uint32_t low = 0;
    uint32_t high = length_;  // For the last symbol, which keeps the rest of the interval.
    length_ >>= SymbolModel::kLengthShift;
    if (model.has_lookup()) {
      // The symbol is the last one whose cumulative count is at most the quotient, and it lies
      // between the two entries of the quotient's part of the range.
      const uint32_t scaled = code_ / length_;
      const uint32_t entry = scaled >> model.lookup_shift();
      symbol = model.lookup(entry);
      uint32_t end = model.lookup(entry + 1) + 1;
      while (end > symbol + 1) {
        const uint32_t middle = (symbol + end) >> 1;
        if (model.cumulative(middle) > scaled) {
          end = middle;
        } else {
          symbol = middle;
        }
      }
      low = model.cumulative(symbol) * length_;
      const uint32_t next = model.cumulative(symbol + 1) * length_;
      if (symbol != model.highest_symbol()) high = next;
    } else {
      uint32_t end = model.num_symbols();
      uint32_t middle = end >> 1;
      do {
        const uint32_t bound = length_ * model.cumulative(middle);
        if (bound > code_) {
          end = middle;
          high = bound;
        } else {
          symbol = middle;
          low = bound;
        }
        middle = (symbol + end) >> 1;
      } while (middle != symbol);
    }
    code_ -= low;
    length_ = high - low;
    if (length_ < kTopValue) renormalize();
    model.count(symbol);
    return symbol;
  }

  // Throw `CorruptData` for a value wider than asked for.
  uint32_t read_raw_bits(uint32_t count);
  uint32_t read_raw_u16();
  uint32_t read_raw_u32();
  uint64_t read_raw_u64();

 private:
  static constexpr uint32_t kTopValue = 1U << 24;

  void renormalize() {
    do {
      code_ = (code_ << 8) | stream_->read_byte();
      length_ <<= 8;
    } while (length_ < kTopValue);
  }

  ByteStreamIn* stream_ = nullptr;
  // The code read so far less the low end of the interval; always below `length_`.
  uint32_t code_ = 0;
  uint32_t length_ = 0;
};

}  // namespace quorvel
