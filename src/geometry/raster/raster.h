#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/raster/cell_axis.h"
#include "geometry/raster/cell_operation.h"
#include "lib/model/point/point_record.h"
#include "lib/platform/file.h"

namespace quorvel {

// An unbounded grid of square cells over the x/y plane, each keeping one statistic of the points
// that fall into it (`set_operation`). Cells come in tiles of 100 x 100 that appear when a cell of
// theirs is first written. Tiles beyond the memory budget go to temporary files in the current
// directory, named "taemp<process>.<number>.tmp", least recently used first, where a name that
// another file holds is passed over for the next number; the files have no name while they are
// open, so none outlives the process.
//
// Set the step and the operation before the first add or set: the first tile fixes the layout.
// A failure of a temporary file is printed and makes every later call fail; `failed` tells.
class LASraster {
 public:
  static constexpr int32_t kTileSize = 100;
  static constexpr uint32_t kTileCells = kTileSize * kTileSize;
  static constexpr uint32_t kMemoryBudget = 0x20000000;
  static constexpr uint32_t kSwapFileBytes = 0x7FFFFFFF;

  explicit LASraster(uint32_t memory_budget = kMemoryBudget);
  LASraster(const LASraster&) = delete;
  LASraster& operator=(const LASraster&) = delete;
  LASraster(LASraster&&) = default;
  LASraster& operator=(LASraster&&) = default;
  ~LASraster();

  // False, changing nothing, unless the step is above 0.
  bool set_step(double step);
  // False for a word that names no operation, which then changes nothing.
  bool set_operation(std::string_view word);
  void set_current_value(int32_t first, int32_t second) { state_.current_value = {first, second}; }
  void set_track_range(bool track) { state_.track_range = track; }

  // The cell of a point is floor(world / step) in x and y. A point whose cell number does not fit
  // 32 bits lies in no cell: it is an error to add or set one, and nothing is found for it.
  // `cell_of` answers false for such a point.
  bool cell_of(const LASpointRecord& point, int32_t& col, int32_t& row) {
    const LASscaleOffset& scaling = *point.scale_offset;
    const int64_t x =
        columns_.cell(point.X, scaling.x_scale_factor, scaling.x_offset, state_.step[kX]);
    const int64_t y =
        rows_.cell(point.Y, scaling.y_scale_factor, scaling.y_offset, state_.step[kY]);
    if (x == CellAxis::kNoCell || y == CellAxis::kNoCell) return false;
    col = static_cast<int32_t>(x);
    row = static_cast<int32_t>(y);
    return true;
  }
  bool add_point(const LASpointRecord& point);
  bool add_cell(int32_t col, int32_t row, const LASpointRecord& point);
  // Nothing for an empty cell. `k` picks a component, as the operation says.
  std::optional<uint32_t> get_point(const LASpointRecord& point, int k = 0);
  std::optional<uint32_t> get_cell(int32_t col, int32_t row, int k = 0);
  // Only for operations that can be set. Does not widen the touched range.
  bool set_point(const LASpointRecord& point, uint32_t value, int k = 0);
  bool set_cell(int32_t col, int32_t row, uint32_t value, int k = 0);
  // Empties a cell of the touched range; false, doing nothing, outside it.
  bool clear_cell(int32_t col, int32_t row, int k = 0);

  // Visits every cell of the touched range that lies in a tile that exists, rows ascending in the
  // outer loop and columns ascending in the inner one: a pass over the touched range that skips
  // what is empty for certain. The visit may read and change cells but makes no tile.
  void for_each_cell(const std::function<void(int32_t col, int32_t row)>& visit) const;

  double get_cell_center_x(const LASpointRecord& point) const;
  double get_cell_center_y(const LASpointRecord& point) const;
  double get_cell_center_z(const LASpointRecord& point) const;

  // The smallest and largest column and row that an add reached, inclusive.
  int32_t min_col() const { return min_col_; }
  int32_t min_row() const { return min_row_; }
  int32_t max_col() const { return max_col_; }
  int32_t max_row() const { return max_row_; }
  bool is_empty() const { return tiles_.empty(); }
  double step_x() const { return state_.step[kX]; }
  double step_y() const { return state_.step[kY]; }

  uint32_t overflow_count() const { return state_.overflow_count; }
  int32_t value_min() const { return state_.value_min; }
  int32_t value_max() const { return state_.value_max; }
  int32_t quotient_class() const { return state_.quotient_class; }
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
  struct Place {
    uint32_t tile_col, tile_row;  // Relative to the first tile, modulo 2^32.
    uint32_t index;               // Of the cell inside the tile.
  };

  Place place_of(int32_t col, int32_t row) const {
    const auto c = static_cast<uint32_t>(col), r = static_cast<uint32_t>(row);
    constexpr auto kSize = static_cast<uint32_t>(kTileSize);
    return {c / kSize - origin_tile_col_, r / kSize - origin_tile_row_,
            (r % kSize) * kSize + c % kSize};
  }
  // Makes the tile of the cell the newest one in memory. False when there is none (and `create`
  // is false) or a temporary file failed. Most cells lie in the tile of the cell before, which is
  // answered here without a call.
  bool get_tile(int32_t col, int32_t row, bool create) {
    if (cache_valid_ && !failed_) {
      const Place place = place_of(col, row);
      if (place.tile_col == last_key_.first && place.tile_row == last_key_.second) return true;
    }
    return find_tile(col, row, create);
  }
  bool find_tile(int32_t col, int32_t row, bool create);
  void make_first_tile(int32_t col, int32_t row);
  uint32_t make_tile();
  bool bring_in(uint32_t tile);
  std::optional<uint32_t> take_oldest_buffer();
  bool swap_out(uint32_t tile);
  bool swap_in(uint32_t tile);
  std::optional<File*> swap_file_at(uint32_t slot);
  void link_newest(uint32_t tile);
  void unlink(uint32_t tile);
  RasterCell cell_at(uint32_t index) {
    return {buffers_[tiles_[newest_].buffer].get(), offsets_, operation_.layers, index};
  }
  bool tile_error(int32_t col, int32_t row);

  RasterState state_;
  CellAxis columns_, rows_;
  CellOperation operation_ = lowest_elevation();
  int32_t min_col_ = 0, min_row_ = 0, max_col_ = -1, max_row_ = -1;

  uint32_t memory_budget_;
  uint32_t max_tiles_in_memory_ = 0;
  uint32_t tile_bytes_ = 0;
  std::array<uint32_t, 3> offsets_{};
  std::vector<std::unique_ptr<uint8_t[]>> buffers_;

  uint32_t origin_tile_col_ = 0, origin_tile_row_ = 0;
  std::unordered_map<uint64_t, uint32_t> directory_;  // Tile column and row to tile.
  std::vector<Tile> tiles_;
  std::vector<std::pair<uint32_t, uint32_t>> tile_keys_;  // Column and row of each tile.
  std::pair<uint32_t, uint32_t> last_key_{kNone, kNone};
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
