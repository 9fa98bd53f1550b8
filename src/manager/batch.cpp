/*
 * Turns the command line, or names typed at a prompt, into a list of runs and has them carried
 * out. run_brendox gathers options and inputs, run_batch plans the runs and checks their file
 * names before anything starts, and dispatch hands them to a ChildPool. How the batch ended
 * travels back as a BatchEnd, from which exit_code_of makes the exit code.
 */
#include "manager/batch.h"

#include <sstream>

#include "manager/child_pool.h"
#include "options/console.h"
#include "platform/process.h"
#include "platform/program.h"
#include "platform/stopwatch.h"
#include "platform/text.h"

namespace quorvel {
namespace {

void prompt_for_inputs(LASinputOpener& inputs) {
  // Ends when prompt gives no line or the line holds no word. Only the first word of a line
  // counts, so a second name on it is dropped.
  while (const auto line = prompt("enter file name or wildcard or <ENTER>: ")) {
    std::string first_word;
    if (!(std::istringstream(*line) >> first_word)) return;
    inputs.add_file_name(first_word);
  }
}

// Nothing after an error.
std::optional<std::vector<Run>> plan(const BatchOptions& options, LASinputOpener& inputs) {
  // An empty list is an answer too: it means that no strips overlap, and the batch then succeeds
  // with nothing to do. Only a missing list makes it fail.
  if (inputs.file_name_count() == 0) {
    report("ERROR: no input specified\n");
    print_batch_usage();
    return std::nullopt;
  }
  // Strips are measured in pairs, so one alone gives no run. A single tile is enough with -tiles.
  if (!options.tiles && inputs.file_name_count() < 2) {
    report("ERROR: fewer than 2 files specified\n");
    print_batch_usage();
    return std::nullopt;
  }
  // A name without wildcards is a file that the batch was meant to measure.
  if (!check_every_name_found(inputs.options.files, true)) return std::nullopt;
  if (options.tiles) return plan_tiles(inputs);
  // Must come before plan_swaths, which opens every input to read its bounding box.
  if (!check_strips_suit_runs(inputs)) return std::nullopt;
  std::optional<std::vector<Run>> runs = plan_swaths(inputs);
  if (!runs) {
    print_batch_usage();
  } else if (runs->empty()) {
    report("WARNING: no two of the %zu inputs overlap. no run to start.\n",
           inputs.file_name_count());
  }
  return runs;
}

// How the runs went.
struct Dispatched {
  bool all_started = true;
  size_t failed_runs = 0;
  int stop_signal = 0;  // The signal that stopped them; 0 for none.
};

Dispatched dispatch(std::span<const Run> runs, const Command& tail, const BatchOptions& options) {
  Dispatched dispatched;
  // A dry run prints the commands and creates no pool. The untouched defaults say that all started
  // and none failed, so the batch counts as succeeded.
  if (options.dry) {
    for (const Run& run : runs) report("%s\n", command_for(run, tail).text.c_str());
    return dispatched;
  }
  ChildPool pool(options);
  for (const Run& run : runs) {
    // The first run that cannot start ends the loop, since the cause, a stop signal or a program
    // that does not start, would meet the next run too.
    if (pool.start(command_for(run, tail), run.output)) continue;
    dispatched.all_started = false;
    break;
  }
  // Runs are counted as failed when their end is collected, so the counters are complete only
  // after this. It is also needed after a failed start, as earlier runs may still be under way.
  pool.drain();
  dispatched.failed_runs = pool.failed_runs();
  dispatched.stop_signal = pool.stop_signal();
  return dispatched;
}

// A default BatchEnd is a failure, so each early return of an empty one reports failure.
struct BatchEnd {
  enum Kind { kSucceeded, kFailed, kRunNotStarted, kStopped } kind = kFailed;
  int stop_signal = 0;  // Of a stopped batch.
};

BatchEnd run_batch(const BatchOptions& options, LASinputOpener& inputs) {
  const Stopwatch stopwatch;
  const std::optional<std::vector<Run>> runs = plan(options, inputs);
  // The missing list is tested first, because the two checks read through it. Both run before
  // dispatch, so that no file has been overwritten when they refuse.
  if (!runs || !check_results_are_no_inputs(*runs, inputs) ||
      !check_outputs_are_distinct(*runs, options.pass_through)) {
    return {};
  }
  const Dispatched dispatched = dispatch(*runs, common_tail(options, inputs), options);
  // Tested before all_started, since a stop signal also makes a start fail and would otherwise be
  // taken for a program that cannot run.
  if (dispatched.stop_signal != 0) {
    report("ERROR: stopped by signal %d before the batch was done\n", dispatched.stop_signal);
    return {BatchEnd::kStopped, dispatched.stop_signal};
  }
  if (!dispatched.all_started) return {BatchEnd::kRunNotStarted};

  if (options.verbose && options.tiles) {
    report("processing %zu tiles took %g sec in total.\n", runs->size(), stopwatch.total());
  } else if (options.verbose) {
    report("processing %zu swaths with %zu checks took %g sec in total.\n",
           inputs.file_name_count(), runs->size(), stopwatch.total());
  }
  if (dispatched.failed_runs == 0) return {BatchEnd::kSucceeded};
  report("ERROR: %zu of %zu runs failed\n", dispatched.failed_runs, runs->size());
  return {};
}

int exit_code_of(const BatchEnd& end) {
  switch (end.kind) {
    case BatchEnd::kSucceeded: return kExitSuccess;
    case BatchEnd::kStopped: return exit_code_for_signal(end.stop_signal);
    // Both give the same exit code. They are kept apart for run_brendox, which waits for ENTER
    // after the one and not after the other.
    case BatchEnd::kFailed:
    case BatchEnd::kRunNotStarted: break;
  }
  return kExitFailure;
}

}  // namespace

// The end stays at its default, a failure, when parse_batch_options gives nothing; this covers
// help and version as well as errors.
int run_brendox(const std::string& invocation_name, Arguments arguments) {
  LASinputOpener inputs;
  BatchEnd end;
  if (arguments.empty()) {
    report("%s is better run in the command line\n", invocation_name.c_str());
    prompt_for_inputs(inputs);
    end = run_batch(BatchOptions(), inputs);
    // Keeps the console open for the last messages, unless a run could not even be started or
    // the batch was stopped.
    if (end.kind != BatchEnd::kRunNotStarted && end.kind != BatchEnd::kStopped) wait_for_enter();
  } else if (const std::optional<BatchOptions> options = parse_batch_options(arguments, inputs)) {
    end = run_batch(*options, inputs);
  }
  return exit_code_of(end);
}

}  // namespace quorvel
