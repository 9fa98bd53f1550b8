// Operations on the classification, the flags, the scanner channel and the return fields. Each
// touches only the fields its name says: legacy or extended.

#include "options/transform/transform_table.h"

namespace quorvel {
namespace {

using Point = LASpointRecord;
using Flags = ExtendedFields;

// Sets or clears one bit of `extended_classification_flags`.
template <uint8_t kBit>
void set_extended_flag(Point& p, bool on) {
  const unsigned flags = p.extended_classification_flags;
  // The other flags keep their state: with flags 5, setting bit 2 gives 7 and clearing bit 4 gives
  // 1. The mask with 15 holds the result to four bits.
  p.extended_classification_flags = (on ? flags | kBit : flags & ~unsigned{kBit}) & 15U;
}

// clang-format off
using LASopSetClassification = Op<"set_classification", 0, classify, uint8_t>;
using LASopChangeClassificationFromTo = Op<"change_classification_from_to", LAYER_CLASSIFICATION,
  ([](Point& p, uint8_t from, uint8_t to) {
    // The legacy class has five bits, 0 to 31, so a smaller `from` is looked up there and one from
    // 32 on in the extended field. From 2 tests `classification`, from 40 tests
    // `extended_classification`.
    if (from < 32 ? p.classification == from : p.extended_classification == from) classify(p, to); }),
  uint8_t, uint8_t>;
using LASopClassifyZBelowAs = Op<"classify_z_below_as", LAYER_Z, ([](Point& p, double z, uint8_t c) {
  // The bound is left out here and in the above operation, so below 10 and above 10 together skip
  // a point at exactly 10; between 10 and 10 picks just that point.
  if (p.world(kZ) < z) classify(p, c); }), double, uint8_t>;
using LASopClassifyZAboveAs = Op<"classify_z_above_as", LAYER_Z, ([](Point& p, double z, uint8_t c) {
  if (p.world(kZ) > z) classify(p, c); }), double, uint8_t>;
using LASopClassifyZBetweenAs = Op<"classify_z_between_as", LAYER_Z, ([](Point& p, double min, double max, uint8_t c) {
  const double z = p.world(kZ);
  if (min <= z && z <= max) classify(p, c); }), double, double, uint8_t>;
using LASopClassifyIntensityBelowAs = Op<"classify_intensity_below_as", LAYER_INTENSITY, ([](Point& p, uint16_t value, uint8_t c) {
  // Below 0 can match no point, nor can above 65535, since both sides are 16-bit unsigned values.
  if (p.intensity < value) classify(p, c); }), uint16_t, uint8_t>;
using LASopClassifyIntensityAboveAs = Op<"classify_intensity_above_as", LAYER_INTENSITY, ([](Point& p, uint16_t value, uint8_t c) {
  if (p.intensity > value) classify(p, c); }), uint16_t, uint8_t>;
using LASopClassifyIntensityBetweenAs = Op<"classify_intensity_between_as", LAYER_INTENSITY,
  ([](Point& p, uint16_t min, uint16_t max, uint8_t c) {
    if (min <= p.intensity && p.intensity <= max) classify(p, c); }), uint16_t, uint16_t, uint8_t>;
using LASopMoveAncientToExtendedClassification = Op<"move_ancient_to_extended_classification",
  LAYER_CLASSIFICATION | LAYER_FLAGS, ([](Point& p) {
    // A point without any of the three flags is left as it is, its class staying in the legacy
    // field.
    if (p.synthetic_flag == 0 && p.keypoint_flag == 0 && p.withheld_flag == 0) return;
    // The flags go above the five bits of the class: class 2 with a flag value of 1 becomes 2 + 32
    // = 34. This must precede the next line, which zeroes the class read here.
    p.extended_classification = static_cast<uint8_t>(p.classification | p.legacy_classification_flags() << 5);
    p.classification = p.synthetic_flag = p.keypoint_flag = p.withheld_flag = 0;
    // The overlap bit alone survives; the other extended flags are dropped, as the legacy flags
    // now count as part of the class number.
    p.extended_classification_flags &= Flags::kOverlap; })>;
using LASopSetWithheldFlag = Op<"set_withheld_flag", 0, ([](Point& p, uint8_t on) {
  // The legacy field takes the lowest bit while the extended one tests for non-zero, so the two
  // agree for 0 and 1, the values that flag() lets through. The synthetic and keypoint operations
  // rely on the same limit.
  p.withheld_flag = on & 1U;
  set_extended_flag<Flags::kWithheld>(p, on != 0); }), uint8_t>;
using LASopSetSyntheticFlag = Op<"set_synthetic_flag", 0, ([](Point& p, uint8_t on) {
  p.synthetic_flag = on & 1U;
  set_extended_flag<Flags::kSynthetic>(p, on != 0); }), uint8_t>;
using LASopSetKeypointFlag = Op<"set_keypoint_flag", 0, ([](Point& p, uint8_t on) {
  p.keypoint_flag = on & 1U;
  set_extended_flag<Flags::kKeypoint>(p, on != 0); }), uint8_t>;
using LASopSetOverlapFlag = Op<"set_overlap_flag", 0, ([](Point& p, uint8_t on) {
  // Overlap is set in the extended flags alone; no legacy field is written.
  set_extended_flag<Flags::kOverlap>(p, on != 0); }), uint8_t>;
using LASopSetScannerChannel = Op<"set_scanner_channel", 0, ([](Point& p, uint8_t channel) {
  // The option's limit of 3 already fits these two bits. The copy from user data below has no such
  // check, so there the mask does the work: user data 6 gives channel 2.
  p.extended_scanner_channel = channel & 3U; }), uint8_t>;
using LASopCopyUserDataIntoScannerChannel = Op<"copy_user_data_into_scanner_channel", LAYER_USER_DATA,
  ([](Point& p) { p.extended_scanner_channel = p.user_data & 3U; })>;
using LASopSetReturnNumber = Op<"set_return_number", 0, ([](Point& p, uint8_t number) {
  p.return_number = number & 7U; }), uint8_t>;
using LASopSetExtendedReturnNumber = Op<"set_extended_return_number", 0, ([](Point& p, uint8_t number) {
  p.extended_return_number = number & 15U; }), uint8_t>;
using LASopChangeReturnNumberFromTo = Op<"change_return_number_from_to", 0, ([](Point& p, uint8_t from, uint8_t to) {
  // `from` is compared as given, but `to` is cut to three bits. The mask matters because the
  // option accepts values up to 255: a `to` of 9 is stored as 1.
  if (p.return_number == from) p.return_number = to & 7U; }), uint8_t, uint8_t>;
using LASopSetNumberOfReturns = Op<"set_number_of_returns", 0, ([](Point& p, uint8_t count) {
  p.number_of_returns = count & 7U; }), uint8_t>;
using LASopSetExtendedNumberOfReturns = Op<"set_extended_number_of_returns", 0, ([](Point& p, uint8_t count) {
  p.extended_number_of_returns = count & 15U; }), uint8_t>;
using LASopChangeNumberOfReturnsFromTo = Op<"change_number_of_returns_from_to", 0, ([](Point& p, uint8_t from, uint8_t to) {
  if (p.number_of_returns == from) p.number_of_returns = to & 7U; }), uint8_t, uint8_t>;
using LASopRepairZeroReturns = Op<"repair_zero_returns", 0, ([](Point& p) {
  // The two fields are repaired independently: return 0 of 0 becomes 1 of 1, and 0 of 3 becomes 1
  // of 3. The extended return fields are not touched.
  if (p.number_of_returns == 0) p.number_of_returns = 1;
  if (p.return_number == 0) p.return_number = 1; })>;
// clang-format on

Arg<uint32_t> classification(const char* too_large) {
  // `too_large` is a format that gets the value and then the limit. at_most() keeps it as a
  // std::string, so the pointer need not outlive the call.
  return natural("classification").at_most(255, too_large);
}

// Both values of a change option, each checked as soon as it is read.
template <class Op>
TransformOption change(std::vector<std::string_view> words, uint32_t limit, const char* field) {
  // The shared start of both messages; for "return_number" and a first value of 300 the whole
  // reads "ERROR: cannot change return_number because from_value 300 is larger than 255".
  const std::string start = std::string("ERROR: cannot change ") + field + " because ";
  return option<Op>(
      std::move(words),
      natural("from_value").at_most(limit, start + "from_value %u is larger than %u\n"),
      natural("to_value").at_most(limit, start + "to_value %u is larger than %u\n"));
}

template <class Op>
TransformOption flag(std::string_view word, const char* flag_name) {
  // The limit of 1 is what the flag operations count on. no_valid() makes the message for a bad
  // number end in "is no valid flag" instead of naming the argument, "value".
  return option<Op>({word}, natural("value").no_valid("flag").at_most(
                                1, std::string("ERROR: cannot set ") + flag_name +
                                       " flag because value %u is larger than 1\n"))
      .missing_message("ERROR: '%s' need 1 argument: value\n");
}

template <class Op>
TransformOption bounded(std::string_view word, const char* name, uint32_t limit) {
  // `limit` must agree with the mask in the operation, 7 for three bits and 15 for four; with 15
  // for a three-bit field, 9 would pass and be stored as 1. The limit is written into the text, so
  // its one %u is for the value.
  return option<Op>({word}, natural(name).at_most(limit, std::string("ERROR: cannot set ") + name +
                                                             " because %u is larger than " +
                                                             std::to_string(limit) + "\n"));
}

}  // namespace

// The first row also takes longer words that begin with one of its two. Since row_of() tries whole
// words through the entire table before beginnings, that row can stand first without hiding
// another row's exact word.
std::vector<TransformOption> classification_operations() {
  constexpr const char* kClassifyZ =
      "ERROR: cannot classify z_value because classification of %u is larger than 255\n";
  constexpr const char* kClassifyIntensity =
      "ERROR: cannot classify intensity because classification of %u is larger than 255\n";
  // The limit fits the uint16_t parameters, where 65536 would wrap to 0. Its rows check ranges
  // last, so for "70000 abc" the message is about "abc", and the range of 70000 is not reached.
  const auto intensity = [](const char* name) {
    return natural(name).at_most(65535, std::string("ERROR: cannot classify intensity because ") +
                                            name + " of %u is larger than %u\n");
  };
  // clang-format off
  return {
      option<LASopSetClassification>({"-set_classification", "-set_extended_classification"},
          classification("ERROR: cannot set classification because classification of %u is larger than 255\n"))
          .beginning(),
      change<LASopChangeClassificationFromTo>({"-change_classification_from_to",
                                               "-change_extended_classification_from_to"}, 255, "classification"),
      option<LASopClassifyZBelowAs>({"-classify_z_below_as"}, real("z_value"), classification(kClassifyZ)),
      option<LASopClassifyZAboveAs>({"-classify_z_above_as"}, real("z_value"), classification(kClassifyZ)),
      option<LASopClassifyZBetweenAs>({"-classify_z_between_as"}, real("z_min"), real("z_max"), classification(kClassifyZ)),
      option<LASopClassifyIntensityBelowAs>({"-classify_intensity_below_as"}, intensity("value"), classification(kClassifyIntensity)).checking_last(),
      option<LASopClassifyIntensityAboveAs>({"-classify_intensity_above_as"}, intensity("value"), classification(kClassifyIntensity)).checking_last(),
      option<LASopClassifyIntensityBetweenAs>({"-classify_intensity_between_as"}, intensity("min_value"),
                                              intensity("max_value"), classification(kClassifyIntensity)).checking_last(),
      option<LASopMoveAncientToExtendedClassification>({"-move_ancient_to_extended_classification"}),
      flag<LASopSetWithheldFlag>("-set_withheld_flag", "withheld"),
      flag<LASopSetSyntheticFlag>("-set_synthetic_flag", "synthetic"),
      flag<LASopSetKeypointFlag>("-set_keypoint_flag", "keypoint"),
      flag<LASopSetOverlapFlag>("-set_overlap_flag", "overlap"),
      flag<LASopSetOverlapFlag>("-set_extended_overlap_flag", "overlap"),
      option<LASopSetScannerChannel>({"-set_scanner_channel", "-set_extended_scanner_channel"},
          natural("value").at_most(3, "ERROR: cannot set scanner channel because value %u is larger than 3\n"))
          .missing_message("ERROR: '%s' need 1 argument: value\n"),
      option<LASopCopyUserDataIntoScannerChannel>({"-copy_user_data_into_scanner_channel"}),
      bounded<LASopSetReturnNumber>("-set_return_number", "return_number", 7),
      bounded<LASopSetExtendedReturnNumber>("-set_extended_return_number", "extended_return_number", 15),
      change<LASopChangeReturnNumberFromTo>({"-change_return_number_from_to"}, 255, "return_number"),
      bounded<LASopSetNumberOfReturns>("-set_number_of_returns", "number_of_returns", 7),
      bounded<LASopSetExtendedNumberOfReturns>("-set_extended_number_of_returns", "extended_number_of_returns", 15),
      change<LASopChangeNumberOfReturnsFromTo>({"-change_number_of_returns_from_to"}, 255, "number_of_returns"),
      option<LASopRepairZeroReturns>({"-repair_zero_returns"}),
  };
  // clang-format on
}

}  // namespace quorvel
