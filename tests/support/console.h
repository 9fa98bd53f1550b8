#pragma once

#include <functional>
#include <string>

namespace quorvel {

// What the action prints on the standard error stream.
std::string messages_of(const std::function<void()>& action);

struct RunResult {
  int exit_code = 0;  // 128 plus the signal for a program that was killed.
  std::string out;
  std::string err;
};

// Runs a shell command in the current directory, with the programs of this build first on the
// search path and nothing on the standard input. A sanitizer's finding fails the test, and so does
// a program of this build that ends with exit code 1 without a line that begins "ERROR".
RunResult run(const std::string& command);

// The most programs that were alive at one moment, from the files "*.lifetime" of the current
// directory, in which each wrote when it started and when it ended, by one clock for all.
size_t most_alive_at_once();

}  // namespace quorvel
