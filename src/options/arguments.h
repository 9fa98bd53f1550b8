#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// A command line without the program's name. Several parsers go over it in turn; each that others
// follow blanks what it consumed by making it empty, and each skips what is empty.
using Arguments = std::vector<std::string>;

// What a text says as a number of type T (float, double, int32_t or uint32_t).
template <class T>
struct NumberReading {
  // The number that the text begins with, after blanks, as scanf reads it ("%f", "%lf", "%d",
  // "%u"); nothing when it begins with none. Integers beyond T's range are clamped to it, except
  // that an unsigned one wraps a negative number around as scanf does.
  std::optional<T> leading;
  // The text is that number and nothing else, blanks around it aside, and the number is what it
  // says: finite, and within T's range without clamping or wrapping. An integer is written in
  // decimal digits after an optional sign.
  bool whole = false;
};

// The one reader of numbers in texts: every other function here, and every option, reads through
// it.
template <class T>
NumberReading<T> read_number(const std::string& text);

// The number that the text begins with, as `NumberReading::leading`; numbers in files are read so.
template <class T>
std::optional<T> scan_number(const std::string& text) {
  return read_number<T>(text).leading;
}

// The same, with 0 for a text that begins with no number.
template <class T>
T leading_number(const std::string& text) {
  return scan_number<T>(text).value_or(T{0});
}

// The number that the text is, read whole; nothing for any other text. A number on the command
// line is read so.
template <class T>
std::optional<T> whole_number(const std::string& text) {
  const NumberReading<T> reading = read_number<T>(text);
  if (!reading.whole) return std::nullopt;
  return reading.leading;
}

}  // namespace quorvel
