#pragma once

#include <optional>
#include <string>

// How both programs meet their user.

namespace quorvel {

void print_banner(const char* program_name);

// Asks on the standard error stream and reads one line of the standard input; nothing at its end.
std::optional<std::string> prompt(const char* question);

// Keeps a console window open until its last message has been read.
void wait_for_enter();

}  // namespace quorvel
