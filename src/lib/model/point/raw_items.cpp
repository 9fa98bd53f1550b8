/*
 * Converts between stored Point14 items and points in memory, which carry both legacy and extended
 * fields. Reading fills both sets, while writing picks its source by the point's extended type
 * flag.
 */
#include "lib/model/point/raw_items.h"

namespace quorvel {
namespace {

// The legacy class has five bits, so 31 is the highest it can hold.
constexpr uint8_t kLegacyClasses = 32;
// One stored unit is 0.006 degrees, and 1 / 0.006 is about 166.667.
constexpr float kScanAngleUnitsPerDegree = 166.66667F;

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

}  // namespace

void RawPoint14::read(const uint8_t* item, LASpointRecord& point) {
  const auto stored = load<Point14Item>(item);
  copy_common_fields(stored, point);
  point.extended_return_number = stored.return_number;
  point.extended_number_of_returns = stored.number_of_returns;
  point.extended_classification_flags = stored.classification_flags;
  point.extended_scanner_channel = stored.scanner_channel;
  point.extended_classification = stored.classification;
  point.extended_scan_angle = stored.scan_angle;

  // These take no arguments and work from the point itself, so they follow the extended
  // assignments.
  point.derive_legacy_returns();
  point.derive_scan_angle_rank();
  // Class 31 is kept, while class 40 becomes 0 here and survives only in the extended field.
  point.classification = (stored.classification < kLegacyClasses ? stored.classification : 0U) & 31;
  point.synthetic_flag = (stored.classification_flags & ExtendedFields::kSynthetic) != 0;
  point.keypoint_flag = (stored.classification_flags & ExtendedFields::kKeypoint) != 0;
  point.withheld_flag = (stored.classification_flags & ExtendedFields::kWithheld) != 0;
}

void RawPoint14::write(const LASpointRecord& point, uint8_t* item) {
  Point14Item stored{};
  copy_common_fields(point, stored);
  stored.classification = point.classification;
  stored.classification_flags = point.legacy_classification_flags() & 0xF;
  if (point.extended_point_type) {
    stored.return_number = point.extended_return_number;
    stored.number_of_returns = point.extended_number_of_returns;
    stored.classification_flags |= point.extended_classification_flags;
    stored.scanner_channel = point.extended_scanner_channel;
    // A nonzero legacy class wins. Class 40, read as legacy 0, is restored from the extended
    // field.
    if (stored.classification == 0) stored.classification = point.extended_classification;
    stored.scan_angle = point.extended_scan_angle;
  } else {
    stored.return_number = point.return_number;
    stored.number_of_returns = point.number_of_returns;
    // A rank of 15 degrees becomes 2500 units; the clamp keeps the result within 16 bits.
    stored.scan_angle = round_clamped<int16_t>(kScanAngleUnitsPerDegree *
                                               static_cast<float>(point.scan_angle_rank));
  }
  store(item, stored);
}

}  // namespace quorvel
