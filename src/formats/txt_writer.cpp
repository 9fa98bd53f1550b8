/*
 * Turns a parse string into a list of columns once, at opening, and then runs each point through
 * that list to build one line of text. `open_file` and `open_stdio` both end in `open`, which
 * settles the separator, writes any PTS or PTX header, settles the parse string and resolves its
 * symbols, in that order, because the header step may supply the parse string. The PTS and PTX
 * switches therefore have to be set before opening. `write_point` relies on the columns and the
 * stream that `open` left, and `close` drops the columns again.
 */
#include "formats/txt_writer.h"

#include <array>
#include <cinttypes>
#include <cstring>

#include "formats/foreign_writer.h"
#include "formats/txt_reader.h"
#include "platform/file.h"
#include "stream/byte_order.h"
#include "stream/file_byte_stream.h"

namespace quorvel {
namespace {

// The least payload that holds the parse string, which lies in bytes 16 to 31.
constexpr size_t kScannerPrefix = 32;
// 48 bytes ahead of 28 doubles: four rows of three and four rows of four, so 48 + 28 * 8 = 272.
constexpr size_t kPtxPayload = 272;

struct Separator {
  std::string_view name;
  char character;
};

// Looked up by exact name. Two characters have two names each, and the name given is kept beside
// the character so that warnings can repeat it.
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

// Printed after the message about an unknown symbol. The digits that select extra bytes attributes
// are not listed, as `validate_parse_string` handles them before it looks up a letter.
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

// Point types without a case of their own, those above 5 included, get the bare coordinates.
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
  // The field need not end in a zero: `strnlen` stops at 16, so a string that fills the field is
  // taken whole. The caller must have checked that the payload has at least `kScannerPrefix`
  // bytes.
  const auto* text = reinterpret_cast<const char*>(payload.data() + 16);
  return {text, strnlen(text, 16)};
}

// The order of the symbols counts: "xyzRGBi" has the same columns as "xyziRGB" but does not match.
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
  // Without a name the separator stays as it is, a space at first. An unknown name fails here,
  // before anything is written.
  if (separator) {
    const auto* known = std::ranges::find(kSeparators, *separator, &Separator::name);
    if (known == kSeparators.end()) {
      report("ERROR: unknown seperator '%s'\n", separator->c_str());
      stream_.reset();
      return false;
    }
    separator_name_ = *separator;
    separator_ = known->character;
  }
  // Comes before the default is chosen, since these calls replace an absent or "original" parse
  // string with the one in the record. PTS wins when both switches are on.
  if (pts_) {
    write_pts_header();
  } else if (ptx_) {
    write_ptx_header();
  }
  // Still "original" here means that no usable record supplied a string, so the point type decides
  // as if none had been given.
  if (!parse_string_ || *parse_string_ == "original") {
    parse_string_ = default_parse_string(header.point_data_format);
  }
  if (!validate_parse_string()) {
    stream_.reset();
    return false;
  }
  return true;
}

// The PTX record serves as a substitute because both records keep the parse string in the same
// place. A payload that is too short costs only the parse string: the count line follows in any
// case, with the count of the LAS header.
void LASwriterTXT::write_pts_header() {
  std::span<const uint8_t> payload = header_.payload_of(kPtsRecord);
  const bool pts_record = !payload.empty();
  if (!pts_record) payload = header_.payload_of(kPtxRecord);
  if (payload.empty()) {
    report("WARNING: found no VLR with PTS or PTX info.\n");
  } else if (!parse_string_ || *parse_string_ == "original") {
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
  // The size must match exactly, as the reads below use fixed offsets up to the last byte. With
  // any other size the output gets the single count line of PTS instead.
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
    // Gives the double at an index counted from byte 48. Indices 0 to 11 fill the rows of three
    // and 12 to 27 the rows of four; the last starts at 48 + 8 * 27 = 264 and ends at 272.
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
      const size_t at = 12 + row * 4;
      line_.print("%g %g %g %g\n", real(at), real(at + 1), real(at + 2), real(at + 3));
    }
    stream_->write_text(line_.text());
  }
  warn_of_scanner_layout("PTX");
}

void LASwriterTXT::write_count_line() {
  line_.clear();
  // From LAS 1.4 on, the 64-bit count is the one that holds; the legacy field has only 32 bits.
  if (header_.version_minor >= 4) {
    line_.print("%" PRIu64 "       \n", header_.extended_number_of_point_records);
  } else {
    line_.print("%u       \n", header_.number_of_point_records);
  }
  stream_->write_text(line_.text());
}

// Only warns. The output goes on with the layout and separator that were asked for.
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

// Needs `parse_string_` to be set. Resolving the symbols here spares `write_point` a lookup for
// each point.
bool LASwriterTXT::validate_parse_string() {
  columns_.clear();
  for (const char symbol : *parse_string_) {
    // Each digit is an index of its own, so "12" means attributes 1 and 2, and only the first ten
    // can be reached. With one attribute, '0' passes and '1' fails.
    if (symbol >= '0' && symbol <= '9') {
      const auto index = static_cast<size_t>(symbol - '0');
      if (index >= header_.attribute_set.attribute_count()) {
        report("ERROR: extra bytes attribute '%d' does not exist.\n", static_cast<int>(index));
        return false;
      }
      columns_.push_back(
          {&attribute_symbol(), index, header_.attribute_set.attribute_start(index)});
      continue;
    }
    const TextSymbol* known = text_symbol(symbol);
    // A symbol may be in the table and still have no way to be written; it is refused like an
    // unknown one.
    if (known == nullptr || known->write == nullptr) {
      report("ERROR: unknown symbol '%c' in parse string. valid are\n%s", symbol, kValidSymbols);
      return false;
    }
    columns_.push_back({known});
  }
  return true;
}

bool LASwriterTXT::write_point(const LASpointRecord& point) {
  // Counted before the columns are written, so they see 1 for the first point.
  ++points_written;
  line_.clear();
  TextWriteContext out{.line = line_,
                       .header = header_,
                       .pts = pts_,
                       .ptx = ptx_,
                       .rgb_scale = rgb_scale_,
                       .separator = separator_,
                       .points_written = points_written};
  bool first = true;
  for (const Column& column : columns_) {
    // The separator goes between columns only: "xyz" with a comma gives two commas and none at the
    // end of the line.
    if (!first) line_.put(separator_);
    first = false;
    // Set anew for each column, so an attribute's index and start do not carry over to the next
    // symbol.
    out.attribute = column.attribute;
    out.attribute_start = column.attribute_start;
    column.symbol->write(out, point);
  }
  line_.put('\n');
  return stream_->write_text(line_.text());
}

std::optional<int64_t> LASwriterTXT::close(bool /*update_point_count*/) {
  // Makes a second call harmless, and the destructor uses the same test to close only what is
  // still open.
  if (!stream_) return std::nullopt;
  parse_string_.reset();
  columns_.clear();
  return close_output(*this, stream_);
}

}  // namespace quorvel
