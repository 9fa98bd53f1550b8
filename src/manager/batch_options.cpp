/*
 * Reads the manager's own options from the command line and collects the rest for the runs. The
 * input opener parses first, then the table built in batch_options sorts the remaining words, each
 * row changing the BatchOptions that parse_batch_options returns. The manager acts on some of
 * these itself, while common_tail passes others on to every run.
 */
#include "manager/batch_options.h"

#include <utility>
#include <vector>

#include "options/console.h"
#include "options/option_table.h"
#include "platform/text.h"

namespace quorvel {
namespace {

constexpr const char* kProgramName = "Brendox";

using BatchOption = OptionRow<BatchOptions>;

// Makes a row for an option without an argument: any of the words calls the setter. The setter is
// a plain function pointer, so its lambda cannot capture anything.
BatchOption flag(std::vector<std::string_view> words, void (*set)(BatchOptions&)) {
  return option_applied<BatchOptions>(std::move(words), set);
}

constexpr char kNeedsPositive[] = "ERROR: '%s' needs positive number as argument, not '%s'\n";

// The same message serves two cases: a word that is no integer, as in "-cores x", and an integer
// below 1, as in "-cores 0", which the check refuses. ChildPool depends on this lower bound, as
// with no slot it would wait for a child before it had started one.
Arg<int32_t> cores() {
  return any_integer("number")
      .message(kNeedsPositive)
      .checked([](int32_t value, const std::string& word, const std::string& text) {
        if (value >= 1) return true;
        report(kNeedsPositive, word.c_str(), text.c_str());
        return false;
      });
}

// What the manager does not know goes to every run.
Outcome pass_on(const BatchOption&, OptionArguments& arguments, BatchOptions& options) {
  // Words are added at the end, so every run gets them in the order in which they were passed on.
  options.pass_through.push_back(arguments.word());
  return Outcome::kBuilt;
}

const std::vector<BatchOption>& batch_options() {
  using O = BatchOptions;
  // Built on the first call and kept until the program ends, so the reference returned, and a span
  // over it, stay valid.
  static const std::vector<BatchOption> table = {
      option_ending<BatchOptions>({"-version"}),
      flag({"-dry"}, [](O& o) { o.dry = true; }),
      flag({"-v", "-verbose"}, [](O& o) { o.verbose = true; }),
      flag({"-vv", "-very_verbose"}, [](O& o) { o.verbose = o.very_verbose = true; }),
      option_applied<BatchOptions>(
          {"-cores"}, [](O& o, int32_t count) { o.cores = count; }, cores()),
      flag({"-cpu64"}, [](O& o) { o.cpu64 = true; }),
      flag({"-tiles"}, [](O& o) { o.tiles = true; }),
      any_other_word<BatchOptions>(pass_on),
  };
  return table;
}

// Given to parse_with_table as the function that prints the help, which is why kHelp prints
// nothing more in parse_batch_options.
void print_help() {
  print_banner(kProgramName);
  print_batch_usage();
}

}  // namespace

std::optional<BatchOptions> parse_batch_options(Arguments& arguments, LASinputOpener& inputs) {
  // The opener goes first and may change the arguments, taking out what it knows. What it left in
  // would be passed on to every run. The table then reads them as const.
  if (!inputs.parse(arguments)) return std::nullopt;
  // The plan needs the inputs one by one: a tile for each run, or a bounding box for each strip.
  inputs.options.merged = false;

  BatchOptions options;
  switch (
      parse_with_table(std::span(batch_options()), std::as_const(arguments), options, print_help)) {
    case ParseEnd::kDone: return options;
    case ParseEnd::kHelp: break;
    // The row for -version ends the parsing without printing the banner, so it is printed here.
    case ParseEnd::kEnded: print_banner(kProgramName); break;
    case ParseEnd::kFailed: wait_for_enter(); break;
  }
  return std::nullopt;
}

// Used for the help and by the batch when its inputs are missing, too few or cannot be planned.
void print_batch_usage() {
  report(
      "usage:\n"
      "Brendox -i flightlines*.laz [Quorvel options]\n"
      "Brendox -i flightlines*.laz -v -cores 4 [Quorvel options]\n"
      "Brendox -i tiles*.laz -tiles [Quorvel options]\n"
      "Brendox -i tiles*.laz -tiles -v -cores 4 [Quorvel options]\n"
      "Brendox -i strip1.laz strip2.laz strip3.laz [Quorvel options]\n"
      "Brendox -i strip1.laz strip2.laz strip3.laz -v -cores 2 [Quorvel options]\n"
      "Brendox -i tile1.laz tile2.laz tile3.laz -tiles [Quorvel options]\n"
      "Brendox -i tile1.laz tile2.laz tile3.laz -tiles -v -cores 2 [Quorvel options]\n"
      "Brendox -h\n"
      "\n");
}

}  // namespace quorvel
