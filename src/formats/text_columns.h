#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_symbols.h"
#include "io/text_settings.h"
#include "point/header.h"
#include "point/point_record.h"

namespace quorvel {

// What one column of a line of text holds: a symbol of the parse string, and for an extra-bytes
// attribute its index.
struct TextColumn {
  static constexpr char kAttribute = '#';
  static constexpr char kSkip = 's';

  char symbol = kSkip;
  size_t attribute = 0;
};

// How a declared attribute is filled from its column.
struct AttributeColumn {
  uint8_t data_type = 0;
  double scale = 1, offset = 0;          // Of the descriptor, for the integer types.
  double pre_scale = 1, pre_offset = 0;  // Applied to the number as read.
  size_t start = 0;                      // Inside the extra bytes.
};

// The columns that a parse string names, or nothing after its error message. `attribute_count`
// attributes are declared.
std::optional<std::vector<TextColumn>> columns_of(std::string_view parse_string,
                                                  size_t attribute_count);

// The point type that the symbols of a parse string ask for: 0, 1, 2, 3, 6, 7 or 8.
uint8_t point_type_of(std::string_view parse_string);

// Reads lines of text into points, each column as the table of symbols says. The point must be
// set up for the point type.
class TextLineParser {
 public:
  TextLineParser() = default;
  TextLineParser(const std::vector<TextColumn>& columns, std::vector<AttributeColumn> attributes,
                 const TextAdjustments& adjustments, uint8_t point_type);

  // Fills the named fields of the point and keeps the world coordinates in `coordinates`. False
  // when a column is missing or does not read as its symbol asks. Values out of range are warned
  // of unless `quiet`, and stored as far as they fit.
  bool parse(const std::string& line, LASpointRecord& point, bool quiet = false) const;

  // Stores the number into the attribute as its column would. False for a type that cannot be
  // filled from text.
  bool store_attribute(double value, size_t index, LASpointRecord& point, bool quiet) const;

 private:
  // A column, with the reading of its symbol that the point type asks for.
  struct Step {
    TextNumber number = TextNumber::kWord;
    TextReading reading;
    size_t attribute = 0;
  };

  bool read_column(const Step& step, const char*& cursor, LASpointRecord& point,
                   const TextStoreContext& context) const;

  std::vector<Step> steps_;
  std::vector<AttributeColumn> attributes_;
  TextAdjustments adjustments_;
  bool extended_ = false;
};

// Turns declarations into the header's extra-bytes attributes, and answers how their columns are
// filled. Nothing after an error message.
std::optional<std::vector<AttributeColumn>> declare_attributes(
    const std::vector<AttributeDeclaration>& declarations, LASheader& header);

}  // namespace quorvel
