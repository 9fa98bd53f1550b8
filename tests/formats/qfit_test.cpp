/*
 * Checks the QFIT reader and writer, whose files consist of 4-byte words in records of 40, 48 or
 * 56 bytes. qfit_file lays out input in either byte order, and open_writer gets a writer through
 * the output opener, whose files are then compared word by word. Longitudes run from 0 to 360 in
 * the file and become negative west of Greenwich in the points. The writer must refuse coordinates
 * that are no degrees and times that do not fit, without harming the points it accepts.
 */
#include "formats/qfit.h"

#include <gmock/gmock.h>

#include "open/output_opener.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// Values as the file has them: time in milliseconds, latitude and longitude in millionths of a
// degree, elevation in millimetres and the angles in thousandths of a degree.
struct QfitRecord {
  int32_t time, latitude, longitude, elevation, strength, azimuth, pitch, roll, pulse_width;
};

// A file of records of `length` bytes, in little- or big-endian words.
Bytes qfit_file(int32_t length, const std::vector<QfitRecord>& records, bool big_endian = false) {
  Bytes file;
  const auto word = [&](int32_t value) {
    if (big_endian) {
      file.put_big_endian<int32_t>(value);
    } else {
      file.put<int32_t>(value);
    }
  };
  // Two header records come first, each as long as a data record. One starts with that length, the
  // other with -9000000 and the offset of the data, which is 80 for records of 40 bytes.
  word(length);
  file.zeros(static_cast<size_t>(length) - 4);
  word(-9000000);
  word(2 * length);
  file.zeros(static_cast<size_t>(length) - 8);
  for (const QfitRecord& r : records) {
    // These ten words make the 40 bytes shared by all three lengths; the strength is the sixth of
    // them, at offset 20. Records of 48 bytes add two words, and those of 56 add two more.
    for (const int32_t value : {r.time, r.latitude, r.longitude, r.elevation, 0, r.strength,
                                r.azimuth, r.pitch, r.roll, 0}) {
      word(value);
    }
    if (length >= 48) {
      word(r.pulse_width);
      word(0);
    }
    if (length == 56) {
      word(0);
      word(0);
    }
  }
  return file;
}

TEST(Qfit, ReadsEitherByteOrder) {
  ScratchDirectory directory;
  const std::vector<QfitRecord> records{
      {1500, 70000000, 359000000, 1234, 70000, 90000, -2000, 3000, 0},
      {2500, -70500000, 10000000, -5, 3, 0, 0, 0, 0},
  };
  for (const bool big_endian : {false, true}) {
    write_file("p.qi", qfit_file(40, records, big_endian));
    const Reading reading = read_input("-i p.qi");
    ASSERT_EQ(reading.points.size(), 2U) << reading.messages;
    EXPECT_EQ(reading.header.point_data_format, 1);
    EXPECT_EQ(reading.header.point_data_record_length, 40);
    EXPECT_EQ(reading.header.attribute_set.attribute_count(), 3U);
    EXPECT_FALSE(reading.header.payload_of(kGeoKeys).empty());
    const LASpointRecord& point = reading.points[0];
    EXPECT_EQ(point.gps_time, 1.5);
    // 359 degrees east is 1 degree west.
    EXPECT_NEAR(reading.positions[0][kX], -1, 1e-9);
    EXPECT_NEAR(reading.positions[0][kY], 70, 1e-9);
    EXPECT_NEAR(reading.positions[0][kZ], 1.234, 1e-9);
    // The intensity keeps the low 16 bits of the strength, here 4464.
    EXPECT_EQ(point.intensity, 70000 - 65536);
    // The scan angle is the azimuth less 180 degrees, held to the range of a signed byte: 90 gives
    // -90, and 0 gives -180, which becomes -128.
    EXPECT_EQ(point.scan_angle_rank, -90);
    EXPECT_EQ(reading.points[1].scan_angle_rank, -128);
    const Bytes extra(point.extra_bytes.begin(), point.extra_bytes.end());
    // Azimuth, pitch and roll also stay as extra attributes, unrounded, in 4 bytes each.
    EXPECT_EQ(extra.get<int32_t>(0), 90000);
    EXPECT_EQ(extra.get<int32_t>(4), -2000);
    EXPECT_EQ(extra.get<int32_t>(8), 3000);
  }
}

TEST(Qfit, RecordsOf48BytesCarryThePulseWidth) {
  ScratchDirectory directory;
  write_file("p.qi", qfit_file(48, {{0, 0, 0, 0, 0, 359000, 0, 0, 0x1207}}));
  const Reading reading = read_input("-i p.qi");
  ASSERT_EQ(reading.points.size(), 1U) << reading.messages;
  // The 40 bytes of the shorter version and one for the pulse width.
  EXPECT_EQ(reading.header.point_data_record_length, 41);
  // Only the low byte of the pulse width 0x1207 is kept.
  EXPECT_EQ(reading.points[0].extra_bytes.back(), 7);
  // 359 - 180 = 179 is held to 127, the other end of the range.
  EXPECT_EQ(reading.points[0].scan_angle_rank, 127);
}

TEST(Qfit, RescalingRequantizesFarFromTheEquator) {
  ScratchDirectory directory;
  write_file("p.qi", qfit_file(40, {{0, 70000000, 10000000, 1234, 0, 0, 0, 0, 0}}));
  const Reading reading = read_input("-i p.qi -rescale 0.0001 0.0001 0.01");
  ASSERT_EQ(reading.points.size(), 1U) << reading.messages;
  EXPECT_FALSE(reading.failed);
  // In the new steps latitude 70 is 700000, and the elevation 1.234 becomes 123 hundredths.
  EXPECT_EQ(reading.positions[0], (Triple{10, 70, 1.23}));
}

TEST(Qfit, CorruptHeadersAreRefused) {
  ScratchDirectory directory;
  // 44 is none of the three record lengths.
  write_file("p.qi", qfit_file(40, {}).set<int32_t>(0, 44));
  EXPECT_THAT(read_input("-i p.qi").messages, HasSubstr("ERROR: corrupt QFIT header.\n"));
  // Offset 44 holds the start of the data; here it points far past the end of an 80-byte file.
  write_file("p.qi", qfit_file(40, {}).set<int32_t>(44, 1 << 30));
  EXPECT_FALSE(read_input("-i p.qi").opened);
}

// The writer that the output opener chooses for the name, and a point laid out for the header;
// null when either fails.
std::unique_ptr<LASwriter> open_writer(const std::string& name, const LASheader& header,
                                       LASpointRecord& point) {
  if (!header.init_point(point)) return nullptr;
  LASoutputOpener opener;
  opener.set_file_name(name);
  // The opener is gone once this returns, while the writer lives on with the caller.
  return opener.open(header);
}

TEST(Qfit, WriterTurnsLongitudesBackAndRefusesOtherCoordinates) {
  ScratchDirectory directory;
  LASheader header = header_for(1);
  header.set_scale_factors({1e-7, 1e-7, 0.01});
  LASpointRecord point;
  const std::unique_ptr<LASwriter> writer = open_writer("out.qi", header, point);
  ASSERT_TRUE(writer);
  point.X = -10000000;  // -1 degree.
  point.Y = 455000000;
  point.Z = 123;
  point.gps_time = -1.5;
  point.scan_angle_rank = -20;
  ASSERT_TRUE(writer->write_point(point));
  point.Y = 1000000000;  // 100 degrees.
  EXPECT_THAT(messages_of([&] { EXPECT_FALSE(writer->write_point(point)); }),
              HasSubstr("no longitude and latitude"));
  point.Y = 455000000;
  // That would be 300,000,000,000 ms. The latitude was put right first, so the time is the only
  // reason left to refuse the point.
  point.gps_time =
      -3e8;  // Adjusted standard time of 2005, far more milliseconds than 32 bits hold.
  EXPECT_THAT(messages_of([&] { EXPECT_FALSE(writer->write_point(point)); }),
              HasSubstr("ERROR: GPS time -3e+08 does not fit the milliseconds of QFIT\n"));
  ASSERT_TRUE(writer->close(true));

  const Bytes file = read_file("out.qi");
  // Two header records and the one accepted point; the refused ones leave no bytes behind.
  ASSERT_EQ(file.size(), 3U * 40);
  EXPECT_EQ(file.get<int32_t>(0), 40);
  EXPECT_EQ(file.get<int32_t>(40), -9000000);
  EXPECT_EQ(file.get<int32_t>(44), 80);
  // The milliseconds are those of the time without its sign: -1.5 seconds give 1500.
  EXPECT_EQ(file.get<int32_t>(80), 1500);
  EXPECT_EQ(file.get<int32_t>(84), 45500000);
  // -1 degree goes back to 359, in millionths.
  EXPECT_EQ(file.get<int32_t>(88), 359000000);
  EXPECT_EQ(file.get<int32_t>(92), 1230);
  // The scan angle of -20 degrees, in thousandths, lies in the azimuth word, 24 bytes into the
  // record that starts at 80.
  EXPECT_EQ(file.get<int32_t>(104), -20000);
}

// Points in metres seldom come alone: the first of them is reported, and every one is refused.
TEST(Qfit, WriterReportsTheFirstPointThatIsNoLongitudeAndLatitude) {
  ScratchDirectory directory;
  const LASheader header = header_for(0);  // Of scale factors 0.01.
  LASpointRecord point;
  const std::unique_ptr<LASwriter> writer = open_writer("out.qi", header, point);
  ASSERT_TRUE(writer);
  // The accepted point comes after two refused ones, so it also shows that a refusal does not stop
  // the writer. In the fourth case the latitude is valid and the longitude alone must cause the
  // refusal.
  const std::pair<std::array<int32_t, 2>, bool> cases[] = {
      {{50000000, 400000000}, false},  // 500 km east, 4000 km north.
      {{50000100, 400000000}, false},  // 1 m further east.
      {{1000, 4500}, true},            // 10 degrees east, 45 north.
      {{50000000, 0}, false},          // 500 km east on the equator.
      {{0, 9100}, false},              // 91 degrees north.
  };
  // One capture spans the whole loop, so a second report for the later refused points would break
  // the comparison below.
  const std::string messages = messages_of([&] {
    for (const auto& [position, written] : cases) {
      point.X = position[0];
      point.Y = position[1];
      EXPECT_EQ(writer->write_point(point), written) << position[0] << " " << position[1];
    }
  });
  EXPECT_EQ(messages, "ERROR: point at 500000 4e+06 is no longitude and latitude for QFIT\n");
  ASSERT_TRUE(writer->close(true));
  const Bytes file = read_file("out.qi");
  ASSERT_EQ(file.size(), 3U * 40);
  EXPECT_EQ(file.get<int32_t>(84), 45000000);
  EXPECT_EQ(file.get<int32_t>(88), 10000000);
}

TEST(Qfit, UnknownVersionsAreWrittenAs48Bytes) {
  ScratchDirectory directory;
  LASwriterQFIT writer;
  const std::string messages = messages_of([&] {
    ASSERT_TRUE(writer.open_file("out.qi", header_for(1), 60, 4096));
    ASSERT_TRUE(writer.close(true));
  });
  EXPECT_EQ(messages, "WARNING: version 60 of QFIT unknown ... using 48\n");
  EXPECT_EQ(read_file("out.qi").get<int32_t>(0), 48);
  // The substituted version sets the length of both header records, 2 * 48 bytes, and no points
  // follow.
  EXPECT_EQ(read_file("out.qi").size(), 96U);
}

}  // namespace
}  // namespace quorvel
