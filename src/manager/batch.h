#pragma once

#include <string>

#include "options/arguments.h"

namespace quorvel {

// The program Brendox: it measures every tile, or every pair of overlapping strips, of a survey.
// Answers the exit code.
int run_brendox(const std::string& invocation_name, Arguments arguments);

}  // namespace quorvel
