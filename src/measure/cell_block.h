#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace quorvel {

// The cells of the 3 x 3 block around a cell, as column and row steps, in the order in which
// neighbours are gathered: columns outside, rows inside.
inline constexpr std::array<std::pair<int32_t, int32_t>, 9> kBlock{
    {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}};

// The same without the centre.
inline constexpr std::array<std::pair<int32_t, int32_t>, 8> kAround{
    {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}};

// The cleaning rule of both modes: a sample whose height lies more than the spread of at least
// four samples around it (plus one raw unit) outside their range is no ground to measure on.
// `height_at` gives the raw Z of the sample in a cell around, if there is one.
template <class HeightAt>
bool is_height_outlier(int32_t z, HeightAt&& height_at) {
  constexpr int kFewestAround = 4;
  int found = 0;
  int64_t low = 0, high = 0;
  for (const auto& [dc, dr] : kAround) {
    const std::optional<int32_t> height = height_at(dc, dr);
    if (!height) continue;
    low = found == 0 ? *height : std::min<int64_t>(low, *height);
    high = found == 0 ? *height : std::max<int64_t>(high, *height);
    ++found;
  }
  if (found < kFewestAround) return false;
  const int64_t spread = high - low + 1;
  return z < low - spread || z > high + spread;
}

}  // namespace quorvel
