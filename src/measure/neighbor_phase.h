#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/triangulation/triangulation.h"
#include "measure/cell_block.h"
#include "measure/decoded_cells.h"
#include "measure/measure_options.h"
#include "measure/nearest_selector.h"
#include "measure/neighbor_block.h"
#include "measure/neighbor_entry.h"
#include "measure/plane_fit.h"
#include "measure/result_file.h"
#include "measure/tlq_accumulator.h"
#include "point/scale_offset.h"

namespace quorvel {

// A sample of one strip, in its cell.
struct Sample {
  int32_t col = 0;
  int32_t row = 0;
  RawPoint raw{};
};

// Measures samples one after the other: gathers the points of the other strip around each,
// selects its neighbours, fits their plane and writes the check point. Both modes share it.
//
//   phase.gather_block(sample, accumulator_at);  // The other strip's points around the sample.
//   phase.measure(sample, scaling, flightlines);
class NeighborPhase {
 public:
  // Prints what it will compute. `result_file` takes the check points; it must outlive the phase.
  // The points of the other strip are decoded into generations of `decoded_points` each.
  NeighborPhase(const MeasureOptions& options, ResultFile& result_file,
                size_t decoded_points = DecodedCells::kLeastGenerationPoints);

  // The points of the cells of the 3 x 3 block around the sample, in the order of the block.
  // `accumulator_at(col, row)` points to the accumulator of a cell, if there is one.
  template <class AccumulatorAt>
  void gather_block(const Sample& sample, AccumulatorAt&& accumulator_at) {
    block_.clear();
    for (const auto& [dc, dr] : kBlock) {
      if (const TLQaccumulator* cell = accumulator_at(sample.col + dc, sample.row + dr)) {
        gather(*cell);
      }
    }
  }
  // `scaling` is that of the neighbours' raw coordinates and of the sample's. In a tile the result
  // line names the two flightlines.
  void measure(const Sample& sample, const LASscaleOffset& scaling,
               FlightlinePair flightlines = {});

  uint32_t check_points() const { return check_points_; }
  // A neighbour file failed while it was written, or the neighbours of a sample gave no first
  // triangle, after its message: the run ends failed. The latter measures no further sample.
  bool failed() const { return failed_; }
  // The samples measured so far; also the number of the next one.
  uint32_t samples() const { return samples_; }

  // With `verbose`: the reasons of the skipped samples and the average distance.
  void print_summary(double seconds) const;

 private:
  struct Skips {
    uint32_t few = 0;
    uint32_t open = 0;
    uint32_t ring = 0;
    std::array<uint32_t, 5> by_plane{};  // By the plane test that refused them.
  };

  void gather(const TLQaccumulator& cell);
  // True when `selected_` holds the neighbours; false when the sample was skipped and counted.
  bool select_neighbors(const Sample& sample, const LASscaleOffset& scaling);
  bool select_from_triangulation(const Sample& sample, size_t count);
  void finish_sample(const Sample& sample, const LASscaleOffset& scaling,
                     FlightlinePair flightlines);
  double plane_threshold(FitResult result) const;
  void print_details(const Sample& sample, const LASscaleOffset& scaling) const;
  void write_neighbor_file(const Sample& sample, const LASscaleOffset& scaling);
  Triple world_of_neighbor(const Sample& sample, const LASscaleOffset& scaling,
                           const Float3& neighbor) const;

  const MeasureOptions& options_;
  uint32_t neighbors_min_;
  uint32_t neighbors_max_;
  ResultFile& result_file_;

  DecodedCells decoded_;
  NeighborBlock block_;
  NearestSelector nearest_;
  // The points of the block that may be selected, relative to the sample.
  std::vector<NeighborEntry> entries_;
  // The selected neighbours, scaled, and as raw differences.
  std::vector<Float3> selected_;
  std::vector<std::array<int64_t, 3>> selected_raw_;

  // Of the triangulation's vertices: the entries, then the sample.
  std::vector<float> vertex_x_, vertex_y_, vertex_z_;
  std::vector<uint8_t> visited_;
  std::vector<TINvertex> ring_;
  std::vector<TINcorner> ring_triangles_;
  Triangulation tin_;

  uint32_t samples_ = 0;
  uint32_t check_points_ = 0;
  double distance_sum_ = 0;
  Skips skipped_;
  bool failed_ = false;
  bool ended_ = false;
  bool neighbor_file_refused_ = false;  // A neighbour file could not be opened, which was said.
};

}  // namespace quorvel
