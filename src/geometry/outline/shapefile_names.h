#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace quorvel {

// The name of a file that belongs beside a shapefile: the name with its last three characters
// replaced by `extension`, which is given in lower case. Where those three are capitals the
// extension is too, since readers look for "A.SHX" beside "A.SHP" and for "a.shx" beside others.
inline std::string shapefile_companion(std::string_view shapefile_name,
                                       std::string_view extension) {
  const std::string_view stem =
      shapefile_name.substr(0, shapefile_name.size() - std::min<size_t>(3, shapefile_name.size()));
  const std::string_view last = shapefile_name.substr(stem.size());
  std::string name(stem);
  if (!last.empty() && std::ranges::all_of(last, [](char c) { return c >= 'A' && c <= 'Z'; })) {
    for (const char c : extension) {
      name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  } else {
    name += extension;
  }
  return name;
}

}  // namespace quorvel
