#pragma once

#include <algorithm>
#include <cstdint>

namespace quorvel {

// The adaptive probability of one bit, as the range coder uses it. Its distribution is rebuilt
// after a growing number of bits, so that it adapts fast at first and cheaply later.
struct BitModel {
  static constexpr uint32_t kProbabilityBits = 13;
  static constexpr uint32_t kMostCounted = 1U << kProbabilityBits;
  static constexpr uint32_t kLongestInterval = 64;

  uint32_t adapt_interval = 4;
  uint32_t adapt_countdown = 4;
  uint32_t zero_probability = kMostCounted / 2;  // Of a 0, in units of 2^-13.
  uint32_t zero_count = 1;
  uint32_t total_count = 2;

  void reset() { *this = {}; }

  void rebuild() {
    total_count += adapt_interval;
    if (total_count > kMostCounted) {
      total_count = (total_count + 1) >> 1;
      zero_count = (zero_count + 1) >> 1;
      if (zero_count == total_count) ++total_count;
    }
    zero_probability = ((0x80000000U / total_count) * zero_count) >> (31 - kProbabilityBits);
    adapt_interval = std::min((5 * adapt_interval) >> 2, kLongestInterval);
    adapt_countdown = adapt_interval;
  }

  // Called after each bit.
  void count(uint32_t bit) {
    if (bit == 0) ++zero_count;
    if (--adapt_countdown == 0) [[unlikely]] {
      rebuild();
    }
  }
};

}  // namespace quorvel
