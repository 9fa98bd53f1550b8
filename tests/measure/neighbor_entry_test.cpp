#include "measure/neighbor_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace quorvel {
namespace {

TEST(NeighborEntry, SquaredDistanceNeitherWrapsNorOverflows) {
  // 65536² wraps a 32-bit sum to 0; here it sorts far.
  EXPECT_EQ(entry_of({0, 0, 0}, {65536, 0, 0}).key, uint64_t{1} << 32);
  EXPECT_EQ(entry_of({0, 0, 0}, {INT32_MAX, INT32_MAX, INT32_MAX}).key,
            3 * uint64_t{INT32_MAX} * INT32_MAX);
  EXPECT_EQ(entry_of({INT32_MIN, 0, 0}, {INT32_MAX, 0, 0}).key, UINT64_MAX);
  EXPECT_EQ(entry_of({10, 20, 30}, {7, 24, 30}).key, 25U);
}

TEST(NeighborEntry, SortingOrdersByKeyAndKeepsEveryEntry) {
  std::mt19937 random(3);
  for (const uint64_t distinct : {1U, 3U, 50U, 100000U}) {
    for (const size_t count : {0U, 1U, 2U, 3U, 17U, 300U}) {
      std::vector<NeighborEntry> entries;
      for (size_t i = 0; i < count; ++i) {
        entries.push_back({{static_cast<int64_t>(i), 0, 0}, random() % distinct});
      }
      std::vector<NeighborEntry> sorted = entries;
      sort_neighbors(sorted);
      EXPECT_TRUE(std::ranges::is_sorted(sorted, {}, &NeighborEntry::key));
      const auto by_index = [](const NeighborEntry& a, const NeighborEntry& b) {
        return a.d[0] < b.d[0];
      };
      std::ranges::sort(sorted, by_index);
      EXPECT_TRUE(std::ranges::equal(sorted, entries, [](const auto& a, const auto& b) {
        return a.d == b.d && a.key == b.key;
      }));
    }
  }
}

// The order of equal keys is that of Hoare's partitioning around the middle entry, step by step.
TEST(NeighborEntry, SortingPlacesEqualKeysAsThePartitioningDoes) {
  std::vector<NeighborEntry> entries;
  for (const uint64_t key : {2U, 1U, 2U, 1U, 2U}) {
    entries.push_back({{static_cast<int64_t>(entries.size()), 0, 0}, key});
  }
  // Pivot 2: swap 0 and 4, then 2 and 3; the left part 0..2 swaps 0 and 2 around pivot 1, the
  // right part 3..4 swaps its two.
  sort_neighbors(entries);
  std::vector<int64_t> order;
  for (const NeighborEntry& entry : entries) order.push_back(entry.d[0]);
  EXPECT_EQ(order, (std::vector<int64_t>{3, 1, 4, 0, 2}));
}

// Sorting only the first places must put there what sorting everything does, equal keys included.
TEST(NeighborEntry, SortingTheFirstPlacesMatchesSortingAll) {
  std::mt19937 random(5);
  for (const uint64_t distinct : {2U, 40U, 100000U}) {
    std::vector<NeighborEntry> entries;
    for (int64_t i = 0; i < 1000; ++i) entries.push_back({{i, 0, 0}, random() % distinct});
    std::vector<NeighborEntry> all = entries;
    sort_neighbors(all);
    for (const size_t needed : {0U, 1U, 2U, 99U, 100U, 500U, 999U, 1000U, 5000U}) {
      std::vector<NeighborEntry> first = entries;
      sort_neighbors(first, needed);
      const size_t compared = std::min(needed, all.size());
      EXPECT_TRUE(
          std::equal(all.begin(), all.begin() + static_cast<ptrdiff_t>(compared), first.begin(),
                     [](const auto& a, const auto& b) { return a.d == b.d && a.key == b.key; }))
          << distinct << " distinct keys, " << needed << " needed";
    }
  }
}

}  // namespace
}  // namespace quorvel
