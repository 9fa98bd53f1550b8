#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "measure/cell_rasters.h"
#include "measure/tlq_accumulator.h"
#include "point/point_record.h"

namespace quorvel {

// The used points of one flightline on the grid that all rasters of a run share, as what it gives
// the measurement: samples, one of its points in each cell chosen at random, or neighbours, all its
// points in each cell kept in the cell's accumulator, or both. A swath run has two flightlines,
// strip 1 giving the samples and strip 2 the neighbours; a tile run has one for each point source
// ID, giving both. Ask a flightline only for what its role gives.
class Flightline {
 public:
  enum class Role { kSamples, kNeighbors, kSamplesAndNeighbors };
  // Of its rasters, as error messages name them.
  struct RasterNames {
    const char* samples;
    const char* neighbors;
  };
  // How gathering a point ended: appended to the accumulator of the cell of the point before, or
  // to that of another cell; passed over, as its cell takes no points; or after an error message,
  // the cell was full or a raster failed.
  enum class Gathered { kAppended, kAppendedInOtherCell, kPassedOver, kCellFull, kRasterFailed };

  // Nothing after an error message that names the raster.
  static std::optional<Flightline> create(Role role, const RasterSetup& setup,
                                          const RasterNames& names, uint16_t id = 0);

  bool gives_samples() const { return samples_.has_value(); }
  bool gives_neighbors() const { return accumulator_of_cell_.has_value(); }

  SampleRaster& samples() { return *samples_; }

  // Whether the point gathered before lay in this cell.
  bool in_last_cell(Cell cell) const { return cell == last_cell_ && last_accumulator_ != kNoCell; }
  // Appends a point to the accumulator of its cell, which the first point of a cell makes. Points
  // come in scan order, so most lie in the cell of the point before, whose accumulator is at hand.
  // `takes(cell)` tells, once for each run of points in one cell, whether the cell takes points at
  // all.
  template <class Takes>
  Gathered gather(Cell cell, const LASpointRecord& point, Takes&& takes) {
    if (cell == last_cell_) {
      if (last_accumulator_ < kPassedOver) {
        return accumulators_[last_accumulator_].add_point({point.X, point.Y, point.Z})
                   ? Gathered::kAppended
                   : Gathered::kCellFull;
      }
      if (last_accumulator_ == kPassedOver) return Gathered::kPassedOver;
    }
    last_cell_ = cell;
    if (!takes(cell)) {
      last_accumulator_ = kPassedOver;
      return Gathered::kPassedOver;
    }
    return gather_in_other_cell(cell, point);
  }
  // The same where every cell takes points: true, or false after an error message.
  bool gather(Cell cell, const LASpointRecord& point) {
    const Gathered gathered = gather(cell, point, [](Cell) { return true; });
    return gathered == Gathered::kAppended || gathered == Gathered::kAppendedInOtherCell;
  }
  // Null for a cell without points.
  const TLQaccumulator* accumulator_at(Cell cell) {
    const std::optional<uint32_t> index = accumulator_of_cell_->at(cell);
    return index ? &accumulators_[*index] : nullptr;
  }
  // The points that the accumulators hold.
  int64_t neighbor_points() const;

  // Whether the sample of the cell stands out from those around it (`is_height_outlier`).
  bool is_outlier_at(Cell cell);

  // A raster whose temporary file failed has said so, and answers nothing from then on.
  bool failed() const;

  uint16_t id = 0;  // The point source ID of the flightline in a tile.
  int64_t used_points = 0;
  uint32_t removed = 0;  // Samples that the cleaning removed.

 private:
  // What `last_accumulator_` holds besides an index: the last cell takes no points, or there was
  // no point yet.
  static constexpr uint32_t kPassedOver = UINT32_MAX - 1;
  static constexpr uint32_t kNoCell = UINT32_MAX;

  Flightline() = default;

  // Defined in this header: inlined, it spares the loops that read a strip 3 % of their
  // instructions.
  Gathered gather_in_other_cell(Cell cell, const LASpointRecord& point);

  std::optional<SampleRaster> samples_;
  std::optional<NumberRaster> accumulator_of_cell_;  // An index into `accumulators_`.
  std::vector<TLQaccumulator> accumulators_;
  Cell last_cell_;
  uint32_t last_accumulator_ = kNoCell;  // Of the last cell.
};

inline Flightline::Gathered Flightline::gather_in_other_cell(Cell cell,
                                                             const LASpointRecord& point) {
  const RawPoint raw{point.X, point.Y, point.Z};
  if (const std::optional<uint32_t> index = accumulator_of_cell_->at(cell)) {
    last_accumulator_ = *index;
    return accumulators_[*index].add_point(raw) ? Gathered::kAppendedInOtherCell
                                                : Gathered::kCellFull;
  }
  const auto index = static_cast<uint32_t>(accumulators_.size());
  if (!accumulator_of_cell_->set(cell, point, index)) {
    last_accumulator_ = kNoCell;
    return Gathered::kRasterFailed;
  }
  accumulators_.emplace_back(raw);
  last_accumulator_ = index;
  return Gathered::kAppendedInOtherCell;
}

}  // namespace quorvel
