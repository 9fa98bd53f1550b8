/*
 * Runs the measure option parser on argument lists and compares the outcome, the message text, the
 * parsed values and the input names. Each test goes through parse(), which starts from fresh
 * options and inputs, so no case sees what an earlier one left. The tables cover refused values,
 * options that override each other and the words that end a parse; the other tests cover number
 * spelling, values that look like options, and file patterns. Messages are compared whole, so a
 * change of wording in the parser has to be repeated here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "measure/measure_options.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

// All that one parse leaves behind, gathered so that a test can check the result after the call.
struct Parsed {
  OptionsOutcome outcome = OptionsOutcome::kParsed;
  std::string messages;
  MeasureOptions options;
  std::vector<std::string> inputs;
};

// The outcome is stored from inside the callable because messages_of hands back only the text
// caught while it runs. The options are filled in place through the reference.
Parsed parse(const Arguments& arguments) {
  Parsed parsed;
  LASinputOpener inputs;
  parsed.messages = messages_of(
      [&] { parsed.outcome = parse_measure_options(arguments, parsed.options, inputs); });
  // The opener ends with this function, so its names are copied out first. They are the names
  // after patterns were matched against files, not the words as given.
  for (size_t i = 0; i < inputs.file_name_count(); ++i) {
    parsed.inputs.push_back(inputs.file_name_at(i));
  }
  return parsed;
}

// The quoted value shows which check refused it. A word that cannot be taken whole as a number is
// quoted as typed, such as '2m', while a number that was read but lies outside the allowed range
// is quoted as a number: -2e-5 comes back as '-2e-05', and -2m as '-2' because the range check
// speaks first.
TEST(MeasureOptions, RefuseEveryBadValueWithItsOwnMessage) {
  // Some values sit just past a limit: 4294967296 is 2^32, one more than a 32-bit count can hold;
  // 1e39 fits a double but not a float, whose largest value is about 3.4e38; 1e400 does not fit a
  // double either.
  const struct {
    const char* options;
    // The complete text, line break included. A second message would break the match, which is how
    // the case with two bad values shows that parsing stops at the first.
    const char* message;
  } kCases[] = {
      {"-step", "ERROR: '-step' needs 1 argument: value\n"},
      {"-step abc", "ERROR: '-step' needs positive number as argument, not 'abc'\n"},
      {"-step 0", "ERROR: '-step' needs positive number as argument, not '0'\n"},
      {"-step -0.5", "ERROR: '-step' needs positive number as argument, not '-0.5'\n"},
      {"-step nan", "ERROR: '-step' needs positive number as argument, not 'nan'\n"},
      {"-neighbors_min", "ERROR: '-neighbors_min' needs 1 argument: min\n"},
      {"-neighbors_min x", "ERROR: '-neighbors_min' needs positive number as argument, not 'x'\n"},
      {"-neighbors_min 0", "ERROR: '-neighbors_min' needs positive number as argument, not '0'\n"},
      {"-neighbors_max", "ERROR: '-neighbors_max' needs 1 argument: max\n"},
      {"-neighbors_max 0", "ERROR: '-neighbors_max' needs positive number as argument, not '0'\n"},
      {"-nearest", "ERROR: '-nearest' needs 1 argument: num\n"},
      {"-nearest many", "ERROR: '-nearest' needs positive number as argument, not 'many'\n"},
      {"-nearest 0", "ERROR: '-nearest' needs positive number as argument, not '0'\n"},
      {"-eigen_ratio", "ERROR: '-eigen_ratio' needs 1 argument: min\n"},
      {"-eigen_ratio x", "ERROR: '-eigen_ratio' needs positive number as argument, not 'x'\n"},
      {"-eigen_ratio -0.25",
       "ERROR: '-eigen_ratio' needs non-negative number as argument, not '-0.25'\n"},
      {"-other_eigen_min", "ERROR: '-other_eigen_min' needs 1 argument: min\n"},
      {"-other_eigen_min y",
       "ERROR: '-other_eigen_min' needs non-negative number as argument, not 'y'\n"},
      {"-other_eigen_min -1",
       "ERROR: '-other_eigen_min' needs non-negative number as argument, not '-1'\n"},
      {"-small_eigen_max", "ERROR: '-small_eigen_max' needs 1 argument: max\n"},
      {"-small_eigen_max -2e-5",
       "ERROR: '-small_eigen_max' needs non-negative number as argument, not '-2e-05'\n"},
      {"-max_number", "ERROR: '-max_number' needs 1 argument: max\n"},
      {"-max_number 0", "ERROR: '-max_number' needs positive number as argument, not '0'\n"},
      {"-o", "ERROR: '-o' needs 1 argument: file_name\n"},
      {"-opoly", "ERROR: '-opoly' needs 1 argument: file_name\n"},
      {"-osamp", "ERROR: '-osamp' needs 1 argument: file_name\n"},
      {"-output_start", "ERROR: '-output_start' needs 1 argument: start_sample\n"},
      {"-output_start z",
       "ERROR: '-output_start' needs non-negative number as argument, not 'z'\n"},
      {"-output_number", "ERROR: '-output_number' needs 1 argument: number_samples\n"},
      {"-output_number 0", "ERROR: '-output_number' needs positive number as argument, not '0'\n"},
      {"-oneighbors", "ERROR: '-oneighbors' needs 1 argument: file_base_name\n"},
      // The first refused value ends the parse.
      {"-step 0 -nearest 0", "ERROR: '-step' needs positive number as argument, not '0'\n"},
      // A number is the argument whole, finite, and for a count not negative.
      {"-max_number 1,000",
       "ERROR: '-max_number' needs positive number as argument, not '1,000'\n"},
      {"-max_number -1", "ERROR: '-max_number' needs positive number as argument, not '-1'\n"},
      {"-max_number 4294967296",
       "ERROR: '-max_number' needs positive number as argument, not '4294967296'\n"},
      {"-step 2,5", "ERROR: '-step' needs positive number as argument, not '2,5'\n"},
      {"-step 2m", "ERROR: '-step' needs positive number as argument, not '2m'\n"},
      {"-step inf", "ERROR: '-step' needs positive number as argument, not 'inf'\n"},
      {"-step 1e400", "ERROR: '-step' needs positive number as argument, not '1e400'\n"},
      {"-step 1e39", "ERROR: '-step' needs positive number as argument, not '1e39'\n"},
      {"-nearest 1e2", "ERROR: '-nearest' needs positive number as argument, not '1e2'\n"},
      {"-nearest 15.0", "ERROR: '-nearest' needs positive number as argument, not '15.0'\n"},
      {"-neighbors_min 40x",
       "ERROR: '-neighbors_min' needs positive number as argument, not '40x'\n"},
      {"-neighbors_max -60",
       "ERROR: '-neighbors_max' needs positive number as argument, not '-60'\n"},
      {"-output_number 20x",
       "ERROR: '-output_number' needs positive number as argument, not '20x'\n"},
      {"-output_start -1",
       "ERROR: '-output_start' needs non-negative number as argument, not '-1'\n"},
      {"-small_eigen_max nan",
       "ERROR: '-small_eigen_max' needs non-negative number as argument, not 'nan'\n"},
      {"-other_eigen_min inf",
       "ERROR: '-other_eigen_min' needs non-negative number as argument, not 'inf'\n"},
      {"-eigen_ratio 0.1%",
       "ERROR: '-eigen_ratio' needs positive number as argument, not '0.1%'\n"},
      {"-eigen_ratio nan", "ERROR: '-eigen_ratio' needs positive number as argument, not 'nan'\n"},
      // A value that a range check refuses keeps that check's message.
      {"-max_number 0x", "ERROR: '-max_number' needs positive number as argument, not '0'\n"},
      {"-step -2m", "ERROR: '-step' needs positive number as argument, not '-2'\n"},
      {"-eigen_ratio -1x",
       "ERROR: '-eigen_ratio' needs non-negative number as argument, not '-1'\n"},
  };
  for (const auto& [options, message] : kCases) {
    const Parsed parsed = parse(words_of(options));
    // A known option with a bad or absent value gives kBadValue; kUnknown is for a word that is no
    // option at all.
    EXPECT_EQ(parsed.outcome, OptionsOutcome::kBadValue) << options;
    EXPECT_EQ(parsed.messages, message) << options;
  }
}

// The counterpart of the refusals above: blanks around a number, a plus sign, an exponent or
// hexadecimal digits are fine as long as nothing is left over. The exponent works for -step but
// not for a count, where -nearest 1e2 is refused.
TEST(MeasureOptions, TakeNumbersWrittenInAnyWayThatIsWhole) {
  // Passed as separate arguments, not as one string to split, so that the blanks around 2.5e0 stay
  // part of the value.
  const Parsed parsed = parse({"-step", " 2.5e0 ", "-max_number", "+1000", "-nearest", "100",
                               "-output_start", "-0", "-output_number", "4294967295",
                               "-small_eigen_max", "1e-4", "-other_eigen_min", "0x1p-4"});
  // Stops the test on a refusal, since the values below would then say nothing, and prints the
  // message that names the option.
  ASSERT_EQ(parsed.outcome, OptionsOutcome::kParsed) << parsed.messages;
  const MeasureOptions& options = parsed.options;
  EXPECT_EQ(options.step, 2.5F);
  EXPECT_EQ(options.max_number, 1000U);
  EXPECT_EQ(options.nearest, 100U);
  // Minus zero is still zero and passes, although -1 is refused for this option.
  EXPECT_EQ(options.output_start, 0U);
  // 2^32 - 1, the largest value of a 32-bit count.
  EXPECT_EQ(options.output_number, 4294967295U);
  // The comparison is exact and 1e-4 has no exact binary form, so a value that had passed through
  // a float would not match.
  EXPECT_EQ(options.small_eigen_max, 1e-4);
  // 0x1p-4 is 1 times 2 to the power of -4, which is 0.0625.
  EXPECT_EQ(options.other_eigen_min, 0.0625);
}

// An option that needs a value takes the next argument as it stands, even one that is empty or
// spelled like an option.
TEST(MeasureOptions, TakeTheValueAfterAnOptionWhateverItHolds) {
  const Parsed parsed = parse({"-step",
                               "2.5",
                               "-neighbors_min",
                               "4",
                               "-neighbors_max",
                               "4294967291",
                               "-eigen_ratio",
                               "0",
                               "-small_eigen_max",
                               "0.05",
                               "-other_eigen_min",
                               " 3 ",
                               "-max_number",
                               "7",
                               "-output_start",
                               "0",
                               "-output_number",
                               "3",
                               "-o",
                               "-step",
                               "-opoly",
                               "p.shp",
                               "-osamp",
                               "",
                               "-oneighbors",
                               "n",
                               "-all_returns",
                               "-allow_half_rings"});
  EXPECT_EQ(parsed.outcome, OptionsOutcome::kParsed);
  EXPECT_EQ(parsed.messages, "");
  const MeasureOptions& options = parsed.options;
  EXPECT_EQ(options.step, 2.5F);
  EXPECT_EQ(options.neighbors_min, 4u);
  // 2^32 - 5 is more than a signed 32-bit integer holds, so reading the count as one would fail
  // here.
  EXPECT_EQ(options.neighbors_max, 4294967291u);
  // Zero is in range for this option, while -step 0 is refused.
  EXPECT_EQ(options.eigen_ratio, 0.0);
  EXPECT_EQ(options.small_eigen_max, 0.05);
  EXPECT_EQ(options.other_eigen_min, 3.0);
  EXPECT_EQ(options.max_number, 7u);
  EXPECT_EQ(options.output_start, 0u);
  EXPECT_EQ(options.output_number, 3u);
  // Had -step been read as an option here, it would have taken -opoly as its number and the parse
  // would have ended in kBadValue.
  EXPECT_EQ(options.result_file_name, "-step");
  EXPECT_EQ(options.outline_file_name, "p.shp");
  EXPECT_EQ(options.sample_file_name, "");  // An argument that another parser blanked.
  EXPECT_EQ(options.neighbor_file_base, "n");
  EXPECT_TRUE(options.all_returns);
  EXPECT_FALSE(options.verbose);
  // No mode option was given, and the limits set by -neighbors_min and -neighbors_max leave the
  // default mode alone.
  EXPECT_EQ(options.neighbor_mode, NeighborMode::kOneRingVoronoi);
}

// -nearest and -two_ring set the same mode, so the later one decides it. Verbosity is separate
// from the mode, and -vv turns on both verbose flags.
TEST(MeasureOptions, TheLastOfTheSameKindWins) {
  const struct {
    const char* options;
    NeighborMode mode;
    bool verbose;
    bool very_verbose;
  } kCases[] = {
      {"", NeighborMode::kOneRingVoronoi, false, false},
      {"-v", NeighborMode::kOneRingVoronoi, true, false},
      {"-verbose -two_ring", NeighborMode::kTwoRingVoronoi, true, false},
      {"-vv -two_ring -nearest 15", NeighborMode::kNearest, true, true},
      {"-very_verbose -nearest 15 -two_ring", NeighborMode::kTwoRingVoronoi, true, true},
  };
  for (const auto& [options, mode, verbose, very_verbose] : kCases) {
    const Parsed parsed = parse(words_of(options));
    EXPECT_EQ(parsed.outcome, OptionsOutcome::kParsed) << options;
    EXPECT_EQ(parsed.options.neighbor_mode, mode) << options;
    EXPECT_EQ(parsed.options.verbose, verbose) << options;
    EXPECT_EQ(parsed.options.very_verbose, very_verbose) << options;
  }
  // Losing the mode to -two_ring does not reset the count that -nearest stored.
  EXPECT_EQ(parse(words_of("-nearest 15 -two_ring")).options.nearest, 15u);
  EXPECT_EQ(parse(words_of("-step 3 -step 4")).options.step, 4.0F);
}

// Arguments are handled from left to right and the first one that ends the parse decides the
// outcome. So -h hides the bad -step after it, while a bad -step before -version wins. Option
// words are case-sensitive, hence -Step is unknown.
TEST(MeasureOptions, EndAtHelpOrVersionAndNameWhatNobodyKnows) {
  const struct {
    // A list instead of one string, because one case needs empty arguments at both ends.
    Arguments arguments;
    OptionsOutcome outcome;
    const char* messages;
  } kCases[] = {
      {{"-h", "-step", "0"}, OptionsOutcome::kHelpShown, ""},
      {{"-help"}, OptionsOutcome::kHelpShown, ""},
      {{"-version", "-x"}, OptionsOutcome::kVersionShown, ""},
      {{"-step", "0", "-version"},
       OptionsOutcome::kBadValue,
       "ERROR: '-step' needs positive number as argument, not '0'\n"},
      {{"-x", "-h"}, OptionsOutcome::kUnknown, "ERROR: cannot understand argument '-x'\n"},
      {{"-Step", "3"}, OptionsOutcome::kUnknown, "ERROR: cannot understand argument '-Step'\n"},
      // Blanked arguments are skipped; a value is no option word.
      {{"", "-o", "-h", ""}, OptionsOutcome::kParsed, ""},
  };
  for (const auto& [arguments, outcome, messages] : kCases) {
    const Parsed parsed = parse(arguments);
    // The first argument labels a failure, so every case needs at least one; the label is blank
    // for the case that starts with an empty argument.
    EXPECT_EQ(parsed.outcome, outcome) << arguments.front();
    EXPECT_EQ(parsed.messages, messages) << arguments.front();
  }
}

// Words without a leading dash can stand between options and are treated as file patterns.
TEST(MeasureOptions, GiveEveryOtherWordToTheInputs) {
  ScratchDirectory scratch;
  // The names are relative here and in the parse, so both must run in the same current directory.
  // Empty files are enough, as only their names are compared.
  for (const char* name : {"a.las", "b1.las", "b2.las"}) write_file(name, "");
  const Parsed parsed = parse({"a.las", "-v", "b*.las", "a.las"});
  EXPECT_EQ(parsed.outcome, OptionsOutcome::kParsed);
  EXPECT_TRUE(parsed.options.verbose);
  // The pattern expands in its own place, b1 before b2, and a.las appears twice because repeated
  // inputs are kept.
  EXPECT_THAT(parsed.inputs, ElementsAre("a.las", "b1.las", "b2.las", "a.las"));
  // A name that matches nothing gives a warning, not one of the errors that refused options give.
  EXPECT_EQ(parse({"missing.las"}).messages, "WARNING: no file matches 'missing.las'\n");
}

}  // namespace
}  // namespace quorvel
