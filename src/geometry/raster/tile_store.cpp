/*
 * Maps tile keys to pages of the memory and keeps at most one page held, that of the latest
 * successful lookup. A lookup first lets go of the previous page, then fetches the tile or makes
 * it. Directory, pages and keys grow together, so one index serves all three.
 */
#include "geometry/raster/tile_store.h"

#include <optional>

namespace quorvel {

namespace {

uint64_t key_of(LASrasterTileStore::Key key) { return uint64_t{key.first} << 32 | key.second; }

}  // namespace

LASrasterTileStore::LASrasterTileStore(uint32_t memory_budget) : pages_(memory_budget) {}

LASrasterTileStore::LASrasterTileStore(LASrasterTileMemory& memory) : pages_(memory) {}

LASrasterTileStore::Pages& LASrasterTileStore::Pages::operator=(Pages&& other) noexcept {
  if (this != &other) {
    // The old pages must go back before `own_` is replaced, which may destroy the memory they
    // belong to.
    drop_all();
    own_ = std::move(other.own_);
    memory_ = other.memory_;
    pages_ = std::exchange(other.pages_, {});
  }
  return *this;
}

void LASrasterTileStore::Pages::drop_all() {
  for (const Page page : pages_) memory_->drop(page);
  pages_.clear();
}

bool LASrasterTileStore::find(Key key, bool create) {
  if (failed_) return false;
  // `use` has answered the key of the lookup before when its tile is in memory; when it is not,
  // it was found missing.
  if (key == last_key_ && !create) return false;
  LASrasterTileMemory& memory = pages_.memory();
  // Letting go first allows this page to be sent out to make room for the next; the flag tells
  // whether its file copy is outdated.
  if (held_ != kNone) {
    memory.let_go(held_, newest_changed_);
    held_ = kNone;
  }
  last_key_ = key;
  cache_valid_ = false;
  newest_changed_ = false;
  const auto found = directory_.find(key_of(key));
  if (found != directory_.end()) {
    const Page page = pages_[found->second];
    newest_buffer_ = memory.use(page);
    if (newest_buffer_ == nullptr) {
      failed_ = true;
      return false;
    }
    held_ = page;
  } else {
    if (!create) return false;
    const std::optional<Page> page = memory.make(tile_bytes_);
    if (!page) {
      failed_ = true;
      return false;
    }
    held_ = *page;
    newest_buffer_ = memory.use(held_);
    directory_.emplace(key_of(key), static_cast<uint32_t>(pages_.size()));
    pages_.push_back(held_);
    keys_.push_back(key);
  }
  cache_valid_ = true;
  return true;
}

}  // namespace quorvel
