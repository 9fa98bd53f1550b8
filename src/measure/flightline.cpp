/*
 * Builds the rasters that a flightline's role calls for, and computes the totals and checks that
 * span them. An optional raster left empty marks what the role doesn't give.
 */
#include "measure/flightline.h"

#include "measure/cell_block.h"

namespace quorvel {

std::optional<Flightline> Flightline::create(Role role, const RasterSetup& setup,
                                             const RasterNames& names, uint16_t id) {
  Flightline line;
  line.id = id;
  bool created = true;
  if (role != Role::kNeighbors) {
    line.samples_ = SampleRaster::create(setup, names.samples);
    created = line.samples_.has_value();
  }
  if (role != Role::kSamples) {
    line.accumulator_of_cell_ = NumberRaster::create(setup, names.neighbors);
    created = created && line.accumulator_of_cell_.has_value();
  }
  if (!created) return std::nullopt;
  return line;
}

int64_t Flightline::neighbor_points() const {
  int64_t total = 0;
  for (const TLQaccumulator& accumulator : accumulators_) total += accumulator.get_num_points();
  return total;
}

// Dereferences `samples_` unchecked, so the role must give samples. A surrounding cell without a
// sample reaches the test as nothing, whereas an empty centre cell counts as height 0.
bool Flightline::is_outlier_at(Cell cell) {
  SampleRaster& samples = *samples_;
  return is_height_outlier(samples.height_at(cell).value_or(0), [&](int32_t dc, int32_t dr) {
    return samples.height_at(Cell{cell.col + dc, cell.row + dr});
  });
}

bool Flightline::failed() const {
  return (samples_ && samples_->failed()) ||
         (accumulator_of_cell_ && accumulator_of_cell_->failed());
}

}  // namespace quorvel
