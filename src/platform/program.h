#pragma once

#include <string>
#include <vector>

// How each program of the project begins and ends.

namespace quorvel {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;

// A program's body: it gets the name it was started by and its arguments, without that name, and
// gives the exit code.
using Program = int (*)(const std::string& invocation_name, std::vector<std::string> arguments);

// All that a `main` does. A leading en dash, which word processors make of '-', becomes '-' again,
// whether it is the single byte 0x96 or the three bytes E2 80 93 of UTF-8; an en dash further on
// stays. A standard stream that the program was started without is held by a stand-in on which
// it fails as before, so that no file of the run is opened in its place. A failed allocation ends
// the program with an error, and so does a standard output that could not take all that was
// printed to it.
int run_program(int argc, char** argv, Program program);

}  // namespace quorvel
