#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "point/extra_attribute.h"
#include "point/item.h"
#include "point/scale_offset.h"

namespace quorvel {

// The fields of point formats 0 to 5, laid out exactly as their POINT10 item.
struct LegacyFields {
  int32_t X = 0, Y = 0, Z = 0;
  uint16_t intensity = 0;
  uint8_t return_number : 3 = 1;
  uint8_t number_of_returns : 3 = 1;
  uint8_t scan_direction_flag : 1 = 0;
  uint8_t edge_of_flight_line : 1 = 0;
  uint8_t classification : 5 = 0;
  uint8_t synthetic_flag : 1 = 0;
  uint8_t keypoint_flag : 1 = 0;
  uint8_t withheld_flag : 1 = 0;
  int8_t scan_angle_rank = 0;  // Degrees.
  uint8_t user_data = 0;
  uint16_t point_source_ID = 0;

  bool operator==(const LegacyFields&) const = default;
};
static_assert(sizeof(LegacyFields) == LASitem::standard_size(LASitem::POINT10));

// The wider fields of point formats 6 to 10.
struct ExtendedFields {
  // The bits of `extended_classification_flags`.
  static constexpr uint8_t kSynthetic = 1, kKeypoint = 2, kWithheld = 4, kOverlap = 8;
  // Units of `extended_scan_angle` in a degree, as the 32-bit float that degrees are turned
  // into them with.
  static constexpr float kScanAngleUnitsPerDegree = 166.66667F;

  int16_t extended_scan_angle = 0;  // Units of 0.006 degrees.
  uint8_t extended_scanner_channel : 2 = 0;
  uint8_t extended_classification_flags : 4 = 0;
  uint8_t extended_classification = 0;
  uint8_t extended_return_number : 4 = 1;
  uint8_t extended_number_of_returns : 4 = 1;

  bool operator==(const ExtendedFields&) const = default;
};

// A point of any layout: what every reader fills, filters and transforms work on, and every writer
// takes. In an extended point the extended fields are the true values and the legacy ones mirror
// them as far as they reach, so code that knows only the legacy fields works on every point.
struct LASpointRecord : LegacyFields, ExtendedFields {
  double gps_time = 0;
  std::array<uint16_t, 4> rgb{};          // Red, green, blue, near infrared.
  std::array<uint8_t, 29> wave_packet{};  // As stored in a file.
  std::vector<uint8_t> extra_bytes;
  Triple coordinates{};  // The world coordinates as parsed, kept by the readers of text.

  // The layout, set by the two initialisers. Both pointers lead into the header of the reader.
  const LASscaleOffset* scale_offset = nullptr;
  const LASextraAttributeSet* attribute_set = nullptr;
  std::vector<LASitem> items;
  size_t total_point_size = 0;
  bool extended_point_type = false;
  bool has_gps_time = false, has_rgb = false, has_nir = false, has_wavepacket = false;

  // Prints its error.
  bool init_for_type(const LASscaleOffset* scaling, uint8_t point_type, uint16_t point_size,
                     const LASextraAttributeSet* attributes = nullptr);
  // False, without a message, when an item is of an unknown type or the wrong size.
  bool init_for_items(const LASscaleOffset* scaling, std::span<const LASitem> layout,
                      const LASextraAttributeSet* attributes = nullptr);

  // Gives every field from `X` to `wave_packet` its default. Layout and extra bytes stay.
  void zero() {
    legacy_fields() = {};
    extended_fields() = {};
    gps_time = 0;
    rgb = {};
    wave_packet = {};
  }
  // Forgets the layout too.
  void clear() { *this = {}; }

  // Takes the values that the other point's layout has and keeps its own layout. The raw
  // coordinates are copied as they are.
  void copy_values_from(const LASpointRecord& other);

  LegacyFields& legacy_fields() { return *this; }
  const LegacyFields& legacy_fields() const { return *this; }
  ExtendedFields& extended_fields() { return *this; }
  const ExtendedFields& extended_fields() const { return *this; }

  int32_t& raw(Axis axis) { return along(axis, X, Y, Z); }
  int32_t raw(Axis axis) const { return along(axis, X, Y, Z); }
  double world(Axis axis) const { return scale_offset->to_world(axis, raw(axis)); }
  Triple world() const { return {world(kX), world(kY), world(kZ)}; }

  bool is_last_return() const { return return_number >= number_of_returns; }

  // The synthetic, keypoint and withheld flags as bits of `extended_classification_flags`.
  uint8_t legacy_classification_flags() const {
    return static_cast<uint8_t>(synthetic_flag | keypoint_flag << 1 | withheld_flag << 2);
  }

  // Beyond seven returns, a first return stays a first one and a last return a last one.
  void derive_legacy_returns() {
    unsigned number = extended_return_number;
    unsigned count = extended_number_of_returns;
    if (count > 7) {
      if (number > 6) number = number < count ? 6 : 7;
      count = 7;
    }
    return_number = number & 7;
    number_of_returns = count & 7;
  }

  void derive_scan_angle_rank() {
    scan_angle_rank = round_clamped<int8_t>(0.006F * static_cast<float>(extended_scan_angle));
  }

  // The attribute's bytes inside `extra_bytes`; empty when this point has no such attribute.
  std::span<uint8_t> attribute_bytes(size_t index);
  std::span<const uint8_t> attribute_bytes(size_t index) const;
  // An attribute that this point lacks reads as 0 and is not written.
  double attribute_value(size_t index) const;
  void set_attribute_value(size_t index, double value);

  bool operator==(const LASpointRecord&) const = default;
};

}  // namespace quorvel
