#include <gtest/gtest.h>

#include "las/las_reader.h"
#include "platform/text.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

std::vector<std::string> result_lines(const std::string& name) {
  std::vector<std::string> lines = lines_of(read_text(name));
  // The first two name the strips.
  return {lines.begin() + std::min<ptrdiff_t>(2, std::ssize(lines)), lines.end()};
}

TEST(LazMeasurement, StripsGiveTheSameResultsAsLasAndAsLaz) {
  const ScratchDirectory scratch;
  const char* survey = "simulate_survey -length 300 -width 120 -format 3 ";
  ASSERT_EQ(run(std::string(survey) + "a.las b.las").exit_code, 0);
  ASSERT_EQ(run(std::string(survey) + "a.laz b.laz").exit_code, 0);
  EXPECT_LT(read_file("a.laz").size() * 3, read_file("a.las").size());

  const RunResult las = run("Quorvel -i a.las -i b.las -o las.txt -osamp samples.las");
  const RunResult laz = run("Quorvel -i a.laz -i b.laz -o laz.txt -osamp samples.laz");
  ASSERT_EQ(las.exit_code, 0) << las.err;
  ASSERT_EQ(laz.exit_code, 0) << laz.err;
  EXPECT_EQ(laz.err, las.err);
  const std::vector<std::string> lines = result_lines("las.txt");
  EXPECT_GT(lines.size(), 100U);
  EXPECT_EQ(result_lines("laz.txt"), lines);

  Reading samples = read_input("-i samples.las");
  Reading compressed = read_input("-i samples.laz");
  ASSERT_TRUE(compressed.opened) << compressed.messages;
  EXPECT_FALSE(compressed.failed);
  EXPECT_GT(samples.positions.size(), 100U);
  // The layouts differ only in the versions of their codecs.
  for (Reading* reading : {&samples, &compressed}) {
    for (LASpointRecord& point : reading->points) point.items.clear();
  }
  EXPECT_TRUE(compressed.points == samples.points);
}

// The table tells where each chunk ends: a strip whose header counts more points than its chunks
// hold is measured on its true points alone, whatever follows the table, and the run fails.
TEST(LazMeasurement, StripCountingMorePointsThanItsChunksHoldIsMeasuredOnItsTruePointsAndFails) {
  const ScratchDirectory scratch;
  ASSERT_EQ(run("simulate_survey -length 100 -width 100 a.laz b.laz").exit_code, 0);
  Bytes file = read_file("a.laz");
  const uint32_t points = file.get<uint32_t>(107);
  // Two chunks of 50000 points at most.
  ASSERT_GT(points, 50000U);
  ASSERT_LT(points, 100000U);
  file.set<uint32_t>(107, 100000);
  file.insert(file.end(), 200000, 0);
  write_file("damaged.laz", file);
  for (const bool damaged_first : {true, false}) {
    SCOPED_TRACE(damaged_first);
    const std::string order = damaged_first ? "-i %s.laz -i b.laz" : "-i b.laz -i %s.laz";
    const RunResult sound = run("Quorvel " + format_text(order.c_str(), "a") + " -o sound.txt");
    ASSERT_EQ(sound.exit_code, 0) << sound.err;
    const RunResult damaged =
        run("Quorvel " + format_text(order.c_str(), "damaged") + " -o damaged.txt");
    EXPECT_EQ(damaged.exit_code, 1);
    EXPECT_EQ(damaged.err,
              format_text("ERROR: 'chunk with index 1 of 3 is corrupt' after %u of 100000 points\n"
                          "ERROR: %s strip 'damaged.laz' ended with an error. only the points "
                          "before it were measured.\n",
                          points, damaged_first ? "first" : "second"));
    EXPECT_GT(result_lines("sound.txt").size(), 100U);
    EXPECT_EQ(result_lines("damaged.txt"), result_lines("sound.txt"));
  }
}

}  // namespace
}  // namespace quorvel
