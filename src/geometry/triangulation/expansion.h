#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <span>

// Exact arithmetic on doubles, after J. R. Shewchuk, "Adaptive Precision Floating-Point Arithmetic
// and Fast Robust Geometric Predicates", Discrete & Computational Geometry 18 (1997). Every
// operation must round to the nearest double: no wider registers, no fused multiply-add.

namespace quorvel {

// The result of one operation, and what rounding took from it.
struct Rounded {
  double value;
  double error;
};

inline Rounded two_sum(double a, double b) {
  const double sum = a + b;
  const double b_share = sum - a;
  const double a_share = sum - b_share;
  return {sum, (a - a_share) + (b - b_share)};
}

inline Rounded two_product(double a, double b) {
  // Two halves of 26 bits each, whose products are exact.
  const auto split = [](double whole) {
    constexpr double kSplitter = 0x1p27 + 1;
    const double scaled = kSplitter * whole;
    const double high = scaled - (scaled - whole);
    return std::array{high, whole - high};
  };
  const auto [a_high, a_low] = split(a);
  const auto [b_high, b_low] = split(b);
  const double product = a * b;
  return {product, a_low * b_low - (product - a_high * b_high - a_low * b_high - a_high * b_low)};
}

// A number held as the sum of at most N doubles: none is zero, their bits do not overlap, and they
// rise in magnitude.
template <size_t N>
class Expansion {
 public:
  Expansion() {}  // NOLINT(modernize-use-equals-default): leaves the unused terms unwritten.
  explicit Expansion(Rounded number) {
    append(number.error);
    append(number.value);
  }

  std::span<const double> terms() const { return {terms_.data(), size_}; }

  void append(double term) {
    if (term != 0) terms_[size_++] = term;
  }

  // Becomes the sum of two expansions, of which it may be one itself.
  void sum_expansions(std::span<const double> a, std::span<const double> b) {
    std::array<double, N> merged;
    const auto end = std::merge(a.begin(), a.end(), b.begin(), b.end(), merged.begin(),
                                [](double x, double y) { return std::abs(x) < std::abs(y); });
    size_ = 0;
    double carry = 0;
    for (auto term = merged.begin(); term != end; ++term) carry = absorb(carry, *term);
    append(carry);
  }

  // Becomes another expansion times a factor.
  void multiply_expansion(std::span<const double> other, double factor) {
    size_ = 0;
    double carry = 0;
    for (const double term : other) {
      const Rounded product = two_product(term, factor);
      carry = absorb(absorb(carry, product.error), product.value);
    }
    append(carry);
  }

  // Close to the value, and of its sign.
  double approximate_expansion() const {
    return std::accumulate(terms().begin(), terms().end(), 0.0);
  }

 private:
  // Keeps what the sum cannot hold as the next term.
  double absorb(double carry, double term) {
    const Rounded sum = two_sum(carry, term);
    append(sum.error);
    return sum.value;
  }

  std::array<double, N> terms_;
  size_t size_ = 0;
};

template <size_t N, size_t M>
Expansion<N + M> operator+(const Expansion<N>& a, const Expansion<M>& b) {
  Expansion<N + M> sum;
  sum.sum_expansions(a.terms(), b.terms());
  return sum;
}

template <size_t N, size_t M>
Expansion<N + M> operator-(const Expansion<N>& a, const Expansion<M>& b) {
  Expansion<M> negated;
  for (const double term : b.terms()) negated.append(-term);
  return a + negated;
}

template <size_t N, size_t M>
Expansion<2 * N * M> operator*(const Expansion<N>& a, const Expansion<M>& b) {
  Expansion<2 * N * M> product;
  Expansion<2 * N> row;
  for (const double factor : b.terms()) {
    row.multiply_expansion(a.terms(), factor);
    product.sum_expansions(product.terms(), row.terms());
  }
  return product;
}

}  // namespace quorvel
