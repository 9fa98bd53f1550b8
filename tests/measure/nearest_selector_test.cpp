#include "measure/nearest_selector.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quorvel {
namespace {

// A block of nine cells of points around the origin, `spread` raw units wide each.
NeighborBlock block_of(std::mt19937& random, int32_t spread, size_t points_per_cell) {
  NeighborBlock block;
  std::uniform_int_distribution<int32_t> inside(0, spread - 1);
  for (int32_t col = -1; col <= 1; ++col) {
    for (int32_t row = -1; row <= 1; ++row) {
      DecodedCell cell;
      for (size_t i = 0; i < points_per_cell; ++i) {
        const RawPoint point{col * spread + inside(random), row * spread + inside(random),
                             inside(random) / 4};
        cell.points.push_back(point);
        cell.box.add(point);
      }
      block.add(cell);
    }
  }
  return block;
}

// Whatever the bound left by the samples before, the selection must be what sorting every entry
// gives in its first places: on coarse grids, where many keys tie, and on fine ones.
TEST(NearestSelector, PicksWhatSortingAllPutsFirst) {
  std::mt19937 random(11);
  NearestSelector selector;
  for (int sample = 0; sample < 400; ++sample) {
    const int32_t spread = std::vector<int32_t>{4, 20, 500, 100000}[random() % 4];
    const size_t per_cell = 1 + random() % 60;
    const NeighborBlock block = block_of(random, spread, per_cell);
    const RawPoint centre{static_cast<int32_t>(random() % 7) - 3, 2, 0};
    const size_t needed = std::vector<size_t>{0, 1, 15, 100, 400, 1000}[random() % 6];

    std::vector<NeighborEntry> expected;
    for (const RawPoint& point : block.points) expected.push_back(entry_of(centre, point));
    sort_neighbors(expected, needed);
    expected.resize(std::min(needed, expected.size()));
    std::vector<NeighborEntry> nearest;
    selector.select(centre, block, needed, nearest);
    ASSERT_EQ(nearest.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(nearest[i].d, expected[i].d) << "sample " << sample << ", place " << i;
      ASSERT_EQ(nearest[i].key, expected[i].key);
    }
  }
}

}  // namespace
}  // namespace quorvel
