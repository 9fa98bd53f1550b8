#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

// Conversions from floating point to integers that are defined for every value, not-a-number
// included. They differ in what becomes of a value that does not fit.

namespace quorvel {

// Whether the value, truncated toward zero, is one of T's.
template <std::integral T>
constexpr bool fits(double value) {
  constexpr auto kLowest = static_cast<double>(std::numeric_limits<T>::min());
  // NOLINTNEXTLINE(bugprone-integer-division): max / 2 + 1 is a power of two, exactly
  constexpr double kBeyondHighest = 2 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
  return (value > kLowest - 1 || value == kLowest) && value < kBeyondHighest;
}

// Truncates toward zero and clamps to T's range. Not-a-number gives 0.
template <std::integral T>
constexpr T truncate_clamped(double value) {
  if (fits<T>(value)) return static_cast<T>(value);
  if (value > 0) return std::numeric_limits<T>::max();
  return value < 0 ? std::numeric_limits<T>::min() : T{0};
}

// Truncates toward zero to 64 bits, of which T keeps the low ones.
template <std::integral T>
constexpr T truncate_wrapped(double value) {
  return static_cast<T>(truncate_clamped<int64_t>(value));
}

// Truncating the result rounds the value half away from zero.
template <std::floating_point Real>
constexpr Real add_half(Real value) {
  return value >= 0 ? value + Real{0.5} : value - Real{0.5};
}

template <std::integral T, std::floating_point Real>
constexpr T round_clamped(Real value) {
  return truncate_clamped<T>(static_cast<double>(add_half(value)));
}

template <std::integral T, std::floating_point Real>
constexpr T round_wrapped(Real value) {
  return truncate_wrapped<T>(static_cast<double>(add_half(value)));
}

template <std::integral T>
constexpr std::optional<T> round_checked(double value) {
  const double shifted = add_half(value);
  if (!fits<T>(shifted)) return std::nullopt;
  return static_cast<T>(shifted);
}

}  // namespace quorvel
