#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "point/rounding.h"

namespace quorvel {

// The cell number of a raw coordinate along one axis: floor((raw x scale + offset) / step),
// computed in doubles, when it fits 32 bits.
//
// Points come in scan order: most fall into the cell of the point before, and most others into a
// cell beside it. The number never falls as the raw value grows (while scale and step are
// positive), so the raw values of one cell form a range. This keeps the range of the last cell,
// and the first raw value of the cells met lately, each tested exactly against the formula on
// both sides, and divides only for a point that those do not place.
class CellAxis {
 public:
  // Stands for a number that does not fit 32 bits. A plain integer, rather than an optional,
  // stays in a register: the optional costs this loop a store and a reload that is not forwarded.
  static constexpr int64_t kNoCell = INT64_MIN;

  int64_t cell(int32_t raw, double scale, double offset, double step) {
    if (raw >= first_ && raw < end_ && scale == scale_ && offset == offset_ && step == step_) {
      return cell_;
    }
    return find(raw, scale, offset, step);
  }

 private:
  // Beyond every raw value: the end of the range of the highest cells.
  static constexpr int64_t kBeyondRaw = int64_t{INT32_MAX} + 1;
  static constexpr int64_t kUnknown = INT64_MIN;
  static constexpr size_t kBoundaries = 256;

  // The smallest raw value of a cell, if it was found.
  struct Boundary {
    int64_t number = kUnknown;
    int64_t first_raw = 0;
  };

  double number_of(int64_t raw) const {
    return std::floor((static_cast<double>(raw) * scale_ + offset_) / step_);
  }

  int64_t find(int32_t raw, double scale, double offset, double step);
  void use_grid(double scale, double offset, double step);
  // Keeps the cell if its range holds the raw value.
  bool enter(int64_t number, int32_t raw);
  // The smallest raw value whose number is at least `number`, if it can be found.
  std::optional<int64_t> first_raw_of(int64_t number);
  std::optional<int64_t> search_first_raw_of(int64_t number) const;

  double scale_ = 0, offset_ = 0, step_ = 0;
  bool ranges_ = false;  // Whether the grid lets the numbers grow with the raw values.
  int32_t cell_ = 0;
  int64_t first_ = 0, end_ = 0;  // The raw values of the cell, the end excluded.
  std::array<Boundary, kBoundaries> boundaries_{};
};

}  // namespace quorvel
