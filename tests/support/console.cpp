#include "support/console.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/platform/process.h"
#include "lib/platform/text.h"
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
  return result;
}

}  // namespace quorvel
