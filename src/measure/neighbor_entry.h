#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "measure/raw_point.h"

namespace quorvel {

// A point of the other strip relative to the sample, in raw units.
struct NeighborEntry {
  std::array<int64_t, 3> d;  // Neighbour minus sample.
  uint64_t key;              // The squared distance; it orders the entries.
};

// The square of the distance, exact while every difference fits 32 bits, which is all that cells of
// any sensible size hold; farther entries all get the largest key.
inline uint64_t squared_distance(const std::array<int64_t, 3>& d) {
  constexpr int64_t kExactReach = std::numeric_limits<int32_t>::max();
  uint64_t sum = 0;
  for (const int64_t difference : d) {
    if (difference > kExactReach || difference < -kExactReach) {
      return std::numeric_limits<uint64_t>::max();
    }
    sum += static_cast<uint64_t>(difference * difference);
  }
  return sum;
}

inline NeighborEntry entry_of(const RawPoint& sample, const RawPoint& neighbor) {
  NeighborEntry entry{};
  for (size_t axis = 0; axis < 3; ++axis) entry.d[axis] = int64_t{neighbor[axis]} - sample[axis];
  entry.key = squared_distance(entry.d);
  return entry;
}

// Ascending by key. A quicksort with Hoare's partitioning, so that equal keys keep the order that
// these exact steps give them, whatever the sort of the standard library would do. Only the first
// `needed` places get their final entries; the others hold the rest in some order.
void sort_neighbors(std::span<NeighborEntry> entries, size_t needed = SIZE_MAX);

}  // namespace quorvel
