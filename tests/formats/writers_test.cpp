/*
 * Writes points through the output opener and compares the resulting files, mostly character by
 * character, with the expected text. The helper written() takes a file name, header and points
 * through opening, writing and closing, and reports a failed step as text. Points are built from
 * raw integers, so the header's scale decides which coordinates appear in the output. The last
 * test bypasses the helper, since it needs the writer itself to see that a failing device is
 * noticed.
 */
#include <gmock/gmock.h>

#include "formats/txt_reader.h"
#include "formats/txt_writer.h"
#include "formats/vrml.h"
#include "open/output_opener.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// What a writer that the output opener makes for `name` writes of the points.
std::string written(const std::string& name, const LASheader& header,
                    const std::vector<LASpointRecord>& points,
                    const std::function<void(LASoutputOpener&)>& configure = {}) {
  LASoutputOpener opener;
  // The options have to be set before open(), which builds the writer from them.
  if (configure) configure(opener);
  opener.set_file_name(name);
  std::unique_ptr<LASwriter> writer = opener.open(header);
  // A failure is returned in place of the file's text, so a mismatch in a test tells at which step
  // the writing stopped.
  if (!writer) return "not opened";
  for (const LASpointRecord& point : points) writer->write_point(point);
  // The file is read back only after closing, since a writer may still hold output in a buffer
  // until then.
  if (!writer->close(true)) return "not closed";
  return read_text(name);
}

LASpointRecord point_of(const LASheader& header, int32_t x, int32_t y, int32_t z) {
  LASpointRecord point;
  // The point has to be set up from the header before it is filled: callers store into its extra
  // bytes straight away, and its coordinates are scaled by the header. The result is deliberately
  // dropped.
  static_cast<void>(header.init_point(point));
  point.X = x;
  point.Y = y;
  point.Z = z;
  return point;
}

TEST(TextWriter, ColumnsFollowTheParseString) {
  ScratchDirectory directory;
  LASheader header = header_for(3);
  LASpointRecord point = point_of(header, 1250, -5, 300);
  point.gps_time = 2.5;
  point.rgb = {1, 2, 65535, 0};
  point.intensity = 40;
  // With steps of 0.01 the integers 1250, -5 and 300 print with two decimals as 12.50, -0.05 and
  // 3.00.
  EXPECT_EQ(written("p.txt", header, {point}), "12.50 -0.05 3.00 2.500000 1 2 65535\n");
  EXPECT_EQ(written("p.txt", header, {point},
                    [](LASoutputOpener& o) {
                      // The s writes an empty column, which shows as two commas in a row. M
                      // numbers the points from 1, and X and Y give the stored integers without
                      // scaling.
                      o.parse_string = "xsiMXY";
                      o.separator = "comma";
                    }),
            "12.50,,40,1,1250,-5\n");
  // A step of 0.025 gives no fixed number of decimals: 500 * 0.025 prints as 12.5 and 480 * 0.025
  // as 12, without trailing zeros.
  header.x_scale_factor = 0.025;
  EXPECT_EQ(written("p.txt", header, {point_of(header, 500, 0, 0), point_of(header, 480, 0, 0)},
                    [](LASoutputOpener& o) { o.parse_string = "x"; }),
            "12.5\n12\n");
}

TEST(TextWriter, EachSymbolWritesItsField) {
  ScratchDirectory directory;
  // The 2 reserves the extra bytes that the unsigned 16-bit attribute declared below fills.
  LASheader header = header_for(5, 2);
  LASextraAttribute depth;
  depth.data_type = 3;
  depth.name = "depth";
  header.attribute_set.add_attribute(depth);
  LASpointRecord point = point_of(header, 1250, -5, 300);
  point.gps_time = 2.5;
  point.rgb = {1, 2, 3, 4};
  point.intensity = 40;
  point.scan_angle_rank = -7;
  // 1000 steps of 0.006 degrees would be 6, and the extended class is 6. The output must show -7
  // and 5 instead, because points of type 5 are written from their legacy fields.
  point.extended_scan_angle = 1000;
  point.return_number = 2;
  point.number_of_returns = 3;
  point.classification = 5;
  point.extended_classification = 6;
  point.user_data = 9;
  point.point_source_ID = 300;
  point.edge_of_flight_line = 1;
  point.withheld_flag = 1;
  point.synthetic_flag = 1;
  point.extended_classification_flags = ExtendedFields::kOverlap;
  point.extended_scanner_channel = 2;
  // The packet is packed without padding: an index byte, a 64-bit offset at byte 1, a 32-bit size
  // at byte 9 and four floats from byte 13. store() is used because these positions are not
  // aligned.
  point.wave_packet[0] = 4;
  store(point.wave_packet.data() + 1, uint64_t{1000});
  store(point.wave_packet.data() + 9, uint32_t{24});
  for (const auto& [at, value] : {std::pair{13, 0.5F}, {17, 1.5F}, {21, -2.0F}, {25, 0.25F}}) {
    store(point.wave_packet.data() + at, value);
  }
  store(point.extra_bytes.data(), uint16_t{77});
  const auto configure = [](LASoutputOpener& o) {
    o.parse_string = "xyztRGBsianrcupedhkgolmMwWXYZ0";
    o.separator = "comma";
  };
  // The same point is written twice, so the two lines differ only in the counters, m starting from
  // 0 and M from 1.
  EXPECT_EQ(written("p.txt", header, {point, point}, configure),
            "12.50,-0.05,3.00,2.500000,1,2,3,,40,-7,3,2,5,9,300,1,0,1,0,1,1,2,0,1,4,"
            "4,1000,24,0.5,1.5,-2,0.25,1250,-5,300,77\n"
            "12.50,-0.05,3.00,2.500000,1,2,3,,40,-7,3,2,5,9,300,1,0,1,0,1,1,2,1,2,4,"
            "4,1000,24,0.5,1.5,-2,0.25,1250,-5,300,77\n");

  // Intensities of PTX output are fractions of 4095.
  point.intensity = 4095;
  LASpointRecord half = point;
  half.intensity = 2048;
  std::string result;
  messages_of([&] {
    result = written("p.txt", header, {point, half}, [](LASoutputOpener& o) {
      o.ptx = true;
      o.parse_string = "i";
    });
  });
  // Without a PTX record in the header the output starts with a PTS count line, here 0 because the
  // header counts no points. 4095 / 4095 is 1, and 2048 / 4095 = 0.50012 prints as 0.5.
  EXPECT_EQ(result, "0       \n1\n0.5\n");
}

TEST(TextWriter, RefusesUnknownSeparatorsAndSymbols) {
  ScratchDirectory directory;
  const LASheader header = header_for(0);
  std::string result;
  std::string messages = messages_of([&] {
    result = written("p.txt", header, {}, [](LASoutputOpener& o) { o.separator = "semi"; });
  });
  EXPECT_EQ(result, "not opened");
  EXPECT_THAT(messages, HasSubstr("ERROR: unknown seperator 'semi'\n"));
  messages = messages_of(
      [&] { written("p.txt", header, {}, [](LASoutputOpener& o) { o.parse_string = "xyz3"; }); });
  EXPECT_THAT(messages, HasSubstr("ERROR: extra bytes attribute '3' does not exist.\n"));
}

TEST(TextWriter, AttributesOfU32PrintUnsigned) {
  ScratchDirectory directory;
  LASheader header = header_for(0, 6);
  LASextraAttribute unsigned_count;
  unsigned_count.data_type = 5;
  unsigned_count.name = "count";
  LASextraAttribute scaled;
  scaled.data_type = 4;
  scaled.name = "depth";
  // The scale takes effect through this option bit; with it the stored -3 prints as -3 * 0.5 =
  // -1.5.
  scaled.options = LASextraAttribute::kHasScale;
  scaled.scale[0] = 0.5;
  header.attribute_set.add_attribute(unsigned_count);
  header.attribute_set.add_attribute(scaled);
  LASpointRecord point = point_of(header, 0, 0, 0);
  // 4000000000 is beyond the signed 32-bit range and would print as -294967296 if taken as signed.
  store(point.extra_bytes.data(), uint32_t{4000000000});
  store(point.extra_bytes.data() + 4, int16_t{-3});
  EXPECT_EQ(written("p.txt", header, {point}, [](LASoutputOpener& o) { o.parse_string = "01"; }),
            "4000000000 -1.5\n");
}

TEST(TextWriter, PtsOutputOfPtsInputGivesTheFileBack) {
  ScratchDirectory directory;
  const std::string text = "2       \n1.000 2.000 3.000 0\n4.000 5.000 6.000 5\n";
  write_file("in.txt", text);
  // The step of 0.001 is what brings back the three decimals. Intensities 0 and 5 are held as 2048
  // and 2053, and PTS output has to take the 2048 off again.
  const Reading reading = read_input("-i in.txt -ipts -iparse xyzi -rescale 0.001 0.001 0.001");
  ASSERT_EQ(reading.points.size(), 2U) << reading.messages;
  LASheader header = reading.header;
  std::vector<LASpointRecord> points = reading.points;
  // Each point scales its coordinates through this pointer, so it is set to the header that is
  // passed to the writer.
  for (LASpointRecord& point : points) point.scale_offset = &header;
  EXPECT_EQ(written("out.txt", header, points,
                    [](LASoutputOpener& o) {
                      // "original" takes the columns from the parse string that the PTS input kept
                      // in its record.
                      o.pts = true;
                      o.parse_string = "original";
                    }),
            text);
}

TEST(TextWriter, PtxOutputWithoutItsRecordWritesPts) {
  ScratchDirectory directory;
  std::string result;
  const std::string messages = messages_of([&] {
    result = written("out.txt", header_for(0), {}, [](LASoutputOpener& o) { o.ptx = true; });
  });
  EXPECT_EQ(result, "0       \n");
  EXPECT_THAT(messages, HasSubstr("WARNING: found no VLR with PTX info.\n"
                                  "         outputting PTS instead ...\n"));
}

TEST(VrmlWriter, ColoursFollowTheCoordinates) {
  ScratchDirectory directory;
  const LASheader header = header_for(2);
  LASpointRecord point = point_of(header, 100, 200, 300);
  // Colours are taken from the low byte: 65535 and 255 both end in 255 and give 1.00, while 256
  // has a low byte of 0 and gives 0.00.
  point.rgb = {65535, 255, 256, 0};
  EXPECT_EQ(written("p.wrl", header, {point}),
            "#VRML V2.0 utf8\nShape {\n\tgeometry PointSet {\n\t\tcoord Coordinate {\n"
            "\t\t\tpoint [\n1.00 2.00 3.00\n\t\t\t]\n\t\t}\n\t\tcolor Color {\n\t\t\tcolor [\n"
            "1.00 1.00 0.00\n\t\t\t]\n\t\t}\n\t}\n}\n");
}

TEST(VrmlWriter, PointsWithoutColourGetAMaterial) {
  ScratchDirectory directory;
  const std::string text = written("p.wrl", header_for(0), {});
  EXPECT_THAT(text, HasSubstr("\t\t\temissiveColor .5 .2 .7\n"));
  EXPECT_THAT(text, testing::Not(HasSubstr("color Color")));
  std::string messages = messages_of([&] {
    // Points of type 1 carry no colour, so asking for RGB brings a warning but does not stop the
    // opening.
    written("p.wrl", header_for(1), {}, [](LASoutputOpener& o) { o.parse_string = "xyzRGB"; });
  });
  EXPECT_EQ(messages, "WARNING: points do not have RGB colors\n");
}

TEST(Writers, FailedWritesAreReported) {
  ScratchDirectory directory;
  const LASheader header = header_for(0);
  for (const char* extension : {"txt", "wrl", "bin", "qi"}) {
    const std::string name = std::string("full.") + extension;
    // /dev/full can be opened, but writes to it fail for lack of space. The link gives it an
    // extension, from which the opener picks the format.
    std::filesystem::create_symlink("/dev/full", name);
    LASoutputOpener opener;
    opener.set_file_name(name);
    const std::string messages = messages_of([&] {
      std::unique_ptr<LASwriter> writer = opener.open(header);
      ASSERT_TRUE(writer) << extension;
      const LASpointRecord point = point_of(header, 1, 2, 3);
      // So many points outgrow an ordinary output buffer, so writes fail along the way as well as
      // at the end. The writer has to remember this until close() can report it.
      for (int i = 0; i < 100000; ++i) writer->write_point(point);
      EXPECT_FALSE(writer->close(true)) << extension;
    });
    EXPECT_THAT(messages, HasSubstr("ERROR: ")) << extension;
  }
}

}  // namespace
}  // namespace quorvel
