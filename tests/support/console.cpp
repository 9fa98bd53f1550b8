#include "support/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/process.h"
#include "platform/text.h"
#include "support/files.h"

namespace quorvel {

std::string messages_of(const std::function<void()>& action) {
  testing::internal::CaptureStderr();
  try {
    action();
  } catch (...) {
    report("%s", testing::internal::GetCapturedStderr().c_str());
    throw;
  }
  return testing::internal::GetCapturedStderr();
}

namespace {

// Whether the command starts a program of this build that must say why it fails: all but the
// help and the version, which end with exit code 1 too, and those whose messages go elsewhere.
bool must_say_why_it_fails(const std::string& command) {
  if (contains(command, "2>")) return false;
  bool program = false;
  for (std::string word : words_of(command)) {
    if (word.size() > 1 && word.starts_with('\'') && word.ends_with('\'')) {
      word = word.substr(1, word.size() - 2);
    }
    if (word == "-h" || word == "-help" || word == "-version") return false;
    program = program || word.ends_with("Quorvel") || word.ends_with("Brendox");
  }
  return program;
}

// A line that begins "ERROR", also where it follows a prompt, whose line the typed answer ends.
bool says_why(const std::string& messages) {
  return messages.starts_with("ERROR") || contains(messages, "\nERROR") ||
         contains(messages, ": ERROR");
}

}  // namespace

RunResult run(const std::string& command) {
  constexpr int kKilledBase = 128;
  const std::string base =
      std::filesystem::temp_directory_path() / format_text("quorvel_run_%d", current_process_id());
  const std::string script =
      format_text("PATH='%s':$PATH; exec </dev/null >'%s.out' 2>'%s.err'; %s", QUORVEL_PROGRAMS,
                  base.c_str(), base.c_str(), command.c_str());
  const std::vector<std::string> arguments{"sh", "-c", script};
  const ExitStatus status = ChildProcess::start("sh", arguments).value().wait();
  RunResult result{status.number + (status.killed ? kKilledBase : 0), read_text(base + ".out"),
                   read_text(base + ".err")};
  std::filesystem::remove(base + ".out");
  std::filesystem::remove(base + ".err");
  // A sanitizer ends a program with exit code 1, like an orderly error.
  EXPECT_FALSE(contains(result.err, "Sanitizer") || contains(result.err, "runtime error:"))
      << command << "\n"
      << result.err;
  if (result.exit_code == 1 && must_say_why_it_fails(command)) {
    EXPECT_TRUE(says_why(result.err)) << command << " ended with exit code 1 without saying why:\n"
                                      << result.err;
  }
  return result;
}

size_t most_alive_at_once() {
  std::vector<std::pair<long long, int>> events;  // Ends sort before starts of the same moment.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().extension() != ".lifetime") continue;
    long long started = 0, ended = 0;
    std::ifstream(entry.path()) >> started >> ended;
    events.emplace_back(started, +1);
    events.emplace_back(ended, -1);
  }
  std::ranges::sort(events);
  int alive = 0, most = 0;
  for (const auto& [moment, change] : events) most = std::max(most, alive += change);
  return static_cast<size_t>(most);
}

}  // namespace quorvel
