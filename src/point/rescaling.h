#pragma once

#include <optional>

#include "point/axis.h"

namespace quorvel {

// The scale factors and offsets that a reader is to deliver its points under, in place of the
// input's own or the automatic ones.
struct Rescaling {
  std::optional<Triple> scale_factors{};  // A factor of 0 leaves its axis alone.
  std::optional<Triple> offsets{};
  // Without `offsets`: take them from the middle of the bounding box. Only LAS inputs honour it.
  bool auto_reoffset = false;
};

}  // namespace quorvel
