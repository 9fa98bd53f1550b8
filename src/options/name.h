#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace quorvel {

// An option's name as a template argument, so that rules and operations that differ in nothing
// else can be one template.
template <size_t N>
struct Name {
  constexpr Name(const char (&text)[N]) { std::copy_n(text, N, characters); }  // NOLINT
  constexpr std::string_view view() const { return {characters, N - 1}; }

  char characters[N]{};
};

}  // namespace quorvel
