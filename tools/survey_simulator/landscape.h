#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "survey_simulator/dice.h"

namespace quorvel {

struct Material {
  uint8_t classification;
  double reflectance;            // From 0 to 1, at the laser's wavelength.
  std::array<double, 3> colour;  // Red, green and blue, from 0 to 255.
};

struct Surface {
  double z;
  Material material;
};

// What a pulse can meet above one place.
struct Column {
  Surface solid;                 // The ground or a roof.
  std::optional<Surface> crown;  // The top of a tree, which lets part of the light through.
};

// Endless rolling country with fields, gabled houses and woods, in metres. The same seed gives the
// same country to every strip.
class Landscape {
 public:
  // `relief` is the most that the ground lies above or below its mean.
  Landscape(uint64_t seed, double relief);

  double ground_height(double x, double y) const;
  Column column_at(double x, double y) const;

 private:
  // A square of a grid over the country, which draws its content from dice of its own.
  struct Plot {
    Dice dice;
    double centre_x;
    double centre_y;
  };

  Plot plot_at(double x, double y, int size) const;
  std::optional<Surface> roof_at(double x, double y, Plot lot) const;
  std::optional<Surface> crown_at(double x, double y, double ground) const;

  Dice dice_;
  double relief_;
  double phase_;
};

}  // namespace quorvel
