/*
 * Turns uncompressed records into points, and POINT14 items into points and back. The constructor
 * of `RecordUnpacker` compares the item list with a table of known layouts and keeps the function
 * of the first match, so that each `unpack` is one indirect call into converters fixed at compile
 * time. Items after the match, or the whole list without one, go through `unpack_record`. A
 * POINT14 item fills two sets of fields in the point, extended and legacy, which
 * `RawPoint14::write` has to bring together again.
 */
#include "point/raw_items.h"

namespace quorvel {
namespace {

constexpr uint8_t kLegacyClasses = 32;

// The fields that are the same in the item and in the point.
template <class From, class To>
void copy_common_fields(const From& from, To& to) {
  to.X = from.X;
  to.Y = from.Y;
  to.Z = from.Z;
  to.intensity = from.intensity;
  to.scan_direction_flag = from.scan_direction_flag;
  to.edge_of_flight_line = from.edge_of_flight_line;
  to.user_data = from.user_data;
  to.point_source_ID = from.point_source_ID;
  to.gps_time = from.gps_time;
}

// Converts the items `Raw` in this order, then the rest item by item.
template <class... Raw>
void unpack_standard(std::span<const LASitem> rest, const uint8_t* record, LASpointRecord& point) {
  // The fold runs left to right, so each item is read at the sum of the sizes before it: POINT10,
  // GPSTIME11 and RGB12 at 0, 20 and 28. Without any `Raw` the offset stays 0 and `rest` covers
  // the whole record.
  size_t offset = 0;
  ((Raw::read(record + offset, point), offset += Raw::kSize), ...);
  if (!rest.empty()) unpack_record(rest, record + offset, point);
}

struct StandardLayout {
  std::vector<LASitem::Type> types;
  void (*unpack)(std::span<const LASitem>, const uint8_t*, LASpointRecord&);
};

// The items of the point formats 0 to 10, longest first where one begins another.
const std::vector<StandardLayout>& standard_layouts() {
  using enum LASitem::Type;
  static const std::vector<StandardLayout> layouts{
      {{POINT10, GPSTIME11, RGB12, WAVEPACKET13},
       unpack_standard<RawPoint10, RawGpsTime11, RawRgb, RawWavepacket>},
      {{POINT10, GPSTIME11, RGB12}, unpack_standard<RawPoint10, RawGpsTime11, RawRgb>},
      {{POINT10, GPSTIME11, WAVEPACKET13},
       unpack_standard<RawPoint10, RawGpsTime11, RawWavepacket>},
      {{POINT10, GPSTIME11}, unpack_standard<RawPoint10, RawGpsTime11>},
      {{POINT10, RGB12}, unpack_standard<RawPoint10, RawRgb>},
      {{POINT10}, unpack_standard<RawPoint10>},
      {{POINT14, RGBNIR14, WAVEPACKET14}, unpack_standard<RawPoint14, RawRgbNir14, RawWavepacket>},
      {{POINT14, RGB14}, unpack_standard<RawPoint14, RawRgb>},
      {{POINT14, RGBNIR14}, unpack_standard<RawPoint14, RawRgbNir14>},
      {{POINT14, WAVEPACKET14}, unpack_standard<RawPoint14, RawWavepacket>},
      {{POINT14}, unpack_standard<RawPoint14>},
  };
  return layouts;
}

// Sizes must agree as well as types, because the converters advance by the standard size whatever
// the list says.
bool begins_with(std::span<const LASitem> items, const std::vector<LASitem::Type>& types) {
  return items.size() >= types.size() &&
         std::ranges::equal(items.first(types.size()), types,
                            [](const LASitem& item, LASitem::Type type) {
                              return item.type == type && item.size == LASitem::standard_size(type);
                            });
}

}  // namespace

RecordUnpacker::RecordUnpacker(std::span<const LASitem> items)
    : unpack_(unpack_standard<>), rest_(items.begin(), items.end()) {
  // The first match wins. A shorter layout tried earlier would still give the right point, but
  // leave more items to the slower path.
  for (const StandardLayout& layout : standard_layouts()) {
    if (begins_with(items, layout.types)) {
      unpack_ = layout.unpack;
      rest_.erase(rest_.begin(), rest_.begin() + std::ssize(layout.types));
      return;
    }
  }
}

void RawPoint14::read(const uint8_t* item, LASpointRecord& point) {
  const auto stored = load<Point14Item>(item);
  copy_common_fields(stored, point);
  point.extended_return_number = stored.return_number;
  point.extended_number_of_returns = stored.number_of_returns;
  point.extended_classification_flags = stored.classification_flags;
  point.extended_scanner_channel = stored.scanner_channel;
  point.extended_classification = stored.classification;
  point.extended_scan_angle = stored.scan_angle;

  point.derive_legacy_returns();
  point.derive_scan_angle_rank();
  // Classes from 32 up become 0 in the legacy field: 40 survives in `extended_classification`
  // alone, and `write` takes that 0 as its cue to look there.
  point.classification = (stored.classification < kLegacyClasses ? stored.classification : 0U) & 31;
  point.synthetic_flag = (stored.classification_flags & ExtendedFields::kSynthetic) != 0;
  point.keypoint_flag = (stored.classification_flags & ExtendedFields::kKeypoint) != 0;
  point.withheld_flag = (stored.classification_flags & ExtendedFields::kWithheld) != 0;
}

void RawPoint14::write(const LASpointRecord& point, uint8_t* item) {
  // Zeroed first, so a point without extended fields is written with scanner channel 0.
  Point14Item stored{};
  copy_common_fields(point, stored);
  stored.classification = point.classification;
  stored.classification_flags = point.legacy_classification_flags() & 0xF;
  if (point.extended_point_type) {
    stored.return_number = point.extended_return_number;
    stored.number_of_returns = point.extended_number_of_returns;
    // A flag set in either form is written, so clearing one takes both.
    stored.classification_flags |= point.extended_classification_flags;
    stored.scanner_channel = point.extended_scanner_channel;
    // A legacy class other than 0 wins. With 0 the extended class is used, which brings the 40
    // that `read` could not mirror back out as 40.
    if (stored.classification == 0) stored.classification = point.extended_classification;
    stored.scan_angle = point.extended_scan_angle;
  } else {
    stored.return_number = point.return_number;
    stored.number_of_returns = point.number_of_returns;
    // Rounds half away from zero and clamps to 16 bits instead of wrapping.
    stored.scan_angle = round_clamped<int16_t>(ExtendedFields::kScanAngleUnitsPerDegree *
                                               static_cast<float>(point.scan_angle_rank));
  }
  store(item, stored);
}

}  // namespace quorvel
