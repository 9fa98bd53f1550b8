/*
 * Checks the reader against a second, independent decoding of LAS files. For each point, decoded
 * builds a flat list of integers straight from the file's bytes and delivered builds the same list
 * from the LASpointRecord that the library filled. The two functions share nothing but the order
 * of their values, so a field added to one must be added to the other at the same place. Header
 * fields and world coordinates are compared with the raw bytes as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "support/files.h"
#include "support/points.h"

// The reference files hold awkward points of every layout. Each field of each point is decoded here
// from the file's bytes by the standard's tables alone, and must be what the library delivers.

namespace quorvel {
namespace {

// Where the optional items of a point data format begin in its record; 0 where it has none.
struct Layout {
  // colours is the number of 16-bit channels, 3 or 4 where there are any. size is the length of
  // the standard fields, so extra bytes begin there.
  size_t gps_time, rgb, colours, wave_packet, size;
};
// Indexed by point format, 0 to 10. Format 5, for example, has its time at 20, three colours at 28
// and the wave packet at 34, and 34 + 29 gives the size 63.
constexpr Layout kLayouts[] = {
    {0, 0, 0, 0, 20},   {20, 0, 0, 0, 28},   {0, 20, 3, 0, 26},   {20, 28, 3, 0, 34},
    {20, 0, 0, 28, 57}, {20, 28, 3, 34, 63}, {22, 0, 0, 0, 30},   {22, 30, 3, 0, 36},
    {22, 30, 4, 0, 38}, {22, 0, 0, 30, 59},  {22, 30, 4, 38, 67},
};

// Takes count bits from bit first upward. For example, bits(0x51, 3, 3) shifts 81 down to 10 and
// masks it with 7, giving 2.
int bits(int byte, int first, int count) { return byte >> first & ((1 << count) - 1); }

// The values of one record, in the order of `delivered`.
std::vector<int64_t> decoded(const Bytes& file, size_t at, int format, size_t record_length) {
  const Layout& layout = kLayouts[static_cast<size_t>(format)];
  const auto u8 = [&](size_t offset) { return int{file.get<uint8_t>(at + offset)}; };
  std::vector<int64_t> values{file.get<int32_t>(at), file.get<int32_t>(at + 4),
                              file.get<int32_t>(at + 8), file.get<uint16_t>(at + 12)};
  if (format < 6) {
    const int returns = u8(14), classes = u8(15);
    values.insert(values.end(), {bits(returns, 0, 3), bits(returns, 3, 3), bits(returns, 6, 1),
                                 bits(returns, 7, 1), bits(classes, 0, 5), bits(classes, 5, 1),
                                 bits(classes, 6, 1), bits(classes, 7, 1),
                                 file.get<int8_t>(at + 16), u8(17), file.get<uint16_t>(at + 18)});
  } else {
    // The legacy fields stand in for the wider ones as far as they reach.
    int number = bits(u8(14), 0, 4), count = bits(u8(14), 4, 4);
    const int flags = u8(15), classification = u8(16);
    const int16_t angle = file.get<int16_t>(at + 18);
    // The wide angle counts steps of 0.006 degrees while the legacy field holds whole degrees in 8
    // bits: 5000 becomes 30, and 30000 becomes 180, which the clamp below turns into 127.
    const double degrees = std::round(static_cast<float>(angle) * 0.006F);
    // The legacy fields hold at most 7 returns. When there are more, the last return must stay
    // recognisable: of 10 returns, number 10 becomes 7, numbers 7 to 9 become 6, and 1 to 6 stay
    // as they are.
    int legacy_number = number, legacy_count = count;
    if (count > 7) {
      legacy_count = 7;
      if (number > 6) legacy_number = number < count ? 6 : 7;
    }
    // A class of 32 or more does not fit the five legacy bits and gives 0 there; the full class
    // comes later in the list, with the other unreduced values.
    values.insert(values.end(),
                  {legacy_number & 7, legacy_count & 7, bits(flags, 6, 1), bits(flags, 7, 1),
                   classification < 32 ? classification : 0, bits(flags, 0, 1), bits(flags, 1, 1),
                   bits(flags, 2, 1), static_cast<int64_t>(std::clamp(degrees, -128.0, 127.0)),
                   u8(17), file.get<uint16_t>(at + 20), angle, bits(flags, 4, 2), bits(flags, 0, 4),
                   classification, number, count});
  }
  // The time is compared by its 64 bits, so negative zero or a NaN must match exactly. A missing
  // time is 0, the bits of 0.0.
  values.push_back(layout.gps_time == 0 ? 0 : file.get<int64_t>(at + layout.gps_time));
  // Absent colours and wave packets are filled with zeros, as delivered lists the point's whole
  // arrays for every format.
  for (size_t i = 0; i < 4; ++i) {
    values.push_back(i < layout.colours ? file.get<uint16_t>(at + layout.rgb + 2 * i) : 0);
  }
  for (size_t i = 0; i < 29; ++i) {
    values.push_back(layout.wave_packet == 0 ? 0 : u8(layout.wave_packet + i));
  }
  for (size_t i = layout.size; i < record_length; ++i) values.push_back(u8(i));
  return values;
}

// Lists the fields in the order decoded uses; the extended ones appear just for formats 6 and up.
std::vector<int64_t> delivered(const LASpointRecord& point, int format) {
  std::vector<int64_t> values{point.X,
                              point.Y,
                              point.Z,
                              point.intensity,
                              point.return_number,
                              point.number_of_returns,
                              point.scan_direction_flag,
                              point.edge_of_flight_line,
                              point.classification,
                              point.synthetic_flag,
                              point.keypoint_flag,
                              point.withheld_flag,
                              point.scan_angle_rank,
                              point.user_data,
                              point.point_source_ID};
  if (format >= 6) {
    values.insert(values.end(), {point.extended_scan_angle, point.extended_scanner_channel,
                                 point.extended_classification_flags, point.extended_classification,
                                 point.extended_return_number, point.extended_number_of_returns});
  }
  values.push_back(std::bit_cast<int64_t>(point.gps_time));
  values.insert(values.end(), point.rgb.begin(), point.rgb.end());
  values.insert(values.end(), point.wave_packet.begin(), point.wave_packet.end());
  values.insert(values.end(), point.extra_bytes.begin(), point.extra_bytes.end());
  return values;
}

TEST(ReferenceFiles, EveryFieldOfEveryPointIsWhatTheBytesSay) {
  for (const char* name : {"format0", "format1", "format3", "format5_extra3", "format6", "format7",
                           "format10_extra18"}) {
    SCOPED_TRACE(name);
    const Bytes file = read_file(test_data(format_text("las/%s.las", name)));
    const ScratchDirectory scratch;
    write_file("in.las", file);
    const Reading reading = read_input("-i in.las");
    ASSERT_TRUE(reading.opened) << reading.messages;
    EXPECT_EQ(reading.messages, "");
    EXPECT_FALSE(reading.failed);

    const int format = file.get<uint8_t>(104);
    const size_t record_length = file.get<uint16_t>(105);
    const size_t start = file.get<uint32_t>(96);
    // Formats below 6 have a 32-bit count at byte 107. Byte 25 is the minor version, and from 4 on
    // the 64-bit count is at 247.
    const uint64_t count = format < 6 ? file.get<uint32_t>(107)
                                      : file.get<uint64_t>(file.get<uint8_t>(25) >= 4 ? 247 : 107);
    ASSERT_EQ(reading.points.size(), count);
    // The file must end with its last point, so that a wrong start or record length cannot go
    // unnoticed.
    ASSERT_EQ(start + count * record_length, file.size());
    EXPECT_EQ(reading.header.point_data_format, format);
    for (const Axis axis : kAxes) {
      EXPECT_EQ(reading.header.scale_factor(axis), file.get<double>(131 + 8 * axis));
      EXPECT_EQ(reading.header.offset(axis), file.get<double>(155 + 8 * axis));
      // Maximum and minimum alternate by axis, hence the step of 16: 179 and 187 for x, 195 and
      // 203 for y.
      EXPECT_EQ(reading.header.max(axis), file.get<double>(179 + 16 * axis));
      EXPECT_EQ(reading.header.min(axis), file.get<double>(187 + 16 * axis));
    }

    for (size_t i = 0; i < count; ++i) {
      const std::vector<int64_t> expected =
          decoded(file, start + i * record_length, format, record_length);
      ASSERT_EQ(delivered(reading.points[i], format), expected) << "point " << i;
      for (const Axis axis : kAxes) {
        // The list begins with X, Y and Z, so the axis serves as its index. The result must be
        // equal to the last bit, which relies on multiplying first and then adding, in doubles.
        const double world =
            static_cast<double>(expected[axis]) * file.get<double>(131 + 8 * axis) +
            file.get<double>(155 + 8 * axis);
        ASSERT_EQ(reading.positions[i][axis], world) << "point " << i;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel
