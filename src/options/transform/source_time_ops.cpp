// Operations on the user data, the point source ID, the GPS time and the waveform direction.

#include <cmath>
#include <cstdlib>

#include "options/transform/transform_table.h"
#include "stream/byte_order.h"

namespace quorvel {
namespace {

using Point = LASpointRecord;

constexpr int64_t kSecondsPerWeek = 604800;
constexpr int64_t kAdjustedOffset = 1000000000;  // Adjusted standard GPS time begins here.
// One divided by 604800; the next constant is 1000000000 divided by 604800. Together they turn
// adjusted time into weeks with one multiplication and one addition.
constexpr double kWeeksPerSecond = 1.6534391534391535e-6;
constexpr double kWeeksBeforeAdjusted = 1653.4391534391534;

// The older field wins unless it is 0, and then the extended one is used: 0 and 41 give 41, while
// 2 and 41 give 2.
uint8_t class_of(const Point& p) {
  return p.classification != 0 ? static_cast<uint8_t>(p.classification) : p.extended_classification;
}

// 0 below 0, 65535 above, the value cut toward zero between.
uint16_t saturated(double value) { return truncate_clamped<uint16_t>(value); }

// clang-format off
using LASopSetUserData = Op<"set_user_data", 0, ([](Point& p, uint8_t value) { p.user_data = value; }), uint8_t>;
using LASopScaleUserData = Op<"scale_user_data", LAYER_USER_DATA, ([](Point& p, float scale) {
  // Cuts toward zero and stops at the ends of the range: 101 scaled by 1.5 gives 151, and 200
  // scaled by 1.5 gives 255 instead of wrapping.
  p.user_data = truncate_clamped<uint8_t>(static_cast<float>(p.user_data) * scale); }), float>;
using LASopChangeUserDataFromTo = Op<"change_user_data_from_to", LAYER_USER_DATA, ([](Point& p, uint8_t from, uint8_t to) {
  if (p.user_data == from) p.user_data = to; }), uint8_t, uint8_t>;
using LASopCopyClassificationIntoUserData = Op<"copy_classification_into_user_data", LAYER_CLASSIFICATION,
  ([](Point& p) { p.user_data = class_of(p); })>;
using LASopSetPointSource = Op<"set_point_source", 0, ([](Point& p, uint16_t id) { p.point_source_ID = id; }), uint16_t>;
using LASopChangePointSourceFromTo = Op<"change_point_source_from_to", LAYER_POINT_SOURCE,
  ([](Point& p, uint16_t from, uint16_t to) { if (p.point_source_ID == from) p.point_source_ID = to; }),
  uint16_t, uint16_t>;
using LASopCopyUserDataIntoPointSource = Op<"copy_user_data_into_point_source", LAYER_USER_DATA,
  ([](Point& p) { p.point_source_ID = p.user_data; })>;
using LASopCopyClassificationIntoPointSource = Op<"copy_classification_into_point_source", LAYER_CLASSIFICATION,
  ([](Point& p) { p.point_source_ID = class_of(p); })>;
using LASopCopyScannerChannelIntoPointSource = Op<"copy_scanner_channel_into_point_source", 0,
  ([](Point& p) { p.point_source_ID = p.extended_scanner_channel; })>;
using LASopMergeScannerChannelIntoPointSource = Op<"merge_scanner_channel_into_point_source", LAYER_POINT_SOURCE,
  ([](Point& p) {
    // The channel takes the two low bits: ID 500 with channel 3 becomes 2003. The cast drops the
    // two highest bits of the old ID, so only IDs up to 16383 come back unchanged from the split
    // below.
    p.point_source_ID = static_cast<uint16_t>(p.point_source_ID << 2 | p.extended_scanner_channel); })>;
using LASopSplitScannerChannelFromPointSource = Op<"split_scanner_channel_from_point_source", LAYER_POINT_SOURCE,
  ([](Point& p) {
    // The channel has to be taken before the shift discards its bits. 2003 gives channel 3 and ID
    // 500.
    p.extended_scanner_channel = p.point_source_ID & 3U;
    p.point_source_ID = static_cast<uint16_t>(p.point_source_ID >> 2); })>;
// Divides in 64 bits, so that no bin size overflows.
using LASopBinZIntoPointSource = Op<"bin_Z_into_point_source", LAYER_Z, ([](Point& p, int32_t bin_size) {
  // NOLINTNEXTLINE(bugprone-integer-division): the bin is the quotient truncated toward zero
  p.point_source_ID = saturated(static_cast<double>(int64_t{p.Z} / bin_size)); }), int32_t>;
using LASopBinAbsScanAngleIntoPointSource = Op<"bin_abs_scan_angle_into_point_source", LAYER_SCAN_ANGLE,
  ([](Point& p, float bin_size) {
    // Extended points store the angle in steps of 0.006 degrees, the others in whole degrees. Both
    // become degrees here, so one bin size suits both: an extended angle of -2500 is 15 degrees
    // and falls into bin 7 when the bin size is 2.
    const float angle = p.extended_point_type
        ? static_cast<float>(std::abs(p.extended_scan_angle)) * 0.006F
        : static_cast<float>(std::abs(p.scan_angle_rank));
    p.point_source_ID = saturated(angle / bin_size); }), float>;
using LASopBinGpsTimeIntoPointSource = Op<"bin_gps_time_into_point_source", LAYER_GPS_TIME,
  ([](Point& p, double bin_size) { p.point_source_ID = round_wrapped<uint16_t>(p.gps_time / bin_size); }),
  double>;
using LASopSetGpsTime = Op<"set_gps_time", 0, ([](Point& p, double time) { p.gps_time = time; }), double>;
using LASopTranslateGpsTime = Op<"translate_gps_time", LAYER_GPS_TIME, ([](Point& p, double offset) {
  p.gps_time += offset; }), double>;
// Adjusted standard time to the time of its week; the subtraction wraps in 32 bits.
using LASopAdjustedToWeek = Op<"adjusted_to_week", LAYER_GPS_TIME, ([](Point& p) {
  // Adding the offset back gives seconds since the start of GPS time, and the whole part of the
  // division is the week. An adjusted time of 113556962.005715 is about 1841.2 weeks, so the week
  // is 1841.
  const auto week = static_cast<uint32_t>(
      truncate_clamped<int32_t>(p.gps_time * kWeeksPerSecond + kWeeksBeforeAdjusted));
  // Week 1841 starts at 1841 * 604800 - 1000000000 = 113436800, which leaves 120162.005715 seconds
  // into the week. For early weeks the unsigned difference wraps and the cast makes it negative
  // again: week 0 gives -1000000000.
  const auto start = static_cast<int32_t>(week * uint32_t{kSecondsPerWeek} - uint32_t{kAdjustedOffset});
  p.gps_time -= start; })>;
using LASopWeekToAdjusted = Op<"week_to_adjusted", LAYER_GPS_TIME, ([](Point& p, uint32_t week) {
  // The constants are int64_t, so the product is formed in 64 bits and no uint32_t week overflows
  // it. Week 1841 adds 113436800, which undoes adjusted_to_week for a time from that week.
  p.gps_time += static_cast<double>(week * kSecondsPerWeek - kAdjustedOffset); }), uint32_t>;
// Negates the three floats of the direction vector, at bytes 17, 21 and 25 of the wave packet.
using LASopFlipWaveformDirection = Op<"flip_waveform_direction", LAYER_WAVEPACKET, ([](Point& p) {
  // The floats lie at odd byte offsets, so they are read and written through load() and store()
  // and not through a float pointer, which would need alignment.
  for (const size_t at : {size_t{17}, size_t{21}, size_t{25}}) store(&p.wave_packet[at], -load<float>(&p.wave_packet[at])); })>;
// clang-format on

// A bin size greater than 0.
template <class T>
Arg<T> bin_size(Arg<T> arg, const char* message) {
  // The operations divide by the size without testing it, so zero and negative sizes have to be
  // stopped here; a NaN fails the comparison too. The lambda keeps only the pointer to the
  // message, which must therefore outlive the row, as a string literal does.
  return std::move(arg).checked([message](T size, const std::string& word, const std::string&) {
    if (size > 0) return true;
    // The cast lets float and double sizes share this call, and the message must take the size
    // first and the word second.
    report(message, static_cast<double>(size), word.c_str());
    return false;
  });
}

}  // namespace

// The upper limits match the operations' parameter types, 255 for uint8_t and 65535 for uint16_t,
// so an accepted value is not changed by narrowing. LASpointTransform::set_point_source() looks up
// the name "set_point_source", so renaming that operation would stop the stamp from replacing it.
std::vector<TransformOption> source_and_time_operations() {
  // clang-format off
  return {
      option<LASopSetUserData>({"-set_user_data"},
          natural("value").at_most(255, "ERROR: cannot set user data because value %u is larger than %d\n"))
          .missing_message("ERROR: '%s' need 1 argument: value\n"),
      option<LASopScaleUserData>({"-scale_user_data"}, single("scale").no_valid("number")),
      option<LASopChangeUserDataFromTo>({"-change_user_data_from_to"},
          natural("from_value").at_most(255, "ERROR: cannot change user_data because from_value %u is larger than %u\n"),
          natural("to_value").at_most(255, "ERROR: cannot change user_data because to_value %u is larger than %u\n")),
      option<LASopCopyClassificationIntoUserData>({"-copy_classification_into_user_data"}),
      option<LASopSetPointSource>({"-set_point_source"},
          natural("psid").no_valid("value")
              .message("ERROR: '%s' needs 1 argument: value but '%s' is no valid value\n")
              .at_most(65535, "ERROR: cannot set point source ID because value %u is larger than %d\n"))
          .missing_message("ERROR: '%s' need 1 argument: psid\n").beginning(),
      option<LASopChangePointSourceFromTo>({"-change_point_source_from_to"},
          natural("from_value").at_most(65535, "ERROR: cannot change point_source because from_value %u is larger than %u\n"),
          natural("to_value").at_most(65535, "ERROR: cannot change point_source because to_value %u is larger than %u\n")),
      option<LASopCopyUserDataIntoPointSource>({"-copy_user_data_into_point_source"}),
      option<LASopCopyClassificationIntoPointSource>({"-copy_classification_into_point_source"}),
      option<LASopCopyScannerChannelIntoPointSource>({"-copy_scanner_channel_into_point_source"}),
      option<LASopMergeScannerChannelIntoPointSource>({"-merge_scanner_channel_into_point_source"}),
      option<LASopSplitScannerChannelFromPointSource>({"-split_scanner_channel_from_point_source"}),
      option<LASopBinZIntoPointSource>({"-bin_Z_into_point_source"},
          natural("bin_size").kept_as<int32_t>().checked([](uint32_t size, const std::string& word, const std::string&) {
            // The operation divides raw Z by this size, so zero must not get through. With a size
            // of 200, a raw Z of 1050 falls into bin 5, and -1050 gives -5, which is stored as 0.
            if (size != 0) return true;
            report("ERROR: %u is no valid bin_size for '%s'\n", size, word.c_str());
            return false;
          })),
      option<LASopBinAbsScanAngleIntoPointSource>({"-bin_abs_scan_angle_into_point_source"},
          bin_size(single("bin_size"), "ERROR: %f is no valid bin_size for '%s'\n")),
      option<LASopBinGpsTimeIntoPointSource>({"-bin_gps_time_into_point_source"},
          bin_size(real("bin_size"), "ERROR: %g is no valid bin_size for '%s'\n")),
      option<LASopSetGpsTime>({"-set_gps_time"}, real("gps_time")),
      option<LASopTranslateGpsTime>({"-translate_gps_time"}, real("offset")),
      option<LASopAdjustedToWeek>({"-adjusted_to_week"}),
      option<LASopWeekToAdjusted>({"-week_to_adjusted"}, natural("week")),
      option<LASopFlipWaveformDirection>({"-flip_waveform_direction"}),
  };
  // clang-format on
}

}  // namespace quorvel
