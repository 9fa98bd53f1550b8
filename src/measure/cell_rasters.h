#pragma once

#include <cstdint>
#include <optional>

#include <map>
#include <utility>
#include "lib/model/point/point_record.h"
#include "measure/tlq_accumulator.h"

namespace quorvel {

// A cell of the grid that all rasters of a run share.
struct Cell {
  int32_t col = 0;
  int32_t row = 0;
};

// The cell of a point, or nothing after an error message when its number does not fit 32 bits.
std::optional<Cell> cell_of(const LASpointRecord& point, double step);

// Cells in the order of every pass over them: rows ascending, and columns within a row.
template <class Value>
using CellMap = std::map<std::pair<int32_t, int32_t>, Value>;

// One randomly chosen point of a strip in each cell: the samples.
class SampleRaster {
 public:
  // Nothing after an error message that names the raster.
  static std::optional<SampleRaster> create(float step, const char* name);

  bool add(const LASpointRecord& point);
  bool has_sample_for(const LASpointRecord& point) const;
  std::optional<RawPoint> sample_at(Cell cell) const;
  std::optional<int32_t> height_at(Cell cell) const;

 private:
  struct Kept {
    RawPoint point;
    uint16_t count;  // Of the points that the cell has seen, up to 32767.
  };

  double step_ = 1;
  CellMap<Kept> cells_;
};

// A number in each cell that holds one: the index of an accumulator, or a mask of flightlines.
class NumberRaster {
 public:
  static std::optional<NumberRaster> create(float step, const char* name);

  std::optional<uint32_t> at(const LASpointRecord& point) const;
  std::optional<uint32_t> at(Cell cell) const;
  bool set(const LASpointRecord& point, uint32_t value);
  bool set(Cell cell, uint32_t value);

  // Every cell that holds a number other than 0, rows ascending outside, columns inside.
  template <class Visit>
  void for_each(Visit&& visit) const {
    for (const auto& [key, value] : cells_) {
      if (value != 0) visit(Cell{key.second, key.first}, value);
    }
  }

 private:
  double step_ = 1;
  CellMap<uint32_t> cells_;
};

// Whether each cell was marked.
class OccupancyRaster {
 public:
  static std::optional<OccupancyRaster> create(float step, const char* name);

  bool add(const LASpointRecord& point);
  void clear(Cell cell) { cells_.erase({cell.row, cell.col}); }

  // Every marked cell, rows ascending outside, columns inside.
  template <class Visit>
  void for_each(Visit&& visit) const {
    for (const auto& [key, value] : cells_) visit(Cell{key.second, key.first});
  }

 private:
  double step_ = 1;
  CellMap<bool> cells_;
};

}  // namespace quorvel
