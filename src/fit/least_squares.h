// Linear least squares for the amounts and the baseline of a fit: the
// coefficients c minimising |target - sum_j c_j column_j|^2, by modified
// Gram-Schmidt on the columns, which keeps the accuracy of a QR
// factorisation without forming the normal equations.
#pragma once

#include <span>
#include <vector>

namespace fit {

// Reused storage of the solution, so that a search allocates once.
struct LeastSquaresWork {
  std::vector<double> q;   // the orthonormalised columns, one after another
  std::vector<double> r;   // the triangular factor, row by row
  std::vector<double> z;   // the target's residual
  std::vector<double> qz;  // the target's projections
  std::vector<char> used;  // whether each column adds to the ones before it
};

// Solves for one coefficient per column (each column as long as `target`)
// into `coefficients` and returns the residual sum of squares. A column that
// adds nothing beyond the columns before it (zero, or a combination of
// them) gets the coefficient 0.
double least_squares(std::span<const std::span<const double>> columns,
                     std::span<const double> target, std::vector<double>& coefficients,
                     LeastSquaresWork& work);

}  // namespace fit
