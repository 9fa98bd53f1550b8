#pragma once

#include <cstdint>
#include <optional>

#include "geometry/raster/raster.h"
#include "measure/raw_point.h"
#include "point/point_record.h"

namespace quorvel {

// A cell of the grid that all rasters of a run share.
struct Cell {
  int32_t col = 0;
  int32_t row = 0;

  bool operator==(const Cell&) const = default;
};

// What the rasters of a run are made with.
struct RasterSetup {
  float step = 5;
  // That the tiles of all rasters of the run share. Without it, each raster has a budget of its
  // own.
  LASrasterTileMemory* memory = nullptr;
};

// One randomly chosen point of a strip in each cell: the samples. Reading moves its tiles, so
// even reading changes it.
class SampleRaster {
 public:
  // Nothing after an error message that names the raster.
  static std::optional<SampleRaster> create(const RasterSetup& setup, const char* name);

  bool add(const LASpointRecord& point) { return raster_.add_point(point); }
  // The same for a point whose cell the caller has found.
  bool add(Cell cell, const LASpointRecord& point) {
    return raster_.add_cell(cell.col, cell.row, point);
  }
  // The cell of a point on the grid of every raster of the run, if it lies in one.
  std::optional<Cell> cell_of(const LASpointRecord& point) {
    Cell cell;
    if (!raster_.cell_of(point, cell.col, cell.row)) return std::nullopt;
    return cell;
  }
  bool has_sample_in(Cell cell) { return raster_.get_cell(cell.col, cell.row).has_value(); }
  std::optional<RawPoint> sample_at(Cell cell);
  std::optional<int32_t> height_at(Cell cell);
  bool failed() const { return raster_.failed(); }

 private:
  explicit SampleRaster(const RasterSetup& setup);

  LASraster raster_;
};

// A number in each cell that holds one: the index of an accumulator, or a mask of flightlines.
class NumberRaster {
 public:
  static std::optional<NumberRaster> create(const RasterSetup& setup, const char* name);

  std::optional<uint32_t> at(Cell cell) { return raster_.get_cell(cell.col, cell.row); }
  // For the cell of a point: widens the range that passes visit.
  bool set(Cell cell, const LASpointRecord& point, uint32_t value) {
    raster_.set_current_value(static_cast<int32_t>(value), 0);
    return raster_.add_cell(cell.col, cell.row, point);
  }
  bool set(Cell cell, uint32_t value) { return raster_.set_cell(cell.col, cell.row, value); }
  bool failed() const { return raster_.failed(); }

  // Every cell that holds a number other than 0, rows ascending outside, columns inside.
  template <class Visit>
  void for_each(Visit&& visit) {
    raster_.for_each_cell([&](int32_t col, int32_t row) {
      const std::optional<uint32_t> value = raster_.get_cell(col, row);
      if (value && *value != 0) visit(Cell{col, row}, *value);
    });
  }

 private:
  explicit NumberRaster(const RasterSetup& setup);

  LASraster raster_;
};

// Whether each cell was marked.
class OccupancyRaster {
 public:
  static std::optional<OccupancyRaster> create(const RasterSetup& setup, const char* name);

  bool add(const LASpointRecord& point) { return raster_.add_point(point); }
  // The same for a point whose cell the caller has found.
  bool add(Cell cell, const LASpointRecord& point) {
    return raster_.add_cell(cell.col, cell.row, point);
  }
  bool clear(Cell cell) { return raster_.clear_cell(cell.col, cell.row); }
  bool failed() const { return raster_.failed(); }

  // Every marked cell, rows ascending outside, columns inside.
  template <class Visit>
  void for_each(Visit&& visit) {
    raster_.for_each_cell([&](int32_t col, int32_t row) {
      const std::optional<uint32_t> value = raster_.get_cell(col, row);
      if (value && *value != 0) visit(Cell{col, row});
    });
  }

  LASraster& raster() { return raster_; }

 private:
  explicit OccupancyRaster(const RasterSetup& setup);

  LASraster raster_;
};

}  // namespace quorvel
