/*
 * Checks how ASCII grids, BIL rasters and DTM terrain models are read as points, with cells of no
 * data left out. A test writes or converts its input in a scratch directory, hands command-line
 * options to read_input and compares the Reading it gets back: positions, header, messages and the
 * opened and failed flags. Input that cannot be understood is refused with an error, while a file
 * that ends early still delivers the points before its end and sets failed. GDAL's tools make some
 * inputs; others are laid out byte by byte by three_bands and dtm_file, whose offsets and default
 * sizes the expected values depend on.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>

#include "formats/asc.h"
#include "formats/bil.h"
#include "formats/dtm.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// A grid of 3 by 2 cells of 10 from (100, 200), with one cell of no data.
constexpr char kGrid[] =
    "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\nNODATA_value -9999\n"
    "1.5 -9999 3\n4 5 6.25\n";
// Cell centres, row by row from the top: the upper row lies at 200 + 1.5 * 10 = 215 and the first
// column at 100 + 0.5 * 10 = 105. The cell at (115, 215) holds -9999 and so has no entry, which
// leaves five points of six cells.
const std::vector<Triple> kGridPoints{
    {105, 215, 1.5}, {125, 215, 3}, {105, 205, 4}, {115, 205, 5}, {125, 205, 6.25}};

// GoogleTest builds a new fixture for each test, so the file names that several tests share, such
// as dem.bil and b.hdr, do not meet.
class Raster : public testing::Test {
 protected:
  // Members are constructed before this body runs, so the scratch directory exists by the time
  // src.asc is written.
  Raster() { write_file("src.asc", kGrid); }

  // Converts src.asc with GDAL. A failed ASSERT_EQ returns from this helper and not from the
  // calling test, which is marked as failed but runs on; expect follow-on failures there when
  // gdal_translate cannot be run.
  void translate(const std::string& options, const std::string& output) {
    ASSERT_EQ(run("gdal_translate -q " + options + " src.asc " + output).exit_code, 0);
  }

  ScratchDirectory directory_;
};

// GDAL writes its own form of the header, so this reads a grid that was not worded by hand. The
// header must describe the five points of value alone: a -9999 that slipped through would show in
// the count and in min_z.
TEST_F(Raster, AsciiGridFromGdal) {
  translate("-of AAIGrid", "out.asc");
  const Reading reading = read_input("-i out.asc");
  EXPECT_EQ(reading.positions, kGridPoints) << reading.messages;
  EXPECT_EQ(reading.header.number_of_point_records, 5U);
  EXPECT_EQ(reading.header.min_z, 1.5);
  EXPECT_EQ(reading.header.max_z, 6.25);
  EXPECT_EQ(reading.header.min_x, 105);
  EXPECT_EQ(reading.header.max_y, 215);
  EXPECT_FALSE(reading.failed);
}

// A factor of 0 in -rescale leaves that axis to the automatic choice, here y with 1e-7, while x
// and z take the factors given. The positions must come out unchanged, since 0.5 and 0.25 divide
// the coordinates and heights of the grid exactly.
TEST_F(Raster, RescalingTakesThePlaceOfTheAutomaticChoice) {
  translate("-of AAIGrid", "out.asc");
  const Reading reading = read_input("-i out.asc -rescale 0.5 0 0.25 -reoffset 100 200 0");
  EXPECT_EQ(reading.positions, kGridPoints) << reading.messages;
  EXPECT_EQ(reading.header.scale_factors(), (Triple{0.5, 1e-7, 0.25}));  // Within 360 of 0.
  EXPECT_EQ(reading.header.offsets(), (Triple{100, 200, 0}));
  // The stored integer is (105 - 100) / 0.5 = 10, which shows that the new scale and offset
  // reached the point itself and not just the header.
  EXPECT_EQ(reading.points[0].X, 10);
}

TEST_F(Raster, AsciiGridVariants) {
  // The text is the whole grid file; the options follow the input on the command line.
  struct Case {
    const char* text;
    const char* options;
    std::vector<Triple> points;
  };
  // In the first case the corner wins over the centre: 0 + 2 / 2 = 1, where the centre entries
  // would give 50. The second reads decimal commas and drops the nan, yet still counts its column,
  // so 3.25 lies at x = 2. In the third, 5 is delivered as a height although NoData_Value names
  // it, and 6 yields no point. The fourth has no value at all and still opens without failing. The
  // last has more columns than the header has entries before the cells.
  const Case cases[] = {
      {"ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\nxllcenter 50\nyllcenter 50\ncellsize 2\n7\n",
       "",
       {{1, 1, 7}}},
      {"ncols 3\nnrows 1\nxllcenter 0\nyllcenter 0\ncellsize 1\n12,5 nan 3,25\n",
       "-comma_not_point",
       {{0, 0, 12.5}, {2, 0, 3.25}}},
      {"ncols 1\nnrows 2\nxllcenter 0\nyllcenter 0\ncellsize 1\nNoData_Value 5\n5 6\n5\n7\n",
       "",
       {{0, 1, 5}, {0, 0, 7}}},
      {"ncols 2\nnrows 2\nxllcenter 0\nyllcenter 0\ncellsize 1\nNODATA_value -1\n-1 -1\n-1 -1\n",
       "",
       {}},
      {"ncols 6\nnrows 1\nxllcenter 0\nyllcenter 0\ncellsize 1\n1 2 3 4 5 6\n",
       "",
       {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 0, 5}, {5, 0, 6}}},
  };
  for (const Case& c : cases) {
    write_file("g.asc", c.text);
    const Reading reading = read_input(std::string("-i g.asc ") + c.options);
    EXPECT_TRUE(reading.opened) << c.text << reading.messages;
    EXPECT_EQ(reading.positions, c.points) << c.text << reading.messages;
    EXPECT_FALSE(reading.failed) << c.text;
  }
}

// No data in every cell is worth a warning but is no error.
TEST_F(Raster, AsciiGridOfNoDataOnlyWarns) {
  write_file("g.asc",
             "ncols 1\nnrows 1\nxllcenter 0\nyllcenter 0\ncellsize 1\nNODATA_value 3\n3\n");
  const Reading reading = read_input("-i g.asc");
  EXPECT_THAT(reading.messages, HasSubstr("WARNING: ASC raster contains only no data values\n"));
  // With no point to set it, the height range must be 0 and not whatever a search for the extremes
  // starts from.
  EXPECT_EQ(reading.header.max_z, 0);
}

// The header promises 2 * 4 = 8 values and 4 are there. The two whole rows are delivered, and the
// warning counts the break from the start of the third row, hence 0 of 2 cols.
TEST_F(Raster, AsciiGridThatEndsEarlyIsDamaged) {
  write_file("g.asc", "ncols 2\nnrows 4\nxllcenter 0\nyllcenter 0\ncellsize 1\n1 2\n3 4\n");
  const Reading reading = read_input("-i g.asc");
  EXPECT_EQ(reading.positions.size(), 4U);
  EXPECT_TRUE(reading.failed);
  EXPECT_THAT(reading.messages,
              HasSubstr("WARNING: end-of-file after 2 of 4 rows and 0 of 2 cols. read 4 points\n"));
}

// One entry alone makes no header: without rows, origin and cell size the numbers that follow
// cannot be placed.
TEST_F(Raster, AsciiGridWithoutHeaderIsRefused) {
  write_file("g.asc", "ncols 2\n1 2\n");
  EXPECT_THAT(read_input("-i g.asc").messages, HasSubstr("ERROR: was not able to find header\n"));
}

TEST_F(Raster, AsciiGridInAnArchive) {
  translate("-of AAIGrid", "out.asc");
  // By default gzip replaces out.asc with out.asc.gz, so the reading below cannot fall back on the
  // plain file.
  ASSERT_EQ(run("gzip out.asc").exit_code, 0);
  const Reading reading = read_input("-i out.asc.gz");
  EXPECT_EQ(reading.positions, kGridPoints) << reading.messages;
  EXPECT_FALSE(reading.failed);
}

// The type of the cells comes from the header that GDAL writes beside the raster, so the same grid
// is read once as 16-bit integers and once as floats. Both must leave out the cell of -9999.
TEST_F(Raster, BilFromGdal) {
  translate("-of EHdr -ot Int16", "i.bil");
  translate("-of EHdr -ot Float32", "f.bil");
  for (const char* name : {"i.bil", "f.bil"}) {
    const Reading reading = read_input(std::string("-i ") + name);
    std::vector<Triple> expected = kGridPoints;
    // The text "i." occurs in "i.bil" but not in "f.bil", where the i is followed by an l. As
    // integers the last height 6.25 becomes 6 and the first, 1.5, becomes 2.
    if (contains(name, "i.")) expected.back()[kZ] = 6;  // Rounded to an integer.
    if (contains(name, "i.")) expected.front()[kZ] = 2;
    EXPECT_EQ(reading.positions, expected) << name << reading.messages;
    EXPECT_FALSE(reading.failed);
  }
}

TEST_F(Raster, BigEndianBilIsReadRightly) {
  translate("-of EHdr -ot Float32", "f.bil");
  Bytes cells = read_file("f.bil");
  // Swaps the bytes of each 4-byte float in place. The step of 4 meets the end exactly because the
  // file holds 6 * 4 = 24 bytes; any other remainder would carry the iterator past the end.
  for (auto cell = cells.begin(); cell != cells.end(); cell += 4) std::reverse(cell, cell + 4);
  write_file("f.bil", cells);
  std::string hdr = read_text("f.hdr");
  // The 16 characters are the 9 of BYTEORDER, 6 blanks and the letter. This relies on GDAL's
  // spacing: if the text were not found, find would give npos and replace would throw
  // std::out_of_range.
  hdr.replace(hdr.find("BYTEORDER      I"), 16, "BYTEORDER      M");
  write_file("f.hdr", hdr);
  EXPECT_EQ(read_input("-i f.bil").positions, kGridPoints);
}

// Naming band 1 twice makes a file of two bands from a source of one. Several bands are read when
// their cells are bytes, as the three-band tests show, but not at 16 bits.
TEST_F(Raster, BilOfSeveralWideBandsIsRefused) {
  translate("-of EHdr -ot Int16 -b 1 -b 1", "two.bil");
  EXPECT_THAT(read_input("-i two.bil").messages,
              HasSubstr("ERROR: BIL cells of 2 bands of 16 bits are not supported\n"));
  // A cell that the whole file could not hold.
  write_file("wide.hdr", "ncols 1\nnrows 1\nnbands 2000000000\nnbits 8\n");
  // One cell of 2000000000 bands of 8 bits would take as many bytes, against the 3 that are here.
  // The count has to be held against the file's size before it is used for reading.
  write_file("wide.bil", "abc");
  EXPECT_THAT(
      read_input("-i wide.bil").messages,
      HasSubstr("ERROR: BIL cells of 2000000000 bands do not fit the 3 bytes of 'wide.bil'\n"));
}

// Without a layout the three bands are taken pixel by pixel, so every third byte belongs to band
// 1: 1, 2, 3, 4, 5 and 6. The 99s and zeros are the other bands and must not turn up as heights.
// The header's extension is in capitals here.
TEST_F(Raster, BilOfBytesWithoutPlacement) {
  write_file("dem.HDR", "ncols 2\nnrows 3\nnbands 3\nnbits 8\n");
  write_file("dem.bil",
             Bytes().put<uint8_t>(1, 99, 99, 2, 99, 99, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0));
  const Reading reading = read_input("-i dem.bil");
  EXPECT_EQ(reading.positions, (std::vector<Triple>{{0.5, 2.5, 1},
                                                    {1.5, 2.5, 2},
                                                    {0.5, 1.5, 3},
                                                    {1.5, 1.5, 4},
                                                    {0.5, 0.5, 5},
                                                    {1.5, 0.5, 6}}))
      << reading.messages;
  EXPECT_THAT(reading.messages, HasSubstr("WARNING: xdim was not set. setting to 1\n"));
  // Without placement the lower left corner of the raster goes to (0, 0) with cells of 1, so the
  // centre of the top row of three lies at 3 - 0.5 = 2.5.
  EXPECT_THAT(reading.messages, HasSubstr("WARNING: ulycenter was not set. setting to 2.5\n"));
}

// The world file gives the cell width on its first line, the negative step from row to row on its
// fourth, and the centre of the upper left cell on the last two. The second row therefore lies at
// 2000.5 - 2 = 1998.5. Signed cells matter too: read as unsigned, -3 would be 65533.
TEST_F(Raster, BilWorldFilePlacesTheCells) {
  write_file("dem.hdr", "ncols 1\nnrows 2\nnbands 1\nnbits 16\npixeltype signedint\n");
  write_file("dem.blw", "0.25\n0\n0\n-2.0\n1000.5\n2000.5\n");
  write_file("dem.bil", Bytes().put<int16_t>(-3, 7));
  const Reading reading = read_input("-i dem.bil");
  EXPECT_EQ(reading.positions, (std::vector<Triple>{{1000.5, 2000.5, -3}, {1000.5, 1998.5, 7}}))
      << reading.messages;
  // The scale factor differs by axis: cells 0.25 wide get the finer 0.001, cells 2 high get 0.01.
  EXPECT_EQ(reading.header.x_scale_factor, 0.001);
  EXPECT_EQ(reading.header.y_scale_factor, 0.01);
}

// Three bands of 3 by 2 cells of bytes, each cell of band b in row r and column c of value
// 10 * b + 3 * r + c, laid out as a layout says, with bytes of 0xEE wherever the layout leaves
// room: before the cells, after each row of a band, after each row and after each band.
struct BandLayout {
  std::string layout;
  // The defaults are cells without padding: 3 columns make a band's row, and 3 bands of them a
  // whole row of 9 bytes. three_bands uses band_row for bil, total_row for bil and bip, and
  // band_gap for bsq; a size set for another layout changes nothing in the bytes.
  size_t skip = 0, band_row = 3, total_row = 9, band_gap = 0;
};

// Values run from 10 in band 1 to 35 in band 3, so they fit a byte, no value occurs twice, and
// none equals the padding of 0xEE, which is 238. A height in a failed comparison thus tells which
// band, row and column was read instead.
Bytes three_bands(const BandLayout& laid) {
  const auto value = [](int band, int row, int column) { return 10 * band + 3 * row + column; };
  static constexpr uint8_t kPad = 0xEE;
  Bytes file(laid.skip, kPad);
  // Grows the file to `length` bytes counted from `start`. As resize also shortens, a length below
  // what has been written since `start` would cut cells off, so band_row must be at least 3 and
  // total_row at least the bytes of the row.
  const auto pad_to = [&file](size_t start, size_t length) { file.resize(start + length, kPad); };
  if (laid.layout == "bsq") {
    for (int band = 1; band <= 3; ++band) {
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) file.put<uint8_t>(value(band, row, column));
      }
      // The gap lies between bands, so none follows the third and the file ends with its last
      // cell.
      if (band < 3) pad_to(file.size(), laid.band_gap);
    }
    return file;
  }
  for (int row = 0; row < 2; ++row) {
    const size_t row_start = file.size();
    if (laid.layout == "bil") {
      for (int band = 1; band <= 3; ++band) {
        const size_t band_start = file.size();
        for (int column = 0; column < 3; ++column) file.put<uint8_t>(value(band, row, column));
        // Each band's row is padded first and the whole row afterwards, so total_row has to count
        // the padding of the band rows: with 4 bytes to a band it is 3 * 4 = 12.
        pad_to(band_start, laid.band_row);
      }
    } else {
      for (int column = 0; column < 3; ++column) {
        for (int band = 1; band <= 3; ++band) file.put<uint8_t>(value(band, row, column));
      }
    }
    pad_to(row_start, laid.total_row);
  }
  return file;
}

// Band 1 alone, placed by three_band_header: the upper left cell is centred at (100, 201) and rows
// go down by 1. The value 13, for example, is 10 * 1 + 3 * 1 + 0, the first column of the second
// row at y = 200.
const std::vector<Triple> kBandOne{{100, 201, 10}, {101, 201, 11}, {102, 201, 12},
                                   {100, 200, 13}, {101, 200, 14}, {102, 200, 15}};

// An empty layout leaves the entry out altogether, which is not the same as naming one; `more`
// follows as whole lines, each with its own line break.
std::string three_band_header(const std::string& layout, const std::string& more) {
  return "ncols 3\nnrows 2\nnbands 3\nnbits 8\nulxmap 100\nulymap 201\nxdim 1\nydim 1\n" +
         (layout.empty() ? "" : "layout " + layout + "\n") + more;
}

// Band 1 is read where the layout puts it, past the bytes that the header says come before the
// cells, after the rows and between the bands; nothing is left over to be warned of.
TEST_F(Raster, BilBandOneLiesWhereTheLayoutPutsIt) {
  struct Case {
    BandLayout laid;
    // Must describe the same skips and paddings that `laid` puts into the bytes, or the test
    // compares two different files.
    std::string header;  // After the layout.
  };
  // Cases that leave an entry out check the size derived for it: with SKIPBYTES 5 and BANDROWBYTES
  // 4 a whole row must come to 12 bytes unasked. The case of 5 and 17 pads twice, 3 * 5 = 15 and
  // then 2 more. For bsq a whole row is the row of one band, so totalrowbytes is 3 there and not
  // 9.
  const Case cases[] = {
      {{"bil"}, ""},
      {{"bip"}, ""},
      {{"bsq"}, ""},
      {{"bil"}, "bandrowbytes 3\ntotalrowbytes 9\n"},
      {{"bil", 64}, "skipbytes 64\n"},
      {{"bil", 5, 4, 12}, "SKIPBYTES 5\nBANDROWBYTES 4\n"},
      {{"bil", 0, 3, 11}, "totalrowbytes 11\n"},
      {{"bil", 2, 5, 17}, "bandrowbytes 5\ntotalrowbytes 17\nskipbytes 2\n"},
      {{"bip", 0, 3, 10}, "totalrowbytes 10\nbandrowbytes 3\n"},
      {{"bip", 7, 3, 9}, "skipbytes 7\n"},
      {{"bsq", 16, 3, 9, 5}, "skipbytes 16\nbandgapbytes 5\ntotalrowbytes 3\n"},
      {{"BSQ", 0, 3, 9, 0}, ""},
  };
  for (const Case& c : cases) {
    BandLayout laid = c.laid;
    // three_bands compares with names in small letters, while the header keeps the case of the
    // table, so that "BSQ" tests the reader and not the helper.
    std::ranges::transform(laid.layout, laid.layout.begin(), ::tolower);
    write_file("b.hdr", three_band_header(c.laid.layout, c.header));
    write_file("b.bil", three_bands(laid));
    const Reading reading = read_input("-i b.bil");
    const std::string name = c.laid.layout + " " + c.header;
    EXPECT_EQ(reading.positions, kBandOne) << name << reading.messages;
    EXPECT_FALSE(reading.failed) << name;
    // The padding and the other two bands after the last cell of band 1 belong to the layout and
    // must not count as values beyond it.
    EXPECT_FALSE(contains(reading.messages, "values follow")) << name << reading.messages;
    EXPECT_FALSE(contains(reading.messages, "not recognized")) << name << reading.messages;
  }
}

// With one band every layout lays the cells out alike, an unknown one too, as before; the bytes
// before the cells and after each row are passed over.
TEST_F(Raster, BilOfOneBandIsReadAlikeInEveryLayout) {
  // Six bytes to skip, then two rows of 5 bytes: a cell of 2 and 3 of padding, as skipbytes and
  // totalrowbytes say. The zero cell at the end lies past both rows and causes the warning
  // expected below.
  Bytes cells(6, 0xEE);
  cells.put<int16_t>(-3).zeros(3).put<int16_t>(7).zeros(3);
  cells.put<int16_t>(0);  // A value beyond the cells.
  write_file("one.bil", cells);
  for (const char* layout : {"bil", "bip", "bsq", "xyz"}) {
    write_file("one.hdr", std::string("ncols 1\nnrows 2\nnbands 1\nnbits 16\npixeltype signedint\n"
                                      "skipbytes 6\ntotalrowbytes 5\nlayout ") +
                              layout + "\nulxmap 0\nulymap 1\nxdim 1\nydim 1\n");
    const Reading reading = read_input("-i one.bil");
    EXPECT_EQ(reading.positions, (std::vector<Triple>{{0, 1, -3}, {0, 0, 7}}))
        << layout << reading.messages;
    EXPECT_THAT(reading.messages,
                HasSubstr("WARNING: values follow after 2 rows and 1 cols. ignoring them\n"));
    // The unknown name is reported even though it does no harm with one band; with three bands the
    // same name is an error, as the next test shows. The known layouts must not cause this
    // warning.
    EXPECT_EQ(contains(reading.messages, "WARNING: layout 'xyz' not recognized"),
              std::string(layout) == "xyz");
  }
}

// What the header says of the bytes that the cells cannot be read as: the file is refused.
TEST_F(Raster, BilLayoutThatCannotBeHonouredIsRefused) {
  struct Case {
    std::string layout, header, error;
  };
  // The part that the messages about row sizes have in common; each case puts the entry and its
  // value before it and the layout after it.
  const std::string of_layout = " cannot be honoured for rows of 3 cols of 8 bits in 3 bands of ";
  // A row must hold its cells: 3 bytes for a band, 9 for three bands, and 3 * 4 = 12 once
  // bandrowbytes is 4, so 11 is too few. Sizes larger than the cells are refused as well where the
  // layout has no such row, as bandrowbytes 9 for bip. The long number is 2 to the 62nd: three
  // band rows or two whole rows of that size exceed a signed 64-bit count. The last three are no
  // counts: negative, followed by a letter, or empty.
  const Case cases[] = {
      {"xyz", "", "ERROR: BIL layout 'xyz' of 3 bands is not supported\n"},
      {"bil", "bandrowbytes 2\n", "ERROR: BIL bandrowbytes 2" + of_layout + "layout bil\n"},
      {"bil", "totalrowbytes 8\n", "ERROR: BIL totalrowbytes 8" + of_layout + "layout bil\n"},
      {"bil", "bandrowbytes 4\ntotalrowbytes 11\n",
       "ERROR: BIL totalrowbytes 11" + of_layout + "layout bil\n"},
      {"bip", "totalrowbytes 8\n", "ERROR: BIL totalrowbytes 8" + of_layout + "layout bip\n"},
      {"", "totalrowbytes 8\n", "ERROR: BIL totalrowbytes 8" + of_layout + "layout none\n"},
      {"bip", "bandrowbytes 9\n", "ERROR: BIL bandrowbytes 9" + of_layout + "layout bip\n"},
      {"bsq", "totalrowbytes 9\n", "ERROR: BIL totalrowbytes 9" + of_layout + "layout bsq\n"},
      {"bsq", "bandrowbytes 4\n", "ERROR: BIL bandrowbytes 4" + of_layout + "layout bsq\n"},
      {"bil", "bandrowbytes 4611686018427387904\n",
       "ERROR: BIL bandrowbytes 4611686018427387904" + of_layout + "layout bil\n"},
      {"bil", "totalrowbytes 4611686018427387904\n",
       "ERROR: BIL cells of 'b.bil' lie beyond any file\n"},
      {"bil", "skipbytes -1\n", "ERROR: skipbytes '-1' is no count of bytes\n"},
      {"bil", "skipbytes 64b\n", "ERROR: skipbytes '64b' is no count of bytes\n"},
      {"bil", "totalrowbytes\n", "ERROR: totalrowbytes '' is no count of bytes\n"},
  };
  // One file serves all cases because the header alone is at fault, so each refusal has to come
  // from what the header says.
  write_file("b.bil", three_bands({"bil"}));
  for (const Case& c : cases) {
    write_file("b.hdr", three_band_header(c.layout, c.header));
    const Reading reading = read_input("-i b.bil");
    EXPECT_FALSE(reading.opened) << c.header;
    EXPECT_THAT(reading.messages, HasSubstr(c.error)) << c.header;
  }
}

// Cells of several bands without a layout are read by pixel, as they always were, rows of
// `totalrowbytes` too.
TEST_F(Raster, BilOfSeveralBandsWithoutLayoutIsReadByPixel) {
  // The header gives no layout while the bytes are laid out as bip with one byte of padding to a
  // row, 9 + 1 = 10. Were the padding not passed over, the second row would start one byte early.
  write_file("b.hdr", three_band_header("", "totalrowbytes 10\n"));
  write_file("b.bil", three_bands({"bip", 0, 3, 10}));
  const Reading reading = read_input("-i b.bil");
  EXPECT_EQ(reading.positions, kBandOne) << reading.messages;
}

// The header and the world file are found by a name that differs from the raster's in the case of
// its extension, here in a directory other than the current one.
TEST_F(Raster, BilSideFilesInAnyCase) {
  std::filesystem::create_directory("in");
  write_file("in/dem.Hdr", "ncols 1\nnrows 2\nnbands 1\nnbits 16\npixeltype signedint\n");
  write_file("in/dem.bLw", "0.25\n0\n0\n-2.0\n1000.5\n2000.5\n");
  write_file("in/dem.bil", Bytes().put<int16_t>(-3, 7));
  const Reading reading = read_input("-i in/dem.bil");
  EXPECT_EQ(reading.positions, (std::vector<Triple>{{1000.5, 2000.5, -3}, {1000.5, 1998.5, 7}}))
      << reading.messages;
  // Silence matters: a header that was not found, or a spacing that was not set, would be reported
  // here even if the positions happened to agree.
  EXPECT_EQ(reading.messages, "");
}

// A world file of fewer than six lines, or one without a number where a number is used, places
// nothing: the header's cells stand.
TEST_F(Raster, BilCorruptWorldFileIsNotUsed) {
  write_file("dem.hdr",
             "ncols 1\nnrows 2\nnbands 1\nnbits 16\npixeltype signedint\nulxmap 1000\nulymap 2001\n"
             "xdim 1\nydim 1\n");
  write_file("dem.bil", Bytes().put<int16_t>(-3, 7));
  // In turn: three lines, five lines, a word where the x of the first cell belongs, and an empty
  // file. The numbers that can be read differ from the header's, so a world file applied in part
  // would move the cells.
  for (const char* world :
       {"0.25\n0\n0\n", "0.25\n0\n0\n-3\n500\n", "0.25\n0\n0\n-3\nfar\n900\n", ""}) {
    write_file("dem.blw", world);
    const Reading reading = read_input("-i dem.bil");
    EXPECT_EQ(reading.positions, (std::vector<Triple>{{1000, 2001, -3}, {1000, 2000, 7}}))
        << world << reading.messages;
    EXPECT_THAT(reading.messages, HasSubstr("WARNING: corrupt world file\n"
                                            "WARNING: reading the *.blw file for 'dem.bil'\n"));
    // The header's spacing of 1 gives 0.01. The 0.25 on the first line of these files would give
    // 0.001, as in BilWorldFilePlacesTheCells, so this catches a width kept from a file that was
    // then rejected.
    EXPECT_EQ(reading.header.x_scale_factor, 0.01) << world;
  }
}

// Nothing is assumed for nbits: the message lists what was found, with 0 for the entry that is not
// there.
TEST_F(Raster, BilWithoutAllEntriesIsRefused) {
  write_file("dem.hdr", "ncols 1\nnrows 2\nnbands 1\n");
  write_file("dem.bil", "");
  EXPECT_THAT(read_input("-i dem.bil").messages,
              HasSubstr("WARNING: not able to find all entries in HDR file\n"
                        "       ncols  = 1\n       nrows  = 2\n       nbands = 1\n"
                        "       nbits  = 0\n"));
}

// A terrain model of 2 profiles of 3 nodes each from (1000, 2000), spaced 10 apart.
Bytes dtm_file(int16_t data_type, const std::vector<double>& values) {
  // The header takes 200 bytes, and the tests overwrite fields in it by offset: the spacings at
  // 126 and 134 and the number of profiles at 142. Adding or resizing a field before these moves
  // them, so those offsets must change along with it.
  Bytes file;
  file.text("PLANS-PC BINARY .DTM", 21).zeros(61).put<float>(3.1F);
  // The origin is half a spacing below the first node: 995 + 10 / 2 = 1000 and 1995 + 10 / 2 =
  // 2000. The last two doubles are the spacings in x and y, and the two integers are the 2
  // profiles and the 3 nodes of each.
  file.put<double>(995, 1995, 0, 0, 0, 10, 10).put<int32_t>(2, 3);
  file.put<int16_t>(1, 1, data_type, 2, 17, 2, 3).zeros(36);
  for (const double value : values) {
    // Types 0, 2 and 3 have a size here; for another type no value is written, which suits the
    // test of an unknown type.
    if (data_type == 0) file.put<int16_t>(value);
    if (data_type == 2) file.put<float>(value);
    if (data_type == 3) file.put<double>(value);
  }
  return file;
}

// Nodes run up one profile before the next begins, so the value 4 lies at (1010, 2000). The node
// of -9999 gives no point, which moves 4 from the fourth place to the third.
TEST_F(Raster, DtmLaidOutByHand) {
  write_file("t.dtm", dtm_file(3, {1, 2, -9999, 4, 5, 123.456789}));
  const Reading reading = read_input("-i t.dtm");
  ASSERT_EQ(reading.positions.size(), 5U) << reading.messages;
  EXPECT_EQ(reading.positions[0], (Triple{1000, 2000, 1}));
  EXPECT_EQ(reading.positions[2], (Triple{1010, 2000, 4}));
  // Heights are stored with two decimals here, so 123.456789 comes back as 123.46.
  EXPECT_NEAR(reading.positions[4][kZ], 123.46, 1e-9);
  const std::span<const uint8_t> keys = reading.header.payload_of(kGeoKeys);
  // The key directory is a head of 8 bytes and five entries of 8, each with its value in the last
  // 2 bytes: hence + 6 on the start of an entry, at 8 for the first, 16 for the second and 40 for
  // the fifth.
  ASSERT_EQ(keys.size(), 8U + 5 * 8);
  EXPECT_EQ(load<uint16_t>(keys.data() + 8 + 6), 1);            // Projected.
  EXPECT_EQ(load<uint16_t>(keys.data() + 16 + 6), 26900 + 17);  // UTM 17 of NAD83.
  EXPECT_EQ(load<uint16_t>(keys.data() + 40 + 6), 5030);        // WGS 84 heights.
  EXPECT_FALSE(reading.failed);
}

TEST_F(Raster, DtmCoordinateSystemsBecomeGeoKeys) {
  struct Case {
    int16_t system, zone, datum, horizontal_units;
    // Without a value, the system has no code and just the linear unit is expected.
    std::optional<uint16_t> code;
  };
  // For UTM the datum picks the range and the zone is added: 26900 + 17 for datum 2, 25800 + 30
  // for the same datum in zone 30, 26700 + 17 for datum 1 and 32600 + 60 for datum 3. Zone 25 of
  // datum 1 has no code. In system 3 both 1601 and 1602 give 2205, while 1600 gives none.
  const Case cases[] = {
      {2, 17, 2, 1, 26917},  {2, 30, 2, 1, 25830},          {2, 17, 1, 1, 26717},
      {2, 60, 3, 1, 32660},  {2, 25, 1, 1, std::nullopt},   {3, 1601, 2, 1, 2205},
      {3, 1602, 2, 1, 2205}, {3, 1600, 2, 1, std::nullopt}, {1, 5, 2, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> keys;
    // Run inside messages_of so that whatever is reported about systems without a code is
    // collected; the keys come out through the capture.
    messages_of([&] { keys = dtm_geo_keys(c.system, c.zone, c.datum, c.horizontal_units, 2, 0); });
    ASSERT_FALSE(keys.empty());
    if (c.code) {
      // Element 3 is the number of keys in the directory's head. With four numbers for the head
      // and four to a key, element 11 is the value of the second key, which holds the code.
      ASSERT_EQ(keys[3], 3) << c.zone;
      EXPECT_EQ(keys[11], *c.code);
    } else {
      EXPECT_EQ(keys[3], 1) << c.zone;
    }
  }
  // Horizontal unit 0 without a system leaves a single key, 3076 for the linear unit, with the
  // value 9002 for feet. Unit 2 gives no keys whatever, not an empty directory.
  EXPECT_EQ(dtm_geo_keys(0, 0, 0, 0, 2, 0), (std::vector<uint16_t>{1, 1, 0, 1, 3076, 0, 1, 9002}));
  EXPECT_TRUE(dtm_geo_keys(0, 0, 0, 2, 2, 0).empty());
}

TEST_F(Raster, DtmOfNoSpacingOrAnotherSignature) {
  // Overwrites the spacings in x and y, at the offsets that dtm_file gives them.
  write_file("t.dtm", dtm_file(2, {1, 2, 3, 4, 5, 6}).set<double>(126, 0).set<double>(134, -4));
  const Reading reading = read_input("-i t.dtm");
  EXPECT_THAT(reading.messages, HasSubstr("WARNING: xdim was 0. setting to 1.0\n"
                                          "WARNING: ydim was -4. setting to 1.0\n"));
  // The first node is placed by the spacings as they were read.
  ASSERT_EQ(reading.positions.size(), 6U) << reading.messages;
  // The half spacing is taken from the file's own numbers, 995 + 0 / 2 = 995 and 1995 - 4 / 2 =
  // 1993, but the steps are the replaced ones of 1. The last node is thus one step on in x and two
  // in y, at (996, 1995).
  EXPECT_EQ(reading.positions[0], (Triple{995, 1993, 1}));
  EXPECT_EQ(reading.positions[5], (Triple{996, 1995, 6}));

  // A zero byte in place of the fourth letter ends the signature after "PLA". The message pads it
  // on the left to the 21 characters of the full one, hence the 18 blanks.
  write_file("t.dtm", dtm_file(2, {}).set<uint8_t>(3, 0));
  EXPECT_THAT(read_input("-i t.dtm").messages,
              HasSubstr("ERROR: cannot open DTM file 't.dtm', wrong signature '" +
                        std::string(18, ' ') + "PLA'\n"));
}

// Cells have no returns: the headers of all three rasters count the points of value, and none of
// them by return.
TEST_F(Raster, HeadersCountCellsButNoReturns) {
  // Cells of no data are set differently in the three files, by NODATA_value, by the header's
  // nodata 9 and by -9999 in the terrain model, and are left out of the counts: 5 of 6, 3 of 4 and
  // 4 of 6.
  write_file("g.asc", kGrid);
  write_file("g.hdr", "ncols 2\nnrows 2\nnbands 1\nnbits 16\nnodata 9\n");
  write_file("g.bil", Bytes().put<uint16_t>(7, 9, 8, 6));
  write_file("g.dtm", dtm_file(3, {1, 2, -9999, 4, -9999, 6}));
  const std::pair<const char*, uint32_t> cases[] = {{"g.asc", 5}, {"g.bil", 3}, {"g.dtm", 4}};
  for (const auto& [name, count] : cases) {
    const Reading reading = read_input(std::string("-i ") + name);
    ASSERT_EQ(reading.positions.size(), count) << name << reading.messages;
    EXPECT_EQ(reading.header.number_of_point_records, count) << name;
    EXPECT_EQ(reading.header.extended_number_of_point_records, count) << name;
    // Both the old and the extended counts are compared with arrays of zeros, since a point
    // counted under some return would show in one of them.
    EXPECT_EQ(reading.header.number_of_points_by_return, (std::array<uint32_t, 5>{})) << name;
    EXPECT_EQ(reading.header.extended_number_of_points_by_return, (std::array<uint64_t, 15>{}))
        << name;
  }
}

TEST_F(Raster, DtmThatEndsEarlyIsDamaged) {
  // Four values fill the first profile of 3 nodes and begin the second, so the file breaks after 1
  // of 3 rows and 1 of 2 cols.
  write_file("t.dtm", dtm_file(0, {1, 2, 3, 4}));
  const Reading reading = read_input("-i t.dtm");
  EXPECT_EQ(reading.positions.size(), 4U);
  EXPECT_TRUE(reading.failed);
  EXPECT_THAT(reading.messages,
              HasSubstr("WARNING: end-of-file after 1 of 3 rows and 1 of 2 cols. read 4 points\n"));
  // The type is checked before any node is read: no size is known for type 4, and the file ends
  // after its header.
  write_file("t.dtm", dtm_file(4, {}));
  EXPECT_THAT(read_input("-i t.dtm").messages, HasSubstr("ERROR: unknown data type 4\n"));
}

// A header that declares fewer cells than follow it is taken at its word, and the cells after
// them are left with one warning; blanks after the last cell are no values.
TEST_F(Raster, ValuesBeyondTheHeaderAreLeftWithAWarning) {
  // One hundred values in ten rows, of which the header declares the first ten.
  std::string ten_rows;
  for (int row = 0; row < 10; ++row) ten_rows += "100 100 100 100 100 100 100 100 100 100\n";
  write_file("rows.asc", "ncols 10\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n" + ten_rows);
  write_file("blank.asc", std::string(kGrid) + "\n  \n\t\n");
  // Sets the number of profiles to 1, so 3 nodes are declared and 27 more values follow them.
  write_file("one.dtm", dtm_file(2, std::vector<double>(30, 100)).set<int32_t>(142, 1));
  write_file("exact.dtm", dtm_file(2, {1, 2, 3, 4, 5, 6}));
  write_file("row.hdr", "ncols 2\nnrows 1\nnbands 1\nnbits 16\n");
  write_file("row.bil", Bytes().put<uint16_t>(7, 8, 9));
  struct Case {
    const char* name;
    size_t points;
    const char* warning;  // Null for none.
  };
  const Case cases[] = {
      {"rows.asc", 10, "WARNING: values follow after 1 rows and 10 cols. ignoring them\n"},
      {"blank.asc", 5, nullptr},
      {"one.dtm", 3, "WARNING: values follow after 3 rows and 1 cols. ignoring them\n"},
      {"exact.dtm", 6, nullptr},
      {"row.bil", 2, "WARNING: values follow after 1 rows and 2 cols. ignoring them\n"},
  };
  for (const Case& c : cases) {
    const Reading reading = read_input(std::string("-i ") + c.name);
    EXPECT_EQ(reading.positions.size(), c.points) << c.name << reading.messages;
    EXPECT_EQ(reading.header.number_of_point_records, c.points) << c.name;
    EXPECT_FALSE(reading.failed) << c.name;
    // HasSubstr would be content with a warning repeated for each value left over, so the lines
    // are counted as well.
    const auto warnings = std::ranges::count_if(lines_of(reading.messages), [](const auto& line) {
      return line.starts_with("WARNING: values follow");
    });
    EXPECT_EQ(warnings, c.warning ? 1 : 0) << c.name << reading.messages;
    if (c.warning) {
      EXPECT_THAT(reading.messages, HasSubstr(c.warning)) << c.name;
    }
  }
  // The last declared cells: column 9 of cells of 1 is centred at 9.5, and the third node of the
  // profile lies at 2000 + 2 * 10 = 2020.
  EXPECT_EQ(read_input("-i rows.asc").positions.back(), (Triple{9.5, 0.5, 100}));
  EXPECT_EQ(read_input("-i one.dtm").positions.back(), (Triple{1000, 2020, 100}));
}

// A cell size that is no finite number would place every cell nowhere.
TEST_F(Raster, CellSizeThatIsNoFiniteNumberIsRefused) {
  write_file("g.bil", Bytes().put<int16_t>(-3, 7));
  write_file("g.dtm", dtm_file(2, {1, 2, 3, 4, 5, 6}));
  const std::string grid = "ncols 1\nnrows 2\nxllcorner 0\nyllcorner 0\n";
  const std::string bil = "ncols 1\nnrows 2\nnbands 1\nnbits 16\n";
  struct Case {
    const char* name;
    std::string header;  // For the ASCII grid and BIL; for the DTM the two spacings.
    double x_spacing, y_spacing;
    std::string error;
  };
  const double kInfinity = std::numeric_limits<double>::infinity();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Numbers too large for a float count as infinite too, so 1e39 and 1e300 are reported as inf. In
  // the case of g.blw the header's xdim is good and the world file's first line is not: the number
  // that takes the header's place has to be checked as well.
  const Case cases[] = {
      {"g.asc", grid + "cellsize inf\n1\n2\n", 0, 0, "ERROR: cellsize inf of 'g.asc'"},
      {"g.asc", grid + "cellsize nan\n1\n2\n", 0, 0, "ERROR: cellsize nan of 'g.asc'"},
      {"g.asc", grid + "CELLSIZE 1e39\n1\n2\n", 0, 0, "ERROR: cellsize inf of 'g.asc'"},
      {"g.bil", bil + "xdim inf\n", 0, 0, "ERROR: xdim inf of 'g.bil'"},
      {"g.bil", bil + "xdim nan\n", 0, 0, "ERROR: xdim nan of 'g.bil'"},
      {"g.bil", bil + "ydim -inf\n", 0, 0, "ERROR: ydim -inf of 'g.bil'"},
      {"g.blw", bil + "xdim 1\n", 0, 0, "ERROR: xdim inf of 'g.bil'"},
      {"g.dtm", "", kInfinity, 10, "ERROR: xdim inf of 'g.dtm'"},
      {"g.dtm", "", 10, kNaN, "ERROR: ydim nan of 'g.dtm'"},
      {"g.dtm", "", 10, 1e300, "ERROR: ydim inf of 'g.dtm'"},
  };
  for (const Case& c : cases) {
    std::string input = c.name;
    if (input == "g.asc") write_file("g.asc", c.header);
    if (input == "g.bil" || input == "g.blw") write_file("g.hdr", c.header);
    // A world file left by an earlier case would override the spacing in the header under test.
    // Removing a file that is not there is no error.
    std::filesystem::remove("g.blw");
    // The case is named after the file that carries the bad number, but the raster is what gets
    // opened.
    if (input == "g.blw") {
      write_file("g.blw", "inf\n0\n0\n-1\n0\n1\n");
      input = "g.bil";
    }
    if (input == "g.dtm") {
      write_file("g.dtm", dtm_file(2, {1, 2, 3, 4, 5, 6})
                              .set<double>(126, c.x_spacing)
                              .set<double>(134, c.y_spacing));
    }
    const Reading reading = read_input("-i " + input);
    // Refused on opening, before a point is placed.
    EXPECT_FALSE(reading.opened) << c.error;
    EXPECT_THAT(reading.messages, HasSubstr(c.error + " is not a finite number\n"))
        << reading.messages;
  }
}

}  // namespace
}  // namespace quorvel
