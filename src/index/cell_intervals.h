#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "stream/byte_stream_in.h"

namespace quorvel {

// A run of consecutive point indices, both ends included.
struct LASpointInterval {
  uint32_t start = 0;
  uint32_t end = 0;

  bool operator==(const LASpointInterval&) const = default;
};

// The runs of one cell and the points of the file that lie in it.
struct LAScellIntervalList {
  std::vector<LASpointInterval> runs;  // Ascending; no point lies in two of them.
  uint32_t full = 0;                   // As the index says.
  uint64_t total = 0;                  // The indices that the runs cover.
};

// The interval half of a spatial index: for each cell that holds points, the runs of point indices
// whose points lie in it. It joins the runs of several cells into one ascending list in which gaps
// of at most `threshold` points are read through rather than sought over.
class LASinterval {
 public:
  explicit LASinterval(int64_t threshold) : threshold_(threshold) {}

  // Reads the block that begins with "LASV". False after an error message. The runs of a cell that
  // share points are joined as they are read, so that every point is delivered once; so are the
  // lists of a cell that is listed twice.
  bool read(ByteStreamIn& stream);

  const std::unordered_map<int32_t, LAScellIntervalList>& cells() const { return cells_; }

  // The runs of these cells, ascending by start, with small gaps joined. A single cell's runs are
  // taken as they stand. Cells without an entry are passed over; nothing when none has one.
  bool merge(std::span<const uint32_t> cells);
  std::span<const LASpointInterval> merged() const { return merged_.runs; }
  uint32_t full() const { return merged_.full; }
  uint64_t total() const { return merged_.total; }

 private:
  int64_t threshold_;
  std::unordered_map<int32_t, LAScellIntervalList> cells_;
  LAScellIntervalList merged_;
};

}  // namespace quorvel
