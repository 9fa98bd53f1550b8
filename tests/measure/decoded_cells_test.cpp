#include "measure/decoded_cells.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quorvel {
namespace {

// Cells visited the way the passes visit them, and at random, over more points than two
// generations hold, must always give the points that were added, and their box.
TEST(DecodedCells, GivesEachCellsPointsWhateverItKeeps) {
  std::mt19937 random(7);
  std::vector<std::vector<RawPoint>> added(120);
  std::vector<TLQaccumulator> cells;
  for (std::vector<RawPoint>& points : added) {
    const auto count = 1 + random() % 6000;
    for (size_t i = 0; i < count; ++i) {
      points.push_back({static_cast<int32_t>(random() % 1000), static_cast<int32_t>(random()),
                        -static_cast<int32_t>(random() % 70000)});
    }
    cells.emplace_back(points[0]);
    for (size_t i = 1; i < count; ++i) ASSERT_TRUE(cells.back().add_point(points[i]));
  }
  for (const size_t generation : {DecodedCells::kLeastGenerationPoints, size_t{5000}}) {
    DecodedCells decoded(generation);
    for (int pass = 0; pass < 3; ++pass) {
      for (size_t cell = 0; cell + 2 < cells.size(); ++cell) {
        for (size_t beside = cell; beside < cell + 3; ++beside) {
          ASSERT_EQ(decoded.get(cells[beside]).points, added[beside]) << beside;
        }
      }
    }
    for (int visit = 0; visit < 500; ++visit) {
      const size_t cell = random() % cells.size();
      const DecodedCell& got = decoded.get(cells[cell]);
      ASSERT_EQ(got.points, added[cell]) << cell;
      RawBox box;
      for (const RawPoint& point : added[cell]) box.add(point);
      ASSERT_EQ(got.box.min, box.min);
      ASSERT_EQ(got.box.max, box.max);
    }
  }
}

}  // namespace
}  // namespace quorvel
