#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "targets/fuzz_targets.h"

namespace quorvel {
namespace {

// Every input that once made a fuzz target fail goes through its entry point again. A fault
// that comes back shows as a crash or, in the sanitizer build, as the sanitizer's report.
TEST(FuzzFindings, EndCleanlyInEveryTarget) {
  size_t replayed = 0;
  for (const FuzzTarget& target : kFuzzTargets) {
    const std::filesystem::path folder = test_data("fuzz/" + std::string(target.name));
    if (!std::filesystem::exists(folder)) continue;
    std::vector<std::filesystem::path> findings;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      findings.push_back(entry.path());
    }
    std::ranges::sort(findings);
    for (const std::filesystem::path& finding : findings) {
      SCOPED_TRACE(finding.string());
      const Bytes data = read_file(finding);
      // The messages stay on the standard error stream, where a sanitizer's report joins them.
      target.entry(data);
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0U);
}

}  // namespace
}  // namespace quorvel
