#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

// A filter on a layer that the measurement itself does not need makes a reader of layered LAZ
// decode that layer too, so the results equal those of the same points as LAS.

namespace quorvel {
namespace {

// The result lines without the header, which names the inputs.
std::vector<std::string> result_lines(const std::string& name) {
  std::vector<std::string> lines = lines_of(read_text(name));
  return {lines.begin() + std::min<ptrdiff_t>(2, std::ssize(lines)), lines.end()};
}

std::vector<std::string> measured(const std::string& inputs, const std::string& options) {
  const RunResult result = run("Quorvel" + inputs + " -o out.txt " + options);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result_lines("out.txt");
}

TEST(FilteredMeasurement, LayeredLazGivesTheResultsOfLas) {
  const std::pair<const char*, const char*> surveys[] = {
      {"-length 250 -width 100 -format 6 a.las b.las", " -i a.las -i b.las"},
      {"-length 150 -width 80 -strips 3 -format 7 t.las", " -i t.las"},
  };
  for (const auto& [survey, inputs] : surveys) {
    SCOPED_TRACE(survey);
    const ScratchDirectory scratch;
    std::string laz_survey = survey;
    std::string laz_inputs = inputs;
    for (std::string* text : {&laz_survey, &laz_inputs}) {
      for (size_t at = text->find(".las"); at != std::string::npos; at = text->find(".las", at)) {
        text->replace(at, 4, ".laz");
      }
    }
    ASSERT_EQ(run(format_text("simulate_survey %s", survey)).exit_code, 0);
    ASSERT_EQ(run(format_text("simulate_survey %s", laz_survey.c_str())).exit_code, 0);

    const std::vector<std::string> las = measured(inputs, "-keep_class 2");
    EXPECT_GT(las.size(), 20U);
    EXPECT_NE(las, measured(inputs, ""));
    EXPECT_EQ(measured(laz_inputs, "-keep_class 2"), las);
    const char* const two_layers = "-drop_class 2 -keep_scan_angle -10 10 -filter_and";
    EXPECT_EQ(measured(laz_inputs, two_layers), measured(inputs, two_layers));
  }
}

// A grid thinning that ran on from strip 1 into strip 2 would find strip 1's points in the cells
// of the overlap and drop those of strip 2 there: the filter must begin anew with each strip, and
// then measuring through it equals measuring strips that were thinned one by one beforehand.
TEST(FilteredMeasurement, AGridThinningBeginsAnewWithTheSecondStrip) {
  const ScratchDirectory scratch;
  ASSERT_EQ(run("simulate_survey -length 200 -width 100 -density 4 a.las b.las").exit_code, 0);
  const char* const thinning = "-thin_with_grid 1";
  for (const char* strip : {"a", "b"}) {
    const Reading thinned = read_input(format_text("-i %s.las %s", strip, thinning));
    ASSERT_TRUE(thinned.opened);
    LASheader header;
    header.set_scale_factors(thinned.header.scale_offset().scale_factors());
    header.set_offsets(thinned.header.scale_offset().offsets());
    write_las(format_text("thin_%s.las", strip), thinned.positions, header);
  }
  // The thinned files keep no returns, so that every point of either run is used.
  const std::vector<std::string> filtered =
      measured(" -i a.las -i b.las", format_text("-all_returns %s", thinning));
  EXPECT_GT(filtered.size(), 300U);
  EXPECT_EQ(filtered, measured(" -i thin_a.las -i thin_b.las", "-all_returns"));
}

}  // namespace
}  // namespace quorvel
