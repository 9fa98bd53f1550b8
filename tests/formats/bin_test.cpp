/*
 * Checks the terrasolid reader and writer against bytes laid out by hand. bin_header and
 * short_record build files field by field, read_input runs them through the reader, and the
 * writer's output is compared at fixed offsets before it is read back. A position is (raw -
 * origin) / units, and most expected numbers below follow from that. Damaged headers, files
 * shorter than their count and coordinates too large for 32 bits must each be reported.
 */
#include "formats/bin.h"

#include <gmock/gmock.h>

#include "formats/reader_variants.h"
#include "open/output_opener.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// A terrasolid header of 16-byte records in units of 100 from the origin (1000, 2000, 0).
Bytes bin_header(int32_t count, int32_t version = 20010712, int32_t time = 0, int32_t colour = 0,
                 int32_t units = 100) {
  // The fields lie at these offsets: size 0, version 4, 970401 at 8, CXYZ 12, count 16, units 20,
  // origin 24, 32 and 40, time 48, colour 52, which makes 56 bytes. The tests patch and read
  // headers by these offsets, so the order here must not change.
  return Bytes()
      .put<int32_t>(56, version, 970401)
      .text("CXYZ", 4)
      .put<int32_t>(count, units)
      .put<double>(1000, 2000, 0)
      .put<int32_t>(time, colour);
}

// Point i at raw (i, 2i, 3i), class 2, line 7, intensity 9 and echo `echo`.
Bytes short_record(int32_t i, int echo = 0) {
  // The echo takes the top two bits of the intensity word, since the shift binds tighter than the
  // or: echo 2 gives 0x8009. The record has 1 + 1 + 2 + 12 = 16 bytes.
  return Bytes().put<uint8_t>(2, 7).put<uint16_t>(9 | echo << 14).put<int32_t>(i, 2 * i, 3 * i);
}

TEST(BinaryFormat, ReadsRecordsLaidOutByHand) {
  ScratchDirectory directory;
  Bytes file = bin_header(3, 20010712, 1, 1);
  for (int i = 0; i < 3; ++i) {
    // With both flags set in the header, four bytes of time and four of colour follow each 16-byte
    // record.
    file.append(short_record(100 * i, i)).put<uint32_t>(5000 * i).put<uint8_t>(0x40, 0x80, 0xC0, 0);
  }
  write_file("p.bin", file);
  const Reading reading = read_input("-i p.bin");
  ASSERT_EQ(reading.points.size(), 3U) << reading.messages;
  EXPECT_EQ(reading.header.point_data_format, 3);
  EXPECT_EQ(reading.header.x_scale_factor, 0.01);
  EXPECT_EQ(reading.header.x_offset, -10);
  // Raw (100, 200, 300) less the origin (1000, 2000, 0) is (-900, -1800, 300), and divided by 100
  // units (-9, -18, 3).
  EXPECT_EQ(reading.positions[1], (Triple{-9, -18, 3}));
  const LASpointRecord& point = reading.points[2];
  EXPECT_EQ(point.classification, 2);
  EXPECT_EQ(point.point_source_ID, 7);
  EXPECT_EQ(point.intensity, 9);
  // Echo 2 stands for an echo between others, which is read as return 2 of 3.
  EXPECT_EQ(point.return_number, 2);
  EXPECT_EQ(point.number_of_returns, 3);
  EXPECT_EQ(point.gps_time, 2);
  // Colour bytes become the high bytes of 16-bit channels: 0x40 turns into 0x4000.
  EXPECT_EQ(point.rgb, (std::array<uint16_t, 4>{0x4000, 0x8000, 0xC000, 0}));
  EXPECT_FALSE(reading.failed);
}

// A time word counts units of 0.0002 seconds, multiplied in double: for a third of all words that
// differs in the last bit from a division by 5000, as the answers written out here show.
TEST(BinaryFormat, TimeWordsAreMultipliedByTheirUnit) {
  ScratchDirectory directory;
  // The largest word also shows that times are unsigned: read as a signed number it would be -1
  // and give -0.0002.
  const std::pair<uint32_t, double> cases[] = {
      {1, 0.0002}, {3, 0.0006000000000000001},  {6, 0.0012000000000000001},
      {5000, 1},   {12345, 2.4690000000000003}, {0xFFFFFFFF, 858993.459},
  };
  Bytes file = bin_header(static_cast<int32_t>(std::size(cases)), 20010712, 1);
  for (const auto& [word, seconds] : cases) file.append(short_record(0)).put<uint32_t>(word);
  write_file("p.bin", file);
  const Reading reading = read_input("-i p.bin");
  ASSERT_EQ(reading.points.size(), std::size(cases)) << reading.messages;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(reading.points[i].gps_time, cases[i].second) << cases[i].first;
  }
}

TEST(BinaryFormat, TheBoxIsThatOfASample) {
  ScratchDirectory directory;
  Bytes file = bin_header(25);
  // Even records have raw x equal to i, at most 24; the odd ones all have 1000, which would move
  // the box's edge to 0 if they were sampled.
  for (int i = 0; i < 25; ++i) file.append(short_record(i % 2 == 0 ? i : 1000));
  write_file("p.bin", file);
  LASreaderBIN reader;
  ASSERT_TRUE(reader.open_file("p.bin"));
  EXPECT_FALSE(reader.bounding_box_is_complete());
  // The sample reaches the last record, at 24 * 0.01 - 10 = -9.76, but none of the odd ones, which
  // is why the box is not called complete.
  EXPECT_EQ(reader.header.max_x, 24 * 0.01 - 10);
  // Sampling moves about in the file; the first read afterwards must still give record 0.
  EXPECT_EQ(reader.read_point() && reader.point.X == 0, true);
}

TEST(BinaryFormat, LongRecordsAndShortFiles) {
  ScratchDirectory directory;
  // This version has records of 20 bytes with the coordinates first and the intensity in a word of
  // its own. The header promises three, and only two follow.
  Bytes file = bin_header(3, 20020715);
  for (int i = 0; i < 2; ++i)
    file.put<int32_t>(i, i, i).put<uint8_t>(1, 2, 0, 0).put<int16_t>(5).put<uint16_t>(300);
  write_file("p.bin", file);
  const Reading reading = read_input("-i p.bin");
  ASSERT_EQ(reading.points.size(), 2U) << reading.messages;
  EXPECT_EQ(reading.points[1].return_number, 2);
  EXPECT_EQ(reading.points[1].intensity, 300);
  EXPECT_TRUE(reading.failed);
  EXPECT_THAT(reading.messages, HasSubstr("ERROR: reading terrasolid point after 2 of 3\n"));
}

TEST(BinaryFormat, CorruptHeadersAreRefused) {
  ScratchDirectory directory;
  // Each case spoils one part of a sound header, by offset or by argument, and the last is cut to
  // 30 of 56 bytes. The count is 0, so no refusal can come from a missing record.
  const std::pair<Bytes, const char*> cases[] = {
      {bin_header(0).set<int32_t>(0, 57), "size != 56"},
      {bin_header(0).set<uint8_t>(12, 'X'), "recog_str != CXYZ"},
      {bin_header(0, 20010712, 0, 0, 0), "units 0"},
      {bin_header(0).set<int32_t>(8, 1), "recog_val"},
      {Bytes().zeros(30), "ERROR: reading terrasolid header\n"},
  };
  for (const auto& [file, message] : cases) {
    write_file("p.bin", file);
    const Reading reading = read_input("-i p.bin");
    EXPECT_FALSE(reading.opened);
    EXPECT_THAT(reading.messages, HasSubstr(message));
  }
}

TEST(BinaryFormat, RescalingRequantizesTheIntegers) {
  ScratchDirectory directory;
  Bytes file = bin_header(2);
  file.append(short_record(123)).append(short_record(-457));
  write_file("p.bin", file);
  const Reading plain = read_input("-i p.bin");
  const Reading rescaled = read_input("-i p.bin -rescale 0.1 0.1 0.1 -reoffset 0 0 0");
  ASSERT_EQ(rescaled.points.size(), 2U) << rescaled.messages;
  EXPECT_EQ(rescaled.header.x_scale_factor, 0.1);
  for (size_t i = 0; i < 2; ++i) {
    for (const Axis axis : kAxes) {
      // Rounding to a step of 0.1 may move a coordinate by half a step: -8.77 becomes -8.8, and
      // -14.57 becomes -14.6.
      EXPECT_NEAR(rescaled.positions[i][axis], plain.positions[i][axis], 0.05);
    }
  }
  EXPECT_EQ(rescaled.points[0].X, -88);  // -8.77 to a tenth.
}

TEST(BinaryFormat, RescalingKeepsFineUnitsFarFromTheOrigin) {
  ScratchDirectory directory;
  Bytes file = bin_header(1, 20010712, 0, 0, 1000);
  // short_record triples i for z, so this value gives 1,200,000,000, still within 32 bits.
  file.append(short_record(400000000));  // 400 km from the origin, in millimetres.
  write_file("p.bin", file);
  const Reading reading = read_input("-i p.bin -rescale 0.01 0.01 0.01");
  ASSERT_EQ(reading.points.size(), 1U) << reading.messages;
  EXPECT_FALSE(reading.failed);
  EXPECT_NEAR(reading.positions[0][kX], 399999, 0.005);
}

TEST(BinaryFormat, WriterLaysOutRecordsAndTheirCount) {
  ScratchDirectory directory;
  LASheader header = header_for(3);
  // The finest of the three scale factors sets the units of the file: 0.001 gives the 1000 units
  // expected at offset 20, for x and y too.
  header.set_scale_factors({0.01, 0.01, 0.001});
  header.set_offsets({500, 600, 0});
  header.number_of_point_records = 5;  // More than will be written.
  LASpointRecord point;
  ASSERT_TRUE(header.init_point(point));
  LASoutputOpener opener;
  opener.set_file_name("out.bin");
  auto writer = opener.open(header);
  ASSERT_TRUE(writer);
  point.X = 150;
  point.Y = -20;
  point.Z = 1234;
  point.return_number = 2;
  point.number_of_returns = 2;
  // The bit 0x4000 lies where the record keeps its echo, so the writer has to drop it; 0x0005
  // remains.
  point.intensity = 0x4005;
  point.gps_time = 1.5;
  point.rgb = {0x1234, 0xFF00, 0x0100, 0};
  ASSERT_TRUE(writer->write_point(point));
  LASpointRecord far = point;
  // 300000000 * 0.01 + 600 is y 3000600, and 3,000,000,000 mm from the origin exceeds
  // 2,147,483,647. The refused point must not be counted either.
  far.Y = 300000000;  // 3000 km north, in millimetres more than 32 bits hold.
  EXPECT_THAT(messages_of([&] { EXPECT_FALSE(writer->write_point(far)); }),
              HasSubstr("ERROR: y coordinate 3000600 does not fit 32 bits in terrasolid units"));
  ASSERT_TRUE(writer->close(true));

  const Bytes file = read_file("out.bin");
  ASSERT_EQ(file.size(), 56U + 24U);
  EXPECT_EQ(file.get<int32_t>(4), 20010712);
  // close(true) replaces the announced 5 with the one point that was written.
  EXPECT_EQ(file.get<int32_t>(16), 1);
  EXPECT_EQ(file.get<int32_t>(20), 1000);
  // The origin is the negated offset in file units: -500 * 1000.
  EXPECT_EQ(file.get<double>(24), -500000);
  EXPECT_EQ(file.get<int32_t>(48), 1);
  EXPECT_EQ(file.get<int32_t>(52), 1);
  // Return 2 of 2 is the last echo, stored as 3 in the top two bits.
  EXPECT_EQ(file.get<uint16_t>(58), 0x0005 | 3 << 14);
  EXPECT_EQ(file.get<int32_t>(60), 1500);  // 501.5 m in millimetres from the origin.
  EXPECT_EQ(file.get<int32_t>(64), -200);
  EXPECT_EQ(file.get<int32_t>(68), 1234);
  // 1.5 seconds in units of 0.0002 are 7500.
  EXPECT_EQ(file.get<uint32_t>(72), 7500U);
  // The high bytes 0x12, 0xFF and 0x01, then a zero, read as one little-endian word.
  EXPECT_EQ(file.get<uint32_t>(76), 0x0001FF12U);

  const Reading reading = read_input("-i out.bin");
  ASSERT_EQ(reading.points.size(), 1U) << reading.messages;
  EXPECT_NEAR(reading.positions[0][kX], 501.5, 1e-9);
  EXPECT_NEAR(reading.positions[0][kY], 599.8, 1e-9);
  EXPECT_EQ(reading.points[0].return_number, 2);
  EXPECT_EQ(reading.points[0].number_of_returns, 2);
}

TEST(BinaryFormat, ExtendedPointsKeepTimeAndColour) {
  ScratchDirectory directory;
  // Point format 7 has time and colour as format 3 does, and both header flags must be set for it
  // even though no point is written.
  const LASheader header = header_for(7);
  LASoutputOpener opener;
  opener.set_file_name("out.bin");
  auto writer = opener.open(header);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->close(true));
  const Bytes file = read_file("out.bin");
  EXPECT_EQ(file.get<int32_t>(48), 1);
  EXPECT_EQ(file.get<int32_t>(52), 1);
  EXPECT_EQ(file.get<int32_t>(16), 0);
}

}  // namespace
}  // namespace quorvel
