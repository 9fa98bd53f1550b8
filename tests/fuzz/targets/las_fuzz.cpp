#include <cstdlib>
#include <memory>

#include "lib/model/las/las_reader.h"
#include "lib/model/stream/byte_stream_in.h"
#include "targets/fuzz_targets.h"

namespace quorvel {
namespace {

// Compressed data may hold this many points in a few bytes, rightly: a pass stops there, so that
// only a true hang takes long.
constexpr int64_t kMostPointsPerPass = 4096;

void read_through(std::span<const uint8_t> data, uint32_t decompression_mask) {
  LASreaderLAS reader;
  LASreadOptions options;
  options.decompression_mask = decompression_mask;
  if (!reader.open(std::make_unique<MemoryByteStreamIn>(data), options)) return;
  int64_t delivered = 0;
  while (delivered < kMostPointsPerPass && reader.read_point()) ++delivered;
  // Points that end early must end with an error, never silently.
  if (delivered < kMostPointsPerPass && delivered < reader.point_count && !reader.failed()) {
    std::abort();
  }
  // Back and forth, across chunks where the file has them.
  for (const int64_t target : {reader.point_count - 1, delivered / 2, int64_t{0}, delivered - 1}) {
    if (reader.seek(target)) reader.read_point();
  }
}

}  // namespace

void fuzz_las(std::span<const uint8_t> data) { read_through(data, LAYER_ALL); }

void fuzz_laz(std::span<const uint8_t> data) {
  read_through(data, LAYER_ALL);
  // Layered data skips the layers that are not wanted.
  read_through(data, LAYER_Z | LAYER_GPS_TIME);
}

}  // namespace quorvel
