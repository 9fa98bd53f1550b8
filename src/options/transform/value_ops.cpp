// Operations on intensity, the legacy scan angle and the colour channels. A 16-bit result of
// floating-point arithmetic is cut toward zero and saturates; so does the scan angle, rounded.

#include "options/transform/transform_table.h"

namespace quorvel {
namespace {

using Point = LASpointRecord;

// The float result in a 16-bit field: 0 below 0 and for not-a-number, 65535 above.
uint16_t saturated(float value) { return truncate_clamped<uint16_t>(value); }
// The limits are those of the field, -128 and 127: a rank of 100 scaled by 1.5 gives 150 and is
// stored as 127.
int8_t angle_of(float value) { return round_clamped<int8_t>(value); }

// Indices into the `rgb` array of a point. The enumeration is unscoped so that a channel serves
// both as a template argument and, without a cast, as an index; the order has to match the layout
// of the array.
enum Channel : size_t { kRed, kGreen, kBlue, kNir };

// The channel is a template argument rather than a parameter, so each instance is a function of
// the point alone and can stand as the `kEffect` of an `Op` that has no `Params`.
template <Channel kFrom>
void copy_into_intensity(Point& p) {
  p.intensity = p.rgb[kFrom];
}
template <Channel kFrom>
void copy_into_nir(Point& p) {
  p.rgb[kNir] = p.rgb[kFrom];
}
// Exchanges the two channels in place, so neither value is lost and applying the same switch twice
// restores the point.
template <Channel kOne, Channel kOther>
void switch_channels(Point& p) {
  std::swap(p.rgb[kOne], p.rgb[kOther]);
}
// Shared by the plain and the per-class operations. The near-infrared entry of `rgb` keeps its
// value.
void set_rgb(Point& p, uint16_t r, uint16_t g, uint16_t b) {
  p.rgb[kRed] = r;
  p.rgb[kGreen] = g;
  p.rgb[kBlue] = b;
}

// clang-format off
using LASopSetIntensity = Op<"set_intensity", 0, ([](Point& p, uint16_t value) { p.intensity = value; }), uint16_t>;
using LASopScaleIntensity = Op<"scale_intensity", LAYER_INTENSITY, ([](Point& p, float scale) {
  // With scale 2, 40000 becomes 80000 and is stored as 65535; with scale 0.5, 3 becomes 1.5 and is
  // stored as 1.
  p.intensity = saturated(static_cast<float>(p.intensity) * scale); }), float>;
using LASopTranslateIntensity = Op<"translate_intensity", LAYER_INTENSITY, ([](Point& p, float offset) {
  // A negative offset stops at the bottom instead of wrapping: 100 with offset -150 gives -50,
  // stored as 0.
  p.intensity = saturated(static_cast<float>(p.intensity) + offset); }), float>;
using LASopTranslateThenScaleIntensity = Op<"translate_then_scale_intensity", LAYER_INTENSITY,
  ([](Point& p, float offset, float scale) {
    // The sum is not cut to 16 bits before the scale applies. For 65000 with offset 1000 and scale
    // 0.5 the result is 33000, while translating and scaling as two operations would saturate at
    // 65535 first and give 32767.
    p.intensity = saturated((static_cast<float>(p.intensity) + offset) * scale); }), float, float>;
using LASopClampIntensity = Op<"clamp_intensity", LAYER_INTENSITY, ([](Point& p, uint16_t below, uint16_t above) {
  // The upper bound is tested first and at most one branch runs, so bounds given in reverse order
  // are not exchanged: with below 200 and above 100, an intensity of 150 becomes 100 and one of 50
  // becomes 200.
  if (p.intensity > above) p.intensity = above;
  else if (p.intensity < below) p.intensity = below; }), uint16_t, uint16_t>;
using LASopClampIntensityBelow = Op<"clamp_intensity_below", LAYER_INTENSITY, ([](Point& p, uint16_t below) {
  p.intensity = std::max(p.intensity, below); }), uint16_t>;
using LASopClampIntensityAbove = Op<"clamp_intensity_above", LAYER_INTENSITY, ([](Point& p, uint16_t above) {
  p.intensity = std::min(p.intensity, above); }), uint16_t>;
using LASopBinGpsTimeIntoIntensity = Op<"bin_gps_time_into_intensity", LAYER_GPS_TIME, ([](Point& p, double bin_size) {
  // Stores the number of the nearest bin, not the time: 1234 with a bin size of 10 gives 123.4 and
  // so 123. The option's check keeps a zero or negative size from reaching this division.
  p.intensity = round_wrapped<uint16_t>(p.gps_time / bin_size); }), double>;
using LASopCopyRGBIntoIntensity = Op<"copy_RGB_into_intensity", LAYER_RGB, ([](Point& p) {
  // The weights add up to 0.9999, so even three channels of 65535 give about 65528.4. The cast
  // below therefore fits 16 bits without a clamp.
  const double grey = 0.587 * p.rgb[kGreen] + 0.114 * p.rgb[kBlue] + 0.2989 * p.rgb[kRed];
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): grey is never negative
  p.intensity = static_cast<uint16_t>(grey + 0.5); })>;
using LASopCopyRIntoIntensity = Op<"copy_R_into_intensity", LAYER_RGB, copy_into_intensity<kRed>>;
using LASopCopyGIntoIntensity = Op<"copy_G_into_intensity", LAYER_RGB, copy_into_intensity<kGreen>>;
using LASopCopyBIntoIntensity = Op<"copy_B_into_intensity", LAYER_RGB, copy_into_intensity<kBlue>>;
using LASopCopyNIRIntoIntensity = Op<"copy_NIR_into_intensity", LAYER_NIR, copy_into_intensity<kNir>>;
using LASopCopyIntensityIntoNIR = Op<"copy_intensity_into_NIR", LAYER_INTENSITY, ([](Point& p) {
  p.rgb[kNir] = p.intensity; })>;
using LASopCopyRIntoNIR = Op<"copy_R_into_NIR", LAYER_RGB, copy_into_nir<kRed>>;
using LASopCopyGIntoNIR = Op<"copy_G_into_NIR", LAYER_RGB, copy_into_nir<kGreen>>;
using LASopCopyBIntoNIR = Op<"copy_B_into_NIR", LAYER_RGB, copy_into_nir<kBlue>>;
using LASopScaleScanAngle = Op<"scale_scan_angle", LAYER_SCAN_ANGLE, ([](Point& p, float scale) {
  p.scan_angle_rank = angle_of(static_cast<float>(p.scan_angle_rank) * scale); }), float>;
using LASopTranslateScanAngle = Op<"translate_scan_angle", LAYER_SCAN_ANGLE, ([](Point& p, float offset) {
  p.scan_angle_rank = angle_of(static_cast<float>(p.scan_angle_rank) + offset); }), float>;
using LASopTranslateThenScaleScanAngle = Op<"translate_then_scale_scan_angle", LAYER_SCAN_ANGLE,
  ([](Point& p, float offset, float scale) {
    // The offset applies before the scale, and rounding happens once at the end: -20 with offset 5
    // and scale 2 gives -30.
    p.scan_angle_rank = angle_of((static_cast<float>(p.scan_angle_rank) + offset) * scale); }), float, float>;
using LASopSetRGB = Op<"set_RGB", 0, set_rgb, uint16_t, uint16_t, uint16_t>;
using LASopSetRGBOfClass = Op<"set_RGB_of_class", LAYER_CLASSIFICATION,
  ([](Point& p, uint8_t c, uint16_t r, uint16_t g, uint16_t b) {
    // Compares the legacy class; the factory in `value_operations` picks this type for classes
    // below 32.
    if (p.classification == c) set_rgb(p, r, g, b); }), uint8_t, uint16_t, uint16_t, uint16_t>;
using LASopSetRGBOfClassExtended = Op<"set_RGB_of_class", LAYER_CLASSIFICATION,
  ([](Point& p, uint8_t c, uint16_t r, uint16_t g, uint16_t b) {
    // Classes from 32 up need the extended field, because `classify` stores 0 in the legacy one
    // for them: a point of class 40 would not be found there.
    if (p.extended_classification == c) set_rgb(p, r, g, b); }), uint8_t, uint16_t, uint16_t, uint16_t>;
using LASopScaleRGB = Op<"scale_RGB", LAYER_RGB, ([](Point& p, float r, float g, float b) {
  // Each channel saturates by itself, so the ratio between them can change: (40000, 20000, 10000)
  // scaled by 2 gives (65535, 40000, 20000).
  p.rgb[kRed] = saturated(static_cast<float>(p.rgb[kRed]) * r);
  p.rgb[kGreen] = saturated(static_cast<float>(p.rgb[kGreen]) * g);
  p.rgb[kBlue] = saturated(static_cast<float>(p.rgb[kBlue]) * b); }), float, float, float>;
using LASopScaleRGBDown = Op<"scale_RGB_down", LAYER_RGB, ([](Point& p) {
  // Keeps the high byte of each channel: 65280 becomes 255, and anything below 256 becomes 0.
  for (const Channel c : {kRed, kGreen, kBlue}) p.rgb[c] = static_cast<uint16_t>(p.rgb[c] >> 8); })>;
using LASopScaleRGBUp = Op<"scale_RGB_up", LAYER_RGB, ([](Point& p) {
  // The cast keeps the low 16 bits, so this suits channels up to 255: 255 becomes 65280, but 256
  // becomes 65536 and is stored as 0.
  for (const Channel c : {kRed, kGreen, kBlue}) p.rgb[c] = static_cast<uint16_t>(p.rgb[c] << 8); })>;
using LASopSwitchRG = Op<"switch_R_G", LAYER_RGB, switch_channels<kRed, kGreen>>;
using LASopSwitchRB = Op<"switch_R_B", LAYER_RGB, switch_channels<kRed, kBlue>>;
using LASopSwitchGB = Op<"switch_G_B", LAYER_RGB, switch_channels<kGreen, kBlue>>;
// clang-format on

constexpr uint32_t kHighest = 65535;

// The number is read with 32 bits and limited here, before `Op` casts it to `uint16_t`; without
// the limit 70000 would turn into 4464 unnoticed.
Arg<uint32_t> colour(const char* name) {
  return natural(name).at_most(kHighest, std::string("ERROR: cannot set RGB because ") + name +
                                             " is %u, which is larger than %u\n");
}

}  // namespace

// Ties each option word to its operation. The arguments of a row must stand in the order of the
// operation's `Params`, since they are passed on by position and cast there.
std::vector<TransformOption> value_operations() {
  // Chooses the type by the class: 31 takes the legacy comparison, 32 the extended one. Both carry
  // the same name, so they print back alike. The return type is spelled out because the two
  // branches make different types.
  const auto set_rgb_of_class = [](uint32_t c, uint32_t r, uint32_t g,
                                   uint32_t b) -> std::unique_ptr<LAStransformOp> {
    if (c < 32) return std::make_unique<LASopSetRGBOfClass>(c, r, g, b);
    return std::make_unique<LASopSetRGBOfClassExtended>(c, r, g, b);
  };
  // clang-format off
  return {
      option<LASopSetIntensity>({"-set_intensity"},
          natural("value").at_most(kHighest, "ERROR: cannot set intensity because value of %u is larger than %u\n")),
      option<LASopScaleIntensity>({"-scale_intensity"}, single("scale").no_valid("number")),
      option<LASopTranslateIntensity>({"-translate_intensity"}, single("offset")),
      option<LASopTranslateThenScaleIntensity>({"-translate_then_scale_intensity"}, single("offset"), single("scale")),
      option<LASopClampIntensity>({"-clamp_intensity"},
          natural("below").no_valid("below value").at_most(kHighest, "ERROR: cannot clamp intensity because below value of %u is larger than %u\n"),
          natural("above").no_valid("above value").at_most(kHighest, "ERROR: cannot clamp intensity because above value of %u is larger than %u\n")),
      option<LASopClampIntensityBelow>({"-clamp_intensity_below"},
          natural("below").no_valid("below value").at_most(kHighest, "ERROR: cannot clamp intensity because below value of %u is larger than %u\n")),
      option<LASopClampIntensityAbove>({"-clamp_intensity_above"},
          natural("above").no_valid("above value").at_most(kHighest, "ERROR: cannot clamp intensity because above value of %u is larger than %u\n")),
      option<LASopBinGpsTimeIntoIntensity>({"-bin_gps_time_into_intensity"},
          real("bin_size").checked([](double size, const std::string& word, const std::string&) {
            // Written as a test for greater than zero, so that not-a-number is refused along with
            // zero and negative sizes.
            if (size > 0) return true;
            report("ERROR: %g is no valid bin_size for '%s'\n", size, word.c_str());
            return false;
          })),
      option<LASopCopyRGBIntoIntensity>({"-copy_RGB_into_intensity"}),
      option<LASopCopyRIntoIntensity>({"-copy_R_into_intensity"}),
      option<LASopCopyGIntoIntensity>({"-copy_G_into_intensity"}),
      option<LASopCopyBIntoIntensity>({"-copy_B_into_intensity"}),
      option<LASopCopyNIRIntoIntensity>({"-copy_NIR_into_intensity"}),
      option<LASopCopyIntensityIntoNIR>({"-copy_intensity_into_NIR"}),
      option<LASopCopyRIntoNIR>({"-copy_R_into_NIR"}),
      option<LASopCopyGIntoNIR>({"-copy_G_into_NIR"}),
      option<LASopCopyBIntoNIR>({"-copy_B_into_NIR"}),
      option<LASopScaleScanAngle>({"-scale_scan_angle"}, single("scale").no_valid("number")),
      option<LASopTranslateScanAngle>({"-translate_scan_angle"}, single("offset")),
      option<LASopTranslateThenScaleScanAngle>({"-translate_then_scale_scan_angle"}, single("offset"), single("scale")),
      option<LASopSetRGB>({"-set_RGB"}, colour("R"), colour("G"), colour("B")),
      option_with({"-set_RGB_of_class"}, set_rgb_of_class,
          natural("classification").at_most(255, "ERROR: cannot set RGB because classification is %u, which is larger than %u\n"),
          colour("R"), colour("G"), colour("B")),
      option<LASopScaleRGB>({"-scale_RGB", "-scale_rgb"},
          single("scale_R").no_valid("number"), single("scale_G").no_valid("number"), single("scale_B").no_valid("number")),
      option<LASopScaleRGBDown>({"-scale_RGB_down", "-scale_rgb_down"}),
      option<LASopScaleRGBUp>({"-scale_RGB_up", "-scale_rgb_up"}),
      option<LASopSwitchRG>({"-switch_R_G"}),
      option<LASopSwitchRB>({"-switch_R_B"}),
      option<LASopSwitchGB>({"-switch_G_B"}),
  };
  // clang-format on
}

}  // namespace quorvel
