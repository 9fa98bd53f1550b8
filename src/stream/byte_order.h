/*
 * Moves numbers between memory and file bytes by copying their representation, which the assertion
 * below limits to little-endian machines. Big-endian data is loaded the same way and then passed
 * through `reverse_bytes`.
 */
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace quorvel {

static_assert(std::endian::native == std::endian::little,
              "little-endian file data is copied into numbers as it stands");

// The value whose little-endian bytes begin at `bytes`, which need no alignment.
template <class T>
requires std::is_trivially_copyable_v<T> T load(const uint8_t* bytes) {
  T value;
  // Copying, unlike a cast pointer, is defined for any alignment.
  std::memcpy(static_cast<void*>(&value), bytes, sizeof value);
  return value;
}

template <class T>
requires std::is_trivially_copyable_v<T>
void store(uint8_t* bytes, const T& value) { std::memcpy(bytes, &value, sizeof value); }

template <class T>
requires std::is_trivially_copyable_v<T> std::span<const uint8_t> bytes_of(const T& value) {
  // A view, not a copy: `value` must outlive it.
  return {reinterpret_cast<const uint8_t*>(&value), sizeof value};
}

template <class T>
requires std::is_arithmetic_v<T> T reverse_bytes(T value) {
  // A 16-bit 0x1234 comes back as 0x3412.
  auto bytes = std::bit_cast<std::array<uint8_t, sizeof(T)>>(value);
  std::ranges::reverse(bytes);
  return std::bit_cast<T>(bytes);
}

}  // namespace quorvel
