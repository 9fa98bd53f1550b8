#pragma once

#include <optional>
#include <span>
#include <string>

#include "lib/platform/file.h"

namespace quorvel {

// How a child process ended.
struct ExitStatus {
  bool killed = false;
  int number = 0;  // The signal when it was killed, else its exit code.

  bool succeeded() const { return !killed && number == 0; }
  // "exit code 1" or "signal 9".
  std::string describe() const;
};

// A running program. It gets its arguments one by one, never through a shell. Destroying the
// object waits for the child's end.
class ChildProcess {
 public:
  struct Finished {
    size_t index = 0;
    ExitStatus status;
  };

  // A program without a '/' is looked up on the search path. `arguments` begins with the name the
  // child sees as its own. It reads `input` and writes `output` where given, else the parent's.
  static std::optional<ChildProcess> start(const std::string& program,
                                           std::span<const std::string> arguments,
                                           const File* input = nullptr,
                                           const File* output = nullptr);

  // Waits for whichever of the children, at least one, ends first. The process must have no other
  // children that it still wants to wait for.
  static Finished wait_for_any(std::span<ChildProcess> children);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ~ChildProcess();

  // Waits for the end; later calls repeat the answer.
  ExitStatus wait();

 private:
  explicit ChildProcess(int id) : id_(id) {}

  int id_;  // 0 once the child has ended.
  ExitStatus status_;
};

int current_process_id();

// The directory of the running program's file, with a closing '/'; "./" when it is unknown.
std::string executable_directory();

}  // namespace quorvel
