#pragma once

#include <string>

#include "geometry/raster/raster.h"
#include "measure/measure_options.h"
#include "platform/stopwatch.h"

namespace quorvel {

// Writes the outer rings of the marked cells as polygons, in the format that the name's extension
// chooses. A file that cannot be opened is a warning; false after an error message.
bool write_overlap_outline(const std::string& name, LASraster& cells, const MeasureOptions& options,
                           Stopwatch& stopwatch);

}  // namespace quorvel
