/*
 * Turns the vertex properties listed in a PLY header into columns and delivers the vertices as LAS
 * points, from text lines or binary records. Opening scans the header, derives attributes, point
 * format and line parser from the columns, makes a full pass for counts and ranges if asked to,
 * and reads the first vertex ahead. That vertex stays pending until `read_next_point` hands it
 * out, and a rewinding `seek` sets up the same state again. Without the full pass, box and
 * attribute ranges grow as points are delivered.
 */
#include "formats/ply.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>

#include "formats/archive.h"
#include "point/rounding.h"

namespace quorvel {
namespace {

constexpr int kTextBufferSize = 2621440;
constexpr uint16_t kStandardInputYear = 2018;
constexpr size_t kLongestName = 15, kLongestDescription = 31;
constexpr double kNormalScale = 0.00005;

struct TypeWord {
  std::string_view word;
  char type;
};

// The types that a vertex property may have, as they are spelled in the header, each with the
// blank that must end it, but for "uchar", which any one character ends, such as a tab.
constexpr std::array<TypeWord, 5> kTypeWords{{
    {"float ", 'f'},
    {"float32 ", 'f'},
    {"double ", 'd'},
    {"float64 ", 'd'},
    {"uchar", 'C'},
}};

// Running out of bytes surfaces as `EndOfData`, which `parse_binary_record` catches.
double read_value(ByteStreamIn& stream, char type, std::endian order) {
  switch (type) {
    case 'C': return stream.read_byte();
    case 'c': return static_cast<int8_t>(stream.read_byte());
    case 'S': return stream.read<uint16_t>(order);
    case 's': return stream.read<int16_t>(order);
    case 'I': return stream.read<uint32_t>(order);
    case 'i': return stream.read<int32_t>(order);
    case 'f': return stream.read<float>(order);
    default: return stream.read<double>(order);
  }
}

// Values are taken as they are, not spread over 16 bits: a "uchar" of 255 stays 255. Negative ones
// become 0.
uint16_t colour_of(double value) {
  return value < 0 ? 0 : static_cast<uint16_t>(round_wrapped<uint32_t>(value));
}

}  // namespace

bool LASreaderPLY::open_file(const std::string& file_name, bool populate_header,
                             uint8_t point_type) {
  if (populate_header && !can_read_twice(file_name)) return false;
  std::unique_ptr<ByteStreamIn> stream = open_maybe_piped(file_name, kTextBufferSize);
  if (!stream) return fail_to_open(file_name);
  return open(std::move(stream), file_name, populate_header, point_type);
}

bool LASreaderPLY::open(std::unique_ptr<ByteStreamIn> stream,
                        const std::optional<std::string>& file_name, bool populate_header,
                        uint8_t point_type) {
  stream_ = std::move(stream);
  file_name_ = file_name;
  populated_ = first_point_pending_ = false;
  begin_header("PLY", file_name.value_or(""));
  // Without a name there is no file date to take, so the header gets a fixed one, the first of
  // January 2018.
  if (!file_name) {
    header.file_creation_day = 1;
    header.file_creation_year = kStandardInputYear;
  }
  if (!scan_header(false)) return fail();
  if (point_count <= 0) return fail("ERROR: PLY file holds no vertices\n");
  // Binary vertices of no bytes would be points without end.
  if (binary_order_ && properties_.empty()) return fail("ERROR: PLY vertex has no properties\n");
  const int64_t count = point_count;

  // Only messages and the choice of point type use this string. The properties x, y, z, nx and a
  // "uchar" red give "xyz(0)R", where 0 is the index of the declared attribute.
  parse_string_.clear();
  std::vector<TextColumn> columns;
  for (const Property& property : properties_) {
    const TextColumn& column = property.column;
    const bool attribute = column.symbol == TextColumn::kAttribute;
    parse_string_ +=
        attribute ? format_text("(%zu)", column.attribute) : std::string(1, column.symbol);
    columns.push_back(column);
  }
  if (point_type == 0) point_type = point_type_of(parse_string_);
  // The attributes must be in the header before `set_point_format`, which lays out the extra bytes
  // of the point from them.
  const std::optional<std::vector<AttributeColumn>> attributes =
      declare_attributes(declarations_, header);
  if (!attributes || !set_point_format(point_type)) return fail();
  parser_ = TextLineParser(columns, *attributes, intensity_, point_type);
  set_point_count(count, point_type >= kFirstExtendedPointType || count > kMostLegacyPoints);
  header.extended_number_of_points_by_return = {};

  // The full pass has to open the input again by its name, so a stream without one goes on as if
  // it had not been asked for.
  if (populate_header && file_name && !populate()) return false;
  // Reading one vertex ahead lets a file without a usable vertex fail here and not at the first
  // read. It also gives `describe_first_point` a point to work on.
  if (!next_point()) {
    stream_.reset();
    return fail("ERROR: could not parse any lines with '%s'\n", parse_string_.c_str());
  }
  if (binary_order_) first_point_ = point;
  first_point_pending_ = true;
  points_read = 0;
  // Points can be quantized only once scale and offset are chosen. After a full pass `populate`
  // has chosen them from the whole box, which the first point alone must not replace.
  if (!populated_) describe_first_point();
  return true;
}

// A quiet scan serves the second pass: it moves the new stream to the data but leaves properties,
// declarations and `point_count` alone. The count by then is the number of vertices found, which
// can be lower than the one in the header.
bool LASreaderPLY::scan_header(bool quiet) {
  if (!stream_->read_line(line_) || !line_.starts_with("ply")) return false;
  if (!quiet) {
    properties_.clear();
    declarations_.clear();
    point_count = 0;
  }
  // Set by the first element other than the vertices. From there on lines are passed over up to
  // "end_header", so that the properties of faces are not taken for those of vertices.
  bool skipping = false;
  while (stream_->read_line(line_)) {
    if (line_.starts_with("end_header")) {
      // Where `seek` goes back to: the first byte after the line "end_header".
      data_start_ = stream_->tell();
      return true;
    }
    if (skipping || line_.starts_with("comment")) continue;
    if (!quiet) report("parsed: %s\n", line_.c_str());
    if (line_.starts_with("format ")) {
      const std::string format = line_.substr(7);
      if (format.starts_with("ascii")) {
        binary_order_.reset();
      } else if (format.starts_with("binary_little_endian")) {
        binary_order_ = std::endian::little;
      } else if (format.starts_with("binary_big_endian")) {
        binary_order_ = std::endian::big;
      } else {
        report("ERROR: format '%s' of PLY not implemented\n", format.c_str());
        return false;
      }
    } else if (line_.starts_with("element vertex ")) {
      char* end = nullptr;
      const long long count = std::strtoll(line_.c_str() + 15, &end, 10);
      // `strtoll` returns 0 for text without digits as well, and only an `end` that has not moved
      // tells that from a real 0.
      if (end == line_.c_str() + 15 || count < 0) {
        report("ERROR: cannot read the vertex count of '%s'\n", line_.c_str());
        return false;
      }
      if (!quiet) point_count = count;
    } else if (line_.starts_with("element ")) {
      if (!quiet) report("not supported: %s\nskipping remaining header ...\n", line_.c_str());
      skipping = true;
    } else if (line_.starts_with("property ")) {
      if (!quiet && !add_property(line_)) return false;
    } else if (!quiet) {
      // An unknown item is reported but does not end the scan, unlike an unknown format or
      // property type, without which the data cannot be read.
      report("ERROR: PLY header item '%s' not implemented\n", line_.c_str());
    }
  }
  report("ERROR: PLY header has no end\n");
  return false;
}

// Maps a property to a point field or declares an attribute for it. The tests run from special to
// general, so a real property that is no coordinate, intensity or normal becomes an attribute
// before the colour names are looked at: only a "uchar" can be a colour.
bool LASreaderPLY::add_property(const std::string& line) {
  const std::string_view rest = std::string_view(line).substr(9);
  const auto* type = std::ranges::find_if(
      kTypeWords, [rest](const TypeWord& word) { return rest.starts_with(word.word); });
  if (type == kTypeWords.end()) {
    report("ERROR: PLY property type of '%s' not implemented\n", line.c_str());
    return false;
  }
  // The blank is part of "float " but not of "uchar", which needs one more character skipped:
  // "uchar red" gives 5 + 1 = 6 and the name "red". A line that stops after "uchar" would put the
  // start past its end, where `substr` throws, hence the `min`.
  const size_t name_start = type->word.size() + (type->word.ends_with(' ') ? 0 : 1);
  const std::string name(trim_end(rest.substr(std::min(name_start, rest.size())), " \t"));
  Property property{.column = {}, .type = type->type};
  const auto declare = [&](AttributeDeclaration declaration) {
    if (declarations_.size() == TextSettings::kMostAttributes) return;  // Its column is skipped.
    // The index is taken before the declaration is appended, so the first attribute gets 0.
    property.column = {TextColumn::kAttribute, declarations_.size()};
    declarations_.push_back(std::move(declaration));
  };
  const bool real = type->type != 'C';
  if (real && (name == "x" || name == "y" || name == "z")) {
    property.column.symbol = name[0];
    // NOLINTNEXTLINE(bugprone-branch-clone): "gray" below must come after the other real names
  } else if (type->type == 'f' && name.starts_with("intensity")) {
    property.column.symbol = 'i';
  } else if (real && (name == "nx" || name == "ny" || name == "nz")) {
    // Type 4 is a signed 16-bit integer. With a scale of 0.00005 a normal component of 1 is stored
    // as 20000, well inside its range.
    declare({.data_type = 4,
             .name = name,
             .description = std::string("normal ") + name[1] + " coordinate",
             .scale = kNormalScale});
  } else if (real) {
    // Type 9 is a 32-bit float, for "double" properties too.
    declare({.data_type = 9,
             .name = name.substr(0, kLongestName),
             .description = name.substr(0, kLongestDescription)});
  } else if (contains(name, "red")) {
    // The name may hold the colour anywhere, so "diffuse_red" counts as red.
    property.column.symbol = 'R';
  } else if (contains(name, "green")) {
    property.column.symbol = 'G';
  } else if (contains(name, "blue")) {
    property.column.symbol = 'B';
  } else if (contains(name, "gray")) {
    property.column.symbol = 'i';
  } else {
    declare({.data_type = 1,
             .name = name.substr(0, kLongestName),
             .description = name.substr(0, kLongestDescription)});
  }
  // Kept even when it got no column: its bytes or its text field must still be consumed to reach
  // the next property.
  properties_.push_back(property);
  return true;
}

// Only text can skip a bad record, because a line has an end to resume from. The point is zeroed
// for each line so that nothing of a rejected one remains in it.
bool LASreaderPLY::next_point() {
  if (binary_order_) return parse_binary_record();
  while (stream_->read_line(line_)) {
    point.zero();
    if (parser_.parse(line_, point)) return true;
    report("WARNING: cannot parse '%s' with '%s'. skipping ...\n", line_.c_str(),
           parse_string_.c_str());
  }
  return false;
}

bool LASreaderPLY::parse_binary_record() {
  point.zero();
  try {
    for (const Property& property : properties_) {
      const double value = read_value(*stream_, property.type, *binary_order_);
      switch (property.column.symbol) {
        case 'x':
        case 'y':
        case 'z':
          // The symbols are consecutive letters: 'y' - 'x' is 1, the index of y. These are world
          // coordinates, which `read_next_point` turns into raw ones.
          point.coordinates[static_cast<size_t>(property.column.symbol - 'x')] = value;
          break;
        case 'R': point.rgb[0] = colour_of(value); break;
        case 'G': point.rgb[1] = colour_of(value); break;
        case 'B': point.rgb[2] = colour_of(value); break;
        case 'i':
          point.intensity = adjusted_intensity(static_cast<float>(value), intensity_, false);
          break;
        case TextColumn::kAttribute:
          parser_.store_attribute(value, property.column.attribute, point, false);
          break;
        default: break;
      }
    }
  } catch (const EndOfData&) {
    // A record that is cut short is dropped whole. Callers ask the stream whether it failed or
    // merely ended.
    return false;
  }
  return true;
}

bool LASreaderPLY::populate() {
  header.bounding_box() = BoundingBox::unset();
  int64_t count = 0;
  while (count < point_count && next_point()) {
    ++count;
    count_point();
    widen_attribute_ranges(count == 1);
  }
  // A failed stream looks like an early end of data, so this comes before the shortage is treated
  // as a truncated file.
  if (stream_->failed()) return fail();
  if (count == 0) return fail("ERROR: could not parse any vertices of the PLY file\n");
  if (count < point_count) {
    report("WARNING: end-of-file after %" PRId64 " of %" PRId64 " points\n", count, point_count);
    // The vertices found are still delivered, and then `read_next_point` ends with a failure
    // instead of a plain end.
    truncated_ = true;
  }
  const bool extended =
      header.point_data_format >= kFirstExtendedPointType || count > kMostLegacyPoints;
  // The counts by return gathered in the pass are held across `set_point_count`, which sets the
  // header's counts. With an extended count the legacy ones come back as zeros.
  const auto by_return = header.number_of_points_by_return;
  const auto extended_by_return = header.extended_number_of_points_by_return;
  set_point_count(count, extended);
  header.number_of_points_by_return = extended ? decltype(by_return){} : by_return;
  header.extended_number_of_points_by_return = extended_by_return;
  describe_attributes();
  // Scale and offset follow from the box as read, so they are chosen before the box is quantized
  // with them.
  choose_scale_and_offset();
  quantize_bounding_box();
  populated_ = true;
  stream_ = open_maybe_piped(*file_name_, kTextBufferSize);
  if (!stream_) return fail("ERROR: could not open '%s' for second pass\n", file_name_->c_str());
  return scan_header(true);
}

void LASreaderPLY::count_point() {
  header.include(point.coordinates);
  if (point.extended_point_type) {
    const unsigned number = point.extended_return_number;
    if (number >= 1) ++header.extended_number_of_points_by_return[number - 1];
  } else {
    const unsigned number = point.return_number;
    // The legacy header has room for returns 1 to 5 only; a higher number is left out.
    if (number >= 1 && number <= 5) ++header.number_of_points_by_return[number - 1];
  }
}

bool LASreaderPLY::read_next_point() {
  // The count ends the points, not the end of the data, since other elements such as faces may
  // follow the vertices.
  if (!stream_ || points_read >= point_count) return truncated_ ? fail() : false;
  if (first_point_pending_) {
    first_point_pending_ = false;
    if (binary_order_) {
      point = first_point_;
    } else {
      point.zero();
      // `line_` still holds the first vertex, because nothing is read between the look-ahead and
      // this call.
      parser_.parse(line_, point, true);
    }
  } else if (!next_point()) {
    if (!populated_) {
      // The input turned out shorter than promised, so the points delivered so far are all there
      // are, and box and ranges are brought to their final form before the failure is raised.
      quantize_bounding_box();
      describe_attributes();
    }
    if (stream_->failed()) return fail();
    return fail_end_of_file();
  }
  if (!quantize_point(point.coordinates)) return false;
  ++points_read;
  if (!populated_) {
    count_point();
    widen_attribute_ranges(false);
  }
  return true;
}

// Going back means starting over: after 10 points, `seek(3)` returns to the data start, reads the
// first vertex ahead and then drops three points. Going forward reads and drops as well, so the
// cost grows with the distance.
bool LASreaderPLY::seek(int64_t point_index) {
  if (point_index < points_read) {
    if (!stream_ || !stream_->seek(data_start_) || !next_point()) return false;
    if (binary_order_) first_point_ = point;
    first_point_pending_ = true;
    points_read = 0;
  }
  while (points_read < point_index) {
    if (!read_next_point()) return false;
  }
  return true;
}

Triple LASreaderPLY::automatic_scale_factors() const {
  // One factor serves all three axes: a `min_x` of 450000 gives 0.01 for z too.
  const double factor = header.min_x > 100000 || header.min_y > 100000 ? 0.01 : 0.001;
  return {factor, factor, factor};
}

}  // namespace quorvel
