/*
 * Checks how a raster maps points to cells, keeps values in tiles, passes tiles through a
 * temporary file and reports what it cannot do. Many tests take a raster from `raster_of`, whose
 * step of 1 goes with the scale of 1 in `point_at`, so that raw coordinates are cell numbers.
 * Under "value", `set_current_value` comes before the `add_cell` or `add_point` that stores it.
 * The swapping tests pass a small memory budget and watch the counters of `tiles()`, while the
 * passes of `for_each_cell` are held against sorted sets or plain loops.
 */
#include "geometry/raster/raster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <tuple>
#include <utility>

#include "platform/process.h"
#include "platform/text.h"
#include "point/random.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using Cell = std::pair<int32_t, int32_t>;  // Row first, so that sets sort as the passes go.

// Points refer to their scale through a pointer, so this one has to live as long as the program.
const LASscaleOffset kUnitScale{1, 1, 1, 0, 0, 0};

LASpointRecord point_at(double x, double y, int32_t z = 0) {
  LASpointRecord point;
  point.scale_offset = &kUnitScale;
  point.X = static_cast<int32_t>(x);
  point.Y = static_cast<int32_t>(y);
  point.Z = z;
  return point;
}

LASraster raster_of(std::string_view operation, uint32_t budget = LASraster::kMemoryBudget) {
  LASraster raster(budget);
  EXPECT_TRUE(raster.set_step(1));
  EXPECT_TRUE(raster.set_operation(operation));
  return raster;
}

TEST(Raster, GettingACellOfNoTileMakesNone) {
  LASraster raster = raster_of("value");
  EXPECT_FALSE(raster.get_cell(3, 4));
  // A tile left behind by the first get would show in this second one or in `is_empty`.
  EXPECT_FALSE(raster.get_cell(3, 4));
  EXPECT_TRUE(raster.is_empty());
  raster.set_current_value(7, 0);
  ASSERT_TRUE(raster.add_cell(3, 4, point_at(0, 0)));
  EXPECT_FALSE(raster.get_cell(1000, 4));
  EXPECT_FALSE(raster.get_cell(1000, 4));
  EXPECT_EQ(raster.tiles().tile_count(), 1U);
  EXPECT_EQ(raster.get_cell(3, 4), 7U);
}

TEST(Raster, KeepsCellsOnBothSidesOfZero) {
  LASraster raster = raster_of("elevation_highest");
  ASSERT_TRUE(raster.add_point(point_at(5, 0, 10)));
  ASSERT_TRUE(raster.add_point(point_at(0, -250, 20)));
  const LASscaleOffset fine{0.25, 0.25, 1, 0, 0, 0};
  LASpointRecord left = point_at(-1, 3, 30);  // At -0.25, 0.75.
  left.scale_offset = &fine;
  ASSERT_TRUE(raster.add_point(left));
  EXPECT_EQ(raster.get_cell(5, 0), 10U);
  EXPECT_EQ(raster.get_cell(0, -250), 20U);
  // -0.25 goes down to column -1, where cutting towards zero would put it in column 0.
  EXPECT_EQ(raster.get_cell(-1, 0), 30U);
  EXPECT_EQ(raster.get_point(left), 30U);
  EXPECT_EQ(raster.min_col(), -1);
  EXPECT_EQ(raster.max_col(), 5);
  EXPECT_EQ(raster.min_row(), -250);
  EXPECT_EQ(raster.max_row(), 0);
  // Columns 0 and 5 fall in the same tile column; row -250 and column -1 each add a tile.
  EXPECT_EQ(raster.tiles().tile_count(), 3U);
}

TEST(Raster, SettingACellDoesNotWidenTheTouchedRange) {
  LASraster raster = raster_of("value");
  raster.set_current_value(1, 0);
  ASSERT_TRUE(raster.add_cell(10, 10, point_at(0, 0)));
  ASSERT_TRUE(raster.set_cell(20, 10, 5));
  EXPECT_EQ(raster.get_cell(20, 10), 5U);
  EXPECT_EQ(raster.max_col(), 10);
  // Column 20 lies outside the touched range, which ends at 10, so the clear is refused and the 5
  // stays.
  EXPECT_FALSE(raster.clear_cell(20, 10));
  EXPECT_EQ(raster.get_cell(20, 10), 5U);
  EXPECT_TRUE(raster.clear_cell(10, 10));
  EXPECT_FALSE(raster.get_cell(10, 10));
}

// The cell of a point is floor(world / step): the one that `set_point` writes, and the one whose
// centre the raster gives, (cell + 0.5) x step. A z step of `kNoZSteps` puts every centre at z 0.
TEST(Raster, SetsThePointsCellAndGivesItsCentre) {
  const LASscaleOffset quarters{0.25, 0.25, 0.25, 0, 0, 0};
  const struct {
    double step;
    int32_t x, y, z;  // Raw, in quarters.
    int32_t col, row;
    double centre_x, centre_y, centre_z;
  } kCases[] = {
      {5, 50, -13, 31, 2, -1, 12.5, -2.5, 7.5},  // At 12.5, -3.25, 7.75.
      {5, -20, 0, -1, -1, 0, -2.5, 2.5, -2.5},   // At -5, 0, -0.25: the lower edges.
      {0.5, 3, 5, 7, 1, 2, 0.75, 1.25, 1.75},    // At 0.75, 1.25, 1.75.
      {RasterState::kNoZSteps, 50, -13, 31, 0, -1, 1e307, -1e307, 0},
  };
  for (const auto& c : kCases) {
    LASraster raster;
    ASSERT_TRUE(raster.set_step(c.step));
    ASSERT_TRUE(raster.set_operation("value"));
    raster.set_current_value(1, 0);
    // Touches a cell 300 columns to the right, so that `set_point` writes in a tile that does not
    // exist yet and the touched range starts away from its cell.
    ASSERT_TRUE(raster.add_cell(c.col + 300, c.row, point_at(0, 0)));
    LASpointRecord point = point_at(c.x, c.y, c.z);
    point.scale_offset = &quarters;
    // In the first case 12.5 / 5 = 2.5 gives column 2 and a centre of 2.5 x 5 = 12.5, and -3.25 /
    // 5 = -0.65 gives row -1 and a centre of -0.5 x 5 = -2.5. The comparison is exact, without a
    // tolerance.
    EXPECT_EQ(raster.get_cell_center_x(point), c.centre_x) << c.step;
    EXPECT_EQ(raster.get_cell_center_y(point), c.centre_y) << c.step;
    EXPECT_EQ(raster.get_cell_center_z(point), c.centre_z) << c.step;
    ASSERT_TRUE(raster.set_point(point, 9)) << c.step;
    EXPECT_EQ(raster.get_cell(c.col, c.row), 9U) << c.step;
    EXPECT_EQ(raster.get_point(point), 9U);
    EXPECT_EQ(raster.min_col(), c.col + 300);  // Setting does not widen the touched range.
  }
  LASraster raster = raster_of("occupancy");
  EXPECT_FALSE(raster.set_point(point_at(1, 1), 1));  // "occupancy" cannot be set.
  // The offset moves raw 0 to x = 1e12, far above the largest cell number, 2,147,483,647, at a
  // step of 1.
  const LASscaleOffset far{1, 1, 1, 1e12, 0, 0};
  LASpointRecord point = point_at(0, 0);
  point.scale_offset = &far;
  raster = raster_of("value");
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(raster.set_point(point, 1)); }),
            "ERROR: point at 1e+12 0 lies beyond the 32-bit cell numbers of the raster\n");
  EXPECT_TRUE(raster.is_empty());
}

TEST(Raster, StepMustBePositive) {
  LASraster raster;
  EXPECT_FALSE(raster.set_step(0));
  EXPECT_FALSE(raster.set_step(-1));
  // Refused steps leave the 1.0 the raster began with.
  EXPECT_EQ(raster.step_x(), 1.0);
  EXPECT_TRUE(raster.set_step(2.5));
  EXPECT_EQ(raster.step_y(), 2.5);
}

// Tile n holds the cells of columns 100 n to 100 n + 99.
constexpr int32_t kTileA = 0, kTileB = 100, kTileC = 200;

TEST(Raster, SwapsTheLeastRecentlyUsedTile) {
  ScratchDirectory directory;
  const uint32_t tile_bytes = 41'252;  // "value": 32 bits and a mask.
  // Room for two tiles, so the third has to push one out.
  LASraster raster = raster_of("value", 2 * tile_bytes);
  for (const int32_t col : {kTileA, kTileB, kTileC}) {
    raster.set_current_value(col + 1, 0);
    ASSERT_TRUE(raster.add_cell(col, 0, point_at(0, 0)));
  }
  EXPECT_EQ(raster.tiles().tile_bytes(), tile_bytes);
  EXPECT_EQ(raster.tiles().tiles_in_memory(), 2U);
  EXPECT_EQ(raster.tiles().swap_writes(), 1U);  // A made room for C.
  // B was used before C, so B goes. It has been in no file yet and has to be written.
  EXPECT_EQ(raster.get_cell(kTileA, 0), 1U);
  EXPECT_EQ(raster.tiles().swap_reads(), 1U);
  EXPECT_EQ(raster.tiles().swap_writes(), 2U);  // B made room for A.
  // C is still in memory. Using it makes A the older of the two, which decides which tile goes
  // next.
  EXPECT_EQ(raster.get_cell(kTileC, 0), 201U);
  EXPECT_EQ(raster.tiles().swap_reads(), 1U);
  EXPECT_EQ(raster.tiles().swap_writes(), 2U);

  // B comes back and pushes out A, which was only read since it came back.
  EXPECT_EQ(raster.get_cell(kTileB, 0), 101U);
  EXPECT_EQ(raster.tiles().swap_writes(), 2U);
  // C changes and goes out again, to its old slot.
  ASSERT_TRUE(raster.set_cell(kTileC + 1, 0, 7));
  EXPECT_EQ(raster.get_cell(kTileA, 0), 1U);    // Pushes out B, unchanged.
  EXPECT_EQ(raster.get_cell(kTileB, 0), 101U);  // Pushes out C, changed.
  EXPECT_EQ(raster.tiles().swap_writes(), 3U);
  EXPECT_EQ(raster.get_cell(kTileC + 1, 0), 7U);
  EXPECT_EQ(raster.get_cell(kTileC, 0), 201U);
  EXPECT_FALSE(raster.failed());
  // The temporary file has no name in the directory.
  EXPECT_TRUE(directory.names().empty());
}

// Another process may have left files under the names that this one's temporary files take.
TEST(Raster, PassesOverTemporaryFileNamesThatAreTaken) {
  ScratchDirectory directory;
  const std::vector<std::string> taken{format_text("taemp%d.0.tmp", current_process_id()),
                                       format_text("taemp%d.1.tmp", current_process_id())};
  for (const std::string& name : taken) write_file(name, "someone else's");
  // One byte is less than a tile, so only the tile in use stays in memory and each move to another
  // one swaps.
  LASraster raster = raster_of("value", 1);
  for (const int32_t col : {0, 100, 200}) {
    raster.set_current_value(col + 1, 0);
    ASSERT_TRUE(raster.add_cell(col, 0, point_at(0, 0)));
  }
  for (const int32_t col : {0, 100, 200}) {
    EXPECT_EQ(raster.get_cell(col, 0), static_cast<uint32_t>(col + 1));
  }
  EXPECT_FALSE(raster.failed());
  EXPECT_GT(raster.tiles().swap_writes(), 0U);
  EXPECT_EQ(directory.names(), taken);
  for (const std::string& name : taken) EXPECT_EQ(read_text(name), "someone else's");
}

TEST(Raster, ReportsATemporaryFileItCannotCreate) {
  ScratchDirectory directory;
  // A current directory that has been removed takes no new file, whoever asks.
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  std::filesystem::remove(std::filesystem::current_path());
  LASraster raster = raster_of("occupancy", 1);
  // The first tile is kept even over the budget and needs no file. The one at column 100 forces it
  // out, and that is when the file has to be created.
  ASSERT_TRUE(raster.add_cell(0, 0, point_at(0, 0)));
  std::string messages =
      messages_of([&] { EXPECT_FALSE(raster.add_cell(100, 0, point_at(0, 0))); });
  EXPECT_EQ(messages, format_text("ERROR: cannot create temporary file 'taemp%d.0.tmp': No such "
                                  "file or directory\nERROR: cannot get tile (100/0)\n",
                                  current_process_id()));
  EXPECT_TRUE(raster.failed());
  // After a failure even the cell that was added before it gives no value.
  EXPECT_FALSE(raster.get_cell(0, 0));
}

TEST(Raster, RefusesACellBeyond32Bits) {
  LASraster raster = raster_of("occupancy");
  const LASscaleOffset far{1, 1, 1, 1e12, 0, 0};
  LASpointRecord point = point_at(0, 0);
  point.scale_offset = &far;
  const std::string messages = messages_of([&] { EXPECT_FALSE(raster.add_point(point)); });
  EXPECT_EQ(messages,
            "ERROR: point at 1e+12 0 lies beyond the 32-bit cell numbers of the raster\n");
  EXPECT_FALSE(raster.get_point(point));
  EXPECT_TRUE(raster.is_empty());
}

// Visiting the cells of existing tiles gives the cells that hold a value in the order of a pass
// over the whole touched range, also when the cells lie at the ends of the 32-bit numbers.
TEST(Raster, PassesVisitExistingTilesInRowOrder) {
  // Each pair is row, column. In the first list (0, 0) comes before (5, -300), though its tile
  // lies further right, so a pass has to go row by row across tiles and not tile by tile. In the
  // second, 2147483599 is the last column of one tile, and the next, from 2147483600, has only 48
  // columns up to INT32_MAX.
  const std::vector<std::vector<Cell>> cases = {
      {{0, 0}, {5, -3}, {-1, 250}, {-150, 7}, {99, 100}, {100, 99}, {5, -300}},
      {{INT32_MAX, INT32_MIN},
       {INT32_MIN, INT32_MAX},
       {0, 0},
       {INT32_MIN, INT32_MIN},
       {INT32_MAX, INT32_MAX},
       {-96, 2147483599},
       {2147483600, -1}},
  };
  for (const std::vector<Cell>& cells : cases) {
    LASraster raster = raster_of("occupancy");
    for (const auto& [row, col] : cells) ASSERT_TRUE(raster.add_cell(col, row, point_at(0, 0)));
    std::vector<Cell> found;
    raster.for_each_cell([&](int32_t col, int32_t row) {
      // A pass also visits cells of a tile that hold nothing, so they are sorted out here.
      if (raster.get_cell(col, row)) found.emplace_back(row, col);
    });
    // The set sorts by row, then column. Comparing whole vectors also shows a cell visited twice
    // or out of order.
    const std::set<Cell> expected(cells.begin(), cells.end());
    EXPECT_EQ(found, std::vector<Cell>(expected.begin(), expected.end()));
  }
}

TEST(Raster, PassesMatchAWalkOverTheTouchedRange) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int32_t> spread(-250, 349);
  LASraster raster = raster_of("value");
  for (int i = 0; i < 2000; ++i) {
    raster.set_current_value(i, 0);
    // Columns run from -250 to 349 and rows from -83 to 116, as the division cuts towards zero. A
    // cell may be hit more than once.
    ASSERT_TRUE(raster.add_cell(spread(random), spread(random) / 3, point_at(0, 0)));
  }
  std::vector<Cell> walked;
  // This plain walk suits only a small range, here 600 x 200 cells at most. With a `max_row` of
  // INT32_MAX the increment would overflow.
  for (int32_t row = raster.min_row(); row <= raster.max_row(); ++row) {
    for (int32_t col = raster.min_col(); col <= raster.max_col(); ++col) {
      if (raster.get_cell(col, row)) walked.emplace_back(row, col);
    }
  }
  std::vector<Cell> passed;
  raster.for_each_cell([&](int32_t col, int32_t row) {
    if (raster.get_cell(col, row)) passed.emplace_back(row, col);
  });
  EXPECT_EQ(passed, walked);
}

// The same points into a raster that never swaps and one that keeps two tiles in memory.
TEST(Raster, SmallBudgetGivesTheSameAnswers) {
  ScratchDirectory directory;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> spread(-1000, 1000);
  std::vector<LASpointRecord> points;
  for (int i = 0; i < 1000; ++i) {
    points.push_back(point_at(spread(random), spread(random), static_cast<int32_t>(i)));
  }
  for (const char* operation : {"xyz_random", "elevation_average", "counter_16bit", "value"}) {
    using Answer = std::tuple<int32_t, int32_t, std::optional<uint32_t>, std::optional<uint32_t>,
                              std::optional<uint32_t>>;
    std::vector<std::vector<Answer>> answers;
    for (const uint32_t budget : {LASraster::kMemoryBudget, 300'000U}) {
      // Seeded again for each budget, so that both runs draw the same random numbers.
      ProcessRandom::seed(5);
      LASraster raster(budget);
      ASSERT_TRUE(raster.set_step(4));
      ASSERT_TRUE(raster.set_operation(operation));
      for (const LASpointRecord& point : points) {
        raster.set_current_value(point.Z, 0);
        ASSERT_TRUE(raster.add_point(point));
      }
      // A reference into `answers`, good until the next `emplace_back`, which comes only after
      // this run is done with it.
      auto& cells = answers.emplace_back();
      raster.for_each_cell([&](int32_t col, int32_t row) {
        if (!raster.get_cell(col, row)) return;
        cells.emplace_back(col, row, raster.get_cell(col, row, 0), raster.get_cell(col, row, 1),
                           raster.get_cell(col, row, 2));
      });
      EXPECT_FALSE(raster.failed());
      // Shows that the small budget did send tiles through the file; without swaps the comparison
      // below would prove little.
      if (budget != LASraster::kMemoryBudget) {
        EXPECT_GT(raster.tiles().swap_reads(), 100U) << operation;
      }
    }
    EXPECT_EQ(answers[0], answers[1]) << operation;
  }
}

}  // namespace
}  // namespace quorvel
