#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/platform/text.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

const std::string kSurvey = "simulate_survey -length 150 -width 80 -density 3 ";

TEST(QuorvelFailure, FinishesOnThePointsOfADamagedStripAndFails) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  std::filesystem::resize_file("a.las", std::filesystem::file_size("a.las") - 1000);
  const RunResult result = run("Quorvel -i a.las -i b.las -o r.txt");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, testing::StartsWith("ERROR: "));
  EXPECT_GT(lines_of(read_text("r.txt")).size(), 100U);
}

TEST(QuorvelFailure, ReportsOutputsThatCannotBeWritten) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  std::filesystem::create_symlink("/dev/full", "full.txt");
  std::filesystem::create_symlink("/dev/full", "full.las");
  for (int sample = 0; sample < 100; ++sample) {
    std::filesystem::create_symlink("/dev/full", format_text("full.%07d.txt", sample));
  }
  for (const char* output : {"-o full.txt", "-osamp full.las", "-o full.txt -max_number 5",
                             "-output_start 0 -output_number 100 -oneighbors full."}) {
    const RunResult result = run(std::string("Quorvel -i a.las -i b.las ") + output);
    EXPECT_EQ(result.exit_code, 1) << output;
    EXPECT_THAT(result.err, HasSubstr("ERROR: ")) << output;
    EXPECT_THAT(result.err, HasSubstr("full.")) << output;
  }
  const RunResult details =
      run("Quorvel -i a.las -i b.las -output_start 0 -output_number 100 > full.txt");
  EXPECT_EQ(details.exit_code, 1);
  EXPECT_THAT(details.err, HasSubstr("ERROR: cannot write to the standard output\n"));
  // An output that cannot be opened is only a warning.
  const RunResult result = run("Quorvel -i a.las -i b.las -o no/such/r.txt");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "WARNING: cannot open output file 'no/such/r.txt'.\n");
}

// Samples of a tile in metres cannot be QFIT records: the first that is refused says why, once, and
// the run fails.
TEST(QuorvelFailure, SamplesThatAreNoLongitudeAndLatitudeFailTheRunOnce) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "t.las").exit_code, 0);
  const RunResult result = run("Quorvel -i t.las -osamp s.qi");
  EXPECT_EQ(result.exit_code, 1);
  const std::vector<std::string> lines = lines_of(result.err);
  ASSERT_EQ(lines.size(), 2U) << result.err;
  EXPECT_THAT(lines[0], testing::MatchesRegex("ERROR: point at .* is no longitude and latitude "
                                              "for QFIT"));
  EXPECT_EQ(lines[1], "ERROR: cannot write sample points to 's.qi'");
}

// A raster is read twice, and the second opening of a named pipe would wait for a writer for ever.
TEST(QuorvelFailure, RefusesAPipeThatItWouldReadTwice) {
  ScratchDirectory scratch;
  write_file("g.asc", "ncols 2\nnrows 1\nxllcenter 10\nyllcenter 20\ncellsize 1\n5 6\n");
  write_file("g.txt", "1 2 3\n4 5 6\n");
  write_file("n.txt", "7 5 1\n");
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  LASheader header;
  header.set_offsets({500'100, 4'000'000, 0});
  write_las("other.las", read_input("-i b.las").positions, header);
  struct Case {
    const char* file;
    const char* pipe;
    const char* options;  // Around the pipe's name.
  };
  // A raster is read twice; so are a buffered file whose header lacks the true box, a strip on
  // another grid than strip 1, and merged files, which are opened for their headers first.
  for (const Case& c : {Case{"g.asc", "p.asc", "-i p.asc"},
                        Case{"g.txt", "p.txt", "-i p.txt -buffered 5 -neighbors n.txt"},
                        Case{"other.las", "p.las", "-i a.las -i p.las"},
                        Case{"a.las", "p.las", "-i p.las -i b.las -merged"}}) {
    SCOPED_TRACE(c.options);
    const RunResult result =
        run(format_text("rm -f %s && mkfifo %s && (timeout 60 cat %s > %s &) "
                        "&& timeout 60 Quorvel %s",
                        c.pipe, c.pipe, c.file, c.pipe, c.options));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, HasSubstr(format_text("ERROR: cannot read '%s' twice: it is not a "
                                                  "regular file\n",
                                                  c.pipe)));
    // A writer still waiting for a reader is let go; opening for reading and writing never waits.
    run(format_text(": <> %s", c.pipe));
  }
}

TEST(QuorvelFailure, AStrayPointChangesNothing) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las && " + kSurvey + "-stray c.las d.las").exit_code, 0);
  ASSERT_EQ(run("Quorvel -i a.las -i b.las -o plain.txt").exit_code, 0);
  ASSERT_EQ(run("Quorvel -i c.las -i d.las -o stray.txt").exit_code, 0);
  std::vector<std::string> plain = lines_of(read_text("plain.txt"));
  std::vector<std::string> stray = lines_of(read_text("stray.txt"));
  ASSERT_GT(plain.size(), 100U);
  plain.erase(plain.begin(), plain.begin() + 2);
  stray.erase(stray.begin(), stray.begin() + 2);
  EXPECT_EQ(plain, stray);
}

TEST(QuorvelFailure, RefusesACellBeyondThirtyTwoBits) {
  ScratchDirectory scratch;
  LASheader header;
  header.set_scale_factors({1000, 1000, 0.01});
  std::vector<Triple> positions;
  for (int i = 0; i < 50; ++i) positions.push_back({i * 1000.0, 0, 1});
  positions.push_back({1.5e12, 0, 1});
  write_las("a.las", positions, header);
  const RunResult result = run("Quorvel -i a.las -i a.las");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr("32-bit cell numbers"));
}

TEST(QuorvelFailure, ATileNeedsTwoToThirtyTwoFlightlines) {
  ScratchDirectory scratch;
  const std::string tiny = "simulate_survey -length 10 -width 10 -density 1 -overlap 0.9 ";
  ASSERT_EQ(run(tiny + "-strips 1 one.las && " + tiny + "-strips 32 many.las && " + tiny +
                "-strips 33 too_many.las")
                .exit_code,
            0);
  const RunResult one = run("Quorvel -i one.las");
  EXPECT_EQ(one.exit_code, 1);
  EXPECT_EQ(one.err, "ERROR: all points of 'one.las' have point source ID 1. no overlap.\n");
  const RunResult many = run("Quorvel -i many.las -step 2 -neighbors_min 3");
  EXPECT_THAT(many.err, testing::Not(HasSubstr("too many")));
  const RunResult too_many = run("Quorvel -i too_many.las");
  EXPECT_EQ(too_many.exit_code, 1);
  EXPECT_THAT(too_many.err,
              testing::StartsWith(
                  "ERROR: over 32 different point source IDs in tile. too many.\nusage:\n"));
}

// Keeping the points in memory as they pass is invisible, whenever its reader ends.
TEST(QuorvelFailure, StoringThePointsChangesNoResultAndNoError) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  ASSERT_EQ(run(kSurvey + "-strips 33 -length 100 -width 20 tile.las").exit_code, 0);
  LASheader header;
  header.set_offsets({500'100, 4'000'000, 0});
  write_las("other.las", read_input("-i b.las").positions, header);
  for (const char* command :
       {"Quorvel -i a.las -i b.las -o r.txt", "Quorvel -i a.las -i other.las -o r.txt",
        "Quorvel -i a.las -i missing.las -o r.txt", "Quorvel -i tile.las -o r.txt",
        "Brendox -i a.las b.las other.las -dry", "Brendox -i a.las other.las"}) {
    SCOPED_TRACE(command);
    const std::string result_name = contains(command, "Brendox") ? "check_0000_0001.txt" : "r.txt";
    // Each run leaves its result, if any, and takes away the one before.
    const auto run_for_result = [&](const std::string& line) {
      std::filesystem::remove(result_name);
      const RunResult result = run(line);
      return std::pair{result, std::filesystem::exists(result_name) ? read_text(result_name)
                                                                    : std::string("none")};
    };
    const auto [plain, plain_result] = run_for_result(command);
    const auto [stored, stored_result] = run_for_result(std::string(command) + " -stored");
    EXPECT_EQ(stored.exit_code, plain.exit_code) << stored.err;
    EXPECT_EQ(stored.err, plain.err);
    EXPECT_EQ(stored.out, plain.out);
    EXPECT_EQ(stored_result, plain_result);
  }
}

}  // namespace
}  // namespace quorvel
