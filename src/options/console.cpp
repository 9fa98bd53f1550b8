/*
 * Terminal dialogue: messages go out through report, and answers are read character by character
 * from the standard input.
 */
#include "options/console.h"

#include <cstdio>

#include "platform/product.h"
#include "platform/text.h"

namespace quorvel {

void print_banner(const char* program_name) {
  report("%s (by Vantorix) version %d (lidar strip overlap quality project)\n", program_name,
         kBuildNumber);
}

std::optional<std::string> prompt(const char* question) {
  report("%s", question);
  std::string line;
  int character = 0;
  while ((character = std::getchar()) != EOF && character != '\n') {
    line += static_cast<char>(character);
  }
  // An empty line gives an empty text; only the end of the input with nothing before it gives
  // nothing.
  if (character == EOF && line.empty()) return std::nullopt;
  return std::string(trim_end(line, "\r"));
}

void wait_for_enter() {
  report("<press ENTER>\n");
  std::getchar();
}

}  // namespace quorvel
