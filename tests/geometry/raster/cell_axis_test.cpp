#include "geometry/raster/cell_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace quorvel {
namespace {

struct Grid {
  double scale, offset, step;
};

// The number as the plain formula gives it.
std::optional<int32_t> plain_cell(int32_t raw, const Grid& grid) {
  const double number = std::floor((raw * grid.scale + grid.offset) / grid.step);
  if (!fits<int32_t>(number)) return std::nullopt;
  return static_cast<int32_t>(number);
}

std::optional<int32_t> cached_cell(CellAxis& axis, int32_t raw, const Grid& grid) {
  const int64_t cell = axis.cell(raw, grid.scale, grid.offset, grid.step);
  if (cell == CellAxis::kNoCell) return std::nullopt;
  return static_cast<int32_t>(cell);
}

// Raw values in scan order: runs of small steps back and forth, then steps of up to two or three
// cells either way, now and then a jump, and the values beside the cell boundaries, where
// rounding decides.
std::vector<int32_t> scan_of(const Grid& grid, std::mt19937& random) {
  std::vector<int32_t> raws;
  const double cell_width = std::abs(grid.step / grid.scale);
  const double width = std::isfinite(cell_width) ? std::clamp(cell_width, 1.0, 1e8) : 1.0;
  std::uniform_real_distribution<double> cells_away(-2.5, 2.5);
  int64_t raw = static_cast<int32_t>(random());
  for (int i = 0; i < 40000; ++i) {
    if (random() % 500 == 0) raw = static_cast<int32_t>(random());
    if (i < 20000) {
      const int direction = (i / 300) % 2 == 0 ? 1 : -1;
      raw += direction * static_cast<int64_t>(random() % 40);
    } else {
      raw += static_cast<int64_t>(cells_away(random) * width);
    }
    raw = std::clamp<int64_t>(raw, INT32_MIN, INT32_MAX);
    raws.push_back(static_cast<int32_t>(raw));
  }
  for (int64_t cell = -3; cell <= 3; ++cell) {
    const double boundary = (static_cast<double>(cell) * grid.step - grid.offset) / grid.scale;
    for (int64_t beside = -2; beside <= 2; ++beside) {
      const double near = std::round(boundary) + static_cast<double>(beside);
      if (near >= INT32_MIN && near <= INT32_MAX) raws.push_back(static_cast<int32_t>(near));
    }
  }
  for (const int32_t extreme : {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX}) {
    raws.push_back(extreme);
  }
  return raws;
}

TEST(CellAxis, GivesThePlainFormulasNumberInAnyOrder) {
  const double infinity = std::numeric_limits<double>::infinity();
  const std::vector<Grid> grids{
      {0.01, 0, 5},
      {0.01, 500000, 5},
      {0.001, -4000000, 0.1},
      {0.1, 0.05, 0.3},
      {1, 0, 1},
      {1e-7, 12.5, 3e-7},
      {1e-9, 0, 1e-9},
      {0.5, 0, 1e9},
      {1000, 0, 1},  // Cell numbers beyond 32 bits.
      {-0.01, 0, 5},
      {0, 3, 5},
      {0.01, 0, -5},
      {0.01, infinity, 5},
      {std::nan(""), 0, 5},
  };
  std::mt19937 random(11);
  for (const Grid& grid : grids) {
    CellAxis axis;
    for (const int32_t raw : scan_of(grid, random)) {
      ASSERT_EQ(cached_cell(axis, raw, grid), plain_cell(raw, grid))
          << "raw " << raw << " with scale " << grid.scale << ", offset " << grid.offset
          << ", step " << grid.step;
    }
  }
}

TEST(CellAxis, ForgetsItsRangeWhenTheGridChanges) {
  CellAxis axis;
  const Grid first{0.01, 0, 5}, shifted{0.01, 2.5, 5}, finer{0.01, 0, 1}, rescaled{0.02, 0, 5};
  for (const Grid& grid : {first, shifted, finer, rescaled, first}) {
    for (const int32_t raw : {0, 100, 249, 250, 499, 500, -1}) {
      EXPECT_EQ(cached_cell(axis, raw, grid), plain_cell(raw, grid)) << raw;
    }
  }
}

}  // namespace
}  // namespace quorvel
