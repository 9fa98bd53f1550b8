#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/text.h"
#include "stream/file_byte_stream.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Two strips whose run at a step of 1 writes some 29,000 check points, about 4 MB.
const std::string kLargeSurvey = "simulate_survey -length 400 -width 150 a.las b.las";

// A run stopped while it writes its result leaves the name as it was, or no file where there was
// none, and nothing beside it, whichever signal ends it. The run is caught in the middle of its
// result: the details of sample 20,000 and on go to a pipe that it fills, while more than 2 MB of
// check points before them are written.
TEST(WholeResult, AStoppedRunLeavesTheResultAsItWas) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kLargeSurvey).exit_code, 0);
  // A program started in the background of a shell without job control has SIGINT ignored, and
  // the run under test would inherit that.
  const auto inherited_interrupt = std::signal(SIGINT, SIG_DFL);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    for (const bool previous : {true, false}) {
      if (previous) write_file("r.txt", "previous result\n");
      const std::vector<std::string> names_before = scratch.names();
      const std::vector<std::string> arguments{
          "Quorvel",       "-i",    "a.las",          "-i",     "b.las", "-step", "1",
          "-output_start", "20000", "-output_number", "100000", "-o",    "r.txt"};
      File::Pipe pipe = File::create_pipe().value();
      ChildProcess measure =
          ChildProcess::start(QUORVEL_MEASURE, arguments, nullptr, &pipe.write_end).value();
      pipe.write_end.close();
      FileByteStreamIn details(std::move(pipe.read_end));
      std::string line;
      do {
        ASSERT_TRUE(details.read_line(line)) << "the run ended before its details";
      } while (!line.starts_with("evaluating sample "));

      measure.send_signal(signal);
      // The details are read to their end, as a terminal would take them.
      while (details.read_line(line)) {
      }
      const ExitStatus status = measure.wait();
      EXPECT_TRUE(status.killed) << status.describe();
      EXPECT_EQ(status.number, signal);
      EXPECT_EQ(scratch.names(), names_before) << signal;
      if (previous) {
        EXPECT_EQ(read_text("r.txt"), "previous result\n") << signal;
      }
      std::filesystem::remove("r.txt");
    }
  }
  std::signal(SIGINT, inherited_interrupt);
}

// Batches that measure the same strips at once in one folder each end with the whole thinned
// result, the one that a run by hand writes, and leave nothing else: each thins its own result
// before giving it the name, while the others write and thin theirs.
TEST(WholeResult, ConcurrentThinningBatchesEachLeaveTheWholeResult) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kLargeSurvey).exit_code, 0);
  ASSERT_EQ(run("Quorvel -i a.las -i b.las -step 2 -max_number 10 -o by_hand.txt").exit_code, 0);
  const std::string by_hand = read_text("by_hand.txt");
  ASSERT_EQ(lines_of(by_hand).size(), 13U);
  std::filesystem::remove("by_hand.txt");

  constexpr int kBatches = 6;
  const RunResult batches = run(format_text(
      "for i in $(seq %d); do (Brendox -i a.las b.las -step 2 -max_number 10 >/dev/null 2>&1; "
      "echo $? >code$i) & done; wait; cat code*; rm code*",
      kBatches));
  std::string all_succeeded;
  for (int batch = 0; batch < kBatches; ++batch) all_succeeded += "0\n";
  EXPECT_EQ(batches.out, all_succeeded);
  EXPECT_EQ(read_text("check_0000_0001.txt"), by_hand);
  EXPECT_THAT(scratch.names(), ElementsAre("a.las", "b.las", "check_0000_0001.txt"));
}

}  // namespace
}  // namespace quorvel
