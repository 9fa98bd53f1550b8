#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace quorvel {

// Numbers appended to a text exactly as printf writes them, without parsing a format for each:
// the result file takes a dozen numbers for every check point. `std::to_chars` with a format and
// a precision gives printf's characters.

// As "%g".
inline void append_general(std::string& text, double value) {
  char digits[32];
  text.append(digits, std::to_chars(std::begin(digits), std::end(digits), value,
                                    std::chars_format::general, 6)
                          .ptr);
}

// As "%.<precision>f", for a precision up to 80: the largest values take 309 digits before the
// point.
inline void append_fixed(std::string& text, double value, int precision) {
  char digits[400];
  text.append(digits, std::to_chars(std::begin(digits), std::end(digits), value,
                                    std::chars_format::fixed, precision)
                          .ptr);
}

// As "%u" or "%zu".
inline void append_count(std::string& text, uint64_t value) {
  char digits[24];
  text.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
}

}  // namespace quorvel
