/*
 * Reads and writes a binary point format whose records hold integer coordinates, counted in whole
 * units from an origin. On the reading side, open checks a header of 56 bytes, works out the
 * record layout from it, reads a few records spread over the file to get a bounding box, and goes
 * back to the first record. Sequential reading and seeking share points_read, which must agree
 * with the position of the stream. On the writing side, open fixes units, origin and layout,
 * write_point builds each record in a small buffer, and close corrects the count in the header if
 * it differs from the points written.
 */
#include "formats/bin.h"

#include <algorithm>
#include <array>

#include "formats/foreign_writer.h"
#include "platform/file.h"
#include "point/rounding.h"
#include "stream/byte_order.h"
#include "stream/file_byte_stream.h"

namespace quorvel {
namespace {

constexpr int32_t kHeaderSize = 56;
constexpr int32_t kShortRecordVersion = 20010712;
constexpr int32_t kLongRecordVersion = 20020715;
constexpr int32_t kRecognitionValue = 970401;
constexpr std::string_view kRecognitionText = "CXYZ";
constexpr size_t kShortRecord = 16, kLongRecord = 20, kWord = 4;
// The count follows four fields of four bytes each, so it starts at byte 16; close in the writer
// overwrites it there.
constexpr int64_t kCountPosition = 16;
constexpr int kReadBufferSize = 524288;
constexpr int64_t kSamples = 10;
constexpr double kTimeUnitsPerSecond = 5000;
// A time word is read by multiplying, which for a third of all words differs from dividing by
// kTimeUnitsPerSecond in the last bit.
constexpr double kSecondsPerTimeUnit = 0.0002;
// In a 16 byte record the intensity shares a 16 bit word with the echo code, which takes the two
// bits above it.
constexpr int kIntensityBits = 14;

// The echo code as return number and number of returns.
constexpr std::array<std::array<uint8_t, 2>, 4> kEchoReturns{{{1, 1}, {1, 2}, {2, 3}, {2, 2}}};

// Goes the other way from kEchoReturns, but with loss: return 3 of 5 becomes code 2 and reads back
// as 2 of 3, and return 5 of 5 becomes code 3 and reads back as 2 of 2.
uint8_t echo_of(const LASpointRecord& point) {
  const unsigned number = point.return_number;
  const unsigned count = point.number_of_returns;
  if (count <= 1) return 0;
  if (number == 1) return 1;
  return number >= count ? 3 : 2;
}

}  // namespace

bool LASreaderBIN::open_file(const std::string& file_name) {
  if (!can_read_twice(file_name)) return false;
  std::unique_ptr<FileByteStreamIn> stream = FileByteStreamIn::open(file_name, kReadBufferSize);
  // This clears the header, the counts and the point format, so it has to come before open fills
  // them from the file.
  if (!stream) return fail_to_open(file_name);
  begin_header("BIN", file_name);
  return open(std::move(stream));
}

// Fields are gathered first and judged after the try block, so a header that is too short gets the
// reading error and not one about a wrong value.
bool LASreaderBIN::open(std::unique_ptr<ByteStreamIn> stream) {
  stream_ = std::move(stream);
  int32_t header_size = 0, version = 0, recognition = 0, count = 0, units = 0;
  std::string_view recognition_text;
  Triple origin{};
  int32_t time_flag = 0, colour_flag = 0;
  try {
    const uint8_t* bytes = stream_->take(kHeaderSize);
    header_size = load<int32_t>(bytes);
    version = load<int32_t>(bytes + 4);
    recognition = load<int32_t>(bytes + 8);
    recognition_text = {reinterpret_cast<const char*>(bytes + 12), 4};
    // The view refers to bytes handed out by the stream, so the comparison is made here and later
    // only its emptiness is asked for.
    if (recognition_text != kRecognitionText) recognition_text = {};
    count = load<int32_t>(bytes + 16);
    units = load<int32_t>(bytes + 20);
    for (const Axis axis : kAxes) origin[axis] = load<double>(bytes + 24 + 8 * axis);
    time_flag = load<int32_t>(bytes + 48);
    colour_flag = load<int32_t>(bytes + 52);
  } catch (const EndOfData&) {
    return fail("ERROR: reading terrasolid header\n");
  }
  if (header_size != kHeaderSize) return fail("ERROR: corrupt terrasolid header. size != 56.\n");
  if (recognition != kRecognitionValue) {
    return fail("ERROR: corrupt terrasolid header. recog_val != 970401.\n");
  }
  if (recognition_text.empty()) {
    return fail("ERROR: corrupt terrasolid header. recog_str != CXYZ.\n");
  }
  // Both the scale factor and the offset divide by units, so zero must be turned away before that.
  if (units <= 0) return fail("ERROR: corrupt terrasolid header. units %d <= 0.\n", units);
  if (count < 0) return fail("ERROR: corrupt terrasolid header. %d points.\n", count);

  // Any version other than kLongRecordVersion is read as 16 byte records.
  long_records_ = version == kLongRecordVersion;
  has_time_ = time_flag != 0;
  has_colour_ = colour_flag != 0;
  // A long record with both extra words takes 20 + 4 + 4 = 28 bytes. Only seek uses this size;
  // read_next_point takes the parts one by one, and the two must add up to the same.
  record_size_ = (long_records_ ? kLongRecord : kShortRecord) + (has_time_ ? kWord : 0) +
                 (has_colour_ ? kWord : 0);
  const auto point_type = static_cast<uint8_t>((has_time_ ? 1 : 0) + (has_colour_ ? 2 : 0));
  if (!set_point_format(point_type)) return fail();
  // Needed before the sampling below, since seek and read_next_point both refuse to go beyond
  // point_count.
  set_point_count(count, false);
  // A stored X stands for (X - origin) / units, here split into scale and offset. With 100 units
  // and an origin of 5000 the scale is 0.01 and the offset -50, so a stored 12345 is 73.45.
  for (const Axis axis : kAxes) {
    header.scale_factor(axis) = 1.0 / units;
    header.offset(axis) = -origin[axis] / units;
  }
  file_scaling_ = header.scale_offset();

  // The box of a sample of the records.
  header.bounding_box() = BoundingBox::unset();
  points_read = 0;
  if (count > 0) {
    if (!read_next_point()) return fail();
    // With 1000 points the step is 100 and the records 0, 100, up to 900 are read. With ten or
    // fewer only the first is read; the test on count also keeps a step of zero from looping for
    // ever.
    const int64_t step = count / kSamples;
    for (int64_t index = step; count > kSamples && index < count; index += step) {
      if (!seek(index) || !read_next_point()) return fail();
    }
  }
  // The sampled records were counted by read_next_point and will be read again, so the counters
  // start over.
  header.number_of_points_by_return[0] = header.number_of_points_by_return[1] = 0;
  // In an empty file seek refuses even index 0, which is no failure here.
  return seek(0) || count == 0;
}

bool LASreaderBIN::seek(int64_t point_index) {
  if (point_index >= point_count || point_index < 0) return false;
  points_read = point_index;
  return stream_->seek(kHeaderSize + point_index * static_cast<int64_t>(record_size_));
}

bool LASreaderBIN::read_next_point() {
  if (points_read >= point_count) return false;
  point.zero();
  // Names the part being read, so that the one handler below can report which of them was cut
  // short.
  const char* failure = nullptr;
  try {
    failure = long_records_ ? "ERROR: reading terrasolid point after %u of %u\n"
                            : "ERROR: reading terrasolid row after %u of %u\n";
    const uint8_t* bytes = stream_->take(long_records_ ? kLongRecord : kShortRecord);
    uint8_t echo = 0;
    if (long_records_) {
      point.X = load<int32_t>(bytes);
      point.Y = load<int32_t>(bytes + 4);
      point.Z = load<int32_t>(bytes + 8);
      point.classification = bytes[12] & 31;
      // The mask keeps the code within the four entries of kEchoReturns.
      echo = bytes[13] & 3;
      point.point_source_ID = load<uint16_t>(bytes + 16);
      point.intensity = load<uint16_t>(bytes + 18);
    } else {
      point.classification = bytes[0] & 31;
      point.point_source_ID = bytes[1];
      // A word of 0xC064 splits into echo 3 and intensity 100.
      const auto packed = load<uint16_t>(bytes + 2);
      point.intensity = packed & ((1U << kIntensityBits) - 1);
      echo = static_cast<uint8_t>(packed >> kIntensityBits);
      point.X = load<int32_t>(bytes + 4);
      point.Y = load<int32_t>(bytes + 8);
      point.Z = load<int32_t>(bytes + 12);
    }
    point.return_number = kEchoReturns[echo][0] & 7;
    point.number_of_returns = kEchoReturns[echo][1] & 7;
    ++header.number_of_points_by_return[echo < 2 ? 0 : 1];
    if (has_time_) {
      failure = "ERROR: reading terrasolid time\n";
      point.gps_time = stream_->read_le<uint32_t>() * kSecondsPerTimeUnit;
    }
    if (has_colour_) {
      failure = "ERROR: reading terrasolid color\n";
      // The whole word is taken although three bytes are used, so that the next record starts in
      // the right place.
      const uint8_t* colour = stream_->take(kWord);
      for (size_t channel = 0; channel < 3; ++channel) {
        point.rgb[channel] = static_cast<uint16_t>(colour[channel] << 8);
      }
    }
  } catch (const EndOfData&) {
    return fail(failure, static_cast<unsigned>(points_read), static_cast<unsigned>(point_count));
  }
  Triple world{};
  // Uses the scaling saved at opening, because the raw integers are in the file's units even if
  // the header's scaling has been changed since.
  for (const Axis axis : kAxes) world[axis] = file_scaling_.to_world(axis, point.raw(axis));
  header.include(world);
  ++points_read;
  return true;
}

LASwriterBIN::~LASwriterBIN() {
  if (stream_) static_cast<void>(close(true));
}

bool LASwriterBIN::open_file(const std::string& file_name, const LASheader& header,
                             const char* version, int io_buffer_size) {
  std::unique_ptr<FileByteStreamOut> stream = FileByteStreamOut::open(file_name, io_buffer_size);
  if (!stream) {
    report("ERROR: cannot open file '%s'\n", file_name.c_str());
    return false;
  }
  return open(std::move(stream), header, version);
}

bool LASwriterBIN::open_stdio(const LASheader& header, const char* version) {
  return open(std::make_unique<FileByteStreamOut>(File::standard_output()), header, version);
}

bool LASwriterBIN::open(std::unique_ptr<ByteStreamOut> stream, const LASheader& header,
                        const char* version) {
  stream_ = std::move(stream);
  long_records_ = contains(version, "ts16");
  // The format has one unit for all axes, so the finest scale decides: 0.01, 0.01 and 0.001 give
  // 1000 units.
  const double finest =
      std::min({header.x_scale_factor, header.y_scale_factor, header.z_scale_factor});
  const double units = 1 / finest;
  // Written as a negated range so that a NaN is refused as well; a scale above 1 would give less
  // than one unit.
  if (!(units >= 1 && units <= std::numeric_limits<int32_t>::max())) {
    report("ERROR: scale factor %g gives no terrasolid units\n", finest);
    stream_.reset();
    return false;
  }
  units_ = static_cast<int32_t>(units);
  // Mirrors the reader's offset: an offset of -50 at a scale of 0.01 gives an origin of 5000.
  for (const Axis axis : kAxes) origin_[axis] = -(header.offset(axis) / finest);
  // A point initialised from the header tells whether points carry time and colour.
  const LASpointRecord layout = [&] {
    LASpointRecord point;
    static_cast<void>(header.init_point(point));
    return point;
  }();
  has_time_ = layout.has_gps_time;
  has_colour_ = layout.has_rgb;
  count_in_header_ = header.point_count() & 0xFFFFFFFF;
  points_written = 0;

  stream_->write_le(kHeaderSize);
  stream_->write_le(long_records_ ? kLongRecordVersion : kShortRecordVersion);
  stream_->write_le(kRecognitionValue);
  stream_->write_text(kRecognitionText);
  stream_->write_le(static_cast<int32_t>(count_in_header_));
  stream_->write_le(units_);
  for (const Axis axis : kAxes) stream_->write_le(origin_[axis]);
  stream_->write_le(int32_t{has_time_});
  return stream_->write_le(int32_t{has_colour_});
}

bool LASwriterBIN::write_point(const LASpointRecord& point) {
  // All three axes are converted before anything is written, so a coordinate that does not fit
  // leaves no partial record.
  std::array<int32_t, 3> steps{};
  for (const Axis axis : kAxes) {
    const double world = point.world(axis);
    const std::optional<int32_t> step = round_checked<int32_t>(units_ * world + origin_[axis]);
    if (!step) {
      report("ERROR: %c coordinate %.10g does not fit 32 bits in terrasolid units of 1/%d\n",
             axis_letter(axis), world, units_);
      return false;
    }
    steps[axis] = *step;
  }
  std::array<uint8_t, kLongRecord + 2 * kWord> record{};
  uint8_t* cursor = record.data();
  // The type of the argument decides how many bytes are stored, so the casts at the calls are part
  // of the layout.
  const auto put = [&cursor](auto value) {
    store(cursor, value);
    cursor += sizeof value;
  };
  const auto put_coordinates = [&] {
    for (const int32_t step : steps) put(step);
  };
  const uint8_t echo = echo_of(point);
  if (long_records_) {
    put_coordinates();
    put(uint8_t{point.classification});
    put(echo);
    put(uint16_t{0});
    put(point.point_source_ID);
    put(point.intensity);
  } else {
    put(uint8_t{point.classification});
    put(static_cast<uint8_t>(point.point_source_ID));
    // Without the mask an intensity above 16383 would spill into the echo bits; 20000 is stored as
    // 3616.
    put(static_cast<uint16_t>((point.intensity & 0x3FFF) | echo << kIntensityBits));
    put_coordinates();
  }
  if (has_time_) put(truncate_wrapped<uint32_t>(point.gps_time * kTimeUnitsPerSecond + 0.5));
  if (has_colour_) {
    for (size_t channel = 0; channel < 3; ++channel) {
      put(static_cast<uint8_t>(point.rgb[channel] >> 8));
    }
    // Fills the colour up to the four bytes that the reader takes.
    put(uint8_t{0});
  }
  if (!stream_->write_bytes({record.data(), cursor})) return false;
  ++points_written;
  return true;
}

std::optional<int64_t> LASwriterBIN::close(bool /*update_point_count*/) {
  if (!stream_) return std::nullopt;
  bool written = true;
  if (points_written != count_in_header_) {
    if (stream_->can_seek()) {
      // Returns to the end after patching the count, so the stream is not left inside the header.
      written = stream_->seek(kCountPosition) &&
                stream_->write_le(static_cast<int32_t>(points_written)) && stream_->seek_to_end();
    } else {
      report("ERROR: stream not seekable. cannot update header from %lld to %lld points.\n",
             static_cast<long long>(count_in_header_), static_cast<long long>(points_written));
    }
  }
  return close_output(*this, stream_, written);
}

}  // namespace quorvel
