/*
 * Turns the counts and times of a run's phases into console lines, and names the input in the
 * messages for failed runs. Nothing here keeps state or ends the run; that is left to the caller.
 */
#include "measure/run_messages.h"

#include "platform/text.h"

namespace quorvel {

void report_cleaning(uint32_t removed, uint32_t visited, double seconds) {
  if (removed > 0) {
    report("took %g sec. removed %u of %u samples due to neighbor height difference.\n", seconds,
           removed, visited);
  } else {
    report("took %g sec. kept all %u samples.\n", seconds, visited);
  }
}

void report_samples_written(uint32_t written, double seconds) {
  // Only a count above 1 takes the plural, so zero reads "0 point".
  report("took %g sec. overlap sampled by %u point%s.\n", seconds, written, written > 1 ? "s" : "");
}

void report_release(int64_t neighbor_points, uint32_t samples, double seconds) {
  // The cast gives the argument exactly the type that %lld expects, which int64_t is not on every
  // platform.
  const auto total = static_cast<long long>(neighbor_points);
  // The average needs at least one sample to divide by: 10 points for 4 samples print 2.5.
  if (samples > 0) {
    report("took %g sec. deallocated a total of %lld neighbor point%s (%.1f per sample).\n",
           seconds, total, total > 1 ? "s" : "", static_cast<double>(total) / samples);
  } else {
    report("took %g sec. deallocated neighbors total %lld point%s.\n", seconds, total,
           total > 1 ? "s" : "");
  }
}

void report_damaged_input(const char* input, const std::string& name) {
  report("ERROR: %s '%s' ended with an error. only the points before it were measured.\n", input,
         name.c_str());
}

void report_failed_passing_on(const char* input, const std::string& name) {
  report("ERROR: the points of %s '%s' cannot be passed on. the run stops.\n", input, name.c_str());
}

}  // namespace quorvel
