#include <gtest/gtest.h>

#include "lib/model/las/las_reader.h"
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

}  // namespace
}  // namespace quorvel
