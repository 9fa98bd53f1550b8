/*
 * Checks the outlines that LASrasterBoundary traces around set cells, first against rings written
 * out by hand and then, on random cells, against outlines worked out in another way. `raster_of`
 * turns a picture into a raster, and `rings_of` sets it, collects the edge cells and asks for
 * rings until an empty one comes. The random test splits the rings into unit edges and compares
 * them with those that `expected_edges` gets from flood fills, so where a ring starts does not
 * matter there.
 */
#include "geometry/raster/raster_boundary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "support/console.h"

namespace quorvel {
namespace {

using Vertices = std::vector<BoundaryVertex>;

// Rows from the top, '#' for a set cell; the lowest row is row 0.
LASraster raster_of(const std::vector<std::string>& picture, int32_t col0 = 0, int32_t row0 = 0) {
  LASraster raster;
  EXPECT_TRUE(raster.set_operation("occupancy"));
  const LASpointRecord point;
  for (size_t line = 0; line < picture.size(); ++line) {
    for (size_t x = 0; x < picture[line].size(); ++x) {
      if (picture[line][x] != '#') continue;
      const auto col = static_cast<int32_t>(x) + col0;
      const auto row = static_cast<int32_t>(picture.size() - 1 - line) + row0;
      EXPECT_TRUE(raster.add_cell(col, row, point));
    }
  }
  return raster;
}

std::vector<Vertices> rings_of(LASraster& raster) {
  LASrasterBoundary boundary;
  EXPECT_TRUE(boundary.set_raster(raster));
  std::vector<Vertices> rings;
  if (!boundary.collect_edge_cells()) return rings;
  for (auto ring = boundary.trace_next_ring(); !ring.empty(); ring = boundary.trace_next_ring()) {
    rings.emplace_back(ring.begin(), ring.end());
  }
  return rings;
}

TEST(RasterBoundary, TracesTheOuterRings) {
  struct Case {
    std::vector<std::string> picture;
    std::vector<Vertices> rings;
  };
  // Rings run clockwise and repeat their first vertex at the end. They start at the top right
  // corner of their start cell, even in the middle of a side: for the block of 3 x 2 cells, (1, 2)
  // lies between (0, 2) and (3, 2) and is still listed.
  const std::vector<Case> cases = {
      {{"#"}, {{{1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}}}},
      {{"###", "###"}, {{{1, 2}, {3, 2}, {3, 0}, {0, 0}, {0, 2}, {1, 2}}}},
      // A hole of three cells is walked and left out; a hole of one is never walked.
      {{"#####", "#...#", "#####"}, {{{1, 3}, {5, 3}, {5, 0}, {0, 0}, {0, 3}, {1, 3}}}},
      {{"###", "#.#", "###"}, {{{1, 3}, {3, 3}, {3, 0}, {0, 0}, {0, 3}, {1, 3}}}},
      // The region whose first start cell comes first by column, then row.
      {{"#..", "..#"},
       {{{1, 2}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}, {{3, 1}, {3, 0}, {2, 0}, {2, 1}, {3, 1}}}},
  };
  for (const Case& c : cases) {
    LASraster raster = raster_of(c.picture);
    EXPECT_EQ(rings_of(raster), c.rings) << c.picture[0];
  }
}

TEST(RasterBoundary, KeepsTheOriginOfTheFirstCell) {
  LASraster raster;
  ASSERT_TRUE(raster.set_step(2.5));
  ASSERT_TRUE(raster.set_operation("occupancy"));
  ASSERT_TRUE(raster.add_cell(-3, 4, LASpointRecord()));
  ASSERT_TRUE(raster.add_cell(1, 6, LASpointRecord()));
  LASrasterBoundary boundary;
  ASSERT_TRUE(boundary.set_raster(raster));
  // The lowest column and row touched, -3 and 4, times the step of 2.5. The width is 1 - (-3) + 1
  // = 5 and the height 6 - 4 + 1 = 3.
  EXPECT_EQ(boundary.origin_x(), -7.5);
  EXPECT_EQ(boundary.origin_y(), 10.0);
  EXPECT_EQ(boundary.width(), 5);
  EXPECT_EQ(boundary.height(), 3);
  // Bits count from the origin: (0, 0) is cell (-3, 4) and (4, 2) is cell (1, 6). Column 5 is one
  // past the width and reads as clear.
  EXPECT_TRUE(boundary.test_bit(0, 0));
  EXPECT_TRUE(boundary.test_bit(4, 2));
  EXPECT_FALSE(boundary.test_bit(1, 0));
  EXPECT_FALSE(boundary.test_bit(5, 2));
}

TEST(RasterBoundary, EmptyRasterHasNoEdgeCells) {
  LASraster raster;
  ASSERT_TRUE(raster.set_operation("occupancy"));
  LASrasterBoundary boundary;
  ASSERT_TRUE(boundary.set_raster(raster));
  EXPECT_FALSE(boundary.collect_edge_cells());
  EXPECT_TRUE(boundary.trace_next_ring().empty());
}

TEST(RasterBoundary, RefusesAnOutlineBeyondItsBitRaster) {
  LASraster raster;
  ASSERT_TRUE(raster.set_operation("occupancy"));
  ASSERT_TRUE(raster.add_cell(0, 0, LASpointRecord()));
  // Two cells are enough, as the size follows from the range they span, 0 to 100,000 inclusive,
  // and not from how many are set.
  ASSERT_TRUE(raster.add_cell(100'000, 100'000, LASpointRecord()));
  LASrasterBoundary boundary;
  std::string messages = messages_of([&] { EXPECT_FALSE(boundary.set_raster(raster)); });
  EXPECT_EQ(messages,
            "ERROR: the outline of 100001 x 100001 cells is too large for its bit raster\n");
}

// A unit edge of the outline, from one corner to the next.
using Edge = std::tuple<int, int, int, int>;

// Cells of a square with a margin of one cell around it.
class Grid {
 public:
  explicit Grid(int size) : size_(size), cells_(static_cast<size_t>((size + 2) * (size + 2))) {}
  int size() const { return size_; }
  bool in_margin(int x, int y) const { return x >= -1 && y >= -1 && x <= size_ && y <= size_; }
  // Shifted by the margin: with a size of 14, (-1, -1) is index 0 and (14, 14) is 15 * 16 + 15 =
  // 255, the last of 256. Nothing checks the range here, so callers have to stay within
  // `in_margin`.
  char& at(int x, int y) { return cells_[static_cast<size_t>((y + 1) * (size_ + 2) + x + 1)]; }

 private:
  int size_;
  std::vector<char> cells_;
};

// The cells joined to (x, y) through sides and corners, marked in `region`.
void fill_region(Grid& set, Grid& region, int x, int y) {
  std::vector<std::pair<int, int>> todo = {{x, y}};
  // Marked when queued and not when taken out, so that no cell is queued twice.
  region.at(x, y) = 1;
  while (!todo.empty()) {
    const auto [cx, cy] = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = cx + dx, ny = cy + dy;
        if (!set.in_margin(nx, ny) || !set.at(nx, ny) || region.at(nx, ny)) continue;
        region.at(nx, ny) = 1;
        todo.emplace_back(nx, ny);
      }
    }
  }
}

// The outline of each region of set cells, joined through sides and corners: the edges between
// its cells and the cells that reach the margin through the sides of cells outside it, each run
// clockwise, with the region on its right.
std::multiset<Edge> expected_edges(Grid& set, size_t& regions) {
  std::multiset<Edge> edges;
  Grid done(set.size());
  for (int y0 = 0; y0 < set.size(); ++y0) {
    for (int x0 = 0; x0 < set.size(); ++x0) {
      if (!set.at(x0, y0) || done.at(x0, y0)) continue;
      ++regions;
      Grid region(set.size());
      fill_region(set, region, x0, y0);
      Grid outside(set.size());
      // Starts in a corner of the margin, which holds no region cell. The fill steps across sides
      // only, so it cannot slip between two region cells that touch at a corner.
      std::vector<std::pair<int, int>> todo = {{-1, -1}};
      outside.at(-1, -1) = 1;
      while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = x + dx, ny = y + dy;
          // Only `region` blocks the fill; cells of other regions do not. A region inside the hole
          // of another is therefore still reached and gets an outline of its own.
          if (!set.in_margin(nx, ny) || outside.at(nx, ny) || region.at(nx, ny)) continue;
          outside.at(nx, ny) = 1;
          todo.emplace_back(nx, ny);
        }
      }
      for (int y = 0; y < set.size(); ++y) {
        for (int x = 0; x < set.size(); ++x) {
          if (!region.at(x, y)) continue;
          done.at(x, y) = 1;
          // Neighbours may lie at -1 or at the size, which the margin covers. A lone cell gives
          // four edges that close into one clockwise loop: up its left side, down its right,
          // leftwards below and rightwards above.
          if (outside.at(x - 1, y)) edges.insert({x, y, x, y + 1});
          if (outside.at(x + 1, y)) edges.insert({x + 1, y + 1, x + 1, y});
          if (outside.at(x, y - 1)) edges.insert({x + 1, y, x, y});
          if (outside.at(x, y + 1)) edges.insert({x, y + 1, x + 1, y + 1});
        }
      }
    }
  }
  return edges;
}

TEST(RasterBoundary, RingsRunAlongTheOutsideOfTheCells) {
  std::mt19937 random(7);
  constexpr int kSize = 14;
  for (int trial = 0; trial < 300; ++trial) {
    std::bernoulli_distribution filled(0.3 + 0.2 * (trial % 3));
    Grid set(kSize);
    std::vector<std::string> picture(kSize, std::string(kSize, '.'));
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) set.at(x, y) = filled(random) ? 1 : 0;
    }
    // Two corners fix the origin of the boundary at cell (0, 0).
    set.at(0, 0) = set.at(kSize - 1, kSize - 1) = 1;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (set.at(x, y)) picture[static_cast<size_t>(kSize - 1 - y)][static_cast<size_t>(x)] = '#';
      }
    }
    LASraster raster = raster_of(picture);
    std::multiset<Edge> traced;
    size_t rings = 0;
    for (const Vertices& ring : rings_of(raster)) {
      ++rings;
      ASSERT_GE(ring.size(), 5U);
      ASSERT_EQ(ring.front(), ring.back());
      for (size_t i = 0; i + 1 < ring.size(); ++i) {
        const int x0 = static_cast<int>(ring[i].x), y0 = static_cast<int>(ring[i].y);
        const int x1 = static_cast<int>(ring[i + 1].x), y1 = static_cast<int>(ring[i + 1].y);
        // Keeps the walk below finite: it moves by one in x and y at a time and could step past
        // the end of a slanted side.
        ASSERT_TRUE(x0 == x1 || y0 == y1);
        const int dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
        for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy) {
          traced.insert({x, y, x + dx, y + dy});
        }
      }
    }
    size_t regions = 0;
    // A multiset also shows an edge walked twice. The call adds to `regions`, so the count has to
    // be compared after this line.
    ASSERT_EQ(traced, expected_edges(set, regions)) << "trial " << trial;
    ASSERT_EQ(rings, regions) << "trial " << trial;
  }
}

}  // namespace
}  // namespace quorvel
