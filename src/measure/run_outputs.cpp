#include "measure/run_outputs.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "geometry/outline/shapefile_names.h"
#include "platform/file.h"
#include "platform/text.h"

namespace quorvel {
namespace {

// The names of the files that the options write, the neighbour files aside.
std::vector<std::string> named_outputs(const MeasureOptions& options) {
  std::vector<std::string> outputs;
  for (const auto* name :
       {&options.result_file_name, &options.sample_file_name, &options.outline_file_name}) {
    if (*name) outputs.push_back(**name);
  }
  // A shapefile writes its index and its attribute table beside it, as the shapefile writer names
  // them.
  if (const std::optional<std::string>& outline = options.outline_file_name;
      outline && ends_ignoring_case(*outline, ".shp")) {
    outputs.push_back(shapefile_companion(*outline, "shx"));
    outputs.push_back(shapefile_companion(*outline, "dbf"));
  }
  return outputs;
}

// Whether the file `path`, found beside the neighbour files, is that of a sample whose details are
// shown: its number follows the base.
bool is_neighbor_file(const std::string& path, const MeasureOptions& options) {
  const std::string& base = *options.neighbor_file_base;
  if (!path.starts_with(base)) return false;
  uint32_t sample = 0;
  const auto [end, error] =
      std::from_chars(path.data() + base.size(), path.data() + path.size(), sample);
  return error == std::errc() && options.shows_details_of(sample) &&
         path == options.neighbor_file_name(sample);
}

// The neighbour files that are there already: one that is not cannot be an input.
std::vector<std::string> existing_neighbor_files(const MeasureOptions& options) {
  std::vector<std::string> files;
  if (!options.neighbor_file_base || options.output_number == 0) return files;
  const std::string& base = *options.neighbor_file_base;
  const std::string directory = base.substr(0, base.rfind('/') + 1);
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory.empty() ? "." : directory, error), end;
       !error && entry != end; entry.increment(error)) {
    std::string path = directory + entry->path().filename().string();
    if (is_neighbor_file(path, options)) files.push_back(std::move(path));
  }
  return files;
}

}  // namespace

bool check_outputs_are_no_inputs(const MeasureOptions& options,
                                 std::span<const std::string> inputs) {
  std::vector<std::string> outputs = named_outputs(options);
  for (std::string& file : existing_neighbor_files(options)) outputs.push_back(std::move(file));
  for (const std::string& output : outputs) {
    for (const std::string& input : inputs) {
      if (!same_file(output, input)) continue;
      report("ERROR: output '%s' is the same file as input '%s'\n", output.c_str(), input.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace quorvel
