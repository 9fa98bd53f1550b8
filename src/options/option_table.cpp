/*
 * Turns option arguments and numbers back into text; exact_text tries the given format first and
 * falls back to the shortest exact digits if that text reads back as another value.
 */
#include "options/option_table.h"

#include <charconv>
#include <cstdlib>

namespace quorvel {
namespace {

template <class Real>
std::string shortest(Real value) {
  char digits[64];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
  return {digits, result.ptr};
}

}  // namespace

std::string PrintBack::text() const {
  std::string text;
  for (size_t i = 0; i < arguments_.size(); ++i) {
    if (quoted_[i]) text += '"';
    text += arguments_[i];
    if (quoted_[i]) text += '"';
    text += ' ';
  }
  return text;
}

std::string exact_text(double value, const char* format) {
  std::string text = format_text(format, value);
  const std::optional<double> back = scan_number<double>(text);
  // NaN equals nothing, itself included, so it needs the second test.
  if (back && (*back == value || (*back != *back && value != value))) return text;
  return shortest(value);
}

std::string exact_text(float value, const char* format) {
  std::string text = format_text(format, static_cast<double>(value));
  // Read back as a float: 0.1F printed as 0.1 matches here, but would differ from the double 0.1.
  const std::optional<float> back = scan_number<float>(text);
  if (back && (*back == value || (*back != *back && value != value))) return text;
  return shortest(value);
}

}  // namespace quorvel
