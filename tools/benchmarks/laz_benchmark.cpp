// Times compressing the points of a LAS or LAZ file in memory and decompressing them again, with
// every layer and with a decompression mask:
//
//   benchmark_laz points.las [mask]
//
// Points of formats 0 to 5 are compressed point by point, the others in layers, in chunks of
// 50000. The mask is hexadecimal; without one, 0x1 (the heights) is timed beside all layers. Each
// timing is the best of three runs.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "las/las_reader.h"
#include "las/las_writer.h"
#include "platform/stopwatch.h"
#include "platform/text.h"

namespace quorvel {
namespace {

constexpr int kRuns = 3;

template <class Action>
double best_seconds(Action action) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    const Stopwatch stopwatch;
    action();
    best = std::min(best, stopwatch.total());
  }
  return best;
}

size_t decode_all(const std::vector<uint8_t>& file, uint32_t mask) {
  LASreaderLAS reader;
  if (!reader.open(std::make_unique<MemoryByteStreamIn>(file), {.decompression_mask = mask})) {
    std::exit(1);
  }
  size_t points = 0;
  while (reader.read_point()) ++points;
  return points;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    report("usage: %s points.las [mask]\n", argv[0]);
    return 1;
  }
  const uint32_t mask = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 16)) : 1;
  LASreaderLAS reader;
  if (!reader.open_file(argv[1])) return 1;
  std::vector<LASpointRecord> points;
  while (reader.read_point()) points.push_back(reader.point);
  if (points.empty()) {
    report("ERROR: no points in '%s'\n", argv[1]);
    return 1;
  }
  const LASwriteOptions options{.compressor = Compressor::kLayeredChunked};
  std::vector<uint8_t> file;
  const double writing = best_seconds([&] {
    MemoryByteStreamOut out;
    LASwriterLAS writer;
    if (!writer.open(out, reader.header, options)) std::exit(1);
    for (const LASpointRecord& point : points) writer.write_point(point);
    if (!writer.close(true)) std::exit(1);
    file.assign(out.data().begin(), out.data().end());
  });
  size_t decoded = 0;
  const double reading = best_seconds([&] { decoded = decode_all(file, LAYER_ALL); });
  const double masked = best_seconds([&] { decoded = decode_all(file, mask); });
  const auto count = static_cast<double>(points.size());
  report("%zu points of format %d, %.2f bytes each compressed\n", points.size(),
         reader.header.point_data_format, static_cast<double>(file.size()) / count);
  report("compressing    %8.2f million points per second\n", count / writing * 1e-6);
  report("decompressing  %8.2f million points per second\n", count / reading * 1e-6);
  report("with mask 0x%X %8.2f million points per second, %.2f of the time of all layers\n", mask,
         count / masked * 1e-6, masked / reading);
  return decoded == points.size() ? 0 : 1;
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) { return quorvel::run(argc, argv); }
