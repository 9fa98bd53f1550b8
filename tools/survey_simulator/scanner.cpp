/*
 * Simulates the flight along one strip and writes its points. Control goes from fly to sweep for
 * each scan line, to fire for each pulse and to record for each return; a false from record
 * travels back up and ends the flight. All returns share `point_`: sweep sets the time and angle
 * of the pulse, record the rest, so the returns of a pulse agree. The noise comes from `dice_` in
 * sequence, so an added draw changes all later points of the strip.
 */
#include "survey_simulator/scanner.h"

#include <cmath>
#include <numbers>

#include "platform/text.h"
#include "point/rounding.h"

namespace quorvel {
namespace {

constexpr double kSpeed = 60;           // Metres a second.
constexpr double kTakeOffTime = 3.1e8;  // Adjusted standard GPS time.
constexpr double kSecondsForATurn = 180;
// A tangent rather than an angle, so that a height times the lean gives a sideways shift: at most
// 3.6 m for an echo 10 m up.
constexpr double kWidestLean = 0.36;  // 20 degrees.
// The extended scan angle counts steps of 0.006 degrees, so the widest lean, about 19.8 degrees,
// becomes about 3300.
constexpr double kScanAngleUnitsPerRadian = 180 / std::numbers::pi / 0.006;
constexpr uint8_t kUnclassified = 1;

}  // namespace

// The landscape depends on the seed alone, so strips see the same country, while the noise differs
// by strip. Its keys -1, -2 and so on stay apart from the positive grid sizes by which Landscape
// branches the same seed. The density must be above 0; a density of 4 gives a spacing of 0.5 m.
Scanner::Scanner(const Survey& survey, int strip, const LASpointRecord& blank, LASwriter& writer)
    : survey_(survey),
      strip_(strip),
      landscape_(survey.seed, survey.relief),
      dice_(Dice(survey.seed).branch(-1 - strip)),
      spacing_(1 / std::sqrt(survey.density)),
      point_(blank),
      writer_(writer) {
  point_.point_source_ID = static_cast<uint16_t>(strip + 1);
}

bool Scanner::fly() {
  const auto lines = round_clamped<int64_t>(survey_.length / spacing_);
  for (int64_t line = 0; line < lines; ++line) {
    if (!sweep(line)) return false;
  }
  if (!survey_.stray_point || strip_ != 0) return true;
  // 800 km east and 600 km north make 1000 km. The point keeps the time and angle of the last
  // pulse, so the times stay in order.
  return record(800'000, 600'000, landscape_.column_at(0, 0).solid, 1, 1);
}

bool Scanner::sweep(int64_t line) {
  const auto pulses = round_clamped<int64_t>(survey_.width / spacing_);
  const bool eastward = strip_ % 2 == 0, northward = line % 2 == 0;
  // A strip of 600 m takes 10 s, so the next one starts 190 s after it.
  const double start_time = kTakeOffTime + strip_ * (survey_.length / kSpeed + kSecondsForATurn);
  const double roll = spacing_ * std::sin(static_cast<double>(line) * spacing_ / 20 + strip_);
  // With a width of 80 and an overlap of 0.5 the first tracks lie at 40 and 80 m. The roll sways
  // them by at most one spacing.
  const double track = survey_.width * (0.5 + strip_ * (1 - survey_.overlap)) + roll;

  // The flag is relative to the heading: flying east, a southward sweep runs from left to right
  // and sets it; flying west, a northward one does.
  point_.scan_direction_flag = northward != eastward;
  for (int64_t i = 0; i < pulses; ++i) {
    // Half a step centres the pulses: with 80 of them, progress runs from 0.00625 to 0.99375. It
    // also moves `flown` on within the line, so the time rises from pulse to pulse and on into the
    // next line.
    const double progress = (static_cast<double>(i) + 0.5) / static_cast<double>(pulses);
    const double flown = (static_cast<double>(line) + progress) * spacing_;
    const double mirror = northward ? 2 * progress - 1 : 1 - 2 * progress;
    const double lean = mirror * kWidestLean;
    point_.gps_time = start_time + flown / kSpeed;
    point_.edge_of_flight_line = i == pulses - 1;
    // Angles to the left of the aircraft are negative, and north is on the left when flying east,
    // hence the changed sign.
    point_.extended_scan_angle =
        round_clamped<int16_t>(std::atan(eastward ? -lean : lean) * kScanAngleUnitsPerRadian);
    point_.derive_scan_angle_rank();
    const double x = (eastward ? flown : survey_.length - flown) + dice_.noise(0.03 * spacing_);
    const double y = track + mirror * survey_.width / 2 + dice_.noise(0.06 * spacing_);
    if (!fire({x, y, lean})) return false;
  }
  return true;
}

// A tree gives up to three returns, and most pulses go on to give a last one from the ground.
bool Scanner::fire(const Pulse& pulse) {
  const Column column = landscape_.column_at(pulse.x, pulse.y);
  if (!column.crown) return record(pulse.x, pulse.y, column.solid, 1, 1);

  // Truncation gives one or two returns in about 43 percent of cases each, and three in 13
  // percent. The total is settled before the first record, because each return stores it.
  const auto in_tree = truncate_clamped<unsigned>(dice_.between(1, 3.3));
  const unsigned count = in_tree + dice_.chance(0.75);
  Surface leaves = *column.crown;
  for (unsigned number = 1; number <= in_tree; ++number) {
    // The first echo comes from 90 to 95 percent of the crown's height, each later one from 50 to
    // 95 percent of the echo before, so heights fall with the return number.
    const double above_ground =
        (leaves.z - column.solid.z) * dice_.between(number > 1 ? 0.5 : 0.9, 0.95);
    leaves.z = column.solid.z + above_ground;
    // An echo from higher up lies nearer to the track, as the pulse slants outward on its way
    // down.
    if (!record(pulse.x, pulse.y - pulse.lean * above_ground, leaves, number, count)) return false;
  }
  // Equal numbers mean that the tree took the whole pulse; otherwise the ground gives the last
  // return.
  return count == in_tree || record(pulse.x, pulse.y, column.solid, count, count);
}

bool Scanner::record(double x, double y, const Surface& surface, unsigned number, unsigned count) {
  const Triple world{Survey::kEasting + x, Survey::kNorthing + y,
                     surface.z + strip_ * survey_.height_offset + dice_.noise(survey_.noise)};
  for (const Axis axis : kAxes) {
    const auto raw = writer_.scale_offset.to_raw(axis, world[axis]);
    // No raw value means that the coordinate does not fit at this scale factor; stopping here
    // keeps a wrong position out of the strip.
    if (!raw) {
      report("ERROR: the survey is too large for scale factor %g\n", survey_.scale_factor);
      return false;
    }
    point_.raw(axis) = *raw;
  }
  point_.extended_return_number = number & 15;
  point_.extended_number_of_returns = count & 15;
  point_.derive_legacy_returns();

  const Material& material = surface.material;
  point_.extended_classification = dice_.chance(0.03) ? kUnclassified : material.classification;
  point_.classification = point_.extended_classification & 31;
  point_.keypoint_flag = dice_.chance(0.002);
  point_.extended_classification_flags = point_.legacy_classification_flags() & 15;
  // The returns of a pulse share its light: before noise, a reflectance of 0.4 gives 1638 as the
  // single return and 410 as one of four.
  point_.intensity =
      round_clamped<uint16_t>(4096 * material.reflectance / count * (1 + dice_.noise(0.08)));
  // The width of the echo, which foliage stretches.
  point_.user_data = round_clamped<uint8_t>(count + 3 + dice_.noise(0.4));

  // Eight bits for each band, as from an aerial photograph.
  const double light = 1 + dice_.noise(0.04);
  // Clamps to 0 to 255 before moving the value into the high byte, so 130 at normal light becomes
  // 33280. The bands share one draw of light, which varies the brightness but hardly the hue.
  const auto band = [&](double value) {
    return static_cast<uint16_t>(round_clamped<uint8_t>(light * value) << 8);
  };
  point_.rgb = {band(material.colour[0]), band(material.colour[1]), band(material.colour[2]),
                band(400 * material.reflectance)};

  writer_.count_written_point(point_);
  return writer_.write_point(point_);
}

}  // namespace quorvel
