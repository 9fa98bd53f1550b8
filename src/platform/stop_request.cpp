#include "platform/stop_request.h"

#include <array>
#include <csignal>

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

struct StopRequest::Previous {
  std::array<struct sigaction, kStopSignals.size()> actions{};
};

StopRequest::StopRequest() : previous_(std::make_unique<Previous>()) {
  struct sigaction record {};
  record.sa_handler = record_stop;
  // No SA_RESTART: a call that waits returns, and the work looks for the request.
  record.sa_flags = 0;
  sigemptyset(&record.sa_mask);
  for (size_t i = 0; i < kStopSignals.size(); ++i) {
    struct sigaction& before = previous_->actions[i];
    ::sigaction(kStopSignals[i], nullptr, &before);
    if (before.sa_handler != SIG_IGN) ::sigaction(kStopSignals[i], &record, nullptr);
  }
}

StopRequest::~StopRequest() {
  for (size_t i = 0; i < kStopSignals.size(); ++i) {
    ::sigaction(kStopSignals[i], &previous_->actions[i], nullptr);
  }
}

bool StopRequest::arrived() { return stop_requested != 0; }

void end_if_stop_requested() {
  const int signal = stop_requested;
  if (signal == 0) return;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace quorvel
