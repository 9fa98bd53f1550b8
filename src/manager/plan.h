#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "open/input_opener.h"

namespace quorvel {

// One measurement: of a tile, or of two strips.
struct Run {
  std::vector<std::string> inputs;
  std::string output;
};

// A run for each input.
std::vector<Run> plan_tiles(const LASinputOpener& inputs);

// False after an error: the inputs cannot be measured as strips, two at a time. The buffered
// reader would add the points of each strip to the other, and an input that is not a regular file
// gives its points once, to the reading of its bounding box, and none to the run.
bool check_strips_suit_runs(const LASinputOpener& inputs);

// A run for each pair of inputs whose bounding boxes overlap or touch. Nothing after an error.
std::optional<std::vector<Run>> plan_swaths(LASinputOpener& inputs);

// False after an error that names both: a run's result would be the same file as an input of the
// batch, whatever names or links lead to it. Such a result would write over a strip or a tile that
// this run or a later one reads.
bool check_results_are_no_inputs(std::span<const Run> runs, const LASinputOpener& inputs);

// False after an error: two runs would write the same file, by their own output names or by an
// option that they all get.
bool check_outputs_are_distinct(std::span<const Run> runs, const Arguments& pass_through);

}  // namespace quorvel
