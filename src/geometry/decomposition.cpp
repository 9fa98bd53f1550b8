#include "geometry/decomposition.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace quorvel {
namespace {

constexpr Matrix3 kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// What rounding alone can leave of a zero, next to numbers of size 1.
constexpr double kNoise = 1e-15;

using PivotOrder = std::array<size_t, 3>;

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vector3 cross_product_3(const Vector3& a, const Vector3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vector3 normalize_3(const Vector3& v) {
  const double length = std::sqrt(dot(v, v));
  return {v[0] / length, v[1] / length, v[2] / length};
}

// Aᵀ · v.
Vector3 multiply_3x3_vector(const Matrix3& a, const Vector3& v) {
  const auto column = [&](size_t i) { return dot({a[0][i], a[1][i], a[2][i]}, v); };
  return {column(0), column(1), column(2)};
}

// V · A.
Matrix3 multiply_3x3(const Matrix3& a, const Matrix3& v) {
  return {multiply_3x3_vector(a, v[0]), multiply_3x3_vector(a, v[1]), multiply_3x3_vector(a, v[2])};
}

// A · Aᵀ.
Matrix3 gram_matrix_3x3(const Matrix3& a) {
  const auto row = [&](size_t i) {
    return Vector3{dot(a[i], a[0]), dot(a[i], a[1]), dot(a[i], a[2])};
  };
  return {row(0), row(1), row(2)};
}

// The three real roots of x³ + c2 x² + c1 x + c0, descending.
Vector3 solve_cubic_trigonometric(double c0, double c1, double c2) {
  const double mean = -c2 / 3;
  const double q = (c2 * c2 - 3 * c1) / 9;
  if (!(q > 0)) return {mean, mean, mean};
  const double r = (c2 * (9 * c1 - 2 * c2 * c2) - 27 * c0) / 54;
  const double angle = std::acos(std::clamp(r / std::sqrt(q * q * q), -1.0, 1.0)) / 3;
  const double along = std::sqrt(q) * std::cos(angle);
  const double across = std::sqrt(3 * q) * std::sin(angle);
  return {mean + 2 * along, mean - along + across, mean - along - across};
}

Vector3 eigenvalues(const Matrix3& g) {
  const double minors = g[0][0] * g[1][1] + (g[0][0] + g[1][1]) * g[2][2] - g[1][2] * g[2][1] -
                        g[0][2] * g[2][0] - g[0][1] * g[1][0];
  return solve_cubic_trigonometric(-dot(g[0], cross_product_3(g[1], g[2])), minors,
                                   -(g[0][0] + g[1][1] + g[2][2]));
}

// Leaves the factors D and U of an LDU factorisation in the rows of m, in pivot order.
PivotOrder eliminate_pivoted_3x3(Matrix3& m) {
  PivotOrder order{0, 1, 2};
  std::swap(order[0],
            *std::ranges::max_element(order, {}, [&](size_t r) { return std::abs(m[r][0]); }));
  for (size_t k = 0; k < 2; ++k) {
    if (k == 1 && std::abs(m[order[1]][1]) < std::abs(m[order[2]][1])) {
      std::swap(order[1], order[2]);
    }
    Vector3& pivot = m[order[k]];
    if (pivot[k] == 0) continue;
    for (size_t column = k + 1; column < 3; ++column) {
      pivot[column] /= pivot[k];
      for (size_t r = k + 1; r < 3; ++r) m[order[r]][column] -= m[order[r]][k] * pivot[column];
    }
  }
  return order;
}

// Solves U · x = e.
Vector3 null_vector_3(const Vector3& e, const Matrix3& m, const PivotOrder& order) {
  const double y = e[1] - e[2] * m[order[1]][2];
  return {e[0] - e[2] * m[order[0]][2] - y * m[order[0]][1], y, e[2]};
}

// The axis of the smallest magnitude; the first among equals in the given order.
const Vector3& weakest_axis(const Vector3& v, const std::array<size_t, 3>& axes) {
  return kIdentity[std::ranges::min(axes, {}, [&](size_t axis) { return std::abs(v[axis]); })];
}

Vector3 eigenvector(Matrix3 g, double eigenvalue, const std::array<size_t, 3>& preferred_axes) {
  for (size_t i = 0; i < 3; ++i) g[i][i] -= eigenvalue;
  const PivotOrder order = eliminate_pivoted_3x3(g);
  const Vector3 diagonal{g[order[0]][0], g[order[1]][1], g[order[2]][2]};
  return normalize_3(null_vector_3(weakest_axis(diagonal, preferred_axes), g, order));
}

// The eigenvectors of A · Aᵀ in closed form, made orthonormal; the axes where that breaks down.
Matrix3 estimate_vectors(const Matrix3& a) {
  const Matrix3 g = gram_matrix_3x3(a);
  const Vector3 values = eigenvalues(g);
  const Vector3 last = eigenvector(g, values[2], {2, 1, 0});
  const Vector3 across = cross_product_3(last, eigenvector(g, values[0], {0, 1, 2}));
  if (!(dot(across, across) > 0.5)) return kIdentity;
  const Vector3 middle = normalize_3(across);
  return {cross_product_3(middle, last), middle, last};
}

// Turns two rows of V, and the same rows of its image V · A, until the latter are orthogonal.
// False when they already are.
bool rotate_apart(Matrix3& v, Matrix3& image, size_t i, size_t j) {
  const double ii = dot(image[i], image[i]), jj = dot(image[j], image[j]);
  const double ij = dot(image[i], image[j]);
  if (std::abs(ij) <= kNoise * std::max(ii, jj)) return false;
  const double cotangent = (jj - ii) / (2 * ij);  // Of twice the angle.
  const double tangent =
      1 / (cotangent + std::copysign(std::sqrt(1 + cotangent * cotangent), cotangent));
  const double cosine = 1 / std::sqrt(1 + tangent * tangent), sine = cosine * tangent;
  for (Matrix3* m : {&v, &image}) {
    for (size_t k = 0; k < 3; ++k) {
      const double first = (*m)[i][k], second = (*m)[j][k];
      (*m)[i][k] = cosine * first - sine * second;
      (*m)[j][k] = sine * first + cosine * second;
    }
  }
  return true;
}

// Squaring A costs the estimate half its digits: all of a long, thin ring's normal. One-sided
// Jacobi rotations (Hestenes 1958) work on A itself and win them back. Gives the singular values.
Vector3 refine(const Matrix3& a, Matrix3& v) {
  constexpr int kMostSweeps = 20;
  Matrix3 image = multiply_3x3(a, v);
  bool turned = true;
  for (int sweep = 0; turned && sweep < kMostSweeps; ++sweep) {
    turned = rotate_apart(v, image, 0, 1);
    turned |= rotate_apart(v, image, 0, 2);
    turned |= rotate_apart(v, image, 1, 2);
  }
  const auto length = [&](size_t i) { return std::sqrt(dot(image[i], image[i])); };
  return {length(0), length(1), length(2)};
}

void sort_descending_3(Vector3& values, Matrix3& vectors) {
  for (const size_t i : {0u, 1u, 0u}) {
    if (values[i] >= values[i + 1]) continue;
    std::swap(values[i], values[i + 1]);
    std::swap(vectors[i], vectors[i + 1]);
  }
}

// Of a unit vector and its negative, the one whose last non-zero component is positive. Noise
// counts as zero, lest it choose the side of an exactly vertical wall.
Vector3 turned_upward(Vector3 v) {
  const auto is_noise = [](double component) { return std::abs(component) < 4 * kNoise; };
  const double sign = std::copysign(1.0, *std::find_if_not(v.rbegin(), v.rend() - 1, is_noise));
  for (double& component : v) component = is_noise(component) ? 0 : sign * component;
  return v;
}

// The rows of V · A, normalised. Those too short to have a direction complete the others.
Matrix3 image_directions(const Matrix3& a, const Matrix3& v, const Vector3& values) {
  const auto rank = std::ranges::count_if(values, [](double s) { return s * s > 1e-10; });
  if (rank == 0) return v;
  Matrix3 u = multiply_3x3(a, v);
  if (rank < 2) u[1] = cross_product_3(weakest_axis(u[0], {2, 1, 0}), u[0]);
  if (rank < 3) u[2] = cross_product_3(u[0], u[1]);
  return {normalize_3(u[0]), normalize_3(u[1]), normalize_3(u[2])};
}

}  // namespace

Decomposition decompose_3x3(const Matrix3& a) {
  if (!std::isfinite(dot(a[0], a[0]) + dot(a[1], a[1]) + dot(a[2], a[2]))) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    return {kIdentity, {kNan, kNan, kNan}, kIdentity};
  }
  Matrix3 v = estimate_vectors(a);
  Vector3 values = refine(a, v);
  sort_descending_3(values, v);
  v[0] = turned_upward(v[0]);
  v[2] = turned_upward(v[2]);
  v[1] = cross_product_3(v[2], v[0]);
  return {image_directions(a, v, values), values, v};
}

}  // namespace quorvel
