#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/raster/tile_memory.h"
#include "measure/cell_rasters.h"
#include "measure/decoded_cells.h"
#include "measure/flightline.h"
#include "measure/measure_options.h"
#include "measure/result_file.h"
#include "open/input_opener.h"
#include "platform/stopwatch.h"
#include "point/header.h"

namespace quorvel {

// The flightlines that a cell holds, a bit for each by its index in the run, from bit 0 up.
using FlightlineMask = uint32_t;

// Hands `visit` the index of each flightline of the mask, from bit 0 up.
template <class Visit>
void for_each_flightline(FlightlineMask mask, Visit&& visit) {
  for (; mask != 0; mask &= mask - 1) visit(static_cast<size_t>(std::countr_zero(mask)));
}

// A run of either mode, on its flightlines: swath mode reads two strips into them, tile mode one
// flightline for each point source ID of its tile. Once the points are read, the mode tells which
// flightlines each cell holds, and the stages that follow are the same for both: every sample of a
// flightline that gives samples is measured against each other flightline of its cell that gives
// neighbours. A mode adds its flightlines to `flightlines_` as it reads and answers the three
// questions below; each stage prints its "-v" lines and closes its phase.
class MeasureRun {
 public:
  MeasureRun(const MeasureOptions& options, LASinputOpener& inputs)
      : options_(options), inputs_(inputs), raster_memory_(options.raster_memory_budget) {}
  MeasureRun(const MeasureRun&) = delete;
  MeasureRun& operator=(const MeasureRun&) = delete;
  virtual ~MeasureRun() = default;

 protected:
  using CellVisit = std::function<void(Cell cell, FlightlineMask flightlines)>;
  // Every cell that flightlines share, rows ascending outside, columns inside.
  virtual void for_each_cell(const CellVisit& visit) = 0;
  // Takes a flightline's sample out of a cell: it is neither written nor measured.
  virtual void remove_sample(Cell cell, size_t flightline) = 0;
  // Whether a temporary file of the raster of the cells failed, after its message.
  virtual bool cells_failed() const = 0;

  bool is_used(const LASpointRecord& point) const { return options_.uses(point); }
  // Every raster of the run draws on one memory.
  RasterSetup raster_setup() { return {options_.step, &raster_memory_}; }
  // The seconds since the previous phase ended.
  double lap() { return stopwatch_.lap(); }
  // A raster whose temporary file failed has said so, and answers nothing from then on.
  bool rasters_failed() const;

  // Removes the samples whose heights stand out from the samples around them, in the cells of at
  // least two flightlines; a cell of one has nothing to measure and loses its sample. Gives the
  // number removed.
  uint32_t clean_samples();
  // Writes each sample that is left, with the header given. False after an error message.
  bool write_samples(const LASheader& header);
  // The neighbour phase over every sample that is left, into the result file of `layout`.
  // `scaling` is that of the raw coordinates of every flightline; the points of the other
  // flightline are decoded into generations of `decoded_points` each. False after an error
  // message.
  bool measure_samples(ResultLayout layout, const LASscaleOffset& scaling,
                       size_t decoded_points = DecodedCells::kLeastGenerationPoints);
  // Drops the flightlines, and says with "-v" how many points their accumulators held.
  void release();

  const MeasureOptions& options_;
  LASinputOpener& inputs_;
  Stopwatch stopwatch_;
  LASrasterTileMemory raster_memory_;  // Outlives the rasters, which give their tiles back.
  std::vector<Flightline> flightlines_;
  bool input_failed_ = false;  // An input's points ended with an error; the run ends failed.

 private:
  uint32_t samples_measured_ = 0;
};

}  // namespace quorvel
