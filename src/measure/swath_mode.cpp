#include "measure/swath_mode.h"

#include <memory>
#include <string>
#include <vector>

#include "lib/model/point/layers.h"
#include "lib/platform/file.h"
#include "lib/platform/stopwatch.h"
#include "lib/platform/text.h"
#include "measure/cell_block.h"
#include "measure/cell_rasters.h"
#include "measure/neighbor_phase.h"
#include "measure/overlap_outline.h"
#include "measure/result_file.h"
#include "measure/run_messages.h"
#include "measure/sample_writer.h"

namespace quorvel {
namespace {

struct Strips {
  std::unique_ptr<LASreader> first;
  std::unique_ptr<LASreader> second;  // On the raw grid of the first.
  std::string first_name;
  std::string second_name;
};

struct FirstStrip {
  SampleRaster samples;
  int64_t used_points = 0;
};

// The points of strip 2 in the cells where strip 1 has a sample.
struct Overlap {
  OccupancyRaster cells;
  NumberRaster accumulator_of_cell;
  std::vector<TLQaccumulator> accumulators;
  int64_t used_points = 0;
  int64_t overlap_points = 0;
};

class SwathRun {
 public:
  SwathRun(const MeasureOptions& options, LASinputOpener& inputs)
      : options_(options), inputs_(inputs) {}

  RunEnd run();

 private:
  bool is_used(const LASpointRecord& point) const { return options_.uses(point); }
  RasterSetup raster_setup() const { return {options_.step, options_.raster_memory_budget}; }
  // The seconds since the previous phase ended.
  double lap() { return stopwatch_.lap(); }

  std::optional<Strips> open_on_common_grid();
  std::optional<FirstStrip> draw_samples(LASreader& strip);
  std::optional<Overlap> gather_overlap(LASreader& strip, SampleRaster& samples);
  void clean_samples(Overlap& overlap, SampleRaster& samples);
  bool write_samples(Overlap& overlap, SampleRaster& samples, const LASheader& header);
  bool measure_overlap(Overlap& overlap, SampleRaster& samples, const LASheader& header);
  void release(Overlap& overlap);

  const MeasureOptions& options_;
  LASinputOpener& inputs_;
  Stopwatch stopwatch_;
  Strips strips_;
  bool input_failed_ = false;  // A strip's points ended with an error; the run ends failed.
  uint32_t samples_measured_ = 0;
};

RunEnd SwathRun::run() {
  std::optional<Strips> strips = open_on_common_grid();
  if (!strips) return RunEnd::kFailedWithUsage;
  strips_ = std::move(*strips);

  // Filters and transforms that count, thin or stamp begin anew with each strip.
  inputs_.prepare_for(*strips_.first);
  std::optional<FirstStrip> first = draw_samples(*strips_.first);
  if (!first) return RunEnd::kFailed;
  strips_.second = inputs_.write_on(std::move(strips_.second));
  if (!strips_.second) {
    report("ERROR: could not open lasreader for '%s'\n", strips_.second_name.c_str());
    return RunEnd::kFailedWithUsage;
  }
  inputs_.prepare_for(*strips_.second);
  std::optional<Overlap> overlap = gather_overlap(*strips_.second, first->samples);
  if (!overlap) return RunEnd::kFailed;

  if (options_.outline_file_name &&
      !write_overlap_outline(*options_.outline_file_name, overlap->cells.raster(), options_,
                             stopwatch_)) {
    return RunEnd::kFailed;
  }
  // A raster whose temporary file failed has said so, and answers nothing from then on.
  const auto rasters_failed = [&] {
    return first->samples.failed() || overlap->cells.failed() ||
           overlap->accumulator_of_cell.failed();
  };
  clean_samples(*overlap, first->samples);
  if (rasters_failed()) return RunEnd::kFailed;
  if (options_.sample_file_name &&
      !write_samples(*overlap, first->samples, strips_.first->header)) {
    return RunEnd::kFailed;
  }
  if (!measure_overlap(*overlap, first->samples, strips_.second->header) || rasters_failed()) {
    return RunEnd::kFailed;
  }
  release(*overlap);
  if (options_.verbose) {
    report("\ndone with '%s' and '%s'.\ntook %g sec in total.\n", strips_.first_name.c_str(),
           strips_.second_name.c_str(), stopwatch_.total());
  }
  if (!input_failed_) return RunEnd::kCompleted;
  if (strips_.first->failed()) report_damaged_input("first strip", strips_.first_name);
  if (strips_.second->failed()) report_damaged_input("second strip", strips_.second_name);
  return RunEnd::kFailed;
}

// Both strips' raw integers then mean the same places, so that differences between them are
// distances.
std::optional<Strips> SwathRun::open_on_common_grid() {
  inputs_.set_decompression_mask(LAYER_Z);
  Strips strips;
  strips.first_name = inputs_.file_name_at(0);
  strips.second_name = inputs_.file_name_at(1);
  for (std::unique_ptr<LASreader>* strip : {&strips.first, &strips.second}) {
    // Strip 2 writes its points on once strip 1 is read, from its final opening.
    if (strip == &strips.second) inputs_.defer_writing_on();
    *strip = inputs_.open();
    if (!*strip) {
      report("ERROR: could not open lasreader for '%s'\n", inputs_.current_file_name().c_str());
      return std::nullopt;
    }
  }
  const LASscaleOffset& first = strips.first->header.scale_offset();
  const LASscaleOffset& second = strips.second->header.scale_offset();
  const bool other_offsets = first.offsets() != second.offsets();
  const bool other_scales = first.scale_factors() != second.scale_factors();
  if (!other_offsets && !other_scales) return strips;

  if (options_.verbose && other_scales) {
    report("the two strips have different scale factors in the LAS header\n");
    report("rescaling strip 2 with %g %g %g.\n", first.x_scale_factor, first.y_scale_factor,
           first.z_scale_factor);
  }
  if (options_.verbose && other_offsets) {
    report("the two strips have different offsets in the LAS header\n");
    report("reoffsetting strip 2 with %g %g %g.\n", first.x_offset, first.y_offset, first.z_offset);
  }
  inputs_.options.rescaling.scale_factors = first.scale_factors();
  inputs_.options.rescaling.offsets = first.offsets();
  strips.second.reset();
  if (can_read_twice(strips.second_name)) strips.second = inputs_.open(strips.second_name);
  if (!strips.second) {
    report("ERROR: could not reopen lasreader for '%s'\n", strips.second_name.c_str());
    return std::nullopt;
  }
  return strips;
}

std::optional<FirstStrip> SwathRun::draw_samples(LASreader& strip) {
  std::optional<SampleRaster> samples = SampleRaster::create(raster_setup(), "occupancy_raster");
  if (!samples) return std::nullopt;
  FirstStrip first{std::move(*samples)};
  if (options_.verbose) report("reading the first strip ...\n");
  while (strip.read_point()) {
    if (!is_used(strip.point)) continue;
    if (!first.samples.add(strip.point)) return std::nullopt;
    ++first.used_points;
  }
  input_failed_ |= strip.failed();
  strip.close();
  if (first.used_points == 0) {
    report("ERROR: no input points for first strip '%s'.\n", strips_.first_name.c_str());
    return std::nullopt;
  }
  if (options_.verbose) report("took %g sec. now reading the second strip ...\n", lap());
  return first;
}

std::optional<Overlap> SwathRun::gather_overlap(LASreader& strip, SampleRaster& samples) {
  std::optional<OccupancyRaster> cells = OccupancyRaster::create(raster_setup(), "overlap_raster");
  std::optional<NumberRaster> accumulator_of_cell =
      NumberRaster::create(raster_setup(), "neighbor_raster");
  if (!cells || !accumulator_of_cell) return std::nullopt;
  Overlap overlap{std::move(*cells), std::move(*accumulator_of_cell), {}};

  const LASpointRecord& point = strip.point;
  const auto add_to = [&](uint32_t index, const RawPoint& raw) {
    if (overlap.accumulators[index].add_point(raw)) return true;
    report("ERROR: when adding overlap point %lld to accumulator\n",
           static_cast<long long>(overlap.overlap_points));
    return false;
  };
  // Points come in scan order, so most lie in the cell of the point before, whose lookups hold.
  // The rasters share their grid: the cell found in the first serves them all.
  constexpr uint32_t kNoSample = UINT32_MAX;
  std::optional<Cell> last_cell;
  uint32_t last_accumulator = kNoSample;  // Of the last cell.
  while (strip.read_point()) {
    if (!is_used(point)) continue;
    ++overlap.used_points;
    const std::optional<Cell> cell = samples.cell_of(point);
    if (!cell) continue;
    const RawPoint raw{point.X, point.Y, point.Z};
    if (cell == last_cell) {
      if (last_accumulator == kNoSample) continue;
      if (!add_to(last_accumulator, raw)) return std::nullopt;
      ++overlap.overlap_points;
      continue;
    }
    last_cell = cell;
    last_accumulator = kNoSample;
    if (!samples.has_sample_in(*cell)) continue;
    if (const std::optional<uint32_t> index = overlap.accumulator_of_cell.at(*cell)) {
      if (!add_to(*index, raw)) return std::nullopt;
      last_accumulator = *index;
    } else {
      last_accumulator = static_cast<uint32_t>(overlap.accumulators.size());
      if (!overlap.accumulator_of_cell.set(*cell, point, last_accumulator)) return std::nullopt;
      overlap.accumulators.emplace_back(raw);
    }
    if (!overlap.cells.add(*cell, point)) return std::nullopt;
    ++overlap.overlap_points;
  }
  input_failed_ |= strip.failed();
  strip.close();
  if (options_.verbose) {
    const double share = overlap.used_points == 0
                             ? 0.0
                             : 100.0 * static_cast<double>(overlap.overlap_points) /
                                   static_cast<double>(overlap.used_points);
    report("took %g sec. %lld returns overlap first strip (%.2f %%).\n", lap(),
           static_cast<long long>(overlap.overlap_points), share);
  }
  if (overlap.used_points == 0) {
    report("ERROR: no input points for second strip '%s'.\n", strips_.second_name.c_str());
    return std::nullopt;
  }
  if (overlap.overlap_points == 0) {
    report("ERROR: no overlap between strips '%s' and '%s'.\n", strips_.first_name.c_str(),
           strips_.second_name.c_str());
    return std::nullopt;
  }
  return overlap;
}

void SwathRun::clean_samples(Overlap& overlap, SampleRaster& samples) {
  if (options_.verbose) report("cleaning sample points based on neighbor heights ... \n");
  uint32_t visited = 0, removed = 0;
  std::vector<Cell> outliers;
  overlap.cells.for_each([&](Cell cell) {
    ++visited;
    const int32_t z = samples.height_at(cell).value_or(0);
    const bool outlier = is_height_outlier(z, [&](int32_t dc, int32_t dr) {
      return samples.height_at(Cell{cell.col + dc, cell.row + dr});
    });
    if (outlier) outliers.push_back(cell);
  });
  // Removals do not change what later cells see, as these heights come from strip 1 alone.
  for (const Cell cell : outliers) {
    overlap.cells.clear(cell);
    ++removed;
  }
  if (options_.verbose) report_cleaning(removed, visited, lap());
}

bool SwathRun::write_samples(Overlap& overlap, SampleRaster& samples, const LASheader& header) {
  const std::unique_ptr<SampleWriter> writer =
      SampleWriter::open(*options_.sample_file_name, swath_sample_header(header));
  if (!writer) return true;
  if (options_.verbose) report("outputting sample points ... \n");
  overlap.cells.for_each(
      [&](Cell cell) { writer->write(samples.sample_at(cell).value_or(RawPoint{})); });
  if (!writer->close()) return false;
  if (options_.verbose) report_samples_written(writer->written(), lap());
  return true;
}

bool SwathRun::measure_overlap(Overlap& overlap, SampleRaster& samples, const LASheader& header) {
  const std::vector<std::string> header_lines{
      format_text("strip1: %s\n", strips_.first_name.c_str()),
      format_text("strip2: %s\n", strips_.second_name.c_str()),
      "x, y, z, Nx, Ny, Nz, D, L1, L2, L3, dVx, dVy, dVz, distance, num_neighbors\n"};
  std::unique_ptr<FileByteStreamOut> result_file = open_result_file(options_, header_lines);
  // The passes go along rows of the overlap.
  const LASraster& cells = overlap.cells.raster();
  const auto rows = static_cast<uint64_t>(int64_t{cells.max_row()} - cells.min_row() + 1);
  const auto points = static_cast<uint64_t>(overlap.overlap_points);
  NeighborPhase phase(options_, result_file.get(),
                      DecodedCells::generation_for(points / rows, points));
  const LASscaleOffset& scaling = header.scale_offset();
  overlap.cells.for_each([&](Cell cell) {
    const Sample sample{cell.col, cell.row, samples.sample_at(cell).value_or(RawPoint{})};
    phase.gather_block(sample, [&](int32_t col, int32_t row) -> const TLQaccumulator* {
      const std::optional<uint32_t> index = overlap.accumulator_of_cell.at(Cell{col, row});
      return index ? &overlap.accumulators[*index] : nullptr;
    });
    const std::string prefix = result_file ? world_text(scaling, sample.raw) : std::string();
    phase.measure(sample, scaling, prefix);
  });
  phase.print_summary(lap());
  samples_measured_ = phase.samples();
  const bool closed =
      close_result_file(options_, std::move(result_file), phase.check_points(), header_lines);
  return closed && !phase.failed();
}

void SwathRun::release(Overlap& overlap) {
  if (options_.verbose) report("\ndeallocating data structures ... \n");
  int64_t total = 0;
  for (const TLQaccumulator& accumulator : overlap.accumulators)
    total += accumulator.get_num_points();
  overlap.accumulators = {};
  if (options_.verbose) report_release(total, samples_measured_, lap());
}

}  // namespace

RunEnd measure_swaths(const MeasureOptions& options, LASinputOpener& inputs) {
  return SwathRun(options, inputs).run();
}

}  // namespace quorvel
