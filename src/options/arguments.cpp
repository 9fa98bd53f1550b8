#include "options/arguments.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace quorvel {

template <class T>
std::optional<T> scan_number(const std::string& text) {
  char* end = nullptr;
  T value{};
  if constexpr (std::is_same_v<T, float>) {
    value = std::strtof(text.c_str(), &end);
  } else if constexpr (std::is_same_v<T, double>) {
    value = std::strtod(text.c_str(), &end);
  } else {
    constexpr long long kLowest = std::numeric_limits<int32_t>::min();
    constexpr long long kHighest = std::numeric_limits<T>::max();
    value = static_cast<T>(std::clamp(std::strtoll(text.c_str(), &end, 10), kLowest, kHighest));
  }
  if (end == text.c_str()) return std::nullopt;
  return value;
}

template std::optional<float> scan_number(const std::string&);
template std::optional<double> scan_number(const std::string&);
template std::optional<int32_t> scan_number(const std::string&);
template std::optional<uint32_t> scan_number(const std::string&);

}  // namespace quorvel
