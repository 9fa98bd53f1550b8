/*
 * Feeds short texts to the text reader and checks the points, header and messages it gives back.
 * Most tests call read(), which goes through the input command line and returns one Reading with
 * the outcome. The tests that depend on what a reader holds between opening, reading and seeking
 * drive a LASreaderTXT themselves. There open_file comes first, since it sets up the header from
 * the text, and the header may change again while points are read.
 */
#include "formats/txt_reader.h"

#include <fcntl.h>

#include <gmock/gmock.h>
#include <unistd.h>
#include <bit>

#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// GoogleTest builds a new fixture for each test, so each gets its own ScratchDirectory and can
// reuse the name "p.txt". Texts are written under relative names, so the directory has to exist
// before the first write.
class TextInput : public testing::Test {
 protected:
  // Reads the text as the first input of the command line, which names it "p.txt".
  Reading read(const std::string& text, const std::string& options = "") {
    // Loops over cases call read() repeatedly within one test, so the text written here has to
    // replace that of the call before.
    write_file("p.txt", text);
    return read_input("-i p.txt " + options);
  }

  ScratchDirectory directory_;
};

TEST_F(TextInput, RunsOfSeparatorsCountAsOne) {
  // Commas, semicolons, spaces and tabs are mixed and doubled here, and no doubled one may yield
  // an empty column. The last text has no line end, so the end of the file has to complete a line
  // as well.
  for (const char* line : {"1.5,2.5;3.5\n", "1.5  2.5\t3.5\n", "1.5,,2.5,3.5\n", "1.5 2.5 3.5"}) {
    const Reading reading = read(line);
    ASSERT_EQ(reading.positions.size(), 1U) << line;
    EXPECT_EQ(reading.positions[0], (Triple{1.5, 2.5, 3.5})) << line;
  }
}

TEST_F(TextInput, LinesThatDoNotParseArePassedOverWithAWarning) {
  // The middle line has three columns for four symbols. It leaves no gap in the points, so the
  // intensity 11 of the third line is found at index 1, and the reading as a whole does not count
  // as failed.
  const Reading reading = read("1 2 3 4\n5 6 7\n8 9 10 11\n", "-iparse xyzi");
  ASSERT_EQ(reading.points.size(), 2U);
  EXPECT_EQ(reading.points[1].intensity, 11);
  EXPECT_THAT(reading.messages, HasSubstr("WARNING: cannot parse '5 6 7' with 'xyzi'. skipping"));
  EXPECT_FALSE(reading.failed);
}

TEST_F(TextInput, SkipColumnTakesAWord) {
  // The s symbol uses up a column without converting it, so "abc" does no harm and i takes the
  // fifth column, 7.
  const Reading reading = read("1 2 3 abc 7\n", "-iparse xyzsi");
  ASSERT_EQ(reading.points.size(), 1U);
  EXPECT_EQ(reading.points[0].intensity, 7);
}

TEST_F(TextInput, IntensitiesAreAdjustedRoundedAndKeptTo16Bits) {
  struct Case {
    const char* value;
    const char* options;
    uint16_t intensity;
    bool warns;
  };
  // Above the range the value wraps, 70000 - 65536 = 4464, while a negative one becomes 0; both
  // warn. 12.5 rounds up to 13. PTS input adds 2048, so -2048 gives 0 and 2047 gives 4095. PTX
  // input multiplies by 4095, so 0.5 gives 2047.5 and rounds to 2048. A scale given with
  // -iscale_intensity takes the place of that factor: 1 becomes 2, not 8190.
  const Case cases[] = {
      {"70000", "", 4464, true},
      {"-3", "", 0, true},
      {"12.5", "", 13, false},
      {"-2048", "-ipts", 0, false},
      {"2047", "-ipts", 4095, false},
      {"0.5", "-iptx", 2048, false},
      {"1", "-iptx -iscale_intensity 2", 2, false},
      {"2", "-iscale_intensity 3", 6, false},
  };
  for (const Case& c : cases) {
    // PTS and PTX texts begin with a header, which must announce exactly the one point that
    // follows, or the reading would end short. PTS needs a single count line, PTX ten lines
    // starting with its two dimensions, 1 by 1.
    std::string header = contains(c.options, "ipts") ? "1\n" : "";
    if (contains(c.options, "iptx"))
      header = "1\n1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n";
    const Reading reading =
        read(header + "1 2 3 " + c.value + "\n", std::string("-iparse xyzi ") + c.options);
    ASSERT_EQ(reading.points.size(), 1U) << c.value << c.options;
    EXPECT_EQ(reading.points[0].intensity, c.intensity) << c.value << c.options;
    EXPECT_EQ(contains(reading.messages, "out of range of unsigned short"), c.warns) << c.value;
  }
}

TEST_F(TextInput, ClassesAboveThirtyOneAreExtended) {
  // The legacy class has five bits, so 40 does not fit: it becomes 0 there and survives in the
  // extended field. 7 fits and stays. 300 exceeds a byte as well and is held at 255 with a
  // warning.
  const Reading reading = read("1 2 3 40\n1 2 3 7\n1 2 3 300\n", "-iparse xyzc");
  ASSERT_EQ(reading.points.size(), 3U);
  EXPECT_EQ(reading.points[0].classification, 0);
  EXPECT_EQ(reading.points[0].extended_classification, 40);
  EXPECT_EQ(reading.points[1].classification, 7);
  EXPECT_EQ(reading.points[2].extended_classification, 255);
  EXPECT_THAT(reading.messages, HasSubstr("WARNING: classification 300 is out of range"));
}

TEST_F(TextInput, HexadecimalColoursAndIntensities) {
  // H splits six hexadecimal digits into three bytes, with or without quotes: FF8000 gives 255,
  // 128, 0, not widened to 16 bits. J does the same for a grey value, so FFFFFF is intensity 255.
  // The fourth colour value stays 0.
  const Reading reading = read("1 2 3 \"FF8000\" FFFFFF\n1 2 3 000080 000000\n", "-iparse xyzHJ");
  ASSERT_EQ(reading.points.size(), 2U);
  EXPECT_EQ(reading.points[0].rgb, (std::array<uint16_t, 4>{255, 128, 0, 0}));
  EXPECT_EQ(reading.points[0].intensity, 255);
  EXPECT_EQ(reading.points[1].rgb[2], 128);
  EXPECT_EQ(reading.points[1].intensity, 0);
}

// The return number and count, legacy and extended.
void set_returns(LASpointRecord& point, uint8_t number, uint8_t count) {
  // The masks match the field widths, three bits for the legacy fields and four for the extended
  // ones. The echo cases below use values up to 3, which are the same in both.
  point.return_number = number & 7;
  point.extended_return_number = number & 15;
  point.number_of_returns = count & 7;
  point.extended_number_of_returns = count & 15;
}

TEST_F(TextInput, EachSymbolFillsItsField) {
  struct Case {
    const char* symbols;  // After "xyz".
    const char* columns;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*expect)(LASpointRecord& point);  // Sets what differs from a new point.
  };
  const Case cases[] = {
      {"t", "4.25", [](LASpointRecord& p) { p.gps_time = 4.25; }},
      {"i", "100", [](LASpointRecord& p) { p.intensity = 100; }},
      {"a", "-20", [](LASpointRecord& p) { p.scan_angle_rank = -20; }},
      {"oa", "0 -20",
       [](LASpointRecord& p) {
         // The leading o selects an extended point type, whose angle counts in steps of 0.006
         // degrees: -20 / 0.006 = -3333.3, kept as -3333. The legacy rank still holds whole
         // degrees.
         p.extended_scan_angle = -3333;
         p.scan_angle_rank = -20;
       }},
      {"r", "2", [](LASpointRecord& p) { p.return_number = 2; }},
      {"or", "0 12",
       [](LASpointRecord& p) {
         // With no column for the count, the legacy return number is the low three bits of the
         // extended one: 12 & 7 = 4.
         p.extended_return_number = 12;
         p.return_number = 12 & 7;
       }},
      {"n", "3", [](LASpointRecord& p) { p.number_of_returns = 3; }},
      {"on", "0 13",
       [](LASpointRecord& p) {
         // Unlike the return number above, the count is held at the largest value of three bits:
         // 13 becomes 7, not 13 & 7 = 5.
         p.extended_number_of_returns = 13;
         p.number_of_returns = 7;
       }},
      {"E", "0", [](LASpointRecord& p) { set_returns(p, 1, 1); }},
      {"E", "1", [](LASpointRecord& p) { set_returns(p, 1, 2); }},
      {"E", "2", [](LASpointRecord& p) { set_returns(p, 2, 3); }},
      {"E", "3", [](LASpointRecord& p) { set_returns(p, 2, 2); }},
      {"c", "7",
       [](LASpointRecord& p) {
         p.classification = 7;
         p.extended_classification = 7;
       }},
      {"u", "200", [](LASpointRecord& p) { p.user_data = 200; }},
      {"p", "3000", [](LASpointRecord& p) { p.point_source_ID = 3000; }},
      {"d", "1", [](LASpointRecord& p) { p.scan_direction_flag = 1; }},
      {"e", "1", [](LASpointRecord& p) { p.edge_of_flight_line = 1; }},
      {"g", "1",
       [](LASpointRecord& p) {
         // Classification flags go to the legacy bit and to the extended flags together, even
         // though the parse string has no o and the point type is a legacy one.
         p.synthetic_flag = 1;
         p.extended_classification_flags = ExtendedFields::kSynthetic;
       }},
      {"k", "1",
       [](LASpointRecord& p) {
         p.keypoint_flag = 1;
         p.extended_classification_flags = ExtendedFields::kKeypoint;
       }},
      {"h", "1",
       [](LASpointRecord& p) {
         p.withheld_flag = 1;
         p.extended_classification_flags = ExtendedFields::kWithheld;
       }},
      {"o", "1",
       [](LASpointRecord& p) { p.extended_classification_flags = ExtendedFields::kOverlap; }},
      {"l", "2", [](LASpointRecord& p) { p.extended_scanner_channel = 2; }},
      {"RGB", "10 20 70000",
       [](LASpointRecord& p) {
         // Colours wrap to 16 bits like intensities, 70000 - 65536 = 4464, but silently: the loop
         // below expects no message for this case.
         p.rgb = {10, 20, 70000 - 65536, 0};
       }},
      {"I", "40", [](LASpointRecord& p) { p.rgb[3] = 40; }},
      {"sI", "abc 30", [](LASpointRecord& p) { p.rgb[3] = 30; }},
  };
  for (const Case& c : cases) {
    const Reading reading =
        read(std::string("1 2 3 ") + c.columns + "\n", std::string("-iparse xyz") + c.symbols);
    ASSERT_EQ(reading.points.size(), 1U) << c.symbols << reading.messages;
    const LASpointRecord& point = reading.points[0];
    // The expectation starts as a new point and receives just the edits of the case, so a symbol
    // that also changed some other compared field would make the comparison fail.
    LASpointRecord expected;
    // The stored integers depend on the scale and offset chosen by the reader, so they are copied
    // from the result. The coordinates themselves are checked through the positions further down.
    expected.X = point.X;
    expected.Y = point.Y;
    expected.Z = point.Z;
    c.expect(expected);
    EXPECT_EQ(point.legacy_fields(), expected.legacy_fields()) << c.symbols << " " << c.columns;
    EXPECT_EQ(point.extended_fields(), expected.extended_fields()) << c.symbols << " " << c.columns;
    EXPECT_EQ(point.gps_time, expected.gps_time) << c.symbols;
    EXPECT_EQ(point.rgb, expected.rgb) << c.symbols;
    EXPECT_EQ(reading.positions[0], (Triple{1, 2, 3})) << c.symbols;
    EXPECT_EQ(reading.messages, "") << c.symbols;
  }
}

TEST_F(TextInput, ValuesOutOfRangeAreNamedInTheirWarning) {
  // Each entry holds the symbols after "xyz", a space, and their columns. Where o comes first its
  // column is 0, and the extended type widens the range of what follows: r refuses 8, but or
  // refuses 16.
  const std::pair<const char*, const char*> cases[] = {
      {"i -1", "WARNING: intensity -1 is out of range of unsigned short\n"},
      {"a 128", "WARNING: scan angle 128 is out of range of char\n"},
      {"oa 0 -128.5", "WARNING: scan angle -128.5 is out of range of char\n"},
      {"r 8", "WARNING: return number 8 is out of range of three bits\n"},
      {"or 0 16", "WARNING: return number 16 is out of range of four bits\n"},
      {"n 9", "WARNING: number of returns of given pulse 9 is out of range of three bits\n"},
      {"on 0 -1", "WARNING: number of returns of given pulse -1 is out of range of four bits\n"},
      {"E 4", "WARNING: terrasolid echo encoding 4 is out of range of 0 to 3\n"},
      {"c -1", "WARNING: classification -1 is out of range of unsigned char\n"},
      {"u 256", "WARNING: user data 256 is out of range of unsigned char\n"},
      {"p 65536", "WARNING: point source ID 65536 is out of range of unsigned short\n"},
      {"d 2", "WARNING: direction of scan flag 2 is out of range of boolean flag\n"},
      {"e -1", "WARNING: edge of flight line flag -1 is out of range of boolean flag\n"},
      {"g 2", "WARNING: synthetic flag 2 is out of range of single bit\n"},
      {"k 3", "WARNING: keypoint flag 3 is out of range of single bit\n"},
      {"h 2", "WARNING: withheld flag 2 is out of range of single bit\n"},
      {"o 2", "WARNING: overlap flag 2 is out of range of single bit\n"},
      {"l 4", "WARNING: scanner channel 4 is out of range of two bits\n"},
  };
  for (const auto& [symbols_and_columns, warning] : cases) {
    const std::string_view text = symbols_and_columns;
    // Only the first space divides the entry, so "oa 0 -128.5" gives the symbols "oa" and the
    // columns "0 -128.5".
    const std::string symbols(text.substr(0, text.find(' ')));
    const std::string columns(text.substr(text.find(' ') + 1));
    const Reading reading = read("1 2 3 " + columns + "\n", "-iparse xyz" + symbols);
    // A value out of range costs a warning but not the point. The messages are compared whole, so
    // a second warning for the same value would fail too.
    ASSERT_EQ(reading.points.size(), 1U) << symbols;
    EXPECT_EQ(reading.messages, warning) << symbols;
  }
}

TEST_F(TextInput, ParseStringChoosesThePointType) {
  // Time raises the type by 1 and RGB by 2, so both give 3. The overlap flag needs type 6, or 7
  // with RGB, and the fourth colour value needs type 8. H counts as colour like RGB, and i has no
  // influence.
  const std::pair<const char*, int> cases[] = {
      {"xyz", 0},  {"xyzti", 1},   {"xyzRGB", 2}, {"xyztRGB", 3},
      {"xyzo", 6}, {"xyzoRGB", 7}, {"xyzI", 8},   {"xyzH", 2},
  };
  for (const auto& [parse_string, type] : cases) {
    EXPECT_EQ(point_type_of(parse_string), type) << parse_string;
  }
}

TEST_F(TextInput, BadParseStringsFailTheOpening) {
  const std::pair<const char*, const char*> cases[] = {
      {"xyz(12)", "ERROR: extra bytes attribute '12' was not described.\n"},
      {"xyz(1", "ERROR: extra bytes attribute '1' misses closing bracket.\n"},
      {"xyz(x", "ERROR: parse string opening bracket '(' misses extra bytes index.\n"},
      {"xyzq", "ERROR: unknown symbol 'q' in parse string. valid are\n"},
  };
  // With two attributes declared, indices 0 and 1 are valid. "xyz(1" therefore fails for its
  // missing bracket alone, while "xyz(12)" is well formed but names an attribute that does not
  // exist.
  const std::string attributes = "-iadd_attribute 5 a one -iadd_attribute 5 b two ";
  for (const auto& [parse_string, message] : cases) {
    const Reading reading = read("1 2 3 4 5\n", attributes + "-iparse " + parse_string);
    EXPECT_FALSE(reading.opened) << parse_string;
    EXPECT_THAT(reading.messages, HasSubstr(message));
    EXPECT_THAT(reading.messages,
                HasSubstr("ERROR: cannot open lasreadertxt with file name 'p.txt'"));
  }
}

TEST_F(TextInput, AttributesAreDeclaredAndFilled) {
  const Reading reading = read(
      "1 2 3 1.25 -7\n", "-iparse xyz01 -iadd_extra 3 depth metres 0.01 -iadd_extra 6 n count");
  ASSERT_TRUE(reading.opened) << reading.messages;
  ASSERT_EQ(reading.header.attribute_set.attribute_count(), 2U);
  // A point of type 0 takes 20 bytes. Data type 3 adds an unsigned 16-bit value and type 6 a
  // signed 32-bit one.
  EXPECT_EQ(reading.header.point_data_record_length, 20 + 2 + 4);
  EXPECT_FALSE(reading.header.payload_of(kExtraBytes).empty());
  const Bytes bytes(reading.points[0].extra_bytes.begin(), reading.points[0].extra_bytes.end());
  // The column is stored divided by its scale, 1.25 / 0.01 = 125. The second attribute follows
  // directly at byte 2, without padding.
  EXPECT_EQ(bytes.get<uint16_t>(0), 125);
  EXPECT_EQ(bytes.get<int32_t>(2), -7);
}

TEST_F(TextInput, AttributesRangeOverTheirValues) {
  // The range has to be the same whether it comes from a populate pass or from reading the points.
  // The largest value, 12, stands on the middle line, so neither the first nor the last point
  // alone can supply it.
  for (const char* populate : {"", "-populate"}) {
    const Reading reading = read("1 2 3 -7\n1 2 3 12\n1 2 3 5\n",
                                 std::string("-iparse xyz0 -iadd_extra 6 n count ") + populate);
    ASSERT_EQ(reading.points.size(), 3U) << reading.messages;
    const LASextraAttribute& attribute = reading.header.attribute_set.attribute(0);
    EXPECT_EQ(attribute.options & LASextraAttribute::kHasMin, LASextraAttribute::kHasMin);
    // The limits of integer attributes are 64-bit patterns, hence the bit_cast: a numeric
    // conversion would not give back -7.
    EXPECT_EQ(std::bit_cast<int64_t>(attribute.min[0]), -7) << populate;
    EXPECT_EQ(std::bit_cast<int64_t>(attribute.max[0]), 12) << populate;
    LASextraAttributeSet recorded;
    // Parsing the payload again shows that the range reached the record itself and not just the
    // attribute set in memory.
    recorded.assign_attributes(reading.header.payload_of(kExtraBytes));
    EXPECT_EQ(recorded.attribute(0), attribute) << populate;
  }
}

TEST_F(TextInput, WithoutPopulatingTheBoxIsTheFirstPointsUntilTheEnd) {
  write_file("p.txt", "10 20 30\n11 25 35\n9 21 31\n");
  LASreaderTXT reader;
  ASSERT_TRUE(reader.open_file("p.txt", {}));
  // Until the points are read the box covers the first one, x 10 and y 20. Reading to the end
  // widens it to x 9 and y 25, so it must not be used to rule out points before then.
  EXPECT_FALSE(reader.bounding_box_is_complete());
  EXPECT_EQ(reader.header.min_x, 10);
  EXPECT_EQ(reader.header.max_y, 20);
  EXPECT_EQ(reader.point_count, 0);
  EXPECT_EQ(read_all(reader).size(), 3U);
  EXPECT_EQ(reader.point_count, 3);
  EXPECT_EQ(reader.header.min_x, 9);
  EXPECT_EQ(reader.header.max_y, 25);
  EXPECT_FALSE(reader.failed());
}

TEST_F(TextInput, PopulatingCountsWhatWillBeDelivered) {
  TextSettings settings;
  settings.parse_string = "xyzir";
  settings.populate_header = true;
  // Four lines hold three points, since "1 2 3" is short of two columns. The return numbers 1, 1
  // and 2 give the counts 2 and 1. If the populate pass counted the bad line, the header would
  // promise more points than the reading delivers.
  write_file("p.txt", "1 2 3 4 1\n1 2 3\n5 6 7 8 1\n1 1 1 1 2\n");
  LASreaderTXT reader;
  const std::string messages =
      messages_of([&] { ASSERT_TRUE(reader.open_file("p.txt", settings)); });
  EXPECT_THAT(messages, HasSubstr("counted 3 points in populate pass.\n"));
  EXPECT_TRUE(reader.bounding_box_is_complete());
  EXPECT_EQ(reader.header.version_minor, 2);
  EXPECT_EQ(reader.header.number_of_point_records, 3U);
  EXPECT_EQ(reader.header.number_of_points_by_return, (std::array<uint32_t, 5>{2, 1, 0, 0, 0}));
  EXPECT_EQ(reader.header.max_x, 5);
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(read_all(reader).size(), 3U); }),
            "WARNING: cannot parse '1 2 3' with 'xyzir'. skipping ...\n");
  EXPECT_FALSE(reader.failed());

  // The legacy header counts five returns, so a sixth return forces version 1.4. The legacy total
  // is then 0 and the extended counts take over, with return 6 at index 5.
  write_file("p.txt", "1 2 3 4 6\n");
  LASreaderTXT late_returns;
  messages_of([&] { ASSERT_TRUE(late_returns.open_file("p.txt", settings)); });
  EXPECT_EQ(late_returns.header.version_minor, 4);
  EXPECT_EQ(late_returns.header.number_of_point_records, 0U);
  EXPECT_EQ(late_returns.header.extended_number_of_point_records, 1U);
  EXPECT_EQ(late_returns.header.extended_number_of_points_by_return[5], 1U);
}

TEST_F(TextInput, LongLinesAreReadWhole) {
  // The gap makes the line more than 2000 characters long. It has to be read in one piece and the
  // spaces still count as one separator, so the 4 is the intensity.
  const Reading reading = read("1 2" + std::string(2000, ' ') + "3 4\n", "-iparse xyzi");
  ASSERT_EQ(reading.points.size(), 1U);
  EXPECT_EQ(reading.points[0].intensity, 4);
}

TEST_F(TextInput, ExtendedPointsMirrorTheirReturnsAndAngle) {
  // The o stands after r, n and a, yet a return number of 9 is accepted, so the point type has to
  // be settled from the whole string before any column is read. The legacy return fields are held
  // at 7, and 30 / 0.006 gives the angle 5000.
  const Reading reading = read("1 2 3 9 9 30 1 2\n", "-iparse xyzrnaol");
  ASSERT_EQ(reading.points.size(), 1U);
  const LASpointRecord& point = reading.points[0];
  EXPECT_EQ(reading.header.point_data_format, 6);
  EXPECT_EQ(reading.header.version_minor, 4);
  EXPECT_EQ(point.extended_return_number, 9);
  EXPECT_EQ(point.return_number, 7);
  EXPECT_EQ(point.number_of_returns, 7);
  EXPECT_EQ(point.extended_scan_angle, 5000);
  EXPECT_EQ(point.scan_angle_rank, 30);
  EXPECT_EQ(point.extended_classification_flags, ExtendedFields::kOverlap);
  EXPECT_EQ(point.extended_scanner_channel, 2);
}

TEST_F(TextInput, CoordinatesThatDoNotFitEndThePointsWithAnError) {
  // With steps of 1e-7 a 32-bit integer reaches about 214.7 from the offset, so 100 fits and 300
  // does not. Reading stops there, and the good line after it is not delivered.
  const Reading reading = read("1 1 0\n100 1 0\n300 1 0\n2 2 0\n");
  EXPECT_EQ(reading.header.x_scale_factor, 1e-7);
  EXPECT_EQ(reading.points.size(), 2U);
  EXPECT_TRUE(reading.failed);
  EXPECT_THAT(reading.messages, HasSubstr("-rescale"));

  // The coarser x step makes room for 300, while the 0 leaves the y step alone. No step can hold
  // nan, so the third line ends the points with a failure.
  const Reading rescaled = read("1 1 0\n300 1 0\nnan 2 0\n", "-rescale_xy 0.01 0");
  EXPECT_EQ(rescaled.header.x_scale_factor, 0.01);
  EXPECT_EQ(rescaled.header.y_scale_factor, 1e-7);
  EXPECT_EQ(rescaled.points.size(), 2U);
  EXPECT_TRUE(rescaled.failed);
}

// Classifies the points above 50 as 7.
struct ClassifyHighPoints : LAStransformOp {
  std::string_view name() const override { return "classify_high_points"; }
  void transform(LASpointRecord& point) override {
    if (point.world(kZ) > 50) point.classification = 7;
  }
};

TEST_F(TextInput, EditsOfATransformDoNotReachTheNextPoint) {
  write_file("p.txt", "1 1 80\n1 1 10\n");
  LASreaderTXT reader;
  ASSERT_TRUE(reader.open_file("p.txt", {}));
  LASpointTransform transform;
  transform.add_op(std::make_unique<ClassifyHighPoints>());
  // The reader is handed the address of a local, so the transform has to stay alive until the
  // points have been read.
  reader.set_transform(&transform);
  const std::vector<LASpointRecord> points = read_all(reader);
  ASSERT_EQ(points.size(), 2U);
  // 80 is above 50 and becomes class 7, 10 is not. No column sets the class, so the second point
  // shows 0 only if the reader clears the edit made to the first.
  EXPECT_EQ(points[0].classification, 7);
  EXPECT_EQ(points[1].classification, 0);
}

TEST_F(TextInput, PtsHeaderGivesTheCount) {
  // The header announces three points but two follow, which both warns and marks the reading as
  // failed. Adding 2048 to 2049 gives 4097: intensities are not cut at 4095.
  const Reading reading = read("3\n1 2 3 2048\n4 5 6 2049\n", "-ipts -iparse xyzi");
  ASSERT_EQ(reading.points.size(), 2U);
  EXPECT_TRUE(reading.failed);  // One point short of the header.
  EXPECT_THAT(reading.messages, HasSubstr("WARNING: end-of-file after 2 of 3 points\n"));
  EXPECT_EQ(reading.points[1].intensity, 4097);
  const std::span<const uint8_t> record = reading.header.payload_of(kPtsRecord);
  ASSERT_EQ(record.size(), 32U);
  EXPECT_EQ(load<float>(record.data()), 2048.0F);
  // The comparison runs to a zero byte, so the parse string must be terminated within the last 16
  // of the 32 bytes.
  EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 16), "xyzi");

  // Points of LAS 1.4 need its header, however few they are.
  const Reading extended = read("2\n1 2 3 1\n4 5 6 0\n", "-ipts -iparse xyzo");
  EXPECT_EQ(extended.header.point_data_format, 6);
  EXPECT_EQ(extended.header.version_minor, 4);
  EXPECT_EQ(extended.header.extended_number_of_point_records, 2U);
  EXPECT_EQ(extended.header.number_of_point_records, 0U);
}

TEST_F(TextInput, PtxHeaderIsKeptInARecord) {
  const std::string header =
      "1\n2\n10 20 30\n1 0 0\n0 1 0\n0 0 1\n1 0 0 0\n0 1 0 0\n0 0 1 0\n10 20 30 1\n";
  const Reading reading = read(header + "1 2 3 0.5\n4 5 6 1\n", "-iptx -iparse xyzi");
  ASSERT_EQ(reading.points.size(), 2U);
  EXPECT_FALSE(reading.failed) << reading.messages;
  EXPECT_EQ(reading.points[0].intensity, 2048);
  const std::span<const uint8_t> record = reading.header.payload_of(kPtxRecord);
  ASSERT_EQ(record.size(), 272U);
  // The second dimension is an integer at byte 40. From byte 48 on there are (272 - 48) / 8 = 28
  // doubles: 3 for the position, 9 for the axes and 16 for the matrix, whose last value lies at
  // byte 264.
  EXPECT_EQ(load<int64_t>(record.data() + 40), 2);
  EXPECT_EQ(load<double>(record.data() + 48), 10);
  EXPECT_EQ(load<double>(record.data() + 264), 1);
}

TEST_F(TextInput, SeekingBackPassesOverTheHeader) {
  write_file("p.txt", "4\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n");
  LASreaderTXT reader;
  TextSettings pts;
  pts.ipts = true;
  ASSERT_TRUE(reader.open_file("p.txt", pts));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(reader.read_point());
  // Positions count from 0 and leave out the header line, so seek(1) leads to the second point.
  // This goes back from position 3; the later seek(3) goes forward from position 2.
  ASSERT_TRUE(reader.seek(1));
  ASSERT_TRUE(reader.read_point());
  EXPECT_EQ(reader.point.world(kX), 2);
  ASSERT_TRUE(reader.seek(3));
  ASSERT_TRUE(reader.read_point());
  EXPECT_EQ(reader.point.world(kX), 4);
}

TEST_F(TextInput, AnAreaIsNotJudgedByTheFirstPointAlone) {
  // The first point lies outside the area and is all the box covers at opening. Testing the area
  // against that box would drop the whole file, although two points are inside.
  const Reading reading = read("0 0 0\n50 50 1\n51 52 2\n", "-inside 40 40 60 60");
  EXPECT_EQ(reading.positions, (std::vector<Triple>{{50, 50, 1}, {51, 52, 2}}));
}

TEST_F(TextInput, ACutArchiveIsDamaged) {
  std::string text;
  // The text must compress to more than 20000 bytes, or the cut below would remove nothing. The
  // changing x keeps the lines from being identical.
  for (int i = 0; i < 20000; ++i) text += std::to_string(1000 + i) + " 1000 2\n";
  write_file("p.txt", text);
  ASSERT_EQ(run("gzip <p.txt | head -c 20000 >cut.txt.gz").exit_code, 0);
  const Reading reading = read_input("-i cut.txt.gz");
  // Opening succeeds because the start of the archive is intact. The points before the cut are
  // delivered, and the failure of gzip shows up once its output ends.
  EXPECT_TRUE(reading.opened);
  EXPECT_GT(reading.points.size(), 1000U);
  EXPECT_LT(reading.points.size(), 20000U);
  EXPECT_TRUE(reading.failed);
  EXPECT_THAT(reading.messages, HasSubstr("ERROR: 'gzip' failed on 'cut.txt.gz'"));
}

TEST_F(TextInput, StandardInputIsReadAsText) {
  write_file("in.txt", "1 2 3\n4 5 6\n");
  const int saved = dup(STDIN_FILENO);
  const int file = ::open("in.txt", O_RDONLY);
  dup2(file, STDIN_FILENO);
  const Reading reading = read_input("-stdin -itxt -populate");
  // Standard input is put back before the first assertion, because a failing ASSERT returns at
  // once and would leave later tests reading from this file.
  dup2(saved, STDIN_FILENO);
  ::close(file);
  ::close(saved);
  ASSERT_EQ(reading.positions.size(), 2U) << reading.messages;
  EXPECT_EQ(reading.positions[1], (Triple{4, 5, 6}));
  EXPECT_EQ(reading.header.file_creation_year, 2019);
  EXPECT_EQ(reading.header.file_creation_day, 1);
}

}  // namespace
}  // namespace quorvel
