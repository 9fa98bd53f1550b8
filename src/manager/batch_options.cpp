#include "manager/batch_options.h"

#include "lib/options/console.h"
#include "lib/platform/text.h"

namespace quorvel {
namespace {

constexpr const char* kProgramName = "Brendox";

bool parse_cores(const Arguments& arguments, size_t position, int& cores) {
  if (position == arguments.size()) {
    report("ERROR: '-cores' needs 1 argument: number\n");
    return false;
  }
  cores = leading_number<int32_t>(arguments[position]);
  if (cores >= 1) return true;
  report("ERROR: '-cores' needs positive number as argument, not '%s'\n",
         arguments[position].c_str());
  return false;
}

}  // namespace

std::optional<BatchOptions> parse_batch_options(Arguments& arguments, LASinputOpener& inputs) {
  if (!inputs.parse(arguments)) return std::nullopt;
  inputs.options.merged = false;

  BatchOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "-h" || word == "-help" || word == "-version") {
      print_banner(kProgramName);
      if (word != "-version") print_batch_usage();
      return std::nullopt;
    }
    if (word == "-dry") {
      options.dry = true;
    } else if (word == "-v" || word == "-verbose") {
      options.verbose = true;
    } else if (word == "-vv" || word == "-very_verbose") {
      options.verbose = options.very_verbose = true;
    } else if (word == "-cores") {
      if (!parse_cores(arguments, ++i, options.cores)) {
        wait_for_enter();
        return std::nullopt;
      }
    } else if (word == "-cpu64") {
      options.cpu64 = true;
    } else if (word == "-tiles") {
      options.tiles = true;
    } else if (!word.empty()) {
      options.pass_through.push_back(word);
    }
  }
  return options;
}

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
