#pragma once

#include "measure/measure_options.h"
#include "measure/run_end.h"
#include "open/input_opener.h"

namespace quorvel {

// Measures every pair of the flightlines in one tile, told apart by their point source IDs.
RunEnd measure_tile(const MeasureOptions& options, LASinputOpener& inputs);

}  // namespace quorvel
