#pragma once

#include <chrono>

namespace quorvel {

// Wall time in seconds since an arbitrary moment, in whole milliseconds.
inline double clock_seconds() {
  using std::chrono::duration_cast, std::chrono::milliseconds, std::chrono::steady_clock;
  const auto elapsed = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
  return 0.001 * static_cast<double>(elapsed.count());
}

// Times a run and its phases. It starts when it is made.
class Stopwatch {
 public:
  double total() const { return clock_seconds() - start_; }

  // The seconds since the previous lap, or since the start.
  double lap() {
    const double previous = stamp_;
    stamp_ = clock_seconds();
    return stamp_ - previous;
  }

 private:
  double start_ = clock_seconds();
  double stamp_ = start_;
};

}  // namespace quorvel
