/*
 * Decides which runs a batch consists of and what each one writes. plan_tiles makes a run for each
 * input, while plan_swaths reads all bounding boxes and makes a run for each pair that meets. The
 * two checks at the end compare the planned output names with the inputs and with each other, and
 * need the finished list of runs.
 */
#include "manager/plan.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "open/buffered_reader.h"
#include "platform/file.h"
#include "platform/text.h"

namespace quorvel {
namespace {

// Options that name a file to write. Passed on to several runs, any of them would give all of
// these the same file.
constexpr std::array<std::string_view, 4> kOutputOptions{"-o", "-opoly", "-osamp", "-oneighbors"};

// The boxes come in the order of the inputs, and plan_swaths uses the place of a box as the index
// of its file name. An input that cannot be opened therefore ends the reading; leaving it out
// would shift all later boxes to the wrong names.
std::optional<std::vector<BoundingBox>> read_bounding_boxes(LASinputOpener& inputs) {
  std::vector<BoundingBox> boxes;
  while (inputs.has_input()) {
    const std::unique_ptr<LASreader> reader = inputs.open();
    const std::string name = inputs.current_file_name();
    if (!reader) {
      report("ERROR: could not open lasreader for '%s'", name.c_str());
      return std::nullopt;
    }
    if (!reader->bounding_box_is_complete()) {
      report("WARNING: bounding box of '%s' is not of all its points. overlaps may be missed.\n",
             name.c_str());
    }
    boxes.push_back(reader->header.bounding_box());
  }
  return boxes;
}

}  // namespace

std::vector<Run> plan_tiles(const LASinputOpener& inputs) {
  constexpr std::string_view kExtension = "txt";
  std::vector<Run> runs;
  for (size_t i = 0; i < inputs.file_name_count(); ++i) {
    std::string output = "check_" + inputs.bare_file_name_at(i);
    // The last three characters are replaced, so a bare name "tile1.laz" gives "check_tile1.txt".
    // The prefix makes the name at least six characters long, so the subtraction cannot go below
    // zero.
    output.replace(output.size() - kExtension.size(), kExtension.size(), kExtension);
    runs.push_back({{inputs.file_name_at(i)}, output});
  }
  return runs;
}

bool check_strips_suit_runs(const LASinputOpener& inputs) {
  if (inputs.options.buffered > 0) {
    report_buffer_around_strips();
    return false;
  }
  return std::ranges::all_of(inputs.options.files.names(), can_read_twice);
}

std::optional<std::vector<Run>> plan_swaths(LASinputOpener& inputs) {
  const std::optional<std::vector<BoundingBox>> boxes = read_bounding_boxes(inputs);
  if (!boxes) return std::nullopt;
  std::vector<Run> runs;
  for (size_t first = 0; first < boxes->size(); ++first) {
    // Starting after the first strip gives each pair once and no strip with itself: three strips
    // give at most (0, 1), (0, 2) and (1, 2).
    for (size_t second = first + 1; second < boxes->size(); ++second) {
      if ((*boxes)[first].misses_in_xy((*boxes)[second])) continue;
      // The numbers are places in the input list, counted from 0 and padded to at least four
      // digits: the first and third strip write "check_0000_0002.txt". Different pairs thus never
      // share a name.
      runs.push_back({{inputs.file_name_at(first), inputs.file_name_at(second)},
                      format_text("check_%.4zu_%.4zu.txt", first, second)});
    }
  }
  return runs;
}

bool check_results_are_no_inputs(std::span<const Run> runs, const LASinputOpener& inputs) {
  for (const Run& run : runs) {
    // Every run is compared with all inputs of the batch and not just its own, since runs go side
    // by side and in turn.
    for (const std::string& input : inputs.options.files.names()) {
      if (!same_file(run.output, input)) continue;
      report("ERROR: output '%s' is the same file as input '%s'\n", run.output.c_str(),
             input.c_str());
      return false;
    }
  }
  return true;
}

bool check_outputs_are_distinct(std::span<const Run> runs, const Arguments& pass_through) {
  const auto shared = std::ranges::find_first_of(pass_through, kOutputOptions);
  // With a single run such an option has no other run to collide with, so it is let through.
  if (runs.size() > 1 && shared != pass_through.end()) {
    report("ERROR: '%s' would make all %zu runs write the same file\n", shared->c_str(),
           runs.size());
    return false;
  }
  // The keys are views of the output names inside the runs, which must outlive the map. The value
  // leads back to the run that claimed the name first, for the message.
  std::map<std::string_view, const Run*> writers;
  for (const Run& run : runs) {
    const auto [earlier, is_new] = writers.emplace(run.output, &run);
    if (is_new) continue;
    // The message speaks of tiles because names of pairs differ by their numbers. Bare names
    // "tile1.las" and "tile1.laz" both lead to "check_tile1.txt".
    report("ERROR: tiles '%s' and '%s' would both write '%s'\n",
           earlier->second->inputs.front().c_str(), run.inputs.front().c_str(), run.output.c_str());
    return false;
  }
  return true;
}

}  // namespace quorvel
