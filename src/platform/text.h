#pragma once

#include <algorithm>
#include <cstdarg>
#include <string>
#include <string_view>

// Has the compiler check printf arguments. Positions count from 1, `this` included.
#define QUORVEL_PRINTF(format_position) \
  __attribute__((format(printf, format_position, (format_position) + 1)))

namespace quorvel {

// printf into a string of any length.
std::string format_text(const char* format, ...) QUORVEL_PRINTF(1);
std::string format_text_list(const char* format, std::va_list arguments);

// printf to the standard error stream, where all errors, warnings and progress lines go. The text
// is written in one piece, so the lines of concurrent runs do not cut into each other. A message
// watch may keep it back (message_watch.h).
void report(const char* format, ...) QUORVEL_PRINTF(1);

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Whether two letters are the same in either case, for the letters a to z whatever the locale;
// every other character is only itself.
inline bool same_ignoring_case(char a, char b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 'a' - 'A') : c;
  };
  return lower(a) == lower(b);
}

inline bool equals_ignoring_case(std::string_view text, std::string_view other) {
  return std::ranges::equal(text, other, same_ignoring_case);
}

inline bool contains_ignoring_case(std::string_view text, std::string_view part) {
  return part.empty() || std::search(text.begin(), text.end(), part.begin(), part.end(),
                                     same_ignoring_case) != text.end();
}

// Whether the text ends in `end`, in any case of its ASCII letters.
inline bool ends_ignoring_case(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         equals_ignoring_case(text.substr(text.size() - end.size()), end);
}

// The text without the trailing characters that are among `unwanted`.
inline std::string_view trim_end(std::string_view text, std::string_view unwanted) {
  return text.substr(0, text.find_last_not_of(unwanted) + 1);
}

}  // namespace quorvel
