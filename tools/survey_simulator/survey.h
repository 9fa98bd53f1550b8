#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quorvel {

// A made-up airborne survey whose errors are known. Its strips run east and west, each north of
// the one before, and carry the point source IDs 1, 2, ... Lengths are in metres.
struct Survey {
  // The south-west corner of the first strip, and the offsets in every header.
  static constexpr double kEasting = 500'000, kNorthing = 4'000'000;

  int strips = 2;
  double length = 400;
  double width = 150;
  double overlap = 0.5;        // The share of its width that a strip has in common with the next.
  double density = 8;          // Pulses for each square metre of one strip.
  double height_offset = 0.1;  // How far each strip lies above the one before.
  double noise = 0.02;         // The standard deviation of a height.
  double relief = 8;           // The height of the hills; 0 makes the ground level.
  int point_format = 1;
  double scale_factor = 0.01;
  bool stray_point = false;  // The first strip ends with a point 1000 km from the others.
  uint32_t seed = 1;
};

// Writes a file for each strip or, given a single name, all strips as one tile. The extension
// chooses the format. The same survey always gives the same bytes. False after an error message.
bool write_survey(const Survey& survey, std::span<const std::string> file_names);

}  // namespace quorvel
