#pragma once

#include <array>
#include <cstdint>

#include "codec/residual_coder.h"

namespace quorvel {

// The GPS time coding that follows up to four interleaved sequences of times, as the points of
// several flight lines or scanners mixed in one file have them. Each time is predicted from the
// last difference of its sequence times a multiplier, and sequences are switched with dedicated
// symbols. Times are the integers with the same 8 bytes as the doubles.
//
// `codes_unchanged` adds the symbols of a time equal to the last one. Codecs that tell an
// unchanged time otherwise (the LAS 1.4 point) leave them out and never code such a time.
class GpsTimeSequences {
 public:
  static constexpr size_t kSequences = 4;

  // Before each chunk, with the first time of the chunk.
  void reset(int64_t first_time) {
    *this = {};
    last_times_[0] = first_time;
  }

  int64_t last_time() const { return last_times_[current_]; }

 protected:
  // Multiplier symbols, and the symbols that follow them.
  static constexpr uint32_t kMultiplierSymbols = 511;
  static constexpr uint32_t kSameMultiplier = 1;
  static constexpr uint32_t kMostMultiplier = 500;  // Stands for 500 and more.
  static constexpr uint32_t kMostNegative = 510;    // Stands for -10 and less.
  static constexpr int32_t kMostNegativeMultiplier = -10;
  // Contexts of the residual coder.
  static constexpr uint32_t kFirstDifferenceContext = 0;
  static constexpr uint32_t kHighHalfContext = 8;
  static constexpr uint32_t kContexts = 9;
  static constexpr int32_t kCountedExtremes = 3;

  static bool fits(int64_t difference) { return difference == static_cast<int32_t>(difference); }

  // After an extreme multiplier: enough of them in a row make the difference the new last one.
  void count_extreme(int32_t difference) {
    if (++counters_[current_] > kCountedExtremes) {
      last_differences_[current_] = difference;
      counters_[current_] = 0;
    }
  }

  std::array<int64_t, kSequences> last_times_{};
  std::array<int32_t, kSequences> last_differences_{};
  std::array<int32_t, kSequences> counters_{};
  uint32_t current_ = 0;
  uint32_t newest_ = 0;
};

class GpsTimeEncoder : public GpsTimeSequences {
 public:
  GpsTimeEncoder(RangeEncoder& encoder, bool codes_unchanged);

  void start(int64_t first_time);
  void encode(int64_t time);

 private:
  void start_sequence(int64_t time);

  RangeEncoder& encoder_;
  uint32_t unchanged_symbols_;
  SymbolModel multiplier_model_;
  SymbolModel first_difference_model_;  // While the last difference is 0.
  ResidualCoder residuals_;
};

class GpsTimeDecoder : public GpsTimeSequences {
 public:
  GpsTimeDecoder(RangeDecoder& decoder, bool codes_unchanged);

  void start(int64_t first_time);
  // Throws `CorruptData` for code that switches sequences more often than any encoder does.
  int64_t decode();

 private:
  void start_sequence();

  RangeDecoder& decoder_;
  uint32_t unchanged_symbols_;
  SymbolModel multiplier_model_;
  SymbolModel first_difference_model_;
  ResidualCoder residuals_;
};

}  // namespace quorvel
