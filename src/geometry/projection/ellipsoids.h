/*
 * Supplies angle constants and a table of reference ellipsoids, all fixed at compile time. The
 * table is meant to be indexed by id, without a search, so the order of its rows is part of its
 * contract.
 */
#pragma once

#include <numbers>
#include <string_view>

namespace quorvel {

inline constexpr double kTwoPi = 2 * std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2;
inline constexpr double kQuarterPi = std::numbers::pi / 4;
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180;
inline constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

// The last two fields describe one shape twice: with f = 1 / inverse_flattening, the squared
// eccentricity is f * (2 - f). For 298.257223563, f is about 0.00335281 and the result about
// 0.00669438. Change both together, or formulas that use different fields will disagree. The row
// at index 0 is no ellipsoid and has zeros here, so its flattening must not be inverted. A new row
// goes at the end, with the next id.
struct GeoEllipsoidEntry {
  int id;
  std::string_view name;
  double equatorial_radius;  // Metres.
  double eccentricity_squared;
  double inverse_flattening;
};

// The reference ellipsoids, each at the index of its id.
inline constexpr GeoEllipsoidEntry kEllipsoids[] = {
    {-1, "Placeholder", 0, 0, 0},
    {1, "Airy", 6377563.396, 0.00667054, 299.3249646},
    {2, "Australian National", 6378160, 0.00669454, 298.25},
    {3, "Bessel 1841", 6377397.155, 0.00667437, 299.1528128},
    {4, "Bessel 1841 (Namibia) ", 6377483.865, 0.00667437, 299.1528128},
    {5, "Clarke 1866", 6378206.4, 0.00676866, 294.978698214},
    {6, "Clarke 1880", 6378249.145, 0.00680351, 293.465},
    {7, "Everest 1830", 6377276.345, 0.00663785, 300.8017},
    {8, "Fischer 1960 (Mercury) ", 6378166, 0.00669342, 298.3},
    {9, "Fischer 1968", 6378150, 0.00669342, 298.3},
    {10, "GRS 1967", 6378160, 0.00669461, 298.247167427},
    {11, "GRS 1980", 6378137, 0.00669438002290, 298.257222101},
    {12, "Helmert 1906", 6378200, 0.00669342, 298.3},
    {13, "Hough", 6378270, 0.00672267, 297},
    {14, "International", 6378388, 0.00672267, 297},
    {15, "Krassovsky", 6378245, 0.00669342, 298.3},
    {16, "Modified Airy", 6377340.189, 0.00667054, 299.3249646},
    {17, "Modified Everest", 6377304.063, 0.00663785, 300.8017},
    {18, "Modified Fischer 1960", 6378155, 0.00669342, 298.3},
    {19, "South American 1969", 6378160, 0.00669454, 298.25},
    {20, "WGS 60", 6378165, 0.00669342, 298.3},
    {21, "WGS 66", 6378145, 0.00669454, 298.25},
    {22, "WGS-72", 6378135, 0.00669432, 298.26},
    {23, "WGS-84", 6378137, 0.00669437999013, 298.257223563},
    {24, "Indonesian National 1974", 6378160, 0.00669461, 298.247},
};

}  // namespace quorvel
