/*
 * Checks that options survive a round trip: a filter or transform is parsed, printed, parsed again
 * from what it printed, and the two objects are compared by text, by needed layers and by their
 * effect on the same varied points. Two tables of samples, one for filter words and one for
 * transform words, drive these tests and are used again to try extreme and spoilt numbers, so one
 * new sample covers an option in several tests. Where filter and transform share an argument list,
 * the filter parses first and the transform takes what is left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "options/option_testing.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

// Every filter option, some with arguments that no print-back of six digits carries.
const char* const kFilterSamples[] = {
    "-keep_tile 631000 4834567 1000",
    "-keep_circle 1.5 -2.25 3.0000001",
    "-keep_xy -3 -2 4.0000004 5",
    "-drop_xy -3 -2 4 5.1234567",
    "-keep_xyz -3 -2 -1 4 5 6.0000001",
    "-drop_xyz -3 -2 -1 4 5 6",
    "-keep_x -3.0000002 4",
    "-drop_x -3 4",
    "-keep_y -2 5",
    "-drop_y -2 5",
    "-keep_z -1 2",
    "-drop_z -1 2",
    "-drop_x_below 0.1",
    "-drop_x_above 0.1",
    "-drop_y_below 0.1",
    "-drop_y_above 0.1",
    "-drop_z_below 0.1",
    "-keep_z_above 0.1",
    "-clip_z_below 0.1",
    "-drop_z_above 0.1",
    "-keep_z_below 0.1",
    "-clip_z_above 0.1",
    "-keep_XY -50 -30 40 20",
    "-keep_X -50 40",
    "-drop_X -50 40",
    "-keep_Y -30 20",
    "-drop_Y -30 20",
    "-keep_Z -40 30",
    "-drop_Z -40 30",
    "-drop_X_below 3",
    "-drop_X_above 3",
    "-drop_Y_below 3",
    "-drop_Y_above 3",
    "-drop_Z_below 3",
    "-keep_Z_above 3",
    "-drop_Z_above 3",
    "-keep_Z_below 3",
    "-keep_first",
    "-first_only",
    "-keep_first_of_many",
    "-keep_last",
    "-last_only",
    "-keep_last_of_many",
    "-keep_middle",
    "-keep_second_last",
    "-drop_first",
    "-drop_first_of_many",
    "-drop_last",
    "-drop_last_of_many",
    "-drop_middle",
    "-drop_second_last",
    "-keep_return 1 2 5",
    "-keep_return_mask 6",
    "-drop_return 0 3",
    "-drop_return_mask 9",
    "-keep_number_of_returns 7",
    "-keep_single",
    "-keep_double",
    "-keep_triple",
    "-keep_quadruple",
    "-keep_quintuple",
    "-drop_number_of_returns 6",
    "-drop_single",
    "-drop_double",
    "-drop_triple",
    "-drop_quadruple",
    "-drop_quintuple",
    "-keep_class 2 3",
    "-keep_classification 4",
    "-keep_classification_mask 12",
    "-drop_class 5",
    "-drop_classification 7 9",
    "-keep_classification_mask 0 -drop_classification_mask 0",
    "-keep_extended_class 40 41",
    "-keep_extended_classification 200",
    "-drop_extended_class 3",
    "-drop_extended_classification 250",
    "-drop_extended_classification_mask 4294967295 0 0 0 2147483648 0 0 7",
    "-keep_synthetic",
    "-keep_keypoint",
    "-keep_withheld",
    "-keep_overlap",
    "-drop_synthetic",
    "-drop_keypoint",
    "-drop_withheld",
    "-drop_overlap",
    "-keep_edge_of_flight_line",
    "-drop_scan_direction 1",
    "-keep_scanner_channel 2",
    "-drop_scanner_channel 1.7",
    "-keep_intensity 300 40000",
    "-keep_intensity_above 3000",
    "-keep_intensity_below 3000",
    "-drop_intensity_above 30000",
    "-drop_intensity_below 70000",
    "-drop_intensity_between 100 20000",
    "-keep_scan_angle 15 -15",
    "-keep_scan_angle_between -3 8",
    "-drop_abs_scan_angle_above 12",
    "-drop_abs_scan_angle_below 5",
    "-drop_scan_angle_above 4",
    "-drop_scan_angle_below -4",
    "-drop_scan_angle_between 9 -9",
    "-keep_user_data 300",
    "-keep_user_data_below 100",
    "-keep_user_data_above 100",
    "-keep_user_data_between 20 200",
    "-drop_user_data 13 26 39",
    "-drop_user_data_below 50",
    "-drop_user_data_above 50",
    "-drop_user_data_between 50 60",
    "-keep_point_source 1000 2001 8003",
    "-keep_point_source_between 1000 5000",
    "-drop_point_source 3002 4003",
    "-drop_point_source_below 3000",
    "-drop_point_source_above 3000",
    "-drop_point_source_between 2000 6000",
    "-keep_gps_time 100.01 100.1",
    "-keep_gpstime 100.01 100.1",
    "-keep_gps_time_between 100.0000001 100.1",
    "-keep_gpstime_between 100.01 100.1",
    "-keep_gps_time_above 100.05",
    "-keep_gpstime_above 100.05",
    "-keep_gps_time_below 100.05",
    "-keep_gpstime_below 100.05",
    "-drop_gps_time_below 100.05",
    "-drop_gpstime_below 100.05",
    "-drop_gps_time_above 100.05",
    "-drop_gpstime_above 100.05",
    "-drop_gps_time_between 100.02 100.12345678",
    "-drop_gpstime_between 100.02 100.1",
    "-keep_RGB_red 30000 1000",
    "-keep_RGB_green 100 200",
    "-keep_RGB_blue 0 9000",
    "-keep_RGB_nir 100 500",
    "-drop_RGB_red 1000 30000",
    "-drop_RGB_green 100 200",
    "-drop_RGB_blue 0 9000",
    "-drop_RGB_nir 100 500",
    "-keep_NDVI 0.2 -0.7",
    "-keep_NDVI_green_is_NIR -0.2 0.2",
    "-keep_NDVI_blue_is_NIR -0.5 0.5",
    "-keep_NDVI_from_CIR -0.1 0.5",
    "-keep_NDVI_intensity_is_NIR 0.4 0.8",
    "-keep_wavepacket 2",
    "-drop_wavepacket 3",
    "-keep_attribute_below 0 2.5",
    "-keep_attribute_above 1 -1.5",
    "-keep_attribute_between 0 -5 5",
    "-drop_attribute_below 1 0.3",
    "-drop_attribute_above 0 0.3",
    "-drop_attribute_between 0 -1 1",
    "-keep_every_nth 3",
    "-drop_every_nth 4",
    "-keep_random_fraction 0.3 4711",
    "-keep_scan_direction_change",
    "-thin_with_grid 1.5",
    "-thin_pulses_with_time 0.0010000001",
    "-thin_with_time -0.002",
    "-thin_points_with_time 0.001",
    "-keep_class 2 -drop_withheld -filter_and",
    "-keep_last -keep_class 5 -filter_or",
    "-keep_classification_mask 4 -keep_classification_mask 8 -drop_class 2 -drop_class 4",
};

// Words that stand for a sub-word nobody knows, or for every other old word.
const std::set<std::string_view> kFallbacks{"-keep_RGB_", "-drop_RGB_", "-clip_"};

// Rules such as every nth, random fraction and thinning depend on the points seen before, so the
// filter is reset and the points run through in one fixed order. Without the reset a second run
// could begin in the middle of a count and differ from the first.
std::vector<bool> decisions(LASpointFilter& filter, const std::vector<LASpointRecord>& points) {
  filter.reset();
  std::vector<bool> rejected;
  for (const LASpointRecord& point : points) rejected.push_back(filter.rejects(point));
  return rejected;
}

// Equal texts alone would not prove a round trip: a number that lost its last digits in the first
// print would print the same from then on. The decisions on real points are compared as well for
// that reason.
TEST(PrintBack, RebuildsTheSameFilterFromEveryOption) {
  const std::vector<LASpointRecord> points = varied_points();
  std::set<std::string> sampled;
  for (const char* sample : kFilterSamples) {
    SCOPED_TRACE(sample);
    // The set also takes in the numbers of the samples. They do no harm, because the check at the
    // end looks up option words alone.
    for (const std::string& word : words_of(sample)) sampled.insert(word);
    LASpointFilter filter;
    const Parsed parsed = parse_filter(filter, sample);
    // A failed assertion ends the whole test, not just this sample; the trace set above tells
    // which sample it was.
    ASSERT_TRUE(parsed.ok) << parsed.messages;
    ASSERT_FALSE(filter.empty());
    // Parsing empties the words it has consumed, so a word still standing here was not understood
    // although the parse succeeded.
    EXPECT_TRUE(std::ranges::all_of(parsed.rest, &std::string::empty));

    const std::string text = filter.print_options();
    LASpointFilter rebuilt;
    ASSERT_TRUE(parse_filter(rebuilt, text).ok) << text;
    // Printing has to settle after one round: the rebuilt filter may not choose yet another form
    // for the same rules.
    EXPECT_EQ(rebuilt.print_options(), text);
    // Cut into words, the text of a filter equals its argument list, so either one can be handed
    // on.
    EXPECT_EQ(words_of(text), filter.option_arguments());
    EXPECT_EQ(rebuilt.needed_layers(), filter.needed_layers());
    const std::vector<bool> rejected = decisions(filter, points);
    EXPECT_EQ(decisions(rebuilt, points), rejected) << text;
    // Two filters that reject no point agree trivially. Each sample must therefore reject at least
    // one of the varied points, which has to be kept in mind when their values or the numbers in a
    // sample change.
    EXPECT_NE(std::ranges::count(rejected, true), 0) << "a sample that tests nothing";
  }
  // Completeness check: an option word added to the filter without a sample fails here, unless it
  // is listed among the fallbacks.
  for (const std::string_view word : LASpointFilter::option_words()) {
    EXPECT_TRUE(sampled.contains(std::string(word)) || kFallbacks.contains(word)) << word;
  }
}

TEST(PrintBack, KeepsTheUsualTextWhereItReadsBackAndElseWhatDoes) {
  // On the left what is parsed, on the right what is printed, with a blank after every argument.
  // 4834000 may become 4.834e+06 because that reads back as the same number, while 4834567 needs
  // seven digits and keeps them. Values come back as they take effect: user data 300 as 300 - 256
  // = 44, and the reversed range 100 30 as 30 100. Keeping extended class 3 turns into dropping
  // all others, so the last mask word, for classes 0 to 31, is 4294967295 - 8 = 4294967287.
  const std::pair<const char*, const char*> cases[] = {
      {"-keep_z_above 3", "-drop_z_below 3.000000 "},
      {"-keep_tile 631000 4834567 1000", "-keep_tile 631000 4834567 1000 "},
      {"-keep_tile 631000.5 4834000 1000", "-keep_tile 631000.5 4.834e+06 1000 "},
      {"-keep_number_of_returns 5", "-keep_quintuple "},
      {"-keep_number_of_returns 7", "-keep_number_of_returns 7 "},
      {"-drop_number_of_returns 0", "-drop_number_of_returns 0 "},
      {"-keep_random_fraction 0.1", "-keep_random_fraction 0.1 "},
      {"-keep_random_fraction 0.1 4711", "-keep_random_fraction 0.1 4711 "},
      {"-keep_return 1 2", "-keep_return 1 2 "},
      {"-keep_classification_mask 4 -keep_classification_mask 8",
       "-keep_class 2 -keep_classification_mask 8 "},
      {"-drop_class 3 -drop_withheld -drop_class 4", "-drop_class 3 -drop_withheld -drop_class 4 "},
      {"-drop_classification_mask 0", "-drop_classification_mask 0 "},
      {"-keep_return_mask 0", "-keep_return_mask 0 "},
      {"-thin_with_time -0.002", "-thin_pulses_with_time -0.002000 "},
      {"-thin_points_with_time 0.0000001", "-thin_points_with_time 1e-07 "},
      {"-thin_with_grid -2", "-thin_with_grid 2 "},
      {"-keep_point_source 1 2", "-keep_point_source 1 -keep_point_source 2 -filter_and "},
      {"-keep_extended_class 3",
       "-drop_extended_classification_mask 4294967295 4294967295 4294967295 4294967295 "
       "4294967295 4294967295 4294967295 4294967287 "},
      {"-keep_RGB_green 100 30", "-keep_RGB_green 30 100 "},
      {"-keep_user_data 300", "-keep_user_data 44 "},
      {"-drop_wavepacket -1", "-drop_wavepacket -1 "},
  };
  // The comparison is exact down to the number format. With six decimals 0.0000001 would print as
  // 0.000000 and read back as zero, hence 1e-07 in its case, while -0.002 can stay -0.002000.
  for (const auto& [options, text] : cases) {
    LASpointFilter filter;
    ASSERT_TRUE(parse_filter(filter, options).ok) << options;
    EXPECT_EQ(filter.print_options(), text) << options;
  }
  // 0.3048 fits into six decimals and prints as 0.304800, but 0.3048006096 would lose digits and
  // is printed with all of them. A Helmert transform with three parameters is a plain shift and
  // comes back as -translate_xyz. An empty text on the right marks options that must be refused: a
  // bin size of -0 is a zero, by which no time can be divided.
  const std::pair<const char*, const char*> operations[] = {
      {"-scale_x 0.3048", "-scale_x 0.304800 "},
      {"-scale_x 0.3048006096", "-scale_x 0.3048006096 "},
      {"-transform_helmert 1,2,3", "-translate_xyz 1.000000 2.000000 3.000000 "},
      {"-scale_intensity 2.5 -add_scaled_attribute_to_z 1 -1.2",
       "-scale_intensity 2.5 -add_scaled_attribute_to_z 1 -1.200000 "},
      {"-set_classification_now 3 -set_extended_overlap_flag 1 -scale_rgb_up",
       "-set_classification 3 -set_overlap_flag 1 -scale_RGB_up "},
      {"-bin_gps_time_into_point_source -0", ""},
  };
  for (const auto& [options, text] : operations) {
    LASpointTransform transform;
    const Parsed parsed = parse_transform(transform, options);
    // The expected text doubles as the expected result of the parse, so a refused transform must
    // also print nothing.
    EXPECT_EQ(parsed.ok, text[0] != '\0') << options;
    EXPECT_EQ(transform.print_options(), text) << options;
  }
}

// Every transform option. The map files are written by the test.
const char* const kTransformSamples[] = {
    "-translate_x 0.3048006096",
    "-translate_y -1.125",
    "-translate_z 2.5",
    "-translate_xyz 1 2 3.0000001",
    "-translate_then_scale_x 0.5 1.0000001",
    "-translate_then_scale_y 0.5 2",
    "-translate_then_scale_z -0.5 3",
    "-scale_x 0.3048006096",
    "-scale_y 2",
    "-scale_z 0.5",
    "-scale_xyz 2 3 0.25",
    "-rotate_xy 15.0000001 3 4",
    "-rotate_xz 90 0 0",
    "-transform_helmert 1,2,3.0000001",
    "-transform_helmert 598.1,73.7,418.2,0.202,0.045,-2.455,6.7",
    "-transform_affine 0.9999652,0.903571,171.67,736.26",
    "-clamp_z 0.5 1.5",
    "-clamp_z_below 0.5",
    "-clamp_z_above 1.5",
    "-copy_intensity_into_z",
    "-translate_raw_x 5",
    "-translate_raw_y -5",
    "-translate_raw_z 2147483647",
    "-translate_raw_xyz 1 2 3",
    "-translate_raw_xy_at_random 2 3",
    "-clamp_raw_z -20 30",
    "-switch_x_y",
    "-switch_x_z",
    "-switch_y_z",
    "-set_intensity 77",
    "-scale_intensity 2.5",
    "-translate_intensity -50.000001",
    "-translate_then_scale_intensity 0.5 3.1",
    "-clamp_intensity 100 30000",
    "-clamp_intensity_below 3000",
    "-clamp_intensity_above 3000",
    "-bin_gps_time_into_intensity 0.0001",
    "-copy_RGB_into_intensity",
    "-copy_R_into_intensity",
    "-copy_G_into_intensity",
    "-copy_B_into_intensity",
    "-copy_NIR_into_intensity",
    "-copy_intensity_into_NIR",
    "-copy_R_into_NIR",
    "-copy_G_into_NIR",
    "-copy_B_into_NIR",
    "-scale_scan_angle 1.944445",
    "-translate_scan_angle -5.5",
    "-translate_then_scale_scan_angle -0.5 2.1",
    "-set_RGB 255 0 127",
    "-set_RGB_of_class 9 0 0 255",
    "-set_RGB_of_class 41 1 2 3",
    "-scale_RGB 2 0.5 1.25",
    "-scale_rgb 2 4 2",
    "-scale_RGB_down",
    "-scale_rgb_down",
    "-scale_RGB_up",
    "-scale_rgb_up",
    "-switch_R_G",
    "-switch_R_B",
    "-switch_G_B",
    "-set_classification 41",
    "-set_extended_classification 2",
    "-change_classification_from_to 2 40",
    "-change_extended_classification_from_to 40 3",
    "-classify_z_below_as 0.5 7",
    "-classify_z_above_as 0.5 7",
    "-classify_z_between_as -1 1.0000001 4",
    "-classify_intensity_below_as 3000 11",
    "-classify_intensity_above_as 3000 9",
    "-classify_intensity_between_as 500 9000 15",
    "-move_ancient_to_extended_classification",
    "-set_withheld_flag 1",
    "-set_synthetic_flag 0",
    "-set_keypoint_flag 1",
    "-set_overlap_flag 1",
    "-set_extended_overlap_flag 0",
    "-set_scanner_channel 3",
    "-set_extended_scanner_channel 1",
    "-copy_user_data_into_scanner_channel",
    "-set_return_number 2",
    "-set_extended_return_number 10",
    "-change_return_number_from_to 2 1",
    "-set_number_of_returns 3",
    "-set_extended_number_of_returns 12",
    "-change_number_of_returns_from_to 0 2",
    "-repair_zero_returns",
    "-set_user_data 9",
    "-scale_user_data 1.5",
    "-change_user_data_from_to 26 52",
    "-copy_classification_into_user_data",
    "-set_point_source 500",
    "-change_point_source_from_to 1000 1024",
    "-copy_user_data_into_point_source",
    "-copy_classification_into_point_source",
    "-copy_scanner_channel_into_point_source",
    "-merge_scanner_channel_into_point_source",
    "-split_scanner_channel_from_point_source",
    "-bin_Z_into_point_source 2147483647",
    "-bin_abs_scan_angle_into_point_source 2.5",
    "-bin_gps_time_into_point_source 0.0000003",
    "-set_gps_time 113556962.005715",
    "-translate_gps_time 40.50000001",
    "-adjusted_to_week",
    "-week_to_adjusted 1671",
    "-flip_waveform_direction",
    "-copy_attribute_into_z 0",
    "-copy_attribute_into_intensity 0",
    "-copy_attribute_into_user_data 1",
    "-add_attribute_to_z 1",
    "-add_scaled_attribute_to_z 1 -1.2",
    "-add_scaled_attribute_to_user_data 0 10.0",
    "-scale_attribute 0 1.5",
    "-translate_attribute 1 0.2",
    "-classify_attribute_below_as 0 -5.0 7",
    "-classify_attribute_above_as 1 2.0 7",
    "-classify_attribute_between_as 1 2.0 5.0 4",
    "-map_intensity intensity.map",
    "-map_user_data user_data.map",
    "-map_point_source point_source.map",
    "-keep_class 2 3 -filtered_transform -set_user_data 5",
};

// The points come by value: the caller's points stay unedited and can serve both transforms of a
// comparison. The reset restarts operations that carry state from point to point, such as the
// random shift of raw x and y.
std::vector<LASpointRecord> transformed(LASpointTransform& transform,
                                        std::vector<LASpointRecord> points) {
  transform.reset();
  for (LASpointRecord& point : points) transform.transform(point);
  return points;
}

// The transform of the options, with its filter where it asks for one, as the input opener does.
std::unique_ptr<LASpointTransform> built_transform(Arguments arguments) {
  auto filter = std::make_unique<LASpointFilter>();
  auto transform = std::make_unique<LASpointTransform>();
  // Both parsers work on the same list, and the order matters: the filter empties the words it
  // knows, and the transform then reads what remains. If the filter refuses, the transform is not
  // parsed at all.
  const bool parsed = filter->parse(arguments) && transform->parse(arguments);
  // A word that neither parser consumed gives null, just as a refused option does, so callers need
  // a single check.
  if (!parsed || !std::ranges::all_of(arguments, &std::string::empty)) return nullptr;
  // The filter is handed over only if the options asked for a filtered transform. Otherwise it is
  // destroyed on return, and filter words in a sample would have no effect on the result.
  if (transform->filtered()) transform->set_filter(std::move(filter));
  return transform;
}

TEST(PrintBack, RebuildsTheSameTransformFromEveryOption) {
  const ScratchDirectory scratch;
  // The names are those used by the -map_ samples. Each map needs a key that occurs in the varied
  // points and is mapped to another value, or its sample would change nothing and fail below.
  write_file("intensity.map", "163 7\n326 70000\n489 1\n");
  write_file("user_data.map", "13 200\n");
  write_file("point_source.map", "1000 3\n2001 4\n");
  const std::vector<LASpointRecord> points = varied_points();
  std::set<std::string> sampled;
  for (const char* sample : kTransformSamples) {
    SCOPED_TRACE(sample);
    for (const std::string& word : words_of(sample)) sampled.insert(word);
    std::unique_ptr<LASpointTransform> transform;
    const std::string messages =
        messages_of([&] { transform = built_transform(words_of(sample)); });
    ASSERT_TRUE(transform) << messages;
    ASSERT_FALSE(transform->empty());

    const std::string text = transform->print_options();
    // Rebuilt from the argument list and not from the text, because a file name that contains
    // blanks is one argument in the list.
    const std::unique_ptr<LASpointTransform> rebuilt =
        built_transform(transform->option_arguments());
    ASSERT_TRUE(rebuilt) << text;
    EXPECT_EQ(rebuilt->print_options(), text);
    EXPECT_EQ(rebuilt->needed_layers(), transform->needed_layers());
    // Both transforms start from the same unedited points, since the helper works on a copy.
    const std::vector<LASpointRecord> edited = transformed(*transform, points);
    EXPECT_TRUE(transformed(*rebuilt, points) == edited) << text;
    // Without this a sample whose operation has no effect on the varied points would pass,
    // whatever its printed options do.
    EXPECT_FALSE(edited == points) << "a sample that changes nothing";
  }
  // There are no fallbacks for transforms, so every word the transform lists needs a sample of its
  // own.
  for (const std::string_view word : LASpointTransform::option_words()) {
    EXPECT_TRUE(sampled.contains(std::string(word))) << word;
  }
}

TEST(PrintBack, GivesAMapFileNameAsOneArgument) {
  const ScratchDirectory scratch;
  write_file("a \"b\" c.txt", "5 9\n");
  LASpointTransform transform;
  // The list is built by hand, so that the blanks and quotes in the name reach the parser as one
  // argument.
  Arguments arguments{"-map_intensity", "a \"b\" c.txt"};
  ASSERT_TRUE(transform.parse(arguments));
  // The list returns the bare name, while the text puts quotes around it and leaves the inner ones
  // as they are. A caller that wants to parse the options again should take the list.
  EXPECT_THAT(transform.option_arguments(), ElementsAre("-map_intensity", "a \"b\" c.txt"));
  EXPECT_EQ(transform.print_options(), "-map_intensity \"a \"b\" c.txt\" ");
}

// Every option with each of its numbers replaced by an extreme one, on points whose coordinates
// overflow or divide by zero. Under the sanitizers any undefined behaviour fails the test.
TEST(ExtremeValues, NeitherCrashNorMisbehave) {
  const ScratchDirectory scratch;
  write_file("intensity.map", "163 7\n");
  write_file("user_data.map", "13 200\n");
  write_file("point_source.map", "1000 3\n");
  // Not a number, both infinities, doubles close to the upper limit, 1e-320 below the smallest
  // normal double, the least signed and the largest unsigned 32-bit integer, and integers that
  // need more than 32 bits.
  const char* const extremes[] = {"nan",         "inf",         "-inf",        "1e308",
                                  "-1e308",      "1e-320",      "-2147483648", "4294967295",
                                  "99999999999", "-99999999999"};
  // Declared before the points because they keep a pointer to it. With the raw coordinates set
  // below, x is about -2147483648 * 1e300 = -2.1e309, beyond the range of a double and so minus
  // infinity; the y scale of 0 makes the way back to raw units a division by zero; and z sits at
  // an offset of 1e308 with a tiny negative scale.
  LASscaleOffset wild;
  wild.x_scale_factor = 1e300;
  wild.y_scale_factor = 0;
  wild.z_scale_factor = -1e-300;
  wild.z_offset = 1e308;
  std::vector<LASpointRecord> points = varied_points();
  // Every second point stays ordinary, so each rule also meets normal values between the wild
  // ones.
  for (size_t i = 0; i < points.size(); i += 2) {
    points[i].scale_offset = &wild;
    points[i].X = INT32_MIN;
    points[i].Z = INT32_MAX;
    // Of the changed points, those at 0, 4, 8 and so on get a time that is not a number, the
    // others one too large for any integer type.
    points[i].gps_time = i % 4 == 0 ? std::nan("") : 1e300;
  }
  std::vector<std::string> samples(std::begin(kFilterSamples), std::end(kFilterSamples));
  samples.insert(samples.end(), std::begin(kTransformSamples), std::end(kTransformSamples));
  for (const std::string& sample : samples) {
    const Arguments words = words_of(sample);
    for (size_t at = 1; at < words.size(); ++at) {
      // Passes over further option words but not negative numbers: in "-50" a digit follows the
      // minus sign, in "-filter_and" a letter. File names and comma lists do not start with an
      // option's minus sign and are replaced as a whole.
      if (words[at][0] == '-' && !std::isdigit(static_cast<unsigned char>(words[at][1]))) continue;
      for (const char* extreme : extremes) {
        Arguments arguments = words;
        arguments[at] = extreme;
        LASpointFilter filter;
        LASpointTransform transform;
        bool parsed = false;
        messages_of([&] { parsed = filter.parse(arguments) && transform.parse(arguments); });
        // Refusing an extreme value is a correct outcome; what is accepted must also run and print
        // back.
        if (!parsed) continue;
        // Each point is copied, so an edit by one combination does not reach the next.
        for (LASpointRecord point : points) {
          // Here the filter stands in front of the transform even for the sample with
          // -filtered_transform, since it is not handed over: rejected points are skipped
          // altogether.
          if (!filter.rejects(point)) transform.transform(point);
        }
        // What it prints back parses again.
        Arguments printed = filter.option_arguments();
        const Arguments operations = transform.option_arguments();
        // Filter arguments go first and operations after them, which lets one list feed both
        // parsers below.
        printed.insert(printed.end(), operations.begin(), operations.end());
        LASpointFilter filter_again;
        LASpointTransform transform_again;
        std::string messages;
        messages = messages_of([&] {
          EXPECT_TRUE(filter_again.parse(printed) && transform_again.parse(printed))
              << sample << " with " << extreme;
        });
        // Printed options may not even cause a warning. The old clipping words do warn when
        // parsed, so they must come back under other names.
        EXPECT_EQ(messages, "");
        // Texts are compared because values would not do: a stored nan is unequal to itself, but
        // its printed form can be compared.
        EXPECT_EQ(filter_again.print_options(), filter.print_options());
        EXPECT_EQ(transform_again.print_options(), transform.print_options());
      }
    }
  }
}

// Every number of every option, spoilt by what follows it, is refused with a message that quotes
// it; blanks after a number change nothing.
TEST(WholeNumbers, EveryNumberOfEveryOptionIsTakenWholeOrRefused) {
  const ScratchDirectory scratch;
  write_file("intensity.map", "163 7\n");
  write_file("user_data.map", "13 200\n");
  write_file("point_source.map", "1000 3\n");
  // Takes the arguments by value, as parsing empties them and the caller needs its words again.
  // The result is empty on success, which drops mere warnings, and holds all messages on refusal;
  // the printed options come back through the second parameter.
  const auto parse = [](Arguments arguments, std::string& printed) {
    LASpointFilter filter;
    LASpointTransform transform;
    bool parsed = false;
    const std::string messages =
        messages_of([&] { parsed = filter.parse(arguments) && transform.parse(arguments); });
    printed = filter.print_options() + transform.print_options();
    return parsed ? std::string() : messages;
  };
  std::vector<std::string> samples(std::begin(kFilterSamples), std::end(kFilterSamples));
  samples.insert(samples.end(), std::begin(kTransformSamples), std::end(kTransformSamples));
  size_t numbers = 0;
  for (const std::string& sample : samples) {
    const Arguments words = words_of(sample);
    std::string expected;
    // The intact sample must parse first. Its printed text is kept in `expected` for the
    // comparison with the blanked variants.
    ASSERT_EQ(parse(words, expected), "") << sample;
    for (size_t at = 1; at < words.size(); ++at) {
      // Option words, file names and other words that are not a single number are left alone here.
      if (!whole_number<double>(words[at])) continue;
      ++numbers;
      // For 2.5 these are "2.5x", "2.5,5" and "2.5 1". The last one stays a single argument, so
      // its second number must not be taken for the next value of the option.
      for (const std::string& spoilt : {words[at] + "x", words[at] + ",5", words[at] + " 1"}) {
        Arguments arguments = words;
        arguments[at] = spoilt;
        std::string printed;
        // A refusal without a message gives an empty string, which then fails the check for an
        // error line.
        const std::string messages = parse(arguments, printed);
        // The old clipping words warn first.
        const std::string last_line =
            messages.substr(messages.rfind('\n', messages.size() - 2) + 1);
        // The search for the start of the last line begins just before the final newline, so it
        // finds the one that ends the line before. If there is just one line, the search returns
        // npos, and npos + 1 wraps to 0 and takes the whole text.
        EXPECT_EQ(last_line.find("ERROR: "), 0U) << sample << " with " << spoilt;
        EXPECT_THAT(last_line, testing::HasSubstr('\'' + spoilt + '\''))
            << sample << " with " << spoilt;
        // The first error must also start the last line, so there is exactly one error line, and
        // whatever comes before it is a warning.
        EXPECT_EQ(messages.find("ERROR: "), messages.size() - last_line.size()) << sample;
      }
      Arguments blanked = words;
      // Trailing blanks and tabs are the one addition that is accepted, and the value read must
      // stay the same, as the printed text shows.
      blanked[at] = words[at] + " \t";
      std::string printed;
      EXPECT_EQ(parse(blanked, printed), "") << sample;
      EXPECT_EQ(printed, expected) << sample;
    }
  }
  // Guards the loop itself: if numbers were no longer recognised, the checks above would be
  // skipped silently and the test would pass.
  EXPECT_GT(numbers, 200U);
}

}  // namespace
}  // namespace quorvel
