#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// The day, in UTC, on which the file was created, or last changed where the file system does not
// record creation.
std::optional<std::chrono::year_month_day> file_creation_date(const std::string& name);

// What tells one writing of a regular file from another: which file it is, its size, and when its
// content and its record last changed.
struct FileVersion {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  std::chrono::nanoseconds modified{};
  std::chrono::nanoseconds changed{};

  bool operator==(const FileVersion&) const = default;
};

// Nothing where no regular file has the name, after links.
std::optional<FileVersion> regular_file_version(const std::string& name);

}  // namespace quorvel
