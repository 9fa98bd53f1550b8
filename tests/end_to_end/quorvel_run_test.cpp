/*
 * Runs the Quorvel program from the command line on small surveys whose shape and height offset
 * are known beforehand, and checks its messages, result files, samples and outlines. Each test
 * first enters a scratch directory of its own, so the relative file names in its commands and
 * checks mean the files made there. Inputs come from simulate_survey or are written point by
 * point, and the expected values follow either from the survey's geometry or from a second run
 * that should measure the same. Result files are read back as text, and plane_constants and median
 * reduce them to one height offset for a pair of strips.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "index/index_bytes.h"
#include "platform/text.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// The space at the end lets a test append further options and the output names directly. The seed
// is fixed, so tests that name sample numbers or compare two surveys can rely on the points;
// changing a value here may shift the counts and numbers they expect.
const std::string kSurvey = "simulate_survey -length 200 -width 100 -density 4 -seed 9 ";

// The plane constants of the check points, by the pair of point source IDs in tile mode.
std::map<std::pair<int, int>, std::vector<double>> plane_constants(const std::string& name,
                                                                   bool tile) {
  // Result files begin with two header lines for a tile and three for two strips, and one line for
  // each check point follows. Starting the loop too early would read header text as numbers.
  std::vector<std::string> lines = lines_of(read_text(name));
  std::map<std::pair<int, int>, std::vector<double>> constants;
  for (size_t i = tile ? 2 : 3; i < lines.size(); ++i) {
    std::istringstream fields(lines[i]);
    // Lines of a two-strip run carry no IDs, so their values are all gathered under {1, 2}. In a
    // tile the two IDs come first and have to be taken off before the fields are counted.
    std::pair<int, int> pair{1, 2};
    if (tile) fields >> pair.first >> pair.second;
    double value = 0;
    // Each pass overwrites the value, so what remains after the loop is the seventh field, the
    // plane constant.
    for (int field = 0; field < 7; ++field) fields >> value;
    constants[pair].push_back(value);
  }
  return constants;
}

// Takes a copy because nth_element reorders what it is given. An even count yields the upper of
// the two middle values, for instance index 2 of four. The list must not be empty, which is why
// callers assert a minimum size first.
double median(std::vector<double> values) {
  std::ranges::nth_element(values, values.begin() + std::ssize(values) / 2);
  return values[values.size() / 2];
}

TEST(QuorvelRun, SwathsRecoverTheHeightOffsetWhateverTheirScaleFactors) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "-offset 0.15 a.las b.las").exit_code, 0);
  // The survey writes both strips with the finer scale, but only fine.las is wanted. Its a.las is
  // removed and made again by the next command, so that strip 1 has the default scale in both
  // rounds.
  ASSERT_EQ(run(kSurvey + "-offset 0.15 -scale 0.001 a.las fine.las && rm a.las").exit_code, 0);
  ASSERT_EQ(run(kSurvey + "-offset 0.15 a.las b.las").exit_code, 0);
  for (const char* second : {"b.las", "fine.las"}) {
    const RunResult result = run(std::string("Quorvel -v -i a.las -i ") + second + " -o r.txt");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto constants = plane_constants("r.txt", false);
    ASSERT_GT(constants.at({1, 2}).size(), 300U) << second;
    // The plane of strip 2 lies above the sample, where N · p + D = 0 gives D = -offset · Nz.
    EXPECT_NEAR(median(constants.at({1, 2})), -0.15, 0.01) << second;
  }
  // Strip 1 sets the grid: the finer second strip is brought to 0.01, not the first to 0.001.
  EXPECT_THAT(run("Quorvel -v -i a.las -i fine.las").err,
              HasSubstr("the two strips have different scale factors in the LAS header\n"
                        "rescaling strip 2 with 0.01 0.01 0.01.\n"));
}

// An index beside a strip that lists more points than the strip holds was made for another state
// of the file: it is said to be stale, and the run reads the points as it would without it.
TEST(QuorvelRun, SaysAnIndexIsStaleAndMeasuresAsWithoutIt) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  // A LAS header holds its 32-bit count of point records at byte 107.
  const uint32_t points = read_file("a.las").get<uint32_t>(107);
  // Once over the whole strips and once within a rectangle, since an index matters most when an
  // area is asked for.
  for (const char* area : {"", " -inside 500000 4000000 500100 4000060"}) {
    SCOPED_TRACE(area);
    const std::string command = std::string("Quorvel -i a.las -i b.las") + area + " -o ";
    // The index written in the round before must be gone, or the run meant as the plain one would
    // meet it too. In the first round there is nothing to remove, which is no error.
    std::filesystem::remove("a.lax");
    const RunResult plain = run(command + "plain.txt");
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_GT(lines_of(read_text("plain.txt")).size(), 20U);
    // Intervals include their last point, so a sound one would end at points - 1. This one ends
    // ten points later, and the warning is expected to quote that end.
    write_file("a.lax", index_bytes(0, {-1e8, 1e8, -1e8, 1e8}, {{0, points, {{0, points + 9}}}}));
    const RunResult indexed = run(command + "indexed.txt");
    EXPECT_EQ(indexed.exit_code, 0);
    EXPECT_EQ(
        indexed.err,
        format_text("WARNING: index 'a.lax' is stale: its last interval ends at point %u, but "
                    "the file has %u points\n",
                    points + 9, points));
    EXPECT_EQ(read_text("indexed.txt"), read_text("plain.txt"));
  }
}

// An index whose root lists the first half of a strip's points and the cell below it that holds
// them all the second half: every point is read once, and the run measures as without it.
TEST(QuorvelRun, MeasuresThroughAnIndexThatListsACellAndOneBelowItAsWithoutIt) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  // The first rectangle encloses the strips entirely, the second cuts through them, so both a full
  // and a partial selection go through the two cells.
  for (const char* area :
       {" -inside 499000 3999000 501000 4001000", " -inside 500000 4000000 500100 4000060"}) {
    SCOPED_TRACE(area);
    const std::string command = std::string("Quorvel -i a.las -i b.las") + area + " -o ";
    std::filesystem::remove("a.lax");
    std::filesystem::remove("b.lax");
    const RunResult plain = run(command + "plain.txt");
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_GT(lines_of(read_text("plain.txt")).size(), 20U);
    for (const char* strip : {"a", "b"}) {
      const uint32_t points = read_file(std::string(strip) + ".las").get<uint32_t>(107);
      // The two intervals meet without a gap or a repeat. With 7 points, half is 3: the root lists
      // 0 to 2 and cell 4 lists 3 to 6, which makes 4 points.
      const uint32_t half = points / 2;
      // The strips lie in the upper right quarter of the root, cell 4.
      write_file(
          std::string(strip) + ".lax",
          index_bytes(1, {-1e8, 1e8, -1e8, 1e8},
                      {{0, half, {{0, half - 1}}}, {4, points - half, {{half, points - 1}}}}));
    }
    const RunResult indexed = run(command + "indexed.txt");
    EXPECT_EQ(indexed.exit_code, 0);
    // The last interval ends at the last point of the strip, so nothing is said of a stale index.
    EXPECT_EQ(indexed.err, "");
    EXPECT_EQ(read_text("indexed.txt"), read_text("plain.txt"));
  }
}

TEST(QuorvelRun, ReoffsetsTheSecondStripOntoTheFirst) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  const std::vector<Triple> positions = read_input("-i b.las").positions;
  LASheader header;
  // The same positions are written twice, first on the grid of strip 1 and then with a height
  // offset of 50. Only the stored integers differ: at a scale of 0.01 a height of 60 is kept as
  // 6000 in the one file and as 1000 in the other. Equal results therefore show that the change of
  // offset loses nothing.
  header.set_offsets({500'000, 4'000'000, 0});
  write_las("same.las", positions, header);
  header.set_offsets({500'000, 4'000'000, 50});
  write_las("other.las", positions, header);
  ASSERT_EQ(run("Quorvel -i a.las -i same.las -o same.txt").exit_code, 0);
  const RunResult result = run("Quorvel -v -i a.las -i other.las -o other.txt");
  ASSERT_EQ(result.exit_code, 0);
  EXPECT_THAT(result.err, HasSubstr("the two strips have different offsets in the LAS header\n"
                                    "reoffsetting strip 2 with 500000 4e+06 0.\n"));
  std::vector<std::string> same = lines_of(read_text("same.txt"));
  std::vector<std::string> other = lines_of(read_text("other.txt"));
  ASSERT_GT(same.size(), 100U);
  // The first two lines name the inputs, and the second strips have different names. From the
  // third line on the files must agree as text.
  EXPECT_EQ(std::vector(same.begin() + 2, same.end()), std::vector(other.begin() + 2, other.end()));
}

TEST(QuorvelRun, ATileRecoversTheOffsetOfEveryPairOfFlightlines) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "-strips 3 -overlap 0.6 -offset 0.1 tile.las").exit_code, 0);
  const RunResult result = run("Quorvel -i tile.las -o r.txt -opoly o.shp");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Asking for an outline of a tile neither creates o.shp nor causes a message.
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{"r.txt", "tile.las"}));
  for (const auto& [pair, constants] : plane_constants("r.txt", true)) {
    ASSERT_GT(constants.size(), 100U);
    // Each flightline lies 0.1 above the one before it, and the sign follows the order of the
    // pair: 1 against 3 gives -0.2, and 3 against 1 gives 0.2.
    EXPECT_NEAR(median(constants), -0.1 * (pair.second - pair.first), 0.01)
        << pair.first << " against " << pair.second;
  }
  // Three flightlines make three pairs, and each is measured in both directions. Six therefore
  // also shows that flightlines 1 and 3 overlap.
  EXPECT_EQ(plane_constants("r.txt", true).size(), 6U);
}

// Cell numbers must be rounded down, not toward zero. With cells of 1 m, rounding toward zero
// would put x = -0.5 and x = 0.5 into the same cell, and samples along the axes would change.
TEST(QuorvelRun, MeasuresAcrossTheOriginAsAnywhereElse) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  // Moved by whole cells onto both sides of x = 0 and y = 0, where columns and rows turn negative.
  ASSERT_EQ(run("Quorvel -i a.las -i b.las -o far.txt && Quorvel -i a.las -i b.las -translate_x "
                "-500100 -translate_y -4000075 -o near.txt")
                .exit_code,
            0);
  const std::vector<std::string> far = lines_of(read_text("far.txt"));
  const std::vector<std::string> near = lines_of(read_text("near.txt"));
  ASSERT_GT(far.size(), 300U);
  ASSERT_EQ(near.size(), far.size());
  bool west = false, south = false;
  for (size_t i = 3; i < far.size(); ++i) {
    std::istringstream far_fields(far[i]), near_fields(near[i]);
    double far_x = 0, far_y = 0, near_x = 0, near_y = 0;
    far_fields >> far_x >> far_y;
    near_fields >> near_x >> near_y;
    // Only the position may differ, and only by the translation. A small tolerance is left because
    // the coordinates are read back from printed decimals.
    EXPECT_NEAR(near_x, far_x - 500100, 0.001) << i;
    EXPECT_NEAR(near_y, far_y - 4000075, 0.001) << i;
    west |= near_x < 0;
    south |= near_y < 0;
    std::string far_rest, near_rest;
    std::getline(far_fields, far_rest);
    std::getline(near_fields, near_rest);
    // Everything behind the position is compared as text, the plane constant included. It can stay
    // the same because it is measured relative to the sample and not to the origin of the
    // coordinates.
    EXPECT_EQ(near_rest, far_rest) << i;
  }
  // Without check points at negative x and at negative y the comparison above would say nothing
  // about crossing the axes.
  EXPECT_TRUE(west && south);
}

TEST(QuorvelRun, TwoRunsWriteTheSameBytes) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las && " + kSurvey + "-strips 2 tile.las").exit_code, 0);
  for (const char* inputs : {"-i a.las -i b.las", "-i tile.las"}) {
    for (const char* output : {"1", "2"}) {
      const RunResult result = run(std::string("Quorvel ") + inputs + " -o r" + output +
                                   ".txt -osamp s" + output + ".las");
      ASSERT_EQ(result.exit_code, 0) << result.err;
    }
    // Compared within the loop, since the next inputs write over the same four files.
    EXPECT_EQ(read_file("r1.txt"), read_file("r2.txt")) << inputs;
    EXPECT_EQ(read_file("s1.las"), read_file("s2.las")) << inputs;
  }
}

TEST(QuorvelRun, SampleFileHoldsOnePointForEachCleanedOverlapCell) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "-format 6 a.las b.las").exit_code, 0);
  const RunResult result = run("Quorvel -v -i a.las -i b.las -osamp s.las");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const Reading samples = read_input("-i s.las");
  ASSERT_TRUE(samples.opened);
  // The strips have point format 6, yet the samples are written in format 0, whatever the input
  // holds.
  EXPECT_EQ(samples.header.point_data_format, 0);
  EXPECT_EQ(samples.header.system_identifier, "sample points from strip 1");
  EXPECT_EQ(samples.header.generating_software, "Quorvel.exe");
  EXPECT_THAT(result.err, HasSubstr("overlap sampled by " + std::to_string(samples.points.size()) +
                                    " points.\n"));
  const Reading strip = read_input("-i a.las");
  EXPECT_EQ(samples.header.point_count(), std::ssize(samples.points));
  // Samples must be points of strip 1 itself, not averages or cell centres. Raw integers are
  // compared, which works only as long as the sample file keeps the scale factors and offsets of
  // strip 1.
  for (const LASpointRecord& sample : samples.points) {
    EXPECT_TRUE(std::ranges::any_of(strip.points, [&](const LASpointRecord& point) {
      return point.X == sample.X && point.Y == sample.Y && point.Z == sample.Z;
    }));
  }
  const auto [low, high] =
      std::ranges::minmax(samples.positions, {}, [](const Triple& p) { return p[kX]; });
  // The box in the header must be that of the samples written. A box copied from strip 1 would be
  // too large, so equality is exact here.
  EXPECT_EQ(samples.header.min_x, low[kX]);
  EXPECT_EQ(samples.header.max_x, high[kX]);
}

TEST(QuorvelRun, SampleFileLeavesOutTheExtraBytesOfStripOne) {
  ScratchDirectory scratch;
  // One file serves as both strips, so they overlap completely and samples are certain to be
  // found.
  const std::string strip = test_data("las/format5_extra3.las");
  ASSERT_EQ(run("Quorvel -i " + strip + " -i " + strip + " -osamp s.las").exit_code, 0);
  const Reading samples = read_input("-i s.las");
  ASSERT_TRUE(samples.opened);
  // 20 bytes is the bare record of format 0. The extra bytes have to go from the record, from the
  // attributes and from the variable length records together, or the header would describe bytes
  // that are not there.
  EXPECT_EQ(samples.header.point_data_record_length, 20);
  EXPECT_EQ(samples.header.attribute_set.attribute_count(), 0U);
  EXPECT_TRUE(samples.header.vlrs.empty());
  EXPECT_GT(samples.points.size(), 0U);
}

TEST(QuorvelRun, OutlinesTheOverlapAlongCellBorders) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  ASSERT_EQ(run("Quorvel -i a.las -i b.las -opoly o.shp -step 4 && "
                "Quorvel -i a.las -i b.las -opoly o.kml -step 4")
                .exit_code,
            0);
  const RunResult shapes = run("ogrinfo -al -so o.shp");
  ASSERT_EQ(shapes.exit_code, 0) << shapes.err;
  EXPECT_THAT(shapes.out, HasSubstr("Feature Count: 1\n"));
  // The strips share half their width of 100 m: 50 m north to south, and their full length.
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  const size_t extent = shapes.out.find("Extent: ");
  // The position is added to a pointer next, so the text must have been found.
  ASSERT_NE(extent, std::string::npos);
  ASSERT_EQ(std::sscanf(shapes.out.c_str() + extent, "Extent: (%lf, %lf) - (%lf, %lf)", &min_x,
                        &min_y, &max_x, &max_y),
            4);
  // The outline runs along the edges of cells of 4 m, so its corners are whole multiples of 4.
  // These are exact in a double, which allows a plain comparison with 0.
  for (const double corner : {min_x, min_y, max_x, max_y}) EXPECT_EQ(std::fmod(corner, 4), 0);
  // The outline can miss the true border by up to a cell at either end, hence a tolerance of two
  // cells, 8 m.
  EXPECT_NEAR(max_x - min_x, 200, 8);
  EXPECT_NEAR(max_y - min_y, 50, 8);
  const RunResult placemarks = run("ogrinfo -al o.kml");
  ASSERT_EQ(placemarks.exit_code, 0) << placemarks.err;
  EXPECT_THAT(placemarks.out, HasSubstr("Feature Count: 1\n"));
  EXPECT_THAT(placemarks.out, HasSubstr("LINESTRING"));
}

TEST(QuorvelRun, ShowsTheDetailsOfChosenSamplesAndWritesTheirNeighbours) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  // Details and neighbour files come only for samples that reach evaluation, so 205 and 206 have
  // to be such samples. Another survey may call for other numbers.
  const RunResult result =
      run("Quorvel -i a.las -i b.las -output_start 205 -output_number 2 -oneighbors nb -o r.txt");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(result.out, testing::StartsWith("\nevaluating sample 205 to become check point "));
  EXPECT_THAT(result.out, HasSubstr("\nevaluating sample 206 to become check point "));
  EXPECT_THAT(result.out, testing::Not(HasSubstr("evaluating sample 207 ")));
  EXPECT_THAT(result.out, HasSubstr("smallest eigenvector:\n"));
  // Each file holds the sample, marked 8, and its neighbours, marked 1, as in the details.
  for (const char* name : {"nb0000205.txt", "nb0000206.txt"}) {
    const std::vector<std::string> lines = lines_of(read_text(name));
    ASSERT_GT(lines.size(), 4U) << name;
    EXPECT_THAT(lines[0], testing::EndsWith(" 8"));
    // Rebuilds a passage of the details from the file: the sample without its mark, the number of
    // neighbours, which is one less than the lines of the file, and the first neighbour without
    // its mark. Two characters are cut off each line, the space and the digit.
    EXPECT_THAT(result.out, HasSubstr(lines[0].substr(0, lines[0].size() - 2) + "\nhas " +
                                      std::to_string(lines.size() - 1) + " nearest neighbors:\n" +
                                      lines[1].substr(0, lines[1].size() - 2) + "\n"));
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_THAT(lines[i], testing::EndsWith(" 1"));
  }
}

// The neighbour files only illustrate the details: where they cannot be created, the first is
// named once and the run goes on as without them.
TEST(QuorvelRun, NamesTheFirstNeighbourFileThatCannotBeCreatedAndGoesOn) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  const std::string command =
      "Quorvel -i a.las -i b.las -output_start 200 -output_number 12 -o r.txt";
  const RunResult plain = run(command);
  ASSERT_EQ(plain.exit_code, 0);
  // Read before the later runs write r.txt again, as the measure of what they must still produce.
  const std::string result = read_text("r.txt");
  std::filesystem::create_directory("folder");
  ASSERT_EQ(run(command + " -oneighbors folder/nb").err, "");
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator("folder")) {
    written.push_back(entry.path().filename().string());
  }
  // With a single neighbour file, a warning for each file could not be told from one warning for
  // the first.
  ASSERT_GT(written.size(), 1U);
  // Not every number from 200 on need have a file, so the first name is taken from a run that
  // succeeds. Numbers are padded with zeros to seven digits, so the smallest name also has the
  // lowest number.
  const std::string first = std::ranges::min(written);
  write_file("plain.txt", "");
  // Three ways for the creation to fail: a folder that is missing, a regular file where a folder
  // is needed, and two missing levels.
  for (const char* folder : {"missing", "plain.txt", "missing/deeper"}) {
    SCOPED_TRACE(folder);
    const RunResult refused = run(command + " -oneighbors " + folder + "/nb");
    EXPECT_EQ(refused.exit_code, 0);
    EXPECT_EQ(refused.err,
              format_text("WARNING: cannot open output file '%s/%s'.\n", folder, first.c_str()));
    EXPECT_EQ(refused.out, plain.out);
    EXPECT_EQ(read_text("r.txt"), result);
  }
  // The run must not create the missing folder by itself.
  EXPECT_FALSE(std::filesystem::exists("missing"));
}

// Strip 2 on another grid is opened a second time, on the grid of strip 1, and that opening would
// say again what the first said: each message comes once, where the first opening gave it.
TEST(QuorvelRun, SaysOnceWhatTheSecondStripSaysWhenItIsOpenedAgain) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  LASheader header;
  header.set_offsets({500'000, 4'000'000, 50});
  write_las("other.las", read_input("-i b.las").positions, header);
  // In the second case strip 1 has the odd height offset, so the grid as strip 2 is the one to be
  // opened again.
  write_las("high.las", read_input("-i a.las").positions, header);
  const uint32_t points = read_file("other.las").get<uint32_t>(107);
  write_file("other.lax", index_bytes(0, {-1e8, 1e8, -1e8, 1e8}, {{0, points, {{0, points + 9}}}}));
  // A grid that ends in the fourth value of its 21st row.
  std::string grid = "ncols 40\nnrows 30\nxllcenter 500010\nyllcenter 4000010\ncellsize 2\n";
  for (int row = 0; row < 20; ++row) {
    for (int col = 0; col < 40; ++col) grid += format_text("%.2f ", 100 + 0.1 * col + 0.05 * row);
    grid += "\n";
  }
  // 20 full rows of 40 and 3 more values make the 803 points of the expected warning.
  write_file("cut.asc", grid + "101 102 103");
  struct Case {
    const char* strips;
    std::string said;  // By the opening of strip 2.
  };
  for (const Case& c :
       {Case{"-i a.las -i other.las",
             format_text("WARNING: index 'other.lax' is stale: its last interval ends at point %u, "
                         "but the file has %u points\n",
                         points + 9, points)},
        Case{"-i high.las -i cut.asc",
             "WARNING: end-of-file after 20 of 30 rows and 3 of 40 cols. read 803 points\n"}}) {
    SCOPED_TRACE(c.strips);
    const std::string err = run(std::string("Quorvel -v -o r.txt ") + c.strips).err;
    const size_t said = err.find(c.said);
    ASSERT_NE(said, std::string::npos) << err;
    // Searching on from one character behind the first find would meet any repeat.
    EXPECT_EQ(err.find(c.said, said + 1), std::string::npos) << err;
    // The message belongs to the first opening, so it comes before the notice that strip 2 is
    // being moved to the other grid.
    EXPECT_LT(said, err.find("reoffsetting strip 2 with ")) << err;
  }
}

TEST(QuorvelRun, EndsWithAnErrorWhenStripsDoNotOverlap) {
  ScratchDirectory scratch;
  std::vector<Triple> first, second;
  // With cells of 1 m the first strip fills columns 0 to 9 and the second 10 to 19: neighbours,
  // but no cell in common. The step matters, as a cell of 4 m from x = 8 to 12 would hold points
  // of both.
  for (int i = 0; i < 100; ++i) {
    first.push_back({i * 0.1, i % 10 * 1.0, 3});
    second.push_back({10 + i * 0.1, i % 10 * 1.0, 3});
  }
  write_las("a.las", first);
  write_las("b.las", second);
  const RunResult result = run("Quorvel -i a.las -i b.las -step 1");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr("ERROR: no overlap between strips 'a.las' and 'b.las'.\n"));
}

TEST(QuorvelRun, EndsWithAnErrorWithoutLastReturns) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las && " + kSurvey + "-strips 2 tile.las").exit_code, 0);
  // The first returns of pulses with several are never the last: no point is used.
  const struct {
    const char* inputs;
    const char* message;
  } kCases[] = {
      {"-i a.las -i b.las", "ERROR: no input points for first strip 'a.las'.\n"},
      {"-i tile.las", "ERROR: no overlapping flightlines in tile 'tile.las'.\n"},
  };
  for (const auto& [inputs, message] : kCases) {
    const RunResult result = run(std::string("Quorvel -keep_first_of_many ") + inputs);
    EXPECT_EQ(result.exit_code, 1) << inputs;
    EXPECT_EQ(result.err, message);
    // The same filter with all returns admitted succeeds, so the error above comes from the choice
    // of last returns and not from a filter that leaves no points.
    EXPECT_EQ(run(std::string("Quorvel -keep_first_of_many -all_returns ") + inputs).exit_code, 0)
        << inputs;
  }
}

TEST(QuorvelRun, ThinsTheResultFileToTheMaximum) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  ASSERT_EQ(run("Quorvel -i a.las -i b.las -o all.txt && Quorvel -i a.las -i b.las -o few.txt "
                "-max_number 10")
                .exit_code,
            0);
  const std::vector<std::string> all = lines_of(read_text("all.txt"));
  const std::vector<std::string> few = lines_of(read_text("few.txt"));
  // Three header lines and ten check points; the header does not count toward the maximum.
  ASSERT_EQ(few.size(), 13U);
  EXPECT_EQ(few[0], "strip1: a.las");
  EXPECT_EQ(few.back(), all.back());
  // With 234 check points the gap is 23, so the first one kept is the 23rd, at index 25 behind the
  // header. The last check point is kept as well.
  const size_t gap = (all.size() - 3) / 10;
  EXPECT_EQ(few[3], all[3 + gap - 1]);
  // Thinning works through a renamed copy of the result file, and none may be left behind.
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{"a.las", "all.txt", "b.las", "few.txt"}));
}

// Names that hold line breaks make the header longer. Thinning keeps it as it was written, with
// the check points that the rule picks: the k-th first, the first gaps one longer while the
// remainder lasts.
TEST(QuorvelRun, ThinsTheResultFileWhateverTheNamesHold) {
  ScratchDirectory scratch;
  const std::string first = "a\r\nb.las", second = "c\n\nd.las", tile = "t\nu.las";
  ASSERT_EQ(run(kSurvey + "a.las b.las && " + kSurvey + "-strips 2 t.las").exit_code, 0);
  std::filesystem::rename("a.las", first);
  std::filesystem::rename("b.las", second);
  std::filesystem::rename("t.las", tile);
  // Single quotes keep the shell from ending the command at a line break in a name.
  const auto quoted = [](const std::string& name) { return " -i '" + name + "'"; };
  const struct {
    std::string inputs;
    // Each line break in a name adds a header line: the strips add one and two to the usual three,
    // the tile adds one to the usual two.
    size_t header_lines;
  } kCases[] = {{quoted(first) + quoted(second), 6}, {quoted(tile), 3}};
  constexpr uint32_t kKeep = 10;
  for (const auto& [inputs, header_lines] : kCases) {
    ASSERT_EQ(
        run("Quorvel" + inputs + " -o all.txt && Quorvel" + inputs + " -o few.txt -max_number 10")
            .exit_code,
        0);
    const std::string all = read_text("all.txt");
    size_t header_end = 0;
    // The header is cut off as raw text, so that its carriage return and empty line are compared
    // byte for byte.
    for (size_t line = 0; line < header_lines; ++line) header_end = all.find('\n', header_end) + 1;
    const std::vector<std::string> check_points = lines_of(all.substr(header_end));
    const auto count = static_cast<uint32_t>(check_points.size());
    ASSERT_GT(count, 2 * kKeep);
    std::string expected = all.substr(0, header_end);
    // Lines are counted from 1. For 234 check points the gap is 23 with a remainder of 4, so the
    // rule picks 23, 47, 71, 95, 119, 142, 165, 188, 211 and 234: four gaps of 24, then gaps of
    // 23. Spreading the remainder this way makes the last pick the last check point.
    for (uint32_t kept = 1, line = count / kKeep; kept <= kKeep; ++kept) {
      expected += check_points[line - 1] + "\n";
      line += count / kKeep + (kept <= count % kKeep ? 1 : 0);
    }
    EXPECT_EQ(read_text("few.txt"), expected) << inputs;
  }
}

}  // namespace
}  // namespace quorvel
