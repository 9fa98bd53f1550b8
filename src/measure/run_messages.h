#pragma once

#include <cstdint>

namespace quorvel {

// The progress lines that both modes print with "-v", each closing its phase.
void report_cleaning(uint32_t removed, uint32_t visited, double seconds);
void report_samples_written(uint32_t written, double seconds);
void report_release(int64_t neighbor_points, uint32_t samples, double seconds);

}  // namespace quorvel
