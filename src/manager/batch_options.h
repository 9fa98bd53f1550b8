#pragma once

#include <optional>

#include "open/input_opener.h"
#include "options/arguments.h"

namespace quorvel {

struct BatchOptions {
  bool tiles = false;  // One run for each input, not one for each overlapping pair.
  int cores = 1;
  bool cpu64 = false;
  bool dry = false;
  bool verbose = false;
  bool very_verbose = false;
  Arguments pass_through;  // What the manager does not recognise goes to every run.
};

// Gives the opener its options and takes the rest. Nothing when the program is to end, after the
// error, the help or the version has been printed.
std::optional<BatchOptions> parse_batch_options(Arguments& arguments, LASinputOpener& inputs);

void print_batch_usage();

}  // namespace quorvel
