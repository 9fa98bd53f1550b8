/*
 * Maps the letters of a parse string to functions that store a column's number in a point and
 * print it from one. A caller finds a letter with text_symbol, picks the legacy or extended
 * reading by point type and hands the parsed number to its store; writing goes through the entry's
 * write. Columns of extra-bytes attributes share one entry outside the table. Flag columns pass
 * through mirror_flags, which keeps the legacy and extended flags in step whatever order the
 * columns come in.
 */
#include "formats/text_symbols.h"

#include <algorithm>
#include <iterator>

#include "platform/text.h"
#include "point/rounding.h"
#include "stream/byte_order.h"

namespace quorvel {
namespace {

using enum TextNumber;

// The value translated, then scaled, each only when it changes the value.
float adjusted(float value, float translation, float scale) {
  // The order matters: 5 with translation 10 and scale 2 gives 30, not 20.
  if (translation != 0) value += translation;
  if (scale != 1) value *= scale;
  return value;
}

// The range is tested on the adjusted angle before rounding, so 127.4 warns although it would
// round to 127. The angle comes back unlimited, and each store fits it to its own field.
float adjusted_scan_angle(const TextValue& value, const TextStoreContext& context) {
  const float angle =
      adjusted(static_cast<float>(value.real), context.adjustments.scan_angle_translation,
               context.adjustments.scan_angle_scale);
  if ((angle < -128 || angle > 127) && !context.quiet) {
    report("WARNING: scan angle %g is out of range of char\n", double{angle});
  }
  return angle;
}

// The synthetic, key-point and withheld flags go to the extended flags too, beside the overlap
// bit.
void mirror_flags(LASpointRecord& point, unsigned overlap) {
  // All four bits are written anew, so a caller that changes another flag passes overlap_of(point)
  // to keep the overlap. An overlap of 1 becomes 8, above the three bits from the legacy fields.
  point.extended_classification_flags = (point.legacy_classification_flags() | overlap << 3) & 15;
}

unsigned overlap_of(const LASpointRecord& point) {
  return (point.extended_classification_flags & ExtendedFields::kOverlap) != 0 ? 1 : 0;
}

// Keeps the world coordinate as a double. The raw integers follow when the reader quantizes the
// point, since the scale and offset may not be chosen while the line is parsed.
template <Axis A>
void store_coordinate(const TextValue& value, const TextStoreContext&, LASpointRecord& point) {
  point.coordinates[A] = value.real;
}

template <size_t Channel>
void store_channel(const TextValue& value, const TextStoreContext&, LASpointRecord& point) {
  // The cast wraps instead of clamping: 65536 becomes 0 and -1 becomes 65535.
  point.rgb[Channel] = static_cast<uint16_t>(value.integer);
}

template <Axis A>
void write_coordinate(const TextWriteContext& out, const LASpointRecord& point) {
  out.line.put_coordinate(out.header.to_world(A, point.raw(A)), out.header.scale_factor(A));
}

template <Axis A>
void write_raw(const TextWriteContext& out, const LASpointRecord& point) {
  out.integer(point.raw(A));
}

template <size_t Channel>
void write_channel(const TextWriteContext& out, const LASpointRecord& point) {
  const uint16_t channel = point.rgb[Channel];
  // Only an exact scale of 1 prints whole numbers. With a scale of 0.5, a channel of 255 prints as
  // 127.50.
  if (out.rgb_scale == 1.0F) {
    out.integer(channel);
  } else {
    out.line.print("%.2f", double{channel * out.rgb_scale});
  }
}

// PTS keeps intensities less 2048, PTX as a fraction of 4095.
void write_intensity(const TextWriteContext& out, const LASpointRecord& point) {
  // The reader's defaults reverse this: 1000 is written as -1048 for PTS and gets 2048 added
  // again, and 4095 becomes the fraction 1 for PTX and is multiplied by 4095.
  if (out.pts) {
    out.integer(point.intensity - 2048);
  } else if (out.ptx) {
    out.line.put_trimmed("%.3f", double{point.intensity * (1.0F / 4095.0F)});
  } else {
    out.integer(point.intensity);
  }
}

// The descriptor index, the offset and size of the waveform data, the return point's location,
// and the direction.
void write_wave_packet(const TextWriteContext& out, const LASpointRecord& point) {
  const uint8_t* packet = point.wave_packet.data();
  const char separator = out.separator;
  // The packet has no padding: 1 byte, then 8, 4 and four floats of 4 make 29, which gives the
  // offsets 1, 9, 13, 17, 21 and 25.
  out.line.print("%d%c%u%c%u%c%g%c%.15g%c%.15g%c%.15g", packet[0], separator,
                 static_cast<unsigned>(load<uint64_t>(packet + 1)), separator,
                 load<uint32_t>(packet + 9), separator, double{load<float>(packet + 13)}, separator,
                 double{load<float>(packet + 17)}, separator, double{load<float>(packet + 21)},
                 separator, double{load<float>(packet + 25)});
}

void write_attribute(const TextWriteContext& out, const LASpointRecord& point) {
  const LASextraAttribute& attribute = out.header.attribute_set.attribute(out.attribute);
  const bool single = attribute.data_type >= 1 && attribute.data_type <= 10 &&
                      attribute.data_type != 7 && attribute.data_type != 8;
  // The second test keeps the decoding inside the point's bytes: an attribute of 4 bytes that
  // starts at 6 ends at 10 and is refused when there are 8. A refused attribute adds nothing to
  // the line.
  if (!single || out.attribute_start + attribute.get_size() > point.extra_bytes.size()) {
    report("WARNING: attribute %d not (yet) implemented.\n", static_cast<int>(out.attribute));
    return;
  }
  // A scale or an offset can make an integer type fractional, as a stored 15 with scale 0.1 means
  // 1.5, so such values print as reals. The integers left, of 32 bits at most, pass through the
  // double exactly.
  const bool adjusted =
      (attribute.options & (LASextraAttribute::kHasScale | LASextraAttribute::kHasOffset)) != 0;
  const double value = attribute.decode_value(point.extra_bytes.data() + out.attribute_start);
  if (adjusted || attribute.data_type >= 9) {
    out.line.print("%g", value);
  } else {
    out.integer(static_cast<long long>(value));
  }
}

// Generic lambdas take the parameter types of the function pointers that they initialise.
constexpr TextSymbol kSymbols[] = {
    {.letter = 'x',
     .number = kReal,
     .read = {.store = store_coordinate<kX>},
     .write = write_coordinate<kX>},
    {.letter = 'y',
     .number = kReal,
     .read = {.store = store_coordinate<kY>},
     .write = write_coordinate<kY>},
    {.letter = 'z',
     .number = kReal,
     .read = {.store = store_coordinate<kZ>},
     .write = write_coordinate<kZ>},
    {.letter = 't',
     .number = kReal,
     .read = {.store = [](auto& value, auto&, auto& point) { point.gps_time = value.real; }},
     .write = [](auto& out, auto& point) { out.line.print("%.6f", point.gps_time); }},
    {.letter = 'i',
     .number = kReal,
     .read = {.store =
                  [](auto& value, auto& context, auto& point) {
                    // The range check waits until after the adjustment: a PTS value of -2048 is
                    // valid and becomes 0.
                    point.intensity = adjusted_intensity(static_cast<float>(value.real),
                                                         context.adjustments, context.quiet);
                  }},
     .write = write_intensity},
    {.letter = 'a',
     .number = kReal,
     .read = {.store =
                  [](auto& value, auto& context, auto& point) {
                    point.scan_angle_rank =
                        round_clamped<int8_t>(adjusted_scan_angle(value, context));
                  }},
     .extended_read = {.store =
                           [](auto& value, auto& context, auto& point) {
                             // Multiplied before it is rounded, so fractions of a degree survive.
                             // With the LAS step of 0.006 degrees, 30 degrees becomes 5000.
                             point.extended_scan_angle =
                                 round_clamped<int16_t>(adjusted_scan_angle(value, context) *
                                                        ExtendedFields::kScanAngleUnitsPerDegree);
                           }},
     .write = [](auto& out, auto& point) { out.integer(point.scan_angle_rank); }},
    {.letter = 'r',
     .number = kInteger,
     .read = {0, 7, "WARNING: return number %d is out of range of three bits\n",
              [](auto& value, auto&, auto& point) { point.return_number = value.integer & 7; }},
     .extended_read = {0, 15, "WARNING: return number %d is out of range of four bits\n",
                       [](auto& value, auto&, auto& point) {
                         // The mask keeps the low four bits, so 17 becomes 1 after its warning.
                         point.extended_return_number = value.integer & 15;
                       }},
     .write = [](auto& out, auto& point) { out.integer(point.return_number); }},
    {.letter = 'n',
     .number = kInteger,
     .read = {0, 7, "WARNING: number of returns of given pulse %d is out of range of three bits\n",
              [](auto& value, auto&, auto& point) { point.number_of_returns = value.integer & 7; }},
     .extended_read =
         {0, 15, "WARNING: number of returns of given pulse %d is out of range of four bits\n",
          [](auto& value, auto&, auto& point) {
            point.extended_number_of_returns = value.integer & 15;
          }},
     .write = [](auto& out, auto& point) { out.integer(point.number_of_returns); }},
    // 0: return 1 of 1; 1: 1 of 2; 3: 2 of 2; any other: 2 of 3.
    {.letter = 'E',
     .number = kInteger,
     .read = {0, 3, "WARNING: terrasolid echo encoding %d is out of range of 0 to 3\n",
              [](auto& value, auto&, auto& point) {
                const int64_t code = value.integer;
                const int number = code == 0 || code == 1 ? 1 : 2;
                const int count = code == 0 ? 1 : (code == 1 || code == 3 ? 2 : 3);
                // The entry has no extended reading, so this store serves points of either kind
                // and fills both sets of fields.
                point.return_number = number & 7;
                point.number_of_returns = count & 7;
                point.extended_return_number = number & 15;
                point.extended_number_of_returns = count & 15;
              }}},
    // Classes above 31 are extended ones, which the legacy field cannot hold.
    {.letter = 'c',
     .number = kInteger,
     .read = {0, 255, "WARNING: classification %d is out of range of unsigned char\n",
              [](auto& value, auto&, auto& point) {
                // Clamped before the cast, which would otherwise wrap: 300 becomes 255, not 44.
                const auto classification =
                    static_cast<uint8_t>(std::clamp<int64_t>(value.integer, 0, 255));
                point.extended_classification = classification;
                // Class 40 leaves 0 here and stays whole in the extended field; class 5 goes into
                // both.
                point.classification = classification < 32 ? classification & 31 : 0;
              }},
     .write = [](auto& out, auto& point) { out.integer(point.classification); }},
    {.letter = 'u',
     .number = kInteger,
     .read = {0, 255, "WARNING: user data %d is out of range of unsigned char\n",
              [](auto& value, auto&, auto& point) {
                point.user_data = static_cast<uint8_t>(std::clamp<int64_t>(value.integer, 0, 255));
              }},
     .write = [](auto& out, auto& point) { out.integer(point.user_data); }},
    {.letter = 'p',
     .number = kInteger,
     .read = {0, 65535, "WARNING: point source ID %d is out of range of unsigned short\n",
              [](auto& value, auto&, auto& point) {
                point.point_source_ID =
                    static_cast<uint16_t>(std::clamp<int64_t>(value.integer, 0, 65535));
              }},
     .write = [](auto& out, auto& point) { out.integer(point.point_source_ID); }},
    {.letter = 'd',
     .number = kInteger,
     .read = {0, 1, "WARNING: direction of scan flag %d is out of range of boolean flag\n",
              [](auto& value, auto&, auto& point) {
                // Values other than 0 count as set, so 2 warns and still stores 1.
                point.scan_direction_flag = value.integer != 0;
                mirror_flags(point, overlap_of(point));
              }},
     .write = [](auto& out, auto& point) { out.integer(point.scan_direction_flag); }},
    {.letter = 'e',
     .number = kInteger,
     .read = {0, 1, "WARNING: edge of flight line flag %d is out of range of boolean flag\n",
              [](auto& value, auto&, auto& point) {
                point.edge_of_flight_line = value.integer != 0;
                mirror_flags(point, overlap_of(point));
              }},
     .write = [](auto& out, auto& point) { out.integer(point.edge_of_flight_line); }},
    {.letter = 'g',
     .number = kInteger,
     .read = {0, 1, "WARNING: synthetic flag %d is out of range of single bit\n",
              [](auto& value, auto&, auto& point) {
                point.synthetic_flag = value.integer != 0;
                // The legacy flag must be set first, because mirror_flags copies it from there.
                // The overlap is read from the point and put back, so an overlap column earlier on
                // the line is not lost.
                mirror_flags(point, overlap_of(point));
              }},
     .write = [](auto& out, auto& point) { out.integer(point.synthetic_flag); }},
    {.letter = 'k',
     .number = kInteger,
     .read = {0, 1, "WARNING: keypoint flag %d is out of range of single bit\n",
              [](auto& value, auto&, auto& point) {
                point.keypoint_flag = value.integer != 0;
                mirror_flags(point, overlap_of(point));
              }},
     .write = [](auto& out, auto& point) { out.integer(point.keypoint_flag); }},
    {.letter = 'h',
     .number = kInteger,
     .read = {0, 1, "WARNING: withheld flag %d is out of range of single bit\n",
              [](auto& value, auto&, auto& point) {
                point.withheld_flag = value.integer != 0;
                mirror_flags(point, overlap_of(point));
              }},
     .write = [](auto& out, auto& point) { out.integer(point.withheld_flag); }},
    {.letter = 'o',
     .number = kInteger,
     .read = {0, 1, "WARNING: overlap flag %d is out of range of single bit\n",
              [](auto& value, auto&, auto& point) {
                // Overlap goes straight into the extended bits; the other three are copied again
                // from the legacy fields, which earlier columns may have set.
                mirror_flags(point, value.integer != 0 ? 1 : 0);
              }},
     .write = [](auto& out, auto& point) { out.integer(overlap_of(point)); }},
    {.letter = 'l',
     .number = kInteger,
     .read = {0, 3, "WARNING: scanner channel %d is out of range of two bits\n",
              [](auto& value, auto&, auto& point) {
                point.extended_scanner_channel = value.integer & 3;
              }},
     .write = [](auto& out, auto& point) { out.integer(point.extended_scanner_channel); }},
    // The channels keep the low 16 bits.
    {.letter = 'R',
     .number = kInteger,
     .read = {.store = store_channel<0>},
     .write = write_channel<0>},
    {.letter = 'G',
     .number = kInteger,
     .read = {.store = store_channel<1>},
     .write = write_channel<1>},
    {.letter = 'B',
     .number = kInteger,
     .read = {.store = store_channel<2>},
     .write = write_channel<2>},
    {.letter = 'I', .number = kInteger, .read = {.store = store_channel<3>}},
    // Red, green and blue of a byte each.
    {.letter = 'H',
     .number = kHexadecimal,
     .read =
         {.store =
              [](auto& value, auto&, auto& point) {
                // FF8000 gives 255, 128 and 0; the channels are not widened to 16 bits. Red needs
                // no mask, since six digits leave at most 255 after the shift.
                point.rgb[0] = static_cast<uint16_t>(value.integer >> 16);
                point.rgb[1] = static_cast<uint16_t>(value.integer >> 8 & 255);
                point.rgb[2] = static_cast<uint16_t>(value.integer & 255);
              }}},
    // An intensity of 0 to 255 as a fraction of the largest number of six digits.
    {.letter = 'J',
     .number = kHexadecimal,
     .read =
         {.store =
              [](auto& value, auto&, auto& point) {
                // The divisor is FFFFFF, so that value gives 255. The cast cuts the fraction off:
                // 800000 gives about 127.5 and is stored as 127. The intensity adjustments do not
                // apply here.
                const double fraction = static_cast<double>(value.integer) / 16777215.0;
                point.intensity = static_cast<uint16_t>(std::clamp(fraction * 255, 0.0, 255.0));
              }}},
    {.letter = 's', .number = kWord, .write = [](auto&, auto&) {}},
    {.letter = 'X', .write = write_raw<kX>},
    {.letter = 'Y', .write = write_raw<kY>},
    {.letter = 'Z', .write = write_raw<kZ>},
    // The index of the point, counted from 0 and from 1.
    {.letter = 'm', .write = [](auto& out, auto&) { out.integer(out.points_written - 1); }},
    {.letter = 'M', .write = [](auto& out, auto&) { out.integer(out.points_written); }},
    {.letter = 'w', .write = [](auto& out, auto& point) { out.integer(point.wave_packet[0]); }},
    {.letter = 'W', .write = write_wave_packet},
};

// Kept out of the table because it has no letter to be found by. Its reading has no store, since
// the declared type, scale and offset are known to the parser and not to this entry.
constexpr TextSymbol kAttributeSymbol{.number = kAttribute, .write = write_attribute};

}  // namespace

uint16_t adjusted_intensity(float value, const TextAdjustments& adjustments, bool quiet) {
  value = adjusted(value, adjustments.intensity_translation, adjustments.intensity_scale);
  // Negated as a whole so that NaN, which fails both comparisons, warns too. The limit is 65535.5
  // because a value below it still rounds to 65535 or less.
  if (!(value >= 0 && value < 65535.5F) && !quiet) {
    report("WARNING: intensity %g is out of range of unsigned short\n", double{value});
  }
  // Adding 0.5 before cutting off rounds halves up: 12.5 becomes 13. Too large a value keeps its
  // low 16 bits, so 70000 becomes 4464, while a negative one becomes 0.
  return value < 0 ? 0 : static_cast<uint16_t>(truncate_wrapped<uint32_t>(value + 0.5F));
}

// Case counts: x finds the world coordinate and X the raw integer. Letters must stay unique in the
// table, because the first match wins. The pointer refers to the constant table, so the caller
// does not own it and it stays valid for the whole run.
const TextSymbol* text_symbol(char letter) {
  const auto* found = std::ranges::find(kSymbols, letter, &TextSymbol::letter);
  return found == std::end(kSymbols) ? nullptr : found;
}

const TextSymbol& attribute_symbol() { return kAttributeSymbol; }

}  // namespace quorvel
