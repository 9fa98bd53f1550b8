/*
 * Runs simulate_survey through the shell in a scratch directory, then checks its exit code, its
 * messages and the points it wrote, read back with read_input. The expected numbers follow from
 * the size and density in kSimulate together with the simulator's defaults, so a changed default
 * can break these tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

// One pulse per square metre gives a spacing of 1 m, hence 160 lines of 80 pulses in a strip. The
// blank at the end lets more options be appended.
const std::string kSimulate = "simulate_survey -length 160 -width 80 -density 1 ";

TEST(SurveySimulator, StripsOverlapAndDifferByTheOffset) {
  ScratchDirectory scratch;
  // Without relief the ground is flat at 120 m, so the mean ground height shows just the offset of
  // the strip and averaged noise.
  ASSERT_EQ(run(kSimulate + "-relief 0 -offset 0.25 -format 7 a.las b.las").exit_code, 0);
  for (const int strip : {0, 1}) {
    const Reading reading = read_input(strip == 0 ? "-i a.las" : "-i b.las");
    std::map<int, int> by_class;
    int pulses = 0;
    double ground_heights = 0;
    for (const LASpointRecord& point : reading.points) {
      ASSERT_EQ(point.point_source_ID, strip + 1);
      ++by_class[point.classification];
      // A pulse has one last return however many echoes a tree adds, so this counts pulses, not
      // points.
      pulses += point.is_last_return();
      // Z is the raw integer; the factor relies on a scale factor of 0.01 and a header offset of 0
      // for heights.
      if (point.classification == 2) ground_heights += point.Z * 0.01;
    }
    EXPECT_EQ(pulses, 160 * 80);
    EXPECT_NEAR(ground_heights / by_class[2], 120 + 0.25 * strip, 0.002);
    // Neighbouring strips lie 40 m apart, half the width of 80, which relies on a default overlap
    // of 0.5. The tolerance leaves room for the roll of up to 1 m.
    EXPECT_NEAR(reading.header.min_y, 4'000'000 + 40 * strip, 2);
    EXPECT_GT(std::min(by_class[5], by_class[6]), 0) << "trees and roofs";
    EXPECT_TRUE(std::ranges::is_sorted(reading.points, {}, &LASpointRecord::gps_time));
  }
}

TEST(SurveySimulator, ATileHoldsTheSamePointsAsItsStrips) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSimulate + "a.las b.las && " + kSimulate + "-stray tile.las").exit_code, 0);
  // The expected order is that of writing: strip 0, the stray point that ends it, then strip 1.
  // Just one name is given for the tile, so the match needs a default of two strips.
  std::vector<Triple> expected = read_input("-i a.las").positions;
  expected.push_back({1'300'000, 4'600'000, 0});
  const size_t stray = expected.size() - 1;
  for (const Triple& position : read_input("-i b.las").positions) expected.push_back(position);
  std::vector<Triple> tile = read_input("-i tile.las").positions;
  // The height of the stray point comes from the landscape and noise, so it is left out of the
  // comparison.
  tile.at(stray)[kZ] = 0;
  EXPECT_TRUE(tile == expected);
}

TEST(SurveySimulator, RefusesWhatItCannotMake) {
  ScratchDirectory scratch;
  // The last two fail while the options are read; the first three are valid numbers, so they must
  // be refused later.
  for (const char* options : {"-density 0", "-format 11", "-scale 1e-9", "-seed x", "-wide 1"}) {
    const RunResult result = run(kSimulate + options + " a.las");
    EXPECT_EQ(result.exit_code, 1) << options;
    EXPECT_THAT(result.err, testing::StartsWith("ERROR: "));
  }
}

TEST(SurveySimulator, ShowsItsUsageWhenAskedAndSaysWhyWhenItFails) {
  ScratchDirectory scratch;
  const RunResult help = run("simulate_survey -h");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_THAT(help.err, testing::StartsWith("usage: simulate_survey [options] strip1.las"));
  EXPECT_THAT(help.err, testing::EndsWith("  -stray          adds one point 1000 km away\n"));
  const struct {
    const char* arguments;
    int exit_code;
    const char* message;  // Before the usage.
  } kCases[] = {
      {"--help", 0, ""},
      {"-length 10 -h a.las", 0, ""},
      {"a.las --help", 0, ""},
      {"", 1, "ERROR: no file to write specified\n"},
      {"-length 10 -stray", 1, "ERROR: no file to write specified\n"},
      {"-help a.las", 1, "ERROR: '-help' is no option, or lacks its number\n"},
      {"-seed -h a.las", 1, "ERROR: '-seed' is no option, or lacks its number\n"},
  };
  // An option that takes a number swallows the next word, even "-h", so "-seed -h" is an error and
  // not a request for help. The text of the first help run serves as the expected usage for all
  // cases.
  for (const auto& [arguments, exit_code, message] : kCases) {
    const RunResult result = run(std::string("simulate_survey ") + arguments);
    EXPECT_EQ(result.exit_code, exit_code) << arguments;
    EXPECT_EQ(result.err, message + help.err) << arguments;
    EXPECT_TRUE(result.out.empty()) << arguments;
    EXPECT_FALSE(std::filesystem::exists("a.las")) << arguments;
  }
}

}  // namespace
}  // namespace quorvel
