#pragma once

#include <optional>
#include <string>

#include "lib/options/arguments.h"

// How both programs meet their user.

namespace quorvel {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;

// A program's body: it gets the name it was started by and its arguments, and gives the exit code.
using Program = int (*)(const std::string& invocation_name, Arguments arguments);

// All that a `main` does. A leading en dash, which word processors make of '-', becomes '-' again,
// a failed allocation ends the program with an error, and so does a standard output that could not
// take all that was printed to it.
int run_program(int argc, char** argv, Program program);

void print_banner(const char* program_name);

// Asks on the standard error stream and reads one line of the standard input; nothing at its end.
std::optional<std::string> prompt(const char* question);

// Keeps a console window open until its last message has been read.
void wait_for_enter();

}  // namespace quorvel
