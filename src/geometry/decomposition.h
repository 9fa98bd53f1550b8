#pragma once

#include <array>

namespace quorvel {

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>;  // Row by row.

// A = Vᵀ · diag(values) · U. For a covariance the values are its eigenvalues, the rows of `v` its
// eigenvectors, and `v[2]` is the normal of the best plane.
struct Decomposition {
  Matrix3 u;       // Rows of unit length.
  Vector3 values;  // Descending and never negative.
  Matrix3 v;       // Likewise. The last non-zero component of rows 0 and 2 is positive.
};

// The singular value decomposition, with the values right to about 1e-15 of the largest. Equal
// values are no error. A matrix that is not finite gives values that are not numbers.
Decomposition decompose_3x3(const Matrix3& a);

}  // namespace quorvel
