#pragma once

#include <cstdint>

namespace quorvel {

// Names one of the three corners of a triangle of a triangulation. They run counter-clockwise.
class TINcorner {
 public:
  // Four numbers for each triangle, so that taking a corner apart needs no division.
  static constexpr uint32_t kSlotsPerTriangle = 4;

  constexpr TINcorner() = default;
  constexpr TINcorner(uint32_t triangle, uint32_t index)
      : slot_(triangle * kSlotsPerTriangle + index) {}

  constexpr uint32_t triangle() const { return slot_ / kSlotsPerTriangle; }
  constexpr uint32_t index() const { return slot_ % kSlotsPerTriangle; }
  // Its place in a table that has a row for every corner.
  constexpr uint32_t slot() const { return slot_; }

  // The corners (index + 1) mod 3 and (index + 2) mod 3 of the same triangle.
  constexpr TINcorner next() const { return mapped(1, 2, 0); }
  constexpr TINcorner previous() const { return mapped(2, 0, 1); }

  constexpr bool operator==(const TINcorner&) const = default;

 private:
  // A table of three indices in one word: no branch and no load.
  constexpr TINcorner mapped(uint32_t for_0, uint32_t for_1, uint32_t for_2) const {
    return {triangle(), (for_0 | for_1 << 2 | for_2 << 4) >> 2 * index() & 3};
  }

  uint32_t slot_ = 0;
};

}  // namespace quorvel
