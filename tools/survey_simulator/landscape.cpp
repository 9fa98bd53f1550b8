/*
 * Computes the height and material at a place from the seed and the coordinates alone, storing no
 * map. column_at finds the lot around the place, tries a house on it, and otherwise returns
 * ground, perhaps below a tree. Each grid square draws from dice of its own, so the order of
 * queries does not matter, but the order of draws within a square does: an added draw changes the
 * ones after it.
 */
#include "survey_simulator/landscape.h"

#include <cmath>

#include "point/rounding.h"

namespace quorvel {
namespace {

constexpr uint8_t kGround = 2, kHighVegetation = 5, kBuilding = 6;
constexpr double kMeanHeight = 120;
constexpr int kLotSize = 40, kTreeSpacing = 10;
constexpr double kBuiltShare = 0.25, kWoodedShare = 0.3;

}  // namespace

Landscape::Landscape(uint64_t seed, double relief)
    : dice_(seed), relief_(relief), phase_(Dice(seed).between(0, 6)) {}

// The weights add up to 1, so the ground stays within `relief_` of the mean: a relief of 10 gives
// 110 to 130 m.
double Landscape::ground_height(double x, double y) const {
  const double hills = std::sin(x / 130 + phase_) * std::cos(y / 170 - phase_);
  const double swells = std::sin(x / 31 + y / 23);
  return kMeanHeight + relief_ * (0.9 * hills + 0.1 * swells);
}

Column Landscape::column_at(double x, double y) const {
  Plot lot = plot_at(x, y, kLotSize);
  // One draw settles the use of a lot: below 0.25 it is built on, above 0.7 wooded, and between
  // them open.
  const double use = lot.dice.between(0, 1);
  if (use < kBuiltShare) {
    // roof_at gets a copy of the lot, so its draws do not shift the dryness drawn below. A place
    // beside the house falls through to bare ground.
    if (const auto roof = roof_at(x, y, lot)) return {*roof, std::nullopt};
  }
  const double dryness = lot.dice.between(0, 1);
  const Surface ground{ground_height(x, y),
                       {kGround, 0.3 + 0.2 * dryness, {90 + 70 * dryness, 130, 70 + 20 * dryness}}};
  return {ground, use > 1 - kWoodedShare ? crown_at(x, y, ground.z) : std::nullopt};
}

Landscape::Plot Landscape::plot_at(double x, double y, int size) const {
  // Rounding down keeps squares equal on both sides of 0: with size 40, x = -5 falls in column -1,
  // centred on -20. Branching by size first gives lots and trees with equal indices different
  // dice.
  const double column = std::floor(x / size), row = std::floor(y / size);
  return {dice_.branch(size)
              .branch(truncate_clamped<int64_t>(column))
              .branch(truncate_clamped<int64_t>(row)),
          (column + 0.5) * size, (row + 0.5) * size};
}

std::optional<Surface> Landscape::roof_at(double x, double y, Plot lot) const {
  const double heading = lot.dice.between(0, 3);
  const double east = x - lot.centre_x, north = y - lot.centre_y;
  const double along = std::abs(east * std::cos(heading) + north * std::sin(heading));
  const double across = std::abs(north * std::cos(heading) - east * std::sin(heading));
  // Half the length and half the width of the house. Places on the roof have made both draws, so
  // they agree on the ridge and pitch that follow.
  if (along > lot.dice.between(7, 15) || across > lot.dice.between(4, 7)) return std::nullopt;

  const double ridge = ground_height(lot.centre_x, lot.centre_y) + lot.dice.between(8, 12);
  const double pitch = lot.dice.between(0.1, 0.7);
  return Surface{ridge - pitch * across, {kBuilding, 0.2, {lot.dice.between(90, 190), 85, 75}}};
}

std::optional<Surface> Landscape::crown_at(double x, double y, double ground) const {
  Plot tree = plot_at(x, y, kTreeSpacing);
  // A shift of up to 1 m and a radius of up to 4 m keep the crown within its square of 10 m, so
  // looking at one square is enough.
  const double east = x - tree.centre_x + tree.dice.between(-1, 1);
  const double north = y - tree.centre_y + tree.dice.between(-1, 1);
  const double radius = tree.dice.between(1.5, 4);
  const double outward = (east * east + north * north) / (radius * radius);
  if (outward > 1) return std::nullopt;
  // A radius of 2 m gives a crown 10 m high in the middle and 6 m at its edge.
  return Surface{ground + radius * (5 - 2 * outward),
                 {kHighVegetation, 0.25, {45, tree.dice.between(70, 110), 40}}};
}

}  // namespace quorvel
