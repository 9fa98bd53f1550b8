#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Four strips, each overlapping the next two but not the third; the survey also as one tile.
const std::string kSurvey = "simulate_survey -length 200 -width 100 -overlap 0.6 -density 2 ";
const std::vector<std::string> kStrips{"s0.las", "s1.las", "s2.las", "s3.las"};
const std::vector<std::string> kPairs{"check_0000_0001.txt", "check_0000_0002.txt",
                                      "check_0001_0002.txt", "check_0001_0003.txt",
                                      "check_0002_0003.txt"};

// The manager in a directory of its own, where the measurement program beside it is this build's,
// started through a script that records when each run was alive.
class Batch : public testing::Test {
 protected:
  Batch() {
    fs::create_directory("bin");
    fs::copy_file(QUORVEL_BRENDOX, "bin/Brendox");
    write_file("bin/Quorvel",
               "#!/bin/sh\n"
               "started=$(date +%s%N)\n"
               "'" QUORVEL_MEASURE
               "' \"$@\"\n"
               "code=$?\n"
               "echo \"$started $(date +%s%N)\" > \"$$.lifetime\"\n"
               "exit $code\n");
    fs::permissions("bin/Quorvel", fs::perms::owner_all);
    std::string strips;
    for (const std::string& strip : kStrips) strips += ' ' + strip;
    EXPECT_EQ(run(kSurvey + strips + " && " + kSurvey + "-strips 3 tile1.las && " + kSurvey +
                  "-strips 2 -seed 2 tile2.las")
                  .exit_code,
              0);
  }

  // Runs the measurement program by hand as the batch would have, and compares the result.
  static void expect_same_as_by_hand(const std::string& inputs, const std::string& output,
                                     const std::string& options) {
    ASSERT_TRUE(fs::exists(output)) << output;
    fs::rename(output, "batch_" + output);
    const RunResult by_hand = run("Quorvel " + inputs + " -o " + output + ' ' + options);
    ASSERT_EQ(by_hand.exit_code, 0) << by_hand.err;
    EXPECT_EQ(read_text("batch_" + output), read_text(output)) << output;
  }

  const ScratchDirectory scratch_;
};

TEST_F(Batch, WritesForEveryPairOfStripsWhatQuorvelWritesByHand) {
  const std::string options = "-step 4 -neighbors_min 10 -keep_class 2 -translate_z 0.5";
  const RunResult result = run("bin/Brendox -cores 2 -i s*.las " + options);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_LE(most_alive_at_once(), 2u);
  ASSERT_FALSE(fs::exists("check_0000_0003.txt"));
  for (const std::string& pair : kPairs) {
    const std::string first = "s" + pair.substr(9, 1) + ".las";
    const std::string second = "s" + pair.substr(14, 1) + ".las";
    expect_same_as_by_hand("-i " + first + " -i " + second, pair, options);
  }
}

TEST_F(Batch, WritesForEveryTileWhatQuorvelWritesByHand) {
  const std::string options = "-step 4 -nearest 12";
  const RunResult result = run("bin/Brendox -tiles -cores 2 -i tile1.las tile2.las " + options);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  expect_same_as_by_hand("-i tile1.las", "check_tile1.txt", options);
  expect_same_as_by_hand("-i tile2.las", "check_tile2.txt", options);
}

TEST_F(Batch, FailsOnlyTheRunsOfADamagedStrip) {
  // The points of the second strip end early.
  const std::string whole = read_text("s1.las");
  write_file("s1.las", std::string_view(whole).substr(0, whole.size() * 3 / 4));
  const RunResult result = run("bin/Brendox -cores 3 -i s*.las");
  EXPECT_EQ(result.exit_code, 1);
  for (const std::string& pair : kPairs) {
    if (pair.substr(6, 4) == "0001" || pair.substr(11, 4) == "0001") {
      EXPECT_THAT(result.err, HasSubstr("ERROR: run for '" + pair + "' failed (exit code 1)\n"));
    } else {
      EXPECT_THAT(result.err, testing::Not(HasSubstr("'" + pair + "'")));
      EXPECT_TRUE(fs::exists(pair)) << pair;
    }
  }
  EXPECT_THAT(result.err, testing::EndsWith("ERROR: 3 of 5 runs failed\n"));
  EXPECT_LE(most_alive_at_once(), 3u);
}

// A run that cannot write its result file only warns and ends well, so the batch itself sees that
// the file is missing. A folder in the file's place, and a link into a folder that does not
// exist, stop every user alike, root too, as a folder that cannot be written stops the others.
TEST_F(Batch, FailsTheRunsThatCouldNotWriteTheirResults) {
  fs::create_directory("check_0000_0001.txt");
  fs::create_symlink("missing/check.txt", "check_0001_0002.txt");
  const RunResult result = run("bin/Brendox -i s0.las s1.las s2.las");
  EXPECT_EQ(result.exit_code, 1);
  for (const char* output : {"check_0000_0001.txt", "check_0001_0002.txt"}) {
    EXPECT_THAT(result.err, HasSubstr(format_text("WARNING: cannot open output file '%s'.\n"
                                                  "ERROR: run for '%s' wrote no result file\n",
                                                  output, output)));
  }
  EXPECT_THAT(result.err, testing::EndsWith("ERROR: 2 of 3 runs failed\n"));
  EXPECT_GT(lines_of(read_text("check_0000_0002.txt")).size(), 100U);
}

// A run opens the file that the batch found, even where its name begins with a dash, or with the
// en dash that the measurement program reads as one: here a strip named with a hyphen stands
// beside it. The batch finds the strips by patterns, as such names on its command line would be
// read as options too.
TEST_F(Batch, MeasuresStripsWhoseNamesBeginWithADash) {
  const std::string en_dash = "\xE2\x80\x93";
  fs::rename("s0.las", en_dash + "a.las");
  fs::rename("s1.las", "-b.las");
  fs::copy_file("s2.las", "-a.las");
  const RunResult result = run("bin/Brendox -i '\xE2*a.las' '*b.las' -step 4");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  fs::rename(en_dash + "a.las", "s0.las");
  fs::rename("-b.las", "s1.las");
  ASSERT_EQ(run("Quorvel -i s0.las -i s1.las -o by_hand.txt -step 4").exit_code, 0);

  const std::vector<std::string> batch = lines_of(read_text("check_0000_0001.txt"));
  std::vector<std::string> by_hand = lines_of(read_text("by_hand.txt"));
  ASSERT_GT(by_hand.size(), 100U);
  EXPECT_EQ(batch[0], "strip1: ./" + en_dash + "a.las");
  EXPECT_EQ(batch[1], "strip2: ./-b.las");
  by_hand[0] = batch[0];
  by_hand[1] = batch[1];
  EXPECT_EQ(batch, by_hand);
}

// A standard stream that a program is started without leaves no descriptor to a result file, in
// the batch or in its runs: the results are those of runs by hand. Where the messages cannot be
// written, the batch fails, as before.
TEST_F(Batch, WritesNoMessageIntoAResultWhereAStandardStreamIsClosed) {
  const std::pair<const char*, int> cases[] = {
      {"2>&-", 1},
      {">&- 2>&-", 1},
      {"<&- >&-", 0},
  };
  for (const auto& [closing, exit_code] : cases) {
    SCOPED_TRACE(closing);
    const RunResult result =
        run(std::string("bin/Brendox -vv -tiles -i tile1.las -step 4 -nearest 12 ") + closing);
    EXPECT_EQ(result.exit_code, exit_code);
    expect_same_as_by_hand("-i tile1.las", "check_tile1.txt", "-step 4 -nearest 12");
    fs::remove("check_tile1.txt");
  }
}

}  // namespace
}  // namespace quorvel
