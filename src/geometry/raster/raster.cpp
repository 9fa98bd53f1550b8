/*
 * Keeps a statistic for each cell of a sparse grid whose tiles come into being as cells are
 * written. A point is turned into a column and row, its tile is fetched, and the chosen operation
 * works on the bits of that one cell through a short-lived view. Tiles are told of a change when
 * the operation reports one. The first tile fixes the origin that tile keys count from, the byte
 * offsets of the layers and the start of the covered range, so the operation has to be chosen
 * before it.
 */
#include "geometry/raster/raster.h"

#include <algorithm>
#include <vector>

#include "platform/text.h"

namespace quorvel {

namespace {

// The runs of signed cell numbers that one tile covers, in ascending order: one, or two for the
// tile that holds both the largest and the smallest numbers.
struct Run {
  // Both ends belong to the run.
  int32_t first, last;
};
// Tiles number the cells as unsigned values, so negative cells follow the positive ones. If a tile
// held 1000 cells a side, tile 2147483 would start at 2147483000 and pass 2^31, giving the runs
// INT32_MIN to -2147483297 and 2147483000 to INT32_MAX.
std::vector<Run> runs_of_tile(uint32_t tile) {
  const uint64_t first = uint64_t{tile} * LASraster::kTileSize;
  // The last tile may be cut short by the end of the 32-bit numbers.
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

LASraster::LASraster(uint32_t memory_budget) : tiles_(memory_budget) {}

LASraster::LASraster(LASrasterTileMemory& memory) : tiles_(memory) {}

LASraster::~LASraster() = default;

bool LASraster::set_step(double step) {
  // Written as a negation so that NaN is refused too.
  if (!(step > 0)) return false;
  state_.step = {step, step, step};
  return true;
}

// An unknown word leaves the current operation in place. The value limits change only where the
// new operation brings its own.
bool LASraster::set_operation(std::string_view word) {
  std::optional<CellOperation> operation = cell_operation_for(word, state_.quotient_class);
  if (!operation) return false;
  operation_ = *operation;
  if (operation_.reset_min) state_.value_min = *operation_.reset_min;
  if (operation_.reset_max) state_.value_max = *operation_.reset_max;
  return true;
}

void LASraster::report_beyond_the_cells(const LASpointRecord& point) {
  report("ERROR: point at %g %g lies beyond the 32-bit cell numbers of the raster\n",
         point.world(kX), point.world(kY));
}

bool LASraster::add_point(const LASpointRecord& point) {
  int32_t col = 0, row = 0;
  if (!cell_of(point, col, row)) {
    report_beyond_the_cells(point);
    return false;
  }
  return add_cell(col, row, point);
}

bool LASraster::add_cell(int32_t col, int32_t row, const LASpointRecord& point) {
  // Has to precede the range test, since making the first tile starts the range at this cell.
  if (!get_tile(col, row, true)) return tile_error(col, row);
  // Tested first: the range seldom grows, and this runs for every point.
  if (col < min_col_ || col > max_col_ || row < min_row_ || row > max_row_) {
    min_col_ = std::min(min_col_, col);
    max_col_ = std::max(max_col_, col);
    min_row_ = std::min(min_row_, row);
    max_row_ = std::max(max_row_, row);
  }
  RasterCell cell = cell_at(place_of(col, row).index);
  if (operation_.add(cell, point, state_)) tiles_.changed();
  return true;
}

// Reading is quiet: a point beyond the cell numbers or in an absent tile gives nothing, and no
// tile is made.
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
    report_beyond_the_cells(point);
    return false;
  }
  return set_cell(col, row, value, k);
}

bool LASraster::set_cell(int32_t col, int32_t row, uint32_t value, int /*k*/) {
  if (operation_.set == nullptr) return false;
  if (!get_tile(col, row, true)) return tile_error(col, row);
  RasterCell cell = cell_at(place_of(col, row).index);
  if (operation_.set(cell, value)) tiles_.changed();
  return true;
}

bool LASraster::clear_cell(int32_t col, int32_t row, int /*k*/) {
  if (col < min_col_ || col > max_col_ || row < min_row_ || row > max_row_) return false;
  if (!get_tile(col, row, true)) return tile_error(col, row);
  RasterCell cell = cell_at(place_of(col, row).index);
  if (cell.clear()) tiles_.changed();
  return true;
}

bool LASraster::tile_error(int32_t col, int32_t row) {
  report("ERROR: cannot get tile (%d/%d)\n", col, row);
  return false;
}

// Visits row by row, columns ascending, across tile borders. Cells that were never filled are
// visited too if their tile exists and they lie in the range.
void LASraster::for_each_cell(const std::function<void(int32_t col, int32_t row)>& visit) const {
  // Each tile stands for a block of cell runs; blocks that share their rows form a band.
  struct Block {
    Run rows, cols;
  };
  std::vector<Block> blocks;
  for (const auto& [tile_col, tile_row] : tiles_.keys()) {
    // Keys are relative to the first tile; adding the origin gives back the tile's own number.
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
  // Row runs of different tiles never overlap, so blocks with the same first row also share their
  // last one.
  for (size_t band = 0; band < blocks.size();) {
    size_t end = band;
    while (end < blocks.size() && blocks[end].rows.first == blocks[band].rows.first) ++end;
    // Counted in 64 bits because the last row may be INT32_MAX, which a 32-bit counter could not
    // step past.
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

// Needs no tile. With a step of 2, x -3.5 gives (floor(-1.75) + 0.5) x 2 = -3.
double LASraster::get_cell_center_x(const LASpointRecord& point) const {
  return state_.cell_centre(kX, point.world(kX));
}
double LASraster::get_cell_center_y(const LASpointRecord& point) const {
  return state_.cell_centre(kY, point.world(kY));
}
double LASraster::get_cell_center_z(const LASpointRecord& point) const {
  return state_.cell_centre(kZ, point.world(kZ));
}

bool LASraster::find_tile(int32_t col, int32_t row, bool create) {
  if (tiles_.is_empty()) {
    // Without a first tile there is no origin to place the cell by.
    if (!create) return false;
    make_first_tile(col, row);
  }
  const Place place = place_of(col, row);
  return tiles_.use({place.tile_col, place.tile_row}, create);
}

void LASraster::make_first_tile(int32_t col, int32_t row) {
  constexpr auto kSize = static_cast<uint32_t>(kTileSize);
  // Unsigned before the division, which would otherwise round toward zero and put cells -1 and 0
  // in the same tile.
  origin_tile_col_ = static_cast<uint32_t>(col) / kSize;
  origin_tile_row_ = static_cast<uint32_t>(row) / kSize;
  min_col_ = max_col_ = col;
  min_row_ = max_row_ = row;
  uint32_t tile_bytes = 0;
  // Layers lie one after another, and an unused one of 0 bits takes no bytes. For 100 cells,
  // layers of 8, 2 and 0 bits would start at 0, 100 and 128, for 128 bytes in all.
  for (size_t layer = 0; layer < offsets_.size(); ++layer) {
    offsets_[layer] = tile_bytes;
    tile_bytes += RasterLayer::bytes_for(operation_.layers[layer].bits, kTileCells);
  }
  tiles_.set_tile_bytes(tile_bytes);
}

}  // namespace quorvel
