/*
 * Formats printf arguments into strings, and prints messages unless a live watch refuses them.
 */
#include "platform/text.h"

#include <cstdio>

#include "platform/message_watch.h"

namespace quorvel {

std::string format_text_list(const char* format, std::va_list arguments) {
  constexpr size_t kUsualLength = 127;
  std::string text(kUsualLength, '\0');
  // The first vsnprintf uses up `arguments`, so a second needs its own copy.
  std::va_list second_pass;
  va_copy(second_pass, arguments);
  const int length = std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  // A length of 200 grows the text for the second pass to fill; up to 127 it is already complete.
  // A negative length, a formatting error, gives an empty text.
  text.resize(length < 0 ? 0 : static_cast<size_t>(length));
  if (text.size() > kUsualLength) std::vsnprintf(text.data(), text.size() + 1, format, second_pass);
  va_end(second_pass);
  return text;
}

std::string format_text(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = format_text_list(format, arguments);
  va_end(arguments);
  return text;
}

void report(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const std::string text = format_text_list(format, arguments);
  va_end(arguments);
  if (message_is_printed(text)) std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace quorvel
