/*
 * Finds the table folder from the program's file name and reads a table line by line until a code
 * matches.
 */
#include "geometry/projection/crs_names.h"

#include "options/arguments.h"
#include "platform/file_names.h"
#include "platform/process.h"

namespace quorvel {
namespace {

std::string directory_of(const std::string& module_name) {
  if (module_name.empty()) return "./";
  const size_t length = module_name.size() - bare_file_name(module_name).size();
  // With "bin/tool" and the bare name "tool", length is 4; the separator is cut off and "bin/"
  // comes back.
  return length == 0 ? executable_directory() : module_name.substr(0, length - 1) + '/';
}

// In double quotes, a field may hold commas.
std::string first_field(const std::string& fields) {
  // Without a closing quote, find gives npos and the rest of the line is taken.
  if (fields.starts_with('"')) return fields.substr(1, fields.find('"', 1) - 1);
  return fields.substr(0, fields.find(','));
}

}  // namespace

std::unique_ptr<FileByteStreamIn> open_crs_table(const std::string& module_name, bool projected) {
  return FileByteStreamIn::open(directory_of(module_name) + "tovr/geo/" +
                                (projected ? "pcs.csv" : "gcs.csv"));
}

std::optional<std::string> lookup_crs_name(const std::string& module_name, uint16_t epsg_code) {
  const auto table = open_crs_table(module_name, true);
  // A missing table skips the loop, so it gives the same answer as an unknown code.
  for (std::string line; table && table->read_line(line);) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos || scan_number<int32_t>(line) != epsg_code) continue;
    std::string name = first_field(line.substr(comma + 1));
    // A matching line with an empty name does not end the search.
    if (!name.empty()) return name;
  }
  return std::nullopt;
}

}  // namespace quorvel
