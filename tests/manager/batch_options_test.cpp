/*
 * Checks how the batch manager's command line is divided: its own options set fields, the input
 * opener takes reader and filter options, and the rest is kept in order for the runs. Each
 * argument list goes through parse(), after which the tests look at the options, the messages and
 * the opener. An empty optional means that parsing ended without a batch to run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "manager/batch_options.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

// Keeps the opener beside the result, because parsing leaves part of its outcome there, such as
// the filter.
struct Parsed {
  std::optional<BatchOptions> options;
  std::string messages;
  LASinputOpener inputs;
};

void parse(Parsed& parsed, Arguments arguments) {
  parsed.messages =
      messages_of([&] { parsed.options = parse_batch_options(arguments, parsed.inputs); });
}

TEST(BatchOptions, TakeTheirOwnAndPassTheRestOnInOrder) {
  Parsed parsed;
  parse(parsed, {"-dry", "-step", "2", "-v", "-cpu64", "a b", "-tiles", "-keep_class", "2", "-x",
                 "-cores", "3", "-merged", "-o"});
  ASSERT_TRUE(parsed.options) << parsed.messages;
  EXPECT_EQ(parsed.messages, "");
  const BatchOptions& options = *parsed.options;
  EXPECT_TRUE(options.dry);
  EXPECT_TRUE(options.verbose);
  EXPECT_FALSE(options.very_verbose);
  EXPECT_TRUE(options.cpu64);
  EXPECT_TRUE(options.tiles);
  EXPECT_EQ(options.cores, 3);
  // The filter took "-keep_class 2" before, and the opener "-merged", which has no effect here.
  EXPECT_THAT(options.pass_through, ElementsAre("-step", "2", "a b", "-x", "-o"));
  EXPECT_FALSE(parsed.inputs.options.merged);
  ASSERT_NE(parsed.inputs.filter(), nullptr);
}

TEST(BatchOptions, ReadCoresAsWholeNumbers) {
  const struct {
    Arguments arguments;
    int cores;
    bool verbose;
    bool very_verbose;
  } kCases[] = {
      {{}, 1, false, false},
      {{"-cores", "2 "}, 2, false, false},
      {{"-cores", " 5", "-verbose"}, 5, true, false},
      {{"-cores", "3", "-cores", "1", "-vv"}, 1, true, true},
      {{"-very_verbose", "-cores", "2000000000"}, 2000000000, true, true},
  };
  // Without -cores the value is 1, blanks around the number are accepted, and the last -cores
  // wins: 3 then 1 gives 1. -vv turns on verbose as well.
  for (const auto& [arguments, cores, verbose, very_verbose] : kCases) {
    Parsed parsed;
    parse(parsed, arguments);
    ASSERT_TRUE(parsed.options) << parsed.messages;
    EXPECT_EQ(parsed.options->cores, cores);
    EXPECT_EQ(parsed.options->verbose, verbose);
    EXPECT_EQ(parsed.options->very_verbose, very_verbose);
    EXPECT_THAT(parsed.options->pass_through, testing::IsEmpty());
  }
}

TEST(BatchOptions, EndAtHelpOrVersion) {
  const std::string banner =
      "Brendox (by Vantorix) version 190319 (lidar strip overlap quality project)\n";
  const std::string usage = read_text(test_data("manager/usage.txt"));
  const struct {
    Arguments arguments;
    std::string messages_end;
  } kCases[] = {
      {{"-version", "-cores", "0"}, banner},
      {{"-step", "3", "-help", "-cores", "0"}, banner + usage},
  };
  // The -cores 0 would be refused if it were reached, but -version or -help ends parsing before
  // it. The unknown -step 3 ahead of -help does not.
  for (const auto& [arguments, messages_end] : kCases) {
    Parsed parsed;
    parse(parsed, arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_THAT(parsed.messages, testing::EndsWith(messages_end)) << arguments.front();
  }
}

}  // namespace
}  // namespace quorvel
