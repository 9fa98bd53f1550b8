/*
 * Reads points from lines of text and builds the LAS header that the text lacks. Opening declares
 * the attributes, turns the parse string into a parser, makes a first pass to fill the header if
 * asked, then moves to the first line that parses. That line stays in line_, and the first
 * read_next_point parses it again instead of reading on. Without the first pass, counts and
 * bounding box grow while points are read and are settled in end_points; populated_ tells the two
 * ways apart.
 */
#include "formats/txt_reader.h"

#include <array>
#include <cinttypes>

#include "formats/archive.h"
#include "stream/byte_stream_out.h"

namespace quorvel {
namespace {

constexpr int kTextBufferSize = 2621440;
constexpr size_t kStoredParseString = 15;
constexpr uint16_t kStandardInputYear = 2019;

TextAdjustments adjustments_of(const TextSettings& settings) {
  TextAdjustments adjustments;
  if (settings.ipts) {
    adjustments.intensity_translation = 2048;
  } else if (settings.iptx) {
    adjustments.intensity_scale = 4095;
  }
  // Given settings replace the scanner's defaults, and 0 here, like 1 for the scale, counts as not
  // given. With the default 2048, a PTS value of -1048 becomes 1000.
  if (settings.translate_intensity != 0) {
    adjustments.intensity_translation = settings.translate_intensity;
  }
  if (settings.scale_intensity != 1) adjustments.intensity_scale = settings.scale_intensity;
  adjustments.scan_angle_translation = settings.translate_scan_angle;
  adjustments.scan_angle_scale = settings.scale_scan_angle;
  return adjustments;
}

// Several numbers from one line; nothing unless all of them are there.
template <size_t N>
std::optional<std::array<double, N>> numbers_of(const std::string& line) {
  std::array<double, N> numbers{};
  const char* cursor = line.c_str();
  for (double& number : numbers) {
    char* end = nullptr;
    number = std::strtod(cursor, &end);
    // strtod leaves end at cursor when it finds no number, so a line with two numbers fails where
    // three are wanted. Text after the last number is ignored.
    if (end == cursor) return std::nullopt;
    cursor = end;
  }
  return numbers;
}

std::optional<int64_t> count_of(const std::string& line) {
  char* end = nullptr;
  const long long count = std::strtoll(line.c_str(), &end, 10);
  // Text after the number is ignored, so "1200 points" gives 1200. Callers check the sign and
  // range.
  if (end == line.c_str()) return std::nullopt;
  return count;
}

// What the PTS and PTX records begin with.
void put_scanner_prefix(MemoryByteStreamOut& payload, const TextAdjustments& adjustments,
                        const std::string& parse_string) {
  payload.write_le(adjustments.intensity_translation);
  payload.write_le(adjustments.intensity_scale);
  payload.write_le(uint64_t{0});
  std::array<char, kStoredParseString + 1> text{};
  // Copies 15 characters at most, so the last of the 16 stays zero and ends the text; a longer
  // parse string is cut.
  parse_string.copy(text.data(), kStoredParseString);
  payload.write_le(text);
}

std::vector<uint8_t> bytes_of_stream(const MemoryByteStreamOut& stream) {
  return {stream.data().begin(), stream.data().end()};
}

}  // namespace

// The scanner's position and orientation in a PTX header.
struct LASreaderTXT::Pose {
  int64_t columns = 0, rows = 0;
  std::array<double, 3> translation{};
  std::array<std::array<double, 3>, 3> rotation{};
  std::array<std::array<double, 4>, 4> transformation{};
};

bool LASreaderTXT::open_file(const std::string& file_name, const TextSettings& settings,
                             uint8_t point_type) {
  // Populating reads the input twice, so a source that cannot be is refused before it is opened.
  if (settings.populate_header && !can_read_twice(file_name)) return false;
  std::unique_ptr<ByteStreamIn> stream = open_maybe_piped(file_name, kTextBufferSize);
  if (!stream) return fail_to_open(file_name);
  return open(std::move(stream), file_name, settings, point_type);
}

bool LASreaderTXT::open_stdio(const TextSettings& settings, uint8_t point_type) {
  // Without a file name, open skips the populate pass, which has to open its input a second time.
  return open(std::make_unique<FileByteStreamIn>(File::standard_input(), kTextBufferSize),
              std::nullopt, settings, point_type);
}

bool LASreaderTXT::open(std::unique_ptr<ByteStreamIn> stream,
                        const std::optional<std::string>& file_name, const TextSettings& settings,
                        uint8_t point_type) {
  stream_ = std::move(stream);
  file_name_ = file_name;
  settings_ = settings;
  populated_ = first_point_pending_ = false;
  begin_header("TXT", file_name.value_or(""));
  if (!file_name) {
    header.file_creation_day = 1;
    header.file_creation_year = kStandardInputYear;
  }
  // Declared first: columns_of needs the number of attributes, and the parser needs where their
  // bytes start.
  const std::optional<std::vector<AttributeColumn>> attributes =
      declare_attributes(settings.attributes, header);
  if (!attributes) return fail();
  parse_string_ = settings.parse_string.value_or("xyz");
  const auto columns = columns_of(parse_string_, attributes->size());
  if (!columns) return fail();
  if (point_type == 0) point_type = point_type_of(settings.parse_string.value_or(""));
  if (!is_text_point_type(point_type) || !set_point_format(point_type)) return fail();
  parser_ = TextLineParser(*columns, *attributes, adjustments_of(settings), point_type);
  set_point_count(0, point_type >= kFirstExtendedPointType);

  if (settings.populate_header && file_name && !populate()) return false;
  // After populate the counts are exact, so kKeep stops a scanner header from replacing them.
  if (!position_at_first_point(populated_ ? ScannerHeader::kKeep : ScannerHeader::kCount)) {
    return false;
  }
  if (!populated_) describe_first_point();
  return true;
}

bool LASreaderTXT::is_text_point_type(uint8_t point_type) {
  return point_type <= 3 || (point_type >= kFirstExtendedPointType && point_type <= 8);
}

bool LASreaderTXT::position_at_first_point(ScannerHeader use) {
  // The results are not checked here: when the input ends early, next_point finds no line and the
  // error follows from that. Skipped lines are taken to cover a scanner header, which is then not
  // parsed.
  for (int line = 0; line < settings_.skip_lines; ++line) stream_->read_line(line_);
  if (settings_.skip_lines <= 0 && !read_scanner_header(use)) return false;
  if (!next_point(false)) {
    stream_.reset();
    return fail("ERROR: could not parse any lines with '%s'\n", parse_string_.c_str());
  }
  // The line is gone from the stream, but line_ still holds it for read_next_point.
  first_point_pending_ = true;
  points_read = 0;
  return true;
}

bool LASreaderTXT::read_scanner_header(ScannerHeader use) {
  if (settings_.ipts) return read_pts_header(use);
  if (settings_.iptx) return read_ptx_header(use);
  return true;
}

bool LASreaderTXT::read_pts_header(ScannerHeader use) {
  if (!stream_->read_line(line_)) return fail("ERROR: reading PTS header for '-itps'\n");
  const std::optional<int64_t> count = count_of(line_);
  if (use == ScannerHeader::kSkip) return true;
  // After a populate pass the stated count is not used, so it may be unreadable. Otherwise this
  // test also guards the uses of *count below.
  if (!populated_ && (!count || *count < 0)) {
    return fail("ERROR: parsing number of points for '-itps'\n");
  }
  if (use == ScannerHeader::kAnnounce) {
    report("PTS header states %" PRId64 " points. ignoring ...\n", *count);
    return true;
  }
  if (use == ScannerHeader::kCount) set_scanner_count(*count);
  // Reached by kCount and kKeep, one of which is used per opening, so the record is added once.
  MemoryByteStreamOut payload;
  put_scanner_prefix(payload, adjustments_of(settings_), parse_string_);
  header.add_vlr(kPtsRecord, bytes_of_stream(payload));
  return true;
}

// Reads ten lines: two sizes, the translation, three rows of rotation and four of transformation.
// They are parsed even for kSkip, because the points begin after them.
bool LASreaderTXT::read_ptx_header(ScannerHeader use) {
  Pose pose;
  const auto read_size = [&](int64_t& size, const char* what) {
    if (!stream_->read_line(line_)) return fail("ERROR: reading line with number of %s\n", what);
    const std::optional<int64_t> value = count_of(line_);
    // The limit keeps the product of the sizes inside 64 bits and lets both print as int.
    if (!value || *value < 0 || *value > INT32_MAX) {
      return fail("ERROR: parsing number of %s\n", what);
    }
    size = *value;
    return true;
  };
  if (!read_size(pose.columns, "cols") || !read_size(pose.rows, "rows")) return false;
  const auto read_row = [&]<size_t N>(std::array<double, N>& row, const char* what) {
    if (!stream_->read_line(line_)) return fail("ERROR: reading line with %s\n", what);
    const auto numbers = numbers_of<N>(line_);
    if (!numbers) return fail("ERROR: parsing %s\n", what);
    row = *numbers;
    return true;
  };
  if (!read_row(pose.translation, "translation")) return false;
  for (size_t row = 0; row < 3; ++row) {
    if (!read_row(pose.rotation[row], format_text("rotation row %zu", row).c_str())) return false;
  }
  for (size_t row = 0; row < 4; ++row) {
    const std::string what = format_text("transformation row %zu", row);
    if (!read_row(pose.transformation[row], what.c_str())) return false;
  }
  const int64_t count = pose.columns * pose.rows;
  if (use == ScannerHeader::kSkip) return true;
  if (use == ScannerHeader::kAnnounce) {
    report("PTX header states %d cols by %d rows aka %" PRId64 " points. ignoring ...\n",
           static_cast<int>(pose.columns), static_cast<int>(pose.rows), count);
    return true;
  }
  if (use == ScannerHeader::kCount) set_scanner_count(count);
  MemoryByteStreamOut payload;
  put_scanner_prefix(payload, adjustments_of(settings_), parse_string_);
  payload.write_le(pose.columns);
  payload.write_le(pose.rows);
  payload.write_le(pose.translation);
  payload.write_le(pose.rotation);
  payload.write_le(pose.transformation);
  header.add_vlr(kPtxRecord, bytes_of_stream(payload));
  return true;
}

void LASreaderTXT::set_scanner_count(int64_t count) {
  // A count too large for the legacy fields needs the extended ones even with a legacy point type.
  set_point_count(count,
                  count > kMostLegacyPoints || header.point_data_format >= kFirstExtendedPointType);
}

// Counts exactly the lines that the second pass will deliver.
bool LASreaderTXT::populate() {
  for (int line = 0; line < settings_.skip_lines; ++line) stream_->read_line(line_);
  if (settings_.skip_lines <= 0 && !read_scanner_header(ScannerHeader::kAnnounce)) return false;
  header.bounding_box() = BoundingBox::unset();
  header.extended_number_of_points_by_return = {};
  int64_t count = 0;
  bool late_returns = false;
  while (next_point(true)) {
    ++count;
    const unsigned number =
        point.extended_point_type ? point.extended_return_number : point.return_number;
    // Legacy points are counted here too, and the counts move to the legacy fields below if they
    // fit. Return 0 has no slot.
    if (number != 0) ++header.extended_number_of_points_by_return[number - 1];
    late_returns = late_returns || number >= 6;
    header.include(point.coordinates);
    widen_attribute_ranges(count == 1);
  }
  if (stream_->failed()) return fail();
  if (count == 0) {
    stream_.reset();
    return fail("ERROR: could not parse any lines with '%s'\n", parse_string_.c_str());
  }
  report("counted %" PRId64 " points in populate pass.\n", count);
  // The legacy header has five slots by return, so a single return 6 calls for the extended
  // counts.
  const bool extended = header.point_data_format >= kFirstExtendedPointType ||
                        count > kMostLegacyPoints || late_returns;
  set_point_count(count, extended);
  if (!extended) {
    for (size_t r = 0; r < header.number_of_points_by_return.size(); ++r) {
      header.number_of_points_by_return[r] =
          static_cast<uint32_t>(header.extended_number_of_points_by_return[r]);
    }
    header.extended_number_of_points_by_return = {};
  }
  describe_attributes();
  // The bounding box is quantized with the scale and offset, so these are chosen first.
  choose_scale_and_offset();
  quantize_bounding_box();
  populated_ = true;
  stream_ = open_maybe_piped(*file_name_, kTextBufferSize);
  if (!stream_) return fail("ERROR: could not open '%s' for second pass\n", file_name_->c_str());
  return true;
}

bool LASreaderTXT::next_point(bool quiet) {
  while (stream_->read_line(line_)) {
    // Cleared for each line, so that fields the parse string does not name, or that a failed line
    // filled, do not carry over.
    point.zero();
    if (parser_.parse(line_, point, quiet)) return true;
    report("WARNING: cannot parse '%s' with '%s'. skipping ...\n", line_.c_str(),
           parse_string_.c_str());
  }
  return false;
}

bool LASreaderTXT::read_next_point() {
  if (!stream_) return false;
  if (first_point_pending_) {
    first_point_pending_ = false;
    point.zero();
    // Quiet, because the range warnings were given when this line was first parsed; it is known to
    // parse for the same reason.
    parser_.parse(line_, point, true);
  } else if (!next_point(false)) {
    return end_points();
  }
  if (!quantize_point(point.coordinates)) return false;
  ++points_read;
  // The populate pass has counted these points already.
  if (!populated_) count_point(header.version_minor < 4);
  return true;
}

void LASreaderTXT::count_point(bool legacy_counts) {
  header.include(point.coordinates);
  widen_attribute_ranges(false);
  if (point.extended_point_type) {
    const unsigned number = point.extended_return_number;
    if (number >= 1) ++header.extended_number_of_points_by_return[number - 1];
  } else if (legacy_counts) {
    const unsigned number = point.return_number;
    // Returns 6 and 7 have no slot in the legacy counts and are left out; a header of minor
    // version 4 counts them in the extended ones below.
    if (number >= 1 && number <= 5) ++header.number_of_points_by_return[number - 1];
  } else {
    const unsigned number = point.return_number;
    if (number >= 1) ++header.extended_number_of_points_by_return[number - 1];
  }
}

bool LASreaderTXT::end_points() {
  const bool damaged = stream_->failed();
  if (populated_) {
    // The second pass must deliver as many points as the first.
    if (points_read != point_count) return fail_end_of_file();
  } else {
    // A count of 0 means that none was stated. With 100 stated, 98 points warn and fail, while 103
    // warn and raise the count to 103.
    const bool short_of_header = point_count != 0 && points_read != point_count;
    if (short_of_header) {
      report("WARNING: end-of-file after %" PRId64 " of %" PRId64 " points\n", points_read,
             point_count);
    }
    const bool fewer = short_of_header && points_read < point_count;
    point_count = points_read;
    quantize_bounding_box();
    describe_attributes();
    if (fewer) return fail();
  }
  return damaged ? fail() : false;
}

bool LASreaderTXT::seek(int64_t point_index) {
  if (point_index < points_read) {
    // Lines differ in length, so going back restarts at the first one: from 500 to 20 rereads 20
    // points. kSkip keeps the scanner record from being added twice.
    if (!stream_ || !stream_->seek(0) || !position_at_first_point(ScannerHeader::kSkip)) {
      return false;
    }
  }
  while (points_read < point_index) {
    if (!read_next_point()) return false;
  }
  return true;
}

}  // namespace quorvel
