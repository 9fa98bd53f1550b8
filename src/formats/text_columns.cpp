/*
 * Turns a parse string into a list of columns and uses it to store the columns of text lines in
 * points. columns_of checks the string, point_type_of picks a point type that can hold its
 * symbols, and declare_attributes enters the extra bytes in the header and notes where each
 * begins. TextLineParser resolves the columns into steps once, and parse then runs the steps in
 * order over each line. An attribute travels as an index: the one in a TextColumn selects an entry
 * of the parser's list of AttributeColumns.
 */
#include "formats/text_columns.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/text.h"
#include "point/rounding.h"
#include "stream/byte_order.h"

namespace quorvel {
namespace {

// Any one of these makes point_type_of choose a type with colour. The near infrared 'I' is left
// out, as it forces type 8 by itself.
constexpr std::string_view kColourLetters = "RGBH";

// Printed after an unknown symbol. Nothing ties this list to the table behind text_symbol, so a
// change to one has to be made in the other.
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

// A run of these counts as one separator, so "1,,2" has two columns and not an empty one between
// them.
bool is_separator(char character) {
  return character == ' ' || character == '\t' || character == ',' || character == ';';
}

bool is_digit(char character) { return character >= '0' && character <= '9'; }

// The value of a column read as scanf's "%d": a leading integer, clamped to 32 bits.
std::optional<int64_t> read_integer(const char*& cursor) {
  char* end = nullptr;
  const long long value = std::strtoll(cursor, &end, 10);
  // Nothing was converted, so the column holds no number and parse gives up the line. A partial
  // match is enough: "12.7" gives 12 and parse passes over ".7", while "3000000000" is clamped to
  // 2147483647.
  if (end == cursor) return std::nullopt;
  cursor = end;
  return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
}

// The decimal mark is that of the C locale in force, as strtod follows it. The cursor moves only
// when a number was found.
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
    // Looked at only when the first digit is good, so that a string ending early is not read
    // beyond its terminating null.
    const auto low = high ? hex_digit(cursor[1]) : std::nullopt;
    if (!low) return std::nullopt;
    byte = *high * 16 + *low;
    cursor += 2;
  }
  return bytes;
}

}  // namespace

// Gives the columns in the order of the string, or nothing after reporting the first error. A
// digit outside brackets is an attribute by itself: "12" means attributes 1 and 2, "(12)" means
// attribute 12.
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
        // Held to the greatest int at each digit, so that a long run of digits neither wraps round
        // to a small index nor overflows the int in the messages. For "(13)" the index goes 0, 1,
        // 13 and i stops at the '3'.
        index = std::min<size_t>(index * 10 + static_cast<size_t>(parse_string[++i] - '0'),
                                 std::numeric_limits<int>::max());
      }
      // Comes before the check of the bracket, so "(13" with five attributes is reported as an
      // attribute that was not described.
      if (!attribute(index)) return std::nullopt;
      if (i + 1 >= parse_string.size() || parse_string[i + 1] != ')') {
        report("ERROR: extra bytes attribute '%d' misses closing bracket.\n",
               static_cast<int>(index));
        return std::nullopt;
      }
      // Steps onto the closing bracket; the loop's own increment then passes it.
      ++i;
    } else if (const TextSymbol* known = text_symbol(symbol);
               known != nullptr && known->number != TextNumber::kNone) {
      columns.push_back({symbol});
    } else {
      report("ERROR: unknown symbol '%c' in parse string. valid are\n%s", symbol, kValidSymbols);
      return std::nullopt;
    }
  }
  return columns;
}

// The overlap flag, the scanner channel and near infrared exist only from type 6 up, where GPS
// time is part of every type, so 't' matters only below that. Examples: "xyzt" gives 1, "xyztRGB"
// 3, "xyzo" 6, "xyzlRGB" 7 and "xyzI" 8.
uint8_t point_type_of(std::string_view parse_string) {
  const auto has_any = [parse_string](std::string_view symbols) {
    return parse_string.find_first_of(symbols) != std::string_view::npos;
  };
  const bool colour = has_any(kColourLetters);
  if (has_any("olI")) {
    if (has_any("I")) return 8;
    return colour ? 7 : 6;
  }
  if (has_any("t")) return colour ? 3 : 1;
  return colour ? 2 : 0;
}

TextLineParser::TextLineParser(const std::vector<TextColumn>& columns,
                               std::vector<AttributeColumn> attributes,
                               const TextAdjustments& adjustments, uint8_t point_type)
    : attributes_(std::move(attributes)),
      adjustments_(adjustments),
      extended_(point_type >= kFirstExtendedPointType) {
  for (const TextColumn& column : columns) {
    const TextSymbol* symbol =
        column.symbol == TextColumn::kAttribute ? &attribute_symbol() : text_symbol(column.symbol);
    // A symbol that the reader does not know, which no checked parse string holds, is skipped.
    if (symbol == nullptr || symbol->number == TextNumber::kNone) {
      symbol = text_symbol(TextColumn::kSkip);
    }
    // The reading depends on extended_, so a parser serves points of the kind it was built for and
    // no others.
    steps_.push_back({symbol->number, symbol->reading(extended_), column.attribute});
  }
}

// False when the line has fewer columns than there are steps or a column cannot be read. The
// columns before that one are already stored by then, so the point is partly filled. Text after
// the last step's column is ignored.
bool TextLineParser::parse(const std::string& line, LASpointRecord& point, bool quiet) const {
  const char* cursor = line.c_str();
  const TextStoreContext context{adjustments_, quiet};
  for (const Step& step : steps_) {
    // A hexadecimal column may stand in quotation marks: the opening one is skipped here, and the
    // closing one goes with the rest of the column.
    const bool hexadecimal = step.number == TextNumber::kHexadecimal;
    while (is_separator(*cursor) || (hexadecimal && *cursor == '"')) ++cursor;
    if (*cursor == '\0') return false;
    if (!read_column(step, cursor, point, context)) return false;
    while (*cursor != '\0' && !is_separator(*cursor)) ++cursor;
  }
  // Waits for the last column, because the values that these start from may come in any order on
  // the line.
  if (extended_) {
    point.derive_legacy_returns();
    point.derive_scan_angle_rank();
  }
  return true;
}

// Moves the cursor past the number it reads; parse drops what remains of the column. A word is
// left wholly to parse.
bool TextLineParser::read_column(const Step& step, const char*& cursor, LASpointRecord& point,
                                 const TextStoreContext& context) const {
  TextValue value;
  switch (step.number) {
    case TextNumber::kNone:
    case TextNumber::kWord: return true;
    case TextNumber::kReal: {
      const auto real = read_real(cursor);
      if (!real) return false;
      value.real = *real;
      break;
    }
    case TextNumber::kInteger: {
      const auto integer = read_integer(cursor);
      if (!integer) return false;
      value.integer = *integer;
      const TextReading& reading = step.reading;
      // The warning is itself the format string and takes the value. It changes nothing: the value
      // goes on to the store as it was read.
      if (reading.warning != nullptr && !context.quiet &&
          (value.integer < reading.lowest || value.integer > reading.highest)) {
        report(reading.warning, static_cast<int>(value.integer));
      }
      break;
    }
    case TextNumber::kHexadecimal: {
      const auto bytes = read_hex_triple(cursor);
      if (!bytes) return false;
      // Red ends up in the highest byte: "FF8000" gives 255, 128 and 0, packed as 16744448.
      value.integer = (*bytes)[0] << 16 | (*bytes)[1] << 8 | (*bytes)[2];
      // read_hex_triple works on a copy of the cursor, so its six digits are passed here.
      cursor += 6;
      break;
    }
    case TextNumber::kAttribute: {
      const auto real = read_real(cursor);
      // Attributes go to the extra bytes by their index and bypass the store function of the
      // reading.
      return real && store_attribute(*real, step.attribute, point, context.quiet);
    }
  }
  step.reading.store(value, context, point);
  return true;
}

bool TextLineParser::store_attribute(double value, size_t index, LASpointRecord& point,
                                     bool quiet) const {
  if (index >= attributes_.size()) return false;
  const AttributeColumn& attribute = attributes_[index];
  // The pre-scale and pre-offset act on the number in the text, before the attribute's own offset
  // and scale. With pre-scale 2, pre-offset 5, offset 10 and scale 0.5, the text 12.5 becomes 25,
  // then 20, then 10, and 20 is stored.
  if (attribute.pre_scale != 1) value *= attribute.pre_scale;
  if (attribute.pre_offset != 0) value -= attribute.pre_offset;
  const auto scaled = [&] {
    double v = value;
    if (attribute.offset != 0) v -= attribute.offset;
    if (attribute.scale != 1) v /= attribute.scale;
    return v;
  };
  if (attribute.start >= point.extra_bytes.size()) return false;
  uint8_t* bytes = point.extra_bytes.data() + attribute.start;
  // The first argument serves only to name the type T. Rounding to 64 bits first lets the
  // comparison see values outside T: 300 for a U8 warns and stores 255.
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
      // Negative values become 0, and adding a half before truncating rounds the others: 7.6
      // becomes 8.1 and is stored as 8.
      const double v = scaled();
      store(bytes, v < 0 ? uint32_t{0} : truncate_wrapped<uint32_t>(v + 0.5));
      return true;
    }
    case 6: store(bytes, round_wrapped<int32_t>(scaled())); return true;
    case 9: store(bytes, static_cast<float>(value)); return true;
    case 10: store(bytes, value); return true;
    default:
      if (!quiet) report("WARNING: attribute %d not (yet) implemented.\n", static_cast<int>(index));
      return false;
  }
}

// The columns come back in the order of the declarations, which is what the indexes in a parse
// string count by. After a failure the header keeps the attributes that were added before it.
std::optional<std::vector<AttributeColumn>> declare_attributes(
    const std::vector<AttributeDeclaration>& declarations, LASheader& header) {
  std::vector<AttributeColumn> columns;
  for (const AttributeDeclaration& declaration : declarations) {
    if (declaration.data_type <= 0) {
      report("ERROR: initializing attribute %s\n", declaration.description.c_str());
      return std::nullopt;
    }
    LASextraAttribute descriptor;
    // Folds higher type numbers onto 1 to 10: 10 stays 10, 11 becomes 1 and 14 becomes 4.
    descriptor.data_type = static_cast<uint8_t>((declaration.data_type - 1) % 10 + 1);
    descriptor.name = declaration.name;
    descriptor.description = declaration.description;
    // An offset alone also marks the scale as present, so that a scale of 1 is written out beside
    // it.
    if (declaration.scale != 1 || declaration.offset != 0) {
      descriptor.options |= LASextraAttribute::kHasScale;
      descriptor.scale[0] = declaration.scale;
    }
    if (declaration.offset != 0) {
      descriptor.options |= LASextraAttribute::kHasOffset;
      descriptor.offset[0] = declaration.offset;
    }
    // kUnsetBound stands for a declaration without a no-data value.
    if (declaration.no_data != kUnsetBound) {
      descriptor.options |= LASextraAttribute::kHasNoData;
      // The field holds 64 raw bits: those of a double for types 9 and 10, else those of a signed
      // integer, so that -9999.7 is kept as -9999.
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
    // The start can be asked for only now that the attribute has its index. The pre-scale and
    // pre-offset are kept here alone and not in the descriptor, since they concern the text and
    // not the stored values.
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
