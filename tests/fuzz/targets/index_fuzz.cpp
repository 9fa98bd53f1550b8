#include <optional>

#include "index/spatial_index.h"
#include "stream/byte_stream_in.h"
#include "targets/fuzz_targets.h"

namespace quorvel {
namespace {

// A query may rightly cover every point of a large file: a walk stops after this many runs.
constexpr int kMostRuns = 1 << 14;

void walk(LASindex& index) {
  int64_t position = 0;
  for (int run = 0; run < kMostRuns; ++run) {
    const std::optional<int64_t> next = index.next_point(position);
    if (!next) return;
    // The reader reads a few points of the run and asks again.
    position = *next + 1 + run % 3;
  }
}

}  // namespace

void fuzz_index(std::span<const uint8_t> data) {
  MemoryByteStreamIn stream(data);
  LASindex index;
  if (!index.read(stream)) return;
  // Areas that reach every cell, some of them, and at most a few.
  constexpr double kFar = 1e30;
  if (index.query_rectangle(-kFar, -kFar, kFar, kFar)) walk(index);
  if (index.query_rectangle(-kFar, -kFar, 0, 0)) walk(index);
  if (index.query_tile(0, 0, 1000)) walk(index);
  if (index.query_circle(0, 0, 1000)) walk(index);
}

}  // namespace quorvel
