/*
 * Installs one handler for a group of signals and records each earlier action, which the
 * destructor puts back.
 */
#include "platform/caught_signals.h"

namespace quorvel {

CaughtSignals::CaughtSignals(std::span<const int> signals, void (*handler)(int), int flags) {
  struct sigaction caught {};
  caught.sa_handler = handler;
  caught.sa_flags = flags;
  sigemptyset(&caught.sa_mask);
  // The mask is complete before the first handler is installed, so even the first signal caught
  // holds back the others.
  for (const int signal : signals) sigaddset(&caught.sa_mask, signal);
  for (const int signal : signals) {
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    previous_.emplace_back(signal, before);
    ::sigaction(signal, &caught, nullptr);
  }
}

CaughtSignals::~CaughtSignals() {
  for (const auto& [signal, before] : previous_) ::sigaction(signal, &before, nullptr);
}

}  // namespace quorvel
