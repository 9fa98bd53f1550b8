#pragma once

#include <bit>
#include <cstdint>

namespace quorvel {

// Random numbers that are the same on every platform and leave the process's generator alone
// (SplitMix64; Steele, Lea and Flood 2014).
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}

  // Independent dice for each key, the same whenever they are asked for.
  Dice branch(int64_t key) const {
    return Dice(Dice(std::rotl(state_, 17) ^ static_cast<uint64_t>(key)).next());
  }

  double between(double low, double high) {
    return low + (high - low) * static_cast<double>(next() >> 11) * 0x1p-53;
  }
  bool chance(double probability) { return between(0, 1) < probability; }

  // Nearly normal around 0: the sum of four uniform numbers.
  double noise(double deviation) {
    const uint64_t bits = next();
    const uint64_t sum =
        (bits & 0xFFFF) + (bits >> 16 & 0xFFFF) + (bits >> 32 & 0xFFFF) + (bits >> 48);
    constexpr double kMean = 2 * 0xFFFF, kDeviation = 37837.2;
    return (static_cast<double>(sum) - kMean) * (deviation / kDeviation);
  }

 private:
  uint64_t next() {
    uint64_t bits = state_ += 0x9E3779B97F4A7C15;
    bits = (bits ^ bits >> 30) * 0xBF58476D1CE4E5B9;
    bits = (bits ^ bits >> 27) * 0x94D049BB133111EB;
    return bits ^ bits >> 31;
  }

  uint64_t state_;
};

}  // namespace quorvel
