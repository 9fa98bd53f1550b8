#pragma once

#include <cstdint>
#include <random>

namespace quorvel {

// Seeded 32-bit draws, the same on every platform.
struct Random {
  std::mt19937 engine;

  explicit Random(uint32_t seed) : engine(seed) {}
  uint32_t operator()() { return static_cast<uint32_t>(engine()); }
  uint32_t below(uint32_t end) { return (*this)() % end; }
};

}  // namespace quorvel
