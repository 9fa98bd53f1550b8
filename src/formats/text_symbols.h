#pragma once

#include <cstdint>

#include "formats/output_line.h"
#include "point/header.h"
#include "point/point_record.h"

namespace quorvel {

// What the text of a column is read as.
enum class TextNumber : uint8_t {
  kNone,         // Nothing: the symbol is not read.
  kWord,         // Nothing, but the column must be there.
  kReal,         // A number as strtod reads it.
  kInteger,      // A leading integer as scanf's "%d" reads it, clamped to 32 bits.
  kHexadecimal,  // Six hexadecimal digits after any double quotes, as one integer of 24 bits.
  kAttribute,    // A real, which the column's extra-bytes attribute takes as it is declared.
};

// A column's number: `real` for a real, `integer` for the others.
struct TextValue {
  double real = 0;
  int64_t integer = 0;
};

// How the numbers of the columns become the fields of a point.
struct TextAdjustments {
  float intensity_translation = 0;
  float intensity_scale = 1;
  float scan_angle_translation = 0;
  float scan_angle_scale = 1;
};

// An intensity as read, adjusted and rounded to 16 bits. Warns unless `quiet` when it does not
// fit.
uint16_t adjusted_intensity(float value, const TextAdjustments& adjustments, bool quiet);

// What storing a value needs besides the point.
struct TextStoreContext {
  const TextAdjustments& adjustments;
  bool quiet;  // No warnings.
};

// How the number of a column goes into a point. An integer outside [lowest, highest] prints the
// warning with the value (unless the reading is quiet), and is stored as far as it fits; a real
// is checked by its store, after its adjustments.
struct TextReading {
  int64_t lowest = 0, highest = 0;
  const char* warning = nullptr;  // None: every value is taken.
  void (*store)(const TextValue& value, const TextStoreContext& context,
                LASpointRecord& point) = nullptr;
};

// What writing a column needs besides the point.
struct TextWriteContext {
  OutputLine& line;
  const LASheader& header;
  bool pts = false, ptx = false;
  float rgb_scale = 1;
  char separator = ' ';
  int64_t points_written = 0;  // This point's included.
  size_t attribute = 0;        // For an attribute column, the attribute and where its bytes begin.
  size_t attribute_start = 0;

  void integer(long long value) const { line.print("%lld", value); }
};

// One symbol of the parse strings of text read and written: what its column holds, how that is
// read into a point and how it is written from one. The reader knows the symbols whose number is
// not kNone; the writer those that have a `write`.
struct TextSymbol {
  char letter = 0;
  TextNumber number = TextNumber::kNone;
  TextReading read{};
  // Points of types 6 to 8 take this reading where it has a store, and `read` otherwise.
  TextReading extended_read{};
  void (*write)(const TextWriteContext& context, const LASpointRecord& point) = nullptr;

  const TextReading& reading(bool extended) const {
    return extended && extended_read.store != nullptr ? extended_read : read;
  }
};

// The symbol of the letter, or null. Digits and brackets name extra-bytes attributes, whose
// columns are all read and written as `attribute_symbol`.
const TextSymbol* text_symbol(char letter);
const TextSymbol& attribute_symbol();

}  // namespace quorvel
