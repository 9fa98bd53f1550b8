#pragma once

#include <array>
#include <cstddef>

namespace quorvel {

// Also an index into a Triple.
enum Axis : size_t { kX, kY, kZ };

inline constexpr std::array<Axis, 3> kAxes{kX, kY, kZ};

using Triple = std::array<double, 3>;

constexpr char axis_letter(Axis axis) { return "xyz"[axis]; }

// The one of three variables that belongs to the axis.
template <class T>
constexpr T& along(Axis axis, T& x, T& y, T& z) {
  if (axis == kX) return x;
  return axis == kY ? y : z;
}

}  // namespace quorvel
