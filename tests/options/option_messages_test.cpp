/*
 * Pins down how LASpointFilter and LASpointTransform read command-line options: the exact messages
 * they print, which arguments they take, and the options they print back. Most checks are table
 * driven: an option string is parsed into a fresh object, and its captured messages or print-back
 * are compared with the expected text. A parser blanks the words it takes and leaves the others in
 * place, so filter and transform can read the same list one after the other. Message texts are
 * compared in full, apart from the two help texts, so rewording a message in a parser means
 * changing its row here too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "options/option_testing.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

// One row of the message tables, shared by the filter and the transform test. The two loops treat
// a row differently: the filter loop accepts rows that are meant to parse, while the transform
// loop expects a failure from every row.
struct Failure {
  // A whole command line in one string, so a row can hold several options. Some rows need that:
  // '-keep_last -filter_or' fails only because a single filter comes before the '-filter_or'.
  const char* options;
  // The complete expected output, final newline included. It can span several lines, as for
  // '-clip_z_below', where a warning with rename hints comes before the error. In the filter table
  // an empty text means that the options must parse without a word.
  const char* messages;
};

// Covers missing arguments, texts that are no number, values out of range, and options that clash
// or lack the filters they combine. The wording differs from option to option, even between
// similar ones, so copy a new row's text from what the parser prints rather than from a
// neighbouring row.
TEST(FilterMessages, NameTheOptionAndWhatIsWrong) {
  // Limits are tested just past the edge where possible: return_number 16 against 15, return_mask
  // 65536 against 65535. A -1 given to an unsigned option wraps to 4294967295 and is then refused
  // as too large. '-thin_with_grid 1e300' reports inf because the value exceeds what a float can
  // hold. '-keep_point_source 1 x2' has an empty text: after a good ID, 'x2' raises no error,
  // whereas 99999 in the same place is read as an ID and refused.
  const Failure cases[] = {
      {"-keep_xy 1 2 3", "ERROR: '-keep_xy' needs 4 arguments: min_x min_y max_x max_y\n"},
      {"-keep_xy 1 2 abc 4",
       "ERROR: '-keep_xy' needs 4 arguments: min_x min_y max_x max_y but 'abc' is no valid "
       "max_x\n"},
      {"-keep_tile 1 2", "ERROR: '-keep_tile' needs 3 arguments: llx lly size\n"},
      {"-drop_X 1", "ERROR: '-drop_X' needs 2 arguments: min_X max_X\n"},
      {"-drop_scan_direction", "ERROR: '-drop_scan_direction' needs 1 argument: scan_direction\n"},
      {"-filter_and", "ERROR: '-filter_and' needs to be preceeded by at least two filters\n"},
      {"-keep_last -filter_or",
       "ERROR: '-filter_or' needs to be preceeded by at least two filters\n"},
      {"-keep_class", "ERROR: '-keep_class' needs at least 1 argument: classification\n"},
      {"-keep_class x",
       "ERROR: '-keep_classification' needs at least 1 argument: classification but 'x' is no "
       "valid classification\n"},
      {"-keep_class 1 32", "ERROR: cannot keep classification 32 because it is larger than 31\n"},
      {"-drop_class 40", "ERROR: cannot drop classification 40 because it is larger than 31\n"},
      {"-keep_return 16", "ERROR: cannot keep return_number 16 because it is larger than 15\n"},
      {"-keep_return_mask 65536",
       "ERROR: '-keep_return_mask' needs a return_mask between 0 and 65535 but return_mask is "
       "65536\n"},
      {"-keep_classification_mask z",
       "ERROR: '-keep_classification_mask' needs at least 1 argument: mask but 'z' is no valid "
       "mask\n"},
      {"-keep_extended_class",
       "ERROR: '-keep_extended_class' needs at least a argument: classification\n"},
      {"-drop_extended_class 256",
       "ERROR: cannot drop extended classification 256 because it is larger than 255\n"},
      {"-keep_extended_class 40 -keep_last -drop_extended_class 41",
       "ERROR: cannot use '-drop_extended_class' and '-keep_extended_class' simultaneously\n"},
      {"-drop_extended_classification_mask 1 2 3",
       "ERROR: '-drop_extended_classification_mask' needs 8 arguments: mask7 mask6 mask5 mask4 "
       "mask3 mask2 mask1 mask0\n"},
      {"-keep_scanner_channel 4",
       "ERROR: '-keep_scanner_channel' needs 1 argument: number between 0 and 3 so '4' is not "
       "valid\n"},
      {"-drop_number_of_returns",
       "ERROR: '-drop_number_of_returns' needs 1 argument: number of returns\n"},
      {"-keep_intensity 1 70000",
       "ERROR: cannot keep intensity because max of 70000 is larger than 65535\n"},
      {"-keep_intensity_above -1",
       "ERROR: cannot keep intensity above max of 4294967295 because it is larger than 65535\n"},
      {"-drop_point_source_between 1 -1",
       "ERROR: cannot drop point source because max_ID of 4294967295 is larger than 65535\n"},
      {"-keep_point_source 1 x2", ""},
      {"-keep_point_source 1 99999",
       "ERROR: cannot keep_point_source ID 99999 because it is larger than 65535\n"},
      {"-drop_point_source_below q",
       "ERROR: '-drop_point_source_below' needs 1 argument: min_ID max_ID but 'q' is no valid "
       "min_ID\n"},
      {"-keep_gps_time 1 e",
       "ERROR: '-keep_gps_time' needs 2 arguments: start end but 'e' is no valid end\n"},
      {"-keep_RGB_alpha 1", "ERROR: '-keep_RGB_alpha' needs 2 arguments: min max\n"},
      {"-keep_NDVI_x 0.1 y",
       "ERROR: '-keep_NDVI_x' needs 2 arguments: min max but 'y' is no valid max\n"},
      {"-keep_attribute_above 0 v",
       "ERROR: '-keep_attribute_above' needs 2 arguments: min max but 'v' is no valid value\n"},
      {"-keep_every_nth 0", "ERROR: 0 is no valid nth for '-keep_every_nth'\n"},
      {"-drop_every_nth n",
       "ERROR: '-drop_every_nth' needs 1 argument nth but 'n' is no valid nth\n"},
      {"-keep_random_fraction f",
       "ERROR: '-keep_random_fraction' needs at least 1 argument: fraction [seed] but 'f' is no "
       "valid fraction\n"},
      {"-thin_with_grid", "ERROR: '-thin_with_grid' needs 1 argument: grid_spacing\n"},
      {"-thin_with_grid 0", "ERROR: 0 is no valid grid_spacing for '-thin_with_grid'\n"},
      {"-thin_with_grid 1e300", "ERROR: inf is no valid grid_spacing for '-thin_with_grid'\n"},
      {"-thin_with_time nan", "ERROR: nan is no valid time_spacing for '-thin_with_time'\n"},
      {"-thin_points_with_time x",
       "ERROR: 0 is no valid time_spacing for '-thin_points_with_time'\n"},
      {"-clip_box 1 2 3",
       "ERROR: '-clip_box' is no longer recognized. check documentation with '-h'.\n"
       "  rename '-clip' to '-keep_xy'.\n  rename '-clip_box' to '-keep_xyz'.\n"
       "  rename '-clip_tile' to '-keep_tile'.\n  rename '-clip_z_below' to '-drop_z_below'.\n"
       "  rename '-clip_z_above' to '-drop_z_above'.\n  rename '-clip_z_between' to '-drop_z'.\n"
       "  etc ...\n"},
      {"-clip_z_below",
       "WARNING: '-clip_z_below' will not be supported in the future. check documentation with "
       "'-h'.\n  rename '-clip_z_below' to '-drop_z_below'.\n"
       "  rename '-clip_z_above' to '-drop_z_above'.\n  rename '-clip_z_between' to '-drop_z'.\n"
       "  rename '-clip' to '-keep_xy'.\n  rename '-clip_tile' to '-keep_tile'.\n"
       "ERROR: '-clip_z_below' needs 1 argument: max_z\n"},
  };
  for (const Failure& c : cases) {
    // A new filter for each row, because some results depend on what was parsed before:
    // '-filter_and' must find fewer than two filters to fail, and '-keep_extended_class' excludes
    // '-drop_extended_class'. Criteria carried over from an earlier row could change either
    // outcome.
    LASpointFilter filter;
    const Parsed parsed = parse_filter(filter, c.options);
    // Ties the result to the text: a row with a message must fail and a row without one must
    // succeed. An option that only warns and still parses therefore cannot be a row here. The
    // option string is streamed so that a failing row can be found in the output.
    EXPECT_EQ(parsed.ok, c.messages[0] == '\0') << c.options;
    EXPECT_EQ(parsed.messages, c.messages) << c.options;
  }
}

// A number is the argument whole, finite and within the type that the option keeps it in; anything
// else is refused with the option's message for a text without a number. A value that a range
// check refuses keeps the message of that check.
TEST(OptionNumbers, AreTakenWholeOrRefused) {
  // Rows mix accepted and refused input. '-keep_return 20x' shows the order of checks: 20 is
  // already over 15, so the range message wins, while '7x' for an intensity is in range and is
  // refused as a text. The type sets the limit: '1e400' is too big for a double, '1e39' for the
  // float size of '-keep_tile', and 2147483648 is one past the largest signed 32-bit integer.
  // Integer options also refuse '1e2' and '10.0', while '-drop_z_below 1e2' is accepted and prints
  // as 100.000000.
  const struct {
    // May name a filter or a transform option, since the loop offers the same words to both
    // parsers.
    const char* options;
    const char* outcome;  // The print-back of what was built, else the messages.
  } cases[] = {
      {"-keep_class 2 ", "-keep_class 2 "},
      {"-keep_class 2x",
       "ERROR: '-keep_classification' needs at least 1 argument: classification but '2x' is no "
       "valid classification\n"},
      {"-keep_class 1 3.0",
       "ERROR: '-keep_classification' needs at least 1 argument: classification but '3.0' is no "
       "valid classification\n"},
      {"-keep_return 20x", "ERROR: cannot keep return_number 20 because it is larger than 15\n"},
      {"-keep_return -1",
       "ERROR: cannot keep return_number 4294967295 because it is larger than 15\n"},
      {"-drop_z_below 5m",
       "ERROR: '-drop_z_below' needs 1 argument: min_z but '5m' is no valid min_z\n"},
      {"-drop_z_below 1e400",
       "ERROR: '-drop_z_below' needs 1 argument: min_z but '1e400' is no valid min_z\n"},
      {"-drop_z_below -inf",
       "ERROR: '-drop_z_below' needs 1 argument: min_z but '-inf' is no valid min_z\n"},
      {"-drop_z_below 1e2", "-drop_z_below 100.000000 "},
      {"-keep_x nan 5",
       "ERROR: '-keep_x' needs 2 arguments: min_x max_x but 'nan' is no valid min_x\n"},
      {"-keep_xy 0 nan 5 5",
       "ERROR: '-keep_xy' needs 4 arguments: min_x min_y max_x max_y but 'nan' is no valid "
       "min_y\n"},
      {"-keep_xyz 0 0 0 5 nan 5",
       "ERROR: '-keep_xyz' needs 6 arguments: min_x min_y min_z max_x max_y max_z but 'nan' is no "
       "valid max_y\n"},
      {"-keep_tile 0 0 1e39",
       "ERROR: '-keep_tile' needs 3 arguments: llx lly size but '1e39' is no valid size\n"},
      {"-keep_attribute_above 0 nan",
       "ERROR: '-keep_attribute_above' needs 2 arguments: min max but 'nan' is no valid value\n"},
      {"-drop_X 1e2 500",
       "ERROR: '-drop_X' needs 2 arguments: min_X max_X but '1e2' is no valid min_X\n"},
      {"-drop_X abc 500",
       "ERROR: '-drop_X' needs 2 arguments: min_X max_X but 'abc' is no valid min_X\n"},
      {"-drop_X 2147483648 1",
       "ERROR: '-drop_X' needs 2 arguments: min_X max_X but '2147483648' is no valid min_X\n"},
      {"-drop_X -2147483648 2147483647", "-drop_X -2147483648 2147483647 "},
      {"-keep_intensity 10.0 20",
       "ERROR: '-keep_intensity' needs 2 arguments: min max but '10.0' is no valid min\n"},
      {"-keep_intensity 10 20", "-keep_intensity 10 20 "},
      {"-keep_number_of_returns -1",
       "ERROR: '-keep_number_of_returns' needs 1 argument: number_of_returns but '-1' is no "
       "valid number_of_returns\n"},
      {"-keep_number_of_returns 4294967295",
       "ERROR: '-keep_number_of_returns' needs 1 argument: number_of_returns but '4294967295' is "
       "no valid number_of_returns\n"},
      {"-keep_number_of_returns 2147483647", "-keep_number_of_returns 2147483647 "},
      {"-drop_attribute_between 2147483648 1 2",
       "ERROR: '-drop_attribute_between' needs 3 arguments: index below above but '2147483648' "
       "is no valid index\n"},
      {"-drop_extended_classification_mask 0 0 0 0 0 0 0 1x",
       "ERROR: '-drop_extended_classification_mask' needs 8 arguments: mask7 mask6 mask5 mask4 "
       "mask3 mask2 mask1 mask0 but '1x' is no valid mask0\n"},
      {"-drop_extended_classification_mask -1 0 0 0 0 0 0 0",
       "ERROR: '-drop_extended_classification_mask' needs 8 arguments: mask7 mask6 mask5 mask4 "
       "mask3 mask2 mask1 mask0 but '-1' is no valid mask7\n"},
      {"-keep_every_nth -1",
       "ERROR: '-keep_every_nth' needs 1 argument: nth but '-1' is no valid nth\n"},
      {"-keep_random_fraction 0.5 7x",
       "ERROR: '-keep_random_fraction' takes seed as second argument but '7x' is no valid seed\n"},
      {"-thin_with_grid 1x",
       "ERROR: '-thin_with_grid' needs 1 argument: grid_spacing but '1x' is no valid "
       "grid_spacing\n"},
      {"-thin_with_time inf", "ERROR: inf is no valid time_spacing for '-thin_with_time'\n"},
      {"-drop_scanner_channel 1.5e0x",
       "ERROR: '-drop_scanner_channel' needs 1 argument: number but '1.5e0x' is no valid "
       "number\n"},
      {"-drop_RGB_red 1 2x",
       "ERROR: '-drop_RGB_red' needs 2 arguments: min max but '2x' is no valid max\n"},
      {"-keep_RGB_alpha 1x 2",
       "ERROR: '-keep_RGB_alpha' needs 2 arguments: min max but '1x' is no valid min\n"},
      {"-translate_z 1,5",
       "ERROR: '-translate_z' needs 1 argument: offset but '1,5' is no valid number\n"},
      {"-scale_x 2.5m",
       "ERROR: '-scale_x' needs 1 argument: scale_x but '2.5m' is no valid number\n"},
      {"-set_classification 2x",
       "ERROR: '-set_classification' needs 1 argument: classification but '2x' is no valid "
       "classification\n"},
      {"-classify_intensity_above_as 70000x 3",
       "ERROR: cannot classify intensity because value of 70000 is larger than 65535\n"},
      {"-classify_intensity_above_as 7x 3",
       "ERROR: '-classify_intensity_above_as' needs 2 arguments: value classification but '7x' is "
       "no valid value\n"},
      {"-classify_intensity_above_as 7 3x",
       "ERROR: '-classify_intensity_above_as' needs 2 arguments: value classification but '3x' is "
       "no valid classification\n"},
      {"-bin_Z_into_point_source 4294967295",
       "ERROR: '-bin_Z_into_point_source' needs 1 argument: bin_size but '4294967295' is no valid "
       "bin_size\n"},
      {"-transform_helmert 1,2,3x",
       "ERROR: '-transform_helmert' needs 3 or 7 comma separated parameters as argument\n"},
      {"-transform_helmert 1,2,3,",
       "ERROR: '-transform_helmert' needs 3 or 7 comma separated parameters as argument\n"},
      {"-transform_helmert 1,2,nan",
       "ERROR: '-transform_helmert' needs 3 or 7 comma separated parameters as argument\n"},
      {"-transform_helmert 1,2,3", "-translate_xyz 1.000000 2.000000 3.000000 "},
      {"-transform_affine 1,2,3,4", "-transform_affine 1.000000,2.000000,3.000000,4.000000 "},
      {"-transform_affine 1,2,3,1e400",
       "ERROR: '-transform_affine' needs 4 comma separated parameters as argument\n"},
  };
  // The names bind to the struct's fields by position, so swapping the two fields would silently
  // swap input and expectation.
  for (const auto& [options, outcome] : cases) {
    LASpointFilter filter;
    LASpointTransform transform;
    // A named, modifiable list is needed because both parsers work on it in turn: the filter
    // blanks its own words, and the transform then sees what remains.
    Arguments arguments = words_of(options);
    // The && stops at the filter's failure, so one bad filter option gives one message and the
    // transform never runs. The results are dropped on purpose: a refusal shows in the captured
    // text, which the next check examines.
    const std::string messages =
        messages_of([&] { (void)(filter.parse(arguments) && transform.parse(arguments)); });
    // Any message replaces the print-back, so a row expecting options also proves that nothing was
    // printed. Otherwise the filter's options come first, then the transform's, each ending in a
    // space. The print-back shows what was built, not what was typed: '-transform_helmert 1,2,3'
    // has only three parameters and comes back as '-translate_xyz 1.000000 2.000000 3.000000 '.
    EXPECT_EQ(messages.empty() ? filter.print_options() + transform.print_options() : messages,
              outcome)
        << options;
  }
}

// Unknown options are no error for the filter, since another parser may own them. They must stay
// in the list unchanged, together with their arguments.
TEST(FilterParse, LeavesWhatIsNotItsOwn) {
  LASpointFilter filter;
  // '-keep_RGB_alpha' and '-keep_NDVI_odd' have valid arguments here and are passed over. With a
  // missing or bad argument the same kind of name fails, as the rows '-keep_RGB_alpha 1' and
  // '-keep_NDVI_x 0.1 y' show. '-clip_to_bb' is passed over too, although '-clip_box' is refused.
  const Parsed parsed = parse_filter(
      filter, "-i a.las -keep_RGB_alpha 1 2 -keep_NDVI_odd 0.1 0.2 -clip_to_bb -keep_q -keep_last");
  ASSERT_TRUE(parsed.ok);
  // Eleven words go in and eleven come out: the '-keep_last' that was taken becomes an empty
  // string instead of being removed, so the other words keep their positions.
  EXPECT_THAT(parsed.rest, ElementsAre("-i", "a.las", "-keep_RGB_alpha", "1", "2", "-keep_NDVI_odd",
                                       "0.1", "0.2", "-clip_to_bb", "-keep_q", ""));
  EXPECT_EQ(filter.print_options(), "-keep_last ");
}

// Help ends the parse early but counts as success, so the caller gets true and the words after it
// are untouched. Empty words, left by a parser that ran earlier, are stepped over.
TEST(FilterParse, StopsAtHelpAndSkipsWhatOthersTook) {
  LASpointFilter filter;
  Arguments arguments{"-keep_last", "", "-h", "-keep_first"};
  std::string messages = messages_of([&] { EXPECT_TRUE(filter.parse(arguments)); });
  EXPECT_THAT(messages, testing::StartsWith("Filter points based on their coordinates.\n"));
  // Counts the lines of the help text, so adding or removing a line there means changing this
  // number.
  EXPECT_EQ(std::ranges::count(messages, '\n'), 104);
  // '-keep_last' was taken before the help. '-h' itself stays in the list, where a later parser
  // can still find it, and '-keep_first' was never read.
  EXPECT_THAT(arguments, ElementsAre("", "", "-h", "-keep_first"));
  LASpointFilter extended;
  Arguments help{"-keep_extended_class", "3", "-help"};
  messages_of([&] { EXPECT_TRUE(extended.parse(help)); });
  // An extended class given before the help leaves no criterion in the filter. The transform
  // differs: there, a '-scale_x' ahead of '-h' is kept.
  EXPECT_TRUE(extended.empty());
  // A blanked argument still counts as one, and fails or reads as 0.
  LASpointFilter blanked;
  Arguments taken{"-keep_x", "", "5", "-drop_X", "", "3"};
  messages = messages_of([&] { EXPECT_FALSE(blanked.parse(taken)); });
  EXPECT_EQ(messages, "ERROR: '-keep_x' needs 2 arguments: min_x max_x but '' is no valid min_x\n");
}

// Every row must fail. Where two arguments are bad, the row fixes which one is reported, and that
// depends on the option: '-set_RGB 70000 x 1' complains about 70000 before looking at 'x', but
// '-classify_intensity_between_as 70000 1 c' complains about 'c' first.
TEST(TransformMessages, NameTheOptionAndWhatIsWrong) {
  // Limits follow the option, not just the quantity: 8 is too large for '-set_return_number',
  // whereas '-set_extended_number_of_returns' refuses only above 15. The '-map_user_data
  // absent.txt' row needs the working directory to hold no file of that name, since the message is
  // about failing to open it.
  const Failure cases[] = {
      {"-translate_x", "ERROR: '-translate_x' needs 1 argument: offset\n"},
      {"-translate_x abc",
       "ERROR: '-translate_x' needs 1 argument: offset but 'abc' is no valid number\n"},
      {"-scale_y q", "ERROR: '-scale_y' needs 1 argument: scale_y but 'q' is no valid number\n"},
      {"-rotate_xz 1 2 w",
       "ERROR: '-rotate_xz' needs 3 arguments: angle rot_center_x rot_center_z but 'w' is no valid "
       "rot_center_z\n"},
      {"-transform_helmert 1,2,3,4",
       "ERROR: '-transform_helmert' needs 3 or 7 comma separated parameters as argument\n"},
      {"-transform_helmert 1,2,3,4,5,6,7,8",
       "ERROR: '-transform_helmert' needs 3 or 7 comma separated parameters as argument\n"},
      {"-transform_affine 1,2,3",
       "ERROR: '-transform_affine' needs 4 comma separated parameters as argument\n"},
      {"-clamp_z 1 a",
       "ERROR: '-clamp_z' needs 2 arguments: below above but 'a' is no valid above value\n"},
      {"-translate_raw_xy_at_random 1",
       "ERROR: '-translate_raw_xy_at_random' needs 2 arguments: max_raw_offset_x "
       "max_raw_offset_y\n"},
      {"-set_intensity 65536",
       "ERROR: cannot set intensity because value of 65536 is larger than 65535\n"},
      {"-clamp_intensity 0 70000",
       "ERROR: cannot clamp intensity because above value of 70000 is larger than 65535\n"},
      {"-bin_gps_time_into_intensity 0",
       "ERROR: 0 is no valid bin_size for '-bin_gps_time_into_intensity'\n"},
      {"-set_RGB 70000 x 1",
       "ERROR: cannot set RGB because R is 70000, which is larger than 65535\n"},
      {"-set_RGB_of_class 256 1 2 3",
       "ERROR: cannot set RGB because classification is 256, which is larger than 255\n"},
      {"-set_classification -1",
       "ERROR: cannot set classification because classification of 4294967295 is larger than "
       "255\n"},
      {"-set_classification_now",
       "ERROR: '-set_classification_now' needs 1 argument: classification\n"},
      {"-change_classification_from_to 256 x",
       "ERROR: cannot change classification because from_value 256 is larger than 255\n"},
      {"-classify_intensity_above_as 70000 3",
       "ERROR: cannot classify intensity because value of 70000 is larger than 65535\n"},
      {"-classify_intensity_between_as 70000 1 c",
       "ERROR: '-classify_intensity_between_as' needs 3 arguments: min_value max_value "
       "classification but 'c' is no valid classification\n"},
      {"-classify_intensity_below_as 1 256",
       "ERROR: cannot classify intensity because classification of 256 is larger than 255\n"},
      {"-set_withheld_flag", "ERROR: '-set_withheld_flag' need 1 argument: value\n"},
      {"-set_synthetic_flag 2",
       "ERROR: cannot set synthetic flag because value 2 is larger than 1\n"},
      {"-set_keypoint_flag f",
       "ERROR: '-set_keypoint_flag' needs 1 argument: value but 'f' is no valid flag\n"},
      {"-set_scanner_channel 4",
       "ERROR: cannot set scanner channel because value 4 is larger than 3\n"},
      {"-set_return_number 8", "ERROR: cannot set return_number because 8 is larger than 7\n"},
      {"-set_extended_number_of_returns 16",
       "ERROR: cannot set extended_number_of_returns because 16 is larger than 15\n"},
      {"-set_user_data 256", "ERROR: cannot set user data because value 256 is larger than 255\n"},
      {"-set_point_source_ID", "ERROR: '-set_point_source_ID' need 1 argument: psid\n"},
      {"-set_point_source 65536",
       "ERROR: cannot set point source ID because value 65536 is larger than 65535\n"},
      {"-set_point_source p",
       "ERROR: '-set_point_source' needs 1 argument: value but 'p' is no valid value\n"},
      {"-bin_Z_into_point_source 0",
       "ERROR: 0 is no valid bin_size for '-bin_Z_into_point_source'\n"},
      {"-bin_abs_scan_angle_into_point_source -1",
       "ERROR: -1.000000 is no valid bin_size for '-bin_abs_scan_angle_into_point_source'\n"},
      {"-week_to_adjusted w",
       "ERROR: '-week_to_adjusted' needs 1 argument: week but 'w' is no valid week\n"},
      {"-copy_attribute_into_z",
       "ERROR: '-copy_attribute_into_z' needs 1 argument: index of attribute\n"},
      {"-scale_attribute 0 s",
       "ERROR: '-scale_attribute' needs 2 arguments: index scale but 's' is no valid scale\n"},
      {"-classify_attribute_between_as 1 2 3 300",
       "ERROR: cannot classify attribute between because classification of 300 is larger than "
       "255\n"},
      {"-map_user_data", "ERROR: '-map_user_data' needs 1 argument: map_file_name.txt\n"},
      {"-map_user_data absent.txt",
       "ERROR: cannot '-map_user_data' needs text file with map but 'absent.txt' cannot be "
       "opened\n"},
  };
  for (const Failure& c : cases) {
    LASpointTransform transform;
    const Parsed parsed = parse_transform(transform, c.options);
    // Checked apart from the text, because a parser could print the right message and still return
    // true, and the caller would then carry on with a bad option.
    EXPECT_FALSE(parsed.ok) << c.options;
    EXPECT_EQ(parsed.messages, c.messages) << c.options;
  }
}

TEST(TransformParse, LeavesWhatIsNotItsOwnAndStopsAtHelp) {
  LASpointTransform transform;
  Parsed parsed = parse_transform(transform, "-translate_q 1 -scale_x 2.5 -keep_last");
  ASSERT_TRUE(parsed.ok);
  // '-translate_q' is not known and stays with its argument; '-scale_x' and its 2.5 are both
  // blanked. '-keep_last' is a filter option and is left for the filter to take.
  EXPECT_THAT(parsed.rest, ElementsAre("-translate_q", "1", "", "", "-keep_last"));
  EXPECT_EQ(transform.print_options(), "-scale_x 2.500000 ");

  LASpointTransform helped;
  parsed = parse_transform(helped, "-scale_x 2 -h -translate_x 5");
  EXPECT_TRUE(parsed.ok);
  EXPECT_THAT(parsed.messages, testing::StartsWith("Transform coordinates.\n"));
  EXPECT_THAT(parsed.rest, ElementsAre("", "", "-h", "-translate_x", "5"));
  // What came before the help is kept and what follows is ignored: the scale of 2 is there, the
  // translation by 5 is not.
  EXPECT_EQ(helped.print_options(), "-scale_x 2.000000 ");
}

}  // namespace
}  // namespace quorvel
