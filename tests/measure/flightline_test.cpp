/*
 * Feeds points to a Flightline one at a time and checks how it sorts them into cells and what it
 * keeps of them. The first test hops between two cells that are taken and one that is refused,
 * checks the answer at every step, then decodes the accumulators to compare contents and order.
 * The second looks at the last cell before and after a first point.
 */
#include "measure/flightline.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

using Gathered = Flightline::Gathered;

// Cells of 1 m, raw units of 1 cm.
struct Points {
  LASscaleOffset scaling;

  LASpointRecord at(int32_t x, int32_t y, int32_t z = 0) const {
    LASpointRecord point;
    // The record points at this object's scaling, so the Points must outlive every record made
    // from it.
    point.scale_offset = &scaling;
    point.X = x;
    point.Y = y;
    point.Z = z;
    return point;
  }
};

std::vector<RawPoint> decoded(const TLQaccumulator* cell) {
  std::vector<RawPoint> points;
  // A cell without an accumulator reads as no points.
  if (cell == nullptr) return points;
  EXPECT_TRUE(cell->decode([&](const RawPoint& point) { points.push_back(point); }));
  return points;
}

// Points that leave a cell and come back to it join its accumulator in the order they came; the
// cells that take no points are asked once for each run of points in them.
TEST(Flightline, GathersThePointsOfEachCellWhateverTheirOrder) {
  std::optional<Flightline> line =
      Flightline::create(Flightline::Role::kNeighbors, {1}, {"s", "n"});
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->gives_samples());
  const Points points;
  const Cell a{0, 0}, b{1, 0}, refused{2, 0};
  const struct {
    Cell cell;
    RawPoint raw;
    Gathered gathered;
  } kSteps[] = {
      {a, {10, 20, 1}, Gathered::kAppendedInOtherCell},
      {a, {30, 40, 2}, Gathered::kAppended},
      {refused, {250, 10, 3}, Gathered::kPassedOver},
      {refused, {260, 10, 4}, Gathered::kPassedOver},
      {b, {150, 10, 5}, Gathered::kAppendedInOtherCell},
      {a, {50, 60, 6}, Gathered::kAppendedInOtherCell},
      {refused, {270, 10, 7}, Gathered::kPassedOver},
      {a, {70, 80, 8}, Gathered::kAppendedInOtherCell},
      {a, {90, 90, 9}, Gathered::kAppended},
  };
  std::vector<Cell> asked;
  const auto takes = [&](Cell cell) {
    asked.push_back(cell);
    return cell != refused;
  };
  for (const auto& [cell, raw, gathered] : kSteps) {
    EXPECT_EQ(line->gather(cell, points.at(raw[0], raw[1], raw[2]), takes), gathered) << raw[2];
    EXPECT_TRUE(line->in_last_cell(cell));
  }
  // Nine points make six runs. Those with z 2, 4 and 9 stay in the cell of the point before and
  // ask nothing, while a return to a or refused asks again.
  EXPECT_EQ(asked, (std::vector<Cell>{a, refused, b, a, refused, a}));
  EXPECT_EQ(
      decoded(line->accumulator_at(a)),
      (std::vector<RawPoint>{{10, 20, 1}, {30, 40, 2}, {50, 60, 6}, {70, 80, 8}, {90, 90, 9}}));
  EXPECT_EQ(decoded(line->accumulator_at(b)), (std::vector<RawPoint>{{150, 10, 5}}));
  EXPECT_EQ(line->accumulator_at(refused), nullptr);
  // Five points in a and one in b; the three passed over do not count.
  EXPECT_EQ(line->neighbor_points(), 6);
}

TEST(Flightline, KnowsNoCellBeforeItsFirstPoint) {
  std::optional<Flightline> line =
      Flightline::create(Flightline::Role::kSamplesAndNeighbors, {1}, {"s", "n"});
  ASSERT_TRUE(line);
  const Points points;
  // This is the cell the first point goes to, so a last cell that merely started out as 0, 0 would
  // fail here.
  EXPECT_FALSE(line->in_last_cell(Cell{0, 0}));
  EXPECT_TRUE(line->gather(Cell{0, 0}, points.at(0, 0)));
  EXPECT_TRUE(line->in_last_cell(Cell{0, 0}));
  EXPECT_NE(line->accumulator_at(Cell{0, 0}), nullptr);
}

}  // namespace
}  // namespace quorvel
