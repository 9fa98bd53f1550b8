#include "manager/batch.h"

#include <sstream>

#include "lib/options/console.h"
#include "lib/platform/program.h"
#include "lib/platform/stopwatch.h"
#include "lib/platform/text.h"
#include "manager/child_pool.h"

namespace quorvel {
namespace {

void prompt_for_inputs(LASinputOpener& inputs) {
  while (const auto line = prompt("enter file name or wildcard or <ENTER>: ")) {
    std::string first_word;
    if (!(std::istringstream(*line) >> first_word)) return;
    inputs.add_file_name(first_word);
  }
}

// Nothing after an error.
std::optional<std::vector<Run>> plan(const BatchOptions& options, LASinputOpener& inputs) {
  if (inputs.file_name_count() == 0) {
    report("ERROR: no input specified\n");
    return std::nullopt;
  }
  if (options.tiles) return plan_tiles(inputs);
  if (inputs.file_name_count() < 2) {
    report("ERROR: fewer than 2 files specified\n");
    return std::nullopt;
  }
  return plan_swaths(inputs);
}

// The number of runs that failed; nothing when one could not be started.
std::optional<size_t> dispatch(std::span<const Run> runs, const Command& tail,
                               const BatchOptions& options) {
  if (options.dry) {
    for (const Run& run : runs) report("%s\n", command_for(run, tail).text.c_str());
    return 0;
  }
  ChildPool pool(options);
  for (const Run& run : runs) {
    if (pool.start(command_for(run, tail), run.output)) continue;
    pool.drain();
    return std::nullopt;
  }
  pool.drain();
  return pool.failed_runs();
}

enum class BatchEnd { kSucceeded, kFailed, kRunNotStarted };

BatchEnd run_batch(const BatchOptions& options, LASinputOpener& inputs) {
  const Stopwatch stopwatch;
  const std::optional<std::vector<Run>> runs = plan(options, inputs);
  if (!runs) {
    print_batch_usage();
    return BatchEnd::kFailed;
  }
  if (!check_outputs_are_distinct(*runs, options.pass_through)) return BatchEnd::kFailed;
  const std::optional<size_t> failed = dispatch(*runs, common_tail(options, inputs), options);
  if (!failed) return BatchEnd::kRunNotStarted;

  if (options.verbose && options.tiles) {
    report("processing %zu tiles took %g sec in total.\n", runs->size(), stopwatch.total());
  } else if (options.verbose) {
    report("processing %zu swaths with %zu checks took %g sec in total.\n",
           inputs.file_name_count(), runs->size(), stopwatch.total());
  }
  if (*failed == 0) return BatchEnd::kSucceeded;
  report("ERROR: %zu of %zu runs failed\n", *failed, runs->size());
  return BatchEnd::kFailed;
}

}  // namespace

int run_brendox(const std::string& invocation_name, Arguments arguments) {
  LASinputOpener inputs;
  BatchEnd end = BatchEnd::kFailed;
  if (arguments.empty()) {
    report("%s is better run in the command line\n", invocation_name.c_str());
    prompt_for_inputs(inputs);
    end = run_batch(BatchOptions(), inputs);
    // Keeps the console open for the last messages, unless a run could not even be started.
    if (end != BatchEnd::kRunNotStarted) wait_for_enter();
  } else if (const std::optional<BatchOptions> options = parse_batch_options(arguments, inputs)) {
    end = run_batch(*options, inputs);
  }
  return end == BatchEnd::kSucceeded ? kExitSuccess : kExitFailure;
}

}  // namespace quorvel
