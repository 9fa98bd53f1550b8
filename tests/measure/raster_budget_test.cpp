#include <gtest/gtest.h>

#include "lib/model/point/random.h"
#include "measure/swath_mode.h"
#include "measure/tile_mode.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

// Room for two tiles of samples, six of numbers: far fewer than a run of this size touches.
constexpr uint32_t kSmallBudget = 2 * 140'000;

Bytes results_of(const std::string& inputs, uint32_t budget) {
  ProcessRandom::seed(ProcessRandom::kInitialState);
  LASinputOpener opener;
  Arguments arguments = words_of(inputs);
  EXPECT_TRUE(opener.parse(arguments));
  for (const std::string& name : arguments) {
    if (!name.empty()) opener.add_file_name(name);
  }
  MeasureOptions options;
  options.step = 1;
  options.result_file_name = "r.txt";
  options.sample_file_name = "s.las";
  options.raster_memory_budget = budget;
  const RunEnd end = opener.file_name_count() == 2 ? measure_swaths(options, opener)
                                                   : measure_tile(options, opener);
  EXPECT_EQ(end, RunEnd::kCompleted);
  Bytes results = read_file("r.txt");
  results.append(read_file("s.las"));
  return results;
}

TEST(RasterBudget, ARunThatSwapsTilesGivesTheSameResults) {
  ScratchDirectory scratch;
  const std::string survey = "simulate_survey -length 500 -width 150 -density 8 -strips 2 ";
  ASSERT_EQ(run(survey + "a.las b.las && " + survey + "tile.las").exit_code, 0);
  for (const char* inputs : {"a.las b.las", "tile.las"}) {
    const Bytes in_memory = results_of(inputs, 0x20000000);
    EXPECT_GT(in_memory.size(), 10'000U);
    EXPECT_EQ(results_of(inputs, kSmallBudget), in_memory) << inputs;
  }
  EXPECT_EQ(scratch.names(),
            (std::vector<std::string>{"a.las", "b.las", "r.txt", "s.las", "tile.las"}));
}

}  // namespace
}  // namespace quorvel
