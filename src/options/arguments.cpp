#include "options/arguments.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace quorvel {
namespace {

// The blanks that strtod and strtoll pass over before a number.
constexpr const char* kBlanks = " \t\n\v\f\r";

bool only_blanks_from(const char* end) { return end[std::strspn(end, kBlanks)] == '\0'; }

}  // namespace

template <class T>
NumberReading<T> read_number(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  NumberReading<T> reading;
  if constexpr (std::is_floating_point_v<T>) {
    T value{};
    if constexpr (std::is_same_v<T, float>) {
      value = std::strtof(begin, &end);
    } else {
      value = std::strtod(begin, &end);
    }
    if (end == begin) return reading;
    reading.leading = value;
    // Beyond the range, strtod answers an infinity; a number too small to tell from 0 is rounded.
    reading.whole = std::isfinite(value) && only_blanks_from(end);
  } else {
    // Below the signed range, even an unsigned number is clamped before it wraps, as scanf does.
    constexpr long long kLowest = std::numeric_limits<int32_t>::min();
    constexpr long long kHighest = std::numeric_limits<T>::max();
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin) return reading;
    const bool out_of_range = errno == ERANGE;
    reading.leading = static_cast<T>(std::clamp(value, kLowest, kHighest));
    reading.whole = !out_of_range && value >= std::numeric_limits<T>::min() && value <= kHighest &&
                    only_blanks_from(end);
  }
  return reading;
}

template NumberReading<float> read_number(const std::string&);
template NumberReading<double> read_number(const std::string&);
template NumberReading<int32_t> read_number(const std::string&);
template NumberReading<uint32_t> read_number(const std::string&);

}  // namespace quorvel
