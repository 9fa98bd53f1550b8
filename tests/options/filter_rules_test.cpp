/*
 * Checks filter options by parsing them into a LASpointFilter and asking whether it rejects points
 * made for the purpose. Stateless rules are listed as tables of Case, and expect_decisions builds
 * a new filter for each row. Rules that remember earlier points are run over a sequence with one
 * filter, through stream_decisions or by hand, and reset() has to return them to their start. Two
 * further tests check which layers a filter asks for and that a combination resets the rules
 * inside it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "options/option_testing.h"
#include "point/layers.h"
#include "point/random.h"

namespace quorvel {
namespace {

using Edit = std::function<void(LASpointRecord&)>;

// One row of a table: an option string, the edit that makes the point, and the answer expected of
// rejects(). `rejected` reads the same for keep and drop options: false means that the point
// passes.
struct Case {
  const char* options;
  Edit edit;
  bool rejected;
};

// World coordinates on the grid of the test layout, 0.25 apart.
Edit at(double x, double y, double z = 0) {
  // Multiplying by 4 gives the raw integers: at(3, 3.75) stores X = 12 and Y = 15. A value off the
  // 0.25 grid would be cut towards zero by the cast, so the tables keep to multiples of 0.25.
  return [=](LASpointRecord& p) {
    p.X = static_cast<int32_t>(x * 4);
    p.Y = static_cast<int32_t>(y * 4);
    p.Z = static_cast<int32_t>(z * 4);
  };
}
Edit returns(unsigned number, unsigned count) {
  return [=](LASpointRecord& p) {
    // The legacy fields hold three bits each, so the arguments must stay within 0 to 7; an 8 would
    // turn into 0.
    p.return_number = number & 7;
    p.number_of_returns = count & 7;
  };
}

void expect_decisions(std::span<const Case> cases) {
  for (const Case& c : cases) {
    // A new filter for each row keeps the rules of one option string from adding to those of the
    // next.
    LASpointFilter filter;
    const Parsed parsed = parse_filter(filter, c.options);
    // Fatal, because a filter whose options did not parse would give decisions that say nothing.
    // The remaining rows are then skipped.
    ASSERT_TRUE(parsed.ok) << c.options << ": " << parsed.messages;
    EXPECT_EQ(filter.rejects(point_with(c.edit)), c.rejected) << c.options;
  }
}

// A value on the lower bound is inside and one on the upper bound is outside, so neighbouring
// ranges share no point. The one-sided rules agree: 2 itself is dropped by -drop_x_above 2 and
// spared by -drop_x_below 2.
TEST(CoordinateRules, HoldTheirLowerBoundAndNotTheirUpperOne) {
  // Bounds in the wrong order are not swapped: 5 1 describes an empty range, so keep rejects the
  // point and drop spares it. A tile at 1 2 of size 3 spans x from 1 up to but not including 4.
  // The circle of radius 5 leaves out (3, 4), which lies exactly 5 away. Options with a capital X,
  // Y or Z compare the raw integers: for -keep_X 4 12, at(2.75, 0) has X = 11 and stays.
  const Case cases[] = {
      {"-keep_xy 1 2 3 4", at(1, 2), false},
      {"-keep_xy 1 2 3 4", at(3, 2), true},
      {"-keep_xy 1 2 3 4", at(1, 4), true},
      {"-drop_xy 1 2 3 4", at(1, 2), true},
      {"-drop_xy 1 2 3 4", at(3, 2), false},
      {"-keep_xyz 0 0 1 5 5 2", at(1, 1, 1), false},
      {"-keep_xyz 0 0 1 5 5 2", at(1, 1, 2), true},
      {"-drop_xyz 0 0 1 5 5 2", at(1, 1, 1.75), true},
      {"-keep_x 5 1", at(3, 0), true},
      {"-drop_x 5 1", at(3, 0), false},
      {"-keep_y -1 1", at(0, -1), false},
      {"-drop_y -1 1", at(0, 1), false},
      {"-keep_z -1 1", at(0, 0, 1), true},
      {"-drop_z -1 1", at(0, 0, -1), true},
      {"-drop_x_below 2", at(1.75, 0), true},
      {"-drop_x_below 2", at(2, 0), false},
      {"-drop_x_above 2", at(2, 0), true},
      {"-drop_y_below 2", at(0, 2), false},
      {"-drop_y_above 2", at(0, 1.75), false},
      {"-keep_z_above 5", at(0, 0, 5), false},
      {"-keep_z_above 5", at(0, 0, 4.75), true},
      {"-keep_z_below 5", at(0, 0, 5), true},
      {"-drop_z_above 5", at(0, 0, 4.75), false},
      {"-keep_tile 1 2 3", at(1, 2), false},
      {"-keep_tile 1 2 3", at(4, 2), true},
      {"-keep_tile 1 2 3", at(0.75, 4.75), true},
      {"-keep_circle 0 0 5", at(3, 3.75), false},
      {"-keep_circle 0 0 5", at(3, 4), true},
      {"-keep_XY 4 8 12 16", at(1, 2), false},
      {"-keep_XY 4 8 12 16", at(3, 2), true},
      {"-keep_X 4 12", at(2.75, 0), false},
      {"-drop_X 10 0", at(3, 0), false},
      {"-keep_Y 4 12", at(0, 3), true},
      {"-drop_Y 4 12", at(0, 1), true},
      {"-keep_Z 4 12", at(0, 0, 0.75), true},
      {"-drop_Z 4 12", at(0, 0, 1), true},
      {"-drop_X_below 4", at(0.75, 0), true},
      {"-drop_X_above 4", at(1, 0), true},
      {"-drop_Y_below 4", at(0, 1), false},
      {"-drop_Y_above 4", at(0, 0.75), false},
      {"-drop_Z_below 4", at(0, 0, 0.75), true},
      {"-keep_Z_above 4", at(0, 0, 1), false},
      {"-drop_Z_above 4", at(0, 0, 1), true},
      {"-keep_Z_below 4", at(0, 0, 0.75), false},
  };
  expect_decisions(cases);
}

// Return numbers that do not fit their pulse still need an answer. A return 0 of 3 counts as
// first, and a return 4 of 3 counts as last, while a return 0 of 1 is not last.
TEST(ReturnRules, TestThePlaceInThePulse) {
  // The forms ending in of_many also need more than one return, so a single return is neither
  // their first nor their last. A second last return may be the first as well, as 1 of 2 is. In a
  // mask, bit n stands for return n: 6 keeps returns 1 and 2, and 8 drops return 3. The rules
  // named after a count want exactly that count, so a pulse of 7 is no quintuple.
  const Case cases[] = {
      {"-keep_first", returns(0, 3), false},
      {"-first_only", returns(2, 3), true},
      {"-keep_last", returns(0, 1), true},
      {"-last_only", returns(3, 3), false},
      {"-keep_first_of_many", returns(1, 1), true},
      {"-keep_first_of_many", returns(1, 2), false},
      {"-keep_last_of_many", returns(1, 1), true},
      {"-keep_last_of_many", returns(2, 2), false},
      {"-keep_middle", returns(2, 3), false},
      {"-keep_middle", returns(3, 3), true},
      {"-keep_second_last", returns(2, 3), false},
      {"-keep_second_last", returns(1, 2), false},
      {"-keep_second_last", returns(1, 1), true},
      {"-drop_first", returns(1, 2), true},
      {"-drop_first_of_many", returns(1, 1), false},
      {"-drop_last", returns(4, 3), true},
      {"-drop_last_of_many", returns(1, 1), false},
      {"-drop_last_of_many", returns(2, 2), true},
      {"-drop_middle", returns(2, 3), true},
      {"-drop_second_last", returns(1, 2), true},
      {"-keep_return 1 2", returns(2, 3), false},
      {"-keep_return 1 2", returns(3, 3), true},
      {"-keep_return_mask 6", returns(0, 3), true},
      {"-drop_return 3 4", returns(4, 5), true},
      {"-drop_return_mask 8", returns(3, 5), true},
      {"-keep_number_of_returns 7", returns(1, 7), false},
      {"-keep_quintuple", returns(1, 7), true},
      {"-keep_single", returns(1, 1), false},
      {"-keep_double", returns(1, 1), true},
      {"-keep_triple", returns(1, 3), false},
      {"-keep_quadruple", returns(1, 4), false},
      {"-drop_number_of_returns 0", returns(0, 0), true},
      {"-drop_single", returns(1, 2), false},
      {"-drop_double", returns(1, 2), true},
      {"-drop_triple", returns(1, 3), true},
      {"-drop_quadruple", returns(1, 4), true},
      {"-drop_quintuple", returns(1, 5), true},
  };
  expect_decisions(cases);
}

TEST(ClassificationRules, TestLegacyAndExtendedClasses) {
  const auto legacy = [](unsigned c) {
    // Legacy classes have five bits, 0 to 31; the mask states that limit where the value goes into
    // the narrow field.
    return [=](LASpointRecord& p) { p.classification = c & 31; };
  };
  const auto extended = [](uint8_t c) {
    return [=](LASpointRecord& p) { p.extended_classification = c; };
  };
  // Two -keep_class options in a row add up to one list, so 2 and then 6 keeps class 6. With
  // another rule between them they stay separate, and a point must pass both. Masks do not add up
  // even when adjacent: 4 keeps only class 2 and 8 only class 3, so together they reject class 2.
  // The extended mask takes eight words with the highest classes first: the first word covers 224
  // to 255, and 2147483648 is its bit 31, class 255.
  const Case cases[] = {
      {"-keep_class 1 3 7", legacy(7), false},
      {"-keep_classification 1 3 7", legacy(2), true},
      {"-keep_class 2 -keep_class 6", legacy(6), false},
      {"-keep_class 2 -drop_withheld -keep_class 6", legacy(6), true},
      {"-keep_classification_mask 4", legacy(2), false},
      {"-keep_classification_mask 4 -keep_classification_mask 8", legacy(2), true},
      {"-drop_class 4 2", legacy(2), true},
      {"-drop_classification_mask 16", legacy(4), true},
      {"-keep_extended_class 43", extended(43), false},
      {"-keep_extended_classification 43", extended(42), true},
      {"-drop_extended_class 129 135", extended(135), true},
      {"-drop_extended_classification 129", extended(130), false},
      {"-drop_extended_classification_mask 2147483648 0 0 0 0 0 0 0", extended(255), true},
      {"-drop_extended_classification_mask 2147483648 0 0 0 0 0 0 0", extended(254), false},
      {"-keep_extended_class 43 -drop_withheld -keep_class 5 -filter_and", extended(42), true},
  };
  expect_decisions(cases);
}

TEST(FlagRules, TestEachFlag) {
  // Wraps a generic lambda as an Edit, which fixes its auto& parameter to LASpointRecord&.
  const auto set = [](auto flag) { return Edit(flag); };
  // Overlap is bit 3 of the extended flags: 8 sets it, while 7 sets the three bits below it and
  // must not count. A channel given as 2.7 is read up to the point, as 2.
  const Case cases[] = {
      {"-keep_synthetic", set([](auto& p) { p.synthetic_flag = 1; }), false},
      {"-keep_synthetic", set([](auto&) {}), true},
      {"-drop_synthetic", set([](auto& p) { p.synthetic_flag = 1; }), true},
      {"-keep_keypoint", set([](auto& p) { p.keypoint_flag = 1; }), false},
      {"-drop_keypoint", set([](auto& p) { p.keypoint_flag = 1; }), true},
      {"-keep_withheld", set([](auto& p) { p.withheld_flag = 1; }), false},
      {"-drop_withheld", set([](auto&) {}), false},
      {"-keep_overlap", set([](auto& p) { p.extended_classification_flags = 8; }), false},
      {"-keep_overlap", set([](auto& p) { p.extended_classification_flags = 7; }), true},
      {"-drop_overlap", set([](auto& p) { p.extended_classification_flags = 8; }), true},
      {"-keep_edge_of_flight_line", set([](auto& p) { p.edge_of_flight_line = 1; }), false},
      {"-drop_scan_direction 1", set([](auto& p) { p.scan_direction_flag = 1; }), true},
      {"-drop_scan_direction 1", set([](auto&) {}), false},
      {"-keep_scanner_channel 3", set([](auto& p) { p.extended_scanner_channel = 3; }), false},
      {"-keep_scanner_channel 3", set([](auto& p) { p.extended_scanner_channel = 2; }), true},
      {"-drop_scanner_channel 2.7", set([](auto& p) { p.extended_scanner_channel = 2; }), true},
  };
  expect_decisions(cases);
}

// Between includes both ends, while below and above leave out the value given. GPS time differs
// for its keep options: both -keep_gps_time_above 100 and -keep_gpstime_below 100 keep a time of
// exactly 100.
TEST(ValueRules, IncludeTheBoundsOfBetweenAndExcludeThoseOfBelowAndAbove) {
  const auto intensity = [](uint16_t v) { return [=](LASpointRecord& p) { p.intensity = v; }; };
  const auto angle = [](int8_t v) { return [=](LASpointRecord& p) { p.scan_angle_rank = v; }; };
  const auto user = [](uint8_t v) { return [=](LASpointRecord& p) { p.user_data = v; }; };
  const auto source = [](uint16_t v) { return [=](LASpointRecord& p) { p.point_source_ID = v; }; };
  const auto time = [](double t) { return [=](LASpointRecord& p) { p.gps_time = t; }; };
  // Scan angle bounds may come in either order, but intensity bounds may not: 500 100 rejects 300.
  // User data is cut to a byte, so 300 means 44, as 300 - 256 = 44. An intensity limit is not cut:
  // 70000 reduced to 16 bits would be 4464 and would drop 65535. Points without a GPS time pass
  // -keep_gps_time, and so does a NaN, since it is neither below the lower bound nor above the
  // upper one.
  const Case cases[] = {
      {"-keep_intensity 20 380", intensity(20), false},
      {"-keep_intensity 20 380", intensity(381), true},
      {"-keep_intensity 500 100", intensity(300), true},
      {"-keep_intensity_above 20", intensity(20), true},
      {"-keep_intensity_above 20", intensity(21), false},
      {"-keep_intensity_below 20", intensity(20), true},
      {"-drop_intensity_above 380", intensity(380), false},
      {"-drop_intensity_above 70000", intensity(65535), false},
      {"-drop_intensity_below 20", intensity(19), true},
      {"-drop_intensity_between 4000 5000", intensity(5000), true},
      {"-keep_scan_angle 15 -15", angle(-15), false},
      {"-keep_scan_angle_between -15 15", angle(16), true},
      {"-drop_abs_scan_angle_above 15", angle(-15), false},
      {"-drop_abs_scan_angle_above 15", angle(-16), true},
      {"-drop_abs_scan_angle_below 1", angle(0), true},
      {"-drop_abs_scan_angle_below 1", angle(1), false},
      {"-drop_abs_scan_angle_below 0", angle(-1), true},
      {"-drop_abs_scan_angle_above -2147483648", angle(-128), false},
      {"-drop_scan_angle_above 15", angle(15), false},
      {"-drop_scan_angle_below -15", angle(-16), true},
      {"-drop_scan_angle_between -25 -23", angle(-23), true},
      {"-keep_user_data 300", user(44), false},
      {"-keep_user_data_below 50", user(50), true},
      {"-keep_user_data_above 150", user(151), false},
      {"-keep_user_data_between 10 20", user(20), false},
      {"-drop_user_data 1 2 3", user(3), true},
      {"-drop_user_data 1 2 3", user(4), false},
      {"-drop_user_data_below 1", user(0), true},
      {"-drop_user_data_above 100", user(100), false},
      {"-drop_user_data_between 10 40", user(10), true},
      {"-keep_point_source 3 5 9", source(9), false},
      {"-keep_point_source 3 5 9", source(4), true},
      {"-keep_point_source_between 2 6", source(6), false},
      {"-drop_point_source 27", source(27), true},
      {"-drop_point_source_below 6", source(5), true},
      {"-drop_point_source_above 15", source(15), false},
      {"-drop_point_source_between 17 21", source(17), true},
      {"-keep_gps_time 11.125 130.725", time(11.125), false},
      {"-keep_gpstime 11.125 130.725", time(11), true},
      {"-keep_gps_time_above 100", time(100), false},
      {"-keep_gps_time_above 100", time(99.5), true},
      {"-keep_gpstime_below 100", time(100), false},
      {"-drop_gps_time_below 11.125", time(11), true},
      {"-drop_gpstime_above 130.725", time(130.725), false},
      {"-drop_gps_time_between 22 48", time(48), true},
      {"-keep_gps_time 1 2", [](LASpointRecord& p) { p.has_gps_time = false; }, false},
      {"-keep_gps_time 1 2", time(std::nan("")), false},
      {"-drop_gps_time_between 1 2", time(std::nan("")), false},
  };
  expect_decisions(cases);
}

TEST(ColourRules, TestChannelsIndicesWavePacketsAndAttributes) {
  // The channels come in the order red, green, blue, near infrared.
  const auto colour = [](uint16_t r, uint16_t g, uint16_t b, uint16_t n) {
    return [=](LASpointRecord& p) { p.rgb = {r, g, b, n}; };
  };
  // The index is the attribute's place counted from 0, the same number that the attribute options
  // take first.
  const auto attribute = [](size_t index, double value) {
    return [=](LASpointRecord& p) { p.set_attribute_value(index, value); };
  };
  // The index is (NIR - red) / (NIR + red): 300 and 100 give 200 / 400 = 0.5, inside 0.2 to 0.7
  // but outside 0.2 to 0.4. With all channels 0 the sum is 0 too, and the point is rejected. The
  // variants only change where the two values come from; from_CIR takes NIR from the first channel
  // and red from the second. Colour bounds may come in either order. An attribute index of -1
  // names nothing and keeps the point, as a NaN value does.
  const Case cases[] = {
      {"-keep_RGB_red 1 1", colour(1, 0, 0, 0), false},
      {"-drop_RGB_red 5000 20000", colour(20000, 0, 0, 0), true},
      {"-keep_RGB_green 100 30", colour(0, 30, 0, 0), false},
      {"-keep_RGB_green 100 30", colour(0, 101, 0, 0), true},
      {"-drop_RGB_green 2000 10000", colour(0, 1999, 0, 0), false},
      {"-keep_RGB_blue 0 0", colour(0, 0, 1, 0), true},
      {"-drop_RGB_blue 0 0", colour(0, 0, 0, 0), true},
      {"-keep_RGB_nir 64 127", colour(0, 0, 0, 127), false},
      {"-drop_RGB_nir 64 127", colour(0, 0, 0, 128), false},
      {"-keep_NDVI 0.2 0.7", colour(0, 0, 0, 0), true},
      {"-keep_NDVI 0.2 0.7", colour(100, 0, 0, 300), false},
      {"-keep_NDVI 0.2 0.4", colour(100, 0, 0, 300), true},
      {"-keep_NDVI_green_is_NIR 0.4 0.6", colour(100, 300, 0, 0), false},
      {"-keep_NDVI_blue_is_NIR 0.4 0.6", colour(100, 0, 300, 0), false},
      {"-keep_NDVI_from_CIR 0.4 0.6", colour(300, 100, 0, 0), false},
      {"-keep_NDVI_intensity_is_NIR 0.4 0.6",
       [](LASpointRecord& p) {
         p.rgb[0] = 100;
         p.intensity = 300;
       },
       false},
      {"-keep_wavepacket 2", [](LASpointRecord& p) { p.wave_packet[0] = 2; }, false},
      {"-drop_wavepacket 3", [](LASpointRecord& p) { p.wave_packet[0] = 3; }, true},
      {"-keep_attribute_below 0 2.5", attribute(0, 2.5), true},
      {"-keep_attribute_above 0 2.5", attribute(0, 2.6), false},
      {"-keep_attribute_between 1 -2 -1", attribute(1, -2), false},
      {"-drop_attribute_below 1 -1.5", attribute(1, -1.6), true},
      {"-drop_attribute_above 0 5", attribute(0, 5), false},
      {"-drop_attribute_between 0 4 5", attribute(0, 5), true},
      {"-keep_attribute_above 3 -0.5", attribute(0, -9), false},
      {"-keep_attribute_below -1 0.5", attribute(0, 9), false},
      {"-drop_attribute_below 0 5", attribute(0, 4), true},
      {"-keep_attribute_below 0 2.5", attribute(0, std::nan("")), false},
      {"-keep_attribute_between 0 1 2", attribute(0, std::nan("")), false},
  };
  expect_decisions(cases);
}

// The two names describe how rejections combine, not what is kept. -filter_and rejects a point
// only when both rules reject it, so class 2 from source 1 passes; -filter_or rejects it as soon
// as one does.
TEST(Combinations, KeepWhatEitherKeepsOrWhatBothKeep) {
  // Sets both properties that the rules test, so that a row can satisfy either, both or neither.
  const auto both = [](unsigned c, uint16_t s) {
    return [=](LASpointRecord& p) {
      p.classification = c & 31;
      p.point_source_ID = s;
    };
  };
  const Case cases[] = {
      {"-keep_class 2 -keep_point_source 7 -filter_and", both(2, 1), false},
      {"-keep_class 2 -keep_point_source 7 -filter_and", both(1, 7), false},
      {"-keep_class 2 -keep_point_source 7 -filter_and", both(1, 1), true},
      {"-keep_class 2 -keep_point_source 7 -filter_or", both(2, 1), true},
      {"-keep_class 2 -keep_point_source 7 -filter_or", both(2, 7), false},
  };
  expect_decisions(cases);
}

// The rules that see a stream, over points 1 to 9.
std::vector<bool> stream_decisions(const std::string& options, const Edit& edit) {
  // One filter serves all nine points, since the rules tested this way decide by what they saw
  // before.
  LASpointFilter filter;
  EXPECT_TRUE(parse_filter(filter, options).ok) << options;
  std::vector<bool> rejected;
  for (int i = 1; i <= 9; ++i) {
    LASpointRecord point = point_with([&](LASpointRecord& p) {
      p.X = i;
      // The edits passed in may count their own calls, so the expected lists rely on one call per
      // point, in order.
      edit(p);
    });
    // rejects() also moves the rule on to its next state, so it must be asked exactly once for
    // each point.
    rejected.push_back(filter.rejects(point));
  }
  return rejected;
}

TEST(ThinningRules, KeepWhatTheirCountTimeOrCellSays) {
  using testing::ElementsAre;
  const Edit none = [](LASpointRecord&) {};
  EXPECT_THAT(stream_decisions("-keep_every_nth 3", none), ElementsAre(1, 1, 0, 1, 1, 0, 1, 1, 0));
  EXPECT_THAT(stream_decisions("-drop_every_nth 3", none), ElementsAre(0, 0, 1, 0, 0, 1, 0, 0, 1));
  EXPECT_THAT(stream_decisions("-keep_every_nth 1", none), testing::Each(false));
  // Two points share each direction: 0 0 1 1 0 0 1 1 0. The kept points are the 3rd, 5th, 7th and
  // 9th, where the direction differs from the point before; the first has nothing to differ from
  // and is rejected.
  int flag = 0;
  EXPECT_THAT(
      stream_decisions("-keep_scan_direction_change",
                       [&](LASpointRecord& p) { p.scan_direction_flag = (flag++ / 2) & 1; }),
      ElementsAre(1, 1, 0, 1, 0, 1, 0, 1, 0));
  // Times in slots of 0.001: 0.0005 twice (one pulse), 0.0008 (another), then 0.0012 and 0.0019.
  const double times[] = {0.0005, 0.0005, 0.0008, 0.0012, 0.0019, 0.0012, -0.0001, -0.0009, 5};
  // Runs on across both calls below; the remainder by 9 brings the second call back to the first
  // time.
  int t = 0;
  const Edit timed = [&](LASpointRecord& p) { p.gps_time = times[t++ % 9]; };
  // The first time seen in a slot is the pulse that stays: the repeated 0.0005 and the later
  // 0.0012 pass, while 0.0008 and 0.0019 do not. Slots are rounded down, so -0.0001 falls in slot
  // -1 and not in slot 0 beside 0.0005; -0.0009 then finds that slot taken.
  EXPECT_THAT(stream_decisions("-thin_pulses_with_time 0.001", timed),
              ElementsAre(0, 0, 1, 0, 1, 0, 0, 1, 0));
  // Here only the first point of a slot passes, so the second 0.0005 and the second 0.0012 are
  // rejected as well.
  EXPECT_THAT(stream_decisions("-thin_points_with_time 0.001", timed),
              ElementsAre(0, 1, 1, 0, 1, 1, 0, 1, 0));
}

TEST(ThinningRules, RandomFractionRestartsWithItsSeedAtEveryReset) {
  LASpointFilter filter;
  ASSERT_TRUE(parse_filter(filter, "-keep_random_fraction 0.5 4711").ok);
  const LASpointRecord point = layout().point();
  const auto run = [&] {
    // Resetting first makes each run start from the seed 4711 given in the option.
    filter.reset();
    std::vector<bool> rejected;
    for (int i = 0; i < 200; ++i) rejected.push_back(filter.rejects(point));
    return rejected;
  };
  const std::vector<bool> first = run();
  // Disturbs the generator of the process between the runs; the second run must not notice.
  ProcessRandom::seed(99);
  EXPECT_EQ(run(), first);
  // Of 200 draws at a fraction of one half, each answer must come up more than 50 times, which a
  // rule stuck on one answer would fail.
  EXPECT_GT(std::ranges::count(first, true), 50);
  EXPECT_GT(std::ranges::count(first, false), 50);
  // Its own sequence, drawn by hand: each draw seeds the next.
  uint32_t state = 4711;
  for (const bool rejected : first) {
    ProcessRandom::seed(state);
    state = ProcessRandom::draw();
    // The draw is scaled by 1 / 32767: 20000 gives about 0.61, above 0.5, and is rejected. The
    // factor is rounded as a float before it is widened, which can matter for a draw close to the
    // limit.
    EXPECT_EQ(rejected, state * static_cast<double>(1.0F / 32767) > 0.5F);
  }
}

TEST(ThinningRules, GridKeepsTheFirstPointOfEachCellAtAnyDistance) {
  LASpointFilter filter;
  ASSERT_TRUE(parse_filter(filter, "-thin_with_grid 1.0").ok);
  // Shares one filter among the calls below, so their order matters: each point is judged by the
  // cells already taken.
  const auto rejects = [&](double x, double y) { return filter.rejects(point_with(at(x, y))); };
  EXPECT_FALSE(rejects(0.25, 0.25));
  EXPECT_TRUE(rejects(0.75, 0.5));
  // Cells are rounded down: -0.25 lies in cell -1, not in cell 0 with the first point. Rounding
  // towards zero would merge the cells on either side of each axis.
  EXPECT_FALSE(rejects(-0.25, 0.25));
  EXPECT_TRUE(rejects(-0.75, 0.75));
  EXPECT_FALSE(rejects(0.25, -0.25));
  // Far beyond a row of the usual bitmap, on either side, and back.
  EXPECT_FALSE(rejects(100e6, 0.25));
  // 100e6 times 4 is 4e8, which still fits the 32-bit raw coordinate.
  EXPECT_FALSE(rejects(-100e6, -100e6));
  // Both far cells and the one at the origin must still be known after the jumps between them.
  EXPECT_TRUE(rejects(100e6 + 0.5, 0.5));
  EXPECT_TRUE(rejects(0.5, 0.5));
  filter.reset();
  // The same point was rejected above; after the reset its cell is empty and it comes first.
  EXPECT_FALSE(rejects(0.75, 0.5));

  // Against brute force: the first point of each cell, in a cloud over many blocks.
  LASpointFilter thinning;
  ASSERT_TRUE(parse_filter(thinning, "-thin_with_grid 0.75").ok);
  // Holds the cells met so far. insert() reports true only for a new pair, which marks the first
  // point of a cell.
  std::set<std::pair<double, double>> cells;
  for (int i = 0; i < 20000; ++i) {
    const double x = ((i * 7919) % 4001 - 2000) * 0.25;
    // The product stays within an int: 19999 * 104729 is about 2.09e9, just under the limit of
    // about 2.15e9. A loop beyond i = 20505 would overflow.
    const double y = ((i * 104729) % 3001 - 1500) * 0.25;
    const bool first = cells.insert({std::floor(x / 0.75), std::floor(y / 0.75)}).second;
    // Fatal, so a mismatch is reported once with its position instead of thousands of times.
    ASSERT_EQ(thinning.rejects(point_with(at(x, y))), !first) << x << ' ' << y;
  }
}

TEST(FilterLayers, NameWhatTheRulesRead) {
  // X, Y and the return numbers belong to no layer named here, so rules on them alone need 0. A
  // rule that reads two values asks for both layers, as NIR does with RGB, and a combination asks
  // for the layers of both its operands.
  const std::pair<const char*, uint32_t> cases[] = {
      {"-keep_x 0 1 -keep_XY 0 0 1 1 -keep_first -keep_return 1", 0},
      {"-drop_z_below 1", LAYER_Z},
      {"-keep_Z 0 1", LAYER_Z},
      {"-keep_class 2", LAYER_CLASSIFICATION},
      {"-keep_extended_class 2", LAYER_CLASSIFICATION},
      {"-drop_synthetic -keep_scan_direction_change", LAYER_FLAGS},
      {"-keep_intensity 0 1", LAYER_INTENSITY},
      {"-keep_scan_angle 0 1", LAYER_SCAN_ANGLE},
      {"-keep_user_data 1", LAYER_USER_DATA},
      {"-keep_point_source 1 2", LAYER_POINT_SOURCE},
      {"-keep_gps_time 0 1 -thin_points_with_time 1", LAYER_GPS_TIME},
      {"-keep_RGB_red 0 1", LAYER_RGB},
      {"-keep_RGB_nir 0 1", LAYER_RGB | LAYER_NIR},
      {"-keep_NDVI_intensity_is_NIR 0 1", LAYER_RGB | LAYER_INTENSITY},
      {"-keep_wavepacket 1", LAYER_WAVEPACKET},
      {"-keep_attribute_below 0 1", LAYER_EXTRA_BYTES},
      {"-keep_class 2 -keep_user_data 3 -filter_or", LAYER_CLASSIFICATION | LAYER_USER_DATA},
  };
  for (const auto& [options, layers] : cases) {
    LASpointFilter filter;
    ASSERT_TRUE(parse_filter(filter, options).ok);
    // An exact comparison: a missing bit would let a rule judge a field that was not decoded, and
    // a surplus bit would decode a layer for nothing.
    EXPECT_EQ(filter.needed_layers(), layers) << options;
  }
}

TEST(Combinations, ResetTheirOperands) {
  LASpointFilter filter;
  // Neither point has class 5, so that rule rejects both, and under -filter_and the decision rests
  // on the change of direction alone.
  ASSERT_TRUE(parse_filter(filter, "-keep_scan_direction_change -keep_class 5 -filter_and").ok);
  const LASpointRecord forward = layout().point();
  const LASpointRecord backward = point_with([](LASpointRecord& p) { p.scan_direction_flag = 1; });
  EXPECT_TRUE(filter.rejects(forward));
  filter.reset();
  // Without a reset of the inner rule, this point would count as a change from `forward` and be
  // kept. Rejection shows that it is again the first point seen.
  EXPECT_TRUE(filter.rejects(backward));
  // Now the direction does change, so the rule is working again after the reset.
  EXPECT_FALSE(filter.rejects(forward));
}

}  // namespace
}  // namespace quorvel
