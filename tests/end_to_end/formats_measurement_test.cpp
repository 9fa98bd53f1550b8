/*
 * Feeds the same points to Quorvel in different file formats and requires the outcome not to
 * depend on the format. One test compares measurement results of text and zipped text with those
 * of LAS. The others send points through -pipe_on into piped.las, read that file back, and compare
 * it with a direct reading of the input. Files go by relative names inside a scratch directory,
 * and the shell commands need zip, gzip, ogr2ogr and gdal_translate to be installed.
 */
#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

std::vector<std::string> result_lines(const std::string& name) {
  // Dropping the names makes runs on differently named inputs comparable. The clamp to the list's
  // size keeps a result of fewer than two lines from moving the iterator past the end; it gives an
  // empty list.
  std::vector<std::string> lines = lines_of(read_text(name));
  // The first two name the strips.
  return {lines.begin() + std::min<ptrdiff_t>(2, std::ssize(lines)), lines.end()};
}

// The points of a LAS file as lines of x, y, z, intensity, GPS time and returns.
void write_as_text(const std::string& las, const std::string& text) {
  // The column order has to match the xyzitrn that the tests pass to -iparse. Coordinates keep two
  // decimals, so the text equals the LAS points only while their scale is no finer than 0.01.
  const Reading reading = read_input("-i " + las);
  // A failed assertion returns from this helper alone; the calling test goes on without the text
  // file.
  ASSERT_TRUE(reading.opened) << reading.messages;
  std::string lines;
  for (size_t i = 0; i < reading.points.size(); ++i) {
    const Triple& position = reading.positions[i];
    const LASpointRecord& point = reading.points[i];
    lines +=
        format_text("%.2f %.2f %.2f %d %.6f %d %d\n", position[kX], position[kY], position[kZ],
                    point.intensity, point.gps_time, point.return_number, point.number_of_returns);
  }
  write_file(text, lines);
}

class FormatsMeasurement : public testing::Test {
 protected:
  // Google Test's ASSERT macros cannot be used in a constructor, so a failed survey is recorded
  // here and the test body still runs.
  FormatsMeasurement() {
    EXPECT_EQ(run("simulate_survey -length 300 -width 120 -format 1 a.las b.las").exit_code, 0);
  }

  // Members are constructed before the constructor's body runs, so the directory is in place when
  // the survey writes its strips.
  ScratchDirectory scratch_;
};

TEST_F(FormatsMeasurement, TextAndZippedStripsGiveTheResultLinesOfLas) {
  write_as_text("a.las", "a.txt");
  write_as_text("b.las", "b.txt");
  ASSERT_EQ(run("zip -q a.txt.zip a.txt && zip -q b.txt.zip b.txt").exit_code, 0);

  const RunResult las = run("Quorvel -i a.las -i b.las -o las.txt");
  ASSERT_EQ(las.exit_code, 0) << las.err;
  const std::vector<std::string> lines = result_lines("las.txt");
  // Guards against a comparison of two nearly empty results, which would pass without showing
  // anything.
  EXPECT_GT(lines.size(), 100U);
  // The text takes the offsets of the LAS file, so that both hold the same raw integers.
  const LASheader header = read_input("-i a.las").header;
  const std::string offsets = format_text(" -reoffset %.10g %.10g %.10g", header.x_offset,
                                          header.y_offset, header.z_offset);
  for (const char* inputs :
       {"-i a.txt -i b.txt", "-i a.txt.zip -i b.txt.zip", "-i a.txt -i b.txt -populate"}) {
    const RunResult text =
        run(std::string("Quorvel ") + inputs + " -iparse xyzitrn -o text.txt" + offsets);
    // Every pass writes to text.txt, so a failed run has to stop the test before the lines of an
    // earlier pass are compared in its place.
    ASSERT_EQ(text.exit_code, 0) << inputs << text.err;
    const std::vector<std::string> text_lines = result_lines("text.txt");
    EXPECT_EQ(text_lines.size(), lines.size()) << inputs;
    EXPECT_TRUE(text_lines == lines) << inputs;
  }
}

TEST_F(FormatsMeasurement, PipingOnWritesAValidLasStreamForEveryFormat) {
  write_as_text("a.las", "a.txt");
  run("Quorvel -i a.las -pipe_on >piped.las");
  const Reading las = read_input("-i a.las");
  const Reading piped = read_input("-i piped.las");
  ASSERT_TRUE(piped.opened) << piped.messages;
  EXPECT_FALSE(piped.failed);
  EXPECT_EQ(piped.positions, las.positions);

  // Formats whose count is known before the points are read.
  for (const char* input : {"a.txt -iparse xyzitrn -populate", "a.txt.gz -iparse xyz -populate"}) {
    if (contains(input, ".gz")) {
      ASSERT_EQ(run("gzip -k a.txt").exit_code, 0);
    }
    const RunResult result = run(std::string("Quorvel -i ") + input + " -pipe_on >piped.las");
    EXPECT_FALSE(contains(result.err, "ERROR: cannot open")) << result.err;
    const Reading from_pipe = read_input("-i piped.las");
    ASSERT_TRUE(from_pipe.opened) << input << from_pipe.messages;
    EXPECT_FALSE(from_pipe.failed) << input << from_pipe.messages;
    // The loop below indexes both lists by the LAS count, so the sizes must agree first. It
    // compares positions only, at indexes 0, 997, 1994 and so on, because the gzip pass parses
    // just x, y and z.
    ASSERT_EQ(from_pipe.positions.size(), las.positions.size()) << input;
    for (size_t i = 0; i < las.positions.size(); i += 997) {
      EXPECT_EQ(from_pipe.positions[i], las.positions[i]) << input << i;
    }
  }
}

// Builds one tiny file per format, most of them by hand or with the GDAL tools, then compares each
// input read directly with the same input after piping.
TEST(PipingOn, EverySmallInputArrivesWhole) {
  const ScratchDirectory scratch;
  write_file("p.csv", "x,y,z\n1000.5,2000.25,10.5\n1001,2001,11\n");
  ASSERT_EQ(run("ogr2ogr -f 'ESRI Shapefile' p.shp p.csv -oo X_POSSIBLE_NAMES=x "
                "-oo Y_POSSIBLE_NAMES=y -oo Z_POSSIBLE_NAMES=z")
                .exit_code,
            0);
  // One grid with a NODATA cell serves as the source of both the ASCII and the binary raster.
  write_file("src.asc",
             "ncols 3\nnrows 2\nxllcorner 1000\nyllcorner 2000\ncellsize 10\n"
             "NODATA_value -9999\n1.5 -9999 3\n4 5 6.25\n");
  ASSERT_EQ(run("gdal_translate -q -of AAIGrid src.asc p.asc && "
                "gdal_translate -q -of EHdr -ot Float32 src.asc p.bil")
                .exit_code,
            0);
  write_file("p.ply",
             "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\n"
             "property float z\nproperty float nx\nend_header\n1 2 3 0.5\n4 5 6 -1\n");
  Bytes dtm;
  // The fields before the grid values add up to 200 bytes: 21 + 61 + 4 + 56 + 8 + 14 + 36.
  // Changing the size of one shifts the four 16-bit values at the end, of which one is -9999.
  dtm.text("PLANS-PC BINARY .DTM", 21).zeros(61).put<float>(3.1F);
  dtm.put<double>(995, 1995, 0, 0, 0, 10, 10).put<int32_t>(2, 2);
  dtm.put<int16_t>(1, 1, 0, 2, 17, 2, 0).zeros(36).put<int16_t>(1, 2, -9999, 4);
  write_file("p.dtm", dtm);
  write_file("p.txt", "1 2 3 4\n5 6 7 8\n");
  // gzip replaces the file it compresses, so it works on a copy; p.shp itself is still read as the
  // first input.
  ASSERT_EQ(run("zip -q p.txt.zip p.txt && cp p.shp p.shp.tmp && gzip p.shp.tmp && "
                "mv p.shp.tmp.gz p.shp.gz")
                .exit_code,
            0);
  for (const char* input : {"p.shp", "p.shp.gz", "p.asc", "p.bil", "p.ply -populate", "p.dtm",
                            "p.txt.zip -iparse xyzi -populate"}) {
    Reading direct = read_input(std::string("-i ") + input);
    // Readers of text keep the coordinates as parsed, which LAS does not hold.
    for (LASpointRecord& point : direct.points) point.coordinates = {};
    ASSERT_TRUE(direct.opened) << input << direct.messages;
    run(std::string("Quorvel -i ") + input + " -pipe_on >piped.las");
    const Reading piped = read_input("-i piped.las");
    ASSERT_TRUE(piped.opened) << input << piped.messages;
    EXPECT_FALSE(piped.failed) << input << piped.messages;
    EXPECT_EQ(piped.positions, direct.positions) << input;
    // The records also carry fields besides the position, such as the intensities 4 and 8 from the
    // fourth column of p.txt.
    EXPECT_TRUE(piped.points == direct.points) << input;
  }
}

}  // namespace
}  // namespace quorvel
