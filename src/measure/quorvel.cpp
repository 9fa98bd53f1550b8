/*
 * Runs the program from its arguments to its exit code. Names and options come from the command
 * line or, without arguments, from two prompts; both ways meet in the same checks of the input
 * count, the names and the outputs. Only when these pass does the number of files choose the mode,
 * and the way the measurement ended decides the exit code, the usage text and the wait for Enter.
 */
#include "measure/quorvel.h"

#include "measure/measure_options.h"
#include "measure/result_thinning.h"
#include "measure/run_outputs.h"
#include "measure/swath_mode.h"
#include "measure/tile_mode.h"
#include "open/input_opener.h"
#include "options/console.h"
#include "platform/program.h"
#include "platform/stop_request.h"
#include "platform/text.h"

namespace quorvel {
namespace {

constexpr const char* kProgramName = "Quorvel";

// Prints the usage before it waits, so that the text can be read while the console is still open.
// The result is the failure code in every case, which lets callers return it directly.
int fail(bool show_usage, bool wait) {
  if (show_usage) print_measure_usage();
  if (wait) wait_for_enter();
  return kExitFailure;
}

// An empty or missing answer adds no name and is not asked for again; the count check in
// run_quorvel deals with what is left.
void prompt_for_swaths(LASinputOpener& inputs) {
  for (const char* question : {"enter swath 1: ", "enter swath 2: "}) {
    const std::optional<std::string> name = prompt(question);
    if (name && !name->empty()) inputs.add_file_name(*name);
  }
}

// Nothing when the program is to end with this exit code.
std::optional<int> parse_command_line(Arguments& arguments, MeasureOptions& options,
                                      LASinputOpener& inputs) {
  if (!inputs.parse(arguments)) return kExitFailure;
  switch (parse_measure_options(arguments, options, inputs)) {
    case OptionsOutcome::kParsed: return std::nullopt;
    // Help and version end with the failure code as well, so a calling script cannot tell them
    // from an error by the code.
    case OptionsOutcome::kHelpShown: print_banner(kProgramName); return fail(true, false);
    case OptionsOutcome::kVersionShown: print_banner(kProgramName); return kExitFailure;
    // A bad value waits for Enter whatever the options say, and an unknown argument shows the
    // usage without waiting.
    case OptionsOutcome::kBadValue: return fail(false, true);
    case OptionsOutcome::kUnknown: return fail(true, false);
  }
  // Reached only by an outcome that none of the cases names.
  return kExitFailure;
}

// Every file that the run reads: the inputs and the files of their neighbour points.
std::vector<std::string> read_inputs(const LASinputOpener& inputs) {
  std::vector<std::string> names = inputs.options.files.names();
  const std::vector<std::string>& neighbors = inputs.options.neighbors.names();
  names.insert(names.end(), neighbors.begin(), neighbors.end());
  return names;
}

}  // namespace

int run_quorvel(const std::string& invocation_name, Arguments arguments) {
  LASinputOpener inputs;
  MeasureOptions options;
  if (arguments.empty()) {
    report("%s is better run in the command line\n", invocation_name.c_str());
    prompt_for_swaths(inputs);
    // Without arguments the user answers at a console, so errors from here on wait for Enter
    // before the program ends.
    options.wait_on_error = true;
  } else if (const std::optional<int> exit_code = parse_command_line(arguments, options, inputs)) {
    // The condition asks whether there is an exit code at all, not whether it is nonzero.
    return *exit_code;
  }

  if (!inputs.has_input()) {
    report("ERROR: no input specified\n");
    return fail(true, options.wait_on_error);
  }
  const size_t files = inputs.file_name_count();
  if (files != 1 && files != 2) {
    report("ERROR: wrong number of files specified (%zu instead of 1 or 2)\n", files);
    return fail(true, options.wait_on_error);
  }
  // Both checks have to come before the measurement, which creates the outputs: an output that is
  // also an input would replace the data being read. The second runs only when the first passes.
  if (!check_every_name_found(inputs.options.files, false) ||
      !check_outputs_are_no_inputs(options, read_inputs(inputs))) {
    return fail(false, options.wait_on_error);
  }
  // Only a run that may have to thin its result needs a file that can be replaced; without a
  // maximum, other targets stay allowed.
  if (options.max_number > 0 && options.result_file_name &&
      !can_thin_result_file(*options.result_file_name)) {
    return fail(false, options.wait_on_error);
  }
  if (options.verbose) {
    report(files == 1 ? "only one input file specified. activating \"tile\" mode.\n"
                      : "two input file specified. activating \"swath\" mode.\n");
  }
  const RunEnd end = files == 2 ? measure_swaths(options, inputs) : measure_tile(options, inputs);
  if (end == RunEnd::kCompleted) return kExitSuccess;
  // A run that a stop signal ended does not wait for the console either.
  return fail(end == RunEnd::kFailedWithUsage, options.wait_on_error && !StopRequest::arrived());
}

}  // namespace quorvel
