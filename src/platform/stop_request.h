#pragma once

#include <memory>

namespace quorvel {

class CaughtSignals;

// While it lives, SIGINT, SIGTERM and SIGHUP, by which a terminal, `kill`, a batch or a job
// scheduler asks a program to stop, no longer end the process at once: the first is recorded, so
// that the work under way can stop where it stands and the program end through its `main`, whose
// objects then clean up after themselves. A call to the system that waits when one arrives is not
// restarted: a write of the standard streams into a pipe that nobody reads gives up, rather than
// hold the stop back. A second signal ends the process at once. A signal that the process was
// started with ignored stays ignored. One at a time; not for a program that waits for its children,
// which has StopSignals.
class StopRequest {
 public:
  StopRequest();
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;
  // The signals act as they did before; one that arrived stays recorded.
  ~StopRequest();

  // Whether a stop signal arrived while one lived.
  static bool arrived();

 private:
  std::unique_ptr<CaughtSignals> caught_;
};

// Where a stop signal arrived while a StopRequest lived, ends the process by that signal, as the
// signal itself would have, for the shell or the parent to see. Else nothing. For `main`, at its
// end.
void end_if_stop_requested();

}  // namespace quorvel
