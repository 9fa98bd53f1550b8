#pragma once

#include <cstdint>

namespace quorvel {

// The one pseudo-random generator of the process. Its sequence decides which points become
// samples, so it is the same on every platform and must never change.
class ProcessRandom {
 public:
  static constexpr uint32_t kInitialState = 1;
  static constexpr uint32_t kMax = 32767;

  static void seed(uint32_t state) { state_ = state; }

  // A number from 0 to `kMax`.
  static uint32_t draw() {
    state_ = state_ * 214013 + 2531011;
    return state_ >> 16 & kMax;
  }

 private:
  static inline uint32_t state_ = kInitialState;
};

}  // namespace quorvel
