#pragma once

#include <cstddef>
#include <vector>

#include "measure/decoded_cells.h"

namespace quorvel {

// The points of the other strip gathered around a sample, cell after cell, and where each cell's
// points end with the box around them.
struct NeighborBlock {
  struct Part {
    size_t end;
    RawBox box;
  };

  std::vector<RawPoint> points;
  std::vector<Part> cells;

  void clear() {
    points.clear();
    cells.clear();
  }
  void add(const DecodedCell& cell) {
    points.insert(points.end(), cell.points.begin(), cell.points.end());
    cells.push_back({points.size(), cell.box});
  }
};

}  // namespace quorvel
