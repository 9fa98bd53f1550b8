#pragma once

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "stream/byte_stream_in.h"

namespace quorvel {

// The spatial half of a spatial index: a square subdivision of a file's bounding box into cells,
// each split at its middle into four children (0 lower left, 1 lower right, 2 upper left, 3 upper
// right). A cell's number is the count of the cells of all levels above it plus its index within
// its level, where a child's index is four times its parent's plus its code.
class LASquadtree {
 public:
  // The deepest level whose cell numbers all fit the signed 32 bits of an index file.
  static constexpr uint32_t kMostLevels = 15;

  // Reads the block that begins with "LASS". False after an error message.
  bool read(ByteStreamIn& stream);

  uint32_t levels() const { return levels_; }
  // Of the cells of this tree's levels.
  bool has_cell(int64_t cell) const {
    return cell >= 0 && cell < static_cast<int64_t>(kLevelOffset[levels_ + 1]);
  }
  static uint32_t level_of_cell(uint32_t cell);
  static uint32_t first_cell_of_level(uint32_t level) { return kLevelOffset[level]; }

  // Marks a cell that the index lists: queries reach it, and all cells above it are subdivided.
  // A tree with cells marked descends only as far as its marked cells, in any order of marking;
  // one without descends to its deepest level.
  void mark_listed_cell(uint32_t cell);

  // The numbers of the cells that the area reaches: the leaves, and the marked cells above them,
  // each before the cells below it, in the order of their codes, depth first. Lower edges belong
  // to a cell, and a circle must come nearer a cell than its radius.
  const std::vector<uint32_t>& query_rectangle(double min_x, double min_y, double max_x,
                                               double max_y);
  const std::vector<uint32_t>& query_tile(float ll_x, float ll_y, float size);
  const std::vector<uint32_t>& query_circle(double center_x, double center_y, double radius);

 private:
  struct Extent {
    float min_x, max_x, min_y, max_y;
  };
  struct Query {
    double min_x, min_y, max_x, max_y;
    const double* circle = nullptr;  // Centre x, centre y and radius, for a circle.
  };

  static constexpr std::array<uint32_t, 25> kLevelOffset = [] {
    std::array<uint32_t, 25> offsets{};
    for (uint32_t level = 0; level + 1 < offsets.size(); ++level) {
      offsets[level + 1] = offsets[level] + (level < 16 ? uint32_t{1} << (2 * level) : 0);
    }
    return offsets;
  }();

  const std::vector<uint32_t>& query(const Query& query);
  void descend(const Query& query, uint32_t level, uint32_t index, const Extent& extent);
  static bool circle_meets_cell(const double* circle, const Extent& extent);

  uint32_t levels_ = 0;
  float min_x_ = 0, max_x_ = 0, min_y_ = 0, max_y_ = 0;
  bool adaptive_ = false;
  // The cells that are subdivided further; every other cell of an adaptive tree is a leaf.
  std::unordered_set<uint32_t> subdivided_;
  // The marked cells. One is subdivided too when a cell below it is marked, and reached all the
  // same.
  std::unordered_set<uint32_t> listed_;
  std::vector<uint32_t> current_cells_;
};

}  // namespace quorvel
