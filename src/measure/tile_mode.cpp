#include "measure/tile_mode.h"

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/model/point/layers.h"
#include "lib/platform/stopwatch.h"
#include "lib/platform/text.h"
#include "measure/cell_block.h"
#include "measure/cell_rasters.h"
#include "measure/neighbor_phase.h"
#include "measure/result_file.h"
#include "measure/run_messages.h"
#include "measure/sample_writer.h"

namespace quorvel {
namespace {

// A tile holds at most this many flightlines: each has a bit in the mask of a cell.
constexpr size_t kMostFlightlines = 32;

// The points of one point source ID.
struct Flightline {
  uint16_t id;
  SampleRaster samples;
  NumberRaster accumulator_of_cell;
  std::vector<TLQaccumulator> accumulators;
  int64_t used_points = 0;
  uint32_t removed = 0;

  const TLQaccumulator* accumulator_at(Cell cell) {
    const std::optional<uint32_t> index = accumulator_of_cell.at(cell);
    return index ? &accumulators[*index] : nullptr;
  }
};

// The flightlines of a cell, from bit 0 up.
std::vector<size_t> flightlines_of(uint32_t mask) {
  std::vector<size_t> lines;
  for (; mask != 0; mask &= mask - 1) lines.push_back(static_cast<size_t>(std::countr_zero(mask)));
  return lines;
}

class TileRun {
 public:
  TileRun(const MeasureOptions& options, LASinputOpener& inputs)
      : options_(options), inputs_(inputs) {}

  RunEnd run();

 private:
  bool is_used(const LASpointRecord& point) const { return options_.uses(point); }
  RasterSetup raster_setup() const { return {options_.step, options_.raster_memory_budget}; }
  double lap() { return stopwatch_.lap(); }

  RunEnd read_tile(LASreader& tile);
  // Nothing after an error message that calls for the usage.
  std::optional<size_t> flightline_of(uint16_t id);
  bool take_census();
  void clean_samples();
  bool write_samples(const LASheader& header);
  bool measure_pairs(const LASheader& header);
  void release();
  // A raster whose temporary file failed has said so, and answers nothing from then on.
  bool rasters_failed() const {
    return flightlines_in_cell_->failed() ||
           std::ranges::any_of(flightlines_, [](const Flightline& line) {
             return line.samples.failed() || line.accumulator_of_cell.failed();
           });
  }

  const MeasureOptions& options_;
  LASinputOpener& inputs_;
  Stopwatch stopwatch_;
  std::string name_;
  std::optional<NumberRaster> flightlines_in_cell_;  // A mask of flightlines for each cell.
  std::vector<Flightline> flightlines_;
  std::map<uint16_t, size_t> flightline_of_id_;
  bool input_failed_ = false;
  uint32_t samples_measured_ = 0;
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
  if (!take_census()) return RunEnd::kFailed;
  clean_samples();
  if (rasters_failed()) return RunEnd::kFailed;
  if (options_.sample_file_name && !write_samples(tile->header)) return RunEnd::kFailed;
  if (!measure_pairs(tile->header) || rasters_failed()) return RunEnd::kFailed;
  release();
  if (!input_failed_) return RunEnd::kCompleted;
  report_damaged_input("tile", name_);
  return RunEnd::kFailed;
}

std::optional<size_t> TileRun::flightline_of(uint16_t id) {
  if (const auto found = flightline_of_id_.find(id); found != flightline_of_id_.end()) {
    return found->second;
  }
  const size_t index = flightlines_.size();
  if (index == kMostFlightlines) {
    report("ERROR: over %zu different point source IDs in tile. too many.\n", kMostFlightlines);
    return std::nullopt;
  }
  std::optional<SampleRaster> samples = SampleRaster::create(raster_setup(), "occupancy raster");
  std::optional<NumberRaster> accumulators =
      NumberRaster::create(raster_setup(), "neighbor raster");
  if (!samples || !accumulators) return std::nullopt;
  flightlines_.push_back({id, std::move(*samples), std::move(*accumulators), {}});
  flightline_of_id_.emplace(id, index);
  return index;
}

RunEnd TileRun::read_tile(LASreader& tile) {
  const LASpointRecord& point = tile.point;
  std::optional<uint16_t> previous_id;
  size_t index = 0;
  // Points come in scan order, so most lie in the cell of the point before, with its flightline:
  // that cell's mask holds the flightline already, and its accumulator is known.
  std::optional<Cell> last_cell;
  size_t last_line = 0;
  uint32_t last_accumulator = 0;
  while (tile.read_point()) {
    if (point.point_source_ID != previous_id) {
      const std::optional<size_t> found = flightline_of(point.point_source_ID);
      if (!found) return RunEnd::kFailedWithUsage;
      index = *found;
      previous_id = point.point_source_ID;
    }
    if (!is_used(point)) continue;
    Flightline& line = flightlines_[index];
    const RawPoint raw{point.X, point.Y, point.Z};
    const std::optional<Cell> cell = line.samples.cell_of(point);
    if (cell && cell == last_cell && index == last_line) {
      if (!line.samples.add(point) || !line.accumulators[last_accumulator].add_point(raw)) {
        return RunEnd::kFailed;
      }
      ++line.used_points;
      continue;
    }
    const uint32_t bit = 1U << index;
    const uint32_t mask = flightlines_in_cell_->at(point).value_or(0);
    if ((mask & bit) == 0 && !flightlines_in_cell_->set(point, mask | bit)) return RunEnd::kFailed;
    if (!line.samples.add(point)) return RunEnd::kFailed;
    if (const std::optional<uint32_t> found = line.accumulator_of_cell.at(point)) {
      if (!line.accumulators[*found].add_point(raw)) return RunEnd::kFailed;
      last_accumulator = *found;
    } else {
      last_accumulator = static_cast<uint32_t>(line.accumulators.size());
      if (!line.accumulator_of_cell.set(point, last_accumulator)) return RunEnd::kFailed;
      line.accumulators.emplace_back(raw);
    }
    last_cell = cell;
    last_line = index;
    ++line.used_points;
  }
  input_failed_ |= tile.failed();
  tile.close();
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
  std::array<uint32_t, kMostFlightlines + 1> cells_with{};
  uint32_t cells = 0;
  flightlines_in_cell_->for_each([&](Cell, uint32_t mask) {
    ++cells;
    ++cells_with[static_cast<size_t>(std::popcount(mask))];
  });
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

void TileRun::clean_samples() {
  if (options_.verbose) report("cleaning sample points based on neighbor heights ... \n");
  uint32_t visited = 0, removed = 0;
  // A new mask depends on the heights of samples alone, so it is written after the pass.
  std::vector<std::pair<Cell, uint32_t>> new_masks;
  flightlines_in_cell_->for_each([&](Cell cell, uint32_t mask) {
    const std::vector<size_t> lines = flightlines_of(mask);
    uint32_t kept = lines.size() < 2 ? 0 : mask;
    for (const size_t k : lines.size() < 2 ? std::vector<size_t>() : lines) {
      ++visited;
      SampleRaster& samples = flightlines_[k].samples;
      const bool outlier =
          is_height_outlier(samples.height_at(cell).value_or(0), [&](int32_t dc, int32_t dr) {
            return samples.height_at(Cell{cell.col + dc, cell.row + dr});
          });
      if (!outlier) continue;
      kept &= ~(1U << k);
      ++flightlines_[k].removed;
      ++removed;
    }
    if (kept != mask) new_masks.emplace_back(cell, kept);
  });
  for (const auto& [cell, mask] : new_masks) flightlines_in_cell_->set(cell, mask);
  if (options_.verbose) report_cleaning(removed, visited, lap());
  if (options_.very_verbose && removed > 0) {
    for (const Flightline& line : flightlines_) {
      report("  removed %u samples with point source ID %d\n", line.removed, line.id);
    }
  }
}

bool TileRun::write_samples(const LASheader& header) {
  const std::unique_ptr<SampleWriter> writer =
      SampleWriter::open(*options_.sample_file_name, tile_sample_header(header));
  if (!writer) return true;
  if (options_.verbose) report("outputting sample points ... \n");
  flightlines_in_cell_->for_each([&](Cell cell, uint32_t mask) {
    for (const size_t i : flightlines_of(mask)) {
      writer->write(flightlines_[i].samples.sample_at(cell).value_or(RawPoint{}),
                    flightlines_[i].id);
    }
  });
  if (!writer->close()) return false;
  if (options_.verbose) report_samples_written(writer->written(), lap());
  return true;
}

bool TileRun::measure_pairs(const LASheader& header) {
  const std::vector<std::string> header_lines{
      format_text("tile: %s\n", name_.c_str()),
      "ps1, ps2, x, y, z, Nx, Ny, Nz, D, L1, L2, L3, dVx, dVy, dVz, distance, num_neighbors\n"};
  std::unique_ptr<FileByteStreamOut> result_file = open_result_file(options_, header_lines);
  NeighborPhase phase(options_, result_file.get());
  const LASscaleOffset& scaling = header.scale_offset();
  flightlines_in_cell_->for_each([&](Cell cell, uint32_t mask) {
    const std::vector<size_t> lines = flightlines_of(mask);
    for (const size_t i : lines) {
      const Sample sample{cell.col, cell.row,
                          flightlines_[i].samples.sample_at(cell).value_or(RawPoint{})};
      for (const size_t j : lines) {
        if (j == i) continue;
        phase.gather_block(sample, [&](int32_t col, int32_t row) {
          return flightlines_[j].accumulator_at(Cell{col, row});
        });
        const std::string prefix =
            result_file ? format_text("%u %u ", flightlines_[i].id, flightlines_[j].id) +
                              world_text(scaling, sample.raw)
                        : std::string();
        phase.measure(sample, scaling, prefix);
      }
    }
  });
  phase.print_summary(lap());
  samples_measured_ = phase.samples();
  const bool closed =
      close_result_file(options_, std::move(result_file), phase.check_points(), header_lines);
  return closed && !phase.failed();
}

void TileRun::release() {
  if (options_.verbose) report("\ndeallocating data structures ... \n");
  int64_t total = 0;
  for (const Flightline& line : flightlines_) {
    for (const TLQaccumulator& accumulator : line.accumulators)
      total += accumulator.get_num_points();
  }
  flightlines_.clear();
  if (options_.verbose) report_release(total, samples_measured_, lap());
}

}  // namespace

RunEnd measure_tile(const MeasureOptions& options, LASinputOpener& inputs) {
  return TileRun(options, inputs).run();
}

}  // namespace quorvel
