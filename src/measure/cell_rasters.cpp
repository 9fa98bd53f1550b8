#include "measure/cell_rasters.h"

#include <cmath>

#include "lib/model/point/random.h"
#include "lib/platform/text.h"

namespace quorvel {
namespace {

bool is_valid_step(float step, const char* name) {
  if (step > 0) return true;
  report("ERROR: could not set step size %g for %s\n", static_cast<double>(step), name);
  return false;
}

std::optional<int32_t> cell_number(double world, double step) {
  const double cell = std::floor(world / step);
  if (cell >= -2147483648.0 && cell < 2147483648.0) return static_cast<int32_t>(cell);
  return std::nullopt;
}

}  // namespace

std::optional<Cell> cell_of(const LASpointRecord& point, double step) {
  const std::optional<int32_t> col = cell_number(point.world(kX), step);
  const std::optional<int32_t> row = cell_number(point.world(kY), step);
  if (col && row) return Cell{*col, *row};
  report("ERROR: the point at %g %g lies in a cell beyond 32-bit numbers\n", point.world(kX),
         point.world(kY));
  return std::nullopt;
}

std::optional<SampleRaster> SampleRaster::create(float step, const char* name) {
  if (!is_valid_step(step, name)) return std::nullopt;
  SampleRaster raster;
  raster.step_ = step;
  return raster;
}

// Each point of a cell has the same chance to be its sample, drawn from the one generator of the
// process, until the count saturates.
bool SampleRaster::add(const LASpointRecord& point) {
  const std::optional<Cell> cell = cell_of(point, step_);
  if (!cell) return false;
  const RawPoint raw{point.X, point.Y, point.Z};
  const auto [place, made] = cells_.try_emplace({cell->row, cell->col}, Kept{raw, 1});
  if (made) return true;
  Kept& kept = place->second;
  constexpr uint32_t kShiftedDraws = 2046, kFullCount = 32767;
  const uint32_t draw = ProcessRandom::draw();
  bool replace = false;
  if (kept.count <= kShiftedDraws) {
    ++kept.count;
    replace = (draw >> 4) % kept.count == 0;
  } else if (kept.count < kFullCount) {
    ++kept.count;
    replace = draw % kept.count == 0;
  } else {
    replace = draw % kFullCount == 0;
  }
  if (replace) kept.point = raw;
  return true;
}

bool SampleRaster::has_sample_for(const LASpointRecord& point) const {
  const std::optional<Cell> cell = cell_of(point, step_);
  return cell && cells_.contains({cell->row, cell->col});
}

std::optional<RawPoint> SampleRaster::sample_at(Cell cell) const {
  const auto found = cells_.find({cell.row, cell.col});
  if (found == cells_.end()) return std::nullopt;
  return found->second.point;
}

std::optional<int32_t> SampleRaster::height_at(Cell cell) const {
  const std::optional<RawPoint> sample = sample_at(cell);
  if (!sample) return std::nullopt;
  return (*sample)[2];
}

std::optional<NumberRaster> NumberRaster::create(float step, const char* name) {
  if (!is_valid_step(step, name)) return std::nullopt;
  NumberRaster raster;
  raster.step_ = step;
  return raster;
}

std::optional<uint32_t> NumberRaster::at(const LASpointRecord& point) const {
  const std::optional<Cell> cell = cell_of(point, step_);
  if (!cell) return std::nullopt;
  return at(*cell);
}

std::optional<uint32_t> NumberRaster::at(Cell cell) const {
  const auto found = cells_.find({cell.row, cell.col});
  if (found == cells_.end()) return std::nullopt;
  return found->second;
}

bool NumberRaster::set(const LASpointRecord& point, uint32_t value) {
  const std::optional<Cell> cell = cell_of(point, step_);
  return cell && set(*cell, value);
}

bool NumberRaster::set(Cell cell, uint32_t value) {
  cells_[{cell.row, cell.col}] = value;
  return true;
}

std::optional<OccupancyRaster> OccupancyRaster::create(float step, const char* name) {
  if (!is_valid_step(step, name)) return std::nullopt;
  OccupancyRaster raster;
  raster.step_ = step;
  return raster;
}

bool OccupancyRaster::add(const LASpointRecord& point) {
  const std::optional<Cell> cell = cell_of(point, step_);
  if (!cell) return false;
  cells_[{cell->row, cell->col}] = true;
  return true;
}

}  // namespace quorvel
