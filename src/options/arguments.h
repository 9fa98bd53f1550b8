#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// A command line without the program's name. Several parsers go over it in turn; each that others
// follow blanks what it consumed by making it empty, and each skips what is empty.
using Arguments = std::vector<std::string>;

// The number that the text begins with, after blanks, as scanf reads it ("%lf", "%f", "%d", "%u");
// nothing when it begins with none. Integers beyond T's range are clamped to it, except that an
// unsigned one wraps a negative number around as scanf does.
template <class T>
std::optional<T> scan_number(const std::string& text);

// The same, with 0 for a text that begins with no number.
template <class T>
T leading_number(const std::string& text) {
  return scan_number<T>(text).value_or(T{0});
}

}  // namespace quorvel
