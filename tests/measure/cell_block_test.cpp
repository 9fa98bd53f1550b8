#include "measure/cell_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

// The heights around, in the order of the eight cells; nothing for an empty cell.
bool is_outlier(int32_t z, const std::vector<std::optional<int32_t>>& around) {
  size_t next = 0;
  return is_height_outlier(z, [&](int32_t, int32_t) { return around.at(next++); });
}

TEST(CellBlock, CleaningRemovesSamplesFarOutsideTheHeightsAround) {
  const std::optional<int32_t> none;
  const struct {
    int32_t z;
    std::vector<std::optional<int32_t>> around;
    bool outlier;
  } kCases[] = {
      // Five samples spanning 3: more than 3 + 1 outside them is too far.
      {13, {0, 3, 1, 2, 1, none, none, none}, true},
      {7, {0, 3, 1, 2, 1, none, none, none}, false},
      {8, {0, 3, 1, 2, 1, none, none, none}, true},
      {-4, {0, 3, 1, 2, 1, none, none, none}, false},
      {-5, {0, 3, 1, 2, 1, none, none, none}, true},
      // Fewer than four samples around decide nothing.
      {1000, {0, none, 1, none, 2, none, none, none}, false},
      // Equal heights around still leave one raw unit.
      {6, {5, 5, 5, 5, 5, 5, 5, 5}, false},
      {7, {5, 5, 5, 5, 5, 5, 5, 5}, true},
      // Neither the spread nor the bounds wrap at 32 bits.
      {INT32_MAX, {INT32_MIN, INT32_MAX, 0, 0, none, none, none, none}, false},
  };
  for (const auto& [z, around, outlier] : kCases) EXPECT_EQ(is_outlier(z, around), outlier) << z;
}

}  // namespace
}  // namespace quorvel
