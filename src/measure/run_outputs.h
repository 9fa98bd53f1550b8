#pragma once

#include <span>
#include <string>

#include "measure/measure_options.h"

namespace quorvel {

// False after an error that names both, when a file that the run may write is one of `inputs`,
// whatever names or links lead to it: the result, the samples, the overlap outline (with the .shx
// and .dbf of a shapefile) and the neighbour file of each sample whose details are shown. Asked
// before anything is read or written, so that an input is never written over.
bool check_outputs_are_no_inputs(const MeasureOptions& options,
                                 std::span<const std::string> inputs);

}  // namespace quorvel
