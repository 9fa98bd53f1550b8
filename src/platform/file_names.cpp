/*
 * Expands a wildcard name into the sorted files it stands for, and strips directories from names.
 * The existence test comes first, so a file whose own name holds a '*' can still be named. Only
 * then is one directory scanned, without descending, and each entry's bare name matched.
 */
#include "platform/file_names.h"

#include <algorithm>
#include <filesystem>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// After a mismatch only the latest '*' needs to take one more character, so nothing recurses.
bool matches(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;
  size_t star_end = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_end = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // With "*ab" and "aab", the second 'a' fails against 'b'; the star then takes the first 'a',
      // and matching resumes at the second.
      p = star + 1;
      n = ++star_end;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of('*', p) == std::string_view::npos;
}

}  // namespace

std::vector<std::string> expand_wildcard(const std::string& pattern) {
  std::error_code error;
  if (fs::exists(pattern, error)) return {pattern};

  // Without a '/', rfind gives npos, which plus 1 wraps to 0, so the directory is empty.
  const std::string directory = pattern.substr(0, pattern.rfind('/') + 1);
  const std::string wildcard = pattern.substr(directory.size());
  std::vector<std::string> names;
  for (fs::directory_iterator entry(directory.empty() ? "." : directory, error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::error_code ignored;
    if (matches(wildcard, name) && !entry->is_directory(ignored)) names.push_back(directory + name);
  }
  std::ranges::sort(names);
  return names;
}

std::string_view bare_file_name(std::string_view name) {
  return name.substr(name.find_last_of("/\\:") + 1);
}

}  // namespace quorvel
