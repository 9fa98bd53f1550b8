#pragma once

#include <string>

#include "geometry/projection/projection_converter.h"

// The pieces of well-known text that do not depend on the projection.

namespace quorvel {

// GEOGCS[...], with `axes` before its closing bracket.
std::string geographic_text(const GeographicSystem& system, const std::string& axes = "");

// GEOCCS[...] for WGS 84.
std::string geocentric_text();

// VERT_CS[...]; empty for an unknown datum.
std::string vertical_text(int datum_code, double unit);

// UNIT[...]. The metre is spelt differently for positions and for heights.
std::string unit_text(double unit, const std::string& metre);

}  // namespace quorvel
