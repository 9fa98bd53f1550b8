#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/platform/file.h"

namespace quorvel {

// The tiles of a raster: buffers of one size, each under a key of tile column and row, made zero
// when first asked for. They take at most the memory budget; beyond it the least recently used
// tile goes to a temporary file in the current directory, named "taemp<process>.<number>.tmp",
// where a name that another file holds is passed over for the next number. The files have no
// name while they are open, so none outlives the process. A tile that was only read since it came
// back from its file is not written again.
//
// Set the size of a tile before the first `use`. Write to the buffer of `newest` only after a
// `use` that answered true, and say so with `changed`. A failure of a temporary file is printed
// and makes every later `use` fail; `failed` tells.
class LASrasterTileStore {
 public:
  using Key = std::pair<uint32_t, uint32_t>;  // Tile column and row.

  // A temporary file holds as many tiles as fit into this many bytes; the next ones go to the
  // next file.
  static constexpr uint32_t kSwapFileBytes = 0x7FFFFFFF;

  explicit LASrasterTileStore(uint32_t memory_budget);

  void set_tile_bytes(uint32_t tile_bytes);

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
  uint8_t* newest() const { return buffers_[tiles_[newest_].buffer].get(); }
  // Its file no longer holds what its buffer holds.
  void changed() { tiles_[newest_].clean = false; }

  bool is_empty() const { return tiles_.empty(); }
  // Of every tile, in the order they were made.
  const std::vector<Key>& keys() const { return keys_; }
  bool failed() const { return failed_; }

  // What the tiles have cost so far.
  uint32_t tile_bytes() const { return tile_bytes_; }
  size_t tile_count() const { return tiles_.size(); }
  size_t tiles_in_memory() const { return buffers_.size(); }
  uint64_t swap_writes() const { return swap_writes_; }
  uint64_t swap_reads() const { return swap_reads_; }

 private:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  struct Tile {
    uint32_t buffer = kNone;  // Into `buffers_`; none while the tile is in its temporary file.
    uint32_t slot = kNone;    // Its place in the temporary files, once it has one.
    bool clean = false;       // The temporary file holds what the buffer holds.
    uint32_t newer = kNone;   // Neighbours in the list of tiles in memory, newest first.
    uint32_t older = kNone;
  };

  bool find(Key key, bool create);
  uint32_t make_tile();
  bool bring_in(uint32_t tile);
  std::optional<uint32_t> take_oldest_buffer();
  bool swap_out(uint32_t tile);
  bool swap_in(uint32_t tile);
  std::optional<File*> swap_file_at(uint32_t slot);
  void link_newest(uint32_t tile);
  void unlink(uint32_t tile);

  uint32_t memory_budget_;
  uint32_t max_tiles_in_memory_ = 0;
  uint32_t tile_bytes_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> buffers_;

  std::unordered_map<uint64_t, uint32_t> directory_;  // Key to tile.
  std::vector<Tile> tiles_;
  std::vector<Key> keys_;  // Of each tile.
  Key last_key_{kNone, kNone};
  bool cache_valid_ = false;
  uint32_t newest_ = kNone, oldest_ = kNone;

  uint32_t tiles_per_swap_file_ = 0;
  uint32_t swap_slots_used_ = 0;
  std::vector<File> swap_files_;
  uint32_t swap_names_tried_ = 0;  // The number in the name of the next temporary file.
  uint64_t swap_writes_ = 0, swap_reads_ = 0;
  int process_id_;
  bool failed_ = false;
};

}  // namespace quorvel
