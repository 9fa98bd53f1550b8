/*
 * Tests which quadtree cells a rectangle, tile or circle reaches, and how the point runs of the
 * chosen cells are merged. Both parts start from index bytes made in memory: one helper reads the
 * tree from them, the other skips to the cell section and reads the runs. Cells are numbered level
 * by level, from the root 0 through 1 to 4 (lower left, lower right, upper left, upper right) to 5
 * to 20 and so on. Expected lists are in the order of descent, a listed parent before its
 * children.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "index/index_bytes.h"
#include "index/spatial_index.h"
#include "support/console.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using Cells = std::vector<uint32_t>;

// A tree over [0, 2] x [0, 2], whose middle is 1.
LASquadtree tree_of(uint32_t levels, const std::vector<int32_t>& leaves = {}) {
  std::vector<IndexCell> cells;
  for (const int32_t leaf : leaves) cells.push_back({leaf, 0, {}});
  const Bytes bytes = index_bytes(levels, {0, 2, 0, 2}, cells);
  MemoryByteStreamIn stream(bytes);
  LASquadtree tree;
  // The tree's own part begins after the index signature and version, 8 bytes.
  stream.take(8);
  EXPECT_TRUE(tree.read(stream));
  for (const int32_t leaf : leaves) tree.mark_listed_cell(static_cast<uint32_t>(leaf));
  return tree;
}

TEST(Quadtree, HalvesMeetAtTheMiddleWhichBelongsToTheUpperHalf) {
  LASquadtree tree = tree_of(1);
  // The upper bound of a query is excluded: ending at x = 1 does not reach cell 2, while starting
  // there reaches it alone.
  EXPECT_THAT(tree.query_rectangle(0, 0, 1, 0.5), ElementsAre(1));
  EXPECT_THAT(tree.query_rectangle(1, 0, 1.5, 0.5), ElementsAre(2));
  EXPECT_THAT(tree.query_rectangle(0.5, 0.5, 1.5, 1.5), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(tree.query_tile(0, 1, 1), ElementsAre(3));
  // The outer upper edge x = 2 still belongs to the tree, but a query that ends at its lower edge
  // x = 0 reaches nothing.
  EXPECT_THAT(tree.query_rectangle(2, 0, 3, 1), ElementsAre(2));
  EXPECT_THAT(tree.query_rectangle(-1, 0, 0, 1), ElementsAre());
  EXPECT_THAT(tree.query_rectangle(0, 2.5, 1, 3), ElementsAre());
}

TEST(Quadtree, KeepsCellsThatACircleComesNearerThanItsRadius) {
  LASquadtree tree = tree_of(1);
  // (5, 6) lies 3 and 4 beyond the corner (2, 2) of the upper right cell.
  EXPECT_THAT(tree.query_circle(5, 6, 5), ElementsAre());
  // The distance to the corner is exactly 5, and a radius equal to it does not reach the cell.
  EXPECT_THAT(tree.query_circle(5, 6, 5.001), ElementsAre(4));
  EXPECT_THAT(tree.query_circle(1.5, 0.5, 0.1), ElementsAre(2));
  EXPECT_THAT(tree.query_circle(1, 3, 1), ElementsAre());
  EXPECT_THAT(tree.query_circle(1, 3, 1.01), ElementsAre(3, 4));
}

TEST(Quadtree, DescendsOnlyAsFarAsTheListedCells) {
  EXPECT_THAT(tree_of(0).query_rectangle(0.5, 0.5, 0.6, 0.6), ElementsAre(0));
  // The listed root stops the descent although the tree has four levels.
  EXPECT_THAT(tree_of(4, {0}).query_rectangle(0.5, 0.5, 0.6, 0.6), ElementsAre(0));
  // Below the lower left cell (1) the tree goes to level 2 (cells 5 to 8); the others are leaves.
  LASquadtree tree = tree_of(4, {5, 6, 7, 8, 2, 3, 4});
  EXPECT_THAT(tree.query_rectangle(0.25, 0.25, 1.5, 0.75), ElementsAre(5, 6, 7, 8, 2));
  // Cells 7 and 8 begin at y = 0.5, above this rectangle.
  EXPECT_THAT(tree.query_rectangle(0.25, 0.25, 1.5, 0.4), ElementsAre(5, 6, 2));
  EXPECT_THAT(tree.query_rectangle(0, 0, 2, 2), ElementsAre(5, 6, 7, 8, 2, 3, 4));
  // Level 2 starts at number 1 + 4 = 5.
  EXPECT_EQ(LASquadtree::level_of_cell(5), 2U);
  EXPECT_EQ(LASquadtree::level_of_cell(4), 1U);
}

TEST(Quadtree, ReachesAListedCellAboveListedCellsBeforeThem) {
  // The root, the lower left cell (1) and its lower left cell (5), marked in either order.
  for (const std::vector<int32_t>& listed :
       {std::vector<int32_t>{0, 1, 5}, std::vector<int32_t>{5, 1, 0}}) {
    LASquadtree tree = tree_of(2, listed);
    // Listing cell 5 opens cell 1, so its other children 6, 7 and 8 are reached although they are
    // not listed.
    EXPECT_THAT(tree.query_rectangle(0, 0, 2, 2), ElementsAre(0, 1, 5, 6, 7, 8, 2, 3, 4));
    EXPECT_THAT(tree.query_rectangle(0.1, 0.1, 0.2, 0.2), ElementsAre(0, 1, 5));
    EXPECT_THAT(tree.query_rectangle(0.6, 0.1, 0.7, 0.2), ElementsAre(0, 1, 6));
    EXPECT_THAT(tree.query_rectangle(1.5, 1.5, 1.6, 1.6), ElementsAre(0, 4));
    // The corner (0, 0) is about 0.707 from the centre, between this radius and the next.
    EXPECT_THAT(tree.query_circle(-0.5, -0.5, 0.75), ElementsAre(0, 1, 5));
    // Its square reaches the root, the circle does not.
    EXPECT_THAT(tree.query_circle(-0.5, -0.5, 0.7), ElementsAre());
  }
}

TEST(Quadtree, ReadsTheLevelsWithoutItsOwnSignature) {
  const Bytes bytes = index_bytes(3, {0, 2, 0, 2}, {}, false);
  MemoryByteStreamIn stream(bytes);
  stream.take(8);
  LASquadtree tree;
  ASSERT_TRUE(tree.read(stream));
  EXPECT_EQ(tree.levels(), 3U);
  // With no cell listed the descent goes to the full depth; level 3 starts at 1 + 4 + 16 = 21.
  EXPECT_THAT(tree.query_rectangle(0, 0, 0.1, 0.1), ElementsAre(21));
}

LASinterval intervals_of(const std::vector<IndexCell>& cells) {
  const Bytes bytes = index_bytes(2, {0, 2, 0, 2}, cells);
  // Skips the 52 bytes of signatures and quadtree before the cell section.
  MemoryByteStreamIn stream{std::span<const uint8_t>(bytes).subspan(52)};
  // The widest step from the end of one run to the start of the next that a merge bridges.
  LASinterval interval(1000);
  EXPECT_TRUE(interval.read(stream));
  return interval;
}

TEST(CellIntervals, JoinRunsOfSeveralCellsAcrossSmallGaps) {
  using Runs = std::vector<LASpointInterval>;
  struct Case {
    std::vector<IndexCell> cells;
    Cells chosen;
    Runs merged;
    uint64_t total;
  };
  // Runs ending at 100 and starting at 1100 are joined, and the total of 1201 includes the points
  // between them; a start at 1101 keeps them apart. A single chosen cell keeps its gaps, even
  // small ones.
  const Case cases[] = {
      {{{1, 5, {{0, 10}, {500, 600}}}}, {1}, {{0, 10}, {500, 600}}, 112},
      {{{1, 5, {{0, 100}}}, {2, 5, {{1100, 1200}}}}, {2, 1}, {{0, 1200}}, 1201},
      {{{1, 5, {{0, 100}}}, {2, 5, {{1101, 1200}}}}, {1, 2}, {{0, 100}, {1101, 1200}}, 201},
      {{{1, 5, {{0, 100}}}, {2, 5, {{50, 150}}}}, {1, 2}, {{0, 150}}, 151},
      {{{1, 5, {{0, 100}}}, {2, 5, {{10, 20}}}}, {1, 2, 1}, {{0, 100}}, 101},
      // A cell listed twice holds the points of both lists.
      {{{1, 5, {{0, 100}}}, {1, 5, {{200, 300}}}}, {1}, {{0, 100}, {200, 300}}, 202},
      {{{1, 5, {{0, 100}}}, {2, 5, {{20, 30}}}, {1, 5, {{50, 150}}}}, {1}, {{0, 150}}, 151},
      // The runs of one cell that share points are joined as they are read; touching ones are not.
      {{{1, 5, {{0, 100}, {0, 100}}}}, {1}, {{0, 100}}, 101},
      {{{1, 5, {{500, 600}, {0, 10}, {5, 20}, {550, 560}}}}, {1}, {{0, 20}, {500, 600}}, 122},
      {{{1, 5, {{0, 10}, {11, 20}, {20, 20}}}}, {1}, {{0, 10}, {11, 20}}, 21},
      {{{1, 5, {{7, 7}, {7, 7}}}, {2, 5, {{7, 9}}}}, {1, 2}, {{7, 9}}, 3},
  };
  for (const Case& c : cases) {
    LASinterval interval = intervals_of(c.cells);
    ASSERT_TRUE(interval.merge(c.chosen));
    EXPECT_EQ(Runs(interval.merged().begin(), interval.merged().end()), c.merged);
    EXPECT_EQ(interval.total(), c.total);
  }
  LASinterval interval = intervals_of({{1, 5, {{0, 100}}}});
  // A merge fails when none of the chosen cells has runs, or when none is chosen.
  EXPECT_FALSE(interval.merge(Cells{2, 3}));
  EXPECT_FALSE(interval.merge(Cells{}));
}

}  // namespace
}  // namespace quorvel
