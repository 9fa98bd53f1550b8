#pragma once

#include "measure/measure_options.h"
#include "measure/run_end.h"
#include "open/input_opener.h"

namespace quorvel {

// Measures how well the second of two strips agrees with the first where they overlap: samples of
// the first, planes of the second.
RunEnd measure_swaths(const MeasureOptions& options, LASinputOpener& inputs);

}  // namespace quorvel
