#pragma once

#include <csignal>
#include <span>
#include <utility>
#include <vector>

namespace quorvel {

// While it lives, the signals go to one handler, which none of them interrupts; at its end each
// acts again as it did before. A signal that the process was started with ignored stays ignored,
// as the shell meant. `flags` are those of sigaction, such as SA_RESTART.
class CaughtSignals {
 public:
  CaughtSignals(std::span<const int> signals, void (*handler)(int), int flags);
  CaughtSignals(const CaughtSignals&) = delete;
  CaughtSignals& operator=(const CaughtSignals&) = delete;
  ~CaughtSignals();

 private:
  std::vector<std::pair<int, struct sigaction>> previous_;
};

}  // namespace quorvel
