#pragma once

#include <string>

#include "manager/batch_options.h"
#include "manager/plan.h"

namespace quorvel {

// The command line of a run, in its two forms.
struct Command {
  std::string text;     // For people to read.
  Arguments arguments;  // For the child, without the program's name.
};

// What follows the file names in every run: verbosity, filter, transform, and all else.
Command common_tail(const BatchOptions& options, const LASinputOpener& inputs);

Command command_for(const Run& run, const Command& tail);

// The file that the run is to write its results to: the name after the last "-o", as a later
// option overrides an earlier one. Empty without one.
std::string result_file_of(const Command& command);

}  // namespace quorvel
