#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "lib/model/point/rounding.h"

namespace quorvel {

// The cell number of a raw coordinate along one axis: floor((raw x scale + offset) / step),
// computed in doubles, when it fits 32 bits.
//
// Points come in scan order, so most fall into the cell of the point before. The number never
// falls as the raw value grows (while scale and step are positive), so the raw values of one cell
// form a range; this keeps the range of the last cell, with its ends tested exactly, and divides
// only for a point beyond it.
class CellAxis {
 public:
  // False when the number does not fit 32 bits. The number comes back through `cell`, since an
  // optional return costs this loop a store and a reload that cannot be forwarded.
  bool cell(int32_t raw, double scale, double offset, double step, int32_t& cell) {
    if (raw >= first_ && raw < end_ && scale == scale_ && offset == offset_ && step == step_) {
      cell = cell_;
      return true;
    }
    return find(raw, scale, offset, step, cell);
  }

 private:
  // Beyond every raw value: the end of the range of the highest cells.
  static constexpr int64_t kBeyondRaw = int64_t{INT32_MAX} + 1;

  double number(int64_t raw) const {
    return std::floor((static_cast<double>(raw) * scale_ + offset_) / step_);
  }

  // Computes the cell, and its range when it can.
  bool find(int32_t raw, double scale, double offset, double step, int32_t& cell);
  // The smallest raw value whose number is at least `wanted`, if it could be found.
  std::optional<int64_t> first_raw_of(double wanted) const;

  double scale_ = 0, offset_ = 0, step_ = 0;
  int32_t cell_ = 0;
  int64_t first_ = 0, end_ = 0;  // The raw values of the cell, the end excluded.
};

}  // namespace quorvel
