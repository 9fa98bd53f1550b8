/*
 * Writes a spatial index in sequence: signatures, quadtree levels and bounds, then each cell with
 * its runs of points.
 */
#pragma once

#include <utility>
#include <vector>

#include "support/files.h"

// Spatial index files laid out byte by byte, without the library.

namespace quorvel {

struct IndexCell {
  int32_t number;
  uint32_t points;
  std::vector<std::pair<uint32_t, uint32_t>> runs;  // First and last point, both included.
};

struct IndexRoot {
  float min_x, max_x, min_y, max_y;
};

inline Bytes index_bytes(uint32_t levels, const IndexRoot& root,
                         const std::vector<IndexCell>& cells, bool with_quadtree_signature = true) {
  Bytes bytes;
  bytes.text("LASX").put<uint32_t>(0).text("LASS").put<uint32_t>(0);
  if (with_quadtree_signature) bytes.text("LASQ").put<uint32_t>(1);
  // With the quadtree signature the levels start at byte 24 and the cell section at byte 52.
  bytes.put<uint32_t>(levels, 0, 0).put<float>(root.min_x, root.max_x, root.min_y, root.max_y);
  bytes.text("LASV").put<uint32_t>(0, cells.size());
  for (const IndexCell& cell : cells) {
    // The number of points is written as given, even where the runs disagree.
    bytes.put<int32_t>(cell.number).put<uint32_t>(cell.runs.size(), cell.points);
    for (const auto& [first, last] : cell.runs) bytes.put<uint32_t>(first, last);
  }
  return bytes;
}

}  // namespace quorvel
