// Rules on one value of a point against a bound or two: intensity, scan angle, user data, point
// source and GPS time. "Between" includes both bounds, "below" and "above" exclude the bound.

#include <limits>

#include "options/filter/field_rule.h"
#include "options/filter/filter_table.h"
#include "point/layers.h"

namespace quorvel {
namespace {

using Point = LASpointRecord;

// A field in the form that Keep and Drop take as their first argument: kLayers names the layer the
// value lies in and of() fetches the value from a point. The integer fields widen to int32_t, so
// the signed 32-bit bounds of some rules below meet a value of their own type, and a bound of -1
// or 70000 stays the number it is.
struct Intensity {
  static constexpr uint32_t kLayers = LAYER_INTENSITY;
  static int32_t of(const Point& point) { return point.intensity; }
};
// Scan angles are signed, with 0 in the middle, so their rules take int32_t bounds, and a limit on
// the absolute angle becomes a range around 0 in the option table.
struct ScanAngle {
  static constexpr uint32_t kLayers = LAYER_SCAN_ANGLE;
  static int32_t of(const Point& point) { return point.scan_angle_rank; }
};
struct UserData {
  static constexpr uint32_t kLayers = LAYER_USER_DATA;
  static int32_t of(const Point& point) { return point.user_data; }
};
struct PointSource {
  static constexpr uint32_t kLayers = LAYER_POINT_SOURCE;
  static int32_t of(const Point& point) { return point.point_source_ID; }
};
// The value stays a double, since an int32_t would lose the fractions of a second. Unlike the
// integer fields this one has present(), because a point may carry no GPS time and the number in
// gps_time alone cannot tell that.
struct GpsTime {
  static constexpr uint32_t kLayers = LAYER_GPS_TIME;
  static double of(const Point& point) { return point.gps_time; }
  static bool present(const Point& point) { return point.has_gps_time; }
};

using LASruleKeepIntensity = Keep<Intensity, Between, "keep_intensity", uint16_t>;
using LASruleKeepIntensityAbove = Keep<Intensity, Above, "keep_intensity_above", uint16_t>;
using LASruleKeepIntensityBelow = Keep<Intensity, Below, "keep_intensity_below", uint16_t>;
using LASruleDropIntensityAbove = Drop<Intensity, Above, "drop_intensity_above", int32_t>;
using LASruleDropIntensityBelow = Drop<Intensity, Below, "drop_intensity_below", int32_t>;
using LASruleDropIntensityBetween = Drop<Intensity, Between, "drop_intensity_between", int32_t>;

using LASruleKeepScanAngle = Keep<ScanAngle, SortedBetween, "keep_scan_angle", int32_t>;
using LASruleDropScanAngleAbove = Drop<ScanAngle, Above, "drop_scan_angle_above", int32_t>;
using LASruleDropScanAngleBelow = Drop<ScanAngle, Below, "drop_scan_angle_below", int32_t>;
using LASruleDropScanAngleBetween =
    Drop<ScanAngle, SortedBetween, "drop_scan_angle_between", int32_t>;

using LASruleKeepUserData = Keep<UserData, Equal, "keep_user_data", uint8_t>;
using LASruleKeepUserDataBelow = Keep<UserData, Below, "keep_user_data_below", uint8_t>;
using LASruleKeepUserDataAbove = Keep<UserData, Above, "keep_user_data_above", uint8_t>;
using LASruleKeepUserDataBetween = Keep<UserData, Between, "keep_user_data_between", uint8_t>;
using LASruleDropUserData = Drop<UserData, Equal, "drop_user_data", uint8_t>;
using LASruleDropUserDataBelow = Drop<UserData, Below, "drop_user_data_below", uint8_t>;
using LASruleDropUserDataAbove = Drop<UserData, Above, "drop_user_data_above", uint8_t>;
using LASruleDropUserDataBetween = Drop<UserData, Between, "drop_user_data_between", uint8_t>;

using LASruleKeepPointSource = Keep<PointSource, Equal, "keep_point_source", uint16_t>;
using LASruleKeepPointSourceBetween =
    Keep<PointSource, Between, "keep_point_source_between", uint16_t>;
using LASruleDropPointSource = Drop<PointSource, Equal, "drop_point_source", uint16_t>;
using LASruleDropPointSourceBelow = Drop<PointSource, Below, "drop_point_source_below", uint16_t>;
using LASruleDropPointSourceAbove = Drop<PointSource, Above, "drop_point_source_above", uint16_t>;
using LASruleDropPointSourceBetween =
    Drop<PointSource, Between, "drop_point_source_between", uint16_t>;

using LASruleKeepGpsTime = Keep<GpsTime, Between, "keep_gps_time", double>;
using LASruleDropGpsTimeBelow = Drop<GpsTime, Below, "drop_gps_time_below", double>;
using LASruleDropGpsTimeAbove = Drop<GpsTime, Above, "drop_gps_time_above", double>;
using LASruleDropGpsTimeBetween = Drop<GpsTime, Between, "drop_gps_time_between", double>;

// Sums and negations of any 32-bit bound, without overflow.
int32_t clamped(int64_t value) {
  // The clamp works on 64 bits and the cast comes last, so the cast can't change the value.
  // Negating -2147483648 gives 2147483648, which becomes 2147483647 here; cast without the clamp
  // it would wrap back to -2147483648. The explicit int64_t is needed because std::clamp takes its
  // three arguments as one type.
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Suits drop rules, which add up when they stand side by side: the values 3 and 7 give two rules,
// and a point with either value fails one of them. Keep rules lined up this way would contradict
// each other, as no point has both values; keep_point_sources() joins them instead.
template <class Rule>
FilterOption one_rule_per_value(std::vector<std::string_view> words, const char* needs, auto arg) {
  // The parser runs after this function has returned, so it holds its own copy of arg; a reference
  // would dangle by then.
  return custom(std::move(words), needs,
                [arg](const FilterOption& row, OptionArguments& arguments, FilterParse& parse) {
                  // The whole list is read before the first rule is added, so a bad value among
                  // good ones fails the option without leaving some of its rules in parse.
                  const auto values = take_list(row, arguments, arg);
                  if (!values) return Outcome::kFailed;
                  for (const auto value : *values) parse.add(std::make_unique<Rule>(value));
                  return Outcome::kBuilt;
                });
}

// One rule for each ID, each after the first joined to the rules before it, so that a point of any
// of the sources is kept.
FilterOption keep_point_sources() {
  // Being constexpr, the text can be used in the lambda without a capture, and the first and the
  // further IDs share it.
  constexpr const char* kTooLarge =
      "ERROR: cannot keep_point_source ID %u because it is larger than %u\n";
  return custom(
      {"-keep_point_source"}, "at least 1 argument: ID",
      [](const FilterOption& row, OptionArguments& arguments, FilterParse& parse) {
        if (!row.has(arguments, 1)) return Outcome::kFailed;
        // The first ID is required, so it is read without looking at the word first. The limit is
        // the highest uint16_t, the rule's bound type: without it 65536 would narrow to 0 and
        // select another source.
        const auto first = row.read(arguments, natural("ID").at_most(65535, kTooLarge));
        if (!first) return Outcome::kFailed;
        parse.add(std::make_unique<LASruleKeepPointSource>(*first));
        // The list ends at the first word that doesn't begin with a digit, such as the next
        // option, which stays unread for the parser. A word that does begin with one is taken as
        // an ID, so 12x is reported and not passed over. The test also runs after the last
        // argument, so peek() must give text with a readable first character there too.
        while (arguments.peek()[0] >= '0' && arguments.peek()[0] <= '9') {
          // The message is given the option's word and then the bad argument. The %.0s takes up
          // the first and prints nothing of it, so the option appears under the fixed name and the
          // %s gets the argument.
          const auto further = row.read(
              arguments, integer("ID")
                             .message("ERROR: '%.0s-keep_point_source' takes one or more IDs but "
                                      "'%s' is no valid ID\n")
                             .at_most(65535, kTooLarge));
          if (!further) return Outcome::kFailed;
          // The last rule is this option's own, since the first ID was added above, so no rule of
          // an earlier option is taken. IDs 1 2 3 leave a single rule: 1 is added, replaced by (1
          // or 2), then by ((1 or 2) or 3).
          std::unique_ptr<LASfilterRule> before = parse.take_last();
          parse.add(
              either_keeps(std::move(before), std::make_unique<LASruleKeepPointSource>(*further)));
        }
        return Outcome::kBuilt;
      });
}

}  // namespace

// Each row ties one or more option words to the rule they build, and the arguments reach the
// rule's constructor in the order listed, so min stands before max. Some keep words build a drop
// rule for the opposite side: -keep_gps_time_above 100 drops times below 100, so a time of exactly
// 100 is kept.
std::vector<FilterOption> value_options() {
  // The highest uint16_t, for the rows whose rules store such a bound. The intensity drop rules
  // store an int32_t and need no such limit.
  constexpr uint32_t kHighest = 65535;
  // clang-format off
  return {
      option<LASruleKeepIntensity>({"-keep_intensity"},
          natural("min").at_most(kHighest, "ERROR: cannot keep intensity because min of %u is larger than %u\n"),
          natural("max").at_most(kHighest, "ERROR: cannot keep intensity because max of %u is larger than %u\n")),
      option<LASruleKeepIntensityAbove>({"-keep_intensity_above"},
          natural("max").at_most(kHighest, "ERROR: cannot keep intensity above max of %u because it is larger than %u\n")),
      option<LASruleKeepIntensityBelow>({"-keep_intensity_below"},
          natural("min").at_most(kHighest, "ERROR: cannot keep intensity below min of %u because it is larger than %u\n")),
      option<LASruleDropIntensityAbove>({"-drop_intensity_above"}, integer("max")),
      option<LASruleDropIntensityBelow>({"-drop_intensity_below"}, integer("min")),
      option<LASruleDropIntensityBetween>({"-drop_intensity_between"}, integer("min"), integer("max")),

      option<LASruleKeepScanAngle>({"-keep_scan_angle", "-keep_scan_angle_between"}, integer("min"), integer("max")),
      option_with({"-drop_abs_scan_angle_above"}, [](int32_t max) {
            // Keeping -max to max drops larger absolute angles: a max of 20 keeps -20 and 20 and
            // drops -21 and 21. The negation is done in 64 bits, as the lowest int32_t has no
            // positive counterpart.
            return std::make_unique<LASruleKeepScanAngle>(clamped(-int64_t{max}), max);
          }, integer("max")),
      option_with({"-drop_abs_scan_angle_below"}, [](int32_t min) {
            // Both ends are included, so the range stops one short of min on either side: a min of
            // 5 drops -4 to 4 and keeps -5 and 5. Both subtractions need 64 bits, since they would
            // overflow for the lowest int32_t.
            return std::make_unique<LASruleDropScanAngleBetween>(clamped(1 - int64_t{min}),
                                                                 clamped(int64_t{min} - 1));
          }, integer("min")),
      option<LASruleDropScanAngleAbove>({"-drop_scan_angle_above"}, integer("max")),
      option<LASruleDropScanAngleBelow>({"-drop_scan_angle_below"}, integer("min")),
      option<LASruleDropScanAngleBetween>({"-drop_scan_angle_between"}, integer("min"), integer("max")),

      option<LASruleKeepUserData>({"-keep_user_data"}, integer("value")),
      option<LASruleKeepUserDataBelow>({"-keep_user_data_below"}, integer("value")),
      option<LASruleKeepUserDataAbove>({"-keep_user_data_above"}, integer("value")),
      option<LASruleKeepUserDataBetween>({"-keep_user_data_between"}, integer("min"), integer("max")),
      one_rule_per_value<LASruleDropUserData>({"-drop_user_data"}, "at least 1 argument: value",
                                              any_integer("value")),
      option<LASruleDropUserDataBelow>({"-drop_user_data_below"}, integer("min")),
      option<LASruleDropUserDataAbove>({"-drop_user_data_above"}, integer("max")),
      option<LASruleDropUserDataBetween>({"-drop_user_data_between"}, integer("min"), integer("max")),

      keep_point_sources(),
      option<LASruleKeepPointSourceBetween>({"-keep_point_source_between"},
          natural("min_ID").at_most(kHighest, "ERROR: cannot keep point source because min_ID of %u is larger than %u\n"),
          natural("max_ID").at_most(kHighest, "ERROR: cannot keep point source because max_ID of %u is larger than %u\n")),
      one_rule_per_value<LASruleDropPointSource>({"-drop_point_source"}, "at least 1 argument: ID",
          natural("ID")
              .message("ERROR: '%.0s-drop_point_source' needs at least 1 argument: ID but '%s' is no valid ID\n")
              .at_most(kHighest, "ERROR: cannot drop_point_source ID %u because it is larger than %u\n")),
      option<LASruleDropPointSourceBelow>({"-drop_point_source_below"},
          natural("min_ID")
              .message("ERROR: '%s' needs 1 argument: min_ID max_ID but '%s' is no valid min_ID\n")
              .at_most(kHighest, "ERROR: cannot drop point source below min_ID of %u because it is larger than %u\n")),
      option<LASruleDropPointSourceAbove>({"-drop_point_source_above"},
          natural("max_ID").at_most(kHighest, "ERROR: cannot drop point source above max_ID of %u because it is larger than %u\n")),
      option<LASruleDropPointSourceBetween>({"-drop_point_source_between"},
          natural("min_ID").at_most(kHighest, "ERROR: cannot drop point source because min_ID of %u is larger than %u\n"),
          integer("max_ID").at_most(kHighest, "ERROR: cannot drop point source because max_ID of %u is larger than %u\n")),

      option<LASruleKeepGpsTime>({"-keep_gps_time", "-keep_gpstime", "-keep_gps_time_between",
                                  "-keep_gpstime_between"}, real("start"), real("end")),
      option<LASruleDropGpsTimeBelow>({"-keep_gps_time_above", "-keep_gpstime_above"}, real("time")),
      option<LASruleDropGpsTimeAbove>({"-keep_gps_time_below", "-keep_gpstime_below"}, real("time")),
      option<LASruleDropGpsTimeBelow>({"-drop_gps_time_below", "-drop_gpstime_below"}, real("min_gps_time")),
      option<LASruleDropGpsTimeAbove>({"-drop_gps_time_above", "-drop_gpstime_above"}, real("max_gps_time")),
      option<LASruleDropGpsTimeBetween>({"-drop_gps_time_between", "-drop_gpstime_between"},
                                        real("min"), real("max")),
  };
  // clang-format on
}

}  // namespace quorvel
