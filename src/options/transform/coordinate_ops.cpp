// Operations that move, scale, rotate, clamp or exchange the coordinates of a point. Those on
// world coordinates quantise their result with the point's own scale factors and offsets; those on
// raw integers wrap around.

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "options/transform/transform_table.h"
#include "point/random.h"

namespace quorvel {
namespace {

using Point = LASpointRecord;

// Used by Rotation, whose angle is in degrees. The Helmert and affine operations take arc seconds
// and use the next factor, which is this one divided by 3600.
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kRadiansPerArcSecond = 4.84813681109536e-6;

// Gives a bit for Z alone. X and Y yield 0, so Rotation asks for the Z layer only when its second
// axis is Z.
template <Axis kAxis>
constexpr uint32_t kLayersOf = kAxis == kZ ? LAYER_Z : 0;

// Works in world units, so the raw integer moves by the offset divided by the scale factor: with a
// factor of 0.01, an offset of -2.5 lowers the raw value by 250.
template <Axis kAxis>
void translate(Point& p, double offset) {
  set_world(p, kAxis, p.world(kAxis) + offset);
}
template <Axis kAxis>
void translate_then_scale(Point& p, double offset, double scale) {
  // The offset is added before the factor applies: 10 with offset -0.5 and scale 1.001 gives
  // 9.5095. The result is stored once, so it is quantised once, where separate translate and scale
  // operations would quantise twice.
  set_world(p, kAxis, (p.world(kAxis) + offset) * scale);
}
template <Axis kAxis>
void scale(Point& p, double factor) {
  // Scales about world zero, so a point far from zero also moves by a large amount.
  set_world(p, kAxis, p.world(kAxis) * factor);
}
template <Axis kAxis>
void translate_raw(Point& p, int32_t offset) {
  // The sum is formed in uint32_t because signed overflow is undefined in C++. A raw value of
  // 2147483647 moved by 1 becomes -2147483648.
  p.raw(kAxis) =
      static_cast<int32_t>(static_cast<uint32_t>(p.raw(kAxis)) + static_cast<uint32_t>(offset));
}

// Also what "-transform_helmert" runs when it is given three parameters, because helmert() builds
// LASopTranslateXYZ for them.
void translate_xyz(Point& p, double x, double y, double z) {
  translate<kX>(p, x);
  translate<kY>(p, y);
  translate<kZ>(p, z);
}

// clang-format off
using LASopTranslateX = Op<"translate_x", 0, translate<kX>, double>;
using LASopTranslateY = Op<"translate_y", 0, translate<kY>, double>;
using LASopTranslateZ = Op<"translate_z", LAYER_Z, translate<kZ>, double>;
using LASopTranslateXYZ = Op<"translate_xyz", LAYER_Z, translate_xyz, double, double, double>;
using LASopTranslateThenScaleX = Op<"translate_then_scale_x", 0, translate_then_scale<kX>, double, double>;
using LASopTranslateThenScaleY = Op<"translate_then_scale_y", 0, translate_then_scale<kY>, double, double>;
using LASopTranslateThenScaleZ = Op<"translate_then_scale_z", LAYER_Z, translate_then_scale<kZ>, double, double>;
using LASopScaleX = Op<"scale_x", 0, scale<kX>, double>;
using LASopScaleY = Op<"scale_y", 0, scale<kY>, double>;
using LASopScaleZ = Op<"scale_z", LAYER_Z, scale<kZ>, double>;
using LASopScaleXYZ = Op<"scale_xyz", LAYER_Z, ([](Point& p, double x, double y, double z) {
  scale<kX>(p, x); scale<kY>(p, y); scale<kZ>(p, z); }), double, double, double>;
using LASopClampZ = Op<"clamp_z", LAYER_Z, ([](Point& p, double below, double above) {
  // A z on or between the bounds is not written, so its raw integer stays exactly as it was. With
  // bounds 70.5 and 72.5, 69 becomes 70.5, 71 stays and 80 becomes 72.5.
  const double z = p.world(kZ);
  if (z < below) set_world(p, kZ, below);
  else if (z > above) set_world(p, kZ, above); }), double, double>;
using LASopClampZBelow = Op<"clamp_z_below", LAYER_Z, ([](Point& p, double below) {
  if (p.world(kZ) < below) set_world(p, kZ, below); }), double>;
using LASopClampZAbove = Op<"clamp_z_above", LAYER_Z, ([](Point& p, double above) {
  if (p.world(kZ) > above) set_world(p, kZ, above); }), double>;
using LASopCopyIntensityIntoZ = Op<"copy_intensity_into_z", LAYER_INTENSITY, ([](Point& p) {
  // The intensity is taken as a world height, not as a raw integer: 300 becomes z 300.0, which a
  // scale factor of 0.01 and an offset of 0 store as raw 30000.
  set_world(p, kZ, p.intensity); })>;
using LASopTranslateRawX = Op<"translate_raw_x", 0, translate_raw<kX>, int32_t>;
using LASopTranslateRawY = Op<"translate_raw_y", 0, translate_raw<kY>, int32_t>;
using LASopTranslateRawZ = Op<"translate_raw_z", LAYER_Z, translate_raw<kZ>, int32_t>;
using LASopTranslateRawXYZ = Op<"translate_raw_xyz", LAYER_Z, ([](Point& p, int32_t x, int32_t y, int32_t z) {
  translate_raw<kX>(p, x); translate_raw<kY>(p, y); translate_raw<kZ>(p, z); }), int32_t, int32_t, int32_t>;
using LASopClampRawZ = Op<"clamp_raw_z", LAYER_Z, ([](Point& p, int32_t below, int32_t above) {
  // The bounds are raw units: with a z scale factor of 0.01 and an offset of 0, 500 and 800 stand
  // for heights of 5.0 and 8.0. Nothing is quantised here.
  if (p.Z < below) p.Z = below;
  else if (p.Z > above) p.Z = above; }), int32_t, int32_t>;
using LASopSwitchXY = Op<"switch_x_y", 0, ([](Point& p) { std::swap(p.X, p.Y); })>;
using LASopSwitchXZ = Op<"switch_x_z", LAYER_Z, ([](Point& p) { std::swap(p.X, p.Z); })>;
using LASopSwitchYZ = Op<"switch_y_z", LAYER_Z, ([](Point& p) { std::swap(p.Y, p.Z); })>;
// clang-format on

// Turns about a centre in the plane of the first axis and `kSecond`.
template <Axis kSecond, Name kName>
class Rotation : public LAStransformOp {
 public:
  // The sine and cosine are worked out once, so that transform() only multiplies and adds for each
  // point. The angle itself is kept in degrees for print().
  Rotation(double angle, double center_first, double center_second)
      : angle_(angle),
        center_first_(center_first),
        center_second_(center_second),
        cos_(std::cos(angle * kRadiansPerDegree)),
        sin_(std::sin(angle * kRadiansPerDegree)) {}

  std::string_view name() const override { return kName.view(); }
  void print(PrintBack& out) const override {
    out.word(name());
    // The values go out in the order in which the option takes them, angle first and then the
    // centre, so that the printed words rebuild the same rotation.
    for (const double value : {angle_, center_first_, center_second_}) out.add(exact_text(value));
  }
  void transform(Point& p) override {
    // Both distances from the centre are taken before anything is written, because each result
    // needs both and set_world() overwrites X first. A positive angle turns the first axis toward
    // the second: 90 degrees about (10, 20) takes (13, 20) with u = 3 and v = 0 to (10, 23).
    const double u = p.world(kX) - center_first_;
    const double v = p.world(kSecond) - center_second_;
    set_world(p, kX, center_first_ + u * cos_ - v * sin_);
    set_world(p, kSecond, center_second_ + v * cos_ + u * sin_);
  }
  uint32_t needed_layers() const override { return kLayersOf<kSecond>; }

 private:
  double angle_, center_first_, center_second_, cos_, sin_;
};

using LASopRotateXY = Rotation<kY, "rotate_xy">;
using LASopRotateXZ = Rotation<kZ, "rotate_xz">;

// Numbers given as one argument, separated by commas.
std::string joined(std::span<const double> values) {
  std::string text;
  for (const double value : values) {
    // Commas stand only between values and no blank is added, which is the form that
    // comma_separated() reads. The whole text must be one argument, since helmert() and affine()
    // each take just one.
    if (!text.empty()) text += ',';
    text += exact_text(value);
  }
  return text;
}

// The seven-parameter similarity: shifts, small rotations in arc seconds and a scale change in
// parts per million.
class LASopTransformHelmert : public LAStransformOp {
 public:
  // Places 0 to 2 hold the shifts, 3 to 5 the rotations about x, y and z, and 6 the scale change.
  // A change of 6.7 gives a factor of 1.0000067. The parameters are also kept as given, so that
  // print() does not have to convert them back.
  explicit LASopTransformHelmert(const std::array<double, 7>& parameters)
      : parameters_(parameters),
        rx_(parameters[3] * kRadiansPerArcSecond),
        ry_(parameters[4] * kRadiansPerArcSecond),
        rz_(parameters[5] * kRadiansPerArcSecond),
        scale_(1 + parameters[6] * 1e-6) {}

  std::string_view name() const override { return "transform_helmert"; }
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(joined(parameters_));
  }
  void transform(Point& p) override {
    // A copy of all three coordinates, since each result mixes them and the calls below overwrite
    // the point axis by axis.
    const auto [x, y, z] = p.world();
    // The angles stand in for their sines and the cosines are taken as 1, which holds only for
    // small rotations. With rz at -2.455 arc seconds, about -0.0000119 radians, a y of 4100000
    // adds about 48.8 to x. The scale applies before the shift, so the shift itself is not scaled.
    set_world(p, kX, (x - y * rz_ + z * ry_) * scale_ + parameters_[0]);
    set_world(p, kY, (x * rz_ + y - z * rx_) * scale_ + parameters_[1]);
    set_world(p, kZ, (-x * ry_ + y * rx_ + z) * scale_ + parameters_[2]);
  }
  uint32_t needed_layers() const override { return LAYER_Z; }

 private:
  std::array<double, 7> parameters_;
  double rx_, ry_, rz_, scale_;
};

// A scale k, a rotation by an angle in arc seconds and a shift, in the plane.
class LASopTransformAffine : public LAStransformOp {
 public:
  // The order is scale, angle, x shift, y shift. Only the angle is converted; the others are used
  // as they are given.
  explicit LASopTransformAffine(const std::array<double, 4>& parameters)
      : parameters_(parameters),
        cos_(std::cos(parameters[1] * kRadiansPerArcSecond)),
        sin_(std::sin(parameters[1] * kRadiansPerArcSecond)) {}

  std::string_view name() const override { return "transform_affine"; }
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(joined(parameters_));
  }
  void transform(Point& p) override {
    // Both coordinates are read before either is written, because each result depends on both.
    const double x = p.world(kX);
    const double y = p.world(kY);
    // The angle is unpacked only to reach the shifts behind it; its effect is already in cos_ and
    // sin_. The signs of the sine terms are opposite to those in Rotation, so a positive angle
    // turns the other way: with k = 1 and no shift, a quarter turn takes (1, 0) to (0, -1).
    const auto [k, angle, tx, ty] = parameters_;
    set_world(p, kX, k * (x * cos_ + y * sin_) + tx);
    set_world(p, kY, k * (y * cos_ - x * sin_) + ty);
  }

 private:
  std::array<double, 4> parameters_;
  double cos_, sin_;
};

// Moves each point by a random number of raw units, from -max to max on each axis. The sequence
// starts again with every file.
class LASopTranslateRawXYAtRandom : public LAStransformOp {
 public:
  LASopTranslateRawXYAtRandom(int32_t max_x, int32_t max_y) : max_x_(max_x), max_y_(max_y) {}

  std::string_view name() const override { return "translate_raw_xy_at_random"; }
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(exact_text(max_x_));
    out.add(exact_text(max_y_));
  }
  void transform(Point& p) override {
    // The last draw is kept in seed_ and seeds the generator for the next point. The sequence
    // therefore depends on this object alone, even if other code draws from ProcessRandom between
    // two points.
    ProcessRandom::seed(seed_);
    seed_ = ProcessRandom::draw();
    // One draw serves both axes; the two shifts give each axis a different number to take the
    // remainder of.
    p.X = jittered(p.X, seed_ >> 3, max_x_);
    p.Y = jittered(p.Y, seed_ >> 6, max_y_);
  }
  // Goes back to the starting seed, so the same number of points gets the same moves after each
  // reset.
  void reset() override { seed_ = 0; }

 private:
  static int32_t jittered(int32_t raw, uint32_t draw, int32_t max) {
    // With max = 2 the remainder by 5 runs from 0 to 4, and taking away 2 gives -2 to 2; a draw of
    // 13 leaves 3 and moves the point by 1. The divisor is odd for every max, even after wrapping,
    // so it is never zero. Unsigned arithmetic lets a raw value near its limits wrap.
    const auto span = static_cast<uint32_t>(max);
    return static_cast<int32_t>(static_cast<uint32_t>(raw) + draw % (2 * span + 1) - span);
  }

  uint32_t seed_ = 0;
  int32_t max_x_, max_y_;
};

// The numbers of a text of whole numbers, each but the last followed by a comma right after it
// (a blank before a comma ends the list, as scanf reads it); none for any other text.
std::vector<double> comma_separated(const std::string& text) {
  std::vector<double> numbers;
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    // Without a further comma the length is huge and substr() stops at the end of the text. After
    // a trailing comma, start equals the size, which substr() accepts and answers with an empty
    // piece.
    const std::string piece = text.substr(start, comma - start);
    const std::optional<double> number = whole_number<double>(piece);
    // One bad piece throws away the numbers before it too, so callers need only compare the count.
    if (!number) return {};
    numbers.push_back(*number);
    if (comma == std::string::npos) return numbers;
    // Reached only for a piece that a comma follows, so a blank after the last number does not
    // fail here, while "1 ,2" does. back() needs a piece that is not empty and relies on the
    // number check above for that. The cast is needed because isspace() is undefined for negative
    // char values.
    if (std::isspace(static_cast<unsigned char>(piece.back())) != 0) return {};
    start = comma + 1;
  }
}

// Three numbers build a plain translation, which therefore prints back as "translate_xyz" and not
// under the word that was given. Seven build the full similarity.
TransformOption helmert() {
  return custom(
      {"-transform_helmert"}, "1 argument: 3 or 7 comma separated parameters",
      [](const TransformOption& row, OptionArguments& arguments, TransformParse& parse) {
        if (!row.has(arguments, 1)) return Outcome::kFailed;
        const std::vector<double> numbers = comma_separated(arguments.take());
        if (numbers.size() == 3) {
          parse.add(std::make_unique<LASopTranslateXYZ>(numbers[0], numbers[1], numbers[2]));
        } else if (numbers.size() == 7) {
          std::array<double, 7> parameters{};
          // The count of 7 was checked just above, so the copy fills the array exactly.
          std::ranges::copy(numbers, parameters.begin());
          parse.add(std::make_unique<LASopTransformHelmert>(parameters));
        } else {
          // Malformed text ends here as well, because comma_separated() returns an empty list for
          // it.
          report("ERROR: '%s' needs 3 or 7 comma separated parameters as argument\n",
                 arguments.word().c_str());
          return Outcome::kFailed;
        }
        return Outcome::kBuilt;
      });
}

TransformOption affine() {
  return custom({"-transform_affine"}, "1 argument: 4 comma separated parameters",
                [](const TransformOption& row, OptionArguments& arguments, TransformParse& parse) {
                  if (!row.has(arguments, 1)) return Outcome::kFailed;
                  const std::vector<double> numbers = comma_separated(arguments.take());
                  // An empty list from malformed text fails this test too, and the fixed indexes
                  // below rely on there being exactly four numbers.
                  if (numbers.size() != 4) {
                    report("ERROR: '%s' needs 4 comma separated parameters as argument\n",
                           arguments.word().c_str());
                    return Outcome::kFailed;
                  }
                  parse.add(std::make_unique<LASopTransformAffine>(
                      std::array{numbers[0], numbers[1], numbers[2], numbers[3]}));
                  return Outcome::kBuilt;
                });
}

Arg<double> number(const char* name) { return real(name).no_valid("number"); }

}  // namespace

// Each row ties option words to an operation, with its arguments in the order of that operation's
// parameters. The word must stay equal to the operation's name with a '-' in front, or a printed
// transform could not be parsed again. The Helmert and affine rows are custom because all their
// numbers come in a single argument.
std::vector<TransformOption> coordinate_operations() {
  // clang-format off
  return {
      option<LASopTranslateX>({"-translate_x"}, number("offset")),
      option<LASopTranslateY>({"-translate_y"}, number("offset")),
      option<LASopTranslateZ>({"-translate_z"}, number("offset")),
      option<LASopTranslateXYZ>({"-translate_xyz"}, number("offset_x"), number("offset_y"), number("offset_z")),
      option<LASopTranslateThenScaleX>({"-translate_then_scale_x"}, number("offset"), number("scale")),
      option<LASopTranslateThenScaleY>({"-translate_then_scale_y"}, number("offset"), number("scale")),
      option<LASopTranslateThenScaleZ>({"-translate_then_scale_z"}, number("offset"), number("scale")),
      option<LASopScaleX>({"-scale_x"}, real("scale").message("ERROR: '%s' needs 1 argument: scale_x but '%s' is no valid number\n")),
      option<LASopScaleY>({"-scale_y"}, real("scale").message("ERROR: '%s' needs 1 argument: scale_y but '%s' is no valid number\n")),
      option<LASopScaleZ>({"-scale_z"}, real("scale").message("ERROR: '%s' needs 1 argument: scale_z but '%s' is no valid number\n")),
      option<LASopScaleXYZ>({"-scale_xyz"}, number("scale_x"), number("scale_y"), number("scale_z")),
      option<LASopRotateXY>({"-rotate_xy"}, real("angle"), real("rot_center_x"), real("rot_center_y")),
      option<LASopRotateXZ>({"-rotate_xz"}, real("angle"), real("rot_center_x"), real("rot_center_z")),
      helmert(),
      affine(),
      option<LASopClampZ>({"-clamp_z"}, real("below").no_valid("below value"), real("above").no_valid("above value")),
      option<LASopClampZBelow>({"-clamp_z_below"}, real("below").no_valid("below value")),
      option<LASopClampZAbove>({"-clamp_z_above"}, real("above").no_valid("above value")),
      option<LASopCopyIntensityIntoZ>({"-copy_intensity_into_z"}),
      option<LASopTranslateRawX>({"-translate_raw_x"}, integer("raw_offset")),
      option<LASopTranslateRawY>({"-translate_raw_y"}, integer("raw_offset")),
      option<LASopTranslateRawZ>({"-translate_raw_z"}, integer("raw_offset")),
      option<LASopTranslateRawXYZ>({"-translate_raw_xyz"}, integer("raw_offset_x"), integer("raw_offset_y"), integer("raw_offset_z")),
      option<LASopTranslateRawXYAtRandom>({"-translate_raw_xy_at_random"}, integer("max_raw_offset_x"), integer("max_raw_offset_y")),
      option<LASopClampRawZ>({"-clamp_raw_z"}, integer("below").no_valid("below value"), integer("above").no_valid("above value")),
      option<LASopSwitchXY>({"-switch_x_y"}),
      option<LASopSwitchXZ>({"-switch_x_z"}),
      option<LASopSwitchYZ>({"-switch_y_z"}),
  };
  // clang-format on
}

}  // namespace quorvel
