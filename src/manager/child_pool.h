#pragma once

#include <optional>
#include <string>
#include <vector>

#include "manager/batch_options.h"
#include "manager/command.h"
#include "platform/file_times.h"
#include "platform/process.h"

namespace quorvel {

// Runs the measurement program beside this one, at most `cores` times at once, and reports each
// run that fails: by its exit, or by ending well without having written its result file, which
// the measurement program only warns of. While the pool lives, the stop signals of StopSignals
// (SIGINT, SIGTERM, SIGHUP, SIGPIPE) stop the batch: no run starts after one, and every run under
// way gets it and is waited for, so that none outlives the batch.
class ChildPool {
 public:
  explicit ChildPool(const BatchOptions& options);

  // Starts the run as soon as a slot is free. False when a stop signal came first, and after an
  // error that names the program and why it could not be started.
  bool start(const Command& command, const std::string& output_name);
  // Waits for the runs that are still under way; after a stop signal, once they have it too.
  void drain();

  size_t failed_runs() const { return failed_runs_; }
  // The signal that stopped the batch; 0 for none.
  int stop_signal() const { return stop_signals_.received(); }

 private:
  // Answers the slot of the child that ended. `slots` is only for the progress line. Nothing when
  // a stop signal came first.
  std::optional<size_t> finish_one(size_t slots);
  // Reports how the run in the slot ended.
  void finished(size_t slot, const ExitStatus& status, size_t slots);
  // The last child moves into the slot of one that has ended.
  void vacate(size_t slot);
  // Passes the stop signal to every run under way and waits for them all.
  void stop_all();

  std::string program_name_;
  std::string program_path_;  // Beside this program's own file.
  size_t cores_;
  bool verbose_;
  // What a run is known by, and what it is to write.
  struct Started {
    std::string output_name;
    std::string result_file;
    std::optional<FileVersion> result_before;  // Of a file that was there already.
  };

  static bool wrote_result_file(const Started& run);

  StopSignals stop_signals_;
  // Both by slot.
  std::vector<ChildProcess> children_;
  std::vector<Started> started_;
  size_t failed_runs_ = 0;
};

}  // namespace quorvel
