#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "stream/file_byte_stream.h"

// The names of coordinate reference systems, from tables that a user may put into the folder
// tovr/geo beside a program. Each line begins with an EPSG code, a comma and the name.
// `module_name` is the program's file: a bare name lies beside the running program, and an empty
// one in the current directory.

namespace quorvel {

// pcs.csv for projected systems, gcs.csv for geographic ones. Null when it is not there.
std::unique_ptr<FileByteStreamIn> open_crs_table(const std::string& module_name, bool projected);

// The name of a projected system.
std::optional<std::string> lookup_crs_name(const std::string& module_name, uint16_t epsg_code);

}  // namespace quorvel
