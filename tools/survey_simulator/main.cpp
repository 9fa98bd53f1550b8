/*
 * Reads the command line into a Survey and a list of file names, then hands both to write_survey.
 * One table of options drives both the parsing and the usage text, so a new numeric option needs
 * just a field in Survey and a row there. Errors in the arguments are reported before the usage
 * and end the program before anything is written.
 */
#include <algorithm>
#include <charconv>
#include <string_view>
#include <variant>

#include "options/arguments.h"
#include "platform/program.h"
#include "platform/text.h"
#include "survey_simulator/survey.h"

namespace quorvel {
namespace {

struct Option {
  std::string_view word;
  // A pointer to the member that the option sets. The type held in the variant also selects how
  // the number is parsed.
  std::variant<double Survey::*, int Survey::*, uint32_t Survey::*> field;
  const char* meaning;
};

constexpr Option kOptions[] = {
    {"-strips", &Survey::strips, "strips in a tile; else one for each name"},
    {"-length", &Survey::length, "of a strip, in metres"},
    {"-width", &Survey::width, "of a strip, in metres"},
    {"-overlap", &Survey::overlap, "share of the width in common with the next strip"},
    {"-density", &Survey::density, "pulses per square metre"},
    {"-offset", &Survey::height_offset, "height of each strip above the one before"},
    {"-noise", &Survey::noise, "standard deviation of a height"},
    {"-relief", &Survey::relief, "height of the hills"},
    {"-format", &Survey::point_format, "LAS point format"},
    {"-scale", &Survey::scale_factor, "scale factor of the coordinates"},
    {"-seed", &Survey::seed, "chooses the landscape and the noise"},
};

// On the standard error stream, as the programs print theirs.
void print_usage() {
  report(
      "usage: simulate_survey [options] strip1.las strip2.laz ...\n"
      "       simulate_survey [options] tile.las\n");
  // The defaults shown are read from a fresh Survey, so the usage follows when a default changes.
  const Survey defaults;
  for (const Option& option : kOptions) {
    const double value =
        std::visit([&](auto field) { return static_cast<double>(defaults.*field); }, option.field);
    // `%s` needs a terminating zero, which a string_view does not promise; it is there because the
    // words are string literals.
    report("  %-9s %-5g %s\n", option.word.data(), value, option.meaning);
  }
  // It takes no number, so it has no row in the table but a line here and a branch in
  // simulate_survey.
  report("  -stray          adds one point 1000 km away\n");
}

int fail_with_usage() {
  print_usage();
  return kExitFailure;
}

// Succeeds only if the word is in the table and the whole text is a number that fits the field.
// "12x" fails because parsing stops at the x, and "-1" fails for the unsigned seed.
bool set_option(Survey& survey, const std::string& word, const std::string& text) {
  const Option* option = std::ranges::find(kOptions, word, &Option::word);
  const char* end = text.data() + text.size();
  const auto parse = [&](auto field) {
    const auto [stop, error] = std::from_chars(text.data(), end, survey.*field);
    return stop == end && error == std::errc{};
  };
  // The test against the end must come first, since there is no field to visit for an unknown
  // word.
  return option != std::end(kOptions) && std::visit(parse, option->field);
}

int simulate_survey(const std::string& /*invocation_name*/, Arguments arguments) {
  Survey survey;
  std::vector<std::string> names;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // Arguments are handled from left to right, so help wins over whatever follows it but not over
    // an earlier mistake.
    if (word == "-h" || word == "--help") {
      print_usage();
      return kExitSuccess;
    }
    if (!word.starts_with('-')) {
      names.push_back(word);
    } else if (word == "-stray") {
      survey.stray_point = true;
    } else if (++i == arguments.size() || !set_option(survey, word, arguments[i])) {
      // `word` was bound before the index moved on, so it still names the option and not its
      // value.
      report("ERROR: '%s' is no option, or lacks its number\n", word.c_str());
      return fail_with_usage();
    }
  }
  if (names.empty()) {
    report("ERROR: no file to write specified\n");
    return fail_with_usage();
  }
  // Several names override "-strips": with "-strips 3 a.las b.las" two strips are made. With a
  // single name the number from the option or the default stands.
  if (names.size() > 1) survey.strips = static_cast<int>(names.size());
  return write_survey(survey, names) ? kExitSuccess : kExitFailure;
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  return quorvel::run_program(argc, argv, quorvel::simulate_survey);
}
