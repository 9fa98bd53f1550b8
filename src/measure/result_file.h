#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/model/point/scale_offset.h"
#include "lib/model/stream/file_byte_stream.h"
#include "measure/measure_options.h"
#include "measure/raw_point.h"

namespace quorvel {

// The result file of a run, when `-o` names one, with its header lines written. Null when none is
// asked for, or after a warning when it cannot be opened: the run goes on without it.
std::unique_ptr<FileByteStreamOut> open_result_file(const MeasureOptions& options,
                                                    const std::vector<std::string>& header_lines);

// The world coordinates of a sample as its result lines begin: "%.2f %.2f %.2f ".
std::string world_text(const LASscaleOffset& scaling, const RawPoint& raw);

// Closes it and thins it to `max_number` check points when that is fewer than it holds, keeping
// the header lines that it was opened with. False after an error message.
bool close_result_file(const MeasureOptions& options, std::unique_ptr<FileByteStreamOut> file,
                       uint32_t check_points, const std::vector<std::string>& header_lines);

}  // namespace quorvel
