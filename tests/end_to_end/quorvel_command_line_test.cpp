#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(QuorvelCommandLine, RefusesBadOptionValuesWithTheirMessages) {
  ScratchDirectory scratch;
  for (const char* name : {"a.las", "b.las"}) write_file(name, "");
  const struct {
    const char* arguments;
    const char* message;
  } kCases[] = {
      {"-step 0", "ERROR: '-step' needs positive number as argument, not '0'\n"},
      {"-step -1", "ERROR: '-step' needs positive number as argument, not '-1'\n"},
      {"-step abc", "ERROR: '-step' needs positive number as argument, not 'abc'\n"},
      {"-step", "ERROR: '-step' needs 1 argument: value\n"},
      {"-neighbors_max 0", "ERROR: '-neighbors_max' needs positive number as argument, not '0'\n"},
      {"-nearest", "ERROR: '-nearest' needs 1 argument: num\n"},
      {"-eigen_ratio -0.5",
       "ERROR: '-eigen_ratio' needs non-negative number as argument, not '-0.5'\n"},
      {"-eigen_ratio x", "ERROR: '-eigen_ratio' needs positive number as argument, not 'x'\n"},
      {"-small_eigen_max y",
       "ERROR: '-small_eigen_max' needs non-negative number as argument, not 'y'\n"},
      {"-output_start z",
       "ERROR: '-output_start' needs non-negative number as argument, not 'z'\n"},
      {"-o", "ERROR: '-o' needs 1 argument: file_name\n"},
      {"-max_number 1,000",
       "ERROR: '-max_number' needs positive number as argument, not '1,000'\n"},
      {"-max_number -1", "ERROR: '-max_number' needs positive number as argument, not '-1'\n"},
      {"-step 2,5", "ERROR: '-step' needs positive number as argument, not '2,5'\n"},
      {"-step 2m", "ERROR: '-step' needs positive number as argument, not '2m'\n"},
      {"-step inf", "ERROR: '-step' needs positive number as argument, not 'inf'\n"},
      {"-step 1e400", "ERROR: '-step' needs positive number as argument, not '1e400'\n"},
      {"-nearest 1e2", "ERROR: '-nearest' needs positive number as argument, not '1e2'\n"},
      {"-output_number 20x",
       "ERROR: '-output_number' needs positive number as argument, not '20x'\n"},
      {"-small_eigen_max nan",
       "ERROR: '-small_eigen_max' needs non-negative number as argument, not 'nan'\n"},
  };
  for (const auto& [arguments, message] : kCases) {
    const RunResult result = run(std::string("Quorvel a.las b.las ") + arguments);
    EXPECT_EQ(result.exit_code, 1) << arguments;
    EXPECT_EQ(result.err, std::string(message) + "<press ENTER>\n") << arguments;
  }
}

TEST(QuorvelCommandLine, NamesWhatItCannotUnderstandAndShowsTheUsage) {
  ScratchDirectory scratch;
  const RunResult unknown = run("Quorvel -x");
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_THAT(unknown.err, StartsWith("ERROR: cannot understand argument '-x'\nusage:\n"));
  EXPECT_THAT(unknown.err, testing::Not(HasSubstr("<press ENTER>")));

  // An en dash that a word processor made of the '-' is read as one.
  const RunResult dashed = run("Quorvel \"$(printf '\\226x')\"");
  EXPECT_EQ(dashed.exit_code, 1);
  EXPECT_THAT(dashed.err, StartsWith("ERROR: cannot understand argument '-x'\nusage:\n"));
  // So is the en dash that a terminal passes in UTF-8, its three bytes.
  const RunResult typed = run("Quorvel \"$(printf '\\342\\200\\223x')\"");
  EXPECT_EQ(typed.exit_code, 1);
  EXPECT_THAT(typed.err, StartsWith("ERROR: cannot understand argument '-x'\nusage:\n"));

  const RunResult help = run("Quorvel -h");
  EXPECT_EQ(help.exit_code, 1);
  EXPECT_THAT(help.err, HasSubstr("Quorvel (by Vantorix) version 190319"));
  EXPECT_THAT(help.err, HasSubstr("   -oneighbors sample [output neighbors for the samples into "
                                  "'sampleXXXX.txt' files]\n"));

  const RunResult version = run("Quorvel -version");
  EXPECT_EQ(version.exit_code, 1);
  EXPECT_THAT(version.err, StartsWith("Quorvel (by Vantorix) version 190319"));
  EXPECT_THAT(version.err, testing::Not(HasSubstr("usage")));
}

TEST(QuorvelCommandLine, TheLastNeighbourOptionChoosesTheNeighbours) {
  ScratchDirectory scratch;
  ASSERT_EQ(run("simulate_survey -length 60 -width 40 -density 2 a.las b.las").exit_code, 0);
  const struct {
    const char* arguments;
    const char* announced;
  } kCases[] = {
      {"",
       "computing full one-ring Voronoi neighbors from min 25 but max 100 nearest points ...\n"},
      {"-two_ring",
       "computing full two-ring Voronoi neighbors from min 100 but max 400 nearest points ...\n"},
      {"-nearest 15", "computing 15 nearest neighbors ... \n"},
      {"-two_ring -nearest 15", "computing 15 nearest neighbors ... \n"},
      {"-nearest 15 -two_ring -neighbors_min 4 -neighbors_max 30",
       "computing full two-ring Voronoi neighbors from min 16 but max 120 nearest points ...\n"},
      {"-two_ring -neighbors_max 1073741824",
       "computing full two-ring Voronoi neighbors from min 100 but max 4294967295 nearest points "
       "...\n"},
      {"-neighbors_min 40 -neighbors_max 60 -neighbors_min 30",
       "computing full one-ring Voronoi neighbors from min 30 but max 60 nearest points ...\n"},
  };
  for (const auto& [arguments, announced] : kCases) {
    const RunResult result = run(std::string("Quorvel -v -i a.las -i b.las ") + arguments);
    EXPECT_EQ(result.exit_code, 0) << arguments << "\n" << result.err;
    EXPECT_THAT(result.err, HasSubstr(announced)) << arguments;
  }
}

TEST(QuorvelCommandLine, NeedsOneOrTwoInputs) {
  ScratchDirectory scratch;
  for (const char* name : {"a.las", "b.las", "c.las"}) write_file(name, "");
  const RunResult none = run("Quorvel -v");
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_THAT(none.err, StartsWith("ERROR: no input specified\nusage:\n"));
  const RunResult three = run("Quorvel -i '*.las'");
  EXPECT_EQ(three.exit_code, 1);
  EXPECT_THAT(three.err,
              StartsWith("ERROR: wrong number of files specified (3 instead of 1 or 2)\nusage:\n"));
}

TEST(QuorvelCommandLine, PromptsForTwoSwathsWithoutArguments) {
  ScratchDirectory scratch;
  for (const char* name : {"a.las", "b.las"}) write_file(name, "");
  const RunResult result = run("printf 'a.las\\nb.las\\n' | Quorvel");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, StartsWith("Quorvel is better run in the command line\n"
                                     "enter swath 1: enter swath 2: "));
  // Both names were taken, and the error waits for the user.
  EXPECT_THAT(result.err, HasSubstr("ERROR: could not open lasreader for 'a.las'\n"));
  EXPECT_THAT(result.err, testing::EndsWith("<press ENTER>\n"));
}

TEST(QuorvelCommandLine, MergedNamesStillMeanTwoStripsAndTheFirstFails) {
  ScratchDirectory scratch;
  ASSERT_EQ(run("simulate_survey -length 40 -width 30 -density 1 a.las b.las").exit_code, 0);
  const RunResult result = run("Quorvel -merged -i a.las -i b.las");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, StartsWith("ERROR: could not open lasreader for 'a.las'\nusage:\n"));
}

// Points of formats 0 to 5 have no extended class: it is 0 for each, whatever its class.
TEST(QuorvelCommandLine, ExtendedClassesOfLegacyPointsAreZero) {
  ScratchDirectory scratch;
  ASSERT_EQ(run("simulate_survey -length 60 -width 40 -density 2 -format 1 a.las b.las").exit_code,
            0);
  ASSERT_EQ(run("Quorvel -i a.las -i b.las -o all.txt").exit_code, 0);
  const RunResult none = run("Quorvel -i a.las -i b.las -o none.txt -keep_extended_class 2");
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.err, "ERROR: no input points for first strip 'a.las'.\n");
  for (const char* filter : {"-drop_extended_class 2", "-keep_extended_class 0 2"}) {
    ASSERT_EQ(run(std::string("Quorvel -i a.las -i b.las -o kept.txt ") + filter).exit_code, 0);
    EXPECT_EQ(read_text("kept.txt"), read_text("all.txt")) << filter;
  }
  ASSERT_EQ(run("Quorvel -i a.las -i b.las -o ground.txt -keep_class 2").exit_code, 0);
  EXPECT_NE(read_text("ground.txt"), read_text("all.txt"));
}

}  // namespace
}  // namespace quorvel
