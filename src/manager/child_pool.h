#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/platform/file_times.h"
#include "lib/platform/process.h"
#include "manager/batch_options.h"
#include "manager/command.h"

namespace quorvel {

// Runs the measurement program beside this one, at most `cores` times at once, and reports each
// run that fails: by its exit, or by ending well without having written its result file, which
// the measurement program only warns of.
class ChildPool {
 public:
  explicit ChildPool(const BatchOptions& options);

  // Starts the run as soon as a slot is free. False after an error: it could not be started.
  bool start(const Command& command, const std::string& output_name);
  // Waits for the runs that are still under way.
  void drain();

  size_t failed_runs() const { return failed_runs_; }

 private:
  // Answers the slot of the child that ended. `slots` is only for the progress line.
  size_t finish_one(size_t slots);
  // The last child moves into the slot of one that has ended.
  void vacate(size_t slot);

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

  // Both by slot.
  std::vector<ChildProcess> children_;
  std::vector<Started> started_;
  size_t failed_runs_ = 0;
};

}  // namespace quorvel
