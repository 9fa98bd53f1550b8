#include "geometry/raster/tile_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "geometry/raster/tile_store.h"
#include "support/files.h"

namespace quorvel {
namespace {

using Key = LASrasterTileStore::Key;

// Stores of three tile sizes on one memory, used in a random order: every tile keeps its bytes
// through its trips to the file, and the tiles in memory never take more than the budget and the
// newest tile of each store.
TEST(LASrasterTileMemory, RastersThatShareItKeepTheirTilesWithinItsBudget) {
  ScratchDirectory directory;
  constexpr std::array<uint32_t, 3> kTileBytes{120, 40, 8};
  constexpr uint32_t kBudget = 400;
  LASrasterTileMemory memory(kBudget);
  std::vector<LASrasterTileStore> stores;
  for (const uint32_t bytes : kTileBytes) {
    stores.emplace_back(memory).set_tile_bytes(bytes);
  }
  std::array<std::map<Key, std::vector<uint8_t>>, kTileBytes.size()> expected;
  std::mt19937 random(5);
  for (int step = 0; step < 6000; ++step) {
    const size_t s = random() % stores.size();
    LASrasterTileStore& store = stores[s];
    const Key key{static_cast<uint32_t>(random() % 6), static_cast<uint32_t>(random() % 2)};
    const bool write = random() % 3 == 0;
    ASSERT_EQ(store.use(key, write), write || expected[s].contains(key)) << step;
    if (!write && !expected[s].contains(key)) continue;
    std::vector<uint8_t>& bytes = expected[s][key];
    bytes.resize(kTileBytes[s]);
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), store.newest())) << step;
    if (write) {
      const size_t at = random() % bytes.size();
      bytes[at] = store.newest()[at] = static_cast<uint8_t>(random());
      store.changed();
    }
    ASSERT_LE(memory.bytes_in_memory(), kBudget + kTileBytes[0] + kTileBytes[1] + kTileBytes[2]);
  }
  EXPECT_GT(memory.swap_reads(), 1000U);
  EXPECT_FALSE(memory.failed());
  // A store that goes gives its memory back.
  const uint64_t before = memory.bytes_in_memory();
  stores.erase(stores.begin());
  EXPECT_LT(memory.bytes_in_memory(), before);
  stores.clear();
  EXPECT_EQ(memory.bytes_in_memory(), 0U);
  EXPECT_EQ(memory.pages_in_memory(), 0U);
  EXPECT_TRUE(directory.names().empty());
}

// The tiles of a store that rests go out for those of one at work, but for its newest, which it
// still answers from memory.
TEST(LASrasterTileMemory, ARasterAtWorkTakesTheMemoryOfOneAtRest) {
  ScratchDirectory directory;
  constexpr uint32_t kTileBytes = 100;
  LASrasterTileMemory memory(4 * kTileBytes);
  LASrasterTileStore resting(memory), working(memory);
  resting.set_tile_bytes(kTileBytes);
  working.set_tile_bytes(kTileBytes);
  for (uint32_t col = 0; col < 4; ++col) {
    ASSERT_TRUE(resting.use({col, 0}, true));
    resting.newest()[0] = static_cast<uint8_t>(col + 1);
    resting.changed();
  }
  EXPECT_EQ(memory.swap_writes(), 0U);
  for (uint32_t col = 0; col < 8; ++col) ASSERT_TRUE(working.use({col, 0}, true));
  EXPECT_EQ(memory.pages_in_memory(), 4U);
  // Three of the resting store's, and five of the working one's, which no file held yet.
  EXPECT_EQ(memory.swap_writes(), 3U + 5U);
  EXPECT_EQ(memory.swap_reads(), 0U);
  ASSERT_TRUE(resting.use({3, 0}, false));
  EXPECT_EQ(resting.newest()[0], 4);
  EXPECT_EQ(memory.swap_reads(), 0U);
  for (uint32_t col = 0; col < 4; ++col) {
    ASSERT_TRUE(resting.use({col, 0}, false));
    EXPECT_EQ(resting.newest()[0], col + 1);
  }
}

// Moving a store, as a vector of them does when it grows, keeps its tiles and their memory.
TEST(LASrasterTileMemory, AMovedStoreKeepsItsTiles) {
  ScratchDirectory directory;
  LASrasterTileMemory memory(1000);
  std::optional<LASrasterTileStore> store(std::in_place, memory);
  store->set_tile_bytes(10);
  ASSERT_TRUE(store->use({7, 7}, true));
  store->newest()[3] = 9;
  store->changed();
  LASrasterTileStore moved = std::move(*store);
  store.reset();
  EXPECT_EQ(memory.pages_in_memory(), 1U);
  ASSERT_TRUE(moved.use({7, 7}, false));
  EXPECT_EQ(moved.newest()[3], 9);
  LASrasterTileStore other(memory);
  other.set_tile_bytes(10);
  ASSERT_TRUE(other.use({1, 1}, true));
  other = std::move(moved);  // Gives the tile of `other` back.
  EXPECT_EQ(memory.pages_in_memory(), 1U);
  ASSERT_TRUE(other.use({7, 7}, false));
  EXPECT_EQ(other.newest()[3], 9);
}

}  // namespace
}  // namespace quorvel
