/*
 * Reads points from lines of text, guided by a parse string that names the columns. columns_of
 * turns that string into a list of columns, declare_attributes enters the extra bytes attributes
 * in the header and notes where each starts in a point, and point_type_of picks a point type with
 * room for the columns. A TextLineParser is built from these results and goes through a line
 * column by column, storing each value in the point. Range warnings can be silenced, but a value
 * that cannot be read makes the whole line fail.
 */
#include "lib/formats/text_columns.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "lib/model/point/rounding.h"
#include "lib/model/stream/byte_order.h"
#include "lib/platform/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kLetters = "xyztiarnEcupdegkholIRGBHJs";
constexpr std::string_view kColourLetters = "RGBH";

constexpr char kValidSymbols[] =
    "       'x' : the <x> coordinate\n"
    "       'y' : the <y> coordinate\n"
    "       'z' : the <z> coordinate\n"
    "       't' : the gps <t>ime\n"
    "       'R' : the <R>ed channel of the RGB field\n"
    "       'G' : the <G>reen channel of the RGB field\n"
    "       'B' : the <B>lue channel of the RGB field\n"
    "       'I' : the N<I>R channel of LAS 1.4 point type 8\n"
    "       's' : <s>kip a string or a number that we don't care about\n"
    "       'i' : the <i>ntensity\n"
    "       'a' : the scan <a>ngle\n"
    "       'n' : the <n>umber of returns of that given pulse\n"
    "       'r' : the number of the <r>eturn\n"
    "       'h' : the with<h>eld flag\n"
    "       'k' : the <k>eypoint flag\n"
    "       'g' : the synthetic fla<g>\n"
    "       'o' : the <o>verlap flag of LAS 1.4 point types 6, 7, 8\n"
    "       'l' : the scanner channe<l> of LAS 1.4 point types 6, 7, 8\n"
    "       'E' : terrasolid <E>hco Encoding\n"
    "       'c' : the <c>lassification\n"
    "       'u' : the <u>ser data\n"
    "       'p' : the <p>oint source ID\n"
    "       'e' : the <e>dge of flight line flag\n"
    "       'd' : the <d>irection of scan flag\n"
    "   '0'-'9' : additional attributes described as extra bytes (0 through 9)\n"
    "    '(13)' : additional attributes described as extra bytes (10 and up)\n"
    "       'H' : a hexadecimal string encoding the RGB color\n"
    "       'J' : a hexadecimal string encoding the intensity\n";

// The parser skips a run of separators as one, so "1,,2" holds two columns and not an empty one
// between them.
bool is_separator(char character) {
  return character == ' ' || character == '\t' || character == ',' || character == ';';
}

bool is_digit(char character) { return character >= '0' && character <= '9'; }

// The value of a column read as scanf's "%d": a leading integer, clamped to 32 bits.
std::optional<int64_t> read_integer(const char*& cursor) {
  char* end = nullptr;
  const long long value = std::strtoll(cursor, &end, 10);
  // Nothing was converted, so the cursor stays where it was and the caller rejects the line.
  if (end == cursor) return std::nullopt;
  cursor = end;
  // 3000000000 becomes 2147483647. For "3.7" the value is 3, and parse later skips the ".7" up to
  // the next separator.
  return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
}

// Follows strtod, so exponents are read too. The cursor moves only when a number was found.
std::optional<double> read_real(const char*& cursor) {
  char* end = nullptr;
  const double value = std::strtod(cursor, &end);
  if (end == cursor) return std::nullopt;
  cursor = end;
  return value;
}

std::optional<int> hex_digit(char character) {
  if (is_digit(character)) return character - '0';
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  return std::nullopt;
}

// Six hexadecimal digits as three bytes.
std::optional<std::array<int, 3>> read_hex_triple(const char* cursor) {
  std::array<int, 3> bytes{};
  for (int& byte : bytes) {
    const auto high = hex_digit(*cursor);
    // The second digit is looked at only if the first one is valid, which keeps the read from
    // passing the end of the string. "FF8000" gives 255, 128 and 0.
    const auto low = high ? hex_digit(cursor[1]) : std::nullopt;
    if (!low) return std::nullopt;
    byte = *high * 16 + *low;
    cursor += 2;
  }
  return bytes;
}

// Warns unless quiet when the value lies outside [lowest, highest].
bool in_range(int64_t value, int64_t lowest, int64_t highest, bool quiet, const char* warning) {
  // The callers below use only the warning and bring the value into range themselves, by a mask, a
  // clamp or a cast.
  if (value >= lowest && value <= highest) return true;
  if (!quiet) report(warning, static_cast<int>(value));
  return false;
}

bool flag_bit(int64_t value) { return value != 0; }

}  // namespace

// The translation comes before the scale: 10 with a translation of 5 and a scale of 2 becomes 30,
// not 25.
uint16_t adjusted_intensity(float value, const TextAdjustments& adjustments, bool quiet) {
  if (adjustments.intensity_translation != 0) value += adjustments.intensity_translation;
  if (adjustments.intensity_scale != 1) value *= adjustments.intensity_scale;
  // Written as a negated test so that NaN, for which both comparisons are false, is reported as
  // well.
  if (!(value >= 0 && value < 65535.5F) && !quiet) {
    report("WARNING: intensity %g is out of range of unsigned short\n", double{value});
  }
  // Adding a half before the truncation rounds to the nearest integer, so 41.6 is stored as 42. A
  // negative value becomes 0.
  return value < 0 ? 0 : static_cast<uint16_t>(truncate_wrapped<uint32_t>(value + 0.5F));
}

// The columns come out in the order of the string, which must be their order on the line. A digit
// outside brackets is an index of its own, so "xyz12" asks for attributes 1 and 2, while "xyz(12)"
// asks for attribute 12. The first error is reported and gives up the whole list.
std::optional<std::vector<TextColumn>> columns_of(std::string_view parse_string,
                                                  size_t attribute_count) {
  std::vector<TextColumn> columns;
  const auto attribute = [&](size_t index) -> bool {
    if (index >= attribute_count) {
      report("ERROR: extra bytes attribute '%d' was not described.\n", static_cast<int>(index));
      return false;
    }
    columns.push_back({TextColumn::kAttribute, index});
    return true;
  };
  for (size_t i = 0; i < parse_string.size(); ++i) {
    const char symbol = parse_string[i];
    if (is_digit(symbol)) {
      if (!attribute(static_cast<size_t>(symbol - '0'))) return std::nullopt;
    } else if (symbol == '(') {
      if (i + 1 >= parse_string.size() || !is_digit(parse_string[i + 1])) {
        report("ERROR: parse string opening bracket '(' misses extra bytes index.\n");
        return std::nullopt;
      }
      size_t index = 0;
      while (i + 1 < parse_string.size() && is_digit(parse_string[i + 1])) {
        // Holding the index at the largest int keeps a long run of digits from overflowing and
        // lets the message print it as an int. The loop leaves i on the last digit, so the closing
        // bracket is expected at i + 1.
        index = std::min<size_t>(index * 10 + static_cast<size_t>(parse_string[++i] - '0'),
                                 std::numeric_limits<int>::max());
      }
      if (!attribute(index)) return std::nullopt;
      if (i + 1 >= parse_string.size() || parse_string[i + 1] != ')') {
        report("ERROR: extra bytes attribute '%d' misses closing bracket.\n",
               static_cast<int>(index));
        return std::nullopt;
      }
      // Steps onto the closing bracket, and the loop's own increment then moves past it.
      ++i;
    } else if (contains(kLetters, std::string_view(&symbol, 1))) {
      columns.push_back({symbol});
    } else {
      report("ERROR: unknown symbol '%c' in parse string. valid are\n%s", symbol, kValidSymbols);
      return std::nullopt;
    }
  }
  return columns;
}

// Chooses by the fields the letters need: "xyz" gives 0, "xyzt" 1, "xyzRGB" 2 and "xyztRGB" 3. An
// overlap flag or scanner channel needs an extended type, so "xyzo" gives 6 and "xyzoRGB" gives 7.
uint8_t point_type_of(std::string_view parse_string) {
  const auto has_any = [parse_string](std::string_view symbols) {
    return parse_string.find_first_of(symbols) != std::string_view::npos;
  };
  const bool colour = has_any(kColourLetters);
  if (has_any("olI")) {
    // Tested before the colours, because type 8 has room for red, green and blue as well as the
    // near infrared channel.
    if (has_any("I")) return 8;
    return colour ? 7 : 6;
  }
  if (has_any("t")) return colour ? 3 : 1;
  return colour ? 2 : 0;
}

// The point type is looked at only here. It decides for every line whether returns and scan angles
// go to the extended fields or to the legacy ones, so it must match the type of the points passed
// to parse.
TextLineParser::TextLineParser(std::vector<TextColumn> columns,
                               std::vector<AttributeColumn> attributes,
                               const TextAdjustments& adjustments, uint8_t point_type)
    : columns_(std::move(columns)),
      attributes_(std::move(attributes)),
      adjustments_(adjustments),
      extended_(point_type >= kFirstExtendedPointType) {}

// Returns false when the line has fewer columns than expected or a value cannot be read. The
// columns before that one have already been stored, so a caller must not use the point after a
// failure. Text after the last column is ignored.
bool TextLineParser::parse(const std::string& line, LASpointRecord& point, bool quiet) const {
  const char* cursor = line.c_str();
  for (const TextColumn& column : columns_) {
    // Hexadecimal strings may stand in quotes. The opening quote is skipped here, and the closing
    // one goes with the rest of the column.
    const bool hexadecimal = column.symbol == 'H' || column.symbol == 'J';
    while (is_separator(*cursor) || (hexadecimal && *cursor == '"')) ++cursor;
    if (*cursor == '\0') return false;
    if (!read_column(column, cursor, point, quiet)) return false;
    while (*cursor != '\0' && !is_separator(*cursor)) ++cursor;
  }
  // Done after the last column because the return number, the number of returns and the scan angle
  // may stand in any order on the line.
  if (extended_) {
    point.derive_legacy_returns();
    point.derive_scan_angle_rank();
  }
  return true;
}

// Stores one column and moves the cursor at most past the value itself; parse then skips to the
// next separator. The result is false if the value is unreadable or an attribute cannot be stored,
// but a value out of range only causes a warning.
bool TextLineParser::read_column(const TextColumn& column, const char*& cursor,
                                 LASpointRecord& point, bool quiet) const {
  const auto real = [&]() { return read_real(cursor); };
  const auto integer = [&]() { return read_integer(cursor); };
  switch (column.symbol) {
    case 'x':
    case 'y':
    case 'z': {
      const auto value = real();
      if (!value) return false;
      // Relies on the codes of x, y and z following one another, which gives the indices 0, 1 and
      // 2.
      point.coordinates[static_cast<size_t>(column.symbol - 'x')] = *value;
      return true;
    }
    case 't': {
      const auto value = real();
      if (!value) return false;
      point.gps_time = *value;
      return true;
    }
    case 'i': {
      const auto read = real();
      if (!read) return false;
      point.intensity = adjusted_intensity(static_cast<float>(*read), adjustments_, quiet);
      return true;
    }
    case 'a': {
      const auto read = real();
      if (!read) return false;
      auto value = static_cast<float>(*read);
      // As with the intensity, the translation is added before the scale is applied.
      if (adjustments_.scan_angle_translation != 0) value += adjustments_.scan_angle_translation;
      if (adjustments_.scan_angle_scale != 1) value *= adjustments_.scan_angle_scale;
      if ((value < -128 || value > 127) && !quiet) {
        report("WARNING: scan angle %g is out of range of char\n", double{value});
      }
      if (extended_) {
        // LAS 1.4 counts the extended scan angle in steps of 0.006 degrees, so 15 degrees are
        // stored as 2500.
        point.extended_scan_angle = round_clamped<int16_t>(value * 166.66667F);
      } else {
        point.scan_angle_rank = round_clamped<int8_t>(value);
      }
      return true;
    }
    case 'r': {
      const auto value = integer();
      if (!value) return false;
      // Only the field that fits the point type is written, and the mask keeps the low bits of a
      // value out of range: 17 is stored as 1 in four bits, and 9 as 1 in three.
      if (extended_) {
        in_range(*value, 0, 15, quiet, "WARNING: return number %d is out of range of four bits\n");
        point.extended_return_number = *value & 15;
      } else {
        in_range(*value, 0, 7, quiet, "WARNING: return number %d is out of range of three bits\n");
        point.return_number = *value & 7;
      }
      return true;
    }
    case 'n': {
      const auto value = integer();
      if (!value) return false;
      if (extended_) {
        in_range(*value, 0, 15, quiet,
                 "WARNING: number of returns of given pulse %d is out of range of four bits\n");
        point.extended_number_of_returns = *value & 15;
      } else {
        in_range(*value, 0, 7, quiet,
                 "WARNING: number of returns of given pulse %d is out of range of three bits\n");
        point.number_of_returns = *value & 7;
      }
      return true;
    }
    case 'E': {
      const auto value = integer();
      if (!value) return false;
      in_range(*value, 0, 3, quiet,
               "WARNING: terrasolid echo encoding %d is out of range of 0 to 3\n");
      // Turns the echo code into a return number and a number of returns: 0 becomes 1 of 1, 1
      // becomes 1 of 2, 2 becomes 2 of 3 and 3 becomes 2 of 2. Both the legacy and the extended
      // fields are set, whatever the point type.
      const int number = *value == 0 || *value == 1 ? 1 : 2;
      const int count = *value == 0 ? 1 : (*value == 1 || *value == 3 ? 2 : 3);
      point.return_number = number & 7;
      point.number_of_returns = count & 7;
      point.extended_return_number = number & 15;
      point.extended_number_of_returns = count & 15;
      return true;
    }
    case 'c': {
      const auto value = integer();
      if (!value) return false;
      in_range(*value, 0, 255, quiet,
               "WARNING: classification %d is out of range of unsigned char\n");
      // Clamped rather than masked, so 300 becomes 255 and not 44.
      const auto classification = static_cast<uint8_t>(std::clamp<int64_t>(*value, 0, 255));
      point.extended_classification = classification;
      // The legacy field has five bits. Class 12 goes into both fields, but class 40 fits only the
      // extended one and leaves 0 here.
      point.classification = classification < 32 ? classification & 31 : 0;
      return true;
    }
    case 'u': {
      const auto value = integer();
      if (!value) return false;
      in_range(*value, 0, 255, quiet, "WARNING: user data %d is out of range of unsigned char\n");
      point.user_data = static_cast<uint8_t>(std::clamp<int64_t>(*value, 0, 255));
      return true;
    }
    case 'p': {
      const auto value = integer();
      if (!value) return false;
      in_range(*value, 0, 65535, quiet,
               "WARNING: point source ID %d is out of range of unsigned short\n");
      point.point_source_ID = static_cast<uint16_t>(std::clamp<int64_t>(*value, 0, 65535));
      return true;
    }
    case 'd':
    case 'e':
    case 'g':
    case 'k':
    case 'h':
    case 'o': {
      const auto value = integer();
      if (!value) return false;
      // Any value other than 0 sets the flag, so 2 gives a warning and still counts as set.
      const bool bit = flag_bit(*value);
      switch (column.symbol) {
        case 'd':
          in_range(*value, 0, 1, quiet,
                   "WARNING: direction of scan flag %d is out of range of boolean flag\n");
          point.scan_direction_flag = bit;
          break;
        case 'e':
          in_range(*value, 0, 1, quiet,
                   "WARNING: edge of flight line flag %d is out of range of boolean flag\n");
          point.edge_of_flight_line = bit;
          break;
        case 'g':
          in_range(*value, 0, 1, quiet,
                   "WARNING: synthetic flag %d is out of range of single bit\n");
          point.synthetic_flag = bit;
          break;
        case 'k':
          in_range(*value, 0, 1, quiet,
                   "WARNING: keypoint flag %d is out of range of single bit\n");
          point.keypoint_flag = bit;
          break;
        case 'h':
          in_range(*value, 0, 1, quiet,
                   "WARNING: withheld flag %d is out of range of single bit\n");
          point.withheld_flag = bit;
          break;
        default:
          in_range(*value, 0, 1, quiet, "WARNING: overlap flag %d is out of range of single bit\n");
          break;
      }
      // The overlap flag is kept only in bit 3 of the extended flags. It comes from this column if
      // the letter is o, and otherwise from the point, so that another flag column does not clear
      // it.
      const unsigned overlap =
          column.symbol == 'o' ? unsigned{bit} : (point.extended_classification_flags & 8U) >> 3;
      // Rebuilds the extended flags from the legacy ones, so the field just set above must be
      // written first.
      point.extended_classification_flags =
          (point.legacy_classification_flags() | overlap << 3) & 15;
      return true;
    }
    case 'l': {
      const auto value = integer();
      if (!value) return false;
      in_range(*value, 0, 3, quiet, "WARNING: scanner channel %d is out of range of two bits\n");
      // Two bits are kept, so 5 is stored as channel 1.
      point.extended_scanner_channel = *value & 3;
      return true;
    }
    case 'R':
    case 'G':
    case 'B':
    case 'I': {
      const auto value = integer();
      if (!value) return false;
      // The position in the string is the index in rgb, which puts the near infrared channel at 3,
      // after blue.
      const size_t channel = std::string_view("RGBI").find(column.symbol);
      point.rgb[channel] = static_cast<uint16_t>(*value);
      return true;
    }
    case 'H': {
      const auto bytes = read_hex_triple(cursor);
      if (!bytes) return false;
      for (size_t channel = 0; channel < 3; ++channel) {
        // The bytes are stored as they are, from 0 to 255, and not spread over the 16 bits of the
        // channel.
        point.rgb[channel] = static_cast<uint16_t>((*bytes)[channel]);
      }
      // read_hex_triple works on a copy of the cursor, so the six digits are passed over here.
      cursor += 6;
      return true;
    }
    case 'J': {
      const auto bytes = read_hex_triple(cursor);
      if (!bytes) return false;
      // Takes the six digits as one 24-bit number and maps it to 0 to 255. "FFFFFF" gives 255, and
      // "800000" gives a little over 127.5, which the cast cuts to 127. The intensity translation
      // and scale are not applied to this column.
      const double value = ((*bytes)[0] << 16 | (*bytes)[1] << 8 | (*bytes)[2]) / 16777215.0;
      point.intensity = static_cast<uint16_t>(std::clamp(value * 255, 0.0, 255.0));
      cursor += 6;
      return true;
    }
    case TextColumn::kAttribute: {
      const auto value = real();
      // An unreadable number and an attribute that cannot be stored both reject the line.
      return value && store_attribute(*value, column.attribute, point, quiet);
    }
    default: return true;  // A column to skip, which is there.
  }
}

// Multiplies by the pre-scale and subtracts the pre-offset first, for every data type. The integer
// types then go through the attribute's own offset and scale, and the value is written at the
// attribute's start within the extra bytes.
bool TextLineParser::store_attribute(double value, size_t index, LASpointRecord& point,
                                     bool quiet) const {
  if (index >= attributes_.size()) return false;
  const AttributeColumn& attribute = attributes_[index];
  if (attribute.pre_scale != 1) value *= attribute.pre_scale;
  if (attribute.pre_offset != 0) value -= attribute.pre_offset;
  // The reverse of how a reader applies scale and offset: with an offset of 10 and a scale of
  // 0.01, the value 12.5 is stored as 250.
  const auto scaled = [&] {
    double v = value;
    if (attribute.offset != 0) v -= attribute.offset;
    if (attribute.scale != 1) v /= attribute.scale;
    return v;
  };
  if (attribute.start >= point.extra_bytes.size()) return false;
  uint8_t* bytes = point.extra_bytes.data() + attribute.start;
  // The unnamed argument serves only to choose T. Rounding to 64 bits first lets the value be
  // compared with the limits of T before it is narrowed, so 300 for a U8 is reported and stored as
  // 255.
  const auto clamped = [&]<class T>(T, const char* type_name) {
    const auto rounded = round_clamped<int64_t>(scaled());
    const auto lowest = int64_t{std::numeric_limits<T>::min()};
    const auto highest = int64_t{std::numeric_limits<T>::max()};
    if ((rounded < lowest || rounded > highest) && !quiet) {
      report("WARNING: attribute %d of type %s is %d. clamped to [%d %d] range.\n",
             static_cast<int>(index), type_name, static_cast<int>(rounded),
             static_cast<int>(lowest), static_cast<int>(highest));
    }
    store(bytes, static_cast<T>(std::clamp(rounded, lowest, highest)));
  };
  switch (attribute.data_type) {
    case 1: clamped(uint8_t{}, "U8"); return true;
    case 2: clamped(int8_t{}, "I8"); return true;
    case 3: clamped(uint16_t{}, "U16"); return true;
    case 4: clamped(int16_t{}, "I16"); return true;
    case 5: {
      const double v = scaled();
      // Negative values become 0 and others are rounded by adding a half, without the warning that
      // the smaller integer types give.
      store(bytes, v < 0 ? uint32_t{0} : truncate_wrapped<uint32_t>(v + 0.5));
      return true;
    }
    case 6: store(bytes, round_wrapped<int32_t>(scaled())); return true;
    // The two floating types take the value without the attribute's offset and scale, which are
    // used for the integer types alone.
    case 9: store(bytes, static_cast<float>(value)); return true;
    case 10: store(bytes, value); return true;
    default:
      // Types 7 and 8 end here too. The false result makes parse reject the line even when the
      // warning is silenced.
      if (!quiet) report("WARNING: attribute %d not (yet) implemented.\n", static_cast<int>(index));
      return false;
  }
}

// The columns keep the order of the declarations, and that position is the index a parse string
// uses. A failure returns nothing, but attributes already added to the header are not taken out
// again.
std::optional<std::vector<AttributeColumn>> declare_attributes(
    const std::vector<AttributeDeclaration>& declarations, LASheader& header) {
  std::vector<AttributeColumn> columns;
  for (const AttributeDeclaration& declaration : declarations) {
    if (declaration.data_type <= 0) {
      report("ERROR: initializing attribute %s\n", declaration.description.c_str());
      return std::nullopt;
    }
    LASextraAttribute descriptor;
    // Brings types above 10 back to 1 to 10, so 13 becomes 3 and 20 becomes 10. The test above
    // rules out values for which the remainder would be negative.
    descriptor.data_type = static_cast<uint8_t>((declaration.data_type - 1) % 10 + 1);
    descriptor.name = declaration.name;
    descriptor.description = declaration.description;
    // An offset alone also sets the scale option, so a scale of 1 is then written out explicitly.
    if (declaration.scale != 1 || declaration.offset != 0) {
      descriptor.options |= LASextraAttribute::kHasScale;
      descriptor.scale[0] = declaration.scale;
    }
    if (declaration.offset != 0) {
      descriptor.options |= LASextraAttribute::kHasOffset;
      descriptor.offset[0] = declaration.offset;
    }
    if (declaration.no_data != kUnsetBound) {
      descriptor.options |= LASextraAttribute::kHasNoData;
      // The no-data field holds 64 raw bits. Types 9 and 10 keep the bits of the double, and the
      // integer types those of a 64-bit integer, so -1 becomes all ones for an I16 but the pattern
      // of -1.0 for a float.
      descriptor.no_data[0] =
          descriptor.data_type >= 9
              ? std::bit_cast<uint64_t>(declaration.no_data)
              : std::bit_cast<uint64_t>(truncate_clamped<int64_t>(declaration.no_data));
    }
    const int index = header.attribute_set.add_attribute(descriptor);
    if (index < 0) {
      report("ERROR: initializing attribute %s\n", declaration.description.c_str());
      return std::nullopt;
    }
    // The start can be asked for only now, since the index exists once the header has taken the
    // attribute. The pre-scale and pre-offset go into the column alone, as the descriptor does not
    // receive them.
    columns.push_back({.data_type = descriptor.data_type,
                       .scale = declaration.scale,
                       .offset = declaration.offset,
                       .pre_scale = declaration.pre_scale,
                       .pre_offset = declaration.pre_offset,
                       .start = header.attribute_set.attribute_start(static_cast<size_t>(index))});
  }
  return columns;
}

}  // namespace quorvel
