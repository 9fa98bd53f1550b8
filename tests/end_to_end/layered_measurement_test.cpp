#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/console.h"
#include "support/files.h"

// The measurement decodes only the layers it needs of LAS 1.4 points: the heights of two strips,
// and also the point source of a tile.

namespace quorvel {
namespace {

struct Measurement {
  const char* mode;
  const char* survey;  // Options of the simulator; the names follow with the extension.
  std::vector<const char*> inputs;
};

// The result lines without the header, which names the inputs.
std::vector<std::string> result_lines(const std::string& name) {
  std::vector<std::string> lines = lines_of(read_text(name));
  return {lines.begin() + std::min<ptrdiff_t>(2, std::ssize(lines)), lines.end()};
}

TEST(LayeredMeasurement, LasAndLayeredLazGiveTheSameResults) {
  const std::vector<Measurement> measurements = {
      {"swath", "-length 250 -width 100 -format 6", {"a", "b"}},
      {"tile", "-length 150 -width 80 -strips 3 -format 7", {"t"}},
  };
  for (const Measurement& measurement : measurements) {
    SCOPED_TRACE(measurement.mode);
    const ScratchDirectory scratch;
    std::vector<std::string> lines;
    std::string messages;
    for (const char* extension : {"las", "laz"}) {
      std::string names;
      std::string inputs;
      for (const char* input : measurement.inputs) {
        names += format_text(" %s.%s", input, extension);
        inputs += format_text(" -i %s.%s", input, extension);
      }
      ASSERT_EQ(
          run(format_text("simulate_survey %s%s", measurement.survey, names.c_str())).exit_code, 0);
      const RunResult result = run(format_text("Quorvel%s -o %s.txt", inputs.c_str(), extension));
      ASSERT_EQ(result.exit_code, 0) << result.err;
      const std::vector<std::string> these = result_lines(format_text("%s.txt", extension));
      if (lines.empty()) {
        EXPECT_GT(these.size(), 100U);
        lines = these;
        messages = result.err;
      } else {
        EXPECT_EQ(these, lines);
        EXPECT_EQ(result.err, messages);
      }
    }
  }
}

}  // namespace
}  // namespace quorvel
