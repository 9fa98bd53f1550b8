/*
 * Writes points as lines of text, turning the symbols of a parse string into separated fields.
 * Opening by file name or on standard output ends in the stream overload, which settles the
 * separator, sends out a PTS or PTX header, fills in a missing parse string and then checks it.
 * That check also records where the requested extra attributes start, and write_point relies on
 * both results, so points can be written only after a successful open. Header and point text share
 * one line buffer, which is cleared before it is filled again.
 */
#include "lib/formats/txt_writer.h"

#include <array>
#include <cinttypes>
#include <cstring>

#include "lib/formats/foreign_writer.h"
#include "lib/formats/txt_reader.h"
#include "lib/model/stream/byte_order.h"
#include "lib/model/stream/file_byte_stream.h"
#include "lib/platform/file.h"

namespace quorvel {
namespace {

// A symbol added here also needs a case in write_point, because whatever its switch does not name
// is taken as an attribute digit.
constexpr std::string_view kSymbols = "xyztRGBsianrcupedhkgolmMwWXYZ0123456789";
// Bytes that must be present before parse_string_of may read a record: its text field lies at
// bytes 16 to 31.
constexpr size_t kScannerPrefix = 32;
// 48 bytes come ahead of 28 doubles, 12 for the rows of three and 16 for the rows of four: 48 + 28
// * 8 = 272.
constexpr size_t kPtxPayload = 272;

struct Separator {
  std::string_view name;
  char character;
};

constexpr std::array<Separator, 9> kSeparators{{
    {"comma", ','},
    {"tab", '\t'},
    {"dot", '.'},
    {"period", '.'},
    {"colon", ':'},
    {"semicolon", ';'},
    {"hyphen", '-'},
    {"minus", '-'},
    {"space", ' '},
}};

constexpr char kValidSymbols[] =
    "       'x' : the x coordinate\n"
    "       'y' : the y coordinate\n"
    "       'z' : the z coordinate\n"
    "       't' : the gps time\n"
    "       'R' : the red channel of the RGB field\n"
    "       'G' : the green channel of the RGB field\n"
    "       'B' : the blue channel of the RGB field\n"
    "       's' : a string or a number that we don't care about\n"
    "       'i' : the intensity\n"
    "       'a' : the scan angle\n"
    "       'n' : the number of returns of that given pulse\n"
    "       'r' : the number of the return\n"
    "       'c' : the classification\n"
    "       'u' : the user data\n"
    "       'p' : the point source ID\n"
    "       'e' : the edge of flight line flag\n"
    "       'd' : the direction of scan flag\n"
    "       'h' : the withheld flag\n"
    "       'k' : the keypoint flag\n"
    "       'g' : the synthetic flag\n"
    "       'o' : the overlap flag\n"
    "       'l' : the scanner channel\n"
    "       'M' : the index of the point\n"
    "       'w' : the wavepacket descriptor index\n"
    "       'W' : all wavepacket attributes\n"
    "       'X' : the unscaled and unoffset integer x coordinate\n"
    "       'Y' : the unscaled and unoffset integer y coordinate\n"
    "       'Z' : the unscaled and unoffset integer z coordinate\n";

std::string default_parse_string(uint8_t point_type) {
  switch (point_type) {
    case 1:
    case 4: return "xyzt";
    case 2: return "xyzRGB";
    case 3:
    case 5: return "xyztRGB";
    default: return "xyz";
  }
}

// The parse string that a PTS or PTX record keeps.
std::string parse_string_of(std::span<const uint8_t> payload) {
  const auto* text = reinterpret_cast<const char*>(payload.data() + 16);
  // The text need not end in a null: a field with all 16 bytes in use gives a string of 16
  // characters.
  return {text, strnlen(text, 16)};
}

bool is_scanner_layout(const std::string& parse_string) {
  return parse_string == "xyz" || parse_string == "xyzi" || parse_string == "xyziRGB" ||
         parse_string == "xyzRGB";
}

}  // namespace

LASwriterTXT::~LASwriterTXT() {
  if (stream_) static_cast<void>(close(true));
}

bool LASwriterTXT::open_file(const std::string& file_name, const LASheader& header,
                             const std::optional<std::string>& parse_string,
                             const std::optional<std::string>& separator) {
  std::unique_ptr<FileByteStreamOut> stream = FileByteStreamOut::open(file_name);
  if (!stream) {
    report("ERROR: cannot open file '%s'\n", file_name.c_str());
    return false;
  }
  return open(std::move(stream), header, parse_string, separator);
}

bool LASwriterTXT::open_stdio(const LASheader& header,
                              const std::optional<std::string>& parse_string,
                              const std::optional<std::string>& separator) {
  return open(std::make_unique<FileByteStreamOut>(File::standard_output()), header, parse_string,
              separator);
}

bool LASwriterTXT::open(std::unique_ptr<ByteStreamOut> stream, const LASheader& header,
                        const std::optional<std::string>& parse_string,
                        const std::optional<std::string>& separator) {
  stream_ = std::move(stream);
  header_ = header;
  parse_string_ = parse_string;
  if (separator) {
    const auto* known = std::ranges::find(kSeparators, *separator, &Separator::name);
    if (known == kSeparators.end()) {
      report("ERROR: unknown seperator '%s'\n", separator->c_str());
      stream_.reset();
      return false;
    }
    // Set before a header is written, because the scanner layout check made there compares the
    // separator with a space.
    separator_name_ = *separator;
    separator_ = known->character;
  }
  // The scanner headers come before the fallback below because they may take the parse string from
  // their record; a default filled in first would keep the record from being used.
  if (pts_) {
    write_pts_header();
  } else if (ptx_) {
    write_ptx_header();
  }
  if (!parse_string_ || *parse_string_ == "original") {
    parse_string_ = default_parse_string(header.point_data_format);
  }
  if (!validate_parse_string()) {
    stream_.reset();
    return false;
  }
  return true;
}

void LASwriterTXT::write_pts_header() {
  std::span<const uint8_t> payload = header_.payload_of(kPtsRecord);
  const bool pts_record = !payload.empty();
  if (!pts_record) payload = header_.payload_of(kPtxRecord);
  if (payload.empty()) {
    report("WARNING: found no VLR with PTS or PTX info.\n");
  } else if (!parse_string_ || *parse_string_ == "original") {
    // Reached only when the caller left the layout open. Longer payloads are accepted, since
    // nothing past byte 31 is read.
    if (payload.size() >= kScannerPrefix) {
      parse_string_ = parse_string_of(payload);
    } else {
      report("WARNING: found VLR for %s with wrong payload size of %d.\n",
             pts_record ? "PTS" : "PTX", static_cast<int>(payload.size()));
    }
  }
  write_count_line();
  warn_of_scanner_layout("PTS");
}

void LASwriterTXT::write_ptx_header() {
  const std::span<const uint8_t> payload = header_.payload_of(kPtxRecord);
  // The size must match exactly because the reads below go up to the last byte: real(27) covers
  // bytes 264 to 271.
  if (payload.size() != kPtxPayload) {
    if (payload.empty()) {
      report("WARNING: found no VLR with PTX info.\n");
    } else {
      report("WARNING: found VLR for PTX with wrong payload size of %d.\n",
             static_cast<int>(payload.size()));
    }
    report("         outputting PTS instead ...\n");
    write_count_line();
  } else {
    if (!parse_string_ || *parse_string_ == "original") parse_string_ = parse_string_of(payload);
    const auto real = [&payload](size_t index) {
      return load<double>(payload.data() + 48 + 8 * index);
    };
    line_.clear();
    line_.print("%u     \n", static_cast<unsigned>(load<int64_t>(payload.data() + 32)));
    line_.print("%u     \n", static_cast<unsigned>(load<int64_t>(payload.data() + 40)));
    for (size_t row = 0; row < 4; ++row) {
      line_.print("%g %g %g\n", real(row * 3), real(row * 3 + 1), real(row * 3 + 2));
    }
    for (size_t row = 0; row < 4; ++row) {
      // The rows of four carry on at double 12, right after the twelve printed above; the last row
      // starts at 24 and ends at 27.
      const size_t at = 12 + row * 4;
      line_.print("%g %g %g %g\n", real(at), real(at + 1), real(at + 2), real(at + 3));
    }
    stream_->write_text(line_.text());
  }
  warn_of_scanner_layout("PTX");
}

// The number comes from the header, since this line goes out before the first point. Points
// written later do not change it.
void LASwriterTXT::write_count_line() {
  line_.clear();
  if (header_.version_minor >= 4) {
    line_.print("%" PRIu64 "       \n", header_.extended_number_of_point_records);
  } else {
    line_.print("%u       \n", header_.number_of_point_records);
  }
  stream_->write_text(line_.text());
}

// Warns without stopping the output. A parse string still missing here, or still 'original', also
// draws the warning, because the default is filled in only later.
void LASwriterTXT::warn_of_scanner_layout(const char* format_name) const {
  if (!parse_string_ || !is_scanner_layout(*parse_string_)) {
    report("WARNING: the parse string for %s should be 'xyz', 'xyzi', 'xyziRGB', or 'xyzRGB'\n",
           format_name);
  }
  if (separator_ != ' ') {
    report("WARNING: the separator for %s should be 'space' not '%s'\n", format_name,
           separator_name_.c_str());
  }
}

// Needs a parse string to be set, so open calls it after choosing the default. An empty string
// passes, and points then become empty lines.
bool LASwriterTXT::validate_parse_string() {
  for (const char symbol : *parse_string_) {
    if (!contains(kSymbols, std::string_view(&symbol, 1))) {
      report("ERROR: unknown symbol '%c' in parse string. valid are\n%s", symbol, kValidSymbols);
      return false;
    }
    if (symbol >= '0' && symbol <= '9') {
      // With two attributes, '0' and '1' pass and '2' is refused. A single digit limits the
      // reachable indices to 0 through 9.
      const auto index = static_cast<size_t>(symbol - '0');
      if (index >= header_.attribute_set.attribute_count()) {
        report("ERROR: extra bytes attribute '%d' does not exist.\n", static_cast<int>(index));
        return false;
      }
      attribute_starts_[index] = header_.attribute_set.attribute_start(index);
    }
  }
  return true;
}

bool LASwriterTXT::write_point(const LASpointRecord& point) {
  // Counted before formatting, so the first point after a count of zero gives 1 for 'M' and 0 for
  // 'm'. A failed write is counted too.
  ++points_written;
  line_.clear();
  const auto integer = [this](long long value) { line_.print("%lld", value); };
  bool first = true;
  for (const char symbol : *parse_string_) {
    if (!first) line_.put(separator_);
    first = false;
    switch (symbol) {
      case 'x':
      case 'y':
      case 'z': {
        // The three letters are consecutive, so the subtraction gives 0, 1 and 2 for x, y and z.
        const auto axis = static_cast<Axis>(symbol - 'x');
        line_.put_coordinate(header_.to_world(axis, point.raw(axis)), header_.scale_factor(axis));
        break;
      }
      case 'X':
      case 'Y':
      case 'Z': integer(point.raw(static_cast<Axis>(symbol - 'X'))); break;
      case 't': line_.print("%.6f", point.gps_time); break;
      case 'i':
        if (pts_) {
          // Shifts the value for PTS: 0 becomes -2048 and 4095 becomes 2047.
          integer(point.intensity - 2048);
        } else if (ptx_) {
          // Maps 0 to 4095 onto 0 to 1 for PTX: 2048 / 4095 is 0.500 at three decimals.
          line_.put_trimmed("%.3f", double{point.intensity * (1.0F / 4095.0F)});
        } else {
          integer(point.intensity);
        }
        break;
      case 'a': integer(point.scan_angle_rank); break;
      case 'r': integer(point.return_number); break;
      case 'n': integer(point.number_of_returns); break;
      case 'c': integer(point.classification); break;
      case 'u': integer(point.user_data); break;
      case 'p': integer(point.point_source_ID); break;
      case 'e': integer(point.edge_of_flight_line); break;
      case 'd': integer(point.scan_direction_flag); break;
      case 'h': integer(point.withheld_flag); break;
      case 'k': integer(point.keypoint_flag); break;
      case 'g': integer(point.synthetic_flag); break;
      case 'o':
        integer((point.extended_classification_flags & ExtendedFields::kOverlap) != 0);
        break;
      case 'l': integer(point.extended_scanner_channel); break;
      case 'R':
      case 'G':
      case 'B': {
        const uint16_t channel = point.rgb[std::string_view("RGB").find(symbol)];
        // A scale of exactly 1 keeps whole numbers. Any other prints two decimals: 65280 at a
        // scale of 1/256 becomes 255.00.
        if (rgb_scale_ == 1.0F) {
          integer(channel);
        } else {
          line_.print("%.2f", double{channel * rgb_scale_});
        }
        break;
      }
      case 'm': integer(points_written - 1); break;
      case 'M': integer(points_written); break;
      case 'w': integer(point.wave_packet[0]); break;
      case 'W': {
        const uint8_t* packet = point.wave_packet.data();
        // This one symbol yields seven fields and so writes its own inner separators. The values
        // are packed without padding at offsets 0, 1, 9, 13, 17, 21 and 25, which takes 29 bytes.
        line_.print("%d%c%u%c%u%c%g%c%.15g%c%.15g%c%.15g", packet[0], separator_,
                    static_cast<unsigned>(load<uint64_t>(packet + 1)), separator_,
                    load<uint32_t>(packet + 9), separator_, double{load<float>(packet + 13)},
                    separator_, double{load<float>(packet + 17)}, separator_,
                    double{load<float>(packet + 21)}, separator_, double{load<float>(packet + 25)});
        break;
      }
      // The field stays empty, but its separators are still written, so the columns after it keep
      // their place.
      case 's': break;
      default: put_attribute(point, static_cast<size_t>(symbol - '0')); break;
    }
  }
  line_.put('\n');
  return stream_->write_text(line_.text());
}

void LASwriterTXT::put_attribute(const LASpointRecord& point, size_t index) {
  const LASextraAttribute& attribute = header_.attribute_set.attribute(index);
  const size_t start = attribute_starts_[index];
  // Leaves out 7 and 8, the 64-bit integers of LAS extra bytes, as well as 0 and the codes above
  // 10.
  const bool single = attribute.data_type >= 1 && attribute.data_type <= 10 &&
                      attribute.data_type != 7 && attribute.data_type != 8;
  // The size test keeps the read inside this point's extra bytes: a start of 4 and a size of 4
  // need at least 8 bytes. On refusal the field stays empty.
  if (!single || start + attribute.get_size() > point.extra_bytes.size()) {
    report("WARNING: attribute %d not (yet) implemented.\n", static_cast<int>(index));
    return;
  }
  const uint8_t* bytes = point.extra_bytes.data() + start;
  const bool adjusted =
      (attribute.options & (LASextraAttribute::kHasScale | LASextraAttribute::kHasOffset)) != 0;
  const double value = attribute.decode_value(bytes);
  // A scale or offset can give even an integer type a fraction, and types 9 and 10 are float and
  // double. The remaining types have at most 32 bits, so the cast back from double is exact.
  if (adjusted || attribute.data_type >= 9) {
    line_.print("%g", value);
  } else {
    line_.print("%lld", static_cast<long long>(value));
  }
}

// The flag has no effect here. A writer that is not open gives an empty result, so the destructor
// tests the stream before it calls this.
std::optional<int64_t> LASwriterTXT::close(bool /*update_point_count*/) {
  if (!stream_) return std::nullopt;
  parse_string_.reset();
  return close_output(*this, stream_);
}

}  // namespace quorvel
