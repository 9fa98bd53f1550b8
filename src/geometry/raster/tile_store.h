#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/raster/tile_memory.h"

namespace quorvel {

// The tiles of a raster: buffers of one size, each under a key of tile column and row, made zero
// when first asked for. They are pages of a `LASrasterTileMemory`, the store's own or one that
// the rasters of a run share, which sends the least recently used tiles beyond its budget to
// temporary files.
//
// Set the size of a tile before the first `use`. Write to the buffer of `newest` only after a
// `use` that answered true, and say so with `changed`. A failure of a temporary file is printed
// and makes every later `use` fail; `failed` tells.
class LASrasterTileStore {
 public:
  using Key = std::pair<uint32_t, uint32_t>;  // Tile column and row.

  // With a memory of its own.
  explicit LASrasterTileStore(uint32_t memory_budget);
  // With a memory that others share, which must outlive the store.
  explicit LASrasterTileStore(LASrasterTileMemory& memory);

  void set_tile_bytes(uint32_t tile_bytes) { tile_bytes_ = tile_bytes; }

  // Makes the tile of the key the newest one in memory, making it when `create` asks. False when
  // there is none (and `create` is false) or a temporary file failed.
  bool use(Key key, bool create) {
    const Key* newest = newest_key();
    return (newest != nullptr && *newest == key) || find(key, create);
  }
  // The key of the tile that the last `use` found or made, while that tile is the newest in
  // memory: most lookups ask for it again, which this answers without a call.
  const Key* newest_key() const { return cache_valid_ && !failed_ ? &last_key_ : nullptr; }
  // The buffer of the tile of the last `use` that answered true.
  uint8_t* newest() const { return newest_buffer_; }
  // Its file no longer holds what its buffer holds.
  void changed() { newest_changed_ = true; }

  bool is_empty() const { return pages_.empty(); }
  // Of every tile, in the order they were made.
  const std::vector<Key>& keys() const { return keys_; }
  bool failed() const { return failed_ || pages_.memory().failed(); }

  // What the tiles have cost so far; all but the first two count the tiles of every raster that
  // shares the memory.
  uint32_t tile_bytes() const { return tile_bytes_; }
  size_t tile_count() const { return pages_.size(); }
  size_t tiles_in_memory() const { return pages_.memory().pages_in_memory(); }
  uint64_t swap_writes() const { return pages_.memory().swap_writes(); }
  uint64_t swap_reads() const { return pages_.memory().swap_reads(); }

 private:
  using Page = LASrasterTileMemory::Page;
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  // The page of each tile, by the order the tiles were made, in the memory they take; all given
  // back when the store goes.
  class Pages {
   public:
    explicit Pages(uint32_t memory_budget)
        : own_(std::make_unique<LASrasterTileMemory>(memory_budget)), memory_(own_.get()) {}
    explicit Pages(LASrasterTileMemory& memory) : memory_(&memory) {}
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;
    Pages(Pages&& other) noexcept = default;  // Leaves `other` without pages.
    Pages& operator=(Pages&& other) noexcept;
    ~Pages() { drop_all(); }

    LASrasterTileMemory& memory() const { return *memory_; }
    Page operator[](uint32_t tile) const { return pages_[tile]; }
    void push_back(Page page) { pages_.push_back(page); }
    bool empty() const { return pages_.empty(); }
    size_t size() const { return pages_.size(); }

   private:
    void drop_all();

    std::unique_ptr<LASrasterTileMemory> own_;  // Unless it shares another's.
    LASrasterTileMemory* memory_;
    std::vector<Page> pages_;
  };

  bool find(Key key, bool create);

  Pages pages_;
  uint32_t tile_bytes_ = 0;
  std::unordered_map<uint64_t, uint32_t> directory_;  // Key to tile.
  std::vector<Key> keys_;                             // Of each tile.
  Key last_key_{kNone, kNone};
  bool cache_valid_ = false;  // The tile of `last_key_` is held in memory: its page is `held_`.
  Page held_ = kNone;
  uint8_t* newest_buffer_ = nullptr;
  bool newest_changed_ = false;
  bool failed_ = false;
};

}  // namespace quorvel
