/*
 * Checks the counts and raw coordinate ranges that an inventory gathers from points passed to
 * add() one by one, and the box derived from them. The scaling comes in only with bounding_box(),
 * so one filled inventory is asked for its box under several scalings.
 */
#include <gtest/gtest.h>

#include "io/writer.h"

namespace quorvel {
namespace {

TEST(Inventory, GathersCountsByReturnAndRawBounds) {
  LASinventory inventory;
  for (const std::array<int32_t, 3> raw : {std::array{5, 1, 7}, {3, 9, 7}, {4, 2, 8}}) {
    LASpointRecord point;
    point.X = raw[0];
    point.Y = raw[1];
    point.Z = raw[2];
    point.return_number = 0;
    inventory.add(point);
  }
  // A format 6 point is counted under its extended_return_number, 12, and not under return_number,
  // 7. Its Y and Z, left at 0, pull those two minima down to 0.
  LASpointRecord extended;
  ASSERT_TRUE(extended.init_for_type(nullptr, 6, 30));
  extended.return_number = 7;
  extended.extended_return_number = 12;
  extended.X = 4;
  inventory.add(extended);

  EXPECT_EQ(inventory.number_of_point_records, 4);
  EXPECT_EQ(inventory.number_of_points_by_return[0], 3);
  EXPECT_EQ(inventory.number_of_points_by_return[12], 1);
  EXPECT_EQ(inventory.number_of_points_by_return[7], 0);
  EXPECT_EQ(inventory.min_raw, (std::array{3, 0, 0}));
  EXPECT_EQ(inventory.max_raw, (std::array{5, 9, 8}));
}

// Raw X from -3 to 5, Y from 1 to 9, Z from 7 to 8.
TEST(Inventory, BoxHasEachMaximumAtOrAboveItsMinimumWhateverTheSignOfTheScale) {
  LASinventory inventory;
  for (const std::array<int32_t, 3> raw : {std::array{5, 1, 7}, {-3, 9, 7}, {4, 2, 8}}) {
    LASpointRecord point;
    point.X = raw[0];
    point.Y = raw[1];
    point.Z = raw[2];
    inventory.add(point);
  }
  struct Case {
    LASscaleOffset scaling;
    BoundingBox box;  // max_x, min_x, max_y, min_y, max_z, min_z.
  };
  // A negative scale factor swaps the raw end that gives the maximum: with -0.5 and offset 100,
  // raw -3 becomes 101.5 and raw 5 becomes 97.5.
  const Case cases[] = {
      {{0.5, 2, 0.25, 100, 0, -1}, {102.5, 98.5, 18, 2, 1, 0.75}},
      {{-0.5, 2, 0.25, 100, 0, -1}, {101.5, 97.5, 18, 2, 1, 0.75}},
      {{0.5, -2, -0.25, 100, 0, -1}, {102.5, 98.5, -2, -18, -2.75, -3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inventory.bounding_box(c.scaling), c.box) << c.scaling.x_scale_factor;
  }
}

}  // namespace
}  // namespace quorvel
