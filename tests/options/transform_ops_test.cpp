/*
 * Pins down what each transform operation does to a single point, including rounding, saturation,
 * wrapping and missing attributes. Tables of cases name the options, the point before and the
 * change expected; a shared helper parses the options, transforms the point and compares the whole
 * record, so an unexpected side effect fails as well. Separate tests cover what a table cannot
 * express: the restart of random shifts, map files, the stamp of a point source, needed layers and
 * the filter inside a transform.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "options/option_testing.h"
#include "point/layers.h"
#include "point/random.h"

namespace quorvel {
namespace {

using Edit = std::function<void(LASpointRecord&)>;

// `before` is applied to a fresh point of the test layout, and `after` to a copy of the result, so
// `after` has to state the changed fields and nothing else.
struct Case {
  const char* options;
  Edit before;
  Edit after;  // What the options change in the point as it was before.
};

// A refused option ends the function, and the cases behind it are not run; a wrong result is only
// reported, and the loop goes on. Each case has a transform of its own, so no state passes between
// them.
void expect_effects(std::span<const Case> cases) {
  for (const Case& c : cases) {
    LASpointTransform transform;
    const Parsed parsed = parse_transform(transform, c.options);
    ASSERT_TRUE(parsed.ok) << c.options << ": " << parsed.messages;
    LASpointRecord point = point_with(c.before);
    // Copied before the transform runs, so every field that `after` does not touch is expected to
    // keep its value.
    LASpointRecord expected = point;
    c.after(expected);
    transform.transform(point);
    EXPECT_TRUE(point == expected) << c.options;
  }
}

// Raw coordinates of the test layout, whose scale is 0.25.
Edit raw(int32_t x, int32_t y, int32_t z) {
  // Sets all three coordinates, also when used as `after`: a case for one axis must repeat the
  // values of the other two.
  return [=](LASpointRecord& p) {
    p.X = x;
    p.Y = y;
    p.Z = z;
  };
}

// A shift of 0.125 moves raw 4 to 1.125 / 0.25 = 4.5, which rounds to 5, and raw -4 to -0.875 /
// 0.25 = -3.5, which rounds to -4. Operations on raw values work in integers and wrap instead:
// 2147483647 + 1 becomes -2147483648.
TEST(CoordinateOperations, RoundHalfAwayFromTheOffset) {
  // Limits in coordinates become raw ones by the scale: 70.5 / 0.25 = 282 and 72.5 / 0.25 = 290.
  // The seventh Helmert parameter is in parts per million, so 1000000 adds the coordinate once
  // more and doubles it. Rotating by 90 degrees about (1, 1) takes x = 2, z = 1 to x = 1, z = 2,
  // or raw 8 and 4 to raw 4 and 8.
  const Case cases[] = {
      {"-translate_x 0.125", raw(4, 0, 0), raw(5, 0, 0)},
      {"-translate_x 0.125", raw(-4, 0, 0), raw(-4, 0, 0)},
      {"-translate_y -0.125", raw(0, 4, 0), raw(0, 4, 0)},
      {"-translate_z 1", raw(0, 0, 2), raw(0, 0, 6)},
      {"-translate_xyz 1 2 3", raw(0, 0, 0), raw(4, 8, 12)},
      {"-transform_helmert 1,2,3", raw(0, 0, 0), raw(4, 8, 12)},
      {"-translate_then_scale_x 1 2", raw(4, 0, 0), raw(16, 0, 0)},
      {"-translate_then_scale_z -1 -1", raw(0, 0, 8), raw(0, 0, -4)},
      {"-scale_x 3", raw(1, 1, 1), raw(3, 1, 1)},
      {"-scale_xyz 2 3 0.5", raw(1, 1, 1), raw(2, 3, 1)},
      {"-rotate_xy 90 0 0", raw(4, 0, 7), raw(0, 4, 7)},
      {"-rotate_xy 90 0 0", raw(0, 4, 7), raw(-4, 0, 7)},
      {"-rotate_xz 90 1 1", raw(8, 7, 4), raw(4, 7, 8)},
      {"-transform_affine 2,0,1,-1", raw(4, 4, 4), raw(12, 4, 4)},
      {"-transform_helmert 0,0,0,0,0,0,1000000", raw(4, 8, -12), raw(8, 16, -24)},
      {"-clamp_z 70.5 72.5", raw(0, 0, 284), raw(0, 0, 284)},
      {"-clamp_z 70.5 72.5", raw(0, 0, 320), raw(0, 0, 290)},
      {"-clamp_z 70.5 72.5", raw(0, 0, -1), raw(0, 0, 282)},
      {"-clamp_z_below 1", raw(0, 0, 3), raw(0, 0, 4)},
      {"-clamp_z_above 1", raw(0, 0, 3), raw(0, 0, 3)},
      {"-copy_intensity_into_z", [](LASpointRecord& p) { p.intensity = 10; }, raw(0, 0, 40)},
      {"-translate_raw_x 1", raw(2147483647, 0, 0), raw(-2147483647 - 1, 0, 0)},
      {"-translate_raw_y -3", raw(0, 2, 0), raw(0, -1, 0)},
      {"-translate_raw_xyz 1 2 -2147483648", raw(0, 0, -1), raw(1, 2, 2147483647)},
      {"-clamp_raw_z 500 800", raw(0, 0, 900), raw(0, 0, 800)},
      {"-clamp_raw_z 500 800", raw(0, 0, 499), raw(0, 0, 500)},
      {"-switch_x_y", raw(1, 2, 3), raw(2, 1, 3)},
      {"-switch_x_z", raw(1, 2, 3), raw(3, 2, 1)},
      {"-switch_y_z", raw(1, 2, 3), raw(1, 3, 2)},
      {"-scale_z 1e300", raw(0, 0, 1), raw(0, 0, -1)},
  };
  expect_effects(cases);
}

TEST(CoordinateOperations, ChooseTheRoundingByTheOffset) {
  LASscaleOffset scaling;
  scaling.x_scale_factor = 0.25;
  // x becomes 1000 - 0.125 = 999.875, which is -0.5 raw units from the offset. Since it lies below
  // the offset it rounds down to -1. Going by the sign of x itself, which is positive, would add a
  // half and give 0.
  scaling.x_offset = 1000;
  LASpointRecord point;
  point.scale_offset = &scaling;
  point.X = 0;
  LASpointTransform transform;
  ASSERT_TRUE(parse_transform(transform, "-translate_x -0.125").ok);
  transform.transform(point);
  EXPECT_EQ(point.X, -1);
}

TEST(CoordinateOperations, JitterRestartsWithEveryFile) {
  LASpointTransform transform;
  ASSERT_TRUE(parse_transform(transform, "-translate_raw_xy_at_random 2 2").ok);
  // The reset in front of each run puts the random sequence back to its start, as happens between
  // files; without it the second run would continue the first.
  const auto run = [&] {
    transform.reset();
    std::vector<std::pair<int32_t, int32_t>> moves;
    for (int i = 0; i < 100; ++i) {
      // A fresh point has raw x and y of 0, so what is read afterwards is the shift itself.
      LASpointRecord point = layout().point();
      transform.transform(point);
      moves.emplace_back(point.X, point.Y);
    }
    return moves;
  };
  const auto first = run();
  EXPECT_EQ(run(), first);
  // Rebuilds the sequence by hand. It starts from seed 0, and each number drawn is both the source
  // of one point's shifts and the seed for the next point.
  uint32_t seed = 0;
  for (const auto& [x, y] : first) {
    // Seeding before every draw makes the shifts independent of other users of the process-wide
    // generator.
    ProcessRandom::seed(seed);
    seed = ProcessRandom::draw();
    // A range of 2 allows 2 * 2 + 1 = 5 shifts, -2 to 2. x and y take different bits of the same
    // number, so one draw serves both.
    EXPECT_EQ(x, static_cast<int32_t>((seed >> 3) % 5) - 2);
    EXPECT_EQ(y, static_cast<int32_t>((seed >> 6) % 5) - 2);
  }
}

TEST(ValueOperations, SaturateAndCutTowardZero) {
  // These helpers return an edit that sets one field, and serve for the point before as well as
  // for the expected change.
  const auto intensity = [](uint16_t v) { return [=](LASpointRecord& p) { p.intensity = v; }; };
  const auto angle = [](int8_t v) { return [=](LASpointRecord& p) { p.scan_angle_rank = v; }; };
  const auto time = [](double t) { return [=](LASpointRecord& p) { p.gps_time = t; }; };
  // Sets all four channels, the last being near infrared. Most colour operations must leave that
  // one alone, so the cases repeat its value.
  const auto colour = [](uint16_t r, uint16_t g, uint16_t b, uint16_t n) {
    return [=](LASpointRecord& p) { p.rgb = {r, g, b, n}; };
  };
  // Intensity saturates: 30000 * 2.5 = 75000 becomes 65535, and 30 - 50 becomes 0. Binned times
  // wrap to 16 bits instead: 40000 / 0.5 = 80000 gives 80000 - 65536 = 14464, and -1.2 / 0.5 =
  // -2.4 is cut to -2, stored as 65534. Scan angles are rounded, so 3.5 gives 4 and -2.5 gives -3,
  // and are held between -128 and 127. Scaling colours up wraps too: 256 * 256 = 65536 leaves 0.
  const Case cases[] = {
      {"-set_intensity 7", intensity(3), intensity(7)},
      {"-scale_intensity 2.5", intensity(30000), intensity(65535)},
      {"-scale_intensity 2.5", intensity(100), intensity(250)},
      {"-scale_intensity 0.9", intensity(1), intensity(0)},
      {"-translate_intensity -50", intensity(30), intensity(0)},
      {"-translate_intensity -50", intensity(51), intensity(1)},
      {"-translate_then_scale_intensity 1 0.5", intensity(4), intensity(2)},
      {"-clamp_intensity 10 20", intensity(21), intensity(20)},
      {"-clamp_intensity 10 20", intensity(9), intensity(10)},
      {"-clamp_intensity_below 10", intensity(9), intensity(10)},
      {"-clamp_intensity_above 10", intensity(11), intensity(10)},
      {"-bin_gps_time_into_intensity 0.5", time(100.2), intensity(200)},
      {"-bin_gps_time_into_intensity 0.5", time(-1.2),
       [](LASpointRecord& p) { p.intensity = 65534; }},
      {"-bin_gps_time_into_intensity 0.5", time(40000), intensity(14464)},
      {"-copy_RGB_into_intensity", colour(65535, 65535, 65535, 0), intensity(65528)},
      {"-copy_R_into_intensity", colour(1, 2, 3, 4), intensity(1)},
      {"-copy_G_into_intensity", colour(1, 2, 3, 4), intensity(2)},
      {"-copy_B_into_intensity", colour(1, 2, 3, 4), intensity(3)},
      {"-copy_NIR_into_intensity", colour(1, 2, 3, 4), intensity(4)},
      {"-copy_intensity_into_NIR", intensity(9), [](LASpointRecord& p) { p.rgb[3] = 9; }},
      {"-copy_R_into_NIR", colour(1, 2, 3, 4), colour(1, 2, 3, 1)},
      {"-copy_G_into_NIR", colour(1, 2, 3, 4), colour(1, 2, 3, 2)},
      {"-copy_B_into_NIR", colour(1, 2, 3, 4), colour(1, 2, 3, 3)},
      {"-scale_scan_angle 2", angle(70), angle(127)},
      {"-scale_scan_angle 2", angle(-70), angle(-128)},
      {"-translate_scan_angle 0.5", angle(3), angle(4)},
      {"-translate_scan_angle 0.5", angle(-3), angle(-3)},
      {"-translate_then_scale_scan_angle 1 -1", angle(3), angle(-4)},
      {"-set_RGB 255 0 127", colour(1, 2, 3, 4), colour(255, 0, 127, 4)},
      {"-set_RGB_of_class 9 0 0 255", [](LASpointRecord& p) { p.classification = 9; },
       colour(0, 0, 255, 0)},
      {"-set_RGB_of_class 41 0 0 255", [](LASpointRecord& p) { p.classification = 9; },
       [](LASpointRecord&) {}},
      {"-set_RGB_of_class 41 0 0 255", [](LASpointRecord& p) { p.extended_classification = 41; },
       colour(0, 0, 255, 0)},
      {"-scale_RGB 2 0.5 1e9", colour(40000, 3, 1, 1), colour(65535, 1, 65535, 1)},
      {"-scale_rgb_down", colour(65535, 255, 256, 9), colour(255, 0, 1, 9)},
      {"-scale_RGB_up", colour(255, 256, 1, 9), colour(65280, 0, 256, 9)},
      {"-switch_R_G", colour(1, 2, 3, 4), colour(2, 1, 3, 4)},
      {"-switch_R_B", colour(1, 2, 3, 4), colour(3, 2, 1, 4)},
      {"-switch_G_B", colour(1, 2, 3, 4), colour(1, 3, 2, 4)},
  };
  expect_effects(cases);
}

TEST(ClassificationOperations, GiveClassesFlagsAndReturns) {
  // A point carries its class twice, in a legacy field of five bits and in an extended one of
  // eight. The mask keeps the legacy value to 0 to 31.
  const auto classes = [](unsigned legacy, uint8_t extended) {
    return [=](LASpointRecord& p) {
      p.classification = legacy & 31;
      p.extended_classification = extended;
    };
  };
  const auto z = [](int32_t raw) { return [=](LASpointRecord& p) { p.Z = raw; }; };
  const auto intensity = [](uint16_t v) { return [=](LASpointRecord& p) { p.intensity = v; }; };
  // The legacy return fields have three bits each, so values are cut to 0 to 7.
  const auto returns = [](unsigned number, unsigned count) {
    return [=](LASpointRecord& p) {
      p.return_number = number & 7;
      p.number_of_returns = count & 7;
    };
  };
  const Edit nothing = [](LASpointRecord&) {};
  // A class above 31 does not fit the legacy field, so setting 41 leaves 0 there and 41 in the
  // extended one. Changing from a class below 32 compares the legacy field: legacy 1 with extended
  // 2 does not match 2. Bounds "below" and "above" are strict, those of "between" belong to the
  // range: at scale 0.25 raw 8 and 20 are exactly 2 and 5. A new return number 9 is cut to its
  // three lowest bits, 1.
  const Case cases[] = {
      {"-set_classification 41",
       [](LASpointRecord& p) {
         p.classification = 3;
         // The flag is set to show that a new class leaves it alone.
         p.withheld_flag = 1;
       },
       classes(0, 41)},
      {"-set_extended_classification 2", nothing, classes(2, 2)},
      {"-set_classification_now 5", nothing, classes(5, 5)},
      {"-change_classification_from_to 2 40", classes(2, 2), classes(0, 40)},
      {"-change_classification_from_to 40 3", classes(7, 40), classes(3, 3)},
      {"-change_extended_classification_from_to 2 3", classes(1, 2), nothing},
      {"-classify_z_below_as 1 7", z(3), classes(7, 7)},
      {"-classify_z_below_as 1 7", z(4), nothing},
      {"-classify_z_above_as 1 7", z(5), classes(7, 7)},
      {"-classify_z_between_as 2 5 4", z(8), classes(4, 4)},
      {"-classify_z_between_as 2 5 4", z(20), classes(4, 4)},
      {"-classify_z_between_as 2 5 4", z(21), nothing},
      {"-classify_intensity_below_as 30 11", intensity(29), classes(11, 11)},
      {"-classify_intensity_above_as 200 99", intensity(201), classes(0, 99)},
      {"-classify_intensity_between_as 500 900 15", intensity(900), classes(15, 15)},
      {"-move_ancient_to_extended_classification",
       [](LASpointRecord& p) {
         p.classification = 2;
         p.synthetic_flag = p.withheld_flag = 1;
         p.extended_classification_flags = 15;
       },
       [](LASpointRecord& p) {
         // The old layout of the byte is put back together: class 2, plus 32 for synthetic, plus
         // 128 for withheld, gives 162. The legacy parts are then cleared, since their content has
         // moved.
         p.extended_classification = 162;
         p.classification = p.synthetic_flag = p.withheld_flag = 0;
         // Of the four flag bits, 15, the lower three are cleared and overlap, 8, is kept, as it
         // was no part of the old byte.
         p.extended_classification_flags = 8;
       }},
      {"-move_ancient_to_extended_classification", classes(18, 0), nothing},
      {"-set_withheld_flag 1", nothing,
       [](LASpointRecord& p) {
         p.withheld_flag = 1;
         // A legacy flag has a twin among the extended flags, and setting one must set the other,
         // or readers of the two point kinds would disagree.
         p.extended_classification_flags = ExtendedFields::kWithheld;
       }},
      {"-set_synthetic_flag 0",
       [](LASpointRecord& p) {
         p.synthetic_flag = 1;
         p.extended_classification_flags = 15;
       },
       [](LASpointRecord& p) {
         p.synthetic_flag = 0;
         // Clearing synthetic takes away the lowest bit alone, 15 to 14; the other flags must
         // survive.
         p.extended_classification_flags = 14;
       }},
      {"-set_keypoint_flag 1", nothing,
       [](LASpointRecord& p) {
         p.keypoint_flag = 1;
         p.extended_classification_flags = ExtendedFields::kKeypoint;
       }},
      {"-set_overlap_flag 1", nothing,
       [](LASpointRecord& p) { p.extended_classification_flags = ExtendedFields::kOverlap; }},
      {"-set_scanner_channel 3", [](LASpointRecord& p) { p.extended_classification_flags = 8; },
       [](LASpointRecord& p) { p.extended_scanner_channel = 3; }},
      {"-copy_user_data_into_scanner_channel", [](LASpointRecord& p) { p.user_data = 6; },
       [](LASpointRecord& p) { p.extended_scanner_channel = 2; }},
      {"-set_return_number 7", nothing, returns(7, 1)},
      {"-set_extended_return_number 15", nothing,
       [](LASpointRecord& p) { p.extended_return_number = 15; }},
      {"-change_return_number_from_to 2 9", returns(2, 3), returns(1, 3)},
      {"-set_number_of_returns 2", nothing, returns(1, 2)},
      {"-set_extended_number_of_returns 12", nothing,
       [](LASpointRecord& p) { p.extended_number_of_returns = 12; }},
      {"-change_number_of_returns_from_to 0 2", returns(1, 0), returns(1, 2)},
      {"-repair_zero_returns", returns(0, 0), returns(1, 1)},
      {"-repair_zero_returns", returns(3, 0), returns(3, 1)},
  };
  expect_effects(cases);
}

TEST(SourceAndTimeOperations, EditUserDataSourcesTimesAndWaves) {
  const auto user = [](uint8_t v) { return [=](LASpointRecord& p) { p.user_data = v; }; };
  const auto source = [](uint16_t v) { return [=](LASpointRecord& p) { p.point_source_ID = v; }; };
  const auto time = [](double t) { return [=](LASpointRecord& p) { p.gps_time = t; }; };
  // Sets both angle fields and the mark that tells which one counts. The legacy one is in whole
  // degrees, the extended one in steps of 0.006 degrees.
  const auto angle = [](int8_t legacy, int16_t extended, bool is_extended) {
    return [=](LASpointRecord& p) {
      p.scan_angle_rank = legacy;
      p.extended_scan_angle = extended;
      p.extended_point_type = is_extended;
    };
  };
  // An extended angle of -1000 is -6 degrees, and 6 / 2 gives bin 3. Binned z saturates: -250
  // gives 0 and 10000000 / 100 gives 65535. Merging shifts the source up by two bits for the
  // channel: 1000 becomes 4002 and splits back into 1000 and 2, while 16385 * 4 = 65540 wraps to
  // 4. Adjusted time is GPS time less 1000000000 seconds, so an adjusted 0 lies 1000000000 - 1653
  // * 604800 = 265600 seconds into its week.
  const Case cases[] = {
      {"-set_user_data 9", user(1), user(9)},
      {"-scale_user_data 1.5", user(200), user(255)},
      {"-scale_user_data 1.5", user(3), user(4)},
      {"-change_user_data_from_to 23 26", user(23), user(26)},
      {"-copy_classification_into_user_data",
       [](LASpointRecord& p) { p.extended_classification = 41; }, user(41)},
      {"-copy_classification_into_point_source", [](LASpointRecord& p) { p.classification = 2; },
       source(2)},
      {"-set_point_source 500", source(1), source(500)},
      {"-set_point_source_ID 5", source(1), source(5)},
      {"-change_point_source_from_to 1023 1024", source(1023), source(1024)},
      {"-copy_user_data_into_point_source", user(7), source(7)},
      {"-copy_scanner_channel_into_point_source",
       [](LASpointRecord& p) { p.extended_scanner_channel = 2; }, source(2)},
      {"-merge_scanner_channel_into_point_source -split_scanner_channel_from_point_source",
       [](LASpointRecord& p) {
         p.point_source_ID = 1000;
         p.extended_scanner_channel = 2;
       },
       [](LASpointRecord&) {}},
      {"-merge_scanner_channel_into_point_source", source(16385), source(4)},
      {"-bin_Z_into_point_source 100", [](LASpointRecord& p) { p.Z = 250; }, source(2)},
      {"-bin_Z_into_point_source 100", [](LASpointRecord& p) { p.Z = -250; }, source(0)},
      {"-bin_Z_into_point_source 100", [](LASpointRecord& p) { p.Z = 10000000; }, source(65535)},
      {"-bin_Z_into_point_source 2147483647", [](LASpointRecord& p) { p.Z = INT32_MIN; },
       source(0)},
      {"-bin_abs_scan_angle_into_point_source 2", angle(-7, 0, false), source(3)},
      {"-bin_abs_scan_angle_into_point_source 2", angle(0, -1000, true), source(3)},
      {"-bin_gps_time_into_point_source 0.5", time(100.2), source(200)},
      {"-set_gps_time 7.5", time(1), time(7.5)},
      {"-translate_gps_time 40.5", time(1), time(41.5)},
      {"-adjusted_to_week", time(0), time(1000000000.0 - 1653.0 * 604800)},
      {"-week_to_adjusted 1671", time(5), time(5 + 1671.0 * 604800 - 1000000000)},
      {"-flip_waveform_direction",
       [](LASpointRecord& p) {
         // The direction is three floats of four bytes each, at bytes 17, 21 and 25 of the wave
         // packet.
         store(&p.wave_packet[17], 1.5F);
         store(&p.wave_packet[21], -2.0F);
         store(&p.wave_packet[25], 0.0F);
       },
       [](LASpointRecord& p) {
         store(&p.wave_packet[17], -1.5F);
         store(&p.wave_packet[21], 2.0F);
         // Negating a zero gives -0.0, whose bytes differ from those of 0.0, so the expected
         // packet has to say so.
         store(&p.wave_packet[25], -0.0F);
       }},
  };
  expect_effects(cases);
}

TEST(AttributeOperations, ReadAnAttributeOrZeroWhereThePointHasNone) {
  const auto attribute = [](size_t index, double value) {
    // The value is given in real units; for attribute 1, a scaled 16-bit integer, it is turned
    // into the stored number.
    return [=](LASpointRecord& p) { p.set_attribute_value(index, value); };
  };
  const auto user = [](uint8_t v) { return [=](LASpointRecord& p) { p.user_data = v; }; };
  // Joins two edits for cases that need an attribute and another field set beforehand.
  const auto both = [](Edit first, Edit second) {
    return [=](LASpointRecord& p) {
      first(p);
      second(p);
    };
  };
  // A z taken from an attribute is rounded like other coordinates: 0.625 / 0.25 = 2.5 gives raw 3.
  // Intensity and user data are cut and saturated: 17.9 gives 17, and 200 + 10 * 10 = 300 gives
  // 255. An attribute the point lacks reads as 0, so copying attribute 3 sets z to 0, and
  // attribute 9 falls into the range -1 to 1 and gives class 40. Writing to a missing attribute
  // changes nothing.
  const Case cases[] = {
      {"-copy_attribute_into_z 0", attribute(0, 0.625), [](LASpointRecord& p) { p.Z = 3; }},
      {"-copy_attribute_into_z 0", attribute(0, -0.625), [](LASpointRecord& p) { p.Z = -3; }},
      {"-copy_attribute_into_z 3", [](LASpointRecord& p) { p.Z = 9; },
       [](LASpointRecord& p) { p.Z = 0; }},
      {"-copy_attribute_into_intensity 1", attribute(1, -2), [](LASpointRecord&) {}},
      {"-copy_attribute_into_intensity 0", attribute(0, 70000.5),
       [](LASpointRecord& p) { p.intensity = 65535; }},
      {"-copy_attribute_into_user_data 0", attribute(0, 17.9), user(17)},
      {"-add_attribute_to_z 0", both(attribute(0, 1), [](LASpointRecord& p) { p.Z = 1; }),
       [](LASpointRecord& p) { p.Z = 5; }},
      {"-add_scaled_attribute_to_z 0 -2", attribute(0, 1), [](LASpointRecord& p) { p.Z = -8; }},
      {"-add_scaled_attribute_to_user_data 0 10", both(attribute(0, 10), user(200)), user(255)},
      {"-add_scaled_attribute_to_user_data 0 10", both(attribute(0, -30), user(200)), user(0)},
      {"-add_scaled_attribute_to_user_data 0 10", both(attribute(0, 0.04), user(200)), user(200)},
      {"-scale_attribute 1 2", attribute(1, 1.5), attribute(1, 3)},
      {"-translate_attribute 0 0.25", attribute(0, 1.5), attribute(0, 1.75)},
      {"-translate_attribute 5 0.25", attribute(0, 1.5), [](LASpointRecord&) {}},
      {"-classify_attribute_below_as 0 -5 7", attribute(0, -5.5),
       [](LASpointRecord& p) {
         p.classification = 7;
         p.extended_classification = 7;
       }},
      {"-classify_attribute_above_as 1 0 7", attribute(1, 0), [](LASpointRecord&) {}},
      {"-classify_attribute_between_as 1 2.0 5.0 4", attribute(1, 5),
       [](LASpointRecord& p) {
         p.classification = 4;
         p.extended_classification = 4;
       }},
      {"-classify_attribute_between_as 9 -1 1 40", attribute(1, 5),
       [](LASpointRecord& p) { p.extended_classification = 40; }},
  };
  expect_effects(cases);
}

TEST(AttributeOperations, NeverReadOrWriteBeyondThePoint) {
  LASextraAttributeSet attributes;
  LASextraAttribute untyped;
  // For a field without a type, the options value is its size in bytes, so this one takes bytes 0
  // to 2.
  untyped.options = 3;  // Three bytes without a type.
  attributes.add_attribute(untyped);
  LASextraAttribute single;
  // A float of four bytes, which follows at bytes 3 to 6 and fills the record to its end.
  single.data_type = 9;
  attributes.add_attribute(single);
  LASextraAttribute wide;
  // A double would need bytes 7 to 14, but the point has seven bytes in all.
  wide.data_type = 10;
  attributes.add_attribute(wide);
  LASpointRecord point = layout().point();
  point.attribute_set = &attributes;
  // Bytes 3 to 6 hold the float 1.0, lowest byte first.
  point.extra_bytes = {1, 2, 3, 0, 0, 0x80, 0x3F};  // Too short for the third attribute.
  LASpointTransform transform;
  ASSERT_TRUE(parse_transform(transform,
                              "-scale_attribute 0 2 -translate_attribute 2 5 "
                              "-copy_attribute_into_user_data 0 -add_attribute_to_z 2 "
                              "-translate_attribute 1 1e300")
                  .ok);
  point.user_data = 9;
  point.Z = 7;
  transform.transform(point);
  // The untyped bytes stay as they were, and nothing is appended for the third attribute. The
  // float takes 1 + 1e300, which is beyond its range and is stored as infinity, hence 0x7F in the
  // last byte.
  EXPECT_THAT(point.extra_bytes, testing::ElementsAre(1, 2, 3, 0, 0, 0x80, 0x7F));
  // An untyped field reads as 0, so the copy replaces the 9.
  EXPECT_EQ(point.user_data, 0);
  // The attribute beyond the end reads as 0 too, so adding it leaves z alone.
  EXPECT_EQ(point.Z, 7);
}

TEST(MapOperations, ReplaceWhatTheFileMaps) {
  const ScratchDirectory scratch;
  // One file holds both usable and odd lines: a repeated key, a key above 16 bits, words, extra
  // blanks with text behind the pair, a negative key, and a line with a very long number. None of
  // them may make the parse fail.
  write_file("map.txt",
             "5 7\n5 9\n70000 1\nx y\n  6   8 rest\n-1 3\n" + std::string(130, '1') + " 1\n");
  LASpointTransform transform;
  ASSERT_TRUE(parse_transform(transform, "-map_intensity map.txt -map_user_data map.txt").ok);
  // Puts the same number into intensity and, cut to its low byte, into user data, so one call
  // looks into both maps.
  const auto mapped = [&](uint16_t intensity) {
    LASpointRecord point = point_with([&](LASpointRecord& p) {
      p.intensity = intensity;
      p.user_data = static_cast<uint8_t>(intensity);
    });
    transform.transform(point);
    return std::pair<int, int>(point.intensity, point.user_data);
  };
  // The later of two lines for a key wins: 9, not 7.
  EXPECT_EQ(mapped(5), (std::pair(9, 9)));
  EXPECT_EQ(mapped(6), (std::pair(8, 8)));
  EXPECT_EQ(mapped(7), (std::pair(7, 7)));
  // The key 70000 must be ignored and not wrapped: its low 16 bits, 4464, and its low 8 bits, 112,
  // both stay unmapped.
  EXPECT_EQ(mapped(70000 % 65536), (std::pair(70000 % 65536, 70000 % 256)));
  EXPECT_EQ(transform.needed_layers(), LAYER_INTENSITY | LAYER_USER_DATA);
}

TEST(PointSourceStamp, TakesThePlaceOfTheFirstPointSourceOperation) {
  struct StampCase {
    const char* options;
    uint16_t source;  // Of a point of source 1 and scanner channel 2, stamped 7 and then 9.
  };
  // The stamp replaces the first operation on the point source and takes its place in the order;
  // later ones still run on it. So -set_point_source 3 followed by a merge gives 9 * 4 + 2 = 38, a
  // later -set_point_source 4 wins over the stamp, and a change from 9 to 5 finds the stamped 9. A
  // merge that comes first is itself replaced, which leaves a plain 9.
  const StampCase cases[] = {
      {"", 9},
      {"-merge_scanner_channel_into_point_source", 9},
      {"-set_point_source 3 -merge_scanner_channel_into_point_source", 9 << 2 | 2},
      {"-scale_z 2 -set_point_source 3 -set_point_source 4", 4},
      {"-set_point_source 3 -change_point_source_from_to 9 5", 5},
  };
  for (const StampCase& c : cases) {
    LASpointTransform transform;
    ASSERT_TRUE(parse_transform(transform, c.options).ok) << c.options;
    const std::string printed = transform.print_options();
    transform.set_point_source(7);
    // The second stamp has to replace the first and not the next operation, so the 7 must leave no
    // trace in the result.
    transform.set_point_source(9);
    LASpointRecord point = point_with([](LASpointRecord& p) {
      p.point_source_ID = 1;
      p.extended_scanner_channel = 2;
    });
    transform.transform(point);
    EXPECT_EQ(point.point_source_ID, c.source) << c.options;
    // The stamp belongs to the reader options: the operations print back as they were given.
    EXPECT_EQ(transform.print_options(), printed) << c.options;
  }
}

TEST(TransformLayers, IncludeThoseOfTheFilterInside) {
  // An operation names the layers it reads. Copying into z overwrites the old value and does not
  // need the z layer, while adding to z does. Raw x and y and the point source need no layer of
  // their own, which gives 0.
  const std::pair<const char*, uint32_t> cases[] = {
      {"-translate_x 1 -translate_raw_y 2 -switch_x_y -set_point_source 3", 0},
      {"-translate_z 1", LAYER_Z},
      {"-copy_intensity_into_z", LAYER_INTENSITY},
      {"-copy_attribute_into_z 0", LAYER_EXTRA_BYTES},
      {"-add_attribute_to_z 0", LAYER_Z | LAYER_EXTRA_BYTES},
      {"-move_ancient_to_extended_classification", LAYER_CLASSIFICATION | LAYER_FLAGS},
      {"-copy_NIR_into_intensity", LAYER_NIR},
      {"-flip_waveform_direction", LAYER_WAVEPACKET},
  };
  for (const auto& [options, layers] : cases) {
    LASpointTransform transform;
    ASSERT_TRUE(parse_transform(transform, options).ok);
    EXPECT_EQ(transform.needed_layers(), layers) << options;
  }
  LASpointTransform filtered;
  auto filter = std::make_unique<LASpointFilter>();
  ASSERT_TRUE(parse_filter(*filter, "-keep_class 2").ok);
  ASSERT_TRUE(parse_transform(filtered, "-filtered_transform -set_user_data 1").ok);
  // The transform merely reports that it wants a filter; the caller has to hand one over before
  // points are transformed.
  ASSERT_TRUE(filtered.filtered());
  filtered.set_filter(std::move(filter));
  // The layer comes from the filter alone: setting user data to a constant does not read the old
  // value.
  EXPECT_EQ(filtered.needed_layers(), LAYER_CLASSIFICATION);
  EXPECT_EQ(filtered.print_options(), "-keep_class 2 -filtered_transform -set_user_data 1 ");
  LASpointRecord kept = point_with([](LASpointRecord& p) { p.classification = 2; });
  LASpointRecord passed = layout().point();
  filtered.transform(kept);
  // This point has class 0, which the filter inside rejects. It is passed through unedited and not
  // dropped, as the user data of 0 shows.
  filtered.transform(passed);
  EXPECT_EQ(kept.user_data, 1);
  EXPECT_EQ(passed.user_data, 0);
}

}  // namespace
}  // namespace quorvel
