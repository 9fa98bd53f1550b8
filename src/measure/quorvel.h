#pragma once

#include <string>

#include "options/arguments.h"

namespace quorvel {

// The measurement program: two strips measure against each other ("swath" mode), one tile
// measures all its flightlines against each other ("tile" mode). Gives the exit code.
int run_quorvel(const std::string& invocation_name, Arguments arguments);

}  // namespace quorvel
