#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quorvel {

// A text field of a file: exactly N bytes, padded with zeros, and not terminated when it is full.
template <size_t N>
class FixedText {
 public:
  constexpr FixedText() = default;
  constexpr explicit FixedText(std::string_view text) { text.copy(characters_.data(), N); }

  // Cuts a text that is too long.
  constexpr FixedText& operator=(std::string_view text) {
    *this = FixedText(text);
    return *this;
  }

  constexpr std::string_view view() const {
    const std::string_view all(characters_.data(), N);
    return all.substr(0, all.find('\0'));
  }
  std::string str() const { return std::string(view()); }

  constexpr bool operator==(std::string_view text) const { return view() == text; }
  constexpr bool operator==(const FixedText&) const = default;

 private:
  std::array<char, N> characters_{};
};

}  // namespace quorvel
