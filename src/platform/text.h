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

// Whether the two texts are the same but for the case of their ASCII letters.
inline bool equal_in_any_case(std::string_view one, std::string_view other) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return one.size() == other.size() &&
         std::equal(one.begin(), one.end(), other.begin(),
                    [&lower](char a, char b) { return lower(a) == lower(b); });
}

// Whether the text ends in `end`, in any case of its ASCII letters.
inline bool ends_in_any_case(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && equal_in_any_case(text.substr(text.size() - end.size()), end);
}

// The text without the trailing characters that are among `unwanted`.
inline std::string_view trim_end(std::string_view text, std::string_view unwanted) {
  return text.substr(0, text.find_last_not_of(unwanted) + 1);
}

}  // namespace quorvel
