#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/file.h"

namespace quorvel {

class CaughtSignals;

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
  // Nothing when it cannot be run, as when the program is missing or not executable; then
  // system_error_text() tells why.
  static std::optional<ChildProcess> start(const std::string& program,
                                           std::span<const std::string> arguments,
                                           const File* input = nullptr,
                                           const File* output = nullptr);

  // Waits for whichever of the children, at least one, ends first. Nothing when a stop signal
  // (see StopSignals) arrives first or has arrived already. The process must have no other
  // children that it still wants to wait for.
  static std::optional<Finished> wait_for_any(std::span<ChildProcess> children);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ~ChildProcess();

  // Waits for the end; later calls repeat the answer.
  ExitStatus wait();
  // Sends the signal to the child, unless it has been waited for.
  void send_signal(int signal) const;

 private:
  explicit ChildProcess(int id) : id_(id) {}

  int id_;  // 0 once the child has ended.
  ExitStatus status_;
};

// While it lives, SIGINT and SIGTERM, by which a terminal, `kill`, `timeout` or a job scheduler
// asks a program to stop, SIGHUP of a terminal that closed, and SIGPIPE of a pipe whose reader
// ended, no longer end the process: they are recorded, so that the program can stop its children
// and end through its `main`. A write that raised SIGPIPE fails instead, as a write into a pipe
// without a reader does where the signal is ignored. A signal that the process was started with
// ignored stays ignored, as the shell meant, and so it does for the children; for them the others
// act as they did before, as starting a program sets aside every handler. One at a time.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  // The signals act as they did before, but for a SIGPIPE that came: it is ignored from then on,
  // as the pipe has no reader and the next write into it would end the process before its `main`
  // could; that write fails instead.
  ~StopSignals();

  // The first stop signal that arrived; 0 for none.
  int received() const;

 private:
  std::unique_ptr<CaughtSignals> caught_;
};

// 128 plus the signal, the exit code by which a shell tells of a program that the signal ended.
int exit_code_for_signal(int signal);

int current_process_id();

// The directory of the running program's file, with a closing '/'; "./" when it is unknown.
std::string executable_directory();

}  // namespace quorvel
