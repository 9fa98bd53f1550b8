#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/text.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// Two strips of gentle hills, in longitude and latitude, which QFIT output needs.
void write_geographic_strips() {
  for (const auto& [name, first_row] : {std::pair{"g1.txt", 0}, std::pair{"g2.txt", 25}}) {
    std::string text;
    for (int row = first_row; row < first_row + 50; ++row) {
      for (int col = 0; col < 100; ++col) {
        text += format_text("%.7f %.7f %.3f\n", 10 + col * 1e-5, 45 + row * 1e-5,
                            100 + std::sin(col * 0.3) + std::cos(row * 0.2));
      }
    }
    write_file(name, text);
  }
}

struct FullOutput {
  std::string command;
  std::string full_file;  // Made a link to the full device; empty where the command redirects.
  std::string message;    // Part of what the error says.
};

// Each kind of output of both programs, meeting a full disk, gives an error and exit code 1. The
// result file of strips, the samples as LAS, the neighbour files and the details on the standard
// output are shown with the other failures of the measurement.
TEST(FullDisk, EveryKindOfOutputFailsTheRun) {
  ScratchDirectory scratch;
  ASSERT_EQ(run("simulate_survey -length 150 -width 80 -density 3 a.las b.las && "
                "simulate_survey -length 150 -width 80 -density 3 t.las")
                .exit_code,
            0);
  write_geographic_strips();
  const std::string strips = "Quorvel -i a.las -i b.las ";
  const std::vector<FullOutput> outputs{
      {"Quorvel -i t.las -o full.txt", "full.txt", "'full.txt'"},
      {strips + "-osamp full.laz", "full.laz", "sample points to 'full.laz'"},
      {strips + "-osamp full.txt", "full.txt", "sample points to 'full.txt'"},
      {strips + "-osamp full.bin", "full.bin", "sample points to 'full.bin'"},
      {strips + "-osamp full.wrl", "full.wrl", "sample points to 'full.wrl'"},
      {"Quorvel -i g1.txt -i g2.txt -step 0.00002 -osamp full.qi", "full.qi",
       "sample points to 'full.qi'"},
      {strips + "-opoly full.shp", "full.shp", "outline to 'full.shp'"},
      {strips + "-opoly o.shp", "o.shx", "'o.shx'"},
      {strips + "-opoly o.shp", "o.dbf", "'o.dbf'"},
      {strips + "-opoly full.kml", "full.kml", "outline to 'full.kml'"},
      {strips + "-opoly full.wkt", "full.wkt", "outline to 'full.wkt'"},
      {strips + "-opoly full.txt", "full.txt", "outline to 'full.txt'"},
      {strips + "-pipe_on -o r.txt > /dev/full", "", "'stdout'"},
      {"Brendox -i a.las -i b.las", "check_0000_0001.txt", "'check_0000_0001.txt'"},
  };
  for (const FullOutput& output : outputs) {
    SCOPED_TRACE(output.command + " into " + output.full_file);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (entry.is_symlink()) std::filesystem::remove(entry.path());
    }
    if (!output.full_file.empty()) {
      std::filesystem::remove(output.full_file);
      std::filesystem::create_symlink("/dev/full", output.full_file);
    }
    const RunResult result = run(output.command);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, HasSubstr("ERROR: cannot write"));
    EXPECT_THAT(result.err, HasSubstr(output.message));
  }
  // Where the messages themselves are lost, the exit code still tells.
  EXPECT_EQ(run("Brendox -i a.las -i b.las -dry 2> /dev/full").exit_code, 1);
  EXPECT_EQ(run("Brendox -i a.las -i b.las -dry").exit_code, 0);
}

}  // namespace
}  // namespace quorvel
