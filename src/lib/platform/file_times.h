#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quorvel {

// The day, in UTC, on which the file was created, or last changed where the file system does not
// record creation.
std::optional<std::chrono::year_month_day> file_creation_date(const std::string& name);

}  // namespace quorvel
