/*
 * Fills 400 point records by arithmetic on the index alone, so each call starts from a fresh
 * layout record and repeats the same formulas. Different periods keep the fields from changing in
 * step. The points come back in index order.
 */
#include <cmath>

#include "options/option_testing.h"

namespace quorvel {

std::vector<LASpointRecord> varied_points() {
  std::vector<LASpointRecord> points;
  for (int i = 0; i < 400; ++i) {
    LASpointRecord p = layout().point();
    const auto u = static_cast<unsigned>(i);
    // The periods 37, 23 and 19 share no factor, so no position repeats among the 400 points.
    p.X = (i % 37 - 18) * 7;
    p.Y = (i % 23 - 11) * 5;
    p.Z = (i % 19 - 9) * 9;
    p.intensity = static_cast<uint16_t>(u * 163 % 65536);
    // Return numbers may exceed the count: i = 7 gives return 7 of 2.
    p.number_of_returns = (u / 3) % 8;
    p.return_number = u % 8;
    p.scan_direction_flag = u / 2 % 2;
    p.edge_of_flight_line = u / 5 % 2;
    p.classification = u * 7 % 32;
    p.synthetic_flag = u / 3 % 2;
    p.keypoint_flag = u / 7 % 2;
    p.withheld_flag = u / 11 % 2;
    p.scan_angle_rank = static_cast<int8_t>(i % 61 - 30);
    p.user_data = static_cast<uint8_t>(u * 13);
    p.point_source_ID = static_cast<uint16_t>(u % 9 * 1000 + u % 4);
    p.extended_scan_angle = static_cast<int16_t>(i * 97 - 20000);
    p.extended_scanner_channel = u / 3 % 4;
    p.extended_classification_flags = u / 2 % 16;
    p.extended_classification = static_cast<uint8_t>(u * 37);
    p.extended_return_number = u % 16;
    p.extended_number_of_returns = u / 4 % 16;
    // Times still rise, by at least 0.00039, because the subtracted part is at most 0.00002.
    p.gps_time = 100 + i * 0.0004 - (i % 3) * 0.00001;
    p.has_gps_time = i % 17 != 0;
    p.extended_point_type = i % 2 == 0;
    p.rgb = {static_cast<uint16_t>(u * 331), static_cast<uint16_t>(u * 577 % 300),
             static_cast<uint16_t>(u * 91), static_cast<uint16_t>(u * 1009 % 700)};
    p.wave_packet[0] = static_cast<uint8_t>(u % 5);
    store(&p.wave_packet[17], 0.5F * static_cast<float>(i));
    p.set_attribute_value(0, std::sin(i) * 10);
    p.set_attribute_value(1, (i % 50 - 25) * 0.3);
    points.push_back(p);
  }
  return points;
}

}  // namespace quorvel
