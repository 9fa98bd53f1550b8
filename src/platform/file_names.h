#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The files that a name stands for, sorted. A name that exists stands for itself. Otherwise '*'
// matches any run of characters and '?' any one character, after the last '/' only.
std::vector<std::string> expand_wildcard(const std::string& pattern);

// The name without its directory, which ends at the last '/', '\' or ':'.
std::string_view bare_file_name(std::string_view name);

}  // namespace quorvel
