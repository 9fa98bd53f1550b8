/*
 * Settles the sign of a determinant when plain doubles leave it in doubt, in up to three stages of
 * rising cost. Both entry points first take differences from their last point, each split into a
 * rounded head and the tail that rounding lost. The determinant of the heads is computed with
 * expansions, then corrected by the tails to first order, and only if that is still too close to
 * zero is it computed again from heads and tails together.
 */
#include "geometry/triangulation/predicates.h"

#include "geometry/triangulation/expansion.h"

namespace quorvel {
namespace {

template <class Number>
struct Vector {
  Number x;
  Number y;
};

// The difference of two points, as rounded and as what the rounding lost.
struct Difference {
  // Head plus tail is the exact difference: 1 minus 2^-60 gives the head 1 and the tail -2^-60.
  Difference(Point2 to, Point2 from) : x(two_sum(to.x, -from.x)), y(two_sum(to.y, -from.y)) {}

  Vector<double> head() const { return {x.value, y.value}; }
  Vector<double> tail() const { return {x.error, y.error}; }
  bool has_tail() const { return x.error != 0 || y.error != 0; }

  // The error of 0 is never appended, so one term is room enough; a head of 0 gives an empty
  // expansion.
  Vector<Expansion<1>> head_expansion() const {
    return {Expansion<1>({x.value, 0}), Expansion<1>({y.value, 0})};
  }
  Vector<Expansion<2>> exact() const { return {Expansion<2>(x), Expansion<2>(y)}; }

  Rounded x;
  Rounded y;
};

auto cross(const auto& a, const auto& b) { return a.x * b.y - a.y * b.x; }
auto dot(const auto& a, const auto& b) { return a.x * b.x + a.y * b.y; }

// With expansions the result type grows at each step: one-term inputs need room for 96 terms,
// two-term inputs for 1536.
auto lifted_determinant(const auto& a, const auto& b, const auto& c) {
  return dot(a, a) * cross(b, c) + dot(b, b) * cross(c, a) + dot(c, c) * cross(a, b);
}

// What the tails add, to first order, to a × b.
double cross_correction(const Difference& a, const Difference& b) {
  return cross(a.head(), b.tail()) + cross(a.tail(), b.head());
}

// What the tails add, to first order, to |a|² (b × c).
double lifted_correction(const Difference& a, const Difference& b, const Difference& c) {
  return dot(a.head(), a.head()) * cross_correction(b, c) +
         2 * dot(a.head(), a.tail()) * cross(b.head(), c.head());
}

// Whether a determinant keeps its sign after a correction that is itself only approximate.
bool survives(double determinant, double correction, double bound) {
  constexpr double kResultBound = (3 + 8 * kRoundoff) * kRoundoff;
  return std::abs(determinant + correction) >= bound + kResultBound * std::abs(determinant);
}

}  // namespace

double orientation_adaptive(Point2 a, Point2 b, Point2 c, double permanent) {
  constexpr double kBoundB = (2 + 12 * kRoundoff) * kRoundoff;
  constexpr double kBoundC = (9 + 64 * kRoundoff) * kRoundoff * kRoundoff;
  const Difference u(a, c), v(b, c);

  const double of_heads = cross(u.head_expansion(), v.head_expansion()).approximate_expansion();
  // Without tails the heads are the exact differences, so the sign is final, and zero means in
  // line.
  if (std::abs(of_heads) >= kBoundB * permanent || !(u.has_tail() || v.has_tail())) return of_heads;

  const double correction = cross_correction(u, v);
  if (survives(of_heads, correction, kBoundC * permanent)) return of_heads + correction;

  return cross(u.exact(), v.exact()).approximate_expansion();
}

double in_circle_adaptive(Point2 a, Point2 b, Point2 c, Point2 d, double permanent) {
  constexpr double kBoundB = (4 + 48 * kRoundoff) * kRoundoff;
  constexpr double kBoundC = (44 + 576 * kRoundoff) * kRoundoff * kRoundoff;
  const Difference u(a, d), v(b, d), w(c, d);

  const double of_heads =
      lifted_determinant(u.head_expansion(), v.head_expansion(), w.head_expansion())
          .approximate_expansion();
  const bool has_tails = u.has_tail() || v.has_tail() || w.has_tail();
  if (std::abs(of_heads) >= kBoundB * permanent || !has_tails) return of_heads;

  // The cyclic order matches lifted_determinant; swapping the last two arguments would flip the
  // sign of a term.
  const double correction =
      lifted_correction(u, v, w) + lifted_correction(v, w, u) + lifted_correction(w, u, v);
  if (survives(of_heads, correction, kBoundC * permanent)) return of_heads + correction;

  return lifted_determinant(u.exact(), v.exact(), w.exact()).approximate_expansion();
}

}  // namespace quorvel
