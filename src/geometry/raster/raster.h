#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "geometry/raster/cell_axis.h"
#include "geometry/raster/cell_operation.h"
#include "geometry/raster/tile_store.h"
#include "point/point_record.h"

namespace quorvel {

// An unbounded grid of square cells over the x/y plane, each keeping one statistic of the points
// that fall into it (`set_operation`). Cells come in tiles of 100 x 100 that appear when a cell of
// theirs is first written; the tiles are kept in a `LASrasterTileStore`, which sends those beyond
// the memory budget to temporary files. The budget is the raster's own, or that of a
// `LASrasterTileMemory` that other rasters share.
//
// Set the step and the operation before the first add or set: the first tile fixes the layout.
// A failure of a temporary file is printed and makes every later call fail; `failed` tells.
class LASraster {
 public:
  static constexpr int32_t kTileSize = 100;
  static constexpr uint32_t kTileCells = kTileSize * kTileSize;
  static constexpr uint32_t kMemoryBudget = 0x20000000;

  explicit LASraster(uint32_t memory_budget = kMemoryBudget);
  // The memory must outlive the raster.
  explicit LASraster(LASrasterTileMemory& memory);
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
  // `cell_of` answers false for such a point, and `report_beyond_the_cells` prints the error.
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
  static void report_beyond_the_cells(const LASpointRecord& point);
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
  bool is_empty() const { return tiles_.is_empty(); }
  double step_x() const { return state_.step[kX]; }
  double step_y() const { return state_.step[kY]; }

  uint32_t overflow_count() const { return state_.overflow_count; }
  int32_t value_min() const { return state_.value_min; }
  int32_t value_max() const { return state_.value_max; }
  int32_t quotient_class() const { return state_.quotient_class; }
  bool failed() const { return tiles_.failed(); }

  // What the tiles have cost so far.
  const LASrasterTileStore& tiles() const { return tiles_; }

 private:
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
  // Makes the tile of the cell the newest one in the store. False when there is none (and
  // `create` is false) or a temporary file failed. Most cells lie in the tile of the cell before,
  // which is answered here without a call.
  bool get_tile(int32_t col, int32_t row, bool create) {
    if (const LASrasterTileStore::Key* newest = tiles_.newest_key()) {
      const Place place = place_of(col, row);
      if (place.tile_col == newest->first && place.tile_row == newest->second) return true;
    }
    return find_tile(col, row, create);
  }
  // Out of line on purpose: inlined into the lookups, it makes each of them save registers for
  // the rare search, a few instructions more for every point.
  [[gnu::noinline]] bool find_tile(int32_t col, int32_t row, bool create);
  void make_first_tile(int32_t col, int32_t row);
  RasterCell cell_at(uint32_t index) {
    return {tiles_.newest(), offsets_, operation_.layers, index};
  }
  bool tile_error(int32_t col, int32_t row);

  RasterState state_;
  CellAxis columns_, rows_;
  CellOperation operation_ = lowest_elevation();
  int32_t min_col_ = 0, min_row_ = 0, max_col_ = -1, max_row_ = -1;
  std::array<uint32_t, 3> offsets_{};  // Of each layer in the buffer of a tile.
  uint32_t origin_tile_col_ = 0, origin_tile_row_ = 0;
  LASrasterTileStore tiles_;
};

}  // namespace quorvel
