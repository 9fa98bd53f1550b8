/*
 * Builds the LAS header that readers of other formats present, and keeps it consistent with the
 * current point. begin_header starts from a cleared header, after which a reader sets the point
 * format and count. describe_first_point then starts the bounding box and attribute ranges from
 * the first point and derives scale and offset from them. The remaining methods snap the box to
 * the coordinate grid and report failures.
 */
#include "formats/foreign_reader.h"

#include <array>
#include <bit>
#include <cinttypes>

#include "platform/file.h"
#include "platform/file_times.h"
#include "platform/product.h"
#include "point/rounding.h"

namespace quorvel {

// Counts from 1: 1 March 2020 is 59 + 1 + 1 = 61. The month must be from 1 to 12, as it indexes
// the table.
uint16_t day_of_year(std::chrono::year_month_day date) {
  constexpr std::array<unsigned, 12> kDaysBefore{0,   31,  59,  90,  120, 151,
                                                 181, 212, 243, 273, 304, 334};
  const unsigned month{date.month()};
  const unsigned leap_day = int{date.year()} % 4 == 0 && month > 2 ? 1 : 0;
  return static_cast<uint16_t>(kDaysBefore[month - 1] + unsigned{date.day()} + leap_day);
}

void ForeignReader::begin_header(const char* family, const std::string& file_name) {
  header.clear();
  header.system_identifier = kSystemIdentifier;
  header.generating_software = format_text("via LASreader%s (%d)", family, kBuildNumber);
  if (const auto date = file_creation_date(file_name)) {
    header.file_creation_day = day_of_year(*date);
    header.file_creation_year = static_cast<uint16_t>(int{date->year()});
  }
  point_count = points_read = 0;
  // Gives the point a valid layout until the reader chooses its own format.
  set_point_format(0);
}

// The extra attributes must be in the header before this call, since they add to the record
// length. A point of format 1 has 28 bytes, so with 4 bytes of attributes it has 32.
bool ForeignReader::set_point_format(uint8_t point_type) {
  const LASextraAttributeSet& attributes = header.attribute_set;
  if (attributes.attribute_count() != 0) header.add_vlr(kExtraBytes, attributes.to_payload());
  header.point_data_format = point_type;
  header.point_data_record_length =
      static_cast<uint16_t>(base_point_size(point_type) + attributes.total_size());
  // Comes last because the point is laid out from the format and length set above.
  return header.init_point(point);
}

void ForeignReader::set_point_count(int64_t count, bool extended) {
  point_count = count;
  header.version_minor = extended ? 4 : 2;
  header.extended_number_of_point_records = static_cast<uint64_t>(count);
  // With the extended count in use, the older 32 bit count is left at zero.
  header.number_of_point_records = extended ? 0 : static_cast<uint32_t>(count);
  if (extended) header.number_of_points_by_return = {};
}

// The first point sets both limits whatever they held before; later ones only widen them.
void ForeignReader::widen_attribute_ranges(bool first) {
  LASextraAttributeSet& attributes = header.attribute_set;
  for (size_t i = 0; i < attributes.attribute_count(); ++i) {
    const std::span<const uint8_t> bytes = point.attribute_bytes(i);
    if (bytes.empty()) continue;
    LASextraAttribute& attribute = attributes.attribute(i);
    // The options say whether scale and offset apply, so clearing them in a copy yields the number
    // as stored, which is what the limits are kept in.
    LASextraAttribute unscaled = attribute;
    unscaled.options = 0;
    const double value = unscaled.decode_value(bytes.data());
    using enum LASextraAttribute::ValueClass;
    const bool real = attribute.value_class() == kF32 || attribute.value_class() == kF64;
    // Limits are 64 bit patterns: doubles for floating point attributes, signed integers for the
    // others. as_number must undo the same choice, or the comparisons would be meaningless.
    const auto as_bits = [real](double number) {
      return real ? std::bit_cast<uint64_t>(number)
                  : std::bit_cast<uint64_t>(truncate_clamped<int64_t>(number));
    };
    const auto as_number = [real](uint64_t bits) {
      return real ? std::bit_cast<double>(bits) : static_cast<double>(std::bit_cast<int64_t>(bits));
    };
    if (first || value < as_number(attribute.min[0])) attribute.min[0] = as_bits(value);
    if (first || value > as_number(attribute.max[0])) attribute.max[0] = as_bits(value);
    attribute.options |= LASextraAttribute::kHasMin | LASextraAttribute::kHasMax;
  }
}

void ForeignReader::describe_attributes() {
  if (header.attribute_set.attribute_count() != 0) {
    header.add_vlr(kExtraBytes, header.attribute_set.to_payload());
  }
}

// Judges by the box alone, so it needs the box to be set, and small local coordinates near zero
// pass as degrees too.
bool ForeignReader::is_geographic() const {
  return header.min_x > -360 && header.min_y > -360 && header.max_x < 360 && header.max_y < 360;
}

Triple ForeignReader::automatic_scale_factors() const {
  // In degrees, 1e-7 is about a centimetre on the ground.
  const double horizontal = is_geographic() ? 1e-7 : 0.01;
  return {horizontal, horizontal, 0.01};
}

void ForeignReader::choose_scale_and_offset() {
  // The scale is settled before the loop because the automatic offset depends on it.
  header.set_scale_factors(automatic_scale_factors());
  if (preset_factors_) header.set_scale_factors(*preset_factors_);
  for (const Axis axis : kAxes) {
    header.offset(axis) = preset_offsets_ ? (*preset_offsets_)[axis]
                                          : automatic_offset(header.min(axis), header.max(axis),
                                                             header.scale_factor(axis));
  }
}

void ForeignReader::describe_first_point() {
  header.bounding_box() = BoundingBox::unset();
  header.include(point.coordinates);
  // Must precede describe_attributes, so that the payload written there carries the limits.
  widen_attribute_ranges(true);
  describe_attributes();
  choose_scale_and_offset();
}

void ForeignReader::quantize_bounding_box() {
  for (const Axis axis : kAxes) {
    quantize_bound(axis, "min", header.min(axis));
    quantize_bound(axis, "max", header.max(axis));
  }
}

// Replaces a bound by the value its raw integer stands for: with a scale of 0.01 and no offset,
// 1.234 becomes 1.23. If the sign changes on the way, the bound keeps its value and a warning is
// given.
void ForeignReader::quantize_bound(Axis axis, const char* bound_name, double& bound) const {
  const std::optional<int32_t> raw = header.to_raw(axis, bound);
  if (!raw) return;  // The point that lies there will report it.
  const double snapped = header.to_world(axis, *raw);
  if ((bound > 0) == (snapped > 0)) {
    bound = snapped;
    return;
  }
  report(
      "WARNING: quantization sign flip for %s_%c from %g to %g.\n"
      "         set scale factor for %c coarser than %g with '-rescale'\n",
      bound_name, axis_letter(axis), bound, snapped, axis_letter(axis), header.scale_factor(axis));
}

bool ForeignReader::fail_end_of_file() {
  report("WARNING: end-of-file after %" PRId64 " of %" PRId64 " points\n", points_read,
         point_count);
  // Cut down after the message, which still needs the expected number; if 70 of 100 points were
  // read, the count becomes 70.
  point_count = points_read;
  return fail();
}

bool ForeignReader::fail_to_open(const std::string& file_name) {
  return fail("ERROR: cannot open file '%s'\n", file_name.c_str());
}

bool ForeignReader::can_read_twice(const std::string& file_name) {
  // The qualified name reaches the free function; without it the method would call itself.
  return quorvel::can_read_twice(file_name) || fail();
}

}  // namespace quorvel
