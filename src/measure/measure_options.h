#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "open/input_opener.h"
#include "options/arguments.h"

namespace quorvel {

// How the neighbours of a sample are chosen among the points of the other strip around it.
//
// No option selects the two Delaunay modes: the options give the Voronoi ring (with `-two_ring`
// two rings) or the nearest points. They stay because the neighbour phase handles all five, with
// their collectors, messages and details, for a caller of the library that sets `neighbor_mode`
// itself, as the tests do for every mode.
enum class NeighborMode : int32_t {
  kOneRingVoronoi = 0,
  kTwoRingVoronoi = 1,
  kOneRingDelaunay = 2,
  kTwoRingDelaunay = 3,
  kNearest = 4,
};

inline bool is_two_ring(NeighborMode mode) {
  return mode == NeighborMode::kTwoRingVoronoi || mode == NeighborMode::kTwoRingDelaunay;
}

// The settings of one run of the measurement.
struct MeasureOptions {
  float step = 5.0F;  // The side of a cell.
  uint32_t neighbors_min = 25;
  uint32_t neighbors_max = 100;
  NeighborMode neighbor_mode = NeighborMode::kOneRingVoronoi;
  uint32_t nearest = 0;
  // The plane tests; 0 switches each off.
  double eigen_ratio = 0.01;
  double small_eigen_max = 0.0;
  double other_eigen_min = 0.0;
  uint32_t max_number = 0;   // Check points that the result file keeps; 0 keeps all.
  bool all_returns = false;  // Else only the last return of each pulse is used.
  bool verbose = false;
  bool very_verbose = false;
  std::optional<std::string> result_file_name;
  std::optional<std::string> outline_file_name;
  std::optional<std::string> sample_file_name;
  // The samples whose details go to the standard output, and their neighbours to files.
  uint32_t output_start = 0;
  uint32_t output_number = 0;
  std::optional<std::string> neighbor_file_base;
  bool wait_on_error = false;  // Only when the program was started without arguments.
  // The memory for the tiles of all rasters of a run together, beyond which tiles go to
  // temporary files. No option sets it; tests lower it.
  uint32_t raster_memory_budget = 0x20000000;

  // The last return of each pulse, or every point with `all_returns`.
  bool uses(const LASpointRecord& point) const { return all_returns || point.is_last_return(); }

  bool shows_details_of(uint32_t sample) const {
    return sample >= output_start && sample - output_start < output_number;
  }
  // The file of the sample's neighbours: the base, then the sample's number in at least 7 digits.
  std::string neighbor_file_name(uint32_t sample) const;
};

enum class OptionsOutcome {
  kParsed,
  kHelpShown,     // Banner and usage are printed; the program ends.
  kVersionShown,  // The banner is printed; the program ends.
  kBadValue,      // An option's value was refused, after its message; the program waits and ends.
  kUnknown,       // An argument nobody knows, after its message; the usage follows.
};

// Parses what the input opener left, from first to last, and gives every argument that is no
// option to the opener as an input name.
OptionsOutcome parse_measure_options(const Arguments& arguments, MeasureOptions& options,
                                     LASinputOpener& inputs);

void print_measure_usage();

}  // namespace quorvel
