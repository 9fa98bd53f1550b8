/*
 * Turns command-line arguments into the settings of a run through a table that pairs each option's
 * words with the check of its value and the field it sets. The argument builders refuse values out
 * of range with a message, and words that match no option become input names or end the parse. The
 * outcome of the table parse is then translated for the caller, who prints the banner and the
 * usage.
 */
#include "measure/measure_options.h"

#include <vector>

#include "options/option_table.h"
#include "platform/text.h"

namespace quorvel {
namespace {

// What one parse of the measurement's options builds into.
struct MeasureParse {
  // Both references are to the caller's objects, so the rows write settings and input names in
  // place and nothing is copied back after the parse.
  MeasureOptions& options;
  LASinputOpener& inputs;
  bool unknown = false;  // The parse ended at an argument that nobody knows.
};

using MeasureOption = OptionRow<MeasureParse>;

// Both conversions take strings, the option and the text refused. The range checks below already
// hold a number, so they report with formats of their own.
constexpr char kNeedsPositive[] = "ERROR: '%s' needs positive number as argument, not '%s'\n";
constexpr char kNeedsNonNegative[] =
    "ERROR: '%s' needs non-negative number as argument, not '%s'\n";

// Above 0.
Arg<uint32_t> count(const std::string& name) {
  // A text without a number gets the message here; the check then refuses a number that is 0, as
  // in `-neighbors_min 0`.
  return natural(name)
      .message(kNeedsPositive)
      .checked([](uint32_t value, const std::string& word, const std::string&) {
        if (value > 0) return true;
        report("ERROR: '%s' needs positive number as argument, not '%u'\n", word.c_str(), value);
        return false;
      });
}

// At least 0. `invalid` is the message for a text without a number.
Arg<double> threshold(const std::string& name, const char* invalid) {
  return real(name).message(invalid).checked([](double value, const std::string& word,
                                                const std::string&) {
    // Zero must pass, because it is the value that switches a plane test off; -0.5 is refused.
    if (!(value < 0)) return true;
    report("ERROR: '%s' needs non-negative number as argument, not '%g'\n", word.c_str(), value);
    return false;
  });
}

// The side of a cell, above 0.
Arg<float> cell_side() {
  return single("value")
      .message(kNeedsPositive)
      .checked([](float value, const std::string& word, const std::string&) {
        if (value > 0) return true;
        report("ERROR: '%s' needs positive number as argument, not '%g'\n", word.c_str(),
               static_cast<double>(value));
        return false;
      });
}

// `set` is a plain function pointer, so the lambdas in the table can't capture anything and reach
// the settings only through their parameter.
MeasureOption flag(std::vector<std::string_view> words, void (*set)(MeasureOptions&)) {
  return option_applied<MeasureParse>(std::move(words),
                                      [set](MeasureParse& parse) { set(parse.options); });
}

// The option's value goes to the field.
template <class Field, class T>
MeasureOption setting(std::string_view word, Field MeasureOptions::*field, Arg<T> arg) {
  // `Field` and `T` are deduced separately, so an argument's value may be assigned to a field of
  // another type, such as the optional strings that hold file names.
  return option_applied<MeasureParse>(
      {word}, [field](MeasureParse& parse, T& value) { parse.options.*field = value; },
      std::move(arg));
}

// An argument that begins with '-' is an option that nobody knows; any other names an input.
Outcome take_input_name(const MeasureOption&, OptionArguments& arguments, MeasureParse& parse) {
  const std::string& word = arguments.word();
  if (word.starts_with('-')) {
    report("ERROR: cannot understand argument '%s'\n", word.c_str());
    // Failure alone doesn't tell an unknown option from a refused value; this mark lets
    // `parse_measure_options` give `kUnknown` instead of `kBadValue`.
    parse.unknown = true;
    return Outcome::kFailed;
  }
  parse.inputs.add_file_name(word);
  return Outcome::kBuilt;
}

// Built at the first call and kept for the life of the program, so the span handed to the parser
// stays valid. `-output_start 100 -output_number 20` selects samples 100 to 119; without
// `-output_number` the count stays 0 and no sample shows details.
const std::vector<MeasureOption>& measure_options() {
  using O = MeasureOptions;
  static const std::vector<MeasureOption> table = {
      option_ending<MeasureParse>({"-version"}),
      flag({"-v", "-verbose"}, [](O& o) { o.verbose = true; }),
      flag({"-vv", "-very_verbose"}, [](O& o) { o.verbose = o.very_verbose = true; }),
      flag({"-two_ring"}, [](O& o) { o.neighbor_mode = NeighborMode::kTwoRingVoronoi; }),
      flag({"-all_returns"}, [](O& o) { o.all_returns = true; }),
      // Accepted for old command lines: a ring must always be complete.
      flag({"-allow_half_rings"}, [](O&) {}),
      setting("-step", &O::step, cell_side()),
      setting("-neighbors_min", &O::neighbors_min, count("min")),
      setting("-neighbors_max", &O::neighbors_max, count("max")),
      option_applied<MeasureParse>(
          {"-nearest"},
          [](MeasureParse& parse, uint32_t nearest) {
            // Count and mode are set together. Options apply in order, so `-nearest 15 -two_ring`
            // ends in the two-ring mode with `nearest` still 15, while the reverse order ends in
            // the nearest mode.
            parse.options.nearest = nearest;
            parse.options.neighbor_mode = NeighborMode::kNearest;
          },
          count("num")),
      // The first message of "-eigen_ratio" asks for a positive number.
      setting("-eigen_ratio", &O::eigen_ratio, threshold("min", kNeedsPositive)),
      setting("-other_eigen_min", &O::other_eigen_min, threshold("min", kNeedsNonNegative)),
      setting("-small_eigen_max", &O::small_eigen_max, threshold("max", kNeedsNonNegative)),
      setting("-max_number", &O::max_number, count("max")),
      setting("-o", &O::result_file_name, text("file_name")),
      setting("-opoly", &O::outline_file_name, text("file_name")),
      setting("-osamp", &O::sample_file_name, text("file_name")),
      setting("-output_start", &O::output_start,
              natural("start_sample").message(kNeedsNonNegative)),
      setting("-output_number", &O::output_number, count("number_samples")),
      setting("-oneighbors", &O::neighbor_file_base, text("file_base_name")),
      any_other_word<MeasureParse>(take_input_name),
  };
  return table;
}

}  // namespace

// With the base `sample`, sample 42 gives `sample0000042.txt`. A number of more than seven digits
// is written in full, so names stay distinct.
std::string MeasureOptions::neighbor_file_name(uint32_t sample) const {
  return format_text("%s%07u.txt", neighbor_file_base.value_or("").c_str(), sample);
}

OptionsOutcome parse_measure_options(const Arguments& arguments, MeasureOptions& options,
                                     LASinputOpener& inputs) {
  MeasureParse parse{options, inputs};
  // The caller prints the banner and the usage.
  switch (parse_with_table(std::span(measure_options()), arguments, parse, [] {})) {
    case ParseEnd::kDone: return OptionsOutcome::kParsed;
    case ParseEnd::kHelp: return OptionsOutcome::kHelpShown;
    case ParseEnd::kEnded: return OptionsOutcome::kVersionShown;
    case ParseEnd::kFailed: break;
  }
  // Reached only through `kFailed`, which covers both a refused value and an unknown argument.
  return parse.unknown ? OptionsOutcome::kUnknown : OptionsOutcome::kBadValue;
}

// The numbers at the end fill the conversions in order: step, eigen ratio, fewest and most
// neighbours. They repeat the defaults of `MeasureOptions` as literals, so a default changed there
// must be changed here too.
void print_measure_usage() {
  report(
      "usage:\n"
      "Quorvel -i in1.las -i in2.las -step 3.0 -o tlq_1_2.txt\n"
      "Quorvel -h\n"
      "\n"
      "options:\n"
      "   -all_returns\n"
      "   -step 3 [default %g]\n"
      "   -two_ring\n"
      "   -nearest 15\n"
      "   -eigen_ratio 0.1        [default %g]\n"
      "   -small_eigen_max 0.0001 [default 0.0 (= not used)]\n"
      "   -other_eigen_min 0.02   [default 0.0 (= not used)]\n"
      "   -neighbors_min 40       [default %d]\n"
      "   -neighbors_max 60       [default %d]\n"
      "   -max_number 1000        [default <adaptive>]\n"
      "   -allow_half_rings  [allow incomplete vertex rings along boundary]\n"
      "   -opoly overlap.shp [output shape file describing the overlap region]\n"
      "   -osamp samples.laz [output sample points from strip 1 considered as check points]\n"
      "   -output_start 100  [output details starting at point 100]\n"
      "   -output_number 20  [output details for 20 samples]\n"
      "   -oneighbors sample [output neighbors for the samples into 'sampleXXXX.txt' files]\n",
      5.0, 0.01, 25, 100);
}

}  // namespace quorvel
