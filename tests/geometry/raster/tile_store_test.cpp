#include "geometry/raster/tile_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <vector>

#include "support/files.h"

namespace quorvel {
namespace {

using Key = LASrasterTileStore::Key;

// What a store of a few tiles should do, kept plainly: the bytes of every tile, the tiles in
// memory with the most recently used first, and those that changed since their file last held
// them. A new tile has no file yet, so it counts as changed.
struct Model {
  std::map<Key, std::vector<uint8_t>> bytes;
  std::list<Key> in_memory;
  std::map<Key, bool> changed;
  uint64_t writes = 0, reads = 0;
  std::vector<Key> made;

  void use(Key key, size_t room, size_t tile_bytes) {
    const auto found = std::ranges::find(in_memory, key);
    if (found != in_memory.end()) {
      in_memory.erase(found);
    } else {
      if (in_memory.size() == room) {
        const Key oldest = in_memory.back();
        in_memory.pop_back();
        if (changed[oldest]) ++writes;
        changed[oldest] = false;
      }
      if (bytes.contains(key)) {
        ++reads;
      } else {
        bytes[key].assign(tile_bytes, 0);
        changed[key] = true;
        made.push_back(key);
      }
    }
    in_memory.push_front(key);
  }
};

// Tiles that go to their file and come back keep their bytes, and only a tile that changed since
// its file last held it is written again.
TEST(LASrasterTileStore, MatchesAPlainModelOfItsTiles) {
  ScratchDirectory directory;
  constexpr uint32_t kTileBytes = 40;
  constexpr size_t kRoom = 3;
  LASrasterTileStore store(kRoom * kTileBytes + kTileBytes / 2);
  store.set_tile_bytes(kTileBytes);
  Model model;
  std::mt19937 random(7);
  for (int step = 0; step < 3000; ++step) {
    const Key key{static_cast<uint32_t>(random() % 5), static_cast<uint32_t>(random() % 2)};
    const bool write = random() % 3 == 0;
    if (!write && !model.bytes.contains(key)) {
      ASSERT_FALSE(store.use(key, false));
      continue;
    }
    ASSERT_TRUE(store.use(key, write));
    model.use(key, kRoom, kTileBytes);
    std::vector<uint8_t>& expected = model.bytes[key];
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), store.newest())) << step;
    if (write) {
      const size_t at = random() % kTileBytes;
      expected[at] = store.newest()[at] = static_cast<uint8_t>(random());
      store.changed();
      model.changed[key] = true;
    }
    ASSERT_EQ(store.swap_writes(), model.writes) << step;
    ASSERT_EQ(store.swap_reads(), model.reads) << step;
  }
  EXPECT_GT(model.reads, 500U);
  EXPECT_EQ(store.keys(), model.made);
  EXPECT_EQ(store.tile_count(), model.made.size());
  EXPECT_EQ(store.tiles_in_memory(), kRoom);
  EXPECT_FALSE(store.failed());
  EXPECT_TRUE(directory.names().empty());
}

}  // namespace
}  // namespace quorvel
