#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// The progress lines that both modes print with "-v", each closing its phase.
void report_cleaning(uint32_t removed, uint32_t visited, double seconds);
void report_samples_written(uint32_t written, double seconds);
void report_release(int64_t neighbor_points, uint32_t samples, double seconds);

// Says why a run ends failed whose input ("first strip '<name>'") ended with an error: the
// reader's own message may be only a warning, and the results hold the points before the error.
void report_damaged_input(const char* input, const std::string& name);
// Says why a run stops whose input's points could not be passed on: they ended early, so there is
// nothing true to measure.
void report_failed_passing_on(const char* input, const std::string& name);

}  // namespace quorvel
