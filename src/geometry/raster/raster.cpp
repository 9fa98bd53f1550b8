#include "geometry/raster/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <span>

#include "lib/model/point/rounding.h"
#include "lib/platform/process.h"
#include "lib/platform/text.h"

namespace quorvel {

namespace {

constexpr uint32_t kFirstBufferCapacity = 64;

uint64_t key_of(uint32_t tile_col, uint32_t tile_row) {
  return uint64_t{tile_col} << 32 | tile_row;
}

// The runs of signed cell numbers that one tile covers, in ascending order: one, or two for the
// tile that holds both the largest and the smallest numbers.
struct Run {
  int32_t first, last;
};
std::vector<Run> runs_of_tile(uint32_t tile) {
  const uint64_t first = uint64_t{tile} * LASraster::kTileSize;
  const uint64_t last = std::min<uint64_t>(first + LASraster::kTileSize - 1, UINT32_MAX);
  constexpr uint64_t kSignBit = uint64_t{1} << 31;
  if (first < kSignBit && last >= kSignBit) {
    return {{INT32_MIN, static_cast<int32_t>(static_cast<uint32_t>(last))},
            {static_cast<int32_t>(first), INT32_MAX}};
  }
  return {{static_cast<int32_t>(static_cast<uint32_t>(first)),
           static_cast<int32_t>(static_cast<uint32_t>(last))}};
}

}  // namespace

LASraster::LASraster(uint32_t memory_budget)
    : memory_budget_(memory_budget), process_id_(current_process_id()) {}

LASraster::~LASraster() = default;

bool LASraster::set_step(double step) {
  if (!(step > 0)) return false;
  state_.step = {step, step, step};
  return true;
}

bool LASraster::set_operation(std::string_view word) {
  std::optional<CellOperation> operation = cell_operation_for(word, state_.quotient_class);
  if (!operation) return false;
  operation_ = *operation;
  if (operation_.reset_min) state_.value_min = *operation_.reset_min;
  if (operation_.reset_max) state_.value_max = *operation_.reset_max;
  return true;
}

bool LASraster::add_point(const LASpointRecord& point) {
  int32_t col = 0, row = 0;
  if (!cell_of(point, col, row)) {
    report("ERROR: point at %g %g lies beyond the 32-bit cell numbers of the raster\n",
           point.world(kX), point.world(kY));
    return false;
  }
  return add_cell(col, row, point);
}

bool LASraster::add_cell(int32_t col, int32_t row, const LASpointRecord& point) {
  if (!get_tile(col, row, true)) return tile_error(col, row);
  // Tested first: the range seldom grows, and this runs for every point.
  if (col < min_col_ || col > max_col_ || row < min_row_ || row > max_row_) {
    min_col_ = std::min(min_col_, col);
    max_col_ = std::max(max_col_, col);
    min_row_ = std::min(min_row_, row);
    max_row_ = std::max(max_row_, row);
  }
  RasterCell cell = cell_at(place_of(col, row).index);
  if (operation_.add(cell, point, state_)) tiles_[newest_].clean = false;
  return true;
}

std::optional<uint32_t> LASraster::get_point(const LASpointRecord& point, int k) {
  int32_t col = 0, row = 0;
  if (!cell_of(point, col, row)) return std::nullopt;
  return get_cell(col, row, k);
}

std::optional<uint32_t> LASraster::get_cell(int32_t col, int32_t row, int k) {
  if (!get_tile(col, row, false)) return std::nullopt;
  return operation_.get(cell_at(place_of(col, row).index), k);
}

bool LASraster::set_point(const LASpointRecord& point, uint32_t value, int k) {
  int32_t col = 0, row = 0;
  if (!cell_of(point, col, row)) {
    report("ERROR: point at %g %g lies beyond the 32-bit cell numbers of the raster\n",
           point.world(kX), point.world(kY));
    return false;
  }
  return set_cell(col, row, value, k);
}

bool LASraster::set_cell(int32_t col, int32_t row, uint32_t value, int /*k*/) {
  if (operation_.set == nullptr) return false;
  if (!get_tile(col, row, true)) return tile_error(col, row);
  RasterCell cell = cell_at(place_of(col, row).index);
  if (operation_.set(cell, value)) tiles_[newest_].clean = false;
  return true;
}

bool LASraster::clear_cell(int32_t col, int32_t row, int /*k*/) {
  if (col < min_col_ || col > max_col_ || row < min_row_ || row > max_row_) return false;
  if (!get_tile(col, row, true)) return tile_error(col, row);
  RasterCell cell = cell_at(place_of(col, row).index);
  if (cell.clear()) tiles_[newest_].clean = false;
  return true;
}

bool LASraster::tile_error(int32_t col, int32_t row) {
  report("ERROR: cannot get tile (%d/%d)\n", col, row);
  return false;
}

void LASraster::for_each_cell(const std::function<void(int32_t col, int32_t row)>& visit) const {
  // Each tile stands for a block of cell runs; blocks that share their rows form a band.
  struct Block {
    Run rows, cols;
  };
  std::vector<Block> blocks;
  for (const auto& [tile_col, tile_row] : tile_keys_) {
    for (const Run& rows : runs_of_tile(tile_row + origin_tile_row_)) {
      for (const Run& cols : runs_of_tile(tile_col + origin_tile_col_)) {
        const Run inside_rows{std::max(rows.first, min_row_), std::min(rows.last, max_row_)};
        const Run inside_cols{std::max(cols.first, min_col_), std::min(cols.last, max_col_)};
        if (inside_rows.first > inside_rows.last || inside_cols.first > inside_cols.last) continue;
        blocks.push_back({inside_rows, inside_cols});
      }
    }
  }
  std::ranges::sort(blocks, [](const Block& a, const Block& b) {
    return std::pair{a.rows.first, a.cols.first} < std::pair{b.rows.first, b.cols.first};
  });
  for (size_t band = 0; band < blocks.size();) {
    size_t end = band;
    while (end < blocks.size() && blocks[end].rows.first == blocks[band].rows.first) ++end;
    for (int64_t row = blocks[band].rows.first; row <= blocks[band].rows.last; ++row) {
      for (size_t b = band; b < end; ++b) {
        for (int64_t col = blocks[b].cols.first; col <= blocks[b].cols.last; ++col) {
          visit(static_cast<int32_t>(col), static_cast<int32_t>(row));
        }
      }
    }
    band = end;
  }
}

double LASraster::get_cell_center_x(const LASpointRecord& point) const {
  return (std::floor(point.world(kX) / state_.step[kX]) + 0.5) * state_.step[kX];
}
double LASraster::get_cell_center_y(const LASpointRecord& point) const {
  return (std::floor(point.world(kY) / state_.step[kY]) + 0.5) * state_.step[kY];
}
double LASraster::get_cell_center_z(const LASpointRecord& point) const {
  constexpr double kNoZSteps = 2e307;
  if (state_.step[kZ] == kNoZSteps) return 0.0;
  return (std::floor(point.world(kZ) / state_.step[kZ]) + 0.5) * state_.step[kZ];
}

bool LASraster::find_tile(int32_t col, int32_t row, bool create) {
  if (failed_) return false;
  if (tiles_.empty()) {
    if (!create) return false;
    make_first_tile(col, row);
  }
  const Place place = place_of(col, row);
  const std::pair key{place.tile_col, place.tile_row};
  // `get_tile` has answered the tile of the cell before when it is in memory; when it is not, it
  // was found missing.
  if (key == last_key_ && !create) return false;
  last_key_ = key;
  cache_valid_ = false;
  const auto found = directory_.find(key_of(key.first, key.second));
  uint32_t tile = 0;
  if (found != directory_.end()) {
    tile = found->second;
    if (!bring_in(tile)) return false;
  } else {
    if (!create) return false;
    tile = make_tile();
    if (tile == kNone) return false;
    directory_.emplace(key_of(key.first, key.second), tile);
    tile_keys_.push_back(key);
    link_newest(tile);
  }
  cache_valid_ = true;
  return true;
}

void LASraster::make_first_tile(int32_t col, int32_t row) {
  constexpr auto kSize = static_cast<uint32_t>(kTileSize);
  origin_tile_col_ = static_cast<uint32_t>(col) / kSize;
  origin_tile_row_ = static_cast<uint32_t>(row) / kSize;
  min_col_ = max_col_ = col;
  min_row_ = max_row_ = row;
  tile_bytes_ = 0;
  for (size_t layer = 0; layer < offsets_.size(); ++layer) {
    offsets_[layer] = tile_bytes_;
    tile_bytes_ += RasterLayer::bytes_for(operation_.layers[layer].bits, kTileCells);
  }
  // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): every operation has a layer, set before this
  max_tiles_in_memory_ = std::max(memory_budget_ / tile_bytes_, 1U);
  buffers_.reserve(std::min(kFirstBufferCapacity, max_tiles_in_memory_));
  tiles_per_swap_file_ = kSwapFileBytes / tile_bytes_;
  swap_slots_used_ = 0;
}

// A new tile, in memory but not yet in the list.
uint32_t LASraster::make_tile() {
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
bool LASraster::bring_in(uint32_t tile) {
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
std::optional<uint32_t> LASraster::take_oldest_buffer() {
  const uint32_t oldest = oldest_;
  if (!swap_out(oldest)) return std::nullopt;
  unlink(oldest);
  const uint32_t buffer = tiles_[oldest].buffer;
  tiles_[oldest].buffer = kNone;
  return buffer;
}

std::optional<File*> LASraster::swap_file_at(uint32_t slot) {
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

bool LASraster::swap_out(uint32_t tile) {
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

bool LASraster::swap_in(uint32_t tile) {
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

void LASraster::link_newest(uint32_t tile) {
  tiles_[tile].older = newest_;
  tiles_[tile].newer = kNone;
  if (newest_ != kNone) tiles_[newest_].newer = tile;
  newest_ = tile;
  if (oldest_ == kNone) oldest_ = tile;
}

void LASraster::unlink(uint32_t tile) {
  Tile& t = tiles_[tile];
  (t.newer == kNone ? newest_ : tiles_[t.newer].older) = t.older;
  (t.older == kNone ? oldest_ : tiles_[t.older].newer) = t.newer;
  t.newer = t.older = kNone;
}

}  // namespace quorvel
