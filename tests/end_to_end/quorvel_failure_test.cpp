#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "open/output_opener.h"
#include "platform/text.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

const std::string kSurvey = "simulate_survey -length 150 -width 80 -density 3 ";

TEST(QuorvelFailure, FinishesOnThePointsOfADamagedStripAndFails) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  std::filesystem::resize_file("a.las", std::filesystem::file_size("a.las") - 1000);
  const RunResult result = run("Quorvel -i a.las -i b.las -o r.txt");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, testing::StartsWith("ERROR: "));
  EXPECT_THAT(result.err, testing::EndsWith("ERROR: first strip 'a.las' ended with an error. only "
                                            "the points before it were measured.\n"));
  EXPECT_GT(lines_of(read_text("r.txt")).size(), 100U);

  ASSERT_EQ(run(kSurvey + "-strips 2 tile.las").exit_code, 0);
  std::filesystem::resize_file("tile.las", std::filesystem::file_size("tile.las") - 1000);
  const RunResult tile = run("Quorvel -i tile.las -o t.txt");
  EXPECT_EQ(tile.exit_code, 1);
  EXPECT_THAT(tile.err, testing::EndsWith("ERROR: tile 'tile.las' ended with an error. only the "
                                          "points before it were measured.\n"));
  EXPECT_GT(lines_of(read_text("t.txt")).size(), 100U);
}

// A surface of 40 x 40 points a metre apart, sloping and rippled, in every format that a run
// reads. Each file holds its points in the order of its format's rows.
void write_surface_in_every_format() {
  constexpr int kSide = 40;
  const auto height = [](int col, int row) {
    return 0.1 * col + 0.05 * row + 0.06 * ((7 * col + 3 * row) % 5);
  };
  const auto x = [](int col) { return 10.5 + col; };
  const auto y = [](int row) { return 20.5 + row; };

  std::vector<Triple> positions;
  std::string asc =
      format_text("ncols %d\nnrows %d\nxllcenter 10.5\nyllcenter 20.5\ncellsize 1\n", kSide, kSide);
  std::string points;
  Bytes ply;
  ply.text(
      format_text("ply\nformat binary_little_endian 1.0\nelement vertex %d\nproperty float x\n"
                  "property float y\nproperty float z\nend_header\n",
                  kSide * kSide));
  Bytes shp;
  for (int row = 0; row < kSide; ++row) {
    for (int col = 0; col < kSide; ++col) {
      positions.push_back({x(col), y(row), height(col, row)});
      points += format_text("%.2f %.2f %.2f\n", x(col), y(row), height(col, row));
      ply.put<float>(x(col), y(row), height(col, row));
      shp.put_big_endian<int32_t>(row * kSide + col + 1, 18).put<int32_t>(11);
      shp.put<double>(x(col), y(row), height(col, row), 0);
    }
  }
  // Rows from the north, as grids of heights are stored; the DTM by columns from the west.
  Bytes bil;
  for (int row = kSide - 1; row >= 0; --row) {
    for (int col = 0; col < kSide; ++col) {
      asc += format_text("%.2f%c", height(col, row), col + 1 < kSide ? ' ' : '\n');
      bil.put<float>(height(col, row));
    }
  }
  Bytes dtm;
  dtm.text("PLANS-PC BINARY .DTM", 21).zeros(61).put<float>(3.1F);
  dtm.put<double>(10, 20, 0, 0, 0, 1, 1).put<int32_t>(kSide, kSide);
  dtm.put<int16_t>(1, 1, 2, 2, 17, 2, 0).zeros(36);
  for (int col = 0; col < kSide; ++col) {
    for (int row = 0; row < kSide; ++row) dtm.put<float>(height(col, row));
  }

  write_las("p.las", positions);
  const Reading las = read_input("-i p.las");
  LASoutputOpener output;
  output.set_file_name("p.laz");
  std::unique_ptr<LASwriter> writer = output.open(las.header);
  ASSERT_TRUE(writer);
  for (LASpointRecord point : las.points) {
    point.scale_offset = &las.header;
    writer->write_point(point);
    writer->count_written_point(point);
  }
  ASSERT_TRUE(writer->close(true));
  write_file("p.asc", asc);
  write_file("p.bil", bil);
  write_file("p.hdr", format_text("ncols %d\nnrows %d\nnbands 1\nnbits 32\npixeltype float\n",
                                  kSide, kSide));
  write_file("p.blw", format_text("1\n0\n0\n-1\n10.5\n%.1f\n", y(kSide - 1)));
  write_file("p.dtm", dtm);
  write_file("p.ply", ply);
  Bytes shp_header;
  shp_header.put_big_endian<int32_t>(9994, 0, 0, 0, 0, 0, (100 + shp.size()) / 2);
  shp_header.put<int32_t>(1000, 11).put<double>(x(0), y(0), x(kSide - 1), y(kSide - 1), 0, 10, 0,
                                                0);
  write_file("p.shp", shp_header.append(shp));
  write_file("p.pts", format_text("%d\n", kSide * kSide) + points);
  write_file("p.ptx", format_text("%d\n%d\n", kSide, kSide) +
                          "0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n" +
                          points);
}

// An input that ends before the count of its own header says so, in whatever words its reader
// has, and the run ends failed, saying why, once it has measured the points before. (A BIN file
// cut short is refused when it is opened; a QFIT file has no count but its length.)
TEST(QuorvelFailure, SaysWhichInputEndedDamagedInEveryFormat) {
  ScratchDirectory scratch;
  write_surface_in_every_format();
  ASSERT_EQ(run("gzip -k p.pts").exit_code, 0);
  const struct {
    const char* format;
    const char* options;
    const char* reader_says;
  } kCases[] = {
      {"las", "", "ERROR: 'end-of-file' after "},
      {"laz", "", "ERROR: 'end-of-file during chunk with index 0' after "},
      {"asc", "", "WARNING: end-of-file after 26 of 40 rows"},
      {"bil", "", "WARNING: end-of-file after "},
      {"dtm", "", "WARNING: end-of-file after "},
      {"ply", "", "WARNING: end-of-file after "},
      {"shp", "", "WARNING: end-of-file after "},
      {"pts", "-ipts", "WARNING: end-of-file after "},
      {"ptx", "-iptx", "WARNING: end-of-file after "},
      {"pts.gz", "-ipts", "WARNING: end-of-file after "},
  };
  for (const auto& [format, options, reader_says] : kCases) {
    const std::string whole = std::string("p.") + format;
    const std::string cut = std::string("cut.") + format;
    if (std::string_view(format) == "pts.gz") {
      // The archive is whole; the text in it is cut.
      ASSERT_EQ(run("gzip -c cut.pts > cut.pts.gz").exit_code, 0);
    } else {
      Bytes bytes = read_file(whole);
      bytes.resize(bytes.size() * 2 / 3);
      write_file(cut, bytes);
    }
    if (std::string_view(format) == "bil") {
      std::filesystem::copy_file("p.hdr", "cut.hdr");
      std::filesystem::copy_file("p.blw", "cut.blw");
    }
    const RunResult result = run("Quorvel -i " + whole + " -i " + cut + " -o r.txt " + options);
    EXPECT_EQ(result.exit_code, 1) << format;
    EXPECT_THAT(result.err, HasSubstr(reader_says)) << format;
    EXPECT_THAT(
        result.err,
        testing::EndsWith("ERROR: second strip '" + cut +
                          "' ended with an error. only the points before it were measured.\n"))
        << format << "\n"
        << result.err;
    // The results of the points before.
    EXPECT_GT(lines_of(read_text("r.txt")).size(), 3U) << format;
  }
}

TEST(QuorvelFailure, ReportsOutputsThatCannotBeWritten) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  std::filesystem::create_symlink("/dev/full", "full.txt");
  std::filesystem::create_symlink("/dev/full", "full.las");
  for (int sample = 0; sample < 100; ++sample) {
    std::filesystem::create_symlink("/dev/full", format_text("full.%07d.txt", sample));
  }
  for (const char* output : {"-o full.txt", "-osamp full.las", "-o full.txt -max_number 5",
                             "-output_start 0 -output_number 100 -oneighbors full."}) {
    const RunResult result = run(std::string("Quorvel -i a.las -i b.las ") + output);
    EXPECT_EQ(result.exit_code, 1) << output;
    EXPECT_THAT(result.err, HasSubstr("ERROR: ")) << output;
    EXPECT_THAT(result.err, HasSubstr("full.")) << output;
  }
  const RunResult details =
      run("Quorvel -i a.las -i b.las -output_start 0 -output_number 100 > full.txt");
  EXPECT_EQ(details.exit_code, 1);
  EXPECT_THAT(details.err, HasSubstr("ERROR: cannot write to the standard output\n"));
  // An output that cannot be opened is only a warning.
  const RunResult result = run("Quorvel -i a.las -i b.las -o no/such/r.txt");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "WARNING: cannot open output file 'no/such/r.txt'.\n");
}

// Samples of a tile in metres cannot be QFIT records: the first that is refused says why, once, and
// the run fails.
TEST(QuorvelFailure, SamplesThatAreNoLongitudeAndLatitudeFailTheRunOnce) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "t.las").exit_code, 0);
  const RunResult result = run("Quorvel -i t.las -osamp s.qi");
  EXPECT_EQ(result.exit_code, 1);
  const std::vector<std::string> lines = lines_of(result.err);
  ASSERT_EQ(lines.size(), 2U) << result.err;
  EXPECT_THAT(lines[0], testing::MatchesRegex("ERROR: point at .* is no longitude and latitude "
                                              "for QFIT"));
  EXPECT_EQ(lines[1], "ERROR: cannot write sample points to 's.qi'");
}

// A raster is read twice, and the second opening of a named pipe would wait for a writer for ever.
TEST(QuorvelFailure, RefusesAPipeThatItWouldReadTwice) {
  ScratchDirectory scratch;
  write_file("g.asc", "ncols 2\nnrows 1\nxllcenter 10\nyllcenter 20\ncellsize 1\n5 6\n");
  write_file("g.txt", "1 2 3\n4 5 6\n");
  write_file("n.txt", "7 5 1\n");
  write_file("g.bin", Bytes()
                          .put<int32_t>(56, 20010712, 970401)
                          .text("CXYZ")
                          .put<int32_t>(1, 100)
                          .put<double>(0, 0, 0)
                          .put<int32_t>(0, 0, 0x0002, 100, 200, 300));
  write_file("g.qi", Bytes()
                         .put<int32_t>(40)
                         .zeros(36)
                         .put<int32_t>(-9000000, 80)
                         .zeros(32)
                         .put<int32_t>(1000, 47000000, 7000000, 500, 0, 0, 0, 0, 0, 0));
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  LASheader header;
  header.set_offsets({500'100, 4'000'000, 0});
  write_las("other.las", read_input("-i b.las").positions, header);
  struct Case {
    const char* file;
    const char* pipe;
    const char* options;  // Around the pipe's name.
  };
  // A raster is read twice; so are a buffered file whose header lacks the true box, a strip on
  // another grid than strip 1, and merged files, which are opened for their headers first. The
  // binary formats go back to their first record after sampling the others.
  for (const Case& c : {Case{"g.asc", "p.asc", "-i p.asc"}, Case{"g.bin", "p.bin", "-i p.bin"},
                        Case{"g.qi", "p.qi", "-i p.qi"},
                        Case{"g.txt", "p.txt", "-i p.txt -buffered 5 -neighbors n.txt"},
                        Case{"other.las", "p.las", "-i a.las -i p.las"},
                        Case{"a.las", "p.las", "-i p.las -i b.las -merged"}}) {
    SCOPED_TRACE(c.options);
    const RunResult result =
        run(format_text("rm -f %s && mkfifo %s && (timeout 60 cat %s > %s &) "
                        "&& timeout 60 Quorvel %s",
                        c.pipe, c.pipe, c.file, c.pipe, c.options));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, HasSubstr(format_text("ERROR: cannot read '%s' twice: it is not a "
                                                  "regular file\n",
                                                  c.pipe)));
    // A writer still waiting for a reader is let go; opening for reading and writing never waits.
    run(format_text(": <> %s", c.pipe));
  }
}

TEST(QuorvelFailure, AStrayPointChangesNothing) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las && " + kSurvey + "-stray c.las d.las").exit_code, 0);
  ASSERT_EQ(run("Quorvel -i a.las -i b.las -o plain.txt").exit_code, 0);
  ASSERT_EQ(run("Quorvel -i c.las -i d.las -o stray.txt").exit_code, 0);
  std::vector<std::string> plain = lines_of(read_text("plain.txt"));
  std::vector<std::string> stray = lines_of(read_text("stray.txt"));
  ASSERT_GT(plain.size(), 100U);
  plain.erase(plain.begin(), plain.begin() + 2);
  stray.erase(stray.begin(), stray.begin() + 2);
  EXPECT_EQ(plain, stray);
}

// Two strips, and a tile, of which one point lies where a cell number needs more than 32 bits.
TEST(QuorvelFailure, RefusesACellBeyondThirtyTwoBits) {
  ScratchDirectory scratch;
  LASheader header;
  header.set_scale_factors({1000, 1000, 0.01});
  std::vector<Triple> positions;
  for (int i = 0; i < 50; ++i) positions.push_back({i * 1000.0, 0, 1});
  positions.push_back({1.5e12, 0, 1});
  write_las("a.las", positions, header);
  const RunResult strips = run("Quorvel -i a.las -i a.las");
  EXPECT_EQ(strips.exit_code, 1);
  EXPECT_THAT(strips.err, HasSubstr("32-bit cell numbers"));
  const RunResult tile = run("Quorvel -i a.las");
  EXPECT_EQ(tile.exit_code, 1);
  EXPECT_EQ(tile.err,
            "ERROR: point at 1.5e+12 0 lies beyond the 32-bit cell numbers of the raster\n");
}

TEST(QuorvelFailure, ATileNeedsTwoToThirtyTwoFlightlines) {
  ScratchDirectory scratch;
  const std::string tiny = "simulate_survey -length 10 -width 10 -density 1 -overlap 0.9 ";
  ASSERT_EQ(run(tiny + "-strips 1 one.las && " + tiny + "-strips 32 many.las && " + tiny +
                "-strips 33 too_many.las")
                .exit_code,
            0);
  const RunResult one = run("Quorvel -i one.las");
  EXPECT_EQ(one.exit_code, 1);
  EXPECT_EQ(one.err, "ERROR: all points of 'one.las' have point source ID 1. no overlap.\n");
  const RunResult many = run("Quorvel -i many.las -step 2 -neighbors_min 3");
  EXPECT_THAT(many.err, testing::Not(HasSubstr("too many")));
  const RunResult too_many = run("Quorvel -i too_many.las");
  EXPECT_EQ(too_many.exit_code, 1);
  EXPECT_THAT(too_many.err,
              testing::StartsWith(
                  "ERROR: over 32 different point source IDs in tile. too many.\nusage:\n"));
}

// Keeping the points in memory as they pass is invisible, whenever its reader ends.
TEST(QuorvelFailure, StoringThePointsChangesNoResultAndNoError) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  ASSERT_EQ(run(kSurvey + "-strips 33 -length 100 -width 20 tile.las").exit_code, 0);
  LASheader header;
  header.set_offsets({500'100, 4'000'000, 0});
  write_las("other.las", read_input("-i b.las").positions, header);
  for (const char* command :
       {"Quorvel -i a.las -i b.las -o r.txt", "Quorvel -i a.las -i other.las -o r.txt",
        "Quorvel -i a.las -i missing.las -o r.txt", "Quorvel -i tile.las -o r.txt",
        "Brendox -i a.las b.las other.las -dry", "Brendox -i a.las other.las"}) {
    SCOPED_TRACE(command);
    const std::string result_name = contains(command, "Brendox") ? "check_0000_0001.txt" : "r.txt";
    // Each run leaves its result, if any, and takes away the one before.
    const auto run_for_result = [&](const std::string& line) {
      std::filesystem::remove(result_name);
      const RunResult result = run(line);
      return std::pair{result, std::filesystem::exists(result_name) ? read_text(result_name)
                                                                    : std::string("none")};
    };
    const auto [plain, plain_result] = run_for_result(command);
    const auto [stored, stored_result] = run_for_result(std::string(command) + " -stored");
    EXPECT_EQ(stored.exit_code, plain.exit_code) << stored.err;
    EXPECT_EQ(stored.err, plain.err);
    EXPECT_EQ(stored.out, plain.out);
    EXPECT_EQ(stored_result, plain_result);
  }
}

// The buffered reader would take each strip as the other's neighbour, also when every neighbour
// name matches nothing; a tile keeps its band.
TEST(QuorvelFailure, RefusesABufferAroundTwoStripsBeforeReadingThem) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las && " + kSurvey + "-strips 3 t.las").exit_code, 0);
  for (const char* options : {"-buffered 20", "-buffered 20 -neighbors none*.las"}) {
    SCOPED_TRACE(options);
    const RunResult result =
        run(std::string("Quorvel -i a.las -i b.las -o r.txt -pipe_on ") + options);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err,
                testing::EndsWith("ERROR: '-buffered' cannot be used with two strips: it would add "
                                  "the points of each strip to the other. use it in tile mode.\n"));
    EXPECT_THAT(result.err, testing::Not(HasSubstr("LASreaderBuffered")));
    // Not a point was read: none was piped on.
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists("r.txt"));
  }
  const RunResult tile = run("Quorvel -i t.las -buffered 20 -neighbors a.las -o t.txt");
  EXPECT_EQ(tile.exit_code, 0) << tile.err;
  EXPECT_THAT(tile.err, HasSubstr("LASreaderBuffered: adding "));
}

// Thinning renames the result file and reads it back, which a pipe or a device cannot take: the
// run is refused before it reads a point, and the name stays what it was.
TEST(QuorvelFailure, ThinsOnlyARegularFile) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las && mkfifo fifo").exit_code, 0);
  std::filesystem::create_symlink("/dev/null", "null.txt");
  // The standard output is a pipe here, which the exit code of `cat` follows.
  for (const auto& [output, after] :
       {std::pair{"fifo", ""}, std::pair{"null.txt", ""}, std::pair{"/dev/null", ""},
        std::pair{"/dev/stdout", " | cat"}}) {
    SCOPED_TRACE(output);
    // A pipe that is opened to be written waits for a reader, as long as the timeout at most.
    const RunResult result = run(format_text(
        "timeout 60 Quorvel -i a.las -i b.las -pipe_on -o %s -max_number 5%s", output, after));
    if (*after == '\0') {
      EXPECT_EQ(result.exit_code, 1);
    }
    EXPECT_EQ(result.err,
              format_text("ERROR: cannot thin '%s' with '-max_number': it is not a regular file\n",
                          output));
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{"a.las", "b.las", "fifo", "null.txt"}));
  EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
  // Without thinning a pipe takes the result as it is written; a name of nothing becomes a file.
  const RunResult piped =
      run("(timeout 60 cat fifo > piped.txt &) && timeout 60 Quorvel -i a.las -i b.las -o fifo");
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(run("Quorvel -i a.las -i b.las -o new.txt -max_number 5").exit_code, 0);
  EXPECT_EQ(lines_of(read_text("new.txt")).size(), 3U + 5U);
}

// Once the points can no longer be passed on, the strip seems to end: the run says so and stops,
// rather than measuring a part of it, and says nothing of counts or overlap.
TEST(QuorvelFailure, StopsWhenThePointsCannotBePassedOn) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las && " + kSurvey + "-strips 3 t.las").exit_code, 0);
  struct Case {
    const char* command;
    const char* why;  // The system's words for the failed write.
    const char* input;
  };
  for (const Case& c :
       {Case{"-i a.las -i b.las -o r.txt > /dev/full", "No space left on device",
             "first strip 'a.las'"},
        Case{"-i a.las -i b.las -o r.txt >&-", "Bad file descriptor", "first strip 'a.las'"},
        Case{"-i a.las -i b.las -o r.txt -stored > /dev/full", "No space left on device",
             "first strip 'a.las'"},
        Case{"-i t.las -o r.txt > /dev/full", "No space left on device", "tile 't.las'"}}) {
    SCOPED_TRACE(c.command);
    const RunResult result = run(std::string("Quorvel -pipe_on ") + c.command);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err,
              format_text("ERROR: cannot write to 'stdout' (%s)\n"
                          "ERROR: the points of %s cannot be passed on. the run stops.\n",
                          c.why, c.input));
    EXPECT_FALSE(std::filesystem::exists("r.txt"));
  }
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Every file that a run may write is compared with every input by what it is, through names and
// links alike, before anything is read or written: one that is an input refuses the run, which
// leaves every file as it was.
TEST(QuorvelFailure, RefusesAnOutputThatIsAnInput) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  std::filesystem::copy_file("a.las", "o.shx");
  std::filesystem::copy_file("a.las", "o.dbf");
  std::filesystem::copy_file("a.las", "U.SHX");
  std::filesystem::create_symlink("a.las", "link.txt");
  std::filesystem::create_hard_link("b.las", "hard.las");
  std::filesystem::create_symlink("b.las", "nb0000003.txt");
  std::filesystem::create_symlink("b.las", "nb0000006.txt");
  const std::vector<std::string> names = scratch.names();
  std::vector<Bytes> contents;
  for (const std::string& name : names) contents.push_back(read_file(name));

  const std::pair<const char*, const char*> cases[] = {
      {"-i a.las -i b.las -o a.las", "'a.las' is the same file as input 'a.las'"},
      {"-i a.las -i b.las -osamp b.las", "'b.las' is the same file as input 'b.las'"},
      {"-i a.las -o ./a.las", "'./a.las' is the same file as input 'a.las'"},
      {"-i a.las -i b.las -o link.txt", "'link.txt' is the same file as input 'a.las'"},
      {"-i link.txt -i b.las -o a.las", "'a.las' is the same file as input 'link.txt'"},
      {"-i a.las -i hard.las -osamp b.las", "'b.las' is the same file as input 'hard.las'"},
      {"-i a.las -i b.las -opoly a.las", "'a.las' is the same file as input 'a.las'"},
      {"-i o.shx -i b.las -opoly o.shp", "'o.shx' is the same file as input 'o.shx'"},
      {"-i o.dbf -i b.las -opoly o.shp", "'o.dbf' is the same file as input 'o.dbf'"},
      {"-i o.dbf -i b.las -opoly o.Shp", "'o.dbf' is the same file as input 'o.dbf'"},
      {"-i U.SHX -i b.las -opoly U.SHP", "'U.SHX' is the same file as input 'U.SHX'"},
      {"-i a.las -i b.las -output_start 2 -output_number 3 -oneighbors nb",
       "'nb0000003.txt' is the same file as input 'b.las'"},
      {"-i a.las -i b.las -output_start 6 -output_number 1 -oneighbors ./nb",
       "'./nb0000006.txt' is the same file as input 'b.las'"},
  };
  for (const auto& [arguments, refusal] : cases) {
    const RunResult result = run(std::string("Quorvel ") + arguments);
    EXPECT_EQ(result.exit_code, 1) << arguments;
    EXPECT_EQ(result.err, std::string("ERROR: output ") + refusal + "\n") << arguments;
    EXPECT_EQ(result.out, "") << arguments;
  }
  EXPECT_EQ(scratch.names(), names);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(read_file(names[i]), contents[i]) << names[i];
  }
  // The neighbour file of a sample whose details are not shown is never written: the run goes on.
  const RunResult others =
      run("Quorvel -i a.las -i b.las -output_start 4 -output_number 2 -oneighbors nb");
  EXPECT_EQ(others.exit_code, 0) << others.err;
  EXPECT_EQ(read_file("nb0000006.txt"), read_file("b.las"));
}

// An input that names no file stops the run after its warning, even where the others would still
// make a run of one mode or the other; nothing is measured or written.
TEST(QuorvelFailure, RefusesAnInputThatNamesNoFile) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "-strips 2 tile.las && " + kSurvey + "a.las b.las").exit_code, 0);
  write_file("list.txt", "a.las\ntypo.las\n");
  const std::pair<const char*, const char*> cases[] = {
      {"-i tile.las -i typo.las", "typo.las"},
      {"-i a.las -i b.las -i typo.las", "typo.las"},
      {"-i tile.las -i 'typo*.las'", "typo*.las"},
      {"-lof list.txt", "typo.las"},
  };
  for (const auto& [arguments, name] : cases) {
    const RunResult result = run(std::string("Quorvel -o x.txt ") + arguments);
    EXPECT_EQ(result.exit_code, 1) << arguments;
    EXPECT_EQ(result.err, format_text("WARNING: no file matches '%s'\n"
                                      "ERROR: input '%s' names no file\n",
                                      name, name))
        << arguments;
  }
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{"a.las", "b.las", "list.txt", "tile.las"}));
}

}  // namespace
}  // namespace quorvel
