/*
 * Carries out the stages that follow reading: cleaning the samples, writing them, measuring them
 * against the other flightlines, and releasing the memory. The stages walk the shared cells
 * through `for_each_cell` and pick flightlines by the bits of each cell's mask. Cleaning has to
 * precede the other two for its removals to count, and release comes last because it reports the
 * number of samples that measuring stored.
 */
#include "measure/measure_run.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "measure/neighbor_phase.h"
#include "measure/run_messages.h"
#include "measure/sample_writer.h"
#include "platform/stop_request.h"
#include "platform/text.h"

namespace quorvel {

bool MeasureRun::rasters_failed() const {
  return cells_failed() || std::ranges::any_of(flightlines_, &Flightline::failed);
}

uint32_t MeasureRun::clean_samples() {
  if (options_.verbose) report("cleaning sample points based on neighbor heights ... \n");
  uint32_t visited = 0, removed = 0;
  for_each_cell([&](Cell cell, FlightlineMask flightlines) {
    const bool alone = std::popcount(flightlines) < 2;
    for_each_flightline(flightlines, [&](size_t index) {
      Flightline& line = flightlines_[index];
      if (!line.gives_samples()) return;
      // A sample alone in its cell skips the height test and both counters, so the result and the
      // report cover only samples that could be measured. Mask 0b101 has two bits set, so
      // flightlines 0 and 2 are tested.
      if (!alone) {
        ++visited;
        if (!line.is_outlier_at(cell)) return;
        ++line.removed;
        ++removed;
      }
      remove_sample(cell, index);
    });
  });
  if (options_.verbose) report_cleaning(removed, visited, lap());
  return removed;
}

bool MeasureRun::write_samples(const LASheader& header) {
  const std::unique_ptr<SampleWriter> writer =
      SampleWriter::open(*options_.sample_file_name, header);
  if (!writer) return true;
  if (options_.verbose) report("outputting sample points ... \n");
  for_each_cell([&](Cell cell, FlightlineMask flightlines) {
    for_each_flightline(flightlines, [&](size_t index) {
      Flightline& line = flightlines_[index];
      if (line.gives_samples()) {
        writer->write(line.samples().sample_at(cell).value_or(RawPoint{}), line.id);
      }
    });
  });
  if (!writer->close()) return false;
  if (options_.verbose) report_samples_written(writer->written(), lap());
  return true;
}

bool MeasureRun::measure_samples(ResultLayout layout, const LASscaleOffset& scaling,
                                 size_t decoded_points) {
  // A stop signal while the result is written ends the run through `main`, which leaves the name
  // of the result as it was; outside this phase the signal ends the process as usual, as nothing
  // of the result is on the disk then.
  std::optional<StopRequest> stop;
  ResultFile result_file = ResultFile::open(options_, std::move(layout));
  if (result_file.is_pending()) stop.emplace();
  NeighborPhase phase(options_, result_file, decoded_points);
  for_each_cell([&](Cell cell, FlightlineMask flightlines) {
    // Leaves only this cell's visit; the walk goes on, but each later cell returns here at once. A
    // cell already begun is finished.
    if (stop && StopRequest::arrived()) return;
    for_each_flightline(flightlines, [&](size_t i) {
      Flightline& sampled = flightlines_[i];
      if (!sampled.gives_samples()) return;
      const Sample sample{cell.col, cell.row,
                          sampled.samples().sample_at(cell).value_or(RawPoint{})};
      // Pairs are ordered: three flightlines that give both samples and neighbours make six
      // measurements in a shared cell, whereas a swath's two strips make one.
      for_each_flightline(flightlines, [&](size_t j) {
        Flightline& other = flightlines_[j];
        if (j == i || !other.gives_neighbors()) return;
        phase.gather_block(sample, [&](int32_t col, int32_t row) {
          return other.accumulator_at(Cell{col, row});
        });
        phase.measure(sample, scaling, {sampled.id, other.id});
      });
    });
  });
  if (stop && StopRequest::arrived()) return false;
  phase.print_summary(lap());
  samples_measured_ = phase.samples();
  // The file is closed first, even when the phase has failed.
  return result_file.close(phase.check_points()) && !phase.failed();
}

void MeasureRun::release() {
  if (options_.verbose) report("\ndeallocating data structures ... \n");
  int64_t total = 0;
  // Summed before the clearing, which destroys the accumulators.
  for (const Flightline& line : flightlines_) total += line.neighbor_points();
  flightlines_.clear();
  if (options_.verbose) report_release(total, samples_measured_, lap());
}

}  // namespace quorvel
