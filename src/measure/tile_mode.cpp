/*
 * Splits one tile into flightlines by point source ID and measures them against each other where
 * they share cells. While the tile is read, each used point goes into the samples and the
 * neighbours of its own flightline, and a bit for that flightline is set in the mask of the cell.
 * A census of these masks then decides whether there is any overlap, before samples are cleaned,
 * written and measured. The index of a flightline is both its place in flightlines_ and its bit,
 * so flightlines must not be reordered.
 */
#include "measure/tile_mode.h"

#include <array>
#include <bit>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "geometry/raster/raster.h"
#include "measure/measure_run.h"
#include "measure/run_messages.h"
#include "measure/sample_writer.h"
#include "platform/text.h"
#include "point/layers.h"

namespace quorvel {
namespace {

// A tile holds at most this many flightlines: each has a bit in the mask of a cell.
constexpr size_t kMostFlightlines = 32;
constexpr Flightline::RasterNames kRasterNames{"occupancy raster", "neighbor raster"};

class TileRun final : public MeasureRun {
 public:
  using MeasureRun::MeasureRun;

  RunEnd run();

 private:
  void for_each_cell(const CellVisit& visit) override { flightlines_in_cell_->for_each(visit); }
  void remove_sample(Cell cell, size_t flightline) override {
    // A cell without a mask counts as 0. Removing flightline 1 from mask 6 (flightlines 1 and 2)
    // leaves 4, so flightline 2 keeps its sample there.
    const FlightlineMask mask = flightlines_in_cell_->at(cell).value_or(0);
    flightlines_in_cell_->set(cell, mask & ~(1U << flightline));
  }
  bool cells_failed() const override { return flightlines_in_cell_->failed(); }

  RunEnd read_tile(LASreader& tile);
  // Nothing after an error message that calls for the usage.
  std::optional<size_t> flightline_of(uint16_t id);
  bool take_census();
  // The samples that the cleaning removed, by point source ID.
  void report_removals();

  std::string name_;
  std::optional<NumberRaster> flightlines_in_cell_;  // A mask of flightlines for each cell.
  std::map<uint16_t, size_t> flightline_of_id_;
};

RunEnd TileRun::run() {
  inputs_.set_decompression_mask(LAYER_Z | LAYER_POINT_SOURCE);
  std::unique_ptr<LASreader> tile = inputs_.open();
  name_ = inputs_.current_file_name();
  if (!tile) {
    report("ERROR: could not open lasreader for '%s'\n", name_.c_str());
    return RunEnd::kFailedWithUsage;
  }
  if (options_.verbose) report("reading '%s' and storing points by source ID ...\n", name_.c_str());
  flightlines_in_cell_ = NumberRaster::create(raster_setup(), "overlap raster");
  if (!flightlines_in_cell_) return RunEnd::kFailedWithUsage;
  if (const RunEnd end = read_tile(*tile); end != RunEnd::kCompleted) return end;
  // The census has to precede the cleaning, which takes bits out of the masks and would lower the
  // overlap it reports.
  if (!take_census()) return RunEnd::kFailed;
  const uint32_t removed = clean_samples();
  if (options_.very_verbose && removed > 0) report_removals();
  if (rasters_failed()) return RunEnd::kFailed;
  // read_tile() has closed the reader, but the object lives until the end of this method, so its
  // header can still be used here and for the measuring.
  if (options_.sample_file_name && !write_samples(tile_sample_header(tile->header))) {
    return RunEnd::kFailed;
  }
  if (!measure_samples(tile_layout(name_), tile->header.scale_offset()) || rasters_failed()) {
    return RunEnd::kFailed;
  }
  release();
  if (!input_failed_) return RunEnd::kCompleted;
  report_damaged_input("tile", name_);
  return RunEnd::kFailed;
}

// Indexes are given in the order in which IDs first appear: the IDs 7, 3, 7 yield 0, 1, 0.
std::optional<size_t> TileRun::flightline_of(uint16_t id) {
  if (const auto found = flightline_of_id_.find(id); found != flightline_of_id_.end()) {
    return found->second;
  }
  const size_t index = flightlines_.size();
  // Checked before a flightline is created, because index 32 would have no bit in the mask.
  if (index == kMostFlightlines) {
    report("ERROR: over %zu different point source IDs in tile. too many.\n", kMostFlightlines);
    return std::nullopt;
  }
  std::optional<Flightline> line =
      Flightline::create(Flightline::Role::kSamplesAndNeighbors, raster_setup(), kRasterNames, id);
  if (!line) return std::nullopt;
  flightlines_.push_back(std::move(*line));
  flightline_of_id_.emplace(id, index);
  return index;
}

RunEnd TileRun::read_tile(LASreader& tile) {
  const LASpointRecord& point = tile.point;
  // Empty at first, so the first point is looked up whatever its ID, 0 included. After that the
  // map is searched only when the ID changes, which is rare where points of a flightline follow
  // one another.
  std::optional<uint16_t> previous_id;
  size_t index = 0;
  while (tile.read_point()) {
    if (point.point_source_ID != previous_id) {
      const std::optional<size_t> found = flightline_of(point.point_source_ID);
      if (!found) return RunEnd::kFailedWithUsage;
      index = *found;
      previous_id = point.point_source_ID;
    }
    if (!is_used(point)) continue;
    // Taken anew for each point, since flightline_of() may add to the vector and thereby move its
    // elements.
    Flightline& line = flightlines_[index];
    const std::optional<Cell> cell = line.samples().cell_of(point);
    // The raster of a tile must take in every used point, so one beyond its cells ends the run,
    // unlike in a swath run, which skips it.
    if (!cell) {
      LASraster::report_beyond_the_cells(point);
      return RunEnd::kFailed;
    }
    // The cell of the point that the flightline gathered before holds the flightline already.
    if (!line.in_last_cell(*cell)) {
      const FlightlineMask bit = 1U << index;
      const FlightlineMask mask = flightlines_in_cell_->at(*cell).value_or(0);
      // The bit is set only if missing, and the bits of other flightlines in the cell are kept:
      // mask 1 becomes 5 when flightline 2 arrives.
      if ((mask & bit) == 0 && !flightlines_in_cell_->set(*cell, point, mask | bit)) {
        return RunEnd::kFailed;
      }
    }
    // Gathering has to follow the test of the last cell above, as it makes this cell the last one.
    if (!line.samples().add(*cell, point) || !line.gather(*cell, point)) return RunEnd::kFailed;
    ++line.used_points;
  }
  input_failed_ |= tile.failed();
  tile.close();
  if (tile.passing_on_failed()) {
    report_failed_passing_on("tile", name_);
    return RunEnd::kFailed;
  }
  // A tile without points has no flightline at all and passes this test; take_census() then stops
  // it, as no cell overlaps.
  if (flightlines_.size() == 1) {
    report("ERROR: all points of '%s' have point source ID %d. no overlap.\n", name_.c_str(),
           flightlines_[0].id);
    return RunEnd::kFailed;
  }
  if (options_.very_verbose) {
    report("took %g sec. points have %zu different point source IDs:\n", lap(),
           flightlines_.size());
    for (const Flightline& line : flightlines_) {
      report("  with ID %5d there are %12lld points\n", line.id,
             static_cast<long long>(line.used_points));
    }
    report("now computing overlaps ...\n");
  } else if (options_.verbose) {
    report("took %g sec. now computing overlaps ...\n", lap());
  }
  return RunEnd::kCompleted;
}

bool TileRun::take_census() {
  // One entry more than there can be flightlines, because the number of bits set in a mask runs
  // from 0 to 32.
  std::array<uint32_t, kMostFlightlines + 1> cells_with{};
  uint32_t cells = 0;
  flightlines_in_cell_->for_each([&](Cell, FlightlineMask mask) {
    ++cells;
    ++cells_with[static_cast<size_t>(std::popcount(mask))];
  });
  // Overlap needs at least two flightlines. The masks 1, 2, 3 and 7 make four cells, two of them
  // with a single flightline, so two overlap, or 50.00 %.
  const uint32_t overlapping = cells - cells_with[0] - cells_with[1];
  const auto percent = [&](uint32_t count) { return cells == 0 ? 0.0 : 100.0 * count / cells; };
  if (options_.verbose) {
    report("took %g sec. %u of %u cells have overlap (%.2f %%).\n", lap(), overlapping, cells,
           percent(overlapping));
  }
  if (options_.very_verbose && flightlines_.size() > 1) {
    for (size_t m = 2; m <= flightlines_.size(); ++m) {
      report(" %6.2f %% of cells have %zu flightlines (%u cells).\n", percent(cells_with[m]), m,
             cells_with[m]);
    }
  }
  if (overlapping == 0) {
    report("ERROR: no overlapping flightlines in tile '%s'.\n", name_.c_str());
    return false;
  }
  return true;
}

void TileRun::report_removals() {
  for (const Flightline& line : flightlines_) {
    report("  removed %u samples with point source ID %d\n", line.removed, line.id);
  }
}

}  // namespace

RunEnd measure_tile(const MeasureOptions& options, LASinputOpener& inputs) {
  return TileRun(options, inputs).run();
}

}  // namespace quorvel
