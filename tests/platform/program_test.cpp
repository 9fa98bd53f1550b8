#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/program.h"
#include "support/files.h"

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

// Opens a file as a run opens its outputs, and then uses all three standard streams: a message
// written to one must not reach the file. The file tells whether the standard input could be read.
int write_a_file_and_use_the_streams(const std::string&, std::vector<std::string>) {
  const int file = ::open("file.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::fputs("to stdout\n", stdout);
  std::fflush(stdout);
  std::fputs("to stderr\n", stderr);
  char byte = 0;
  const std::string read = ::read(STDIN_FILENO, &byte, 1) < 0 ? "unreadable" : "readable";
  const std::string record = "the file's own line, stdin " + read + "\n";
  return ::write(file, record.data(), record.size()) < 0 || ::close(file) != 0;
}

// Runs the program in a child process whose standard streams are /dev/null but for the
// descriptors closed, and answers its exit code.
int exit_code_without(std::initializer_list<int> descriptors) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int nothing = ::open("/dev/null", O_RDWR);
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      ::dup2(nothing, descriptor);
    }
    ::close(nothing);
    for (const int descriptor : descriptors) ::close(descriptor);
    std::string program = "program";
    char* argv[] = {program.data(), nullptr};
    ::_exit(run_program(1, argv, write_a_file_and_use_the_streams));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A standard stream that the program was started without keeps its descriptor from the next file
// opened, and using it fails as it would have: the program fails where it wrote to it.
TEST(RunProgram, KeepsTheFilesOfARunApartFromClosedStandardStreams) {
  const ScratchDirectory scratch;
  struct Case {
    std::initializer_list<int> closed;
    int exit_code;
    const char* stdin_is;
  };
  const Case cases[] = {
      {{STDIN_FILENO}, kExitSuccess, "unreadable"},
      {{STDOUT_FILENO}, kExitFailure, "readable"},
      {{STDERR_FILENO}, kExitFailure, "readable"},
      {{STDOUT_FILENO, STDERR_FILENO}, kExitFailure, "readable"},
      {{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, kExitFailure, "unreadable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.closed)));
    EXPECT_EQ(exit_code_without(c.closed), c.exit_code);
    EXPECT_EQ(read_text("file.txt"),
              std::string("the file's own line, stdin ") + c.stdin_is + "\n");
  }
}

}  // namespace
}  // namespace quorvel
