#include "platform/stop_request.h"

#include <array>
#include <csignal>

#include "platform/caught_signals.h"

namespace quorvel {
namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

// The first stop signal that arrived while a StopRequest lived; 0 for none.
volatile std::sig_atomic_t stop_requested = 0;

extern "C" void record_stop(int signal) {
  if (stop_requested == 0) {
    stop_requested = signal;
    return;
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

// No SA_RESTART: a call that waits returns, and the work looks for the request.
StopRequest::StopRequest()
    : caught_(std::make_unique<CaughtSignals>(kStopSignals, record_stop, 0)) {}

StopRequest::~StopRequest() = default;

bool StopRequest::arrived() { return stop_requested != 0; }

void end_if_stop_requested() {
  const int signal = stop_requested;
  if (signal == 0) return;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace quorvel
