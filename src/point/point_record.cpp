/*
 * Sets up a point's layout from a point format or an item list, copies values between layouts and
 * reaches single attributes in the extra bytes. `init_for_type` only derives the items and leaves
 * the rest to `init_for_items`, which fills the flags and sizes that the other methods rely on.
 * Attribute access goes through `find_attribute`, whose empty span means that there is nothing to
 * read or write.
 */
#include "point/point_record.h"

#include <algorithm>

#include "platform/text.h"
#include "point/quenza_setup.h"

namespace quorvel {
namespace {

// A template so that the const and the mutable accessor share one set of checks.
template <class Byte>
std::span<Byte> find_attribute(std::span<Byte> extra_bytes, const LASextraAttributeSet* set,
                               size_t index) {
  if (!set || index >= set->attribute_count()) return {};
  const size_t start = set->attribute_start(index);
  const size_t size = set->attribute(index).get_size();
  // The set may describe more than this point carries: an attribute of 4 bytes at 2 needs 6, so a
  // point with 4 extra bytes lacks it.
  if (start + size > extra_bytes.size()) return {};
  return extra_bytes.subspan(start, size);
}

}  // namespace

bool LASpointRecord::init_for_type(const LASscaleOffset* scaling, uint8_t point_type,
                                   uint16_t point_size, const LASextraAttributeSet* attributes) {
  // A size too small for the format is raised to the base size there, so only an unknown format
  // fails. Format 1 with size 30 gives 20 + 8 and an item of 2 extra bytes.
  const auto layout = QuenzaSetup().setup_for_point_type(point_type, point_size);
  if (!layout) {
    clear();
    report("ERROR: unknown point type %d with point size %d\n", point_type, point_size);
    return false;
  }
  return init_for_items(scaling, *layout, attributes);
}

bool LASpointRecord::init_for_items(const LASscaleOffset* scaling, std::span<const LASitem> layout,
                                    const LASextraAttributeSet* attributes) {
  // Drops flags and values of an earlier layout. `layout` must therefore not view this point's own
  // `items`.
  clear();
  for (const LASitem& item : layout) {
    // Asked about its own type, an item can fail only by its size.
    if (!item.matches_type(item.type)) return false;
    switch (item.type) {
      case LASitem::POINT10: break;
      case LASitem::POINT14: extended_point_type = has_gps_time = true; break;
      case LASitem::GPSTIME11: has_gps_time = true; break;
      case LASitem::RGB12:
      case LASitem::RGB14: has_rgb = true; break;
      case LASitem::RGBNIR14: has_rgb = has_nir = true; break;
      case LASitem::WAVEPACKET13:
      case LASitem::WAVEPACKET14: has_wavepacket = true; break;
      case LASitem::BYTE:
      case LASitem::BYTE14: extra_bytes.resize(item.size); break;
      // An unknown type has standard size 0 and passes the check above with any other size, so it
      // is refused here.
      default: return false;
    }
  }
  items.assign(layout.begin(), layout.end());
  total_point_size = record_size(layout);
  scale_offset = scaling;
  attribute_set = attributes;
  return true;
}

void LASpointRecord::copy_values_from(const LASpointRecord& other) {
  legacy_fields() = other.legacy_fields();
  if (other.has_gps_time) gps_time = other.gps_time;
  // Without near infrared in the source, this point's fourth value stays.
  if (other.has_rgb) std::copy_n(other.rgb.begin(), other.has_nir ? 4 : 3, rgb.begin());
  if (other.has_wavepacket) wave_packet = other.wave_packet;
  std::copy_n(other.extra_bytes.begin(), std::min(extra_bytes.size(), other.extra_bytes.size()),
              extra_bytes.begin());

  if (other.extended_point_type) {
    extended_fields() = other.extended_fields();
  } else if (extended_point_type) {
    // Degrees become units of 0.006 degrees: rank 90 gives 15000. The legacy fields read here were
    // already overwritten above with the other point's.
    extended_scan_angle = round_clamped<int16_t>(scan_angle_rank * 166.66666666666666);
    extended_scanner_channel = other.extended_scanner_channel;
    extended_classification_flags = legacy_classification_flags() & 0xF;
    extended_classification = classification;
    extended_return_number = return_number;
    extended_number_of_returns = number_of_returns;
  }
}

std::span<uint8_t> LASpointRecord::attribute_bytes(size_t index) {
  return find_attribute(std::span(extra_bytes), attribute_set, index);
}

std::span<const uint8_t> LASpointRecord::attribute_bytes(size_t index) const {
  return find_attribute(std::span(extra_bytes), attribute_set, index);
}

double LASpointRecord::attribute_value(size_t index) const {
  const std::span<const uint8_t> bytes = attribute_bytes(index);
  // Bytes that are not empty also prove that `attribute_set` is set and `index` is in range.
  return bytes.empty() ? 0 : attribute_set->attribute(index).decode_value(bytes.data());
}

void LASpointRecord::set_attribute_value(size_t index, double value) {
  const std::span<uint8_t> bytes = attribute_bytes(index);
  if (!bytes.empty()) attribute_set->attribute(index).encode_value(bytes.data(), value);
}

}  // namespace quorvel
