/*
 * Reads and writes QFIT files, in which two header records are followed by point records of the
 * same length, made of 32-bit words. The first word of the file is that length, and from it the
 * reader also learns the byte order. Because records have a fixed length, the reader computes the
 * number of points from the file size, seeks directly, and samples some points on opening to
 * estimate the box. Angles and pulse width travel as extra-bytes attributes, which reader and
 * writer both find by name through the same table.
 */
#include "formats/qfit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "formats/foreign_writer.h"
#include "platform/file.h"
#include "platform/product.h"
#include "point/rounding.h"
#include "stream/byte_order.h"
#include "stream/file_byte_stream.h"

namespace quorvel {
namespace {

constexpr int32_t kSecondRecordMark = -9000000;
constexpr int64_t kSamples = 50;
constexpr size_t kLongestRecord = 56;
constexpr int32_t kFullCircle = 360000000;  // In millionths of a degree.
constexpr int32_t kHalfCircle = 180000000;
constexpr double kMicroDegrees = 1e6, kMillimetres = 1000, kMilliDegrees = 0.001;

// Also the test for the byte order: 48 with its bytes reversed is 805306368, so a length cannot
// pass in both orders.
bool is_record_length(int32_t length) { return length == 40 || length == 48 || length == 56; }

struct AttributeDeclaration {
  const char* name;
  uint8_t data_type;
  const char* description;
  std::optional<std::array<int64_t, 2>> range;  // With a scale of 0.001.
};

// The position of an entry is its index in `kAttributeErrors` and `attribute_starts_` as well. The
// reader fills the first three from its array of angles, and `kPulseWidth` must stay the last,
// since the declaring loop stops there.
constexpr std::array<AttributeDeclaration, 4> kAttributes{{
    {"scan azimuth", 6, "Scan Azimuth (degrees X 1,000)", std::array<int64_t, 2>{0, 360000}},
    {"pitch", 6, "Pitch (degrees X 1,000)", std::array<int64_t, 2>{-90000, 90000}},
    {"roll", 6, "Roll (degrees X 1,000)", std::array<int64_t, 2>{-90000, 90000}},
    {"pulse width", 1, "Pulse Width (digitizer samples)", std::nullopt},
}};
constexpr std::array<const char*, 4> kAttributeErrors{
    "ERROR: initializing attribute scan_azimuth\n", "ERROR: initializing attribute pitch\n",
    "ERROR: initializing attribute roll\n", "ERROR: initializing attribute pulse width\n"};
constexpr size_t kPulseWidth = 3;

// Geographic coordinates in metres above the WGS 84 ellipsoid.
std::vector<uint8_t> geo_keys() {
  // Four words of header, the last of them the number of keys, then four words for each key with
  // its value at the end, as in 2048, 0, 1, 4326. Another key needs the count of 4 raised.
  constexpr std::array<uint16_t, 20> kKeys{1, 1,    0,    4, 1024, 0,    1,    2, 2048, 0,
                                           1, 4326, 4099, 0, 1,    9001, 4096, 0, 1,    5030};
  std::vector<uint8_t> payload;
  for (const uint16_t word : kKeys) {
    const auto bytes = bytes_of(word);
    payload.insert(payload.end(), bytes.begin(), bytes.end());
  }
  return payload;
}

int32_t word_at(const uint8_t* record, size_t offset, std::endian order) {
  const auto word = load<int32_t>(record + offset);
  return order == std::endian::little ? word : reverse_bytes(word);
}

// Gives 0 for an attribute that the header lacks, whose start is negative, and for a point whose
// extra bytes are too short to hold it.
int32_t attribute_word(const LASpointRecord& point, int start) {
  if (start < 0 || static_cast<size_t>(start) + 4 > point.extra_bytes.size()) return 0;
  return load<int32_t>(point.extra_bytes.data() + start);
}

}  // namespace

bool LASreaderQFIT::open_file(const std::string& file_name) {
  // Opening jumps through the file for its samples and then returns to the first point, which a
  // pipe does not allow.
  if (!can_read_twice(file_name)) return false;
  std::unique_ptr<FileByteStreamIn> stream = FileByteStreamIn::open(file_name);
  if (!stream) return fail_to_open(file_name);
  // `begin_header` starts the header over, so it has to run before the geo keys and before `open`,
  // which adds counts, scale and attributes to the same header.
  begin_header("QFIT", file_name);
  header.add_vlr(kGeoKeys, geo_keys());
  return open(std::move(stream));
}

bool LASreaderQFIT::open(std::unique_ptr<ByteStreamIn> stream) {
  stream_ = std::move(stream);
  int32_t first_word = 0;
  try {
    first_word = stream_->read_le<int32_t>();
  } catch (const EndOfData&) {
    return fail("ERROR: reading QFIT header\n");
  }
  if (is_record_length(first_word)) {
    order_ = std::endian::little;
  } else if (is_record_length(reverse_bytes(first_word))) {
    order_ = std::endian::big;
    first_word = reverse_bytes(first_word);
  } else {
    return fail("ERROR: corrupt QFIT header.\n");
  }
  record_length_ = first_word;
  try {
    // The length word is already consumed, so this takes the remaining length - 4 bytes of the
    // first header record and the 4-byte mark that begins the second. The next word is then the
    // offset of the points.
    stream_->take(static_cast<size_t>(record_length_));
  } catch (const EndOfData&) {
    return fail("ERROR: reading %d bytes until point start offset from QFIT header\n",
                record_length_);
  }
  int32_t offset = 0;
  try {
    offset = stream_->read<int32_t>(order_);
  } catch (const EndOfData&) {
    return fail("ERROR: reading point start offset from QFIT header\n");
  }
  const std::optional<int64_t> size = stream_->size();
  // The points cannot start inside the two header records or beyond the end of the file. An offset
  // equal to the size is accepted and means no points.
  if (!size || offset < 2 * record_length_ || offset > *size) {
    return fail("ERROR: corrupt QFIT header. points start at %d.\n", offset);
  }
  first_record_ = offset;
  // The division drops an incomplete last record: 1000 bytes with points from 96 on and a length
  // of 48 give 904 / 48 = 18 points.
  const int64_t count = (*size - offset) / record_length_;

  header.system_identifier = kSystemIdentifier;
  set_point_count(count, false);
  header.number_of_points_by_return[0] = header.number_of_point_records;
  header.extended_number_of_points_by_return[0] = static_cast<uint64_t>(count);
  // These are the units of the file, millionths of a degree and millimetres, so `read_next_point`
  // can copy the words into X, Y and Z unchanged. Its bounding box uses the same factors.
  header.set_scale_factors({1e-6, 1e-6, 0.001});
  header.set_offsets({0, 0, 0});
  // Only records of 48 bytes get a pulse width. The attributes come before the point format
  // because they decide how many extra bytes a point has.
  if (!declare_attributes(record_length_ == 48) || !set_point_format(1)) return fail();
  for (size_t i = 0; i < kAttributes.size(); ++i) {
    attribute_starts_[i] = header.attribute_set.attribute_offset(kAttributes[i].name);
  }

  points_read = 0;
  past_end_ = false;
  header.bounding_box() = BoundingBox::unset();
  if (count > 0) {
    if (!seek(0) || !read_next_point()) return fail();
    // With 1000 points the step is 20, and points 20, 40 and so on up to 980 are read after the
    // first. Below 50 points the step is 0 and the loop would not advance, hence the test of
    // `count` in its condition; up to 50 points only the first is sampled.
    const int64_t step = count / kSamples;
    for (int64_t index = step; count > kSamples && index < count; index += step) {
      if (!seek(index) || !read_next_point()) return fail();
    }
  }
  // Undoes the sampling, so that reading starts at the first point. `seek` refuses index 0 in a
  // file without points, which is no failure.
  return seek(0) || count == 0;
}

bool LASreaderQFIT::declare_attributes(bool pulse_width) {
  for (size_t i = 0; i < kAttributes.size(); ++i) {
    if (i == kPulseWidth && !pulse_width) break;
    const AttributeDeclaration& declared = kAttributes[i];
    LASextraAttribute descriptor;
    descriptor.data_type = declared.data_type;
    descriptor.name = declared.name;
    descriptor.description = declared.description;
    if (declared.range) {
      descriptor.options =
          LASextraAttribute::kHasMin | LASextraAttribute::kHasMax | LASextraAttribute::kHasScale;
      descriptor.scale[0] = kMilliDegrees;
      // The limits are raw integers in the unit of the scale: 360000 stands for 360 degrees. The
      // descriptor keeps them in unsigned 64-bit slots, and the cast preserves the bits of a
      // negative one such as -90000.
      descriptor.min[0] = std::bit_cast<uint64_t>((*declared.range)[0]);
      descriptor.max[0] = std::bit_cast<uint64_t>((*declared.range)[1]);
    }
    if (header.attribute_set.add_attribute(descriptor) < 0) {
      report("%s", kAttributeErrors[i]);
      return false;
    }
  }
  return true;
}

bool LASreaderQFIT::seek(int64_t point_index) {
  if (point_index >= point_count || point_index < 0) return false;
  points_read = point_index;
  return stream_->seek(first_record_ + point_index * record_length_);
}

bool LASreaderQFIT::read_next_point() {
  if (points_read >= point_count) {
    // Noted by the first read beyond the last point; from then on the box is left as it is.
    past_end_ = true;
    return false;
  }
  const uint8_t* record = nullptr;
  try {
    record = stream_->take(static_cast<size_t>(record_length_));
  } catch (const EndOfData&) {
    return fail("ERROR: reading QFIT point after %u of %u\n", static_cast<unsigned>(points_read),
                static_cast<unsigned>(point_count));
  }
  point.zero();
  const auto word = [&](size_t offset) { return word_at(record, offset, order_); };
  point.gps_time = word(0) * 0.001;
  point.Y = word(4);
  const int32_t longitude = word(8);
  // The file counts longitude eastward through the full circle, the point from -180 to 180:
  // 285000000 becomes -75000000, which is 75 degrees west.
  point.X = longitude > kHalfCircle ? longitude - kFullCircle : longitude;
  point.Z = word(12);
  point.intensity = static_cast<uint16_t>(word(20));
  const int32_t azimuth = word(24);
  // The azimuth is moved from 0 to 360 degrees to -180 to 180 and then limited to what 8 bits
  // hold: 350000 gives 170, stored as 127. The attribute keeps the unlimited value.
  point.scan_angle_rank = static_cast<int8_t>(
      std::clamp<int64_t>(round_clamped<int64_t>(azimuth * kMilliDegrees - 180), -128, 127));
  const std::array<int32_t, 3> angles{azimuth, word(28), word(32)};
  for (size_t i = 0; i < angles.size(); ++i) {
    if (attribute_starts_[i] >= 0)
      store(point.extra_bytes.data() + attribute_starts_[i], angles[i]);
  }
  // The pulse width is at byte 40, just past the end of the shortest record. Its start is negative
  // unless it was declared for this record length.
  if (attribute_starts_[kPulseWidth] >= 0) {
    point.extra_bytes[static_cast<size_t>(attribute_starts_[kPulseWidth])] =
        static_cast<uint8_t>(word(40));
  }
  if (!past_end_) header.include(Triple{point.X * 1e-6, point.Y * 1e-6, point.Z * 0.001});
  ++points_read;
  return true;
}

LASwriterQFIT::~LASwriterQFIT() {
  // A destructor has no way to report the outcome; whoever needs the size or a failed write must
  // call `close`.
  if (stream_) static_cast<void>(close(true));
}

bool LASwriterQFIT::open_file(const std::string& file_name, const LASheader& header, int version,
                              int io_buffer_size) {
  std::unique_ptr<FileByteStreamOut> stream = FileByteStreamOut::open(file_name, io_buffer_size);
  if (!stream) {
    report("ERROR: cannot open file '%s'\n", file_name.c_str());
    return false;
  }
  return open(std::move(stream), header, version);
}

bool LASwriterQFIT::open_stdio(const LASheader& header, int version) {
  return open(std::make_unique<FileByteStreamOut>(File::standard_output()), header, version);
}

bool LASwriterQFIT::open(std::unique_ptr<ByteStreamOut> stream, const LASheader& header,
                         int version) {
  // A coarse test of the whole box, made before anything is written. `write_point` applies the
  // exact limits to each point.
  if (header.min_x <= -361 || header.min_y <= -361 || header.max_x >= 361 || header.max_y >= 361) {
    report("ERROR: bounding box (%g %g / %g %g) exceeds longitude / latitude\n", header.min_x,
           header.min_y, header.max_x, header.max_y);
    return false;
  }
  stream_ = std::move(stream);
  // When scale and offset already are those of the file, the raw integers are written as they
  // stand, without a detour through floating point.
  requantize_ =
      header.scale_factors() != Triple{1e-6, 1e-6, 0.001} || header.offsets() != Triple{0, 0, 0};
  for (size_t i = 0; i < kAttributes.size(); ++i) {
    attribute_starts_[i] = header.attribute_set.attribute_offset(kAttributes[i].name);
  }
  // Version 0 picks the shortest record that holds what the points have: 48 bytes with a pulse
  // width, else 40. It relies on the starts looked up above.
  if (version == 0) {
    record_length_ = attribute_starts_[kPulseWidth] >= 0 ? 48 : 40;
  } else if (is_record_length(version)) {
    record_length_ = version;
  } else {
    report("WARNING: version %d of QFIT unknown ... using 48\n", version);
    record_length_ = 48;
  }
  const auto length = static_cast<size_t>(record_length_);
  // The sizes make the header exactly two records long. For 48 that is 4 + 44 bytes, then 4 + 4 +
  // 40, which add up to the 96 written as the offset. Text too long for its place is cut by
  // `copy`, and a shorter one is followed by zeros.
  std::vector<uint8_t> text(length - 4);
  format_text("via LASwriterQFIT (version %d)", kBuildNumber)
      .copy(reinterpret_cast<char*>(text.data()), text.size());
  std::vector<uint8_t> identifier(length - 8);
  std::string_view(kSystemIdentifier)
      .copy(reinterpret_cast<char*>(identifier.data()), identifier.size());
  if (!stream_->write_le(record_length_)) {
    report("ERROR: while writing version of QFIT header\n");
  } else if (!stream_->write_bytes(text)) {
    report("ERROR: writing first header record of QFIT header\n");
  } else if (!stream_->write_le(kSecondRecordMark)) {
    report("ERROR: while writing -9000000 into QFIT header\n");
  } else if (!stream_->write_le(2 * record_length_)) {
    report("ERROR: while writing offset into QFIT header\n");
  } else if (!stream_->write_bytes(identifier)) {
    report("ERROR: writing second header record of QFIT header\n");
  } else {
    return true;
  }
  // Without a stream, `close` and the destructor have nothing left to do.
  stream_.reset();
  return false;
}

bool LASwriterQFIT::write_point(const LASpointRecord& point) {
  const Triple world = point.world();
  // Written as a negated test so that NaN, for which comparisons are false, is refused too.
  if (!(std::abs(world[kX]) <= 360 && std::abs(world[kY]) <= 90)) {
    // The message appears once, while each such point is still refused.
    if (!std::exchange(refused_coordinates_, true)) {
      report("ERROR: point at %g %g is no longitude and latitude for QFIT\n", world[kX], world[kY]);
    }
    return false;
  }
  // The time becomes a signed 32-bit number of milliseconds, so seconds above 2147483.647 do not
  // fit and the point is refused.
  const std::optional<int32_t> milliseconds =
      round_checked<int32_t>(std::abs(point.gps_time) * 1000);
  if (!milliseconds) {
    report("ERROR: GPS time %g does not fit the milliseconds of QFIT\n", point.gps_time);
    return false;
  }
  // Zeroed and as long as the longest record, so words that are not set are written as 0.
  std::array<uint8_t, kLongestRecord> record{};
  const auto put = [&record](size_t offset, int32_t word) { store(record.data() + offset, word); };
  put(0, *milliseconds);
  const int32_t latitude =
      requantize_ ? round_clamped<int32_t>(world[kY] * kMicroDegrees) : point.Y;
  int32_t longitude = requantize_ ? round_clamped<int32_t>(world[kX] * kMicroDegrees) : point.X;
  // The reverse of the reader's step: -75000000 becomes 285000000.
  if (longitude < 0) longitude += kFullCircle;
  put(4, latitude);
  put(8, longitude);
  put(12, requantize_ ? round_clamped<int32_t>(world[kZ] * kMillimetres) : point.Z);
  put(20, point.intensity);
  put(24, attribute_starts_[0] >= 0 ? attribute_word(point, attribute_starts_[0])
                                    : point.scan_angle_rank * 1000);
  put(28, attribute_word(point, attribute_starts_[1]));
  put(32, attribute_word(point, attribute_starts_[2]));
  const int pulse_width = attribute_starts_[kPulseWidth];
  if (pulse_width >= 0 && static_cast<size_t>(pulse_width) < point.extra_bytes.size()) {
    // In a record of 40 bytes this lies beyond the part that is written, so the pulse width is
    // dropped.
    record[40] = point.extra_bytes[static_cast<size_t>(pulse_width)];
  }
  if (!stream_->write_bytes({record.data(), static_cast<size_t>(record_length_)})) return false;
  ++points_written;
  return true;
}

// The flag has no effect, as the file stores no number of points; the reader derives it from the
// size. Nothing is returned when no output is open, as after an earlier `close`.
std::optional<int64_t> LASwriterQFIT::close(bool /*update_point_count*/) {
  if (!stream_) return std::nullopt;
  return close_output(*this, stream_);
}

}  // namespace quorvel
