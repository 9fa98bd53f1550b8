/*
 * Asks the system for a file's creation day and for the values that tell its writings apart.
 * Symbolic links are followed throughout, and a failed call gives nothing.
 */
#include "platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel {
namespace {

std::optional<std::chrono::seconds> creation_time(const std::string& name) {
#ifdef STATX_BTIME
  struct statx details {};
  // The call can succeed without supplying a creation time, so the mask is checked too.
  if (statx(AT_FDCWD, name.c_str(), 0, STATX_BTIME, &details) == 0 &&
      (details.stx_mask & STATX_BTIME) != 0) {
    return std::chrono::seconds(details.stx_btime.tv_sec);
  }
#endif
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) return std::nullopt;
  return std::chrono::seconds(status.st_mtime);
}

std::chrono::nanoseconds since_epoch(const timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

}  // namespace

std::optional<std::chrono::year_month_day> file_creation_date(const std::string& name) {
  const auto time = creation_time(name);
  if (!time) return std::nullopt;
  // Rounding down keeps times before 1970 on their own day: -1 second falls on 1969-12-31, where
  // truncation would give 1970-01-01.
  return std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(*time));
}

std::optional<FileVersion> regular_file_version(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileVersion{status.st_dev, status.st_ino, status.st_size, since_epoch(status.st_mtim),
                     since_epoch(status.st_ctim)};
}

}  // namespace quorvel
