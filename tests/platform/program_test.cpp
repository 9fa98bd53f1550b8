#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program.h"

namespace quorvel {
namespace {

// The arguments that the program of the last run got.
std::vector<std::string>& received() {
  static std::vector<std::string> arguments;
  return arguments;
}

int keep_arguments(const std::string& /*invocation_name*/, std::vector<std::string> arguments) {
  received() = std::move(arguments);
  return kExitSuccess;
}

TEST(RunProgram, GivesALeadingEnDashItsHyphenBackInEitherEncoding) {
  const std::string windows = "\x96", utf8 = "\xE2\x80\x93";
  const std::pair<std::string, std::string> cases[] = {
      {windows + "version", "-version"},
      {utf8 + "version", "-version"},
      {windows, "-"},
      {utf8, "-"},
      {utf8 + utf8 + "x", "-" + utf8 + "x"},
      {"a" + utf8 + "b.las", "a" + utf8 + "b.las"},
      {"a" + windows + "b.las", "a" + windows + "b.las"},
      {"-" + utf8 + "x", "-" + utf8 + "x"},
      {"\xE2\x80", "\xE2\x80"},
      {"\xE2\x80\x94x", "\xE2\x80\x94x"},  // An em dash.
      {"--help", "--help"},
      {"", ""},
  };
  for (const auto& [argument, expected] : cases) {
    std::string program = "program", copy = argument;
    char* argv[] = {program.data(), copy.data(), nullptr};
    ASSERT_EQ(run_program(2, argv, keep_arguments), kExitSuccess);
    EXPECT_EQ(received(), std::vector<std::string>{expected}) << argument;
  }
}

}  // namespace
}  // namespace quorvel
