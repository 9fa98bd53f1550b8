/*
 * Compares two strips by taking samples from the first and gathering points of the second in the
 * cells that hold a sample. The run first brings both strips onto one raw grid, then reads strip 1
 * to its end before strip 2, since gathering needs the finished sample raster. Meanwhile overlap_
 * marks the shared cells; it then feeds the outline, the cleaning and the measuring that the base
 * class drives through the overridden methods. Damaged input lets the run go on with the points
 * that were read, but makes it end as failed.
 */
#include "measure/swath_mode.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "measure/measure_run.h"
#include "measure/overlap_outline.h"
#include "measure/run_messages.h"
#include "measure/sample_writer.h"
#include "open/buffered_reader.h"
#include "platform/file.h"
#include "platform/message_watch.h"
#include "platform/text.h"
#include "point/layers.h"

namespace quorvel {
namespace {

struct Strips {
  std::unique_ptr<LASreader> first;
  std::unique_ptr<LASreader> second;  // On the raw grid of the first.
  std::string first_name;
  std::string second_name;
};

// The flightlines of a swath run, by their index.
constexpr size_t kFirst = 0;   // Strip 1 gives the samples.
constexpr size_t kSecond = 1;  // Strip 2 gives the neighbours.
constexpr Flightline::RasterNames kRasterNames{"occupancy_raster", "neighbor_raster"};

class SwathRun final : public MeasureRun {
 public:
  using MeasureRun::MeasureRun;

  RunEnd run();

 private:
  // The cells where strip 2 has points and strip 1 a sample hold both strips.
  void for_each_cell(const CellVisit& visit) override {
    // Bits 0 and 1 together give the mask 3. It is the same for every cell, because overlap_ holds
    // no cell that lacks one of the strips.
    constexpr FlightlineMask kBoth = (1U << kFirst) | (1U << kSecond);
    overlap_->for_each([&](Cell cell) { visit(cell, kBoth); });
  }
  // Only strip 1 gives samples: its cell leaves the overlap.
  void remove_sample(Cell cell, size_t /*flightline*/) override { overlap_->clear(cell); }
  // overlap_ stays empty until gather_overlap() creates it, and an empty one counts as not failed.
  bool cells_failed() const override { return overlap_ && overlap_->failed(); }

  std::optional<Strips> open_on_common_grid();
  std::optional<Flightline> draw_samples(LASreader& strip);
  // Also marks the cells of the overlap.
  std::optional<Flightline> gather_overlap(LASreader& strip, SampleRaster& samples);
  // For the passes along rows of the overlap.
  size_t decoded_points();

  Strips strips_;
  std::optional<OccupancyRaster> overlap_;
  int64_t overlap_points_ = 0;  // The points of strip 2 in the cells of the overlap.
};

RunEnd SwathRun::run() {
  // Refused before a strip is opened, so nothing has been read or written by then.
  if (inputs_.options.buffered > 0) {
    report_buffer_around_strips();
    return RunEnd::kFailed;
  }
  std::optional<Strips> strips = open_on_common_grid();
  if (!strips) return RunEnd::kFailedWithUsage;
  strips_ = std::move(*strips);

  // Filters and transforms that count, thin or stamp begin anew with each strip.
  inputs_.prepare_for(*strips_.first);
  std::optional<Flightline> first = draw_samples(*strips_.first);
  if (!first) return RunEnd::kFailed;
  // Strip 1 has to be added before strip 2, as kFirst and kSecond are positions in this vector.
  // Its samples are also passed by reference to gather_overlap(), so the second flightline is
  // added only after that call has returned: growing the vector could move the first.
  flightlines_.push_back(std::move(*first));
  // The opener takes the reader and gives one back, or null. The name is kept apart from the
  // reader, so the message below can still show it.
  strips_.second = inputs_.write_on(std::move(strips_.second));
  if (!strips_.second) {
    report("ERROR: could not open lasreader for '%s'\n", strips_.second_name.c_str());
    return RunEnd::kFailedWithUsage;
  }
  inputs_.prepare_for(*strips_.second);
  std::optional<Flightline> second =
      gather_overlap(*strips_.second, flightlines_[kFirst].samples());
  if (!second) return RunEnd::kFailed;
  flightlines_.push_back(std::move(*second));

  // The outline comes before the cleaning, because remove_sample() clears cells of overlap_ and
  // the outline would lose them.
  if (options_.outline_file_name &&
      !write_overlap_outline(*options_.outline_file_name, overlap_->raster(), options_,
                             stopwatch_)) {
    return RunEnd::kFailed;
  }
  clean_samples();
  if (rasters_failed()) return RunEnd::kFailed;
  // Written after the cleaning, so that samples it removed are no longer in the raster.
  if (options_.sample_file_name && !write_samples(swath_sample_header(strips_.first->header))) {
    return RunEnd::kFailed;
  }
  if (!measure_samples(swath_layout(strips_.first_name, strips_.second_name),
                       strips_.second->header.scale_offset(), decoded_points()) ||
      rasters_failed()) {
    return RunEnd::kFailed;
  }
  release();
  if (options_.verbose) {
    report("\ndone with '%s' and '%s'.\ntook %g sec in total.\n", strips_.first_name.c_str(),
           strips_.second_name.c_str(), stopwatch_.total());
  }
  // The results are complete for the points that could be read, yet the run still counts as
  // failed. Either strip or both may be named, since each reader keeps its own failure.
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
  const auto open_next = [&] {
    std::unique_ptr<LASreader> strip = inputs_.open();
    if (!strip) {
      report("ERROR: could not open lasreader for '%s'\n", inputs_.current_file_name().c_str());
    }
    return strip;
  };
  strips.first = open_next();
  if (!strips.first) return std::nullopt;
  // Strip 2 writes its points on once strip 1 is read, from its final opening.
  inputs_.defer_writing_on();
  // The messages are kept outside the block because the record ends with it, while the reopening
  // further down needs them to leave out repeats.
  std::vector<std::string> second_said;  // By this opening, which a second one may replace.
  {
    const MessageRecord opening;
    strips.second = open_next();
    second_said = opening.messages();
  }
  if (!strips.second) return std::nullopt;
  const LASscaleOffset& first = strips.first->header.scale_offset();
  const LASscaleOffset& second = strips.second->header.scale_offset();
  // The values are compared exactly. Only if both scale factors and offsets agree is the first
  // opening of strip 2 kept; one difference is enough for a second opening.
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
  // Both are set even if only one differs, so that strip 2 takes over the whole grid. With a scale
  // factor of 0.01, a raw difference of 5 is 0.05 units; under 0.001 it would be 0.005, and raw
  // values of the two strips could not be subtracted.
  inputs_.options.rescaling.scale_factors = first.scale_factors();
  inputs_.options.rescaling.offsets = first.offsets();
  // The first reader is released before the same input is opened again. If the input cannot be
  // read twice, the pointer stays null and the error below ends the run.
  strips.second.reset();
  if (can_read_twice(strips.second_name)) {
    // What the first opening said is not said again.
    const RepeatsLeftOut repeats(std::move(second_said));
    strips.second = inputs_.open(strips.second_name);
  }
  if (!strips.second) {
    report("ERROR: could not reopen lasreader for '%s'\n", strips.second_name.c_str());
    return std::nullopt;
  }
  return strips;
}

std::optional<Flightline> SwathRun::draw_samples(LASreader& strip) {
  std::optional<Flightline> first =
      Flightline::create(Flightline::Role::kSamples, raster_setup(), kRasterNames);
  if (!first) return std::nullopt;
  if (options_.verbose) report("reading the first strip ...\n");
  while (strip.read_point()) {
    if (!is_used(strip.point)) continue;
    if (!first->samples().add(strip.point)) return std::nullopt;
    ++first->used_points;
  }
  // Damage in the strip is only noted and fails the run at its end, whereas a failure to pass its
  // points on stops the run here.
  input_failed_ |= strip.failed();
  strip.close();
  if (strip.passing_on_failed()) {
    report_failed_passing_on("first strip", strips_.first_name);
    return std::nullopt;
  }
  // This counts the points that is_used() accepted, so a strip whose points are all passed over
  // ends here like an empty one.
  if (first->used_points == 0) {
    report("ERROR: no input points for first strip '%s'.\n", strips_.first_name.c_str());
    return std::nullopt;
  }
  if (options_.verbose) report("took %g sec. now reading the second strip ...\n", lap());
  return first;
}

// The points of strip 2 in the cells where strip 1 has a sample.
std::optional<Flightline> SwathRun::gather_overlap(LASreader& strip, SampleRaster& samples) {
  overlap_ = OccupancyRaster::create(raster_setup(), "overlap_raster");
  std::optional<Flightline> second =
      Flightline::create(Flightline::Role::kNeighbors, raster_setup(), kRasterNames);
  if (!overlap_ || !second) return std::nullopt;
  Flightline& neighbors = *second;

  const LASpointRecord& point = strip.point;
  // The rasters share their grid: the cell found in the samples serves them all.
  const auto has_sample = [&](Cell cell) { return samples.has_sample_in(cell); };
  while (strip.read_point()) {
    if (!is_used(point)) continue;
    // Counted before the cell is looked up, so that the share reported below refers to all used
    // points of strip 2, also those far from strip 1.
    ++neighbors.used_points;
    const std::optional<Cell> cell = samples.cell_of(point);
    // A point outside the cells of the raster cannot share a cell with a sample, so it is skipped
    // without an error.
    if (!cell) continue;
    switch (neighbors.gather(*cell, point, has_sample)) {
      case Flightline::Gathered::kAppended: break;
      // The overlap is marked only when the gathering moves to another cell, which spares a raster
      // access for each further point in the same cell.
      case Flightline::Gathered::kAppendedInOtherCell:
        if (!overlap_->add(*cell, point)) return std::nullopt;
        break;
      // This continues the reading loop, not just the switch, so the point is left out of
      // overlap_points_. The two appended cases break instead and reach the count.
      case Flightline::Gathered::kPassedOver: continue;
      case Flightline::Gathered::kCellFull:
        report("ERROR: when adding overlap point %lld to accumulator\n",
               static_cast<long long>(overlap_points_));
        return std::nullopt;
      case Flightline::Gathered::kRasterFailed: return std::nullopt;
    }
    ++overlap_points_;
  }
  input_failed_ |= strip.failed();
  strip.close();
  if (strip.passing_on_failed()) {
    report_failed_passing_on("second strip", strips_.second_name);
    return std::nullopt;
  }
  if (options_.verbose) {
    // With 250 of 1000 used points in shared cells the share is 25.00 %. The test for zero is
    // needed because this report comes before the error for a strip without used points.
    const double share = neighbors.used_points == 0
                             ? 0.0
                             : 100.0 * static_cast<double>(overlap_points_) /
                                   static_cast<double>(neighbors.used_points);
    report("took %g sec. %lld returns overlap first strip (%.2f %%).\n", lap(),
           static_cast<long long>(overlap_points_), share);
  }
  if (neighbors.used_points == 0) {
    report("ERROR: no input points for second strip '%s'.\n", strips_.second_name.c_str());
    return std::nullopt;
  }
  // Ending here also means that decoded_points() is reached only with at least one point in the
  // overlap.
  if (overlap_points_ == 0) {
    report("ERROR: no overlap between strips '%s' and '%s'.\n", strips_.first_name.c_str(),
           strips_.second_name.c_str());
    return std::nullopt;
  }
  return second;
}

size_t SwathRun::decoded_points() {
  const LASraster& cells = overlap_->raster();
  // Both end rows count, so rows 5 to 14 are 10 rows, and 90000 points give an average of 9000 a
  // row. The subtraction is done in 64 bits, as the distance between two 32-bit rows may not fit
  // in 32.
  const auto rows = static_cast<uint64_t>(int64_t{cells.max_row()} - cells.min_row() + 1);
  const auto points = static_cast<uint64_t>(overlap_points_);
  return DecodedCells::generation_for(points / rows, points);
}

}  // namespace

RunEnd measure_swaths(const MeasureOptions& options, LASinputOpener& inputs) {
  return SwathRun(options, inputs).run();
}

}  // namespace quorvel
