#include "geometry/raster/tile_store.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "lib/platform/process.h"
#include "lib/platform/text.h"

namespace quorvel {

namespace {

constexpr uint32_t kFirstBufferCapacity = 64;

uint64_t key_of(LASrasterTileStore::Key key) { return uint64_t{key.first} << 32 | key.second; }

}  // namespace

LASrasterTileStore::LASrasterTileStore(uint32_t memory_budget)
    : memory_budget_(memory_budget), process_id_(current_process_id()) {}

void LASrasterTileStore::set_tile_bytes(uint32_t tile_bytes) {
  tile_bytes_ = tile_bytes;
  // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): tiles have bytes: operations have layers
  max_tiles_in_memory_ = std::max(memory_budget_ / tile_bytes_, 1U);
  buffers_.reserve(std::min(kFirstBufferCapacity, max_tiles_in_memory_));
  tiles_per_swap_file_ = kSwapFileBytes / tile_bytes_;
  swap_slots_used_ = 0;
}

bool LASrasterTileStore::find(Key key, bool create) {
  if (failed_) return false;
  // `use` has answered the key of the lookup before when its tile is in memory; when it is not,
  // it was found missing.
  if (key == last_key_ && !create) return false;
  last_key_ = key;
  cache_valid_ = false;
  const auto found = directory_.find(key_of(key));
  uint32_t tile = 0;
  if (found != directory_.end()) {
    tile = found->second;
    if (!bring_in(tile)) return false;
  } else {
    if (!create) return false;
    tile = make_tile();
    if (tile == kNone) return false;
    directory_.emplace(key_of(key), tile);
    keys_.push_back(key);
    link_newest(tile);
  }
  cache_valid_ = true;
  return true;
}

// A new tile, in memory but not yet in the list.
uint32_t LASrasterTileStore::make_tile() {
  Tile tile;
  if (buffers_.size() < max_tiles_in_memory_) {
    tile.buffer = static_cast<uint32_t>(buffers_.size());
    buffers_.push_back(std::make_unique<uint8_t[]>(tile_bytes_));
  } else {
    const std::optional<uint32_t> buffer = take_oldest_buffer();
    if (!buffer) return kNone;
    tile.buffer = *buffer;
    std::memset(buffers_[tile.buffer].get(), 0, tile_bytes_);
  }
  tiles_.push_back(tile);
  return static_cast<uint32_t>(tiles_.size() - 1);
}

// Makes a tile that exists the newest one in memory.
bool LASrasterTileStore::bring_in(uint32_t tile) {
  if (tile == newest_) return true;
  if (tiles_[tile].buffer != kNone) {
    unlink(tile);
    link_newest(tile);
    return true;
  }
  const std::optional<uint32_t> buffer = take_oldest_buffer();
  if (!buffer) return false;
  tiles_[tile].buffer = *buffer;
  if (!swap_in(tile)) return false;
  link_newest(tile);
  return true;
}

// The buffer of the least recently used tile, which goes to its temporary file.
std::optional<uint32_t> LASrasterTileStore::take_oldest_buffer() {
  const uint32_t oldest = oldest_;
  if (!swap_out(oldest)) return std::nullopt;
  unlink(oldest);
  const uint32_t buffer = tiles_[oldest].buffer;
  tiles_[oldest].buffer = kNone;
  return buffer;
}

std::optional<File*> LASrasterTileStore::swap_file_at(uint32_t slot) {
  const uint32_t number = slot / tiles_per_swap_file_;
  while (swap_files_.size() <= number) {
    // A name that a file of another process holds is passed over for the next.
    std::string name;
    std::optional<File> file;
    do {
      name = format_text("taemp%d.%u.tmp", process_id_, swap_names_tried_++);
      file = File::create_temporary(name);
    } while (!file && system_error_is_name_taken());
    if (!file) {
      report("ERROR: cannot create temporary file '%s': %s\n", name.c_str(),
             system_error_text().c_str());
      return std::nullopt;
    }
    swap_files_.push_back(std::move(*file));
  }
  File& file = swap_files_[number];
  if (!file.seek(int64_t{slot % tiles_per_swap_file_} * tile_bytes_)) {
    report("ERROR: cannot seek in temporary file '%s': %s\n", file.name().c_str(),
           system_error_text().c_str());
    return std::nullopt;
  }
  return &file;
}

bool LASrasterTileStore::swap_out(uint32_t tile) {
  Tile& t = tiles_[tile];
  if (t.clean) return true;
  if (t.slot == kNone) t.slot = swap_slots_used_++;
  const std::optional<File*> file = swap_file_at(t.slot);
  if (file && (*file)->write(std::span<const uint8_t>(buffers_[t.buffer].get(), tile_bytes_))) {
    ++swap_writes_;
    t.clean = true;
    return true;
  }
  if (file) {
    report("ERROR: cannot write tile to temporary file '%s': %s\n", (*file)->name().c_str(),
           system_error_text().c_str());
  }
  failed_ = true;
  return false;
}

bool LASrasterTileStore::swap_in(uint32_t tile) {
  Tile& t = tiles_[tile];
  const std::optional<File*> file = swap_file_at(t.slot);
  if (!file) {
    failed_ = true;
    return false;
  }
  std::span<uint8_t> rest(buffers_[t.buffer].get(), tile_bytes_);
  while (!rest.empty()) {
    const std::optional<size_t> count = (*file)->read(rest);
    if (!count || *count == 0) {
      report("ERROR: cannot read tile from temporary file '%s': %s\n", (*file)->name().c_str(),
             count ? "it ends early" : system_error_text().c_str());
      failed_ = true;
      return false;
    }
    rest = rest.subspan(*count);
  }
  ++swap_reads_;
  t.clean = true;
  return true;
}

void LASrasterTileStore::link_newest(uint32_t tile) {
  tiles_[tile].older = newest_;
  tiles_[tile].newer = kNone;
  if (newest_ != kNone) tiles_[newest_].newer = tile;
  newest_ = tile;
  if (oldest_ == kNone) oldest_ = tile;
}

void LASrasterTileStore::unlink(uint32_t tile) {
  Tile& t = tiles_[tile];
  (t.newer == kNone ? newest_ : tiles_[t.newer].older) = t.older;
  (t.older == kNone ? oldest_ : tiles_[t.older].newer) = t.newer;
  t.newer = t.older = kNone;
}

}  // namespace quorvel
