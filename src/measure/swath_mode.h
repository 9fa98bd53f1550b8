#pragma once

#include "lib/model/open/input_opener.h"
#include "measure/measure_options.h"
#include "measure/run_end.h"

namespace quorvel {

// Measures how well the second of two strips agrees with the first where they overlap: samples of
// the first, planes of the second.
RunEnd measure_swaths(const MeasureOptions& options, LASinputOpener& inputs);

}  // namespace quorvel
