#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

// The raw X, Y and Z of a point: integers on the grid of its header's scale factors and offsets,
// which both strips of a run share, so that differences between them are distances.
using RawPoint = std::array<int32_t, 3>;

}  // namespace quorvel
